// The class member editor: "Add Property", "Add Event", "Add Indexer" and "Add Resolution
// Clause" end to end on plain text, the access members they bring, the model updates of access
// methods and state fields, and the temporary snippets of the snippet store.
#include "Caches/ModuleCacheTestSupport.h"
#include "Editing/KyxCreationalWizards.h"
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/EventInfos.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemModels.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/Indexers.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace kyx::test {
namespace jarnex_properties {

// Fixture units, named by path for Link, RunGolden and ReadFixture. The cases find their place in
// them by a piece of text, such as "procedure Gamma;" or "TWidget = class", so rewording one of
// these lines in a fixture takes away the cursor position its cases rely on.
const QString PropSections = QStringLiteral("properties/class_sections.pas");
const QString PropEvents = QStringLiteral("properties/events.pas");
const QString PropExisting = QStringLiteral("properties/existing.pas");

// The cases share one pattern. A lambda queued with TEditorScripts::Add for an item kind plays the
// part of the dialog: it reads or changes the item the command proposes, then returns true to
// accept or false to cancel. The command runs afterwards, and the result is checked against a
// golden through RunGolden or directly through Lines(), the model and the messages asked.
class JarnexPropertiesTest : public JarnexMemberEditorTest {
protected:
  // The snippet stores are reached through a global accessor and not owned by the fixture.
  // Emptying them before each case keeps snippets of an earlier case out;
  // AFailedAccessMemberWriteLeavesNoChildBehind depends on "Read Code" and "Write Code" being
  // absent.
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    ResetSnippetStores();
  }
  // The second reset keeps snippets added by the last case from reaching tests of other fixtures
  // that run later in the same process.
  void TearDown() override {
    JarnexMemberEditorTest::TearDown();
    ResetSnippetStores();
  }

  // The preferences a property proposal starts from; some differ in add-in mode, so every
  // case sets them.
  static void AccessPreferences(TRWAccess Read, TRWAccess Write, bool StateField) {
    TPreferences* preferences = Preferences(lanPascal);
    preferences->SetDefaultReadAccess(Read);
    preferences->SetDefaultWriteAccess(Write);
    preferences->SetPropStateField(StateField);
  }

  // The markers are filled from the property's macros when the accessor bodies are written. For a
  // property Count with the value parameter Value, the getter body becomes "Result := FCount;" and
  // the setter body "FCount := Value;".
  static void AddAccessSnippets() {
    AddPascalSnippet(PropertyGetterSnippetType(), QStringLiteral("Read Code"),
                                          QStringLiteral("Result := <!FieldName!>;"));
    AddPascalSnippet(PropertySetterSnippetType(), QStringLiteral("Write Code"),
                                          QStringLiteral("<!FieldName!> := <!WriteParam!>;"));
  }

  // The property dialog names the property.
  static void ScriptProperty(const QString& Name) {
    // The lambda takes Name by value because it runs later, when the command opens the dialog. The
    // cast to a reference throws if an item of another type arrives, so a wrong item cannot pass
    // unnoticed.
    TEditorScripts::Add(etPropertyItem, [Name](TEditable& Part) {
      dynamic_cast<TPropertyItem&>(Part).SetName(Name);
      return true;
    });
  }

  // "Add Property" at the line holding At, with the access preferences and snippets given;
  // the dialog names the property Count.
  static TGoldenCase PropertyCase(const QString& Name, const QString& At, TRWAccess Read, TRWAccess Write,
                                  bool StateField) {
    TGoldenCase golden;
    golden.Name = Name;
    // Both lambdas copy what they use, since they run inside RunGolden after this function has
    // returned. Preferences, snippets and the dialog script are set in Script, so they are in
    // place when Command starts.
    golden.Script = [Read, Write, StateField](TScriptedAnswerer&) {
      AccessPreferences(Read, Write, StateField);
      AddAccessSnippets();
      ScriptProperty(QStringLiteral("Count"));
    };
    golden.Command = [At](TTextModuleLink& L) {
      PutCursor(L, At);
      L.Editor()->AddMemberAtCurLine(ckProperty);
    };
    return golden;
  }

  // The module cache knows the event types of events.pas, as the code model's delegate
  // lookups need them.
  void CacheEventTypes() { CacheFixtureUnits({PropEvents}); }

  // "Add Event" in TWidget with the procedural type TypeName chosen as delegate; the dialog
  // asks for a dispatch method named Dispatch and reports the proposed name and type.
  void AddWidgetEvent(TTextModuleLink& L, const QString& TypeName, const QString& Dispatch, QString* Proposed = nullptr) {
    // The proposal is read before the script changes anything, so it shows what the editor
    // suggested by itself. Proposed is kept as a pointer until the dialog runs, so the caller's
    // string has to outlive the command.
    TEditorScripts::Add(etEventInfoItem, [Dispatch, Proposed](TEditable& Part) {
      auto& event = dynamic_cast<TEventInfoItem&>(Part);
      if (Proposed) *Proposed = event.Name() + QStringLiteral(": ") + event.DataName();
      event.SetHasDispatch(true);
      event.SetDispatchName(Dispatch);
      return true;
    });
    // A failed ASSERT_NE leaves this helper but not the calling test, which goes on without the
    // event. Callers therefore fill the module cache with CacheEventTypes before they get here.
    auto* delegate = dynamic_cast<TDelegateItem*>(FindItem(TypeName));
    ASSERT_NE(delegate, nullptr);
    // The empty default name lets the editor build the event's name from the delegate:
    // TNotifyEvent gives OnNotify.
    Jarnex(L).AddEvent(ClassNamed(QStringLiteral("TWidget")), QString(), delegate);
  }

};

// --- "Add Property" -------------------------------------------------------------------------------

TEST_F(JarnexPropertiesTest, AddPropertyWritesFieldSetterAndPropertyEachAtItsPlace) {
  // Reading goes to the field and writing to a method, so FCount is needed although the state
  // field preference is off: the property itself reads it.
  TGoldenCase golden = PropertyCase(QStringLiteral("count"), QStringLiteral("procedure Gamma;"), rwField, rwMethod, false);
  golden.Verify = [](TTextModuleLink& L) {
    // The setter was written first, the field above it next, the property last.
    const TIntList& members = *L.Editor()->EditResult()->MemberLines();
    // The entries are buffer line indexes in the order of writing, not from top to bottom. The
    // field was inserted above the setter after the setter had been noted, so entry 0 still finds
    // SetCount only if the earlier index moved down with the insertion.
    ASSERT_EQ(members.Count(), 3);
    EXPECT_EQ(L.Buffer()->Strings(members.Values(0)), QStringLiteral("    procedure SetCount(const Value: Integer);"));
    EXPECT_EQ(L.Buffer()->Strings(members.Values(1)), QStringLiteral("    FCount: Integer;"));
    EXPECT_EQ(L.Buffer()->Strings(members.Values(2)),
              QStringLiteral("    property Count: Integer read FCount write SetCount;"));
  };
  EXPECT_TRUE(RunGolden(PropSections, golden));
}

TEST_F(JarnexPropertiesTest, AddPropertyCases) {
  struct TCase {
    const char* Name;
    const QString& Fixture;
    const char* At;
    TRWAccess Read;
    TRWAccess Write;
    bool StateField;
  };
  const TCase cases[] = {
      // In an interface: getter and setter with the interface calling convention, no bodies,
      // no field, whatever the preferences say.
      {"interface", PropSections, "procedure Stop;", rwField, rwField, true},
      // Field access with the state field preference: the field only.
      {"statefield", PropSections, "procedure Gamma;", rwField, rwField, true},
      // The getter exists: it is not written again, and the property reads it.
      {"reuse", PropExisting, "function GetCount: Integer;", rwMethod, rwField, false},
  };
  // The interface case asks for field access and a state field, the very settings that give a
  // class a field, so a preference wrongly applied to an interface would show in the result. The
  // reuse case needs the other fixture because its class must already declare GetCount.
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    EXPECT_TRUE(RunGolden(tc.Fixture, PropertyCase(QString::fromUtf8(tc.Name), QString::fromUtf8(tc.At), tc.Read,
                                                   tc.Write, tc.StateField)));
  }
}

