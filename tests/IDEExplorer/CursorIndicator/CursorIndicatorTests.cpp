// The cursor position indicator on the stand-in IDE's edit windows: the marker's place for the
// cursor line and top row, when it hides, the clamped settings and their registry values, the
// offset presets, the one-time calibration against the caret (which leaves the user's cursor and
// scroll as they were), the drawn chevron, Ctrl+double-click, and the shut-down taking every
// marker out of its window.
#include "IDEExplorer/CursorIndicator/CursorIndicators.h"

#include "Options/Kyx.Options.Form.h"
#include "Options/Kyx.Options.Frame.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

const QString SettingsKey = QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0\\Editor\\BDS 23\\CursorIndicator");

// The "Delphi Editor" page stands in for the real one.
class TEditorStubPage : public TOptionsFrame {
 public:
  explicit TEditorStubPage(QWidget* AOwner) : TOptionsFrame(AOwner) {
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("Delphi Editor settings"), this));
  }
};
// Makes the page available under the ID "IDEEditor", which the test of Ctrl+double-click expects
// to find open. The registry is given a pointer to EditorStub, which lives as long as the program.
class TEditorStubClass : public TOptionsFrameClassRef {
 public:
  QString ClassName() const override { return QStringLiteral("TKyxCursorIndicatorOptionsForm"); }
  QString Description() const override { return QStringLiteral("Delphi Editor"); }
  QString OptionsID() const override { return QStringLiteral("IDEEditor"); }
  TOptionsFrame* Create(QWidget* AOwner) const override { return TBaseFrame::Create<TEditorStubPage>(AOwner); }
};
const TEditorStubClass EditorStub;

// A unit of Count lines: a header and numbered procedures.
std::string UnitText(int Count) {
  // Five header lines, then one for each number from 6 to Count - 1, then "end.": 5 + 54 + 1 = 60
  // lines for a Count of 60. The comment on line N says N. A Count below 6 still gives six lines.
  std::string Text = "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n";
  for (int I = 6; I < Count; ++I) Text += "  // line " + std::to_string(I) + "\r\n";
  Text += "end.\r\n";
  return Text;
}

// Runs the main event loop for Ms milliseconds: it waits, so the about-to-block hook runs.
void RunEventLoop(int Ms) {
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// Gives each test fresh services, an empty settings registry and one shown edit window on a unit
// of 60 lines. The markers are not created here: a test calls CheckEditor for that, and
// UpdateIndicators or the event loop to move them.
class CursorIndicatorTest : public OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    // Removes what an earlier test stored before the services are created.
    TRegistry().DeleteKey(QStringLiteral("\\Software"));
    InitializeCursorIndicators();
    Host.SetViewSize(20, 80);
    Buffer = Host.OpenBuffer(QStringLiteral("Unit1.pas"), UnitText(60));
    Window = Host.Ui().EditWindow();
    Control = Window->EditControl();
    QFont Font(QStringLiteral("DejaVu Sans Mono"));
    // A fixed pixel size keeps the line height the same whatever the screen's resolution.
    Font.setPixelSize(14);
    Control->setFont(Font);
    Window->resize(560, 420);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
  }
  void TearDown() override {
    // The services go first, while the edit windows that hold their markers still exist; the base
    // class takes the host down last.
    FinalizeCursorIndicators();
    FinalizeEnvOptionsRegistry();
    OTAUtilsTest::TearDown();
  }

  static TCursorIndicatorServices& Services() { return CursorIndicatorServices(); }
  std::shared_ptr<IOTAEditView> View() const { return Buffer->TopView(); }
  static TKyxCursorPosIndicator* Marker(QWidget* EditWindow) {
    return EditWindow->findChild<TKyxCursorPosIndicator*>(QStringLiteral("KyxCursorIndicator"));
  }
  // The view's top row and cursor line (column 1).
  void Place(int Line, int TopRow) const {
    View()->SetCursorPos({1, Line});
    View()->SetTopPos({1, TopRow});
  }
  // The marker's place for a line count and line height, as the edit control's client area has
  // its origin.
  QPoint Expected(int LineCount, int LineHeight) const {
    const QPoint Origin = Control->contentsRect().topLeft();
    // LineCount is the number of lines above the marker's own. The marker is 7 pixels high and is
    // centred in its line: with 9 lines of 17 pixels above, it starts at 9 * 17 + (17 - 7) / 2 =
    // 158 below the origin.
    return {Origin.x() + Services().LeftOffset(), Origin.y() + LineCount * LineHeight + (LineHeight - 7) / 2};
  }
  int FontHeight() const { return TCursorIndicatorServices::FontLineHeight(Control); }

  std::shared_ptr<IOTAEditBuffer> Buffer;
  THostEditWindow* Window = nullptr;
  THostEditControl* Control = nullptr;
};

