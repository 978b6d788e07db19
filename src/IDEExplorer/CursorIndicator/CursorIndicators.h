// The cursor position indicator: a small chevron in the gutter of each IDE editor window at the
// line of the editor cursor, so that the cursor is found again while the focus is elsewhere.
//
// The IDE gives no pixel position of a line: the marker's place is computed from the view's
// cursor line and top row and a line height, the edit control's font line height (height plus
// leading) with a correction that is measured once per start against the caret.
//
// One services object holds the settings and equips the edit windows (CheckEditor); it is made
// by InitializeCursorIndicators and freed by FinalizeCursorIndicators, which first removes every
// marker from its edit window. All markers are updated from one hook of the main thread's event
// loop, each time it is about to wait.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/Timers.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

namespace ota {
class IOTAEditView;
}

// The category bit of the indicator's debug lines.
inline constexpr uint32_t CursorIndicatorTrace = 8192;

// The presets of the marker's horizontal position.
enum TIndicatorOffsetPreset : std::uint8_t { iopLeftAlign, iopLeftMost, iopRightAligned, iopRightMost };

class TKyxCursorPosIndicator;

class TCursorIndicatorServices : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "CursorIndicators")
  Q_PROPERTY(bool AutoCalibrate READ AutoCalibrate WRITE SetAutoCalibrate)
  Q_PROPERTY(int LeftOffset READ LeftOffset WRITE SetLeftOffset)
  Q_PROPERTY(int LineHeightCorrection READ LineHeightCorrection WRITE SetLineHeightCorrection)
  Q_PROPERTY(bool ShowFocusedIndicator READ ShowFocusedIndicator WRITE SetShowFocusedIndicator)
  Q_PROPERTY(bool ShowIndicator READ ShowIndicator WRITE SetShowIndicator)

public:
  // LeftOffset's value before it is determined (the first marker replaces it).
  static constexpr int UndeterminedLeftOffset = -100;
  static constexpr int MinLeftOffset = -2;
  static constexpr int MaxLeftOffset = 60;
  static constexpr int MinLineHeightCorrection = -25;
  static constexpr int MaxLineHeightCorrection = 25;
  // The delay of the calibration after the first editor window was checked, in ms.
  static constexpr int CalibrationDelay = 250;
  // The line count the calibration must exceed.
  static constexpr int MinCalibrationLines = 4;
  // The component names of the marker and of the edit window's edit control.
  static constexpr const char* IndicatorName = "KyxCursorIndicator";
  static constexpr const char* EditorName = "Editor";

  TCursorIndicatorServices();
  ~TCursorIndicatorServices() override;
  const char* ClassName() const override { return "TCursorIndicatorServices"; }

  // Measure the line height correction once per start.
  bool AutoCalibrate() const { return FAutoCalibrate; }
  void SetAutoCalibrate(bool Value) { FAutoCalibrate = Value; }
  // The marker's left edge relative to the edit control's; kept within -2..60.
  int LeftOffset() const { return FLeftOffset; }
  void SetLeftOffset(int Value);
  // Pixels added to the font line height; kept within -25..25.
  int LineHeightCorrection() const { return FLineHeightCorrection; }
  void SetLineHeightCorrection(int Value);
  // Show the marker also while the editor has the focus.
  bool ShowFocusedIndicator() const { return FShowFocusedIndicator; }
  void SetShowFocusedIndicator(bool Value) { FShowFocusedIndicator = Value; }
  // The whole feature.
  bool ShowIndicator() const { return FShowIndicator; }
  void SetShowIndicator(bool Value) { FShowIndicator = Value; }

  bool IsIDESupported() const { return true; }
  // The measurement succeeded since the start.
  bool Calibrated() const { return FCalibrated; }
  // A measurement is waiting for its timer.
  bool CalibrationPending() const { return FCalibrationTimer != nullptr; }

  // Equips the edit window Editor: with ShowIndicator on, the calibration is started and,
  // when the window has no marker yet, one is made as a child of its edit control ("Editor");
  // then the undetermined left offset is set. A window without a widget "Editor" is an
  // internal error (EAssertionFailed).
  void CheckEditor(QWidget* Editor);
  // The published properties from or to the registry key RegPath (below HKEY_CURRENT_USER),
  // one text value each; loading only when the key exists, saving creates it.
  void LoadSettings(const QString& RegPath);
  void SaveSettings(const QString& RegPath);
  // The left offset of a preset: 0 for the left ones, the editor gutter's width less 4 aligned
  // right with it, less 1 right most (the width is 0 while the gutter is hidden).
  int GetOffsetPresetValue(TIndicatorOffsetPreset Preset) const;
  // An undetermined left offset becomes the preset aligned right with the gutter.
  void DectectInitialLeftOffset();
  // The rows between View's top row and its cursor (LineCount) and the line height in pixels;
  // False when the cursor is above or below the rows the view shows.
  bool GetLinePositionData(const std::shared_ptr<ota::IOTAEditView>& View, QWidget* EditorControl, int& LineHeight,
                           int& LineCount) const;
  // The font line height of an edit control: its font's height plus leading (10 without a
  // control).
  static int FontLineHeight(const QWidget* EditorControl);

  // Starts the measurement on a 250 ms one-shot timer: only with AutoCalibrate on, not yet
  // calibrated and none pending.
  void Calibrate();
  // The measurement on the current edit view (see the source).
  void DoCalibrate();
  // The correction a measurement gives: the caret's Y divided by the line count, less the font
  // line height.
  static int CalibratedCorrection(int CaretY, int LineCount, int FontHeight);

  // Every marker's update (the hook's work).
  void UpdateIndicators();
  // The markers alive, in the order they were made.
  QList<TKyxCursorPosIndicator*> Indicators() const;
  // Removes every marker from its edit window.
  void RemoveIndicators();

  // The edit control's caret position, in its own coordinates; False when it cannot be read.
  // A test may put its own reader in place (an empty function restores the edit control's).
  using TCaretPosReader = std::function<bool(QWidget* EditorControl, QPoint& Pos)>;
  void SetCaretPosReader(TCaretPosReader Reader) { FCaretPosReader = std::move(Reader); }

