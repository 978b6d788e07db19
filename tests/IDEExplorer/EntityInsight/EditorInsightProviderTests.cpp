// The entity insight interfaces: the null provider and controller, the controller registry, and
// the editor provider on the fixture unit in the stand-in IDE (validation against the cursor,
// navigation context, focus tracking by the options, the entity reports).
#include "EntityInsightTestSupport.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/EntityInsight/EditorInsightProviders.h"
#include "World/Kyx.Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

namespace kyx::test {
namespace {

// --- the null objects and the registry ---------------------------------------------------------

class EntityInsightAPITest : public testing::Test {
 protected:
  // Registration is refused while a controller is in place, so one left behind by a test would
  // make the next registration throw. Passing nil empties the slot whether or not the test filled
  // it.
  void TearDown() override {
    SetEntityInsightController(nullptr);
    FinalizeEntityInsightAPI();
  }
};

// Compares with the shared null objects rather than with nullptr: callers can go from controller
// to provider to editor without a null check. Only the module link is a real nullptr and has to be
// tested before use.
TEST_F(EntityInsightAPITest, WithoutARegisteredControllerEverythingIsTheNullObjects) {
  const TEntityInsightControllerPtr Controller = EntityInsightController();
  ASSERT_TRUE(Controller);
  EXPECT_EQ(Controller, NullEntityInsightController());
  const TEntityInsightProviderPtr Provider = Controller->GetInsightProvider();
  ASSERT_TRUE(Provider);
  EXPECT_EQ(Provider, NullEntityInsightProvider());
  EXPECT_EQ(Provider->GetInsightProviderType(), iptNull);
  EXPECT_EQ(Provider->GetModuleLink(), nullptr);
  EXPECT_EQ(Provider->GetEditor(), NullEntityInsightEditor());
  EXPECT_FALSE(Controller->IsActiveControlEntityInsight());
  // The operations do nothing: the provider stays the null one.
  auto Other = std::make_shared<TRecordingProvider>();
  Controller->SetInsightProvider(Other);
  Controller->UpdateEntityInsight(Other, nullptr, true);
  Controller->ReleaseInsightProvider(Other);
  EXPECT_EQ(Controller->GetInsightProvider(), NullEntityInsightProvider());
  TList Context;
  Provider->GetNavigationContext(&Context);
  EXPECT_EQ(Context.Count(), 0);
  Provider->BeforeEdit();
  TList Selection;
  // The entry is the address of an int, not of a code item, so the abort must come before an entry
  // is read as one. The list is filled on purpose: the null provider refuses a selection even when
  // it is not empty.
  int Dummy = 0;
  Selection.Add(&Dummy);
  EXPECT_THROW(Provider->ValidateSelection(&Selection), EAbort);
}

// Walks the single slot through its states: empty, First, Second refused, First refused, emptied
// twice, then Second accepted. A refused registration leaves the earlier controller in place, and
// a controller can be replaced only by passing nil in between.
TEST_F(EntityInsightAPITest, ASecondRegistrationIsAnInternalErrorAndNilAlwaysSucceeds) {
  auto First = std::make_shared<TRecordingController>();
  auto Second = std::make_shared<TRecordingController>();
  EXPECT_NO_THROW(SetEntityInsightController(nullptr));
  SetEntityInsightController(First);
  EXPECT_EQ(EntityInsightController(), First);
  EXPECT_THROW(SetEntityInsightController(Second), EAssertionFailed);
  // Registering the controller that is already there fails as well: what counts is that the slot
  // is taken, not who holds it.
  EXPECT_THROW(SetEntityInsightController(First), EAssertionFailed);
  EXPECT_EQ(EntityInsightController(), First);
  EXPECT_NO_THROW(SetEntityInsightController(nullptr));
  EXPECT_NO_THROW(SetEntityInsightController(nullptr));
  EXPECT_EQ(EntityInsightController(), NullEntityInsightController());
  EXPECT_NO_THROW(SetEntityInsightController(Second));
  EXPECT_EQ(EntityInsightController(), Second);
}

TEST_F(EntityInsightAPITest, TheShutDownReleasesTheControllerAndTheNullObjects) {
  auto Controller = std::make_shared<TRecordingController>();
  // Weak pointers watch the two objects without keeping them alive, so expired() tells whether the
  // shutdown gave up the last reference.
  std::weak_ptr<TRecordingController> Registered = Controller;
  std::weak_ptr<IEntityInsightProvider> Null = NullEntityInsightProvider();
  SetEntityInsightController(Controller);
  // From here on the registry has to hold the controller by itself. With this local reference
  // still around, the object would survive the shutdown and the check for its release would fail.
  Controller.reset();
  ASSERT_FALSE(Registered.expired());
  FinalizeEntityInsightAPI();
  EXPECT_TRUE(Registered.expired());
  EXPECT_TRUE(Null.expired());
  EXPECT_EQ(EntityInsightController(), NullEntityInsightController());
}

// --- the editor provider ------------------------------------------------------------------------

class EditorInsightProviderTest : public EntityInsightTestBase {
 protected:
  // The provider must go while the base fixture's environment is still up. Left to the member's
  // own destruction it would outlive the base's TearDown, because members are destroyed only with
  // the fixture object.
  void TearDown() override {
    Provider.reset();
    EntityInsightTestBase::TearDown();
  }
  // Makes the provider with the explorer's bar hidden (Linked) or shown.
  void MakeProvider(bool Linked) {
    // Edits a copy of the set and writes it back, leaving the other bars' settings alone. The
    // option is in place before Create, since the provider already acts on it while it is being
    // made.
    TKyxToolbars Hidden = JarnexOptions()->HiddenToolbars();
    if (Linked)
      Hidden.Include(mtEntityInsight);
    else
      Hidden.Exclude(mtEntityInsight);
    JarnexOptions()->SetHiddenToolbars(Hidden);
    Provider = TEditorInsightProvider::Create();
  }
  // The provider's validation of the one item Item.
  void Validate(TCodeItem* Item) {
    TList Selection;
    Selection.Add(Item);
    Provider->ValidateSelection(&Selection);
  }
  // The list holds untyped pointers and the cast is unchecked, so it may be used only on lists
  // filled with code items. The names keep the list's order.
  QStringList Names(TList& List) {
    QStringList Result;
    for (int i = 0; i < List.Count(); ++i) Result << static_cast<TCodeItem*>(List.Get(i))->Name();
    return Result;
  }