// The offset is held within -2 and 60, the correction within -25 and 25. The setter cannot bring
// back the -100 that stands for an undetermined offset: it turns it into -2.
TEST(CursorIndicatorSettings, TheDefaultsAndTheSettersKeepingTheirRanges) {
  TCursorIndicatorServices Services;
  EXPECT_TRUE(Services.AutoCalibrate());
  EXPECT_EQ(Services.LeftOffset(), -100) << "not yet determined";
  EXPECT_EQ(Services.LineHeightCorrection(), 1);
  EXPECT_TRUE(Services.ShowFocusedIndicator());
  EXPECT_TRUE(Services.ShowIndicator());
  EXPECT_FALSE(Services.Calibrated());
  // Both setters get the same value. 30 is a valid offset but too large a correction, and -25 is a
  // valid correction but too small an offset; 3 and -2 suit both.
  const struct {
    int Value;
    int LeftOffset;
    int Correction;
  } Rows[] = {{100, 60, 25}, {60, 60, 25}, {30, 30, 25}, {26, 26, 25}, {3, 3, 3},
              {-2, -2, -2},  {-25, -2, -25}, {-50, -2, -25}, {-100, -2, -25}};
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Value);
    Services.SetLeftOffset(Row.Value);
    Services.SetLineHeightCorrection(Row.Value);
    EXPECT_EQ(Services.LeftOffset(), Row.LeftOffset);
    EXPECT_EQ(Services.LineHeightCorrection(), Row.Correction);
  }
}

TEST(CursorIndicatorSettings, ACalibrationDividesTheCaretsYByTheLineCountLessTheFontHeight) {
  // The division drops the remainder: 171 / 9 = 19 and 19 - 16 = 3, and 179 / 9 is 19 as well.
  // Only 180 gives 20, and so 4. Lines closer together than the font is high give a negative
  // result: 100 / 10 - 16 = -6.
  const struct {
    int CaretY, LineCount, FontHeight, Correction;
  } Rows[] = {{171, 9, 16, 3}, {160, 10, 16, 0}, {100, 10, 16, -6}, {179, 9, 16, 3}, {180, 9, 16, 4}};
  for (const auto& Row : Rows)
    EXPECT_EQ(TCursorIndicatorServices::CalibratedCorrection(Row.CaretY, Row.LineCount, Row.FontHeight), Row.Correction)
        << Row.CaretY << " " << Row.LineCount << " " << Row.FontHeight;
}

