// The viewer's options object and its "Difference" page, driven on the options dialog the
// viewer's start-up registers: Apply, Cancel, "Restore Defaults", the language mode, the
// colour list and the font dialogs.
#include "Diff/StrDiff.h"
#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/ColorBtns.h"
#include "KvTarvo/DiffOptsFrmEx.h"
#include "KvTarvo/KvDiffViewers.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Controls/KvHintImages.h"
#include "Controls/Kyx.Spin.h"
#include "Controls/RichEditEx.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/PropInfo.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// TDiffOptions' notifications, counted.
struct TChangeCounter {
  // Takes over the one OnChange slot of the options object, replacing a handler that may be there.
  // The handler holds the address of this counter, so the counter must not be copied or moved.
  explicit TChangeCounter(TDiffOptions& Options) : FOptions(Options) {
    Options.OnChange = [this](TObject*) { ++Count; };
  }
  // The viewer's options object lives longer than a counter in a test, so the handler is removed
  // before its captured address goes stale. For a local object, the counter has to be declared
  // after the options.
  ~TChangeCounter() { FOptions.OnChange = nullptr; }
  int Count = 0;

private:
  TDiffOptions& FOptions;
};

// The notifications of the panes' settings, counted as a pane's observer sees them.
struct TPaneCounter {
  // Stands first because its address is handed to the observer in the constructor, and members are
  // initialised in the order they are declared.
  QObject Owner;
  TDifferencePropertiesObserver* Observer;
  int Count = 0;
  TPaneCounter() : Observer(new TDifferencePropertiesObserver(&Owner)) {
    Observer->OnChange = [this](QObject*) { ++Count; };
  }
};

// The viewer's options registered, a main window that owns the line engine, the images.
class DiffOptionsPage : public ::testing::Test {
protected:
  void SetUp() override {
    FSavedMode = DelphiLanguageMode.load();
    // Tears down viewer state left from before, so the tests that compare with preset colours
    // start from the defaults and not from another test's settings.
    FinalizeKvDiffViewers();
    InitializeDiffOptionPages();
    FImages = std::make_unique<TImagesDM>();
    FMainWindow = std::make_unique<QWidget>();
    FMainWindow->setObjectName(QStringLiteral("MainWindow"));
    // The engine hangs one level below the window, so the page can find it only by a search
    // through the descendants and not among the direct children.
    auto* holder = new QObject(FMainWindow.get());
    FEngine = new TStringsDifference(holder);  // owned below the window's top level
  }
  void TearDown() override {
    // The dialog goes first, since its page works with the engine, and the engine is deleted with
    // the window as a child of holder. The registered pages and the viewer's shared state follow,
    // and the global language mode is put back at the end.
    FDialog.reset();
    FMainWindow.reset();
    FImages.reset();
    FinalizeDiffOptionPages();
    FinalizeKvDiffViewers();
    DelphiLanguageMode.store(FSavedMode);
  }

  // The viewer's dialog on the "Difference" page, loaded and shown as Execute shows it.
  TDiffOptionsFormEx* OpenPage() {
    // Assigning destroys the dialog of an earlier call, and with it the page that call returned.
    // Pointers to the old page must not be used any more.
    FDialog = EnvOptionsRegistry().BuildDialog(QStringLiteral("Difference"));
    FDialog->BeginExecute();
    // A fixed size keeps the layout the same for the geometry and pixel checks and for the
    // screenshot.
    FDialog->resize(820, 600);
    FDialog->show();
    QApplication::processEvents();
    auto* page = qobject_cast<TDiffOptionsFormEx*>(FDialog->CurrentOptionsForm());
    // Only records the failure and still returns null, so each test asserts the pointer itself
    // before it goes on.
    EXPECT_NE(page, nullptr);
    return page;
  }
  // Closes the dialog as its buttons do and finishes as Execute does.
  void CloseDialog(int Result) {
    // EndExecute gets the same result as done: with mrOk the page is applied, with mrCancel its
    // copies are dropped. The dialog object itself stays until the next OpenPage or TearDown.
    FDialog->done(Result);
    FDialog->EndExecute(Result);
  }

