// The designer interface of the stand-in IDE's current form, for the tests of the designer
// interface and of the wizards that work on a form.
#pragma once

#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"
#include "Platform/ToolsAPI/FormDesigner.h"
#include "ToolsApi/OTAUtils.h"

#include <memory>

namespace kyx::test {

// The designer of the current module's form.
class TCurrentFormDesigner : public TIDEDesignerInterface {
 public:
  std::shared_ptr<ota::IOTAFormEditor> GetFormEditor() override { return ToolsAPIUtils().GetCurFormEditor(); }
};

}  // namespace kyx::test