TEST_F(CursorIndicatorTest, SettingsGoToTheRegistryAsTextValuesAndComeBackThroughTheSetters) {
  // Each value set here differs from its default, so a load that did nothing would be noticed.
  // ShowIndicator alone keeps its default.
  Services().SetAutoCalibrate(false);
  Services().SetLeftOffset(12);
  Services().SetLineHeightCorrection(-3);
  Services().SetShowFocusedIndicator(false);
  Services().SaveSettings(SettingsKey);
  {
    TRegistry R;
    ASSERT_TRUE(R.OpenKeyReadOnly(SettingsKey));
    EXPECT_EQ(R.ReadString(QStringLiteral("LeftOffset")), QStringLiteral("12"));
    EXPECT_EQ(R.ReadString(QStringLiteral("LineHeightCorrection")), QStringLiteral("-3"));
    EXPECT_EQ(R.ReadString(QStringLiteral("ShowIndicator")), QStringLiteral("True"));
    EXPECT_EQ(R.ReadString(QStringLiteral("ShowFocusedIndicator")), QStringLiteral("False"));
    EXPECT_EQ(R.ReadString(QStringLiteral("AutoCalibrate")), QStringLiteral("False"));
  }
  TCursorIndicatorServices Loaded;
  Loaded.LoadSettings(SettingsKey);
  EXPECT_FALSE(Loaded.AutoCalibrate());
  EXPECT_EQ(Loaded.LeftOffset(), 12);
  EXPECT_EQ(Loaded.LineHeightCorrection(), -3);
  EXPECT_FALSE(Loaded.ShowFocusedIndicator());
  EXPECT_TRUE(Loaded.ShowIndicator());
  // Stored values outside the ranges come back clamped; an undetermined offset as -2.
  {
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(SettingsKey, false));
    // Written past the setters, which would not let such values through.
    R.WriteString(QStringLiteral("LeftOffset"), QStringLiteral("-100"));
    R.WriteString(QStringLiteral("LineHeightCorrection"), QStringLiteral("40"));
  }
  Loaded.LoadSettings(SettingsKey);
  EXPECT_EQ(Loaded.LeftOffset(), -2);
  EXPECT_EQ(Loaded.LineHeightCorrection(), 25);
  // Without the key nothing changes.
  TCursorIndicatorServices Fresh;
  Fresh.LoadSettings(SettingsKey + QStringLiteral("Missing"));
  EXPECT_EQ(Fresh.LeftOffset(), -100);
  // Loading must not create the key it was looking for.
  EXPECT_FALSE(TRegistry().KeyExists(SettingsKey + QStringLiteral("Missing")));
}

TEST_F(CursorIndicatorTest, OffsetPresetsFollowTheGutter) {
  // With the gutter of 30 pixels, the last two presets are 30 - 4 = 26 and 30 - 1 = 29. Without it
  // they are 0 - 4 and 0 - 1, and the setter raises the -4 to its lower limit of -2.
  const struct {
    bool Gutter;
    int Values[4];
    int Stored;  // the right-aligned preset through the setter
  } Rows[] = {{true, {0, 0, 26, 29}, 26}, {false, {0, 0, -4, -1}, -2}};
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Gutter);
    Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), Row.Gutter);
    // The presets are used as indexes into Values, so their order and their start at 0 matter.
    for (int Preset = iopLeftAlign; Preset <= iopRightMost; ++Preset)
      EXPECT_EQ(Services().GetOffsetPresetValue(TIndicatorOffsetPreset(Preset)), Row.Values[Preset]) << Preset;
    Services().SetLeftOffset(Services().GetOffsetPresetValue(iopRightAligned));
    EXPECT_EQ(Services().LeftOffset(), Row.Stored);
  }
}

