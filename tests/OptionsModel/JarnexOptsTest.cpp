// The general options: defaults, the rules of the clamped and filtered options, the change
// kinds with locking and observers, the documentation options with their profiles, the
// registry round trip and the options held by the file module cache.
#include "OptionsModel/JarnexOpts.h"

#include "Caches/FileModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Windows/Registry.h"
#include "World/Kyx.Messaging.h"
#include "World/MessageRecorder.h"
#include "World/PropInfo.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <memory>

namespace kyx::test {
namespace {

// Formats the collected kinds from their raw bits with the enum's type info, so expected values
// can be written as set texts. The names come out in enumeration order, whatever the order of the
// changes: font, then layout, then synchronization still reads
// "[mcLayout,mcFont,mcSynchronization]".
QString ChangesText(TJarnexOptChanges Changes) {
  return GetSetAsString(static_cast<uint32_t>(Changes.ToBits()), JarnexOptChangeTypeInfo());
}

// Reads through the published property table by name, as text. A failed read marks the test as
// failed under the property's name but doesn't end it, and the caller then goes on with the text
// as it was left.
QString Get(TPublishedRef Obj, const char* Name) {
  QString text;
  EXPECT_TRUE(GetPropValue(Obj, Q(Name), text)) << Name;
  return text;
}

// The check covers the write itself, not the value kept. An option with a rule may store something
// else, so a test that depends on the exact value has to read it back with Get.
void Set(TPublishedRef Obj, const char* Name, const char* Value) {
  EXPECT_TRUE(SetPropValue(Obj, Q(Name), Q(Value))) << Name;
}

// Records what an observer hears, as set texts ("[mcFont]").
struct TRecorder {
  // Constructing the observer is enough to register it with the options; no test registers a
  // recorder by hand before it hears something. The optional Shared list receives the Tag, which
  // lets several recorders show the order in which they were told.
  explicit TRecorder(QStringList* Shared = nullptr, QString Tag = QString()) {
    Observer = std::make_unique<TJarnexOptionsObserver>();
    // The handler holds this and the Shared pointer, so the recorder must stay where it was built
    // and the shared list has to outlive it.
    Observer->OnChange = [this, Shared, Tag](TJarnexOptChanges Changes) {
      Heard << ChangesText(Changes);
      if (Shared) *Shared << Tag;
    };
  }
  // Held by pointer so that a test can destroy the observer early and keep reading what it heard.
  std::unique_ptr<TJarnexOptionsObserver> Observer;
  // Gets one entry per notification, so its size counts the announcements and each entry shows the
  // kinds joined in one of them.
  QStringList Heard;
};

// The options are objects shared by the whole program, made at first use. The fixture discards
// them before and after a test, so a test starts from the defaults and leaves no changed value or
// observer list to the next one.
class JarnexOptsTest : public ::testing::Test {
protected:
  void SetUp() override { FinalizeJarnexOpts(); }
  void TearDown() override {
    FinalizeJarnexOpts();
    // This global lies outside the options objects, but setting DetailsDisplayOptions writes it.
    // True matches the default set, which contains ddShowParams.
    DisplayProcParams = true;
  }
  // These accessors are static functions so that case tables can hold their addresses. Calling one
  // at the moment of use finds the current object; a reference kept in a table would point to a
  // discarded object after FinalizeJarnexOpts.
  static TPublishedRef Options() { return static_cast<IPublished*>(JarnexOptions()); }
  static TPublishedRef DocOptions() { return static_cast<IPublished*>(KyxDocOptions()); }
  static TPublishedRef PascalProfile() { return static_cast<IPublished*>(&KyxDocOptions()->Profiles(lanPascal)); }

