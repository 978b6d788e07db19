// Product-wide types shared by the engine and the IDE host: the IDE's use-units service, which
// answers the active module and platform, the files of the projects and the folders of the
// active project's search path and of the IDE library paths, and opens files in the IDE.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace kyx {

// Which projects' files the use-unit dialog lists.
// What choosing a class template in a menu does: apply the template, open its file, or
// unregister it.
enum TClassTemplateMode : uint8_t { ctmApply, ctmOpen, ctmUnregister };

enum TUseUnitProjectFiles : uint8_t { uupfNone, uupfActiveProject, uupfProjectGroup };
enum TUseUnitSearchPath : uint8_t { uuspProjectPath, uuspLibraryPath, uuspBrowsingPath };
using TUseUnitSearchPaths = TSet<TUseUnitSearchPath, 8>;

// The IDE's use-units service. The host's implementation is called from the parser's worker
// thread as well (include files), so GetProjectSearchPaths must answer from any thread; the
// other operations belong to the main thread.
class IKyxUseUnitsServices {
public:
  virtual ~IKyxUseUnitsServices() = default;
  // The file name of the unit in the active editor. Base: empty (no editor).
  virtual QString GetCurrentModuleName();
  // The active project's target platform. Base: empty (no project).
  virtual QString GetPlatform();
  // Adds the module file names of the active project or of every project of the group, each
  // once. Base: adds nothing (no projects).
  virtual void GetProjectFiles(TStrings* List, TUseUnitProjectFiles ProjectFiles);
  // Fills Directories with the folders of the selected search paths, each expanded (its former
  // content goes); an empty selection leaves it as it is.
  virtual void GetProjectSearchPaths(TStrings* Directories, TUseUnitSearchPaths SearchPaths) = 0;
  // Opens the file in the IDE's source editor. Base: nothing (no editor to open it in).
  virtual void OpenFile(const QString& FileName);
};

// The service the IDE host installed; nil when no IDE host runs. Safe to call from any
// thread: the caller holds what it got for as long as it uses it, so the host may clear or
// replace the service meanwhile.
std::shared_ptr<IKyxUseUnitsServices> UseUnitsServices();
// Installs Value (nil: none). Called by the IDE host at start-up and shutdown.
void SetUseUnitsServices(std::shared_ptr<IKyxUseUnitsServices> Value);

}  // namespace kyx