TEST_F(CursorIndicatorTest, TheFirstMarkerDeterminesTheOffsetAndEachWindowGetsOne) {
  ASSERT_EQ(Services().LeftOffset(), -100);
  // Does three things on its first call for a window: it creates the marker, replaces the
  // undetermined offset and starts the wait for the calibration.
  Services().CheckEditor(Window);
  TKyxCursorPosIndicator* First = Marker(Window);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->parentWidget(), Control) << "a child of the edit control";
  EXPECT_EQ(First->EditorControl(), Control);
  EXPECT_EQ(First->size(), QSize(4, 7));
  EXPECT_EQ(First->toolTip(), QStringLiteral("@Kyx::cursor indicator|Ctrl+Double click to adjust settings or correct position"));
  EXPECT_EQ(Services().LeftOffset(), 26) << "the gutter's 30 pixels less 4";
  EXPECT_TRUE(Services().CalibrationPending());
  // Checked again: the same marker; a determined offset stays.
  Services().SetLeftOffset(5);
  Services().CheckEditor(Window);
  EXPECT_EQ(Window->findChildren<TKyxCursorPosIndicator*>().size(), 1);
  EXPECT_EQ(Services().LeftOffset(), 5);
  // With the feature off, a window is left as it is; nothing given, nothing done.
  THostEditWindow* Second = Host.Ui().OpenEditWindow(Buffer);
  Services().SetShowIndicator(false);
  Services().CheckEditor(Second);
  EXPECT_EQ(Marker(Second), nullptr);
  Services().SetShowIndicator(true);
  Services().CheckEditor(nullptr);
  Services().CheckEditor(Second);
  EXPECT_NE(Marker(Second), nullptr);
  // Neither the call with the feature off nor the one with a null window added an entry.
  EXPECT_EQ(Services().Indicators().size(), 2);
  // A window without an edit control is an internal error.
  QWidget Bare;
  EXPECT_THROW(Services().CheckEditor(&Bare), EAssertionFailed);
}

TEST_F(CursorIndicatorTest, TheMarkerSitsOnTheCursorLineAndHidesWhenTheCursorIsScrolledAway) {
  Services().CheckEditor(Window);
  TKyxCursorPosIndicator* Indicator = Marker(Window);
  ASSERT_NE(Indicator, nullptr);
  // The distance between lines is the font's height plus the correction, which is still its
  // default of 1 because no calibration has run.
  const int H = FontHeight() + Services().LineHeightCorrection();
  const struct {
    int Line, TopRow;
    bool Shown;
  } Rows[] = {{1, 1, true},   {10, 1, true},   {20, 1, true},   {21, 1, false},
              {30, 25, true}, {24, 25, false}, {44, 25, true}, {45, 25, false}};
  for (const auto& Row : Rows) {
    SCOPED_TRACE(testing::Message() << "line " << Row.Line << ", top row " << Row.TopRow);
    Place(Row.Line, Row.TopRow);
    Services().UpdateIndicators();
    EXPECT_EQ(Indicator->isVisible(), Row.Shown);
    // The place of a hidden marker is left unchecked.
    if (Row.Shown) {
      EXPECT_EQ(Indicator->pos(), Expected(Row.Line - Row.TopRow, H));
    }
  }
  // Another left offset moves it sideways.
  Services().SetLeftOffset(0);
  Place(5, 1);
  Services().UpdateIndicators();
  EXPECT_EQ(Indicator->pos(), Expected(4, H));
}

// A small font with the lowest correction would give a height of zero or less and put the marker
// above the editor, further up for each line. The height in use is held at 1, while the stored
// correction stays.
TEST_F(CursorIndicatorTest, ALineHeightBelowOneIsTakenAsOneAndKeepsTheMarkerInTheEditor) {
  QFont Small = Control->font();
  Small.setPixelSize(8);
  Control->setFont(Small);
  Services().SetLineHeightCorrection(-25);
  // The test needs a font less than 26 pixels high; this stops it when the installed font does not
  // meet that.
  ASSERT_LT(FontHeight() - 25, 1);
  Services().CheckEditor(Window);
  TKyxCursorPosIndicator* Indicator = Marker(Window);
  ASSERT_NE(Indicator, nullptr);
  for (const int Line : {6, 12, 20}) {
    SCOPED_TRACE(Line);
    Place(Line, 1);
    Services().UpdateIndicators();
    ASSERT_TRUE(Indicator->isVisible());
    EXPECT_EQ(Indicator->pos(), Expected(Line - 1, 1));
    EXPECT_GE(Indicator->y(), Control->contentsRect().top());
  }
  EXPECT_EQ(Services().LineHeightCorrection(), -25) << "the stored correction stays";
}

