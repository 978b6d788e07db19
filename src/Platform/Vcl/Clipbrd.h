// The program's clipboard: text, and beside it data of a private format. Code below the user
// interface reads and writes the clipboard through this service only; by default it is a
// clipboard in memory (console programs, tests), and GUI programs install one over the system
// clipboard at start-up. Main thread only.
//
// A private format is named by a MIME type ("application/x-..."); an empty name is no format.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace kyx {

class TClipboardService {
public:
  virtual ~TClipboardService();
  // True when the clipboard holds text (an empty text counts as none).
  virtual bool HasText() = 0;
  // The clipboard's text; empty when it holds none.
  virtual QString GetText() = 0;
  // Replaces the clipboard's content by Value (Unicode text).
  virtual void SetText(const QString& Value) = 0;
  // Replaces the clipboard's content in one operation by Text as plain text and Data in the
  // private Format; an empty Format puts the text alone.
  virtual void SetTextAndData(const QString& Text, const QString& Format, const QByteArray& Data) = 0;
  // True when the clipboard holds data of Format; false for an empty Format.
  virtual bool HasFormat(const QString& Format) = 0;
  // The data of Format; empty when the clipboard holds none.
  virtual QByteArray GetData(const QString& Format) = 0;
  // Empties the clipboard.
  virtual void Clear() = 0;
};

// A clipboard that keeps its text and its one private format's data in memory.
class TMemoryClipboard : public TClipboardService {
public:
  bool HasText() override { return !FText.isEmpty(); }
  QString GetText() override { return FText; }
  void SetText(const QString& Value) override { SetTextAndData(Value, QString(), QByteArray()); }
  void SetTextAndData(const QString& Text, const QString& Format, const QByteArray& Data) override;
  bool HasFormat(const QString& Format) override { return !Format.isEmpty() && Format == FFormat; }
  QByteArray GetData(const QString& Format) override { return HasFormat(Format) ? FData : QByteArray(); }
  void Clear() override { SetTextAndData(QString(), QString(), QByteArray()); }

private:
  QString FText;
  QString FFormat;
  QByteArray FData;
};

// The installed clipboard service; an empty in-memory clipboard until one is installed.
TClipboardService& Clipboard();
// Installs Service and returns the one installed before; nullptr installs a new, empty
// in-memory clipboard.
std::unique_ptr<TClipboardService> SetClipboardService(std::unique_ptr<TClipboardService> Service);

}  // namespace kyx