TEST_F(JarnexPropertiesTest, ThePropertyTypeComesFromTheAssignmentAtTheCursor) {
  // The two sides of the one assignment have different types, string and Double, so taking the
  // type from the wrong side gives a wrong answer and not a lucky match. Neither is Integer, which
  // is what the line without an assignment must give.
  LinkText({QStringLiteral("unit Detect;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TBox = class"), QStringLiteral("  private"), QStringLiteral("    FName: string;"),
            QStringLiteral("    FSize: Double;"), QStringLiteral("    procedure Fill;"), QStringLiteral("  end;"),
            QStringLiteral("implementation"), QStringLiteral("procedure TBox.Fill;"), QStringLiteral("begin"),
            QStringLiteral("  FName := FSize;"), QStringLiteral("end;"), QStringLiteral("end.")});
  TClassItem* c = ClassNamed(QStringLiteral("TBox"));
  ASSERT_NE(c, nullptr);
  struct TCase {
    const char* At;
    const char* Type;
  };
  // On the left side the property stands for the value, on the right side for the target.
  const TCase cases[] = {{"FName :=", "Double"}, {"FSize;", "string"}, {"procedure Fill;", "Integer"}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.At);
    CursorAt(QString::fromUtf8(tc.At), 1);
    // A new item in each round keeps the type found for one cursor position from carrying over to
    // the next. The batch is local to the round as well and closes before the cursor moves on.
    TPropertyItem property;
    property.SetParentRef(c);
    TModuleEditBatch batch(Jarnex());
    Jarnex().DetectPropertySignature(&property);
    EXPECT_EQ(property.DataName(), QString::fromUtf8(tc.Type));
  }
}

TEST_F(JarnexPropertiesTest, ThePropertyVisibilityIsStoredForClassesOnly) {
  struct TCase {
    const char* At;
    TVisibility Chosen;
    TVisibility Stored;
  };
  // The option starts from its default (public) in each case; an interface keeps it.
  const TCase cases[] = {{"procedure Gamma;", scProtected, scProtected}, {"procedure Stop;", scPrivate, scPublic}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.At);
    // The first case leaves protected as the stored visibility. Without the reset the second would
    // start from there, and the assertion on public below would stop it. Starting from public also
    // gives the interface case its meaning: private is chosen, and public afterwards shows that
    // the choice was not stored.
    ResetEditingOptions();
    Link(PropSections);
    AccessPreferences(rwField, rwField, false);
    ASSERT_EQ(CurrentLink()->Editor()->Options()->AddPropertyVisibility(), scPublic);
    const TVisibility chosen = tc.Chosen;
    TEditorScripts::Add(etPropertyItem, [chosen](TEditable& Part) {
      auto& property = dynamic_cast<TPropertyItem&>(Part);
      property.SetName(QStringLiteral("Count"));
      property.SetVisibility(chosen);
      return true;
    });
    PutCursor(*CurrentLink(), QString::fromUtf8(tc.At));
    CurrentLink()->Editor()->AddMemberAtCurLine(ckProperty);
    EXPECT_EQ(CurrentLink()->Editor()->Options()->AddPropertyVisibility(), tc.Stored);
  }
}