// ShowFocusedIndicator has a say only while the edit control has the focus, so the test moves the
// focus away and back into play with the setting still off.
TEST_F(CursorIndicatorTest, TheMarkerHidesWhileTheEditorHasTheFocusWhenThatIsSwitchedOff) {
  Services().CheckEditor(Window);
  TKyxCursorPosIndicator* Indicator = Marker(Window);
  Place(8, 1);
  Host.Ui().FocusEditor(Window);
  ASSERT_TRUE(Control->hasFocus());
  Services().UpdateIndicators();
  EXPECT_TRUE(Indicator->isVisible()) << "shown with the focus by default";
  // The setter alone is not what is tested: the marker is looked at after the next update.
  Services().SetShowFocusedIndicator(false);
  Services().UpdateIndicators();
  EXPECT_FALSE(Indicator->isVisible());
  // The focus in another window: the marker shows where the cursor is.
  Host.Ui().FocusToolWindow();
  ASSERT_FALSE(Control->hasFocus());
  Services().UpdateIndicators();
  EXPECT_TRUE(Indicator->isVisible());
  EXPECT_EQ(Indicator->pos(), Expected(7, FontHeight() + Services().LineHeightCorrection()));
}

// The markers are hidden and not deleted, so switching on again needs an update but no new
// CheckEditor.
TEST_F(CursorIndicatorTest, SwitchingTheFeatureOffHidesEveryMarkerAndOnShowsTheExistingOnes) {
  Services().CheckEditor(Window);
  Place(8, 1);
  Services().UpdateIndicators();
  ASSERT_TRUE(Marker(Window)->isVisible());
  Services().SetShowIndicator(false);
  Services().UpdateIndicators();
  EXPECT_FALSE(Marker(Window)->isVisible());
  Services().SetShowIndicator(true);
  Services().UpdateIndicators();
  EXPECT_TRUE(Marker(Window)->isVisible());
}

TEST_F(CursorIndicatorTest, OnlyTheMarkerOfTheCurrentViewsWindowShows) {
  Services().CheckEditor(Window);
  Place(8, 1);
  THostEditWindow* Second = Host.Ui().OpenEditWindow(Buffer);
  ASSERT_NE(Second, nullptr);
  Second->resize(560, 420);
  Second->show();
  Services().CheckEditor(Second);
  // Opening the second window made its view the top one of the buffer, so this moves the cursor
  // there and not in the first window.
  Buffer->TopView()->SetCursorPos({1, 3});
  Services().UpdateIndicators();
  // The second window's view is the top one now.
  EXPECT_TRUE(Marker(Second)->isVisible());
  EXPECT_FALSE(Marker(Window)->isVisible());
  // Focusing the first window makes its view current again; the two markers change places without
  // either window being checked anew.
  Host.Ui().FocusEditor(Window);
  Services().UpdateIndicators();
  EXPECT_TRUE(Marker(Window)->isVisible());
  EXPECT_FALSE(Marker(Second)->isVisible());
}

// UpdateIndicators is never called here, so whatever moves the markers has to come from the
// running event loop. One pass must show the marker of the current window and keep the other
// hidden.
TEST_F(CursorIndicatorTest, EveryMarkerFollowsTheCursorFromTheEventLoopsOneHook) {
  Services().CheckEditor(Window);
  THostEditWindow* Second = Host.Ui().OpenEditWindow(Buffer);
  Second->show();
  Services().CheckEditor(Second);
  Host.Ui().FocusEditor(Window);
  Place(8, 1);
  RunEventLoop(30);
  EXPECT_TRUE(Marker(Window)->isVisible());
  EXPECT_FALSE(Marker(Second)->isVisible());
  const int H = FontHeight() + Services().LineHeightCorrection();
  EXPECT_EQ(Marker(Window)->pos(), Expected(7, H));
  // A second move shows that the hook goes on working after its first run.
  Place(12, 1);
  RunEventLoop(30);
  EXPECT_EQ(Marker(Window)->pos(), Expected(11, H));
}

