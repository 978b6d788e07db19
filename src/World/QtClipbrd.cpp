/*
 * Implements the clipboard service by passing each call to the clipboard of the running
 * QGuiApplication. It keeps no copy of the contents, so each query reflects what is on the
 * clipboard at that moment.
 */
#include "World/QtClipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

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

void TQtClipboard::SetTextAndData(const QString& Text, const QString& Format, const QByteArray& Data) {
  // The clipboard takes the mime data over.
  auto* mime = new QMimeData;
  // Text and data go into one object because each call that sets the clipboard replaces its whole
  // contents.
  mime->setText(Text);
  if (!Format.isEmpty()) mime->setData(Format, Data);
  SystemClipboard().setMimeData(mime);
}

bool TQtClipboard::HasFormat(const QString& Format) {
  if (Format.isEmpty()) return false;
  const QMimeData* mime = SystemClipboard().mimeData();
  return mime && mime->hasFormat(Format);
}

// Asking HasFormat first makes an empty name, missing mime data and an absent format all give an
// empty array.
QByteArray TQtClipboard::GetData(const QString& Format) {
  if (!HasFormat(Format)) return QByteArray();
  return SystemClipboard().mimeData()->data(Format);
}

void TQtClipboard::Clear() { SystemClipboard().clear(); }

void InstallQtClipboard() { SetClipboardService(std::make_unique<TQtClipboard>()); }

}  // namespace kyx
