/*
 * Holds the one clipboard service of the process, created in memory on first use unless another
 * was installed before.
 */
#include "Platform/Vcl/Clipbrd.h"

namespace kyx {

namespace {

std::unique_ptr<TClipboardService>& ClipboardSlot() {
  static std::unique_ptr<TClipboardService> service;
  return service;
}

}  // namespace

TClipboardService::~TClipboardService() = default;

void TMemoryClipboard::SetTextAndData(const QString& Text, const QString& Format, const QByteArray& Data) {
  FText = Text;
  FFormat = Format;
  // GetData answers nothing for an empty format, so data without a format name is not kept.
  FData = Format.isEmpty() ? QByteArray() : Data;
}

TClipboardService& Clipboard() {
  auto& slot = ClipboardSlot();
  if (!slot) slot = std::make_unique<TMemoryClipboard>();
  return *slot;
}

std::unique_ptr<TClipboardService> SetClipboardService(std::unique_ptr<TClipboardService> Service) {
  auto& slot = ClipboardSlot();
  // References obtained from Clipboard() earlier point into this object, so they last only as long
  // as the caller keeps it.
  std::unique_ptr<TClipboardService> previous = std::move(slot);
  slot = Service ? std::move(Service) : std::make_unique<TMemoryClipboard>();
  return previous;
}

}  // namespace kyx