  std::unique_ptr<TImagesDM> FImages;
  std::unique_ptr<QWidget> FMainWindow;
  // Not owned here; the window deletes it through holder.
  TStringsDifference* FEngine = nullptr;
  std::unique_ptr<TOptionsShellForm> FDialog;
  TDelphiLanguageMode FSavedMode = dlmDelphi12Win32;
};

// --- the options object -------------------------------------------------------------------

struct TSetterCase {
  // SetEqual writes the value a new object already has, SetOther a different one. EqualNotifies is
  // the number of notifications for an equal value: 0 for an ordinary setter, 1 for the language
  // mode.
  const char* Name;
  std::function<void(TDiffOptions&)> SetEqual;
  std::function<void(TDiffOptions&)> SetOther;
  int EqualNotifies;
};

TEST(DiffOptionsObject, SettersNotifyOnlyForAChangeExceptTheLanguageMode) {
  // The language mode is global, so the last case would otherwise carry over into other tests.
  const TDelphiLanguageMode saved = DelphiLanguageMode.load();
  // The equal values repeat the defaults checked in DefaultsAndPublishedProperties. A changed
  // default has to be changed here too. The language mode is read from the object instead, as it
  // depends on the global setting.
  const std::vector<TSetterCase> cases{
      {"MainFontName", [](TDiffOptions& O) { O.SetMainFontName({}); },
       [](TDiffOptions& O) { O.SetMainFontName(QStringLiteral("DejaVu Sans")); }, 0},
      {"MainFontSize", [](TDiffOptions& O) { O.SetMainFontSize(0); }, [](TDiffOptions& O) { O.SetMainFontSize(11); }, 0},
      {"ShowIdenticalMembers", [](TDiffOptions& O) { O.SetShowIdenticalMembers(false); },
       [](TDiffOptions& O) { O.SetShowIdenticalMembers(true); }, 0},
      {"ShowIdenticalClasses", [](TDiffOptions& O) { O.SetShowIdenticalClasses(true); },
       [](TDiffOptions& O) { O.SetShowIdenticalClasses(false); }, 0},
      {"SortMembersOnType", [](TDiffOptions& O) { O.SetSortMembersOnType(true); },
       [](TDiffOptions& O) { O.SetSortMembersOnType(false); }, 0},
      {"LanguageMode", [](TDiffOptions& O) { O.SetLanguageMode(O.LanguageMode()); },
       [](TDiffOptions& O) { O.SetLanguageMode(dlmDelphi10_3Win32); }, 1},
  };
  for (const TSetterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new object for each case brings the defaults back and starts the count at 0.
    TDiffOptions options;
    TChangeCounter counter(options);
    c.SetEqual(options);
    // The count after the three calls runs 0, 1, 1 for an ordinary setter and 1, 2, 3 for the
    // language mode, which notifies even when nothing changes.
    EXPECT_EQ(counter.Count, c.EqualNotifies) << "the value it already has";
    c.SetOther(options);
    EXPECT_EQ(counter.Count, c.EqualNotifies + 1) << "a different value";
    c.SetOther(options);
    EXPECT_EQ(counter.Count, c.EqualNotifies + 1 + c.EqualNotifies) << "the same value again";
  }
  DelphiLanguageMode.store(saved);
}

TEST(DiffOptionsObject, LanguageModeIsThePascalLanguagesMode) {
  const TDelphiLanguageMode saved = DelphiLanguageMode.load();
  TDiffOptions options;
  options.SetLanguageMode(dlmDelphi10_2Win32);
  EXPECT_EQ(DelphiLanguageMode.load(), dlmDelphi10_2Win32);
  // Written behind the object's back: the getter has to follow the global mode and not a copy of
  // its own.
  DelphiLanguageMode.store(dlmDelphi11Win32);
  EXPECT_EQ(options.LanguageMode(), dlmDelphi11Win32);
  DelphiLanguageMode.store(saved);
}

