// The control helpers and the combo box whose list opens on a plain Down key.
#include "Controls/Kyx.Controls.Helper.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.ComboBoxExUI.h"
#include "Platform/Rtl/SysUtils.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// Runs the control helpers on live Qt widgets and compares the results with widths, fonts and
// colours read from the same font metrics, palettes and widget styles. The current style is global
// state, so the fixture resets it to null before and after each of its tests; the colour test,
// which switches to the IDE style halfway, therefore cannot affect the next one. The combo box
// test at the end uses no fixture and depends only on real key events reaching a shown window.
class ControlsHelperTest : public ::testing::Test {
protected:
  void SetUp() override { TKyxStyle::SetCurrentStyle(nullptr); }
  void TearDown() override { TKyxStyle::SetCurrentStyle(nullptr); }
};

TEST_F(ControlsHelperTest, CalcMaxWidthOfStrings) {
  const QFont font = QApplication::font();
  const QFontMetrics metrics(font);
  const QStringList none;
  // An empty list is valid input and measures 0, whereas a null list or a null font raises
  // EAssertionFailed.
  EXPECT_EQ(CalcMaxWidthOfStrings(&none, &font), 0);
  const QStringList strings{QStringLiteral("a"), QStringLiteral("a much longer line"), QStringLiteral("mid line")};
  // The widest string stands in the middle, so a result taken from only the first or last entry
  // would fail.
  EXPECT_EQ(CalcMaxWidthOfStrings(&strings, &font), metrics.horizontalAdvance(strings[1]));
  EXPECT_THROW(CalcMaxWidthOfStrings(nullptr, &font), EAssertionFailed);
  EXPECT_THROW(CalcMaxWidthOfStrings(&strings, nullptr), EAssertionFailed);
}

TEST_F(ControlsHelperTest, AutoSizeDropDownWidensTheListOnly) {
  const QString wide = QStringLiteral("TCustomerRepositoryFactoryWithAVeryLongName.CreateInstance");
  // The three cases give lists of 2, 3 and 31 rows. Only the last exceeds the ten rows a QComboBox
  // shows by default, so only there does the scroll bar take up width.
  const struct {
    int Items;  // items besides the wide one
    bool WithWide;
    bool AddsScrollBar;
  } cases[] = {{2, false, false}, {2, true, false}, {30, true, true}};
  for (const auto& c : cases) {
    QWidget host;
    auto* combo = new QComboBox(&host);
    // A fixed width gives the narrow case a known lower limit: the list must not become narrower
    // than these 120 pixels.
    combo->setFixedWidth(120);
    for (int i = 0; i < c.Items; ++i) combo->addItem(QStringLiteral("Item %1").arg(i));
    if (c.WithWide) combo->addItem(wide);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    AutoSizeDropDown(combo);
    EXPECT_EQ(combo->width(), 120) << "the box keeps its width";
    const QStringList items = [&] {
      QStringList l;
      for (int i = 0; i < combo->count(); ++i) l.append(combo->itemText(i));
      return l;
    }();
    // The rows are drawn with the view's font, which can differ from the box's font, so the
    // expected width is measured with the former.
    const QFont font = combo->view()->font();
    const int widest = CalcMaxWidthOfStrings(&items, &font);
    const int scroll = c.AddsScrollBar ? combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo) : 0;
    if (c.WithWide) {
      // With 3 rows the scroll part is 0 and the expected width is the widest text plus 6; with 31
      // rows the style's scroll bar extent is added as well.
      EXPECT_EQ(combo->view()->minimumWidth(), widest + scroll + 6) << c.Items;
    } else {
      EXPECT_EQ(combo->view()->minimumWidth(), 120) << "narrow items: the box's width";
    }
  }
}

TEST_F(ControlsHelperTest, AutoSizeWidth) {
  QComboBox combo;
  combo.addItems({QStringLiteral("short"), QStringLiteral("a rather longer item")});
  AutoSizeWidth(&combo);
  const QStringList items{QStringLiteral("short"), QStringLiteral("a rather longer item")};
  const QFont font = combo.font();
  // Here the box itself is sized. The scroll bar extent is included even for two items, and the
  // margin is 8 rather than the 6 used for the list.
  EXPECT_EQ(combo.width(),
            CalcMaxWidthOfStrings(&items, &font) + combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo) + 8);
}

