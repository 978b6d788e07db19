// The captions of the add-in's command menu: index 0 is the caption of the whole menu, 1 to 10
// the captions of its groups.
#pragma once

#include "ToolsApi/KyxToolsAPI.h"

#include <QStringList>

namespace kyx {

class TKyxMenuCaptionServices : public IKyxMenuCaptionServices {
public:
  void* QueryInterface(const char* Id) override;
  // 10.
  std::int32_t GetMenuGroupCount() override;
  // The caption table's text for 0 to 10; ERangeError "Range check error" outside.
  QString GetMenuGroupCaption(std::int32_t Index) override;
};

// The caption table; empty outside the unit's start-up and shut-down.
const QStringList& RootCaptions();

// Start-up of the unit fills the caption table, the shut-down releases it.
void KyxMenuServicesStartUp();
void KyxMenuServicesShutDown();

}  // namespace kyx
