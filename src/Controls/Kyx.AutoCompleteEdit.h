// A plain edit that completes the typed text inline from a lookup list, without a drop-down.
#pragma once

#include <QLineEdit>
#include <memory>

namespace kyx {

class TStrings;

class TAutoCompleteEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TAutoCompleteEdit(QWidget* Parent = nullptr);
  ~TAutoCompleteEdit() override;

  // The entries completed from: the first, in list order, that starts with the typed text
  // (letter case ignored).
  TStrings& Lookup() { return *FLookup; }

  // The character handler; whether it took the character.
  bool KeyPress(const QString& C);

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  bool DoSelectItem(const QString& Candidate);
  std::unique_ptr<TStrings> FLookup;
};

}  // namespace kyx