TEST_F(JarnexPropertiesTest, ThePropertyProposal) {
  Link(PropSections);
  // Read and write access differ on purpose, so a proposal that swaps them is noticed. Protected
  // as access visibility likewise differs from the public visibility expected for the property
  // itself.
  AccessPreferences(rwMethod, rwField, true);
  Preferences(lanPascal)->SetAccessVisibility(scProtected);
  // An empty name matches none of the expectations below, so a dialog that never opened shows up
  // as a failure and not as a proposal.
  struct TProposal {
    QString Name;
    QString Type;
    TVisibility Visibility = scDefault;
    TRWAccessEx Read = rwNone;
    TRWAccessEx Write = rwNone;
    bool StateField = false;
    bool Const = false;
    QString ReadSnippet;
    TVisibility ReadVisibility = scDefault;
  };
  const auto propose = [this](const QString& At) {
    TProposal result;
    TEditorScripts::Add(etPropertyItem, [&result](TEditable& Part) {
      auto& property = dynamic_cast<TPropertyItem&>(Part);
      // The access settings are kept in the property's edit links and not in the item itself. All
      // values are copied out here because the checks run after the command has ended.
      auto& links = dynamic_cast<TPascalPropertyEditLinks&>(*property.CurrentLinks());
      result = {property.Name(),        property.DataName(),      property.Visibility(),
                links.ReadAccess(),     links.WriteAccess(),      links.HasStateField(),
                links.ConstWriteParam(), links.ReadSnippet(),     links.ReadVisibility()};
      // Cancelling keeps the text unchanged, so the three proposals start from the same class and
      // interface, and no accepted Gamma1 can influence a later name.
      return false;
    });
    PutCursor(*CurrentLink(), At);
    CurrentLink()->Editor()->AddMemberAtCurLine(ckProperty);
    return result;
  };
  const TProposal inClass = propose(QStringLiteral("Gamma;"));
  EXPECT_EQ(inClass.Name, QStringLiteral("Gamma1")) << "the identifier at the cursor, made unique";
  EXPECT_EQ(inClass.Type, QStringLiteral("Integer"));
  EXPECT_EQ(inClass.Visibility, scPublic) << "the part holding the cursor";
  EXPECT_EQ(inClass.Read, rwMethod);
  EXPECT_EQ(inClass.Write, rwField);
  EXPECT_TRUE(inClass.StateField);
  EXPECT_TRUE(inClass.Const);
  EXPECT_EQ(inClass.ReadSnippet, QStringLiteral("Read Code"));
  EXPECT_EQ(inClass.ReadVisibility, scProtected);

  // The preferences are the same as for the class, yet write access turns from field to method,
  // since an interface has no field to write to. The snippet stays empty because accessors without
  // bodies have no use for one.
  const TProposal inInterface = propose(QStringLiteral("Stop;"));
  EXPECT_EQ(inInterface.Name, QStringLiteral("Stop1"));
  EXPECT_EQ(inInterface.Read, rwMethod);
  EXPECT_EQ(inInterface.Write, rwMethod);
  EXPECT_FALSE(inInterface.StateField) << "interfaces hold no fields";
  EXPECT_TRUE(inInterface.ReadSnippet.isEmpty());

  EXPECT_EQ(Lines(), ReadFixture(PropSections).Lines) << "a cancelled dialog writes nothing";
  EXPECT_FALSE(CurrentLink()->Synchronizer()->Editing()) << "the batch closed";

  const TProposal tfoo = propose(QStringLiteral("TFoo = class"));
  EXPECT_EQ(tfoo.Name, QStringLiteral("NewProperty")) << "the class's own name is no member name";
  EXPECT_EQ(tfoo.Visibility, scPublic) << "the option, outside the class body";
}

// --- access members and their failures ---------------------------------------------------------

