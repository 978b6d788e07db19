#include "Platform/ToolsAPI/Host/HostModule.h"

namespace kyx::ota::host {

bool THostModule::Close(bool Force) {
  const auto Core = Enter("Close");
  if (!Core) return false;
  if (!Force && Modified()) {
    Core->Count(QStringLiteral("save questions"));
    switch (Core->SaveAnswer) {
      case TToolsAPIHost::TSaveAnswer::Cancel:
        return false;
      case TToolsAPIHost::TSaveAnswer::Save:
        if (!SaveFile(*Core)) return false;
        break;
      case TToolsAPIHost::TSaveAnswer::Discard:
        break;
    }
  }
  CloseModule(*Core, shared_from_this());
  return true;
}
}  // namespace kyx::ota::host
