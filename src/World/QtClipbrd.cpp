#include "World/QtClipbrd.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kyx {

namespace {

QClipboard& SystemClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  Q_ASSERT(clipboard);
  return *clipboard;
}

}  // namespace

bool TQtClipboard::HasText() { return !SystemClipboard().text().isEmpty(); }

QString TQtClipboard::GetText() { return SystemClipboard().text(); }

void TQtClipboard::SetText(const QString& Value) { SystemClipboard().setText(Value); }

void TQtClipboard::Clear() { SystemClipboard().clear(); }

void InstallQtClipboard() { SetClipboardService(std::make_unique<TQtClipboard>()); }

}  // namespace kyx