TEST_F(JarnexPropertiesTest, AFailedAccessMemberWriteLeavesNoChildBehind) {
  // The getter's and the setter's snippets are missing from the store: the write fails after
  // the declaration is in the text, and the new method goes again.
  for (const bool asReadMethod : {true, false}) {
    SCOPED_TRACE(asReadMethod ? "getter" : "setter");
    Link(PropSections);
    TJarnexEditor& editor = Jarnex();
    TClassItem* c = ClassNamed(QStringLiteral("TFoo"));
    ASSERT_NE(c, nullptr);
    // The property is built by hand and handed straight to the editor, without a dialog. That
    // allows the getter and the setter to be made separately, each with its own failure.
    TPropertyEditInfo property(nullptr);
    property.SetName(QStringLiteral("Count"));
    property.SetDataName(QStringLiteral("Integer"));
    property.SetParentRef(c);
    auto* links = static_cast<TPascalPropertyEditLinks*>(
        property.ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
    // These names are set although the store, emptied in SetUp, holds no such snippets. That is
    // what makes the body fail after the declaration has been written.
    links->SetReadSnippet(QStringLiteral("Read Code"));
    links->SetWriteSnippet(QStringLiteral("Write Code"));
    links->SetWriteParam(QStringLiteral("Value"));
    TModuleEditBatch batch(editor);
    // Both counts are taken with the batch already open. While it is open a new parse is not
    // swapped in, so the comparison after the failure still looks at the same class and module
    // objects.
    const int children = c->ChildCount();
    const int moduleChildren = editor.Module()->ChildCount();
    try {
      if (asReadMethod)
        editor.CreateReadMethod(c, &property, false);
      else
        editor.CreateWriteMethod(c, &property, false);
      // ADD_FAILURE records the failure without leaving the test, so the two count checks below
      // still run. A plain EXPECT_THROW would not give access to the message that the handler
      // examines.
      ADD_FAILURE() << "the write did not fail";
    } catch (const EKvToolsException& E) {
      // Only the start of the message is compared, because getter and setter use different snippet
      // types and one check serves both rounds.
      EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Code snippet property-"))) << E.Message().toStdString();
    }
    // The declaration is a child of the class and the implementation a child of the module, so
    // both counts are needed to see that neither half of the method stays in the model.
    EXPECT_EQ(c->ChildCount(), children) << "the new accessor went again";
    EXPECT_EQ(editor.Module()->ChildCount(), moduleChildren) << "no implementation was made";
  }
}

TEST_F(JarnexPropertiesTest, AFailedDispatchMethodLeavesNoChildBehind) {
  // A member of the dispatch method's name that has no line in the source cannot be marked
  // overload: the write fails after the new method joined the class, and it goes again.
  Link(PropEvents);
  TClassItem* c = ClassNamed(QStringLiteral("TWidget"));
  ASSERT_NE(c, nullptr);
  // The method is put into the model only; the text does not mention it. DoChange is also the
  // dispatch name requested below, and this clash is what forces the overload mark.
  auto* virtualMember = c->InsertChild(std::make_unique<TMethodItem>());
  virtualMember->SetName(QStringLiteral("DoChange"));
  TEventInfoItem event;
  event.SetName(QStringLiteral("OnChange"));
  event.SetDataName(QStringLiteral("TNotifyEvent"));
  event.SetReadSpec(QStringLiteral("FOnChange"));
  event.SetParentRef(c);
  event.SetHasDispatch(true);
  event.SetDispatchName(QStringLiteral("DoChange"));
  event.SetDispatchVisibility(scProtected);
  TJarnexEditor& editor = Jarnex();
  TModuleEditBatch batch(editor);
  // Counted after the extra DoChange was inserted, so that member belongs to the expected number
  // and just the method made by the failing call has to disappear.
  const int children = c->ChildCount();
  const QStringList before = Lines();
  EXPECT_THROW(editor.CreateEventDispatchMethod(c, &event), Exception);
  EXPECT_EQ(c->ChildCount(), children) << "the dispatch method went again";
  EXPECT_EQ(Lines(), before);
}

TEST_F(JarnexPropertiesTest, MulticastAccessorsCombineAndRemoveTheHandler) {
  Link(PropSections);
  TClassItem* c = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  TPropertyEditInfo event(nullptr);
  event.SetName(QStringLiteral("Click"));
  event.SetDataName(QStringLiteral("TNotifyEvent"));
  event.SetParentRef(c);
  event.SetVisibility(scPublic);
  // This flag changes what the two accessor calls produce: CreateReadMethod writes add_Click and
  // CreateWriteMethod writes remove_Click, both procedures taking the handler.
  event.SetIsMulticastEvent(true);
  // The write parameter names the argument of both methods, the adding one included. Const is not
  // requested in the links, which is why the expected declarations read "(Handler: TNotifyEvent)"
  // without it.
  static_cast<TPascalPropertyEditLinks*>(event.ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()))
      ->SetWriteParam(QStringLiteral("Handler"));
  {
    // The block closes the batch before the text is read. The indention of 4 set inside it gives
    // the four leading blanks of the two expected declarations.
    TModuleEditBatch batch(Jarnex());
    event.SetIndention(4);
    ASSERT_NE(Jarnex().CreateReadMethod(c, &event, false), nullptr);
    Jarnex().CreateWriteMethod(c, &event, false);
  }
  const QStringList lines = Lines();
  for (const char* line :
       {"    procedure add_Click(Handler: TNotifyEvent);", "    procedure remove_Click(Handler: TNotifyEvent);",
        "  FClick := TNotifyEvent(System.Delegate.Combine(System.Delegate(@FClick), System.Delegate(@Handler)));",
        "  FClick := TNotifyEvent(System.Delegate.Remove(System.Delegate(@FClick), System.Delegate(@Handler)));"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << lines.join(u'\n').toStdString();
}

TEST_F(JarnexPropertiesTest, AccessMembersNeedAnOpenBatch) {
  Link(PropSections);
  TClassItem* c = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  TPropertyItem property;
  property.SetName(QStringLiteral("Count"));
  property.SetParentRef(c);
  // No TModuleEditBatch is alive here, unlike in the cases above. Both calls must refuse with an
  // exception; its type is left open.
  EXPECT_ANY_THROW(Jarnex().CreateReadMethod(c, &property, false));
  EXPECT_ANY_THROW(Jarnex().CreateStateField(c, &property));
  EXPECT_EQ(c->ChildCount(), ClassNamed(QStringLiteral("TFoo"))->ChildCount());
}

// --- "Add Event" ----------------------------------------------------------------------------------

TEST_F(JarnexPropertiesTest, AddEventWithANotifyEventWritesFieldDispatchAndPublishedEvent) {
  CacheEventTypes();
  QString proposed;
  TGoldenCase golden;
  golden.Name = QStringLiteral("notify");
  golden.Command = [this, &proposed](TTextModuleLink& L) {
    AddWidgetEvent(L, QStringLiteral("TNotifyEvent"), QStringLiteral("DoNotify"), &proposed);
  };
  // The script leaves the visibility alone, so the event goes in with the proposed one, and the
  // editor afterwards remembers published as its event visibility.
  golden.Verify = [this](TTextModuleLink&) { EXPECT_EQ(Jarnex().EventVisibility(), scPublished); };
  EXPECT_TRUE(RunGolden(PropEvents, golden));
  // The name is derived from the type: the leading T and the trailing Event are dropped from
  // TNotifyEvent and On is put in front, which gives OnNotify.
  EXPECT_EQ(proposed, QStringLiteral("OnNotify: TNotifyEvent"));
}

TEST_F(JarnexPropertiesTest, AddEventWithAQueryEventWritesAFunctionAndAMethodAfterItLandsRight) {
  // The function's body holds line breaks; a method added in the same batch afterwards still
  // finds the lines of the model where they are.
  CacheEventTypes();
  TGoldenCase golden;
  golden.Name = QStringLiteral("query");
  golden.Command = [this](TTextModuleLink& L) {
    // This batch spans both commands, so the model is not replaced by a fresh parse between them.
    // AddMethod then has to work with the line numbers AddEvent left behind, which is the
    // situation being tested.
    TModuleEditBatch batch(*L.Editor());
    AddWidgetEvent(L, QStringLiteral("TQueryEvent"), QStringLiteral("DoQuery"));
    TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
      auto& m = dynamic_cast<TMethodItem&>(Part);
      m.SetVisibility(scProtected);
      m.SetName(QStringLiteral("Zeta"));
      return true;
    });
    Jarnex(L).AddMethod(ClassNamed(QStringLiteral("TWidget")), QString(), nullptr);
  };
  EXPECT_TRUE(RunGolden(PropEvents, golden));
}