// Replaces the reading of the caret by a fixed answer, so that the result can be worked out, and
// lets the calibration start from its own timer.
TEST_F(CursorIndicatorTest, TheCalibrationMeasuresOnceAndLeavesTheCursorAndScrollAsTheyWere) {
  Place(33, 25);
  Host.Ui().FocusEditor(Window);
  // Ten lines, each 3 pixels higher than the font: (10 * FontHeight() + 30) / 10 - FontHeight() =
  // 3, with no remainder for any font height.
  const int CaretY = 10 * FontHeight() + 30;
  int Reads = 0;
  Services().SetCaretPosReader([&](QWidget* EditControl, QPoint& Pos) {
    ++Reads;
    EXPECT_EQ(EditControl, Control);
    Pos = QPoint(40, CaretY);
    return true;
  });
  Services().CheckEditor(Window);
  ASSERT_TRUE(Services().CalibrationPending());
  // The timer's 250 ms.
  for (int I = 0; I < 40 && Services().CalibrationPending(); ++I) RunEventLoop(25);
  EXPECT_FALSE(Services().CalibrationPending());
  EXPECT_TRUE(Services().Calibrated());
  EXPECT_EQ(Reads, 1);
  // Cursor on the eleventh line, top row 1: ten lines above it.
  EXPECT_EQ(Services().LineHeightCorrection(), 3);
  // The measurement moves the cursor and scrolls to the top; 33 and 25 are the values placed at
  // the start.
  EXPECT_EQ(View()->CursorPos().Line, 33);
  EXPECT_EQ(View()->TopPos().Line, 25);
  // Measured once per start: a later check starts nothing.
  Services().CheckEditor(Window);
  EXPECT_FALSE(Services().CalibrationPending());
}

// Uses the edit control's real caret instead of a prepared answer, and calls DoCalibrate directly
// so as not to wait for the timer.
TEST_F(CursorIndicatorTest, TheEditControlsOwnCaretCalibratesToItsPaintedLineHeight) {
  Place(33, 25);
  Services().CheckEditor(Window);
  Services().DoCalibrate();
  ASSERT_TRUE(Services().Calibrated());
  // The stand-in paints lines its font's height apart.
  EXPECT_EQ(FontHeight() + Services().LineHeightCorrection(), QFontMetrics(Control->font()).height());
  EXPECT_EQ(View()->CursorPos().Line, 33);
  EXPECT_EQ(View()->TopPos().Line, 25);
}

TEST_F(CursorIndicatorTest, AFailedCalibrationStoresNothingRestoresTheViewAndIsTriedAgain) {
  // Arrange brings about one cause of failure and Undo removes it, so that the second attempt in
  // the same round can succeed.
  const struct {
    const char* Name;
    std::function<void()> Arrange;
    std::function<void()> Undo;
  } Rows[] = {
      {"four lines or fewer above the cursor", [this] { Host.SetViewSize(4, 80); }, [this] { Host.SetViewSize(20, 80); }},
      {"the edit control does not take the focus", [this] { Control->setEnabled(false); },
       [this] { Control->setEnabled(true); }},
      {"the caret cannot be read", [] { Services().SetCaretPosReader([](QWidget*, QPoint&) { return false; }); },
       [] { Services().SetCaretPosReader({}); }},
      {"the caret lies below the screen",
       [] {
         Services().SetCaretPosReader([](QWidget*, QPoint& Pos) {
           Pos = QPoint(0, 100000);
           return true;
         });
       },
       [] { Services().SetCaretPosReader({}); }},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    Place(33, 25);
    // Neither the default of 1 nor something measured, so an overwritten correction is noticed. It
    // is set in every round because the services are created anew at the end of each.
    Services().SetLineHeightCorrection(7);
    Row.Arrange();
    Services().CheckEditor(Window);
    ASSERT_TRUE(Services().CalibrationPending());
    // A failed attempt has to put the cursor and scroll back just as a successful one does.
    Services().DoCalibrate();
    EXPECT_FALSE(Services().Calibrated());
    EXPECT_EQ(Services().LineHeightCorrection(), 7);
    EXPECT_EQ(View()->CursorPos().Line, 33);
    EXPECT_EQ(View()->TopPos().Line, 25);
    Row.Undo();
    // The next check tries again.
    Services().CheckEditor(Window);
    EXPECT_TRUE(Services().CalibrationPending());
    Services().DoCalibrate();
    // Shows that the failure did not use up the one calibration allowed for each start.
    EXPECT_TRUE(Services().Calibrated());
    EXPECT_EQ(View()->CursorPos().Line, 33);
    EXPECT_EQ(View()->TopPos().Line, 25);
    // The next row starts uncalibrated.
    FinalizeCursorIndicators();
    InitializeCursorIndicators();
  }
}

