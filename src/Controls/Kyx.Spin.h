// The integer entry field with up and down arrows: a right-aligned edit holding an integer
// between optional limits, the pair of arrow buttons at its right end, and the arrow button
// that repeats its click while it is held down.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>

class QMenu;

namespace kyx {

enum TTimeBtnStateItem : uint8_t { tbFocusRect, tbAllowTimer };
using TTimeBtnState = TSet<TTimeBtnStateItem, 8>;

// An arrow button that clicks again and again while it is held: the first repeat after
// InitRepeatPause ms, then every RepeatPause ms while the pointer stays on it; the release on
// the button clicks once more. A click that raises stops the repeating; the exception goes to
// the application's handler.
class TTimerSpeedButton : public QToolButton, public TObject {
  Q_OBJECT
public:
  static constexpr int InitRepeatPause = 400;
  static constexpr int RepeatPause = 100;

  // DownButton: the lower half, which shows a down arrow.
  explicit TTimerSpeedButton(bool DownButton, QWidget* Parent = nullptr);
  ~TTimerSpeedButton() override;

  TTimeBtnState TimeBtnState() const { return FTimeBtnState; }
  void SetTimeBtnState(TTimeBtnState Value);
  bool IsDownButton() const { return FDownButton; }
  // Whether the button is pressed now.
  bool Pressed() const { return isDown(); }

  TNotifyEvent OnClick;
  // The left mouse button went down on the button.
  TNotifyEvent OnMouseDown;

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  void Clicked();

  TTimeBtnState FTimeBtnState;
  bool FDownButton;
};

// The pair of arrow halves. With TabStop it takes the focus: Space clicks the focused half,
// Up and Down make their half the focused one and click it; the focused half shows a focus
// rectangle while the pair has the focus.
class TSpinButton : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TSpinButton(QWidget* Parent = nullptr);
  ~TSpinButton() override;

  TTimerSpeedButton* UpButton() const { return FUpButton; }
  TTimerSpeedButton* DownButton() const { return FDownButton; }
  TTimerSpeedButton* FocusedButton() const { return FFocusedButton; }
  // Makes Btn the focused half (only with TabStop and when it can take the focus).
  void SetFocusBtn(TTimerSpeedButton* Btn);

  bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
  void SetTabStop(bool Value);
  // The control that takes the focus when a half is pressed (not owned).
  QWidget* FocusControl() const { return FFocusControl; }
  void SetFocusControl(QWidget* Value) { FFocusControl = Value; }

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

private:
  void AdjustHalves();
  void BtnMouseDown(TTimerSpeedButton* Btn);
  void BtnClick(TTimerSpeedButton* Btn);

  TTimerSpeedButton* FUpButton;
  TTimerSpeedButton* FDownButton;
  TTimerSpeedButton* FFocusedButton;
  QPointer<QWidget> FFocusControl;
};

// A right-aligned edit holding an integer. Equal limits mean no limits; a text that is not a
// number reads as MinValue; stepping stays within the limits and, without limits, within the
// range of int. With EditorEnabled off the field takes no typing, deleting, paste or cut,
// while the arrows and the Up and Down keys still step; read-only, every step beeps instead.
class TKyxSpinEdit : public QLineEdit, public TObject {
  Q_OBJECT
public:
  explicit TKyxSpinEdit(QWidget* Parent = nullptr);
  ~TKyxSpinEdit() override;

  int MinValue() const { return FMinValue; }
  void SetMinValue(int Value) { FMinValue = Value; }
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int Value) { FMaxValue = Value; }
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }

  int Value() const;
  void SetValue(int NewValue);
  int CheckValue(int NewValue) const;

  virtual bool IsValidChar(QChar Key) const;
  virtual void UpClick(TObject* Sender);
  virtual void DownClick(TObject* Sender);

  TSpinButton* Button() const { return FButton; }
  // The smallest height that shows the text: text height + a quarter of the smaller of the
  // system font's and this font's text heights + 4 border heights + 2.
  int MinHeight() const;
  // The context menu: the edit's own, its editing entries disabled while EditorEnabled is off.
  QMenu* CreateEditMenu();

  TNotifyEvent OnChange;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;

private:
  void Step(int Delta);
  void SetEditRect();

  int FMinValue = 0;
  int FMaxValue = 0;
  int FIncrement = 1;
  TSpinButton* FButton;
  bool FEditorEnabled = true;
  bool FAutoSelect = true;
};

}  // namespace kyx