TEST_F(JarnexPropertiesTest, AddEventProposals) {
  Link(PropEvents);
  TClassItem* widget = ClassNamed(QStringLiteral("TWidget"));
  ASSERT_NE(widget, nullptr);
  // A bare item with a name is enough, because the proposal uses nothing of the delegate but its
  // name. It is declared outside the loop since the cases keep a pointer to it.
  TDelegateItem delegate;
  delegate.SetName(QStringLiteral("TChangeEvent"));
  struct TCase {
    const char* DefName;
    TDelegateItem* Delegate;
    const char* Proposed;
  };
  // Without a delegate the type falls back to TNotifyEvent and the name to OnEvent. TChangeEvent
  // becomes OnChange, a given name such as OnKick is kept, and the class's own name TWidget is
  // rejected in favour of OnEvent.
  const TCase cases[] = {
      {"", nullptr, "OnEvent: TNotifyEvent"},
      {"", &delegate, "OnChange: TChangeEvent"},
      {"OnKick", nullptr, "OnKick: TNotifyEvent"},
      {"TWidget", nullptr, "OnEvent: TNotifyEvent"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Proposed);
    QString proposed;
    TVisibility dispatchVisibility = scDefault;
    TEditorScripts::Add(etEventInfoItem, [&](TEditable& Part) {
      auto& event = dynamic_cast<TEventInfoItem&>(Part);
      proposed = event.Name() + QStringLiteral(": ") + event.DataName();
      dispatchVisibility = event.DispatchVisibility();
      // Cancelling makes AddEvent return false and leaves the class as it was. If the first case
      // were accepted, the last would be offered OnEvent1 instead of OnEvent.
      return false;
    });
    EXPECT_FALSE(Jarnex().AddEvent(widget, QString::fromUtf8(tc.DefName), tc.Delegate));
    EXPECT_EQ(proposed, QString::fromUtf8(tc.Proposed));
    EXPECT_EQ(dispatchVisibility, scProtected);
  }
}

TEST_F(JarnexPropertiesTest, TheChosenEventVisibilityIsProposedNextTime) {
  Link(PropEvents);
  TClassItem* widget = ClassNamed(QStringLiteral("TWidget"));
  ASSERT_NE(widget, nullptr);
  QList<TVisibility> proposed;
  // Two scripts are queued in advance, one for each of the two commands below. Each notes the
  // visibility it is offered before choosing public.
  for (int run = 0; run < 2; ++run)
    TEditorScripts::Add(etEventInfoItem, [&proposed](TEditable& Part) {
      proposed << dynamic_cast<TCodeItem&>(Part).Visibility();
      dynamic_cast<TCodeItem&>(Part).SetVisibility(scPublic);
      return true;
    });
  Jarnex().AddEvent(widget, QString(), nullptr);
  // The second event goes through the cursor and the general member command, not through AddEvent
  // directly, so the remembered visibility has to serve both ways in. It also avoids using the
  // widget pointer again after the first command changed the unit.
  PutCursor(*CurrentLink(), QStringLiteral("TWidget = class"));
  CurrentLink()->Editor()->AddMemberAtCurLine(ckEvent);
  // Published is the starting proposal; public in second place can only come from the first
  // dialog's choice.
  EXPECT_EQ(proposed, (QList<TVisibility>{scPublished, scPublic}));
  // OnEvent was taken by the first run, so the second event gets the number 1, and its field name
  // follows with FOnEvent1. No dispatch method was asked for, so the event reads and writes the
  // field directly.
  EXPECT_TRUE(Lines().contains(QStringLiteral("    property OnEvent1: TNotifyEvent read FOnEvent1 write FOnEvent1;")))
      << Lines().join(u'\n').toStdString();
}

// --- "Add Resolution Clause" ----------------------------------------------------------------------

TEST_F(JarnexPropertiesTest, AddResClauseProposesTheFirstUnresolvedMethod) {
  struct TCase {
    const char* ClassName;
    const char* Proposed;
  };
  // A proposal consists of the interface name, a dot and the method name. Linking the fixture anew
  // for each class and cancelling the dialog keep the two cases apart.
  const TCase cases[] = {{"TWidget", "IUnknown._AddRef"}, {"TRunner", "IRunner.Run"}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.ClassName);
    Link(PropEvents);
    QString proposed;
    TEditorScripts::Add(etResClauseItem, [&proposed](TEditable& Part) {
      proposed = dynamic_cast<TCodeItem&>(Part).Name();
      return false;
    });
    PutCursor(*CurrentLink(), QString::fromUtf8(tc.ClassName) + QStringLiteral(" = class"));
    CurrentLink()->Editor()->AddMemberAtCurLine(ckResClause);
    EXPECT_EQ(proposed, QString::fromUtf8(tc.Proposed));
  }
}

TEST_F(JarnexPropertiesTest, AResolvedMethodIsNotProposedAgain) {
  // Both methods of IRunner are mapped to Go, so nothing is left to resolve. The dialog still
  // opens, with the interface name kept and NotFound in place of a method.
  LinkText({QStringLiteral("unit Resolved;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  IRunner = interface"), QStringLiteral("    procedure Run;"),
            QStringLiteral("    procedure Halt;"), QStringLiteral("  end;"),
            QStringLiteral("  TRunner = class(TInterfacedObject, IRunner)"),
            QStringLiteral("    procedure IRunner.Run = Go;"), QStringLiteral("    procedure IRunner.Halt = Go;"),
            QStringLiteral("    procedure Go;"), QStringLiteral("  end;"), QStringLiteral("implementation"),
            QStringLiteral("procedure TRunner.Go;"), QStringLiteral("begin"), QStringLiteral("end;"),
            QStringLiteral("end.")});
  QString proposed;
  TEditorScripts::Add(etResClauseItem, [&proposed](TEditable& Part) {
    proposed = dynamic_cast<TCodeItem&>(Part).Name();
    return false;
  });
  Jarnex().AddResClause(ClassNamed(QStringLiteral("TRunner")));
  EXPECT_EQ(proposed, QStringLiteral("IRunner.NotFound")) << "every method of the interface is resolved";
}