  // Empty until MakeProvider runs, so a test has to call that before Validate or any direct use.
  std::shared_ptr<TEditorInsightProvider> Provider;
};

TEST_F(EditorInsightProviderTest, TheProviderIsTheTopModuleLinksAndItsEditor) {
  const auto Buffer = OpenSettled();
  MakeProvider(true);
  EXPECT_EQ(Provider->GetInsightProviderType(), iptEditor);
  EXPECT_EQ(Provider->GetModuleLink(), Link());
  EXPECT_EQ(Provider->GetEditor(), Link()->AsEntityInsightEditor());
  // The comparison above would also hold if the link handed out the null editor; this check rules
  // that out.
  EXPECT_FALSE(Provider->GetEditor()->IsNull());
}

TEST_F(EditorInsightProviderTest, BeforeEditBringsTheParseInStepWithTheBuffer) {
  const auto Buffer = OpenSettled();
  MakeProvider(true);
  // Kept only to compare addresses. After the new parse the pointer may no longer lead to a live
  // tree, so it must not be read.
  TModuleItem* Parsed = Module();
  Buffer->TopView()->SetCursorPos(ota::TOTAEditPos{1, 1});
  auto Writer = Buffer->CreateUndoableWriter();
  Writer->Insert("// typed\r\n");
  Writer.reset();
  ASSERT_FALSE(Link()->IsSynchronized());
  Provider->BeforeEdit();
  EXPECT_TRUE(Link()->IsSynchronized());
  EXPECT_NE(Module(), Parsed);
}

// There are two kinds of refusal. An empty selection ends in EAbort, which carries no message for
// the user, while a selection that does not fit the cursor raises EKvToolsException with a text.
TEST_F(EditorInsightProviderTest, ValidationAgainstTheCursor) {
  const auto Buffer = OpenSettled();
  MakeProvider(true);
  TCodeItem* DoIt = AtLine(FixtureDoItDeclLine);
  ASSERT_TRUE(DoIt);
  ASSERT_EQ(DoIt->Name(), QStringLiteral("DoIt"));
  TCodeItem* Other = AtLine(FixtureOtherDeclLine);
  ASSERT_TRUE(Other);
  // Empty: the silent abort.
  TList Empty;
  EXPECT_THROW(Provider->ValidateSelection(&Empty), EAbort);
  // Two items: out of sync.
  TList Two;
  Two.Add(DoIt);
  Two.Add(Other);
  // With the cursor on DoIt, the first of the two items would pass by itself, so the refusal comes
  // from the number of items and not from the cursor.
  MoveCursor(Buffer, FixtureDoItDeclLine);
  // Written out as try and catch because the message is checked too. The ADD_FAILURE is reached
  // only when nothing was thrown.
  try {
    Provider->ValidateSelection(&Two);
    ADD_FAILURE() << "two items passed";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Entities to be modified out of sync with current selection"));
  }
  struct TCase {
    int CursorLine;
    bool Passes;
  };
  // DoIt selected: its declaration and the inside of its implementation pass, another member
  // or a blank line do not.
  const TCase Cases[] = {{FixtureDoItDeclLine, true},
                         {FixtureDoItImplLine, true},
                         {FixtureOtherDeclLine, false},
                         {FixtureCountFieldLine, false},
                         {FixtureBlankLine, false}};
  // The same declaration item is validated each time and only the cursor moves. The implementation
  // line passes because declaration and implementation count as one entity; the field line fails
  // although it lies in the same class, so sharing the class is not enough.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "cursor on line " << Case.CursorLine);
    MoveCursor(Buffer, Case.CursorLine);
    if (Case.Passes)
      EXPECT_NO_THROW(Validate(DoIt));
    else
      EXPECT_THROW(Validate(DoIt), EKvToolsException);
  }
}

TEST_F(EditorInsightProviderTest, ValidationWithoutACursorIsTheSilentAbort) {
  MakeProvider(true);
  // No module open: no cursor to read.
  int Dummy = 0;
  // The selection has one entry so that the abort cannot be put down to an empty list. As that
  // entry is no code item, the missing cursor has to be noticed before the entry is read.
  TList Selection;
  Selection.Add(&Dummy);
  EXPECT_THROW(Provider->ValidateSelection(&Selection), EAbort);
}

// The implementation line lies outside the class's text and still gives the class's methods, so
// the context follows the class the method belongs to, not the surrounding lines.
TEST_F(EditorInsightProviderTest, NavigationContextInsideAClassAndAtUnitLevel) {
  const auto Buffer = OpenSettled();
  MakeProvider(true);
  struct TCase {
    int CursorLine;
    QStringList Names;
  };
  const TCase Cases[] = {
      // On a member and inside a method body: the class's methods.
      {FixtureDoItDeclLine, {QStringLiteral("GetItem"), QStringLiteral("DoIt"), QStringLiteral("Other")}},
      {FixtureDoItImplLine, {QStringLiteral("GetItem"), QStringLiteral("DoIt"), QStringLiteral("Other")}},
      // On the class line itself: the class is the item.
      {FixtureOuterLine, {QStringLiteral("GetItem"), QStringLiteral("DoIt"), QStringLiteral("Other")}},
      // At unit level: the module's types.
      {FixtureBlankLine, {QStringLiteral("TOuter"), QStringLiteral("TPlain"), QStringLiteral("TShape")}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "cursor on line " << Case.CursorLine);
    MoveCursor(Buffer, Case.CursorLine);
    // A new list for each case, so names from an earlier cursor position cannot slip into the
    // comparison, which checks order and duplicates as well.
    TList List;
    Provider->GetNavigationContext(&List);
    EXPECT_EQ(Names(List), Case.Names);
  }
}

// Uses a unit of its own to have a global variable, a plain routine and a procedural type side by
// side at unit level.
TEST_F(EditorInsightProviderTest, AtUnitLevelTheModulesRoutinesAndTypesOnly) {
  const char* const Unit =
      "unit Globals;\r\n"                                  // 1
      "\r\n"                                               // 2
      "interface\r\n"                                      // 3
      "\r\n"                                               // 4
      "type\r\n"                                           // 5
      "  TNotify = procedure(Sender: TObject) of object;\r\n"  // 6
      "  TShape = record\r\n"                              // 7
      "    X: Integer;\r\n"                                // 8
      "  end;\r\n"                                         // 9
      "  TCounter = class\r\n"                             // 10
      "    procedure Step;\r\n"                            // 11
      "  end;\r\n"                                         // 12
      "\r\n"                                               // 13
      "var\r\n"                                            // 14
      "  Total: Integer;\r\n"                              // 15
      "\r\n"                                               // 16
      "procedure Reset;\r\n"                               // 17
      "\r\n"                                               // 18
      "implementation\r\n"                                 // 19
      "\r\n"                                               // 20
      "procedure TCounter.Step;\r\n"                       // 21
      "begin\r\n"                                          // 22
      "end;\r\n"                                           // 23
      "\r\n"                                               // 24
      "procedure Reset;\r\n"                               // 25
      "begin\r\n"                                          // 26
      "end;\r\n"                                           // 27
      "\r\n"                                               // 28
      "end.\r\n";
  const auto Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("Globals.pas")), Unit);
  TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
  ASSERT_TRUE(Info && Info->ForceSynchronization());
  Host.SwitchTo(Buffer);
  Advance(1000);
  ASSERT_TRUE(Link()->IsSynchronized());
  MakeProvider(true);
  MoveCursor(Buffer, 16);
  TList List;
  Provider->GetNavigationContext(&List);
  QStringList Found = Names(List);
  // The checks below ask only whether a name is present, so this test settles neither the order
  // nor how often Reset, which is both declared and implemented, is listed.
  Found.sort();
  // The variable and the record's field are left out.
  EXPECT_TRUE(Found.contains(QStringLiteral("TNotify")));
  EXPECT_TRUE(Found.contains(QStringLiteral("TShape")));
  EXPECT_TRUE(Found.contains(QStringLiteral("TCounter")));
  EXPECT_TRUE(Found.contains(QStringLiteral("Reset")));
  EXPECT_FALSE(Found.contains(QStringLiteral("Total")));
  EXPECT_FALSE(Found.contains(QStringLiteral("X")));
  // Inside the class's method body: the class's methods.
  MoveCursor(Buffer, 22);
  TList InClass;
  Provider->GetNavigationContext(&InClass);
  EXPECT_EQ(Names(InClass), QStringList{QStringLiteral("Step")});
}