TEST(DiffOptionsObject, NestedUpdatesNotifyOnceAtTheOutermostEnd) {
  TDiffOptions options;
  TChangeCounter counter(options);
  // Two updates are open and two properties change inside. The inner end leaves one open and stays
  // silent; the outer end sends a single notification for both changes.
  options.BeginUpdate();
  options.BeginUpdate();
  options.SetMainFontSize(12);
  options.SetShowIdenticalMembers(true);
  options.EndUpdate();
  EXPECT_EQ(counter.Count, 0) << "an update is still open";
  options.EndUpdate();
  EXPECT_EQ(counter.Count, 1);

  options.BeginUpdate();
  options.EndUpdate();
  EXPECT_EQ(counter.Count, 2) << "the outermost end notifies even without a change";

  // An end too many must leave the count at 0 and send nothing, or the next BeginUpdate would
  // start from a wrong depth.
  options.EndUpdate();
  EXPECT_EQ(options.UpdateCount(), 0) << "an unmatched end is ignored";
  EXPECT_EQ(counter.Count, 2);
}

TEST(DiffOptionsObject, DefaultsAndPublishedProperties) {
  TDiffOptions options;
  EXPECT_TRUE(options.MainFontName().isEmpty());
  EXPECT_EQ(options.MainFontSize(), 0);
  EXPECT_FALSE(options.ShowIdenticalMembers());
  EXPECT_TRUE(options.ShowIdenticalClasses());
  EXPECT_TRUE(options.SortMembersOnType());
  const QMetaObject& meta = TDiffOptions::staticMetaObject;
  QStringList declared;
  // Starts at propertyOffset to leave out inherited properties such as objectName. The list is
  // compared in order, so a new or moved property has to be entered here as well.
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) declared << QString::fromLatin1(meta.property(i).name());
  EXPECT_EQ(declared, QStringList({"MainFontName", "MainFontSize", "LanguageMode", "ShowIdenticalMembers",
                                   "ShowIdenticalClasses", "SortMembersOnType"}));
  TObjectAccess access;
  access.SetObj(&options);
  EXPECT_EQ(access.Count(), 6) << "all six are listed, the language mode as an enumeration";
  int index = -1;
  ASSERT_TRUE(access.FindProperty(QStringLiteral("LanguageMode"), index));
  // The value is read as the name of the enumeration constant and not as a number.
  EXPECT_EQ(access.Values(index), DelphiLanguageModeTypeInfo().NameOf(DelphiLanguageMode.load()));
}

// --- finding the engine and registering the pages ------------------------------------------

TEST(FindStringsDifference, NoWindowOwningAnEngineIsAnAssertion) {
  // A window has to exist for the search to look through, so the assertion comes from the missing
  // engine and not from a lack of windows.
  QWidget window;
  EXPECT_THROW(FindStringsDifference(), EAssertionFailed);
}

TEST(FindStringsDifference, TheFirstEngineOfTheFirstWindowOwningOne) {
  QWidget plain;
  QWidget first;
  auto* nested = new QWidget(&first);
  // This engine lies two levels down, but below a child created before the second engine. Depth
  // first reaches it first; a search level by level would return the direct child instead. The
  // plain window has no engine and must be passed over.
  auto* firstEngine = new TStringsDifference(nested);
  new TStringsDifference(&first);
  EXPECT_EQ(FindStringsDifference(), firstEngine) << "descendants in their order, depth first";
}

TEST_F(DiffOptionsPage, TheViewersDialogOffersAboutAndDifference) {
  TOptionsRegistry& registry = EnvOptionsRegistry();
  ASSERT_EQ(registry.Count(), 2);
  EXPECT_EQ(registry.Forms(0)->OptionsID(), "About");
  EXPECT_EQ(registry.Forms(1), TDiffOptionsFormEx::ClassRef()) << "the extended page in place of the basic one";
  EXPECT_EQ(registry.Forms(1)->Description(), "Difference");
  ASSERT_NE(DiffOptions(), nullptr);
  // Unregistering empties the registry and takes the options object with it, so a pointer from
  // DiffOptions() must not be kept across this call.
  FinalizeDiffOptionPages();
  EXPECT_EQ(registry.Count(), 0);
  EXPECT_EQ(DiffOptions(), nullptr);
  // Registers the pages again, so that TearDown finds the state it expects.
  InitializeDiffOptionPages();
}

// --- the page -----------------------------------------------------------------------------