TEST_F(JarnexPropertiesTest, AMissingImplementingMethodIsOfferedOnceAndWritten) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("resclause");
  golden.Script = [this](TScriptedAnswerer& Answerer) {
    TEditorScripts::Add(etResClauseItem, [](TEditable& Part) {
      // TRunner has no method DoRun, which brings up the question answered below. With the
      // existing method Stop the command asks nothing.
      dynamic_cast<TResClauseItem&>(Part).SetImplMethod(QStringLiteral("DoRun"));
      return true;
    });
    Answerer.Answer(QStringLiteral("Implementing method \"DoRun\" not found.\rCreate it?"), mrYes);
    // The method dialog runs inside the batch: a parse made meanwhile is not swapped in.
    TEditorScripts::Add(etMethodItem, [this](TEditable&) {
      // The raw pointer serves just for comparison. Reparse requests a new tree and processEvents
      // lets a finished parse deliver its result, so a swap would have its chance right here,
      // while the command still holds items of the old tree.
      TTextModuleLink& link = *CurrentLink();
      TModuleItem* tree = link.Module().get();
      link.Reparse();
      QCoreApplication::processEvents();
      EXPECT_EQ(link.Module().get(), tree) << "the tree swapped under the command";
      return true;
    });
  };
  golden.Command = [this](TTextModuleLink&) { Jarnex().AddResClause(ClassNamed(QStringLiteral("TRunner"))); };
  golden.Verify = [this](TTextModuleLink&) {
    // Comparing the whole message list, and not searching it, proves that the question came once
    // and that no other message was shown.
    EXPECT_EQ(Answerer().Messages(),
              QStringList{QStringLiteral("Question: Implementing method \"DoRun\" not found.\rCreate it?")});
  };
  EXPECT_TRUE(RunGolden(PropEvents, golden));
}

TEST_F(JarnexPropertiesTest, AResClauseOnAnExistingMethodAsksNothing) {
  Link(PropEvents);
  TEditorScripts::Add(etResClauseItem, [](TEditable& Part) {
    dynamic_cast<TResClauseItem&>(Part).SetImplMethod(QStringLiteral("Stop"));
    return true;
  });
  EXPECT_TRUE(Jarnex().AddResClause(ClassNamed(QStringLiteral("TRunner"))));
  // No answer was prepared for a question, and none may appear: the clause refers to a method the
  // class already has.
  EXPECT_TRUE(Answerer().Messages().isEmpty());
  EXPECT_TRUE(Lines().contains(QStringLiteral("    procedure IRunner.Run = Stop;"))) << Lines().join(u'\n').toStdString();
}

TEST_F(JarnexPropertiesTest, NoToTheImplementingMethodKeepsTheClauseOnly) {
  Link(PropEvents);
  const int before = static_cast<int>(Lines().size());
  TEditorScripts::Add(etResClauseItem, [](TEditable& Part) {
    dynamic_cast<TResClauseItem&>(Part).SetImplMethod(QStringLiteral("DoRun"));
    return true;
  });
  // A fragment of the question is enough to match it; the full text is given in
  // AMissingImplementingMethodIsOfferedOnceAndWritten.
  Answerer().Answer(QStringLiteral("\"DoRun\" not found"), mrNo);
  // Declining the method is not a cancel: AddResClause still returns true because the clause
  // itself was written. Exactly one line is added, and the text holds no implementation of
  // TRunner.DoRun.
  EXPECT_TRUE(Jarnex().AddResClause(ClassNamed(QStringLiteral("TRunner"))));
  EXPECT_EQ(static_cast<int>(Lines().size()), before + 1);
  EXPECT_TRUE(Lines().contains(QStringLiteral("    procedure IRunner.Run = DoRun;")));
  EXPECT_FALSE(Lines().join(u'\n').contains(QStringLiteral("TRunner.DoRun")));
}

// --- "Add Indexer" --------------------------------------------------------------------------------

TEST_F(JarnexPropertiesTest, AddIndexerIsRefusedInARecordHelper) {
  Link(PropEvents);
  const QStringList before = Lines();
  PutCursor(*CurrentLink(), QStringLiteral("function Twice"));
  // The exception is caught by hand so that its exact message can be compared. The refusal has to
  // come before any text is changed or any dialog is run, which the checks after the handler
  // confirm.
  try {
    Jarnex().AddIndexerAtCurLine();
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Classifier does not support indexer implementation."));
  }
  EXPECT_EQ(Lines(), before);
  EXPECT_TRUE(TEditorScripts::Runs().empty()) << "no dialog before the refusal";
}

TEST_F(JarnexPropertiesTest, AddIndexerWithoutTemplateWritesDefaultAccessors) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("indexer");
  golden.Command = [](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("procedure Gamma;"));
    Jarnex(L).AddIndexerAtCurLine();
  };
  golden.Verify = [](TTextModuleLink&) {
    // The snippet store outlives the command, so an implementation snippet put there for one
    // indexer would otherwise be found by later lookups. The getter's snippet is looked up by name
    // and must be gone.
    EXPECT_FALSE(CodeSnippetStores().SnippetStore(lanPascal).GetSnippet(PropertyGetterSnippetType(),
                                                                         QStringLiteral("Indexer Implementation")))
        << "the temporary snippets went with the command";
  };
  EXPECT_TRUE(RunGolden(PropSections, golden));
}