TEST_F(ControlsHelperTest, WindowColourFollowsEnabledAndReadOnlyOutsideAStyle) {
  const QColor window = ColorToQColor(clWindow);
  const QColor face = ColorToQColor(clBtnFace);
  QLineEdit edit;
  EnableWinControl(&edit, false);
  EXPECT_FALSE(edit.isEnabled());
  // Without a themed style the helper recolours the Base role itself: face colour while disabled
  // or read-only, window colour once enabled again.
  EXPECT_EQ(edit.palette().color(QPalette::Base), face);
  EnableWinControl(&edit, true);
  EXPECT_EQ(edit.palette().color(QPalette::Base), window);
  SetEditReadOnly(&edit, true);
  EXPECT_TRUE(edit.isReadOnly());
  EXPECT_EQ(edit.palette().color(QPalette::Base), face);
  QPlainTextEdit memo;
  SetEditReadOnly(&memo, true);
  EXPECT_TRUE(memo.isReadOnly());
  EXPECT_EQ(memo.palette().color(QPalette::Base), face);

  // Under a themed style the style draws: the colours are left alone.
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  QLineEdit themed;
  // The Active group is named explicitly because disabling a widget makes its palette report the
  // Disabled group, which could differ although nobody had changed a colour.
  const QColor before = themed.palette().color(QPalette::Active, QPalette::Base);
  EnableWinControl(&themed, false);
  SetEditReadOnly(&themed, true);
  EXPECT_TRUE(themed.isReadOnly());
  EXPECT_EQ(themed.palette().color(QPalette::Active, QPalette::Base), before);
}

TEST_F(ControlsHelperTest, TryFocusControlFocusesOnlyWhatCanTakeTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* enabled = new QLineEdit(&window);
  auto* disabled = new QLineEdit(&window);
  disabled->setEnabled(false);
  layout->addWidget(enabled);
  layout->addWidget(disabled);
  window.show();
  window.activateWindow();
  // A widget gets the keyboard focus only in an active window, so the focus checks below mean
  // nothing before this wait succeeds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // A null control must be accepted quietly, just like one that is disabled.
  TryFocusControl(nullptr);
  TryFocusControl(disabled);
  EXPECT_FALSE(disabled->hasFocus());
  TryFocusControl(enabled);
  EXPECT_TRUE(enabled->hasFocus());
}

TEST_F(ControlsHelperTest, SetFontColorStyleStartsFromTheParentsFont) {
  QWidget parent;
  QFont parentFont = parent.font();
  parentFont.setPointSize(15);
  parent.setFont(parentFont);
  auto* label = new QLabel(QStringLiteral("text"), &parent);
  // Size 7 and italic differ from the parent's font, so a result of 15 points without italic
  // proves that the label's own font was not the starting point.
  QFont own = label->font();
  own.setPointSize(7);
  own.setItalic(true);
  label->setFont(own);
  SetFontColorStyle(label, RGB(200, 0, 0), TFontStyles{fsBold});
  EXPECT_EQ(label->font().pointSize(), 15) << "the parent's font first";
  EXPECT_TRUE(label->font().bold());
  EXPECT_FALSE(label->font().italic());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(200, 0, 0));
  // The second call starts from the parent's font again, so the bold set by the first call
  // disappears instead of being combined with the new styles.
  SetFontColorStyle(label, clNone, TFontStyles{fsUnderline, fsStrikeOut});
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(200, 0, 0)) << "clNone keeps the colour";
  EXPECT_TRUE(label->font().underline());
  EXPECT_TRUE(label->font().strikeOut());
  EXPECT_FALSE(label->font().bold());
}

TEST_F(ControlsHelperTest, CanvasStatePutsPenFontAndBrushBack) {
  QPixmap pixmap(10, 10);
  QPainter painter(&pixmap);
  const QPen pen(Qt::red, 2);
  QFont font = painter.font();
  font.setPointSize(13);
  painter.setPen(pen);
  painter.setFont(font);
  painter.setBrush(Qt::blue);
  {
    // The constructor records the painter's state and the end of the block restores it, so every
    // change in between has to happen while this object lives.
    TCanvasState state(&painter);
    painter.setPen(QPen(Qt::green, 5));
    QFont other = font;
    other.setPointSize(21);
    painter.setFont(other);
    painter.setBrush(Qt::yellow);
  }
  EXPECT_EQ(painter.pen(), pen);
  EXPECT_EQ(painter.font().pointSize(), 13);
  EXPECT_EQ(painter.brush().color(), QColor(Qt::blue));
  EXPECT_THROW(TCanvasState(nullptr), EAssertionFailed);
}

TEST(ComboBoxExUITest, APlainDownKeyOpensTheList) {
  const struct {
    Qt::KeyboardModifiers Modifiers;
    bool Opens;
  } cases[] = {{Qt::NoModifier, true}, {Qt::ShiftModifier, false}, {Qt::ControlModifier, false}};
  for (const auto& c : cases) {
    QWidget host;
    auto* combo = new TComboBox(&host);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down, c.Modifiers);
    // Only the unmodified key may open the list; with Shift or Ctrl it has to stay closed.
    EXPECT_EQ(combo->view()->isVisible(), c.Opens) << int(c.Modifiers);
    if (c.Opens) {
      // In a plain QComboBox, Down would step to the next item; here the key is used up by opening
      // the list, so index 0 stays current.
      EXPECT_EQ(combo->currentIndex(), 0) << "opening does not move the selection";
      SaveScreenshot(combo->view()->window(), QStringLiteral("TComboBox-open"));
      combo->hidePopup();
    }
  }
}

}  // namespace
}  // namespace kyx::test