  // Dir comes before Store because the store's file lies in it. Members are destroyed in reverse
  // order, so the store goes before its directory.
  TempDir Dir;
  // Shared by the TRegistry objects of a test: one can write and go out of scope, and a later one
  // reads the same data back.
  std::shared_ptr<TRegistryFileStore> Store = CreateRegistryStore(Dir.File(Q("registry.kvreg")));
};

// --- defaults ----------------------------------------------------------------------------------

TEST_F(JarnexOptsTest, AFreshObjectReadsEveryDefault) {
  struct TCase {
    const char* Name;
    // A QString, not a literal, because the colour rows build their text at run time with
    // IntToStr.
    QString Text;
  };
  const TCase cases[] = {
      {"AddMethodBookmark", Q("9")},
      {"AutoClearSearchBar", Q("[sbsContents,sbsEditor]")},
      {"AutoModuleSearch", Q("True")},
      {"AutoSyncExplorer", Q("True")},
      {"ClassesDisplayOptions", Q("[cdDefaultFont,cdShowType,cdQualifyNestedClasses]")},
      {"ContainerColor", IntToStr(ColorOf(0x00FAEBEB))},
      {"ContentsDisplayMode", Q("dmHierarchy")},
      {"DefaultFont", Q("True")},
      {"DesignerRestrictions", Q("[drSelectComponent,drDeleteComponent,drSelectClass]")},
      {"DetailsDisplayOptions", Q("[ddShowType,ddShowVisibility,ddShowInfo,ddShowProcVisibility,ddShowParams]")},
      {"DetailsSortMode", Q("moVisibilityKind")},
      {"EntityTrackInterval", Q("200")},
      {"EscapeFocussesEditor", Q("True")},
      {"ExclusiveAccessFilter", Q("False")},
      {"ExtractMethodBookmark", Q("8")},
      {"FavoriteColor", IntToStr(ColorOf(0x00AAFFFF))},
      {"FavoritesToTop", Q("True")},
      {"FontName", QString()},  // no GUI application in this program
      {"FontSize", Q("10")},
      {"FormsFollowIDE", Q("False")},
      {"GeneralSyncDelay", Q("200")},
      {"HiddenToolbars", Q("[mtEntityInsight]")},
      {"Layout", Q("0")},
      {"LoadEditorFiles", Q("True")},
      {"LoadProjectFiles", Q("False")},
      {"MemberSortOptions", Q("[dsoGroupAccess,dsoGroupClassMembers,dsoGroupDispatchMethods]")},
      {"ModifiedSyncDelay", Q("2500")},
      {"ModuleSubItems", Q("[ckModuleSection,ckUses]")},
      {"OriginalPositionBookmark", Q("7")},
      {"PersistentModuleInfo", Q("False")},
      {"ProjectOpenDelay", Q("0")},
      {"RearrangeColor", IntToStr(ColorOf(0x00F0CAA6))},
      {"RearrangeImplColor", IntToStr(ColorOf(0x00AEF7F7))},
      {"ResultPositionBookmark", Q("9")},
      {"ScrollToDoc", Q("True")},
      {"SelectDefaultClass", Q("False")},
      {"SelectedFavoriteColor", IntToStr(ColorOf(0x0060E0E0))},
      {"ShowNestingLevel", Q("True")},
      {"SnapToDefaultButton", Q("False")},
      {"SplitControls", Q("True")},
      {"SplitEventHandlers", Q("True")},
      {"SplitOnCreateHandler", Q("True")},
      {"SurroundMRUSize", Q("3")},
      {"UnfocusedSelectionColor", IntToStr(clBtnFace)},
      {"UsePackageInfo", Q("True")},
      {"UseVSImages", Q("True")},
      {"WrappedToolbars", Q("[mtContentsTools,mtMemberFilters,mtEntityInsight]")},
  };
  // Every published option is in the table, in declaration order.
  const auto& props = TJarnexOptions::PublishedTable().Properties();
  // Has to stop the test on a mismatch: the next loop indexes cases by the property's position and
  // would run past the table's end if there were more properties than rows.
  ASSERT_EQ(props.size(), std::size(cases));
  // Comparing position by position checks names and order together, so a new option needs its row
  // at the place where it is declared.
  for (size_t i = 0; i < props.size(); ++i) EXPECT_EQ(props[i]->Name(), Q(cases[i].Name));
  for (const TCase& c : cases) EXPECT_EQ(Get(Options(), c.Name), c.Text) << c.Name;

  TJarnexOptions* o = JarnexOptions();
  EXPECT_EQ(o->UnfocusedSelectionColor(), clBtnFace);
  // The visible toolbars are the complement of HiddenToolbars. By default just mtEntityInsight is
  // hidden, which leaves the other three.
  EXPECT_EQ(o->VisibleToolbars(), (TKyxToolbars{mtContentsTools, mtMemberTools, mtMemberFilters}));
  // Linked means that mtEntityInsight is among the hidden toolbars; showing that toolbar turns
  // this false, as a later test checks.
  EXPECT_TRUE(o->IsExplorerInsightLinked());
  // Follows from cdQualifyNestedClasses being in the default ClassesDisplayOptions.
  EXPECT_TRUE(o->QualifyNestedClasses());
  // This getter and DetailsSortOptions below are further names for sets published as
  // ClassesDisplayOptions and MemberSortOptions, so the pairs must agree.
  EXPECT_EQ(o->ContentsDisplayOptions(), o->ClassesDisplayOptions());
  EXPECT_EQ(o->DetailsSortOptions(), o->MemberSortOptions());
  EXPECT_EQ(DefaultExplorerFontName(), QString());
}

TEST_F(JarnexOptsTest, DocumentationOptionsAndProfilesStartWithTheirDefaults) {
  struct TCase {
    // Chooses the object a row applies to, the documentation options or the Pascal profile,
    // through a call made when the row is checked.
    TPublishedRef (*Obj)();
    const char* Name;
    QString Text;
  };
  const TCase cases[] = {
      {&DocOptions, "ApplyWrapped", Q("True")},
      {&DocOptions, "DefaultFont", Q("True")},
      {&DocOptions, "DocPaneColor", IntToStr(clWindow)},
      {&DocOptions, "DocPaneOneLinerMode", Q("dolAuto")},
      {&DocOptions, "FontCharSet", Q("1")},
      {&DocOptions, "FontName", QString()},
      {&DocOptions, "FontSize", Q("10")},
      {&DocOptions, "ShowDocPane", Q("True")},
      {&DocOptions, "Unwrap", Q("True")},
      {&DocOptions, "WordWrap", Q("False")},
      {&DocOptions, "WrapWidth", Q("80")},
      {&PascalProfile, "CompactDocumentation", Q("False")},
      {&PascalProfile, "CompactOneLiner", Q("False")},
      {&PascalProfile, "DocSignature", Q("///")},
      {&PascalProfile, "OneLinerMode", Q("olmBeforeDoc")},
      {&PascalProfile, "OneLinerSignature", Q("//1")},
      {&PascalProfile, "PickupAnyComment", Q("True")},
  };
  for (const TCase& c : cases) EXPECT_EQ(Get(c.Obj(), c.Name), c.Text) << c.Name;
  TKyxDocumentationOptions* d = KyxDocOptions();
  EXPECT_EQ(d->Profiles(lanUndefined).Language(), lanUndefined);
  EXPECT_EQ(d->Profiles(lanPascal).Language(), lanPascal);
  // Different addresses prove that the two languages have separate profiles. Equal default values
  // alone could not show that a change to one leaves the other as it is.
  EXPECT_NE(&d->Profiles(lanUndefined), &d->Profiles(lanPascal));
}

// --- rules ---------------------------------------------------------------------------------------

TEST_F(JarnexOptsTest, ClampedAndFilteredOptionsStoreWhatTheirRulesGive) {
  struct TCase {
    TPublishedRef (*Obj)();
    const char* Name;
    const char* Input;
    // What Get returns after Input was set; it equals Input where the rule leaves the value alone.
    const char* Stored;
  };
  // The rows give the limits: EntityTrackInterval 10 to 2000, both sync delays 10 to 10000,
  // SurroundMRUSize 0 to 9, WrapWidth 20 to 1024. So 5 becomes 10 and 5000 becomes 2000 for the
  // track interval. Among the sets, cdShowType is added when absent, dsoAccessLast is dropped
  // beside dsoGroupAccess but kept alone, and ckClass is removed from ModuleSubItems. Signatures
  // are trimmed, and a blank one falls back to its default: "  //- " gives "//-", "" gives "//1".
  const TCase cases[] = {
      {&Options, "EntityTrackInterval", "5", "10"},
      {&Options, "EntityTrackInterval", "11", "11"},
      {&Options, "EntityTrackInterval", "5000", "2000"},
      {&Options, "GeneralSyncDelay", "5", "10"},
      {&Options, "GeneralSyncDelay", "9999", "9999"},
      {&Options, "GeneralSyncDelay", "10000", "10000"},
      {&Options, "GeneralSyncDelay", "12000", "10000"},
      {&Options, "ModifiedSyncDelay", "5", "10"},
      {&Options, "ModifiedSyncDelay", "9999", "9999"},
      {&Options, "ModifiedSyncDelay", "10000", "10000"},
      {&Options, "ModifiedSyncDelay", "12000", "10000"},
      {&Options, "SurroundMRUSize", "8", "8"},
      {&Options, "SurroundMRUSize", "20", "9"},
      {&Options, "SurroundMRUSize", "-1", "0"},
      {&Options, "ClassesDisplayOptions", "[]", "[cdShowType]"},
      {&Options, "ClassesDisplayOptions", "[cdShowLocation]", "[cdShowLocation,cdShowType]"},
      {&Options, "MemberSortOptions", "[dsoGroupAccess,dsoAccessLast]", "[dsoGroupAccess]"},
      {&Options, "MemberSortOptions", "[dsoAccessLast]", "[dsoAccessLast]"},
      {&Options, "ModuleSubItems", "[ckUses,ckClass]", "[ckUses]"},
      {&Options, "DesignerRestrictions", "[drDeleteMethod,drEditMethod]", "[drDeleteMethod,drEditMethod]"},
      {&PascalProfile, "DocSignature", "   ", "///"},
      {&PascalProfile, "DocSignature", " //! ", "//!"},
      {&PascalProfile, "OneLinerSignature", "", "//1"},
      {&PascalProfile, "OneLinerSignature", "  //- ", "//-"},
      {&DocOptions, "WrapWidth", "5", "20"},
      {&DocOptions, "WrapWidth", "100", "100"},
      {&DocOptions, "WrapWidth", "5000", "1024"},
  };
  for (const TCase& c : cases) {
    // Starts the row from the defaults, so that a value left by the row before can't pass for the
    // result of this one.
    FinalizeJarnexOpts();
    Set(c.Obj(), c.Name, c.Input);
    EXPECT_EQ(Get(c.Obj(), c.Name), Q(c.Stored)) << c.Name << " " << c.Input;
  }
}

TEST_F(JarnexOptsTest, DesignerRestrictionsKeepOnlyTheFiveMembers) {
  TJarnexOptions* o = JarnexOptions();
  // 0xFF sets three bits beyond the five members. The setter masks them away and leaves 0x1F,
  // which is 1+2+4+8+16.
  o->SetDesignerRestrictions(TDesignerRestrictions::FromBits(0xFF));
  EXPECT_EQ(o->DesignerRestrictions().ToBits(), 0x1Fu);
}

TEST_F(JarnexOptsTest, DetailsDisplayOptionsSetTheCodeModelsParameterDisplay) {
  TJarnexOptions* o = JarnexOptions();
  // The set lacks ddShowParams, so the setter turns the global off. The global is true before this
  // test, hence the check below passes only if the setter really wrote it.
  o->SetDetailsDisplayOptions({ddShowType, ddShowInfo});
  EXPECT_FALSE(DisplayProcParams);
  o->SetDetailsDisplayOptions({ddShowParams});
  EXPECT_TRUE(DisplayProcParams);
}

TEST_F(JarnexOptsTest, ToolbarsAreHiddenAndShownOneByOne) {
  TRecorder r;
  TJarnexOptions* o = JarnexOptions();
  // The default hides just this toolbar, so showing it empties the hidden set and makes all
  // toolbars visible.
  o->ShowToolbar(mtEntityInsight);
  EXPECT_FALSE(o->IsExplorerInsightLinked());
  EXPECT_EQ(o->VisibleToolbars(), AllKyxToolbars);
  o->ShowToolbar(mtEntityInsight);  // no change
  o->HideToolbar(mtMemberTools);
  EXPECT_EQ(o->HiddenToolbars(), TKyxToolbars{mtMemberTools});
  // Three calls but two entries: the repeated ShowToolbar left the hidden set as it was and was
  // not announced.
  EXPECT_EQ(r.Heard, (QStringList{Q("[mcToolbars]"), Q("[mcToolbars]")}));
}

TEST_F(JarnexOptsTest, ProfileSignaturesAndCompactnessByDocumentationKind) {
  TKyxDocProfile& p = KyxDocOptions()->Profiles(lanPascal);
  // Sets the flag of one documentation kind only, so the checks below can show that Compact looks
  // up the flag by kind and leaves dkDocumentation false.
  p.SetCompactOneLiner(true);
  p.SetDocSignature(Q("//!"));
  EXPECT_FALSE(p.Compact(dkDocumentation));
  EXPECT_TRUE(p.Compact(dkOneLiner));
  EXPECT_EQ(p.Signature(dkDocumentation), Q("//!"));
  // The one-liner signature keeps its default although the documentation signature was changed
  // just before.
  EXPECT_EQ(p.Signature(dkOneLiner), Q("//1"));
  EXPECT_TRUE(p.UseOneLiner());
  // UseOneLiner depends on the mode: true for the default olmBeforeDoc, false for olmDisabled.
  p.SetOneLinerMode(olmDisabled);
  EXPECT_FALSE(p.UseOneLiner());
}

// --- notifications -------------------------------------------------------------------------------

TEST_F(JarnexOptsTest, EachOptionsRealChangeAnnouncesItsKindAlone) {
  struct TCase {
    const char* Name;
    const char* Value;  // differs from the default
    const char* Kind;   // "" for a plain field
  };
  // The values are written the way Get returns them, and no rule alters them, because the test
  // compares the stored text with the input. "[cdShowType]" is usable for that reason, while "[]"
  // would come back with cdShowType added.
  const TCase cases[] = {
      {"AddMethodBookmark", "3", ""},
      {"AutoClearSearchBar", "[sbsDetails]", ""},
      {"AutoModuleSearch", "False", ""},
      {"AutoSyncExplorer", "False", "mcSynchronization"},
      {"ClassesDisplayOptions", "[cdShowType]", "mcContDispOpts"},
      {"ContainerColor", "255", "mcDetDispOpts"},
      {"ContentsDisplayMode", "dmSorted", "mcContDispMode"},
      {"DefaultFont", "False", "mcFont"},
      {"DesignerRestrictions", "[drEditMethod]", "mcDesignerRestrictions"},
      {"DetailsDisplayOptions", "[ddShowType]", "mcDetDispOpts"},
      {"DetailsSortMode", "moName", "mcDetSorting"},
      {"EntityTrackInterval", "300", "mcSynchronization"},
      {"EscapeFocussesEditor", "False", ""},
      {"ExclusiveAccessFilter", "True", "mcDetSorting"},
      {"ExtractMethodBookmark", "2", ""},
      {"FavoriteColor", "255", "mcDetDispOpts"},
      {"FavoritesToTop", "False", "mcDetSorting"},
      {"FontName", "Courier", "mcFont"},
      {"FontSize", "12", "mcFont"},
      {"FormsFollowIDE", "True", ""},
      {"GeneralSyncDelay", "300", "mcSynchronization"},
      {"HiddenToolbars", "[]", "mcToolbars"},
      {"Layout", "2", "mcLayout"},
      {"LoadEditorFiles", "False", ""},
      {"LoadProjectFiles", "True", ""},
      {"MemberSortOptions", "[dsoMsgHandlersLast]", "mcDetSorting"},
      {"ModifiedSyncDelay", "300", "mcSynchronization"},
      {"ModuleSubItems", "[ckUses]", "mcContDispMode"},
      {"OriginalPositionBookmark", "1", ""},
      {"PersistentModuleInfo", "True", ""},
      {"ProjectOpenDelay", "500", ""},
      {"RearrangeColor", "255", "mcDetDispOpts"},
      {"RearrangeImplColor", "255", "mcDetDispOpts"},
      {"ResultPositionBookmark", "4", ""},
      {"ScrollToDoc", "False", ""},
      {"SelectDefaultClass", "True", ""},
      {"SelectedFavoriteColor", "255", "mcDetDispOpts"},
      {"ShowNestingLevel", "False", "mcDetSorting"},
      {"SnapToDefaultButton", "True", ""},
      {"SplitControls", "False", "mcMemberFilter"},
      {"SplitEventHandlers", "False", "mcMemberFilter"},
      {"SplitOnCreateHandler", "False", "mcMemberFilter"},
      {"SurroundMRUSize", "5", ""},
      {"UnfocusedSelectionColor", "255", "mcDetDispOpts"},
      {"UsePackageInfo", "False", ""},
      {"UseVSImages", "False", "mcImageStyle"},
      {"WrappedToolbars", "[]", "mcToolbars"},
  };
  // Ties the table to the published properties by count, so adding an option without a row here
  // fails the test.
  ASSERT_EQ(TJarnexOptions::PublishedTable().Properties().size(), std::size(cases));
  for (const TCase& c : cases) {
    FinalizeJarnexOpts();
    // Made after the reset, so it registers with the new options object. Setting the option below
    // is then the first change it can hear.
    TRecorder r;
    Set(Options(), c.Name, c.Value);
    // Ends the test if the value was not taken over. Without this, a rejected write on a row with
    // an empty Kind would look like a correct silent change.
    ASSERT_EQ(Get(Options(), c.Name), Q(c.Value)) << c.Name;
    // Tests the first character of Kind: "" gives an empty list, "mcFont" gives a list with the
    // single entry "[mcFont]".
    const QStringList expected = *c.Kind ? QStringList{QStringLiteral("[%1]").arg(Q(c.Kind))} : QStringList();
    EXPECT_EQ(r.Heard, expected) << c.Name;
    // The same value again announces nothing.
    r.Heard.clear();
    Set(Options(), c.Name, c.Value);
    EXPECT_TRUE(r.Heard.isEmpty()) << c.Name;
  }
}

TEST_F(JarnexOptsTest, ChangesInsideALockAreAnnouncedOnceAtTheOutermostUnLock) {
  TRecorder r;
  TJarnexOptions* o = JarnexOptions();
  // Locks nest. Two Lock calls need two UnLock calls, and changes made in between are collected as
  // kinds instead of being announced.
  o->Lock();
  o->SetFontSize(14);
  o->Lock();
  o->SetLayout(1);
  o->SetAutoSyncExplorer(false);
  o->SetFontSize(15);  // a kind already collected
  // Takes back the inner lock only. The outer one still holds, so nothing may be heard yet.
  o->UnLock();
  EXPECT_TRUE(r.Heard.isEmpty());
  EXPECT_TRUE(o->Locked());
  o->UnLock();
  EXPECT_FALSE(o->Locked());
  // Four setter calls give three kinds, since both font sizes collapse into mcFont. They arrive in
  // one notification, in enumeration order.
  EXPECT_EQ(r.Heard, QStringList{Q("[mcLayout,mcFont,mcSynchronization]")});
  // A lock without changes, and a lock whose only change is to the same value, say nothing.
  r.Heard.clear();
  o->Lock();
  o->UnLock();
  o->Lock();
  // The layout is already 1 from the first part, so this collects no kind and the UnLock has
  // nothing to announce.
  o->SetLayout(1);
  o->UnLock();
  EXPECT_TRUE(r.Heard.isEmpty());
  // An unbalanced UnLock changes nothing: the next change is announced at once.
  o->UnLock();
  // The value must differ from the 1 stored above, or silence here would say nothing about the
  // lock.
  o->SetLayout(2);
  EXPECT_EQ(r.Heard, QStringList{Q("[mcLayout]")});
}

TEST_F(JarnexOptsTest, ObserversHearInRegistrationOrderAndADisabledOneIsSkipped) {
  QStringList order;
  // Recorders register as they are constructed, so the order of these three declarations is the
  // order the test expects.
  TRecorder first(&order, Q("first"));
  TRecorder second(&order, Q("second"));
  TRecorder third(&order, Q("third"));
  JarnexOptions()->RegisterObserver(first.Observer.get());  // no duplicate
  JarnexOptions()->SetLayout(1);
  // A second registration of the first observer would show as an extra "first" here, and a move to
  // the end would show as a changed order.
  EXPECT_EQ(order, (QStringList{Q("first"), Q("second"), Q("third")}));

  order.clear();
  second.Observer->SetEnabled(false);
  JarnexOptions()->SetLayout(2);
  EXPECT_EQ(order, (QStringList{Q("first"), Q("third")}));
  second.Observer->SetEnabled(true);
  // Still the single entry from SetLayout(1). The change to layout 2, made while the observer was
  // disabled, is lost to it for good.
  EXPECT_EQ(second.Heard.size(), 1);  // nothing replayed
  JarnexOptions()->SetFontSize(11);
  EXPECT_EQ(second.Heard, (QStringList{Q("[mcLayout]"), Q("[mcFont]")}));

  // The published Enabled property steers the same flag.
  EXPECT_TRUE(second.Observer->setProperty("Enabled", false));
  // Qt's setProperty returns true only for a property declared on the class, so the check above
  // also proves that Enabled is one and not a dynamic property made on the spot.
  EXPECT_FALSE(second.Observer->Enabled());
}

TEST_F(JarnexOptsTest, AnObserverLeavesWithItsOwnerAndMayOutliveTheOptions) {
  TRecorder r;
  {
    QObject owner;
    // Allocated as a child of owner, which deletes it at the end of the block; the test must not
    // delete it itself.
    auto* owned = new TJarnexOptionsObserver(&owner);
    int calls = 0;
    // Captures the local counter by reference. No option changes between the counter's end and the
    // deletion of the observer, so the handler never runs with a dead reference.
    owned->OnChange = [&calls](TJarnexOptChanges) { ++calls; };
    JarnexOptions()->SetLayout(1);
    EXPECT_EQ(calls, 1);
  }
  // The owned observer unregistered when its owner freed it; the others still hear.
  JarnexOptions()->SetLayout(2);
  // The recorder was registered before the owned observer and hears both layout changes, the one
  // inside the block and the one after it.
  EXPECT_EQ(r.Heard.size(), 2);
  FinalizeJarnexOpts();
  r.Observer.reset();  // after the options' shutdown: no harm
  // JarnexOptionsIfExists doesn't create the object. A null result shows that destroying the
  // observer after the shutdown did not bring the options back to life.
  EXPECT_EQ(JarnexOptionsIfExists(), nullptr);
}

TEST_F(JarnexOptsTest, AnObserverMayUnregisterAnotherWhileBeingTold) {
  QStringList order;
  // Both observers register as they are constructed, this one first. The calls below take both out
  // and put them back so that the observer named first is told first.
  TRecorder second(&order, Q("second"));
  TJarnexOptionsObserver first;
  JarnexOptions()->UnregisterObserver(&first);
  JarnexOptions()->UnregisterObserver(second.Observer.get());
  JarnexOptions()->RegisterObserver(&first);
  JarnexOptions()->RegisterObserver(second.Observer.get());
  // Destroys the other observer in the middle of a notification, which also unregisters it. The
  // notifying code must therefore cope with its list shrinking during the loop and must not call
  // an observer that is gone.
  first.OnChange = [&second](TJarnexOptChanges) { second.Observer.reset(); };
  JarnexOptions()->SetLayout(1);
  // Second was still registered when SetLayout began, yet its handler did not run, because it was
  // destroyed before its turn.
  EXPECT_TRUE(order.isEmpty());
  EXPECT_EQ(second.Observer, nullptr);
}

TEST_F(JarnexOptsTest, DocumentationChangesReachTheGeneralObserversAsDocPane) {
  struct TCase {
    TPublishedRef (*Obj)();
    const char* Name;
    const char* Value;
    // True where the change is announced as mcDocPane; false for options that are stored without
    // telling anyone.
    bool Notifies;
  };
  // Among the false rows are WrapWidth, Unwrap and the signatures, among the true ones the fonts,
  // ShowDocPane and OneLinerMode. A new documentation option needs the same decision.
  const TCase cases[] = {
      {&DocOptions, "ApplyWrapped", "False", false},
      {&DocOptions, "DefaultFont", "False", true},
      {&DocOptions, "DocPaneColor", "255", false},
      {&DocOptions, "DocPaneOneLinerMode", "dolEnabled", true},
      {&DocOptions, "FontCharSet", "0", true},
      {&DocOptions, "FontName", "Courier", true},
      {&DocOptions, "FontSize", "12", true},
      {&DocOptions, "ShowDocPane", "False", true},
      {&DocOptions, "Unwrap", "False", false},
      {&DocOptions, "WordWrap", "True", true},
      {&DocOptions, "WrapWidth", "60", false},
      {&PascalProfile, "CompactDocumentation", "True", false},
      {&PascalProfile, "CompactOneLiner", "True", false},
      {&PascalProfile, "DocSignature", "//!", false},
      {&PascalProfile, "OneLinerMode", "olmAfterDoc", true},
      {&PascalProfile, "OneLinerSignature", "//-", false},
      {&PascalProfile, "PickupAnyComment", "False", false},
  };
  for (const TCase& c : cases) {
    FinalizeJarnexOpts();
    // The recorder observes the general options, not the documentation options, so what it hears
    // has been passed on from one object to the other.
    TRecorder r;
    Set(c.Obj(), c.Name, c.Value);
    // Guards the silent rows: an empty Heard proves something only if the value really changed.
    ASSERT_EQ(Get(c.Obj(), c.Name), Q(c.Value)) << c.Name;
    EXPECT_EQ(r.Heard, c.Notifies ? QStringList{Q("[mcDocPane]")} : QStringList()) << c.Name;
    r.Heard.clear();
    Set(c.Obj(), c.Name, c.Value);
    EXPECT_TRUE(r.Heard.isEmpty()) << c.Name;
  }
}

TEST_F(JarnexOptsTest, DocumentationChangesInsideALockAreAnnouncedOnce) {
  TRecorder r;
  TKyxDocumentationOptions* d = KyxDocOptions();
  // The documentation options have a lock of their own, which nests like that of the general
  // options.
  d->Lock();
  d->SetShowDocPane(false);
  d->Lock();
  d->SetWordWrap(true);
  // A profile's change falls under the lock of the options that own it, so it joins the batch and
  // is not announced separately.
  d->Profiles(lanPascal).SetOneLinerMode(olmDisabled);
  d->UnLock();
  EXPECT_TRUE(r.Heard.isEmpty());
  d->UnLock();
  // Three changes of the same kind leave one entry.
  EXPECT_EQ(r.Heard, QStringList{Q("[mcDocPane]")});
  // Plain options inside a lock: nothing at the unlock.
  r.Heard.clear();
  d->Lock();
  d->SetWrapWidth(70);
  d->SetUnwrap(false);
  d->UnLock();
  EXPECT_TRUE(r.Heard.isEmpty());
  // Inside a lock of the general options the kind joins their batch.
  JarnexOptions()->Lock();
  // The documentation options are not locked here, so their change is passed on at once. The
  // general options are locked and collect it.
  d->SetFontSize(20);
  JarnexOptions()->SetLayout(3);
  JarnexOptions()->UnLock();
  // One notification carries both kinds; mcDocPane stands first because it precedes mcLayout in
  // the enumeration.
  EXPECT_EQ(r.Heard, QStringList{Q("[mcDocPane,mcLayout]")});
}

// --- registry --------------------------------------------------------------------------------------

// Every option of the general options with a value that is not its default.
const char* const NonDefaults[][2] = {
    {"AddMethodBookmark", "3"},
    {"AutoClearSearchBar", "[sbsDetails]"},
    {"AutoModuleSearch", "False"},
    {"AutoSyncExplorer", "False"},
    {"ClassesDisplayOptions", "[cdShowModuleName,cdShowType]"},
    {"ContainerColor", "-16777211"},
    {"ContentsDisplayMode", "dmCode"},
    {"DefaultFont", "False"},
    {"DesignerRestrictions", "[drDeleteMethod,drEditMethod]"},
    {"DetailsDisplayOptions", "[ddShowType,ddShowInfo]"},
    {"DetailsSortMode", "moKindVisibility"},
    {"EntityTrackInterval", "1500"},
    {"EscapeFocussesEditor", "False"},
    {"ExclusiveAccessFilter", "True"},
    {"ExtractMethodBookmark", "1"},
    {"FavoriteColor", "12345"},
    {"FavoritesToTop", "False"},
    {"FontName", "Courier New"},
    {"FontSize", "13"},
    {"FormsFollowIDE", "True"},
    {"GeneralSyncDelay", "9999"},
    {"HiddenToolbars", "[mtContentsTools,mtMemberFilters]"},
    {"Layout", "4"},
    {"LoadEditorFiles", "False"},
    {"LoadProjectFiles", "True"},
    {"MemberSortOptions", "[dsoAccessLast,dsoMsgHandlersLast]"},
    {"ModifiedSyncDelay", "10"},
    {"ModuleSubItems", "[]"},
    {"OriginalPositionBookmark", "0"},
    {"PersistentModuleInfo", "True"},
    {"ProjectOpenDelay", "750"},
    {"RearrangeColor", "1"},
    {"RearrangeImplColor", "2"},
    {"ResultPositionBookmark", "5"},
    {"ScrollToDoc", "False"},
    {"SelectDefaultClass", "True"},
    {"SelectedFavoriteColor", "3"},
    {"ShowNestingLevel", "False"},
    {"SnapToDefaultButton", "True"},
    {"SplitControls", "False"},
    {"SplitEventHandlers", "False"},
    {"SplitOnCreateHandler", "False"},
    {"SurroundMRUSize", "9"},
    {"UnfocusedSelectionColor", "536870912"},
    {"UsePackageInfo", "False"},
    {"UseVSImages", "False"},
    {"WrappedToolbars", "[mtMemberTools]"},
};

TEST_F(JarnexOptsTest, ARoundTripOnTheRegistryLosesNothingAndLoadsWithOneNotification) {
  // An option without a row would take no part in the round trip, and its loss would go unnoticed.
  ASSERT_EQ(TJarnexOptions::PublishedTable().Properties().size(), std::size(NonDefaults));
  for (const auto& v : NonDefaults) Set(Options(), v[0], v[1]);
  // A separate loop after all the writes, so it also catches a setter that alters another option.
  // A row whose value a rule would change fails here, before the registry comes into play.
  for (const auto& v : NonDefaults) ASSERT_EQ(Get(Options(), v[0]), Q(v[1])) << v[0];
  {
    TRegistry r(Store);
    // The store starts empty, so the key has to be created.
    ASSERT_TRUE(r.OpenKey(Q("\\Software\\Kyx\\Explorer"), true));
    JarnexOptions()->SaveToRegistry(r);
    // One value per option, named after it.
    EXPECT_EQ(r.ReadString(Q("HiddenToolbars")), Q("[mtContentsTools,mtMemberFilters]"));
    // Numbers are stored as text too; the negative colour comes back as a signed decimal.
    EXPECT_EQ(r.ReadString(Q("ContainerColor")), Q("-16777211"));
  }
  // Discards the changed options, so the values checked after the load can come only from the
  // registry.
  FinalizeJarnexOpts();
  // Built between the reset and the load: it belongs to the new options object and hears nothing
  // but the load.
  TRecorder rec;
  {
    TRegistry r(Store);
    ASSERT_TRUE(r.OpenKeyReadOnly(Q("\\Software\\Kyx\\Explorer")));
    JarnexOptions()->LoadFromRegistry(r);
  }
  for (const auto& v : NonDefaults) EXPECT_EQ(Get(Options(), v[0]), Q(v[1])) << v[0];
  // Must be an ASSERT, since the next check reads the first entry. A single entry shows that the
  // load runs inside a lock.
  ASSERT_EQ(rec.Heard.size(), 1);
  // The values differ from the defaults in all options, so the eleven kinds of the general options
  // appear together. mcDocPane is missing because it comes from the documentation options.
  EXPECT_EQ(rec.Heard[0],
            Q("[mcContDispMode,mcContDispOpts,mcToolbars,mcDetSorting,mcDetDispOpts,mcMemberFilter,"
              "mcDesignerRestrictions,mcLayout,mcFont,mcImageStyle,mcSynchronization]"));
  EXPECT_FALSE(JarnexOptions()->Locked());
  // The loaded set is "[ddShowType,ddShowInfo]", without ddShowParams, so parameter display is
  // off.
  EXPECT_FALSE(DisplayProcParams);
}

TEST_F(JarnexOptsTest, ClampedOptionsClampWhatTheRegistryHolds) {
  {
    TRegistry r(Store);
    ASSERT_TRUE(r.OpenKey(Q("\\Software\\Kyx\\Explorer"), true));
    // Written straight to the key, past the setters, so the load itself has to apply the rules: 1
    // becomes 10, 99 becomes 9 and the empty set gains cdShowType.
    r.WriteString(Q("EntityTrackInterval"), Q("1"));
    r.WriteString(Q("SurroundMRUSize"), Q("99"));
    r.WriteString(Q("ClassesDisplayOptions"), Q("[]"));
    JarnexOptions()->LoadFromRegistry(r);
  }
  EXPECT_EQ(JarnexOptions()->EntityTrackInterval(), 10);
  EXPECT_EQ(JarnexOptions()->SurroundMRUSize(), 9);
  EXPECT_EQ(JarnexOptions()->ClassesDisplayOptions(), TContentsDisplayOptions{cdShowType});
  // Options missing from the key keep their values.
  EXPECT_EQ(JarnexOptions()->FontSize(), 10);
}

TEST_F(JarnexOptsTest, ARegistryValueThatDoesNotConvertIsReportedAndTheRestLoads) {
  // Collects the error messages sent while it lives, so the test can count the reports.
  TMessageRecorder<TErrorDialogMessage> errors;
  TRecorder rec;
  {
    TRegistry r(Store);
    ASSERT_TRUE(r.OpenKey(Q("\\Software\\Kyx\\Explorer"), true));
    // Text that is no number. Layout, written next, is valid and is declared after FontSize, so it
    // shows that the load goes on after a failure.
    r.WriteString(Q("FontSize"), Q("large"));
    r.WriteString(Q("Layout"), Q("2"));
    JarnexOptions()->LoadFromRegistry(r);
  }
  EXPECT_EQ(JarnexOptions()->FontSize(), 10);
  EXPECT_EQ(JarnexOptions()->Layout(), 2);
  EXPECT_EQ(errors.Texts().size(), 1);
  // No mcFont: a value that failed to convert changes nothing and so announces nothing.
  EXPECT_EQ(rec.Heard, QStringList{Q("[mcLayout]")});
  EXPECT_FALSE(JarnexOptions()->Locked());
}

TEST_F(JarnexOptsTest, ALoadLeftByAnExceptionStillUnlocksAndAnnouncesWhatChanged) {
  // A listener of the error report that raises ends the load at the bad value.
  const int id = TErrorDialogMessage::Subscribe([](TObject*, TMessageBase&) { throw EAbort(QStringLiteral("stop")); });
  TRecorder rec;
  {
    TRegistry r(Store);
    ASSERT_TRUE(r.OpenKey(Q("\\Software\\Kyx\\Explorer"), true));
    r.WriteString(Q("Layout"), Q("2"));
    // This value triggers the report, whose listener throws. Layout must be loaded before it for
    // the last check to hold, as it is in declaration order.
    r.WriteString(Q("ModifiedSyncDelay"), Q("slow"));
    // The exception leaves LoadFromRegistry and is caught here, so the checks below see the
    // options as the unwinding left them.
    EXPECT_THROW(JarnexOptions()->LoadFromRegistry(r), EAbort);
  }
  // Removes the throwing listener; left in place, it would raise in later tests that report an
  // error.
  TErrorDialogMessage::Unsubscribe(id, true);
  EXPECT_FALSE(JarnexOptions()->Locked());
  // The layout loaded before the exception is kept, and releasing the lock announces it although
  // the load did not finish.
  EXPECT_EQ(rec.Heard, QStringList{Q("[mcLayout]")});
}

TEST_F(JarnexOptsTest, DocumentationOptionsRoundTripWithThePascalProfileInItsSubkey) {
  // Valid until FinalizeJarnexOpts below; after that the pointer is fetched again.
  TKyxDocumentationOptions* d = KyxDocOptions();
  d->SetWrapWidth(72);
  d->SetShowDocPane(false);
  d->SetDocPaneOneLinerMode(dolDisabled);
  TKyxDocProfile& p = d->Profiles(lanPascal);
  p.SetDocSignature(Q("//!"));
  p.SetOneLinerMode(olmAfterDoc);
  p.SetCompactDocumentation(true);
  p.SetPickupAnyComment(false);
  {
    TRegistry r(Store);
    ASSERT_TRUE(r.OpenKey(Q("\\Software\\Kyx\\Documentation"), true));
    d->SaveToRegistry(r);
    // Saving moves on to the profile's subkey and ends with no key open. A caller that wants to go
    // on using the registry object must open a key again, as the next line does.
    EXPECT_FALSE(r.HasCurrentKey());
    ASSERT_TRUE(r.OpenKeyReadOnly(Q("\\Software\\Kyx\\Documentation\\Profiles\\Pascal")));
    EXPECT_EQ(r.ReadString(Q("DocSignature")), Q("//!"));
    EXPECT_EQ(r.ReadString(Q("OneLinerMode")), Q("olmAfterDoc"));
    r.CloseKey();
    ASSERT_TRUE(r.OpenKeyReadOnly(Q("\\Software\\Kyx\\Documentation")));
    EXPECT_FALSE(r.ValueExists(Q("DocSignature")));  // profile values only in the subkey
  }
  FinalizeJarnexOpts();
  TRecorder rec;
  {
    TRegistry r(Store);
    // Passing false means the key is not created, so the check fails if saving did not produce it.
    ASSERT_TRUE(r.OpenKey(Q("\\Software\\Kyx\\Documentation"), false));
    KyxDocOptions()->LoadFromRegistry(r);
  }
  // Replaces the pointer to the options discarded above.
  d = KyxDocOptions();
  EXPECT_EQ(d->WrapWidth(), 72);
  EXPECT_FALSE(d->ShowDocPane());
  EXPECT_EQ(d->DocPaneOneLinerMode(), dolDisabled);
  const TKyxDocProfile& loaded = d->Profiles(lanPascal);
  EXPECT_EQ(loaded.DocSignature(), Q("//!"));
  EXPECT_EQ(loaded.OneLinerMode(), olmAfterDoc);
  EXPECT_TRUE(loaded.CompactDocumentation());
  EXPECT_FALSE(loaded.PickupAnyComment());
  // The profile of no language is not stored.
  EXPECT_EQ(d->Profiles(lanUndefined).DocSignature(), Q("///"));
  // ShowDocPane, DocPaneOneLinerMode and the profile's OneLinerMode all changed, yet there is one
  // entry. The lock therefore spans the subkey as well as the main key.
  EXPECT_EQ(rec.Heard, QStringList{Q("[mcDocPane]")});
}

TEST_F(JarnexOptsTest, AKeyWithoutTheProfileSubkeyLeavesTheProfilesDefaults) {
  {
    TRegistry r(Store);
    ASSERT_TRUE(r.OpenKey(Q("\\Software\\Kyx\\Documentation"), true));
    // The single value in the key. It lies above the upper limit of 1024, so the test also shows
    // the clamp at work during a load.
    r.WriteString(Q("WrapWidth"), Q("5000"));
    KyxDocOptions()->LoadFromRegistry(r);
    // Opened read-only: the subkey is not made by loading.
    EXPECT_FALSE(r.KeyExists(Q("\\Software\\Kyx\\Documentation\\Profiles")));
  }
  EXPECT_EQ(KyxDocOptions()->WrapWidth(), 1024);
  const TKyxDocProfile& p = KyxDocOptions()->Profiles(lanPascal);
  // With no subkey to read, the profile keeps its values; a missing subkey is not an error.
  EXPECT_EQ(p.DocSignature(), Q("///"));
  EXPECT_EQ(p.OneLinerMode(), olmBeforeDoc);
  EXPECT_TRUE(p.PickupAnyComment());
}

// --- IDE integration -------------------------------------------------------------------------------

class TTestIDEIntegrationOptions : public TIDEIntegrationOptions {
public:
  TAutoUnElideMode GetUnElideMode() const override { return FMode; }
  void SetUnElideMode(TAutoUnElideMode Value) override { FMode = Value; }
  // Starts with a value other than the base's aueDisabled, so a read tells which of the two
  // objects answered.
  TAutoUnElideMode FMode = aueCursor;
};

TEST_F(JarnexOptsTest, TheIDEIntegrationBaseIsDisabledAndASubclassReplacesIt) {
  TPublishedRef base = static_cast<IPublished*>(IDEIntegrationOptions());
  EXPECT_EQ(Get(base, "UnElideMode"), Q("aueDisabled"));
  // Set expects the write to succeed, so the base accepts the value and ignores it: the mode still
  // reads aueDisabled.
  Set(base, "UnElideMode", "aueModule");
  EXPECT_EQ(IDEIntegrationOptions()->GetUnElideMode(), aueDisabled);

  // Ownership passes to the options module. The reference is fetched anew below because base
  // refers to the object that was replaced.
  SetIDEIntegrationOptions(std::make_unique<TTestIDEIntegrationOptions>());
  TPublishedRef sub = static_cast<IPublished*>(IDEIntegrationOptions());
  EXPECT_EQ(Get(sub, "UnElideMode"), Q("aueCursor"));
  // The same published property now reaches the overridden setter, which stores the value.
  Set(sub, "UnElideMode", "aueModule");
  EXPECT_EQ(IDEIntegrationOptions()->GetUnElideMode(), aueModule);
  // The shutdown frees it; the next use makes the base again.
  FinalizeJarnexOpts();
  EXPECT_EQ(IDEIntegrationOptions()->GetUnElideMode(), aueDisabled);

  TWin32MethodPropertyOptions methodOptions;
  // This class publishes nothing, and its table is still there to be asked, only empty.
  EXPECT_TRUE(methodOptions.PublishedClass().Properties().empty());
}

// --- options held by the file module cache ---------------------------------------------------------

// A file module cache that publishes the four options; UsePackageInfo and ProjectOpenDelay are
// kept as text so that a test can put text there that does not convert.
class TPublishingCache : public TFileModuleCache, public IPublished {
public:
  const char* ClassName() const override { return "TPublishingCache"; }
  // The table is built once, at the first call, and shared by all instances.
  const TPublishedClass& PublishedClass() const override {
    static const std::unique_ptr<TPublishedClass> table = [] {
      using T = TPublishingCache;
      auto t = std::make_unique<TPublishedClass>(Q("TPublishingCache"), Q("JarnexOptsTest"));
      // The names must match those of the options exactly, since they are the only link between
      // the two: the options look the properties up by name.
      t->Add(PublishedProperty(Q("LoadEditorFiles"), &T::LoadEditorFiles, &T::SetLoadEditorFiles));
      t->Add(PublishedProperty(Q("LoadProjectFiles"), &T::LoadProjectFiles, &T::SetLoadProjectFiles));
      // Published as a string here but an integer in the options, so values pass between them as
      // text and are converted at the options' end.
      t->Add(PublishedProperty(Q("ProjectOpenDelay"), &T::ProjectOpenDelay, &T::SetProjectOpenDelay));
      t->Add(PublishedProperty(Q("UsePackageInfo"), &T::UsePackageInfo, &T::SetUsePackageInfo));
      return t;
    }();
    return *table;
  }
  bool LoadEditorFiles() const { return FLoadEditorFiles; }
  void SetLoadEditorFiles(bool Value) { FLoadEditorFiles = Value; }
  bool LoadProjectFiles() const { return FLoadProjectFiles; }
  void SetLoadProjectFiles(bool Value) { FLoadProjectFiles = Value; }
  QString ProjectOpenDelay() const { return FProjectOpenDelay; }
  void SetProjectOpenDelay(const QString& Value) { FProjectOpenDelay = Value; }
  QString UsePackageInfo() const { return FUsePackageInfo; }
  void SetUsePackageInfo(const QString& Value) { FUsePackageInfo = Value; }

