// The clipboard service over the system clipboard (QClipboard), which GUI programs install at
// start-up in place of the in-memory clipboard. A private format is the MIME type of the data
// beside the text. Needs a QGuiApplication.
#pragma once

#include "Platform/Vcl/Clipbrd.h"

namespace kyx {

class TQtClipboard : public TClipboardService {
public:
  bool HasText() override;
  QString GetText() override;
  void SetText(const QString& Value) override;
  void SetTextAndData(const QString& Text, const QString& Format, const QByteArray& Data) override;
  bool HasFormat(const QString& Format) override;
  QByteArray GetData(const QString& Format) override;
  void Clear() override;
};

// Installs a TQtClipboard as the clipboard service.
void InstallQtClipboard();

}  // namespace kyx