TEST_F(JarnexPropertiesTest, AddIndexerFromATemplate) {
  // The template gives the getter's whole body and a constructor line; its file goes through
  // the template import with the indexer's macros.
  QString importedFile;
  QString context;
  TGoldenCase golden;
  golden.Name = QStringLiteral("template");
  // No module cache here to complete the uses clause from.
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  // Capturing by reference is fine here because RunGolden runs the lambdas while the test's own
  // variables are still alive.
  golden.Script = [&](TScriptedAnswerer&) {
    // The dialog's choice: the template copied into the item, its constructor code into the
    // item's one wizard member.
    TEditorScripts::Add(etIndexerTemplateInfo, [](TEditable& Part) {
      auto& Item = dynamic_cast<TIndexerTemplateInfo&>(Part);
      TIndexerImplementation* chosen = Item.Template();
      chosen->SetUnassigned(false);
      chosen->SetDescription(QStringLiteral("List of integers"));
      chosen->SetFileName(QStringLiteral("/templates/IntList.pas"));
      // The marker is replaced by the index parameter names. With the default parameter Index the
      // body reads "Result := FList[Index];".
      chosen->SetGetterCode(QStringLiteral("begin\r\n  Result := FList[<!PropIndexCallParams!>];\r\nend;"));
      // The outer angle brackets belong to the Pascal generic and the inner pair with exclamation
      // marks to the macro, so the property type Integer gives "FList := TList<Integer>.Create;".
      chosen->SetCtorCode(QStringLiteral("FList := TList<<!PropertyType!>>.Create;   "));
      TCreationalWizardData* wizard = Item.WizardData();
      // The wizard gets its code from the template copy, so the constructor code must be set there
      // first.
      wizard->Members(0)->SetConstructorCode(chosen->CtorCode());
      wizard->SetTargetConstructor(wizard->DefaultConstructor());
      return true;
    });
    // The template's members: the list the getter and the constructor use.
    EditingHooks().PrepareTemplateImportEx = [&](const QString& FileName, const TStrings& Context, TStrings& Lines) {
      importedFile = FileName;
      // The macros arrive as Name=Value strings. Joining them into one string lets the checks at
      // the end look for single pairs without depending on their order.
      context = Context.ToStringList().join(u'|');
      for (const char* line : {"unit _Kv_Copy_Buffer_;", "", "interface", "", "type", "  TTemplate = class",
                               "  private", "    FList: TList<Integer>;", "  end;", "", "implementation", "", "end."})
        Lines.Add(QString::fromLatin1(line));
    };
  };
  golden.Command = [&](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("procedure Gamma;"));
    Jarnex(L).AddIndexerAtCurLine();
  };
  EXPECT_TRUE(RunGolden(PropSections, golden));
  EXPECT_EQ(importedFile, QStringLiteral("/templates/IntList.pas"));
  EXPECT_TRUE(context.contains(QStringLiteral("PropertyName=Items"))) << context.toStdString();
  EXPECT_TRUE(context.contains(QStringLiteral("PropIndexCallParams=Index"))) << context.toStdString();
}

TEST_F(JarnexPropertiesTest, AnIndexerGetterExistsOnlyWithItsParameters) {
  // TNamed's GetItems takes a name: the indexer gets its own getter, and both are overloads.
  Link(PropExisting);
  PutCursor(*CurrentLink(), QStringLiteral("TNamed = class"));
  Jarnex().AddIndexerAtCurLine();
  const QStringList lines = Lines();
  EXPECT_TRUE(lines.contains(QStringLiteral("    function GetItems(const Name: string): Integer; overload;")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("    function GetItems(Index: Integer): Integer; overload;")));
  // The overload mark belongs to the declaration alone, so the implementation heading is expected
  // without it.
  EXPECT_TRUE(lines.contains(QStringLiteral("function TNamed.GetItems(Index: Integer): Integer;")));

  // TIndexed's GetItems takes the index: it is the getter already.
  PutCursor(*CurrentLink(), QStringLiteral("TIndexed = class"));
  Jarnex().AddIndexerAtCurLine();
  const QStringList after = Lines();
  // Declarations inside the class do not carry the "TIndexed." prefix, so the filter counts
  // implementation headings. One getter and one setter mean that the old getter was kept and just
  // the setter was added.
  EXPECT_EQ(after.filter(QStringLiteral("function TIndexed.GetItems")).size(), 1) << after.join(u'\n').toStdString();
  EXPECT_EQ(after.filter(QStringLiteral("procedure TIndexed.SetItems")).size(), 1);
  EXPECT_TRUE(after.contains(QStringLiteral("    function GetItems(Index: Integer): Integer;"))) << "no overload mark";

  // The setter now exists with the setter's parameters: it is not written again.
  TClassItem* indexed = ClassNamed(QStringLiteral("TIndexed"));
  ASSERT_NE(indexed, nullptr);
  // This describes the same default array property again, with equal name, type and index
  // parameter, so both accessors are recognised as existing. CreateReadMethod answers that with a
  // null pointer, and the text must stay as it was.
  TPropertyEditInfo indexer(nullptr);
  indexer.SetName(QStringLiteral("Items"));
  indexer.SetDataName(QStringLiteral("Integer"));
  indexer.SetParentRef(indexed);
  indexer.SetDirective(prArray, true);
  indexer.SetDirective(prDefaultArray, true);
  indexer.SetArrayStr(QStringLiteral("Index: Integer"));
  {
    TModuleEditBatch batch(Jarnex());
    Jarnex().CreateWriteMethod(indexed, &indexer, false);
    EXPECT_EQ(Jarnex().CreateReadMethod(indexed, &indexer, false), nullptr);
  }
  EXPECT_EQ(Lines(), after);
}

// --- model updates --------------------------------------------------------------------------------