// The provider is made once and then follows the option both ways: the change takes effect without
// making it anew, and the idle hook comes and goes together with the tracking.
TEST_F(EditorInsightProviderTest, TheOptionsDecideTheFocusTrackingAndTheIdleHook) {
  MakeProvider(false);
  EXPECT_FALSE(Provider->TrackEditorFocus());
  EXPECT_FALSE(Provider->HasIdleHook());
  // Hiding the explorer's bar links the editor: tracking with the idle check.
  TKyxToolbars Hidden = JarnexOptions()->HiddenToolbars();
  Hidden.Include(mtEntityInsight);
  JarnexOptions()->SetHiddenToolbars(Hidden);
  EXPECT_TRUE(Provider->TrackEditorFocus());
  EXPECT_TRUE(Provider->HasIdleHook());
  Hidden.Exclude(mtEntityInsight);
  JarnexOptions()->SetHiddenToolbars(Hidden);
  EXPECT_FALSE(Provider->TrackEditorFocus());
  EXPECT_FALSE(Provider->HasIdleHook());
}

TEST_F(EditorInsightProviderTest, WithTheExplorersBarShownEveryEntityChangeClaimsTheBars) {
  const auto Buffer = OpenSettled();
  // The focus is moved away before the provider is made, so that its becoming current cannot be
  // explained by a focused editor.
  Host.Ui().FocusToolWindow();
  MakeProvider(false);
  // Switching tracking off at creation checked once: the provider is current although the
  // editor is not focused.
  EXPECT_EQ(Controller->Current.get(), Provider.get());
  // Another provider takes the bars first. Otherwise the editor provider would still be current
  // from its creation, and the entity change would prove nothing.
  auto Explorer = std::make_shared<TRecordingProvider>();
  Controller->SetInsightProvider(Explorer);
  Controller->Reports.clear();
  MoveCursor(Buffer, FixtureOtherDeclLine);
  CurrentEntityTracker()->UpdateCurrentEntity();
  EXPECT_EQ(Controller->Current.get(), Provider.get());
  // Has to be an ASSERT: back() on an empty list of reports is undefined, so the test must stop
  // here.
  ASSERT_FALSE(Controller->Reports.empty());
  EXPECT_EQ(Controller->Reports.back().Provider, Provider.get());
  ASSERT_EQ(Controller->Reports.back().Items.size(), 1u);
  EXPECT_EQ(Controller->Reports.back().Items[0]->Name(), QStringLiteral("Other"));
}