private:
  void Register(TKyxCursorPosIndicator* Indicator);
  bool ReadCaretPos(QWidget* EditorControl, QPoint& Pos) const;

  bool FAutoCalibrate = true;
  bool FCalibrated = false;
  // Owned while a measurement is pending (a child, so it goes with the services).
  QPointer<TOneShotTimer> FCalibrationTimer;
  int FLeftOffset = UndeterminedLeftOffset;
  int FLineHeightCorrection = 1;
  bool FShowFocusedIndicator = true;
  bool FShowIndicator = true;

  QList<QPointer<TKyxCursorPosIndicator>> FIndicators;
  QMetaObject::Connection FIdleHook;
  TCaretPosReader FCaretPosReader;
};

// The marker: a 4 x 7 chevron, a child of the edit window's edit control, owned by it.
class TKyxCursorPosIndicator : public QWidget {
  Q_OBJECT

public:
  static constexpr int MarkerWidth = 4;
  static constexpr int MarkerHeight = 7;

  // A marker for the edit window AOwner, placed on the window's edit control ("Editor"; its
  // absence is an internal error, EAssertionFailed).
  explicit TKyxCursorPosIndicator(QWidget* AOwner);
  ~TKyxCursorPosIndicator() override;

  // The edit control; null once it is destroyed.
  QWidget* EditorControl() const { return FEditorControl; }
  // Places and shows or hides the marker for the current edit view (see the source).
  void UpdateIndicator();

  // The chevron in RGB 64, 64, 64 on a transparent ground.
  static QImage MarkerImage();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
  // Whether View's edit control is this marker's: asked of the edit window once per view (a
  // search through the window's widgets), since the marker is placed on every turn of the
  // event loop.
  bool ShowsControl(const std::shared_ptr<ota::IOTAEditView>& View, QWidget* Control);

  QImage FBitmap;
  QPointer<QWidget> FEditorControl;
  // The view ShowsControl answered for last, and its answer.
  std::weak_ptr<ota::IOTAEditView> FCheckedView;
  bool FViewShowsControl = false;
};

// The services object; EAssertionFailed when it is not made.
TCursorIndicatorServices& CursorIndicatorServices();
// The services object, or null.
TCursorIndicatorServices* CursorIndicatorServicesIfExists();
// The add-in's start-up makes the services object; its shut-down removes every marker from its
// edit window and frees the object.
void InitializeCursorIndicators();
void FinalizeCursorIndicators();

}  // namespace kyx