TEST_F(JarnexPropertiesTest, AccessorDeclarationsFollowTheProperty) {
  Link(PropSections);
  TClassItem* c = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  struct TCase {
    const char* Name;
    std::function<void(TPropertyItem&)> Setup;
    const char* Getter;
    const char* Setter;
    const char* Field;
  };
  const TCase cases[] = {
      {"plain", [](TPropertyItem&) {}, "function GetSize: Integer;", "procedure SetSize(const Value: Integer);",
       "FSize: Integer;"},
      {"static",
       [](TPropertyItem& P) { P.SetIsStatic(true); },
       "class function GetSize: Integer; static;", "class procedure SetSize(const Value: Integer); static;",
       "FSize: Integer;"},
      {"array",
       [](TPropertyItem& P) {
         // Index parameters come before the value in the setter and are followed by a semicolon:
         // "Row, Col: Integer" gives "(Row, Col: Integer; const Value: Integer)". The state field
         // ignores them and stays a plain Integer.
         P.SetDirective(prArray, true);
         P.SetArrayStr(QStringLiteral("Row, Col: Integer"));
       },
       "function GetSize(Row, Col: Integer): Integer;",
       "procedure SetSize(Row, Col: Integer; const Value: Integer);", "FSize: Integer;"},
      {"multicast",
       [](TPropertyItem& P) { P.SetIsMulticastEvent(true); },
       "procedure add_Size(const Value: Integer);", "procedure remove_Size(const Value: Integer);",
       "FSize: Integer;"},
      // A setter never gets a nameless value parameter: the preferences' name stands in.
      {"nameless",
       [](TPropertyItem& P) { dynamic_cast<TPascalPropertyEditLinks&>(*P.CurrentLinks()).SetWriteParam(QString()); },
       "function GetSize: Integer;", "procedure SetSize(const Value: Integer);", "FSize: Integer;"},
      {"abstract",
       [](TPropertyItem& P) {
         // Each accessor has its own binding. An abstract getter is written as "virtual;
         // abstract", while the setter is just virtual.
         auto& links = dynamic_cast<TPascalPropertyEditLinks&>(*P.CurrentLinks());
         links.SetReadBinding(bkAbstract);
         links.SetWriteBinding(bkVirtual);
       },
       "function GetSize: Integer; virtual; abstract;", "procedure SetSize(const Value: Integer); virtual;",
       "FSize: Integer;"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TPropertyEditInfo property(nullptr);
    property.SetName(QStringLiteral("Size"));
    property.SetDataName(QStringLiteral("Integer"));
    property.SetParentRef(c);
    auto* links = static_cast<TPascalPropertyEditLinks*>(
        property.ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
    // The common starting point, const with the name Value, is set before Setup runs, so that a
    // case can override it, as the nameless one does by clearing the parameter name.
    links->SetConstWriteParam(true);
    links->SetWriteParam(QStringLiteral("Value"));
    tc.Setup(property);
    // Blank items that the update calls fill in. They need the class as parent reference, but as
    // locals they do not become part of the module's text.
    TMethodItem getter;
    TMethodItem setter;
    TFieldItem field;
    for (TCodeItem* item : std::initializer_list<TCodeItem*>{&getter, &setter, &field}) item->SetParentRef(c);
    Jarnex().UpdateReadMethodDecl(&property, &getter);
    Jarnex().UpdateWriteMethodDecl(&property, &setter);
    Jarnex().UpdateStateFieldDecl(&property, &field);
    EXPECT_EQ(getter.GetDeclaration(), QString::fromUtf8(tc.Getter));
    EXPECT_EQ(setter.GetDeclaration(), QString::fromUtf8(tc.Setter));
    EXPECT_EQ(field.GetDeclaration(), QString::fromUtf8(tc.Field));
    // A static field has the same declaration text as an instance field, "FSize: Integer;", so the
    // difference can be seen only in the field kind. PropertyFieldKind, which works from the
    // property alone, has to agree.
    EXPECT_EQ(field.FieldKind(), property.IsStatic() ? fkStatic : fkInstance);
    EXPECT_EQ(TJarnexEditor::PropertyFieldKind(&property), field.FieldKind());
  }
}

TEST_F(JarnexPropertiesTest, AccessMethodVisibility) {
  Link(PropSections);
  TClassItem* c = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  TPreferences* preferences = Preferences(lanPascal);
  preferences->SetAccessVisibility(scStrictPrivate);
  preferences->SetMulticastMethodVisibility(scProtected);

  // The property is published, but its accessors do not take over that visibility; strict private
  // from the preferences applies.
  TPropertyItem plain;
  plain.SetParentRef(c);
  plain.SetVisibility(scPublished);
  EXPECT_EQ(Jarnex().GetAccessMethodVisibility(&plain, true), scStrictPrivate) << "without edit links: the preference";

  TPropertyItem edited;
  edited.SetParentRef(c);
  auto* links =
      static_cast<TPascalPropertyEditLinks*>(edited.ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
  // Two different values show which side is meant: true asks for the read method and false for the
  // write method. Both override the strict private preference.
  links->SetReadVisibility(scPrivate);
  links->SetWriteVisibility(scProtected);
  EXPECT_EQ(Jarnex().GetAccessMethodVisibility(&edited, true), scPrivate);
  EXPECT_EQ(Jarnex().GetAccessMethodVisibility(&edited, false), scProtected);

  TPropertyItem multicast;
  multicast.SetParentRef(c);
  multicast.SetVisibility(scPublished);
  // A multicast event passes its own visibility, published, on to its methods. Once the preference
  // for that is switched off, the multicast visibility protected applies, not the strict private
  // of ordinary accessors.
  multicast.SetIsMulticastEvent(true);
  EXPECT_EQ(Jarnex().GetAccessMethodVisibility(&multicast, true), scPublished);
  preferences->SetMulticastUsesEventVisibility(false);
  EXPECT_EQ(Jarnex().GetAccessMethodVisibility(&multicast, false), scProtected);
}

TEST_F(JarnexPropertiesTest, PropertySnippetMacros) {
  Link(PropSections);
  TClassItem* c = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  TPropertyEditInfo property(nullptr);
  property.SetName(QStringLiteral("Cell"));
  property.SetDataName(QStringLiteral("string"));
  property.SetParentRef(c);
  property.SetDirective(prArray, true);
  // The list has a shared type and a modifier on purpose. For the call parameters types and const
  // are dropped, giving "Row, Col, Sheet"; for the index types the shared one is repeated per
  // name, giving "Integer, Integer, string".
  property.SetArrayStr(QStringLiteral("Row, Col: Integer; const Sheet: string"));
  static_cast<TPascalPropertyEditLinks*>(property.ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()))
      ->SetWriteParam(QStringLiteral("AValue"));
  const QStringList macros = Jarnex().CreatePropertySnippetMacros(&property)->ToStringList();
  // The complete list is compared, so adding, renaming or reordering a macro breaks this test.
  // Cell yields FCell, GetCell and SetCell, and the trimmed class name is TFoo without its T.
  EXPECT_EQ(macros, (QStringList{QStringLiteral("Classname=TFoo"), QStringLiteral("TrimmedClassName=Foo"),
                                 QStringLiteral("PropertyName=Cell"), QStringLiteral("PropertyType=string"),
                                 QStringLiteral("FieldName=FCell"), QStringLiteral("GetterName=GetCell"),
                                 QStringLiteral("SetterName=SetCell"), QStringLiteral("WriteParam=AValue"),
                                 QStringLiteral("PropIndexCallParams=Row, Col, Sheet"),
                                 QStringLiteral("PropIndexType=Integer, Integer, string")}));
}

}  // namespace jarnex_properties
}  // namespace kyx::test