TEST_F(DiffOptionsPage, ApplyHandsEverythingOverWithOneNotificationEach) {
  TKvDifferenceViewer pane;  // a live pane re-applies on every notification
  pane.InstallHighlighter();
  TPaneCounter panes;
  TChangeCounter options(*DiffOptions());
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // 5 and 15 are the values of the untouched engine from SetUp; finding them here shows that the
  // page found that engine.
  EXPECT_EQ(page->EqualWindowEdit()->Value(), 5) << "loaded from the window's engine";
  EXPECT_EQ(page->ResyncWindowEdit()->Value(), 15);

  page->EqualWindowEdit()->SetValue(3);
  page->ResyncWindowEdit()->SetValue(250);
  page->IgnoreCaseBox()->setChecked(true);
  page->IgnoreLeadingBlanksBox()->setChecked(true);
  page->IgnoreTrailingBlanksBox()->setChecked(true);
  // The buttons and style boxes write to the element selected at the moment, so the element has to
  // be chosen first. The italic style below goes to ddiChanged, the bold one to ddiEmpty.
  page->SelectElement(ddiChanged);
  page->ForegroundButton()->SetSelectedColor(clRed);
  page->BackgroundButton()->SetSelectedColor(clYellow);
  page->ItalicBox()->setChecked(true);
  page->SelectElement(ddiEmpty);
  page->BoldBox()->setChecked(true);
  page->ShowSpacesBox()->setChecked(true);
  page->ShowIdenticalMembersBox()->setChecked(true);
  page->SortOnNameRadio()->setChecked(true);
  EXPECT_EQ(panes.Count, 0) << "the page works on copies";
  EXPECT_EQ(FEngine->EqualWindow(), 5);
  EXPECT_EQ(DiffViewerProperties()->Attributes(ddiChanged)->Foreground(), ColorOf(0x002D52A0));

  // Up to here engine, panes and options are untouched. Apply hands over the page's copies and
  // leaves the dialog open.
  FDialog->ApplyClick();
  EXPECT_EQ(FEngine->EqualWindow(), 3);
  EXPECT_EQ(FEngine->ResyncWindow(), 250);
  EXPECT_TRUE(FEngine->IgnoreCase());
  EXPECT_TRUE(FEngine->IgnoreLeadBlanks());
  EXPECT_TRUE(FEngine->IgnoreTrailBlanks());
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  EXPECT_EQ(properties->Attributes(ddiChanged)->Foreground(), clRed);
  EXPECT_EQ(properties->Attributes(ddiChanged)->Background(), clYellow);
  EXPECT_EQ(properties->Attributes(ddiChanged)->Style(), TFontStyles{fsItalic});
  EXPECT_EQ(properties->Attributes(ddiEmpty)->Style(), TFontStyles{fsBold});
  EXPECT_TRUE(properties->ShowSpaces());
  // Two colours, two styles and ShowSpaces were edited, yet the panes hear of it once, because the
  // settings are handed over as a whole.
  EXPECT_EQ(panes.Count, 1) << "the panes re-apply once";
  EXPECT_EQ(options.Count, 1) << "the window recomputes once";
  EXPECT_TRUE(DiffOptions()->ShowIdenticalMembers());
  EXPECT_FALSE(DiffOptions()->SortMembersOnType());

  // From here the two counters part: the options object reports each hand-over, giving 1, 2 and 3
  // for Apply, Apply and OK, while the panes' settings report changes and stay at 1.
  FDialog->ApplyClick();
  EXPECT_EQ(options.Count, 2) << "applying without a change still notifies once";
  EXPECT_EQ(panes.Count, 1) << "the panes' settings did not change";
  CloseDialog(mrOk);
  EXPECT_EQ(options.Count, 3) << "OK applies once more";
}

