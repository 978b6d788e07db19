/*
 * Anchors the root interface's destructor and turns file notification codes into log names.
 */
#include "Platform/ToolsAPI/ToolsAPI.h"

namespace kyx::ota {

IInterface::~IInterface() = default;

QString FileNotificationName(TOTAFileNotification Code) {
  // Indexed by the code's value, so the order must follow TOTAFileNotification.
  static const char* const Names[] = {
      "ofnFileOpening",        "ofnFileOpened",         "ofnFileClosing",        "ofnDefaultDesktopLoad",
      "ofnDefaultDesktopSave", "ofnProjectDesktopLoad", "ofnProjectDesktopSave", "ofnPackageInstalled",
      "ofnPackageUninstalled", "ofnActiveProjectChanged"};
  const auto Index = static_cast<std::int32_t>(Code);
  // Codes 0 to 9 have names; 10 or -1 gives "ofn?".
  if (Index < 0 || Index >= static_cast<std::int32_t>(std::size(Names))) return QStringLiteral("ofn?");
  return QString::fromLatin1(Names[Index]);
}

}  // namespace kyx::ota