  // These four start with the same values as the defaults of the options they mirror.
  bool FLoadEditorFiles = true;
  bool FLoadProjectFiles = false;
  QString FProjectOpenDelay = Q("0");
  QString FUsePackageInfo = Q("True");
};

class JarnexOptsCacheTest : public JarnexOptsTest {
protected:
  // The base reset comes first. Both debug options must be off before a test constructs its cache,
  // and TearDown sets them back to true for the other tests.
  void SetUp() override {
    JarnexOptsTest::SetUp();
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
  }
  void TearDown() override {
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    JarnexOptsTest::TearDown();
  }
};

TEST_F(JarnexOptsCacheTest, WrittenOptionsReachThePublishingCacheByName) {
  auto cache = std::make_unique<TPublishingCache>();
  // Constructing a cache makes it the current module cache. The rest of the test relies on the
  // options finding exactly this object.
  ASSERT_EQ(ModuleCacheIfExists(), cache.get());
  TJarnexOptions* o = JarnexOptions();
  o->SetLoadEditorFiles(false);
  o->SetLoadProjectFiles(true);
  // Arrives in the cache as the text "1200", as the false below arrives as "False".
  o->SetProjectOpenDelay(1200);
  o->SetUsePackageInfo(false);
  EXPECT_FALSE(cache->FLoadEditorFiles);
  EXPECT_TRUE(cache->FLoadProjectFiles);
  EXPECT_EQ(cache->FProjectOpenDelay, Q("1200"));
  EXPECT_EQ(cache->FUsePackageInfo, Q("False"));
  EXPECT_FALSE(o->LoadEditorFiles());
  EXPECT_EQ(o->ProjectOpenDelay(), 1200);

  // The cache's values win over the copies when read.
  cache->FLoadEditorFiles = true;
  // "yes" is accepted as a boolean, and "$10" is hexadecimal in Pascal notation, so the delay
  // below reads 16. Both differ from the values written above, which proves that the cache was
  // asked.
  cache->FUsePackageInfo = Q("yes");
  cache->FProjectOpenDelay = Q("$10");
  EXPECT_TRUE(o->LoadEditorFiles());
  EXPECT_TRUE(o->UsePackageInfo());
  EXPECT_EQ(o->ProjectOpenDelay(), 16);

  // Text that does not convert keeps the copy.
  cache->FUsePackageInfo = Q("perhaps");
  cache->FProjectOpenDelay = Q("soon");
  EXPECT_TRUE(o->UsePackageInfo());
  // The last value written through the options was 1200, but 16 is expected: the successful read
  // above refreshed the copy. In the same way UsePackageInfo stays true although false was
  // written.
  EXPECT_EQ(o->ProjectOpenDelay(), 16);
  o->SetUsePackageInfo(false);
  // The write just before set both the copy and the cache. Spoiling the cache's text again leaves
  // the copy to answer, now with false.
  cache->FUsePackageInfo = Q("perhaps");
  EXPECT_FALSE(o->UsePackageInfo());

  // PersistentModuleInfo is the cache's field itself.
  o->SetPersistentModuleInfo(true);
  EXPECT_TRUE(cache->PersistentModuleInfo());
  // Changed on the cache's side and seen through the options at once, so no copy gets in between
  // while a cache exists.
  cache->SetPersistentModuleInfo(false);
  EXPECT_FALSE(o->PersistentModuleInfo());
  // Ends the cache while the options exist and the debug options are still off; TearDown changes
  // both.
  cache.reset();
}

TEST_F(JarnexOptsCacheTest, APlainFileModuleCacheLeavesTheCopiesInCharge) {
  // A cache of this class has no published table through which the options could reach it by name,
  // so they work with their own copies.
  auto cache = std::make_unique<TFileModuleCache>();
  TJarnexOptions* o = JarnexOptions();
  o->SetLoadProjectFiles(true);
  o->SetProjectOpenDelay(300);
  EXPECT_TRUE(o->LoadProjectFiles());
  EXPECT_EQ(o->ProjectOpenDelay(), 300);
  // Checked before the write, so the true below can only come from the options.
  // PersistentModuleInfo belongs to TFileModuleCache itself and gets through without any published
  // property.
  EXPECT_FALSE(cache->PersistentModuleInfo());
  o->SetPersistentModuleInfo(true);
  EXPECT_TRUE(cache->PersistentModuleInfo());
  cache.reset();
}

}  // namespace
}  // namespace kyx::test