TEST_F(EditorInsightProviderTest, WhileTrackingFocusingTheEditorClaimsTheBarsAndForcesAnUpdate) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, FixtureDoItDeclLine);
  Host.Ui().FocusToolWindow();
  MakeProvider(true);
  auto Explorer = std::make_shared<TRecordingProvider>();
  Controller->SetInsightProvider(Explorer);
  Controller->Reports.clear();
  // The idle check leaves the bars alone while the editor is not focused.
  Provider->CheckEditorFocused();
  // The check is run both directly and through the idle hook, and neither may take the bars from
  // the explorer's provider.
  RunIdle();
  EXPECT_EQ(Controller->Current.get(), Explorer.get());
  // Focused: the next idle turn makes the editor provider current and reports the entity.
  Host.Ui().FocusEditor();
  ASSERT_TRUE(Link()->EditorInterface()->IsEditorFocused());
  // The cursor has not moved since the provider was made, so a report arriving after this point
  // comes from the forced update and not from a change of entity.
  Controller->Reports.clear();
  RunIdle();
  EXPECT_EQ(Controller->Current.get(), Provider.get());
  ASSERT_FALSE(Controller->Reports.empty());
  EXPECT_EQ(Controller->Reports.back().Provider, Provider.get());
  ASSERT_EQ(Controller->Reports.back().Items.size(), 1u);
  EXPECT_EQ(Controller->Reports.back().Items[0]->Name(), QStringLiteral("DoIt"));
  EXPECT_FALSE(Controller->Reports.back().Undetermined);
}

