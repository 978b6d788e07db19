// The code item filter and the visibility filter: order, gap and size of the buttons, the
// chosen sets, the notifications and the show-all button.
#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/CodeItemFltr.h"
#include "Controls/ImgButtons.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/Scopfltr.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Vcl/ImgList.h"

#include "BothStylesScreenshot.h"
#include "KvControlsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <climits>
#include <vector>

using namespace kyx;
using namespace kyx::test;

namespace {

// The source languages exist while a test runs.
class FilterPanelTest : public ::testing::Test {
protected:
  // Creates the languages only when none exist yet, and the flag remembers that, so TearDown
  // finalizes just what this test set up. GoogleTest builds a new fixture object per test, so the
  // flag starts as false each time.
  void SetUp() override {
    if (!DefaultLanguage) {
      InitializeSourceLanguages();
      FOwnLanguages = true;
    }
  }
  void TearDown() override {
    if (FOwnLanguages) FinalizeSourceLanguages();
  }

private:
  bool FOwnLanguages = false;
};

// The shown buttons of a panel in placement order (by x, or by y when vertical), show-all as
// nullptr's place holder "all".
std::vector<QString> ShownOrder(QWidget* Panel, bool Vertical, const std::function<QString(QWidget*)>& Name) {
  // Uses isHidden and not isVisible, because most tests never show the panel. A child of an
  // unshown parent is not visible, but it counts as hidden only if it was hidden itself.
  std::vector<QWidget*> shown;
  for (QObject* child : Panel->children())
    if (auto* button = qobject_cast<TImageSpeedButton*>(child); button && !button->isHidden()) shown.push_back(button);
  // The sort is not stable, so the order is defined only while no two shown buttons share a
  // coordinate on the chosen axis.
  std::sort(shown.begin(), shown.end(), [Vertical](QWidget* A, QWidget* B) {
    return Vertical ? A->y() < B->y() : A->x() < B->x();
  });
  std::vector<QString> names;
  for (QWidget* button : shown) names.push_back(Name(button));
  return names;
}

// The show-all button is no TFilterButton, so the cast gives null and the name falls back to
// "all". Kinds are named by their number, which is the form KindOrder produces too.
QString KindName(QWidget* Button) {
  auto* filter = qobject_cast<TFilterButton*>(Button);
  return filter ? QString::number(filter->Tag()) : QString("all");
}

// Appends "all" after the kinds, so a comparison with ShownOrder also demands that show-all is
// shown and is placed last.
std::vector<QString> KindOrder(std::initializer_list<TCodeItemKind> Kinds) {
  std::vector<QString> names;
  for (TCodeItemKind kind : Kinds) names.push_back(QString::number(kind));
  names.push_back("all");
  return names;
}

// The point (5, 5) is relative to the button and lies inside even the smallest size of 20 by 20.
void Click(QWidget* Button, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QTest::mouseClick(Button, Qt::LeftButton, Modifiers, QPoint(5, 5));
}

// --- TCodeItemFilter ------------------------------------------------------------------------

TEST_F(FilterPanelTest, ItemOrderMapSwapsTheTwoRuns) {
  // The indexes sit on both sides of the borders: 3 and 4, 10 and 11, 24 and 25. Places 4 to 10
  // hold the seven kinds from class to record helper, and field starts again at 25, so a run
  // shifted by one place fails here.
  const auto& map = ItemOrderMap();
  EXPECT_EQ(map[3], ckModule);
  EXPECT_EQ(map[4], ckClass);
  EXPECT_EQ(map[10], ckRecordHelper);
  EXPECT_EQ(map[11], ckNameSpace);
  EXPECT_EQ(map[18], ckModuleSection);
  EXPECT_EQ(map[24], ckVar);
  EXPECT_EQ(map[25], ckField);
}

TEST_F(FilterPanelTest, NewKindPanelOrderAndSize) {
  TCodeItemFilter panel;
  EXPECT_EQ(ShownOrder(&panel, false, KindName),
            KindOrder({ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper, ckRecordHelper, ckField,
                       ckMethod, ckProperty, ckEvent, ckResClause}));
  // Twelve kinds and show-all make 13 buttons: 13 * 20 = 260, plus the gap of 4 and one closing
  // pixel gives 265.
  EXPECT_EQ(panel.size(), QSize(265, 20));
  // The gap of 4 pixels lies between record helper and field.
  EXPECT_EQ(panel.Buttons(ckRecordHelper)->x(), 120);
  // Record helper is the seventh button, so it starts at 6 * 20 = 120 and ends at 140; the gap
  // moves field to 144. Five member buttons later show-all starts at 144 + 100 = 244.
  EXPECT_EQ(panel.Buttons(ckField)->x(), 144);
  EXPECT_EQ(panel.ShowAllButton()->x(), 244);
  // A new panel starts with all its shown buttons down, so the set it reports is the whole range
  // and not an empty one.
  EXPECT_EQ(panel.Items(), TCodeItems::Range(ckClass, ckResClause));

  // Vertical style swaps the axes: the same 265 becomes the height, and the 144 found as x above
  // is now the y of field.
  panel.SetStyle(cifsVertical);
  EXPECT_EQ(panel.size(), QSize(20, 265));
  EXPECT_EQ(panel.Buttons(ckField)->geometry(), QRect(0, 144, 20, 20));
  panel.resize(300, 300);
  EXPECT_EQ(panel.size(), QSize(20, 265)) << "the size is always the computed one";
}

TEST_F(FilterPanelTest, KindPanelHintsAndImages) {
  TCodeItemFilter panel;
  EXPECT_EQ(panel.Buttons(ckClass)->Hint(), QString("@Classes|Show Classes"));
  EXPECT_EQ(panel.Buttons(ckClass)->ImageIndex(), CodeItemModelImageIndex(ckClass));
  EXPECT_EQ(panel.Buttons(ckClass)->GroupIndex(), 1);
  // A kind that has no button yields null, so code that walks over arbitrary kinds has to test the
  // result before using it.
  EXPECT_EQ(panel.Buttons(ckVar), nullptr);
  EXPECT_EQ(TCodeItemFilter::ShowAllIndex(), 161);
  // The static index and the index on the button must agree, as callers can read the former
  // without having a panel.
  EXPECT_EQ(panel.ShowAllButton()->ImageIndex(), 161);
  EXPECT_EQ(panel.ShowAllButton()->Hint(),
            QString("@Show all entities|Show all entities or Ctrl+Click to invert filter"));
}

TEST_F(FilterPanelTest, VisibleItemsGapTable) {
  // Width is written as the number of buttons, show-all included, times 20, plus 4 where a gap is
  // expected, plus one closing pixel.
  struct Case {
    const char* Name;
    TCodeItems Visible;
    std::vector<QString> Order;
    bool Gap;
    int Width;
  };
  // The first two cases differ by one kind. Class to record helper alone gives 8 * 20 + 1 = 161
  // without a gap; adding procedure gives 9 * 20 + 4 + 1 = 185. The gap is there although no
  // member kind follows, so it then separates procedure from show-all. All 18 filterable kinds
  // need 19 * 20 + 4 + 1 = 385.
  const Case cases[] = {
      {"class..record helper: no gap", TCodeItems::Range(ckClass, ckRecordHelper),
       KindOrder({ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper, ckRecordHelper}), false,
       8 * 20 + 1},
      {"with procedure: the gap after procedure", TCodeItems::Range(ckClass, ckRecordHelper) + ckProcedure,
       KindOrder({ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper, ckRecordHelper, ckProcedure}),
       true, 9 * 20 + 4 + 1},
      {"members only: no gap", TCodeItems::Range(ckField, ckResClause),
       KindOrder({ckField, ckMethod, ckProperty, ckEvent, ckResClause}), false, 6 * 20 + 1},
      {"all filterable kinds", FilterableCodeItems,
       KindOrder({ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper, ckRecordHelper, ckNameSpace,
                  ckEnum, ckUnhandledType, ckProcedure, ckDelegate, ckFunctionPointer, ckField, ckMethod,
                  ckProperty, ckEvent, ckResClause}),
       true, 19 * 20 + 4 + 1},
      {"kinds without a button are dropped", TCodeItems{ckVar, ckModule, ckClass}, KindOrder({ckClass}), false,
       2 * 20 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new panel per case keeps the visible set of one case from affecting the next.
    TCodeItemFilter panel;
    panel.SetVisibleItems(c.Visible);
    EXPECT_EQ(ShownOrder(&panel, false, KindName), c.Order);
    EXPECT_EQ(panel.HasSeparator(), c.Gap);
    EXPECT_EQ(panel.width(), c.Width);
    // The operator * is the set intersection: what was asked for is cut down to the filterable
    // kinds. In the last case var and module vanish and only class is read back.
    EXPECT_EQ(panel.VisibleItems(), c.Visible * FilterableCodeItems);
  }
  TCodeItemFilter panel;
  panel.SetVisibleItems(TCodeItems::Range(ckClass, ckRecordHelper) + ckProcedure);
  // Width alone cannot tell where the gap lies, so this checks its place. Procedure is the eighth
  // button at 140 and ends at 160, which puts show-all at 164.
  EXPECT_EQ(panel.ShowAllButton()->x(), panel.Buttons(ckProcedure)->x() + 20 + 4);
}

TEST_F(FilterPanelTest, ItemsReadOnlyVisibleKindsAndNotifyOncePerWrite) {
  TCodeItemFilter panel;
  int changes = 0;
  panel.OnFilterChange = [&](TObject*) { ++changes; };
  panel.SetVisibleItems(TCodeItems{ckClass, ckField});
  // Hiding a button does not release it. Method stays down here, and Items has to leave it out
  // because it is not shown.
  EXPECT_TRUE(panel.Buttons(ckMethod)->Down());
  EXPECT_EQ(panel.Items(), (TCodeItems{ckClass, ckField})) << "hidden buttons that are down do not count";
  panel.SetItems(TCodeItems{ckField});
  // The count of 1 also proves that the earlier SetVisibleItems call sent no notification.
  EXPECT_EQ(changes, 1);
  panel.SetItems(TCodeItems{ckField});
  EXPECT_EQ(changes, 2) << "the same set twice notifies twice";
  EXPECT_EQ(panel.Items(), TCodeItems{ckField});
  // Writing the items sets the hidden buttons as well: method was down above and is released by
  // the write, so it would come back released if it were shown again.
  EXPECT_FALSE(panel.Buttons(ckMethod)->Down());
}

TEST_F(FilterPanelTest, LockSendsOneNotificationAtTheOutermostUnlock) {
  TCodeItemFilter panel;
  int changes = 0;
  panel.OnFilterChange = [&](TObject*) { ++changes; };
  // Locks nest. Two calls need two UnLock calls, and the changes made in between are gathered into
  // a single notification.
  panel.Lock();
  panel.Lock();
  panel.Buttons(ckClass)->SetDown(false);
  panel.SetItems(TCodeItems{ckMethod});
  EXPECT_TRUE(panel.Locked());
  panel.UnLock();
  // One lock is still held after the first UnLock, so the notification has to wait although two
  // changes are pending.
  EXPECT_EQ(changes, 0);
  panel.UnLock();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(panel.Locked());
  panel.UnLock();  // unbalanced: nothing
  EXPECT_EQ(changes, 1);
}

TEST_F(FilterPanelTest, ButtonSizeTable) {
  struct Case {
    int Requested;
    int Stored;
  };
  // Values below 20, negative ones included, are raised to 20, while larger ones are kept. For 24
  // the panel becomes 13 * 24 + 4 + 1 = 317 wide and 24 high.
  for (const Case& c : {Case{12, 20}, Case{20, 20}, Case{-5, 20}, Case{24, 24}}) {
    SCOPED_TRACE(c.Requested);
    TCodeItemFilter panel;
    panel.SetButtonWidth(c.Requested);
    panel.SetButtonHeight(c.Requested);
    EXPECT_EQ(panel.ButtonWidth(), c.Stored);
    EXPECT_EQ(panel.ButtonHeight(), c.Stored);
    EXPECT_EQ(panel.size(), QSize(13 * c.Stored + 4 + 1, c.Stored));
  }
}

TEST_F(FilterPanelTest, SizeOverflowRaisesAndKeepsTheOldSize) {
  TCodeItemFilter panel;
  // Thirteen buttons of a quarter of INT_MAX cannot fit into an int. The checks that follow
  // require that the failed call leaves both the stored button width and the panel size as they
  // were.
  EXPECT_THROW(panel.SetButtonWidth(INT_MAX / 4), EIntOverflow);
  EXPECT_EQ(panel.ButtonWidth(), 20);
  EXPECT_EQ(panel.size(), QSize(265, 20));
  TScopeFilter scopes;
  // The button height is multiplied by the number of buttons only in vertical style, so the
  // overflow needs this style. Seven buttons of half of INT_MAX exceed the range.
  scopes.SetStyle(sfsVertical);
  EXPECT_THROW(scopes.SetButtonHeight(INT_MAX / 2), EIntOverflow);
  EXPECT_EQ(scopes.ButtonHeight(), 21);
}

TEST_F(FilterPanelTest, EnabledItemsAndEnabled) {
  TCodeItemFilter panel;
  panel.SetEnabledItems(TCodeItems{ckClass, ckVar});
  // Var has no button here, so it is dropped from the enabled set and does not come back when the
  // set is read.
  EXPECT_EQ(panel.EnabledItems(), TCodeItems{ckClass});
  EXPECT_TRUE(panel.Buttons(ckClass)->isEnabled());
  EXPECT_FALSE(panel.Buttons(ckField)->isEnabled());
  // Disabling the panel reaches the single buttons and show-all too, and enabling it again
  // restores class, which is in the enabled set.
  panel.SetEnabled(false);
  EXPECT_FALSE(panel.Buttons(ckClass)->isEnabled());
  EXPECT_FALSE(panel.ShowAllButton()->isEnabled());
  panel.SetEnabled(true);
  EXPECT_TRUE(panel.Buttons(ckClass)->isEnabled());
  EXPECT_TRUE(panel.ShowAllButton()->isEnabled());
}

TEST_F(FilterPanelTest, ShowAllVisibleFlatAndImageList) {
  TCodeItemFilter panel;
  panel.SetShowAllVisible(false);
  EXPECT_TRUE(panel.ShowAllButton()->isHidden());
  // Hiding show-all takes its 20 pixels away, but the gap between record helper and field stays:
  // 12 * 20 + 4 + 1 = 245.
  EXPECT_EQ(panel.width(), 12 * 20 + 4 + 1);
  panel.SetFlat(false);
  EXPECT_FALSE(panel.Buttons(ckMethod)->Flat());
  EXPECT_FALSE(panel.ShowAllButton()->Flat());
  TImageList images;
  panel.SetImageList(&images);
  // The panel keeps the very list it is given and passes the same pointer to its buttons. It makes
  // no copy, unlike the linking to a provider.
  EXPECT_EQ(panel.ImageList(), &images);
  EXPECT_EQ(panel.Buttons(ckMethod)->Images(), &images);
  EXPECT_EQ(panel.ShowAllButton()->Images(), &images);
}

// A parent that serves images: records what LinkImages asks for.
class ProviderWidget : public QWidget, public IKyxImageProvider {
public:
  // Records the request and then makes a real clone for AOwner, so the test can check both what
  // was asked for and that the panel uses the result.
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) override {
    Size = ASize;
    Source = ASource;
    return ASource->Clone(ASize, AOwner);
  }
  TCustomImageList* GetImageList(int, QObject*) override { return nullptr; }
  QString GetImageName(int) override { return {}; }
  int LoadImage(TCustomImageList*, const QString&) override { return -1; }
  int LoadImage(TCustomImageList*, int) override { return -1; }
  int Size = 0;
  TCustomImageList* Source = nullptr;
};

TEST_F(FilterPanelTest, LinkImagesTakesACopyFromTheProvider) {
  // Declared first and therefore destroyed last, so the image module outlives the provider and the
  // panel.
  TJarnexImagesDM images;
  ProviderWidget provider;
  TCodeItemFilter panel;
  EXPECT_EQ(panel.ImageList(), KyxImages);
  // Setting the parent is what triggers the linking: the panel finds the provider interface on its
  // new parent and asks it for a copy of its current list in size 16.
  panel.setParent(&provider);
  EXPECT_EQ(provider.Size, 16);
  EXPECT_EQ(provider.Source, KyxImages);
  ASSERT_NE(panel.ImageList(), KyxImages);
  // The pointer differs but the count is equal, so image indexes that were valid for the shared
  // list stay valid for the copy.
  EXPECT_EQ(panel.ImageList()->Count(), KyxImages->Count());
  EXPECT_EQ(panel.Buttons(ckClass)->Images(), panel.ImageList());
  // Detaches the panel, which lives on the stack, so the parent cannot delete it as a child
  // whatever the order of destruction.
  panel.setParent(nullptr);
}

TEST_F(FilterPanelTest, KindShowAllClickTable) {
  struct Case {
    const char* Name;
    bool AllDown;
    Qt::KeyboardModifiers Modifiers;
    bool ClassDown;
    bool FieldDown;
  };
  // With AllDown false the panel starts with class up and the rest down. A plain click then
  // presses class too, while Ctrl+click swaps each state, leaving class down and field up.
  const Case cases[] = {
      {"plain click with all down releases all", true, Qt::NoModifier, false, false},
      {"plain click with one up presses all", false, Qt::NoModifier, true, true},
      {"Ctrl+click inverts", false, Qt::ControlModifier, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCodeItemFilter panel;
    int changes = 0;
    panel.OnFilterChange = [&](TObject*) { ++changes; };
    if (!c.AllDown) panel.SetItems(TCodeItems::Range(ckClass, ckResClause) - ckClass);
    // SetItems above has already notified in the cases with one button up, so the count restarts
    // to measure the click alone.
    changes = 0;
    panel.show();
    Click(panel.ShowAllButton(), c.Modifiers);
    EXPECT_EQ(panel.Buttons(ckClass)->Down(), c.ClassDown);
    EXPECT_EQ(panel.Buttons(ckField)->Down(), c.FieldDown);
    // The click may change twelve buttons, yet listeners hear of it once.
    EXPECT_EQ(changes, 1);
  }
}

// --- TScopeFilter ---------------------------------------------------------------------------

QString VisibilityName(QWidget* Button) {
  auto* filter = qobject_cast<TFilterButton*>(Button);
  return filter ? QString::number(filter->Tag()) : QString("all");
}

std::vector<QString> VisibilityOrder(std::initializer_list<TVisibility> Visibilities) {
  std::vector<QString> names;
  for (TVisibility v : Visibilities) names.push_back(QString::number(v));
  names.push_back("all");
  return names;
}

TEST_F(FilterPanelTest, NewScopePanel) {
  TScopeFilter panel;
  // Six buttons stand for eight visibilities. The strict forms have no shown button of their own,
  // as strict private shares the one of private and strict protected the one of protected.
  EXPECT_EQ(ShownOrder(&panel, false, VisibilityName),
            VisibilityOrder({scDefault, scPrivate, scProtected, scPublic, scPublished, scAutomated}));
  // Six buttons and show-all give 7 * 20 + 1 = 141 in width. The height is that of one button, 21,
  // without an extra pixel.
  EXPECT_EQ(panel.size(), QSize(7 * 20 + 1, 21));
  EXPECT_EQ(panel.Visibilities(), AllVisibilities);
  EXPECT_EQ(panel.EnabledVisibilities(), AllVisibilities);
  EXPECT_TRUE(panel.IsCompressed(scStrictPrivate));
  EXPECT_FALSE(panel.IsCompressed(scPrivate));
  const QString name = DefaultLanguage->VisibilityStr(scPrivate);
  // The hint contains the name the default language gives the visibility, so the panel needs the
  // languages that the fixture sets up.
  EXPECT_EQ(panel.Buttons(scPrivate)->Hint(),
            QString("@Show %1 visibility|Show %1 visibility or Ctrl+Shift+Click to show all visibilities").arg(name));
  EXPECT_EQ(panel.ShowAllHint(),
            QString("@Show all visibilities|Show all visibilities or Ctrl+Click to invert filter"));
  EXPECT_EQ(panel.ShowAllButton()->Images(), AllBtnImages());
  EXPECT_EQ(AllBtnImages()->IndexOfName("FILTER_ALL_SCOPES"), 0);
}

TEST_F(FilterPanelTest, ScopePanelDefaultPreset) {
  TScopeFilter panel;
  TImageList images;
  panel.ApplyDefaultPreset(128, &images);
  EXPECT_EQ(ShownOrder(&panel, false, VisibilityName),
            VisibilityOrder({scDefault, scPrivate, scProtected, scPublic, scPublished}));
  // The preset hides automated, which leaves five buttons and show-all: 6 * 20 + 1 = 121.
  EXPECT_EQ(panel.size(), QSize(121, 21));
  EXPECT_EQ(panel.Visibilities(), AllVisibilities) << "strict ones follow, automated's button is hidden";
  // The first argument of the preset is the image index of visibility 0; each button adds its own
  // visibility number to it.
  EXPECT_EQ(panel.Buttons(scPublic)->ImageIndex(), 128 + scPublic);
  EXPECT_EQ(panel.Buttons(scPublic)->Images(), &images);
  EXPECT_FALSE(panel.Buttons(scAutomated)->isEnabled());

  panel.SetReversed(true);
  // Reversing turns round the visibility buttons alone. Show-all keeps its place at the end, as
  // VisibilityOrder expects it there.
  EXPECT_EQ(ShownOrder(&panel, false, VisibilityName),
            VisibilityOrder({scPublished, scPublic, scProtected, scPrivate, scDefault}));
  panel.SetStyle(sfsVertical);
  EXPECT_EQ(panel.size(), QSize(20, 6 * 21 + 1));
}

TEST_F(FilterPanelTest, ScopeButtonClicksTable) {
  struct Case {
    const char* Name;
    // Automated can serve as the mark for show-all because the preset hides its button, so no case
    // could click it.
    TVisibility Clicked;  // scAutomated: the show-all button
    Qt::KeyboardModifiers Modifiers;
    TVisibilities Expected;
  };
  const TVisibilities all = AllVisibilities;
  // Automated stays in the results of Ctrl+click on public and of the plain show-all click: its
  // button is hidden by the preset, and these clicks leave it down.
  const Case cases[] = {
      {"releasing private drops both private ones", scPrivate, Qt::NoModifier, all - PrivateVisibilities},
      {"releasing protected drops both protected ones", scProtected, Qt::NoModifier, all - ProtectedVisibilities},
      {"Ctrl+click on public keeps only public", scPublic, Qt::ControlModifier, TVisibilities{scPublic, scAutomated}},
      {"show-all with all down releases them all", scAutomated, Qt::NoModifier, TVisibilities{scAutomated}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopeFilter panel;
    panel.ApplyDefaultPreset(0, nullptr);
    int changes = 0;
    TVisibilities seen;
    panel.OnFilterChange = [&](TObject*) {
      ++changes;
      // Reads the set inside the notification, which proves that partner buttons are already
      // updated when listeners are called and that they never see a half-changed set.
      seen = panel.Visibilities();
    };
    panel.show();
    Click(c.Clicked == scAutomated ? static_cast<QWidget*>(panel.ShowAllButton()) : panel.Buttons(c.Clicked),
          c.Modifiers);
    EXPECT_EQ(panel.Visibilities(), c.Expected);
    EXPECT_EQ(seen, c.Expected);
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(FilterPanelTest, ScopeShowAllCtrlClickInvertsEveryButton) {
  TScopeFilter panel;
  panel.ApplyDefaultPreset(0, nullptr);
  panel.SetVisibilities(TVisibilities{scDefault, scPublic});
  panel.show();
  Click(panel.ShowAllButton(), Qt::ControlModifier);
  // The loop covers hidden buttons too. SetVisibilities released automated, and the inversion
  // presses it although it is not shown, whereas a plain click on show-all leaves it alone.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const bool wasDown = i == scDefault || i == scPublic;
    EXPECT_EQ(panel.Buttons(TVisibility(i))->Down(), !wasDown);
  }
  EXPECT_EQ(panel.Visibilities(), (AllVisibilities - TVisibilities{scDefault, scPublic}));
}

TEST_F(FilterPanelTest, ScopeVisibilitiesWrite) {
  TScopeFilter panel;
  int changes = 0;
  panel.OnFilterChange = [&](TObject*) { ++changes; };
  panel.SetVisibilities(TVisibilities{scStrictPrivate, scPublic});
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(panel.Buttons(scPrivate)->Down()) << "a strict visibility presses its partner";
  EXPECT_EQ(panel.Visibilities(), (TVisibilities{scStrictPrivate, scPrivate, scPublic}));
  // Private is completed with strict private, so this equals the current set and nothing is sent.
  // The code item filter differs here: it notifies on each write, even of an equal set.
  panel.SetVisibilities(TVisibilities{scPrivate, scPublic});
  EXPECT_EQ(changes, 1) << "an equal set changes nothing";
}

TEST_F(FilterPanelTest, ScopeVisibleAndEnabledSetsAreCompleted) {
  TScopeFilter panel;
  panel.SetVisibleButtons(TVisibilities{scStrictProtected, scPublic});
  // Naming one half of a pair brings in the other, so three visibilities are read back. Strict
  // protected and protected share a button, so the width is two buttons and show-all: 3 * 20 + 1 =
  // 61.
  EXPECT_EQ(panel.VisibleButtons(), (TVisibilities{scStrictProtected, scProtected, scPublic}));
  EXPECT_EQ(panel.width(), 3 * 20 + 1);
  panel.SetEnabledVisibilities(TVisibilities{scPrivate});
  EXPECT_EQ(panel.EnabledVisibilities(), PrivateVisibilities);
  EXPECT_FALSE(panel.Buttons(scPublic)->isEnabled());
  EXPECT_TRUE(panel.Buttons(scPrivate)->isEnabled());
  panel.SetShowAllBtn(false);
  EXPECT_EQ(panel.width(), 2 * 20 + 1);
}

TEST_F(FilterPanelTest, ScopeLoadingSendsNothing) {
  TScopeFilter panel;
  int changes = 0;
  panel.OnFilterChange = [&](TObject*) { ++changes; };
  panel.SetLoading(true);
  panel.SetVisibilities(TVisibilities{scPublic});
  // While loading, the write takes effect but no notification goes out; the set read after loading
  // confirms that the value was kept.
  EXPECT_EQ(changes, 0);
  panel.SetLoading(false);
  EXPECT_EQ(panel.Visibilities(), TVisibilities{scPublic});
}

// --- screenshots ----------------------------------------------------------------------------

// Grabs the panel Make creates, with the palette given.
std::function<QPixmap(const QPalette*)> PanelGrab(const std::function<QWidget*()>& Make) {
  // Make is captured by value because the returned function outlives the reference parameter. Each
  // call builds its own panel and deletes it after the grab, so no style or palette carries over
  // to the next one.
  return [Make](const QPalette* Palette) {
    std::unique_ptr<QWidget> panel(Make());
    // A null palette means that the panel keeps the one it has.
    if (Palette) panel->setPalette(*Palette);
    // Without this a child-type widget does not paint its own background from the palette.
    panel->setAutoFillBackground(true);
    return panel->grab();
  };
}

TEST_F(FilterPanelTest, Screenshots) {
  TJarnexImagesDM images;
  for (bool vertical : {false, true}) {
    const QPixmap kinds = UnderBothStyles(PanelGrab([vertical] {
      auto* panel = new TCodeItemFilter;
      panel->SetStyle(vertical ? cifsVertical : cifsHorizontal);
      // A partial set, so that the picture shows pressed and released buttons side by side.
      panel->SetItems(TCodeItems{ckClass, ckRecord, ckField, ckMethod, ckProperty});
      panel->show();
      return panel;
    }), !vertical);
    EXPECT_FALSE(SaveScreenshot(kinds, vertical ? "TCodeItemFilter-vertical" : "TCodeItemFilter-horizontal").isEmpty());
    const QPixmap scopes = UnderBothStyles(PanelGrab([vertical] {
      auto* panel = new TScopeFilter;
      panel->SetStyle(vertical ? sfsVertical : sfsHorizontal);
      panel->ApplyDefaultPreset(128, KyxModelImages);
      panel->SetVisibilities(TVisibilities{scDefault, scPublic, scPublished});
      panel->show();
      return panel;
    }), !vertical);
    EXPECT_FALSE(SaveScreenshot(scopes, vertical ? "TScopeFilter-vertical" : "TScopeFilter-horizontal").isEmpty());
  }
}

}  // namespace