TEST_F(DiffOptionsPage, BothWindowsOfferOneToAThousand) {
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  const struct {
    const char* Equal;
    const char* Resync;
    int EqualWindow, ResyncWindow;
  } cases[] = {{"5000", "1001", 1000, 1000}, {"0", "1", 1, 2}, {"1000", "-3", 1000, 2}, {"7", "350", 7, 350}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Equal << " / " << c.Resync);
    // Set as text, the way a user types it, so that values outside the limits reach the box at
    // all.
    page->EqualWindowEdit()->setText(QString::fromLatin1(c.Equal));
    page->ResyncWindowEdit()->setText(QString::fromLatin1(c.Resync));
    FDialog->ApplyClick();
    EXPECT_EQ(FEngine->EqualWindow(), c.EqualWindow);
    EXPECT_EQ(FEngine->ResyncWindow(), c.ResyncWindow) << "the engine keeps at least 2";
  }
}

TEST_F(DiffOptionsPage, RestoreDefaultsAndCancelLeaveEverythingAsItWas) {
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  // These values differ from the defaults and are set before the counters exist. The counters then
  // see only what the page does, and the defaults cannot be mistaken for the values to be kept.
  properties->Attributes(ddiInserted)->SetColors(clAqua, clNavy, TFontStyles{fsUnderline});
  FEngine->SetEqualWindow(9);
  DiffOptions()->SetShowIdenticalClasses(false);
  TPaneCounter panes;
  TChangeCounter options(*DiffOptions());
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);

  page->SelectElement(ddiInserted);
  EXPECT_EQ(page->BackgroundButton()->SelectedColor(), clAqua);
  EXPECT_TRUE(page->UnderlineBox()->isChecked());
  page->DefaultsBtnClick();
  EXPECT_EQ(page->Attribute(ddiInserted)->Background(), ColorOf(0x00D2FFD2)) << "the page's copy takes the preset";
  EXPECT_EQ(page->Attribute(ddiInserted)->Style(), TFontStyles());
  EXPECT_EQ(page->BackgroundButton()->SelectedColor(), ColorOf(0x00D2FFD2)) << "and is shown again";
  EXPECT_FALSE(page->UnderlineBox()->isChecked());
  EXPECT_EQ(properties->Attributes(ddiInserted)->Background(), clAqua) << "the panes keep theirs";
  // Edits made after the defaults were restored must be dropped by Cancel as well.
  page->EqualWindowEdit()->SetValue(2);
  page->ShowIdenticalClassesBox()->setChecked(true);

  // Neither the restored defaults nor the later edits get out: both counters stay at 0 because the
  // page changed its copies alone.
  CloseDialog(mrCancel);
  EXPECT_EQ(properties->Attributes(ddiInserted)->Background(), clAqua);
  EXPECT_EQ(properties->Attributes(ddiInserted)->Style(), TFontStyles{fsUnderline});
  EXPECT_EQ(FEngine->EqualWindow(), 9);
  EXPECT_FALSE(DiffOptions()->ShowIdenticalClasses());
  EXPECT_EQ(panes.Count, 0);
  EXPECT_EQ(options.Count, 0);
}

TEST_F(DiffOptionsPage, ShowingAnElementWritesNothingBack) {
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  page->SelectElement(ddiDeleted);
  page->BoldBox()->setChecked(true);
  page->ForegroundButton()->SetSelectedColor(clPurple);
  EXPECT_EQ(page->Attribute(ddiDeleted)->Style(), TFontStyles{fsBold});
  EXPECT_EQ(page->Attribute(ddiDeleted)->Foreground(), clPurple);
  // Showing an element sets the boxes and buttons, and that must not count as an edit. Otherwise
  // unchecking Bold for ddiIdentical would clear it in ddiDeleted, or the purple would move over
  // to ddiIdentical.
  page->SelectElement(ddiIdentical);
  EXPECT_FALSE(page->BoldBox()->isChecked());
  EXPECT_EQ(page->ForegroundButton()->SelectedColor(), ColorOf(0x00707070));
  EXPECT_EQ(page->Attribute(ddiDeleted)->Style(), TFontStyles{fsBold}) << "showing another element changes none";
  EXPECT_EQ(page->Attribute(ddiDeleted)->Foreground(), clPurple);
  EXPECT_EQ(page->Attribute(ddiIdentical)->Style(), TFontStyles());
  EXPECT_EQ(page->Attribute(ddiIdentical)->Foreground(), ColorOf(0x00707070));
}

