/*
 * Serves the menu captions from one table that is shared by all instances and filled at start-up.
 * Captions can be asked for only between KyxMenuServicesStartUp and KyxMenuServicesShutDown, while
 * the group count is fixed and needs no table.
 */
#include "ToolsApi/KyxMenuServices.h"

#include "Platform/Rtl/IntErrors.h"

namespace kyx {

namespace {

QStringList& CaptionTable() {
  static QStringList Table;
  return Table;
}

}  // namespace

const QStringList& RootCaptions() { return CaptionTable(); }

void* TKyxMenuCaptionServices::QueryInterface(const char* Id) {
  if (ota::SameInterfaceId(Id, IKyxMenuCaptionServices::IID) || ota::SameInterfaceId(Id, ota::IInterface::IID))
    return static_cast<IKyxMenuCaptionServices*>(this);
  return nullptr;
}

std::int32_t TKyxMenuCaptionServices::GetMenuGroupCount() { return 10; }

QString TKyxMenuCaptionServices::GetMenuGroupCaption(std::int32_t Index) {
  const QStringList& Table = CaptionTable();
  // Index 10 is valid because the table has 11 entries, the menu's own caption coming before the
  // groups. The size test also turns calls on an empty table into the same error.
  if (Index < 0 || Index > 10 || Index >= Table.size()) throw ERangeError(QStringLiteral("Range check error"));
  return Table[Index];
}

void KyxMenuServicesStartUp() {
  // The position is the index callers use: 1 gives "Quillion" and 10 "Text Tools".
  CaptionTable() = {
      QStringLiteral("Kyx Commands"),  QStringLiteral("Quillion"),      QStringLiteral("Source Indexer"),
      QStringLiteral("Add"),           QStringLiteral("Clipboard"),     QStringLiteral("Navigate and Move"),
      QStringLiteral("Surround with"), QStringLiteral("Conversion"),    QStringLiteral("Sorting"),
      QStringLiteral("Tools"),         QStringLiteral("Text Tools"),
  };
}

void KyxMenuServicesShutDown() { CaptionTable().clear(); }

}  // namespace kyx
