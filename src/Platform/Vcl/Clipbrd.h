// The program's text clipboard. Code below the user interface reads and writes clipboard text
// through this service only; by default it is a clipboard in memory (console programs, tests),
// and GUI programs install one over the system clipboard at start-up. Main thread only.
#pragma once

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
  // Empties the clipboard.
  virtual void Clear() = 0;
};

// A clipboard that keeps its text in memory.
class TMemoryClipboard : public TClipboardService {
public:
  bool HasText() override { return !FText.isEmpty(); }
  QString GetText() override { return FText; }
  void SetText(const QString& Value) override { FText = Value; }
  void Clear() override { FText.clear(); }

private:
  QString FText;
};

// The installed clipboard service; an empty in-memory clipboard until one is installed.
TClipboardService& Clipboard();
// Installs Service and returns the one installed before; nullptr installs a new, empty
// in-memory clipboard.
std::unique_ptr<TClipboardService> SetClipboardService(std::unique_ptr<TClipboardService> Service);

}  // namespace kyx