TEST_F(DiffOptionsPage, ElementWithoutColoursShowsBlackAndWhiteButtonsAndWindowColours) {
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  // Set before the page opens, since the page copies the attributes when it loads.
  properties->Attributes(ddiIdentical)->SetColors(clNone, clNone, TFontStyles{fsBold});
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  page->SelectElement(ddiIdentical);
  // A button has to show some colour, so clNone appears as black for the text and white for the
  // background. The copy keeps clNone, as the check after these shows.
  EXPECT_EQ(page->ForegroundButton()->SelectedColor(), clBlack);
  EXPECT_EQ(page->BackgroundButton()->SelectedColor(), clWhite);
  EXPECT_EQ(page->Attribute(ddiIdentical)->Foreground(), clNone) << "showing it leaves the copy as it is";

  QListWidget* list = page->ColorBox();
  list->setFocus();
  // Moves the selection away, so that the row of ddiIdentical is painted as an ordinary,
  // unselected one.
  page->SelectElement(ddiChanged);
  QApplication::processEvents();
  const QImage image = list->viewport()->grab().toImage();
  // Counts exact colour matches in a row, leaving out the 16 pixels on the left where the arrow is
  // drawn. Row rectangles are used directly as image coordinates, which holds for a device pixel
  // ratio of 1.
  auto countPixels = [&image](const QRect& Row, const QColor& Color) {
    int count = 0;
    for (int y = Row.top(); y <= Row.bottom(); ++y)
      for (int x = Row.left() + 16; x <= Row.right(); ++x)
        if (image.pixelColor(x, y) == Color) ++count;
    return count;
  };
  // The rows stand in the order of the element constants, so a constant serves as the row number.
  const QRect identicalRow = list->visualItemRect(list->item(ddiIdentical));
  const QColor windowText = ColorToQColor(clWindowText);
  // The limit is low because antialiased letters have few pixels in the pure text colour. The
  // background limit asks for more than four full pixel lines of the row.
  EXPECT_GT(countPixels(identicalRow, windowText), 10) << "the name in the window text colour";
  EXPECT_GT(countPixels(identicalRow, ColorToQColor(clWindow)), identicalRow.width() * 4)
      << "on the window colour";
  const QRect changedRow = list->visualItemRect(list->item(ddiChanged));
  EXPECT_GT(countPixels(changedRow, ColorToQColor(ColorOf(0x00E1E4FF))), changedRow.width() * 4)
      << "a coloured element on its own background";
  EXPECT_EQ(countPixels(changedRow, windowText), 0) << "and in its own foreground";
  // The arrow stands beside the selected element only.
  auto arrowArea = [&image](const QRect& Row) { return image.copy(QRect(Row.left(), Row.top(), 16, Row.height())); };
  // Made in the format of the grabbed image, so that comparing the two depends on the pixels
  // alone.
  QImage blank(16, identicalRow.height(), image.format());
  blank.fill(ColorToQColor(clWindow));
  EXPECT_EQ(arrowArea(identicalRow), blank);
  EXPECT_NE(arrowArea(changedRow), blank);
}

TEST_F(DiffOptionsPage, ChoosingTheLanguageModeAndOpeningAgain) {
  // Stored before the page opens, because the combo takes its entry from the global mode on
  // loading.
  DelphiLanguageMode.store(dlmDelphi10_1Win32);
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  QComboBox* combo = page->PascalLanguageModeCombo();
  ASSERT_EQ(combo->count(), 7);
  EXPECT_EQ(combo->itemText(0), "Delphi 10 Seattle");
  EXPECT_EQ(combo->currentText(), "Delphi 10.1 Berlin");
  combo->setCurrentIndex(combo->findText(QStringLiteral("Delphi 12 Athens")));
  CloseDialog(mrOk);
  EXPECT_EQ(DelphiLanguageMode.load(), dlmDelphi12Win32);

  // Builds a new dialog, so the entry shown has to come from the stored mode and not from the old
  // combo.
  page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PascalLanguageModeCombo()->currentText(), "Delphi 12 Athens");
  CloseDialog(mrCancel);
}