// Both states report an empty item list, and only the Undetermined flag tells them apart. The
// handler is called directly, without the tracker, and gives one report per call.
TEST_F(EditorInsightProviderTest, TheReportsOfNoEntityAndOfAnUndeterminedOne) {
  MakeProvider(false);
  const TEntityInsightProviderPtr Self = Provider;
  Controller->Reports.clear();
  TCurrentEntityInfo Info;
  Info.State = cesNull;
  Provider->CurrentEntityChange(Info);
  Info.State = cesUndetermined;
  Provider->CurrentEntityChange(Info);
  ASSERT_EQ(Controller->Reports.size(), 2u);
  EXPECT_TRUE(Controller->Reports[0].Items.empty());
  EXPECT_FALSE(Controller->Reports[0].Undetermined);
  EXPECT_TRUE(Controller->Reports[1].Items.empty());
  EXPECT_TRUE(Controller->Reports[1].Undetermined);
}

TEST_F(EditorInsightProviderTest, WithTheNullControllerTheIdleCheckAsksForNoUpdate) {
  SetEntityInsightController(nullptr);
  const auto Buffer = OpenSettled();
  // The editor is focused and tracking is on, the very situation in which the test above sees the
  // bars claimed. The only difference here is the null controller.
  Host.Ui().FocusEditor();
  MakeProvider(true);
  int Changes = 0;
  // Declared after Changes, which its lambda holds by reference, so the observer is destroyed
  // before the counter.
  TCurrentEntityObserver Observer;
  Observer.OnChange = [&Changes](TObject*, const TCurrentEntityInfo&) { ++Changes; };
  RunIdle();
  // Opening the unit and the first idle turn may bring changes of their own, so counting starts
  // afresh here.
  Changes = 0;
  // The null controller never takes the provider: no forced update on idle turns.
  Provider->CheckEditorFocused();
  RunIdle();
  // With the null controller the provider never becomes the current one. A check that forced an
  // update whenever it is not current would do so again on each idle turn.
  EXPECT_EQ(Changes, 0);
}

}  // namespace
}  // namespace kyx::test
