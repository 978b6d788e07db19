// Product-wide types shared by the engine and the IDE host: the IDE's use-units service, which
// answers the folders of the active project's search path and of the IDE library paths.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <cstdint>
#include <memory>

namespace kyx {

enum TUseUnitSearchPath : uint8_t { uuspProjectPath, uuspLibraryPath, uuspBrowsingPath };
using TUseUnitSearchPaths = TSet<TUseUnitSearchPath, 8>;

// The IDE's use-units service. The host's implementation is called from the parser's worker
// thread as well (include files), so it must answer from any thread.
class IKyxUseUnitsServices {
public:
  virtual ~IKyxUseUnitsServices() = default;
  // Adds to Directories the folders of the selected search paths, each expanded.
  virtual void GetProjectSearchPaths(TStrings* Directories, TUseUnitSearchPaths SearchPaths) = 0;
};

// The service the IDE host installed; nil when no IDE host runs. Safe to call from any
// thread: the caller holds what it got for as long as it uses it, so the host may clear or
// replace the service meanwhile.
std::shared_ptr<IKyxUseUnitsServices> UseUnitsServices();
// Installs Value (nil: none). Called by the IDE host at start-up and shutdown.
void SetUseUnitsServices(std::shared_ptr<IKyxUseUnitsServices> Value);

}  // namespace kyx