TEST_F(DiffOptionsPage, LanguageModeAgainstTheBoxIndex) {
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  const struct {
    TDelphiLanguageMode Mode;
    int Index;
  } cases[] = {{dlmDelphiXE9Win32, 0}, {dlmDelphi10_4Win32, 4}, {dlmDelphi11Win32, 5}, {dlmDelphi12Win32, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DelphiLanguageModeAsStr(c.Mode).toStdString());
    page->SetLanguageMode(c.Mode);
    EXPECT_EQ(page->PascalLanguageModeCombo()->currentIndex(), c.Index);
    page->PascalLanguageModeCombo()->setCurrentIndex(c.Index);
    EXPECT_EQ(page->LanguageMode(), c.Mode);
  }
  // A mode the box does not list shows no entry and is kept as it is.
  page->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(page->PascalLanguageModeCombo()->currentIndex(), -1);
  // With no entry selected the combo cannot tell the mode, so the page has to remember it
  // separately.
  EXPECT_EQ(page->LanguageMode(), dlmDelphi7Win32);
}

TEST_F(DiffOptionsPage, ApplyKeepsAnOlderLanguageModeTheBoxDoesNotList) {
  DelphiLanguageMode.store(dlmDelphi7Win32);
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PascalLanguageModeCombo()->currentIndex(), -1);
  // OK applies the whole page, the language mode included. Taking the mode from the empty combo
  // would replace the older one without the user having touched it.
  CloseDialog(mrOk);
  EXPECT_EQ(DelphiLanguageMode.load(), dlmDelphi7Win32);
}

TEST_F(DiffOptionsPage, TheDifferenceFontDialogListsFixedPitchFonts) {
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  // A QFont carries no such character set, so the page has to keep the number itself while the
  // font dialog changes name and size.
  properties->SetFontCharSet(1);
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DiffFontName(), properties->FontName());
  EXPECT_EQ(page->DiffFontBtn()->toolTip(), Format(u" %s %d ", {properties->FontName(), properties->FontSize()}));
  EXPECT_TRUE(RunModal([page] { page->DiffFontBtnClick(); },
                       [](QWidget* Dialog) {
                         auto* fonts = qobject_cast<QFontDialog*>(Dialog);
                         ASSERT_NE(fonts, nullptr);
                         EXPECT_TRUE(fonts->testOption(QFontDialog::MonospacedFonts));
                         // The native dialog would not be a widget the test can drive; Qt's own
                         // one arrives as a QFontDialog.
                         EXPECT_TRUE(fonts->testOption(QFontDialog::DontUseNativeDialog));
                         fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 13));
                         fonts->accept();
                       }));
  EXPECT_EQ(page->DiffFontName(), "DejaVu Sans Mono");
  EXPECT_EQ(page->DiffFontSize(), 13);
  EXPECT_EQ(page->DiffFontCharSet(), 1) << "the character set stays";
  EXPECT_EQ(page->DiffFontBtn()->toolTip(), " DejaVu Sans Mono 13 ");
  EXPECT_EQ(page->DiffFontPanel()->font().family(), "DejaVu Sans Mono");

  // A cancelled dialog changes nothing.
  EXPECT_TRUE(RunModal([page] { page->DiffFontBtnClick(); }, [](QWidget* Dialog) { Dialog->close(); }));
  // The second dialog was closed without accepting, so the 13 from the first one has to remain.
  EXPECT_EQ(page->DiffFontSize(), 13);

  EXPECT_TRUE(RunModal([page] { page->FontBtnClick(); },
                       [](QWidget* Dialog) {
                         auto* fonts = qobject_cast<QFontDialog*>(Dialog);
                         ASSERT_NE(fonts, nullptr);
                         // The main font is not for aligned source text, so this dialog must not
                         // be limited to fixed-pitch fonts.
                         EXPECT_FALSE(fonts->testOption(QFontDialog::MonospacedFonts));
                         fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 11));
                         fonts->accept();
                       }));
  EXPECT_EQ(page->MainFontName(), "DejaVu Serif");
  EXPECT_EQ(page->FontBtn()->toolTip(), " DejaVu Serif 11 ");

  // OK hands over both fonts: the difference font goes to the panes' properties, the main font to
  // the options object.
  CloseDialog(mrOk);
  EXPECT_EQ(properties->FontName(), "DejaVu Sans Mono");
  EXPECT_EQ(properties->FontSize(), 13);
  EXPECT_EQ(properties->FontCharSet(), 1);
  EXPECT_EQ(DiffOptions()->MainFontName(), "DejaVu Serif");
  EXPECT_EQ(DiffOptions()->MainFontSize(), 11);
}