TEST_F(CursorIndicatorTest, WithoutAutoCalibrateOrAnEditViewNothingIsMeasured) {
  Services().SetAutoCalibrate(false);
  Services().CheckEditor(Window);
  EXPECT_FALSE(Services().CalibrationPending());
  Services().SetAutoCalibrate(true);
  Services().CheckEditor(Window);
  ASSERT_TRUE(Services().CalibrationPending());
  // The view disappears while the calibration is waiting. DoCalibrate then has nothing to measure
  // and must end the wait without counting it as done.
  Host.CloseBuffer(Buffer);
  Buffer.reset();
  Services().DoCalibrate();
  EXPECT_FALSE(Services().CalibrationPending());
  EXPECT_FALSE(Services().Calibrated());
}

TEST(CursorIndicatorMarker, TheChevronsSevenRows) {
  const QImage Image = TKyxCursorPosIndicator::MarkerImage();
  ASSERT_EQ(Image.size(), QSize(4, 7));
  // X is the opaque dark grey and a dot is fully transparent. The comparison of colours includes
  // alpha, so a half transparent grey does not pass as X.
  const char* Rows[] = {"X...", "XX..", ".XX.", "..XX", ".XX.", "XX..", "X..."};
  for (int Y = 0; Y < 7; ++Y)
    for (int X = 0; X < 4; ++X) {
      SCOPED_TRACE(testing::Message() << X << "," << Y);
      const QColor Pixel = Image.pixelColor(X, Y);
      if (Rows[Y][X] == 'X') {
        EXPECT_EQ(Pixel, QColor(64, 64, 64));
      } else {
        EXPECT_EQ(Pixel.alpha(), 0);
      }
    }
}

TEST_F(CursorIndicatorTest, TheMarkerPaintsTheChevronOverWhatIsBelowIt) {
  Services().CheckEditor(Window);
  TKyxCursorPosIndicator* Indicator = Marker(Window);
  QImage Drawn(4, 7, QImage::Format_ARGB32);
  Drawn.fill(Qt::white);
  // DrawChildren without DrawWindowBackground leaves out the widget's background, so pixels the
  // marker does not paint keep the white from before.
  Indicator->render(&Drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  const char* Rows[] = {"X...", "XX..", ".XX.", "..XX", ".XX.", "XX..", "X..."};
  for (int Y = 0; Y < 7; ++Y) {
    QString Row;
    // A question mark stands for any colour other than the two expected, such as a blended edge,
    // and makes the row differ.
    for (int X = 0; X < 4; ++X) Row += Drawn.pixelColor(X, Y) == QColor(64, 64, 64) ? u'X' : Drawn.pixelColor(X, Y) == Qt::white ? u'.' : u'?';
    EXPECT_EQ(Row, QLatin1String(Rows[Y])) << "row " << Y;
  }
}

TEST_F(CursorIndicatorTest, CtrlDoubleClickOpensTheOptionsAtTheEditorPage) {
  // The page has to be registered before the click, which opens the options at its ID. TearDown
  // clears the options registry again.
  EnvOptionsRegistry().RegisterFrame(&EditorStub);
  Services().CheckEditor(Window);
  Place(8, 1);
  Services().UpdateIndicators();
  TKyxCursorPosIndicator* Indicator = Marker(Window);
  ASSERT_TRUE(Indicator->isVisible());
  // Without Ctrl nothing opens.
  bool Opened = false;
  // An options dialog opened by mistake would hold up the click below until it is closed. The
  // timer notes it and closes it, so the test can go on and fail.
  QTimer::singleShot(300, [&] {
    if (QWidget* Modal = QApplication::activeModalWidget()) {
      Opened = true;
      Modal->close();
    }
  });
  QTest::mouseDClick(Indicator, Qt::LeftButton);
  // Longer than the 300 ms of the timer, which uses the local Opened and therefore has to fire
  // before the test ends.
  RunEventLoop(400);
  EXPECT_FALSE(Opened);
  QString Page;
  const bool Ran = RunModal([&] { QTest::mouseDClick(Indicator, Qt::LeftButton, Qt::ControlModifier); },
                            [&](QWidget* Dialog) {
                              auto* Options = qobject_cast<TOptionsShellForm*>(Dialog);
                              ASSERT_NE(Options, nullptr);
                              // Read while the dialog is open; reject() then ends it, so that the
                              // click returns and the page can be compared outside.
                              Page = Options->OptionIDs(Options->PageIndex());
                              Options->reject();
                            });
  EXPECT_TRUE(Ran);
  EXPECT_EQ(Page, QStringLiteral("IDEEditor"));
}

TEST_F(CursorIndicatorTest, TheShutDownTakesEveryMarkerOutOfItsWindow) {
  THostEditWindow* Second = Host.Ui().OpenEditWindow(Buffer);
  Services().CheckEditor(Window);
  Services().CheckEditor(Second);
  // What the host lists as the add-in's children of its edit windows.
  const auto MarkersLeft = [this] { return Host.Leftovers().filter(QStringLiteral("KyxCursorIndicator")); };
  // Proves that the filter finds the markers while they exist; otherwise the empty lists below
  // would show nothing.
  ASSERT_EQ(MarkersLeft().size(), 2) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  // The checks above left a calibration waiting on its 250 ms timer. The event loop further down
  // runs for 300 ms, long enough for it to fire if the shut-down had not stopped it.
  FinalizeCursorIndicators();
  EXPECT_EQ(Marker(Window), nullptr);
  EXPECT_EQ(Marker(Second), nullptr);
  // Asks without creating the services, which would hide that they are gone.
  EXPECT_EQ(CursorIndicatorServicesIfExists(), nullptr);
  EXPECT_TRUE(MarkersLeft().isEmpty()) << MarkersLeft().join(QLatin1Char('\n')).toStdString();
  // Nothing of the indicator runs later.
  RunEventLoop(300);
  EXPECT_TRUE(MarkersLeft().isEmpty());
  // A marker its window destroyed first is simply gone.
  InitializeCursorIndicators();
  Services().CheckEditor(Second);
  ASSERT_EQ(Services().Indicators().size(), 1);
  Host.Ui().CloseEditWindow(Second);
  // The marker is a child of the window's edit control and is destroyed with it, so the services
  // have to drop their entry or a later update would use a deleted widget.
  EXPECT_TRUE(Services().Indicators().isEmpty());
}

TEST_F(CursorIndicatorTest, AUnitWithTheCursorOnAMiddleLineShowsTheMarkerInTheGutter) {
  Place(20, 1);
  Host.Ui().FocusEditor(Window);
  Services().CheckEditor(Window);
  // Calibrated first, so that the picture shows the marker at the line height the editor paints
  // with.
  Services().DoCalibrate();
  Place(12, 1);
  // Takes the focus out of the editor, then makes its window the active one for the picture.
  Host.Ui().FocusToolWindow();
  Window->activateWindow();
  Services().UpdateIndicators();
  ASSERT_TRUE(Marker(Window)->isVisible());
  SaveScreenshot(Window, QStringLiteral("TKyxCursorPosIndicator-gutter"));
}

}  // namespace
}  // namespace kyx::test