TEST_F(DiffOptionsPage, TheSettingsOfTheOptionsObjectReachThePage) {
  // Each value here is the opposite of what the next checks would find if the page showed the
  // defaults instead of loading the objects.
  DiffOptions()->SetShowIdenticalMembers(true);
  DiffOptions()->SetShowIdenticalClasses(false);
  DiffOptions()->SetSortMembersOnType(false);
  DiffViewerProperties()->SetShowTabs(false);
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->ShowIdenticalMembersBox()->isChecked());
  EXPECT_FALSE(page->ShowIdenticalClassesBox()->isChecked());
  EXPECT_FALSE(page->SortOnTypeRadio()->isChecked());
  EXPECT_TRUE(page->SortOnNameRadio()->isChecked());
  EXPECT_FALSE(page->ShowTabsBox()->isChecked());
  // The setter has to switch both radio buttons, since they show one property together.
  page->SetSortMembersOnType(true);
  EXPECT_TRUE(page->SortOnTypeRadio()->isChecked());
  EXPECT_FALSE(page->SortOnNameRadio()->isChecked());
}

TEST_F(DiffOptionsPage, ColourButtonsTakeTheLabelsPlace) {
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->ForeGndLbl()->isVisible());
  EXPECT_FALSE(page->BackGndLbl()->isVisible());
  EXPECT_EQ(page->ForegroundButton()->text(), "&Foreground Color");
  EXPECT_EQ(page->BackgroundButton()->text(), "Background &Color");
  // Geometry is relative to the parent, so the buttons must share the parent of the labels they
  // replace.
  EXPECT_EQ(page->ForegroundButton()->parentWidget(), page->ForeGndLbl()->parentWidget());
  EXPECT_LT(page->ForegroundButton()->geometry().bottom(), page->BackgroundButton()->geometry().top());
  EXPECT_LT(page->BackgroundButton()->geometry().bottom(), page->BoldBox()->geometry().top());
  // Tab order: the list, the two buttons, the style boxes.
  auto nextTab = [](QWidget* From) {
    // The focus chain also holds widgets that Tab skips, such as labels and panels, so the lambda
    // walks on until one accepts Tab focus. The chain is a ring, so the walk ends as long as one
    // such widget exists.
    QWidget* next = From->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
  };
  EXPECT_EQ(nextTab(page->ColorBox()), page->ForegroundButton());
  EXPECT_EQ(nextTab(page->ForegroundButton()), page->BackgroundButton());
  EXPECT_EQ(nextTab(page->BackgroundButton()), page->BoldBox());
}

TEST_F(DiffOptionsPage, HintImagesTakeThePagesHintImage) {
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Images()->Count(), 2);
  EXPECT_EQ(page->Images()->GetName(0), "Expand Right");
  for (TKvHintImage* hint : {page->KvHintImage1(), page->KvHintImage2(), page->KvHintImage5()}) {
    EXPECT_EQ(hint->Images(), page->Images());
    // The expected index is looked up by name, so the images may change their order in the list
    // without breaking this.
    EXPECT_EQ(hint->ImageIndex(), page->Images()->IndexOfName(QStringLiteral("Hint")));
    EXPECT_TRUE(hint->toolTip().startsWith(QLatin1Char('@')));
  }
}

TEST_F(DiffOptionsPage, Screenshot) {
  TDiffOptionsFormEx* page = OpenPage();
  ASSERT_NE(page, nullptr);
  page->SelectElement(ddiChanged);
  // Gives the list the focus and lets the pending events run, so the picture shows the selected
  // element in its painted state.
  page->ColorBox()->setFocus();
  QApplication::processEvents();
  SaveScreenshot(FDialog.get(), QStringLiteral("TOptionsShellForm-Difference"));
}

}  // namespace
