// The class member editor's edits through the entity dialogs: fields, methods, properties with
// their access members, classes, procedural types and resolution clauses, each with its dialog
// scripted; the designer guards; and the model write-back helpers.
#include "Editing/EditResults.h"
#include "Editing/EditingOptions.h"
#include "Editing/EventInfos.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/Dictionaries.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <optional>

namespace kyx::test {
namespace jarnex_edit {

// These tests put one scripted dialog edit, or a direct write-back call, through the member editor
// and check the text that comes out. A test first queues what the dialog does and how questions
// are answered, then runs the command, because the dialog and the questions take their scripts
// while the command runs. Larger results are compared with a golden case through RunGolden; small
// ones are looked up in the lines of the link's buffer. The constants name the Pascal units used
// as input.
const QString EditMembers = QStringLiteral("changes/members.pas");
const QString EditChanges = QStringLiteral("changes/changes.pas");
const QString EditLonely = QStringLiteral("changes/lonely.pas");
// The tests on this unit pair it with FormDesigner, so TForm1, Button1 and Button1Click must keep
// their names both in the unit and in that helper.
const QString EditForm = QStringLiteral("designer/form1.pas");
const QString EditStateful = QStringLiteral("changes/stateful.pas");
const QString EditEdges = QStringLiteral("changes/edges.pas");

// The fixture's helpers fall into three groups: EditTarget finds an item in the parsed unit,
// ScriptDialog and ScriptProperty queue the dialog's work, and EditCase joins both into a golden
// case. Tests that need more wrap the Script or Command that EditCase has filled in, or set
// Options and Verify themselves.
class JarnexEditTest : public JarnexMemberEditorTest {
protected:
  // The snippet stores are emptied on both sides of a test, so that a snippet such as Notify or
  // Answer is known only to the test that adds it.
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    ResetSnippetStores();
  }
  // The base class is torn down first, so the test's snippets are still in the stores while that
  // happens.
  void TearDown() override {
    JarnexMemberEditorTest::TearDown();
    ResetSnippetStores();
  }

  // The member Name of the type TypeName in the link's newest parse (the type itself for an
  // empty Name); fails the test when there is none.
  TCodeItem* EditTarget(const QString& TypeName, const QString& Name = QString()) const {
    // ADD_FAILURE is used because the ASSERT macros cannot return a value from a function like
    // this one. The test goes on after it, so callers must still check for nullptr before they use
    // the result.
    TCodeItem* type = FindItem(TypeName);
    if (!type) {
      ADD_FAILURE() << "no type " << TypeName.toStdString();
      return nullptr;
    }
    if (Name.isEmpty()) return type;
    // Only direct children are searched, and the comparison is case-sensitive. The first match
    // wins, so of two overloads with one name only the first can be reached this way. A resolution
    // clause is found under its qualified name, as in "IWork.Run".
    for (int i = 0; i < type->ChildCount(); ++i)
      if (type->Children(i)->Name() == Name) return type->Children(i);
    ADD_FAILURE() << "no member " << Name.toStdString();
    return nullptr;
  }

  // The dialog of editor type EditorType runs once and does what Change says to the working
  // copy (T is the class the copy is edited as).
  template <class T>
  static void ScriptDialog(uint16_t EditorType, std::function<void(T&)> Change) {
    // Change is captured by value because the dialog runs later, when this function has returned.
    // The cast to a reference throws std::bad_cast if the working copy is not a T, so a script for
    // the wrong class cannot pass unnoticed. Returning true accepts the dialog; false would cancel
    // it.
    TEditorScripts::Add(EditorType, [Change](TEditable& Part) {
      Change(dynamic_cast<T&>(Part));
      return true;
    });
  }

  // The property dialog: the links of the working copy are the edit links it shows.
  static void ScriptProperty(std::function<void(TPropertyItem&, TPascalPropertyEditLinks&)> Change) {
    // The links are cast as a pointer, so links of another class give a readable failure and not
    // an exception. Change is then skipped, and the dialog is still accepted with the copy as it
    // was. Events come through here too, since they use the property dialog.
    TEditorScripts::Add(etPropertyItem, [Change](TEditable& Part) {
      auto& property = dynamic_cast<TPropertyItem&>(Part);
      auto* links = dynamic_cast<TPascalPropertyEditLinks*>(property.CurrentLinks());
      EXPECT_NE(links, nullptr) << "the property dialog works on edit links";
      if (links) Change(property, *links);
      return true;
    });
  }

  // A golden case editing the member Name of TypeName (the type for an empty Name).
  TGoldenCase EditCase(const QString& CaseName, const QString& TypeName, const QString& Name,
                       std::function<void()> Script) {
    // The target is looked up inside Command and not while the case is built, because the item has
    // to come from the parse of the link that RunGolden passes in. The ASSERT there leaves only
    // the lambda, which is enough to keep EditItem from getting a null item.
    TGoldenCase golden;
    golden.Name = CaseName;
    // The answerer is ignored here, as most edits raise no question. A test that expects one wraps
    // this Script and queues its answer after calling it.
    golden.Script = [Script](TScriptedAnswerer&) { Script(); };
    golden.Command = [this, TypeName, Name](TTextModuleLink& L) {
      TCodeItem* target = EditTarget(TypeName, Name);
      ASSERT_NE(target, nullptr);
      L.Editor()->EditItem(target);
    };
    return golden;
  }

  // The form designer of form1.pas: Button1 is a component and Button1Click a known handler.
  static TFakeDesignerInterface* FormDesigner(TTextModuleLink& L) {
    // The designer belongs to the link. It is returned so that callers can go on to set its
    // capabilities or add wiring to the same object the editor asks.
    TFakeDesignerInterface* designer = L.Designer();
    designer->SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
    designer->AddComponent(QStringLiteral("Button1"), QStringLiteral("TButton"), true);
    designer->AddEventHandler(QStringLiteral("Button1Click"));
    return designer;
  }

  // The lines written for the edit result's members.
  static QStringList ResultLines(TTextModuleLink& L) {
    QStringList lines;
    // MemberLines holds line indexes into the buffer, so the text read here is the text after the
    // edit. The lines are trimmed to leave indentation out of the comparison, but their order is
    // kept and counts.
    const TIntList& members = *L.Editor()->EditResult()->MemberLines();
    for (int i = 0; i < members.Count(); ++i) lines << L.Buffer()->Strings(members.Values(i)).trimmed();
    return lines;
  }

  // The message of the EKvToolsException the command raises; empty when none.
  static QString EditRefusal(const std::function<void()>& Command) {
    // Only EKvToolsException is turned into text. An exception of another type passes through and
    // fails the test, so a different kind of refusal is not mistaken for the expected one.
    try {
      Command();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }
};

// --- fields ----------------------------------------------------------------------------------------

TEST_F(JarnexEditTest, AFieldOfAnotherKindMovesLikeAVisibilityChange) {
  // Only the kind changes: the field goes into a class var section of its visibility, with its
  // doc line and the comment behind its code.
  TGoldenCase golden = EditCase(QStringLiteral("fieldkind"), QStringLiteral("TStore"), QStringLiteral("FAlpha"), [] {
    ScriptDialog<TFieldItem>(etFieldItem, [](TFieldItem& F) { F.SetFieldKind(fkStatic); });
  });
  // The result lists one line, the field's own. The doc line that moves with it is part of the
  // golden text but is not counted as a member line.
  golden.Verify = [](TTextModuleLink& L) {
    EXPECT_EQ(ResultLines(L), QStringList{QStringLiteral("FAlpha: Integer; // alpha")});
  };
  EXPECT_TRUE(RunGolden(EditMembers, golden));
}

// Each row is a separate run on the same field, FAlpha of TStore. The row's name serves both as
// the trace and as the name of the golden case, so renaming a row means renaming its golden as
// well.
TEST_F(JarnexEditTest, FieldEdits) {
  struct TCase {
    const char* Name;
    std::function<void(TFieldItem&)> Change;
  };
  const TCase cases[] = {
      // A new visibility: the public part gets the field with its doc line and comment.
      {"fieldvis", [](TFieldItem& F) { F.SetVisibility(scPublic); }},
      // Name and type in place; the comment behind stays, and the methods follow the rename.
      {"fieldrename",
       [](TFieldItem& F) {
         F.SetName(QStringLiteral("FBeta"));
         F.SetDataName(QStringLiteral("Int64"));
       }},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // The function is copied into a local so that the closure owns it and does not refer to the
    // loop's row.
    std::function<void(TFieldItem&)> change = tc.Change;
    EXPECT_TRUE(RunGolden(EditMembers, EditCase(QString::fromUtf8(tc.Name), QStringLiteral("TStore"),
                                                QStringLiteral("FAlpha"),
                                                [change] { ScriptDialog<TFieldItem>(etFieldItem, change); })));
  }
}

// --- methods ---------------------------------------------------------------------------------------

TEST_F(JarnexEditTest, AMethodMovesToItsNewVisibilityAndItsRenamedParameterFollowsInTheBody) {
  TGoldenCase golden = EditCase(QStringLiteral("methodvis"), QStringLiteral("TStore"), QStringLiteral("Recount"), [] {
    ScriptDialog<TMethodInfoItem>(etMethodItem, [](TMethodInfoItem& M) {
      M.SetVisibility(scPublic);
      M.SetParameters(QStringLiteral("B: Integer"));
      // The old name is the key and the new name the value. SetParameters only supplies the new
      // list, "B: Integer"; this entry is what says that B is the former A and not a new
      // parameter, and it shows up in the question below as "A => B".
      M.RenamedParams()->AddNameValue(QStringLiteral("A"), QStringLiteral("B"));
    });
  });
  // The init capture copies the earlier Script before the assignment replaces it, so the wrapper
  // calls the original and not itself. The dialog's work is queued first, then the answer to the
  // question about the parameter. The same pattern is used wherever a golden case needs an answer.
  golden.Script = [script = golden.Script](TScriptedAnswerer& A) {
    script(A);
    A.Answer(QStringLiteral("Rename Parameters:\r\nA => B"), mrYes);
  };
  golden.Verify = [](TTextModuleLink& L) {
    EXPECT_EQ(ResultLines(L), QStringList{QStringLiteral("procedure Recount(B: Integer);")});
  };
  EXPECT_TRUE(RunGolden(EditMembers, golden));
}

// Changed starts out abstract, so there is no implementation to carry over and the edit has to
// write one. TMethodItem is enough for this flag; scripts that need RenamedParams, a snippet or
// MarkOverload ask for TMethodInfoItem.
TEST_F(JarnexEditTest, ClearingAbstractWritesADefaultBody) {
  EXPECT_TRUE(RunGolden(EditMembers, EditCase(QStringLiteral("concrete"), QStringLiteral("TStore"),
                                              QStringLiteral("Changed"), [] {
                                                ScriptDialog<TMethodItem>(
                                                    etMethodItem, [](TMethodItem& M) { M.SetIsAbstract(false); });
                                              })));
}

TEST_F(JarnexEditTest, AnAbstractMethodLosesItsImplementationOrHasItCommentedOut) {
  // Both answers are played through, each with its own golden: Yes ends in "abstract", where the
  // implementation is gone, and No in "abstractkept", where it stays as a comment.
  for (const bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "removed" : "commented out");
    TGoldenCase golden = EditCase(QString::fromUtf8(remove ? "abstract" : "abstractkept"), QStringLiteral("TStore"),
                                  QStringLiteral("Recount"), [] {
                                    ScriptDialog<TMethodItem>(etMethodItem, [](TMethodItem& M) { M.SetIsAbstract(true); });
                                  });
    // The question contains the method's name, so it has to change along with the member given to
    // EditCase above.
    golden.Script = [script = golden.Script, remove](TScriptedAnswerer& A) {
      script(A);
      A.Answer(QStringLiteral("Remove method Recount implementation?"), remove ? mrYes : mrNo);
    };
    EXPECT_TRUE(RunGolden(EditMembers, golden));
  }
}

TEST_F(JarnexEditTest, TheBodySnippetChosenInTheDialogGoesBeforeTheClosingLine) {
  // The snippet must be in the store before the command runs, because the dialog script passes on
  // only its name. The text "Changed;" reaches the body through the lookup of "Notify".
  AddPascalSnippet(QStringLiteral("method-implementation"), QStringLiteral("Notify"),
                                        QStringLiteral("Changed;"));
  EXPECT_TRUE(RunGolden(EditMembers, EditCase(QStringLiteral("snippet"), QStringLiteral("TStore"),
                                              QStringLiteral("Recount"), [] {
                                                ScriptDialog<TMethodInfoItem>(etMethodItem, [](TMethodInfoItem& M) {
                                                  M.SetImplementationSnippet(QStringLiteral("Notify"));
                                                });
                                              })));
}

// --- properties ------------------------------------------------------------------------------------

TEST_F(JarnexEditTest, PropertyEdits) {
  // One registration serves the whole table, though only the "readsnippet" row picks the snippet
  // by its name, "Answer".
  AddPascalSnippet(PropertyGetterSnippetType(), QStringLiteral("Answer"),
                                        QStringLiteral("Result := 42;"));
  struct TCase {
    const char* Name;
    const char* Property;
    // Change gets two objects because the settings are split between them: name, specifiers,
    // visibility and index parameters are set on the property, while access kinds, snippets and
    // the state field switch are set on the links.
    std::function<void(TPropertyItem&, TPascalPropertyEditLinks&)> Change;
  };
  const TCase cases[] = {
      // The getter, the setter and the state field follow the new name, in the declarations
      // and in the code.
      {"total", "Count",
       [](TPropertyItem& P, TPascalPropertyEditLinks&) {
         // The script sets the name and both specifiers but says nothing of the state field. That
         // one has to follow from the property's new name, which is why it turns up as FTotal in
         // the next test.
         P.SetName(QStringLiteral("Total"));
         P.SetReadSpec(QStringLiteral("GetTotal"));
         P.SetWriteSpec(QStringLiteral("SetTotal"));
       }},
      // A getter snippet replaces the getter's statements; the setter stays as it is.
      {"readsnippet", "Count",
       [](TPropertyItem&, TPascalPropertyEditLinks& Links) { Links.SetReadSnippet(QStringLiteral("Answer")); }},
      {"propvis", "Count", [](TPropertyItem& P, TPascalPropertyEditLinks&) { P.SetVisibility(scProtected); }},
      // The single index parameter renamed: replaced in the getter's and the setter's code.
      {"indexer", "Items",
       [](TPropertyItem& P, TPascalPropertyEditLinks&) { P.SetArrayStr(QStringLiteral("Idx: Integer")); }},
      // One parameter becomes two: the headings change, the code is left as it is.
      {"indexertwo", "Items",
       [](TPropertyItem& P, TPascalPropertyEditLinks&) { P.SetArrayStr(QStringLiteral("Idx: Integer; Sub: Integer")); }},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    auto change = tc.Change;
    EXPECT_TRUE(RunGolden(EditMembers, EditCase(QString::fromUtf8(tc.Name), QStringLiteral("TStore"),
                                                QString::fromUtf8(tc.Property), [change] { ScriptProperty(change); })));
  }
}

// This is the edit of the "total" row above and shares its golden. What it adds is the list of
// member lines in the edit result, whose order is part of the check.
TEST_F(JarnexEditTest, APropertyEditResultListsItsAccessMembersAndItself) {
  TGoldenCase golden = EditCase(QStringLiteral("total"), QStringLiteral("TStore"), QStringLiteral("Count"), [] {
    ScriptProperty([](TPropertyItem& P, TPascalPropertyEditLinks&) {
      P.SetName(QStringLiteral("Total"));
      P.SetReadSpec(QStringLiteral("GetTotal"));
      P.SetWriteSpec(QStringLiteral("SetTotal"));
    });
  });
  golden.Verify = [](TTextModuleLink& L) {
    // Setter, getter, state field, then the property.
    EXPECT_EQ(ResultLines(L), (QStringList{QStringLiteral("procedure SetTotal(const Value: Integer);"),
                                           QStringLiteral("function GetTotal: Integer;"),
                                           QStringLiteral("FTotal: Integer;"),
                                           QStringLiteral("property Total: Integer read GetTotal write SetTotal;")}));
  };
  EXPECT_TRUE(RunGolden(EditMembers, golden));
}

// Count writes by SetCount, whose body holds code; the dialog makes it write FCount.
TEST_F(JarnexEditTest, ASetterThePropertyNoLongerUsesIsDeletedAsTheAccessMethodModeSays) {
  // The line break in this message is a lone \r, unlike the \r\n in the question about renamed
  // parameters. Both are written here just as the scripted answers expect them.
  const QString question = QStringLiteral("Property access method SetCount still contains code.\rDelete method?");
  struct TCase {
    const char* Name;
    TAccessMethodDelMode Mode;                     // before the edit
    std::optional<TModalResult> Answer;            // none: no question
    bool Checked;                                  // the box that stops the question
    const char* Golden;
    TAccessMethodDelMode Stored;                   // after the edit
  };
  // The golden depends only on whether the setter goes: "byfield" without SetCount, "byfieldkept"
  // with it. The stored mode changes only when the box is ticked, and then it takes over the
  // answer: Yes turns dmAsk into dmDelete, No turns it into dmLeave. The last two rows start with
  // a fixed mode, so there is no question and the mode stays.
  const TCase cases[] = {
      {"asked, yes", dmAsk, mrYes, false, "byfield", dmAsk},
      {"asked, yes, box ticked", dmAsk, mrYes, true, "byfield", dmDelete},
      {"asked, no", dmAsk, mrNo, false, "byfieldkept", dmAsk},
      {"asked, no, box ticked", dmAsk, mrNo, true, "byfieldkept", dmLeave},
      {"left", dmLeave, std::nullopt, false, "byfieldkept", dmLeave},
      {"deleted", dmDelete, std::nullopt, false, "byfield", dmDelete},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden = EditCase(QString::fromUtf8(tc.Golden), QStringLiteral("TStore"), QStringLiteral("Count"), [] {
      ScriptProperty([](TPropertyItem& P, TPascalPropertyEditLinks& Links) {
        // The target's name and the kind of access are separate settings, one on the property and
        // one on the links, and going from a method to a field takes both. It is the changed name
        // that leaves SetCount unused; the test after this one changes the kind alone, and the
        // setter stays.
        P.SetWriteSpec(QStringLiteral("FCount"));
        Links.SetWriteAccess(rwField);
      });
    });
    const TAccessMethodDelMode mode = tc.Mode;
    // The mode is set on the options of the editor that runs the command, and Verify reads it back
    // from that editor once the edit is done.
    golden.Options = [mode](TModuleEditorOptions& Options) { Options.SetAccessMethodDelMode(mode); };
    golden.Script = [script = golden.Script, answer = tc.Answer, checked = tc.Checked, question](TScriptedAnswerer& A) {
      script(A);
      // An answer is queued only for the dmAsk rows. With dmLeave and dmDelete the edit is
      // expected to decide by itself, so nothing is prepared for a question.
      if (answer) A.Answer(TScriptedAnswer{question, mtConfirmation, *answer, checked, std::nullopt, {}, std::nullopt});
    };
    const TAccessMethodDelMode stored = tc.Stored;
    golden.Verify = [stored](TTextModuleLink& L) { EXPECT_EQ(L.Editor()->Options()->AccessMethodDelMode(), stored); };
    EXPECT_TRUE(RunGolden(EditMembers, golden));
  }
}

TEST_F(JarnexEditTest, ASetterTheNewWriteSpecifierStillNamesStays) {
  // Written through a custom access that still names SetCount: nothing is asked or deleted.
  TTextModuleLink& link = Link(EditMembers);
  // The edit works on this same buffer, so the text has to be copied before the command for the
  // comparison afterwards.
  const QStringList before = link.Buffer()->ToStringList();
  ScriptProperty([](TPropertyItem&, TPascalPropertyEditLinks& Links) { Links.SetWriteAccess(rwCustom); });
  TCodeItem* property = EditTarget(QStringLiteral("TStore"), QStringLiteral("Count"));
  ASSERT_NE(property, nullptr);
  link.Editor()->EditItem(property);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  // The messages are checked as well, because unchanged text alone would not show whether the user
  // had been asked something on the way.
  EXPECT_TRUE(Answerer().Messages().isEmpty()) << Answerer().Messages().join(u'\n').toStdString();
}

TEST_F(JarnexEditTest, TheStateFieldAndTheAccessMethodsFollowTheProperty) {
  struct TCase {
    const char* Name;
    const char* Property;
    bool RenameFieldInMethods;
    std::function<void(TPropertyItem&, TPascalPropertyEditLinks&)> Change;
  };
  const TCase cases[] = {
      // A class property: the state field moves into a class var section with its doc line and
      // its comment; the accessors become static class methods.
      {"static", "Level", true, [](TPropertyItem& P, TPascalPropertyEditLinks&) { P.SetIsStatic(true); }},
      // From field to methods without a state field: getter and setter are written with default
      // bodies and the field goes.
      {"methods", "Mark", true,
       [](TPropertyItem& P, TPascalPropertyEditLinks& Links) {
         // Going from field to methods takes a new name and a new access kind for reading and for
         // writing. The last call then settles that no field is kept behind the new methods.
         P.SetReadSpec(QStringLiteral("GetMark"));
         P.SetWriteSpec(QStringLiteral("SetMark"));
         Links.SetReadAccess(rwMethod);
         Links.SetWriteAccess(rwMethod);
         Links.SetHasStateField(false);
       }},
      // With the field renamed only in the access methods, Reset keeps the old name.
      {"height", "Level", false,
       [](TPropertyItem& P, TPascalPropertyEditLinks&) {
         P.SetName(QStringLiteral("Height"));
         P.SetReadSpec(QStringLiteral("GetHeight"));
         P.SetWriteSpec(QStringLiteral("SetHeight"));
       }},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    auto change = tc.Change;
    const bool inMethods = tc.RenameFieldInMethods;
    TGoldenCase golden = EditCase(QString::fromUtf8(tc.Name), QStringLiteral("TMeter"), QString::fromUtf8(tc.Property),
                                  [change, inMethods] {
                                    // The option is set in the script step, which runs before the
                                    // command, so it is already in force when the edit renames the
                                    // field.
                                    KyxRedivedErivivoOptions()->SetRenameFieldInMethods(inMethods);
                                    ScriptProperty(change);
                                  });
    EXPECT_TRUE(RunGolden(EditStateful, golden));
    // This option is not tied to a link or a golden case, so it is put back after each row;
    // otherwise the false of the "height" row would carry over into later tests. EXPECT_TRUE does
    // not leave the loop, so the reset is also reached after a golden mismatch.
    ResetKyxRedivedErivivoOptions();
  }
}

TEST_F(JarnexEditTest, APropertyWithoutAccessGetsTheProposedAccessMembersWhenTheUserAgrees) {
  // Flag has neither a read nor a write specifier, which is what brings up the question about
  // accessor defaults.
  const QStringList unit{QStringLiteral("unit flags;"), QStringLiteral("interface"), QStringLiteral("type"),
                         QStringLiteral("  TFlags = class"), QStringLiteral("  public"),
                         QStringLiteral("    property Flag: Boolean;"), QStringLiteral("  end;"),
                         QStringLiteral("implementation"), QStringLiteral("end.")};
  for (const bool agreed : {true, false}) {
    SCOPED_TRACE(agreed ? "agreed" : "declined");
    TTextModuleLink& link = LinkText(unit);
    link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
    TPreferences* preferences = Preferences(lanPascal);
    // These defaults are what the proposal is made of: with rwField for both directions, the
    // dialog is expected to open with field access when the user agrees.
    preferences->SetDefaultReadAccess(rwField);
    preferences->SetDefaultWriteAccess(rwField);
    // The question comes before the dialog, so the script further down already sees the outcome:
    // rwField after Yes, rwNone after No.
    Answerer().Answer(QStringLiteral("Property Completion: Suggest accessor defaults for Flag?"), agreed ? mrYes : mrNo);
    // The script captures this by reference, which works because the dialog runs inside EditItem,
    // while the variable is still in scope.
    TRWAccessEx proposed = rwNone;
    // The dialog shows the proposal and writes the specifiers it stands for.
    ScriptProperty([&proposed](TPropertyItem& P, TPascalPropertyEditLinks& Links) {
      proposed = Links.ReadAccess();
      // After No the specifiers are left alone, so the accepted dialog adds no access to the
      // property.
      if (proposed == rwField) {
        P.SetReadSpec(QStringLiteral("FFlag"));
        P.SetWriteSpec(QStringLiteral("FFlag"));
      }
    });
    TCodeItem* property = EditTarget(QStringLiteral("TFlags"), QStringLiteral("Flag"));
    ASSERT_NE(property, nullptr);
    link.Editor()->EditItem(property);
    const QStringList lines = link.Buffer()->ToStringList();
    EXPECT_EQ(proposed, agreed ? rwField : rwNone);
    // Comparing with agreed covers both rounds: the line must be there after Yes and absent after
    // No. The lines are matched whole, including the four spaces in front of a class member.
    EXPECT_EQ(lines.contains(QStringLiteral("    FFlag: Boolean;")), agreed) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.contains(QStringLiteral("    property Flag: Boolean read FFlag write FFlag;")), agreed);
  }
}

TEST_F(JarnexEditTest, MarkOverloadMarksTheOtherMethodsOfTheName) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit loads;"), QStringLiteral("interface"), QStringLiteral("type"),
                                    QStringLiteral("  TLoader = class"), QStringLiteral("  public"),
                                    QStringLiteral("    procedure Load;"), QStringLiteral("    procedure Load(const Name: string);"),
                                    QStringLiteral("  end;"), QStringLiteral("implementation"),
                                    QStringLiteral("procedure TLoader.Load;"), QStringLiteral("begin"),
                                    QStringLiteral("end;"), QString(),
                                    QStringLiteral("procedure TLoader.Load(const Name: string);"),
                                    QStringLiteral("begin"), QStringLiteral("end;"), QString(), QStringLiteral("end.")});
  link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
  ScriptDialog<TMethodInfoItem>(etMethodItem, [](TMethodInfoItem& M) {
    // The first flag concerns the method in the dialog; the second extends the directive to the
    // other methods of the same name. Without it there would be no request to touch the second
    // Load.
    M.SetIsOverload(true);
    M.SetMarkOverload(true);
  });
  TClassItem* c = ClassNamed(QStringLiteral("TLoader"));
  ASSERT_NE(c, nullptr);
  TCodeItem* first = nullptr;
  // Both methods are named Load, so the loop stops at the first. The checks below do not depend on
  // which one it is, since both declarations must end up with the directive.
  for (int i = 0; i < c->ChildCount() && !first; ++i)
    if (c->Children(i)->Name() == QStringLiteral("Load")) first = c->Children(i);
  ASSERT_NE(first, nullptr);
  link.Editor()->EditItem(first);
  const QStringList lines = link.Buffer()->ToStringList();
  EXPECT_TRUE(lines.contains(QStringLiteral("    procedure Load; overload;"))) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("    procedure Load(const Name: string); overload;")));
}

TEST_F(JarnexEditTest, AnEventIsEditedAsAPlainEventWithItsField) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit events;"), QStringLiteral("interface"),
                                    QStringLiteral("uses Classes;"), QStringLiteral("type"),
                                    QStringLiteral("  TButtonish = class"), QStringLiteral("  private"),
                                    QStringLiteral("    FOnChange: TNotifyEvent;"), QStringLiteral("  published"),
                                    QStringLiteral("    property OnChange: TNotifyEvent read FOnChange write FOnChange;"),
                                    QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("end.")});
  link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
  TCodeItem* event = EditTarget(QStringLiteral("TButtonish"), QStringLiteral("OnChange"));
  ASSERT_NE(event, nullptr);
  // The rest of the test only makes sense if the parser took the TNotifyEvent property for an
  // event, so another kind stops it here.
  ASSERT_EQ(event->Kind(), ckEvent);
  // The empty start value differs from the expected class name, so a dialog that never ran shows
  // up as a mismatch.
  const char* copyClass = "";
  ScriptProperty([&copyClass](TPropertyItem& P, TPascalPropertyEditLinks&) {
    copyClass = P.ClassName();
    P.SetName(QStringLiteral("OnUpdate"));
    P.SetReadSpec(QStringLiteral("FOnUpdate"));
    P.SetWriteSpec(QStringLiteral("FOnUpdate"));
  });
  link.Editor()->EditItem(event);
  EXPECT_STREQ(copyClass, "TEventItem");
  const QStringList lines = link.Buffer()->ToStringList();
  EXPECT_TRUE(lines.contains(QStringLiteral("    FOnUpdate: TNotifyEvent;"))) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("    property OnUpdate: TNotifyEvent read FOnUpdate write FOnUpdate;")));
}

// --- classes ---------------------------------------------------------------------------------------

TEST_F(JarnexEditTest, TheOnlyClassUnderItsTypeMovesToTheImplementationAndTakesTheTypeAlong) {
  TGoldenCase golden = EditCase(QStringLiteral("private"), QStringLiteral("TLonely"), QString(), [] {
    // For a class at unit level the visibility picks the section of the unit: scPrivate means the
    // implementation.
    ScriptDialog<TClassItem>(etClassItem, [](TClassItem& C) { C.SetVisibility(scPrivate); });
  });
  golden.Verify = [](TTextModuleLink& L) {
    // The explorer shows the first moved line: the class's comment below the new "type".
    const TEditResult* result = L.Editor()->EditResult();
    ASSERT_GE(result->ContentsLine(), 1);
    EXPECT_EQ(L.Buffer()->Strings(result->ContentsLine()), QStringLiteral("  { stands alone }"));
    EXPECT_EQ(L.Buffer()->Strings(result->ContentsLine() - 1), QStringLiteral("type"));
    EXPECT_EQ(result->EditorFocusLine(), result->ContentsLine());
    EXPECT_EQ(result->EditorTopLine(), result->ContentsLine() - 2);
  };
  EXPECT_TRUE(RunGolden(EditLonely, golden));
}

TEST_F(JarnexEditTest, ClassEdits) {
  struct TCase {
    const char* Name;
    std::function<void(TClassItem&)> Change;
  };
  const TCase cases[] = {
      // Another type stays under the "type" the class leaves.
      {"shelf", [](TClassItem& C) { C.SetVisibility(scPrivate); }},
      // A class in full form carries its hint directives on its closing line.
      {"deprecated", [](TClassItem& C) { C.SetHintDirectives(THintDirectives{hdDeprecated}); }},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    auto change = tc.Change;
    EXPECT_TRUE(RunGolden(EditChanges, EditCase(QString::fromUtf8(tc.Name), QStringLiteral("TShelf"), QString(),
                                                [change] { ScriptDialog<TClassItem>(etClassItem, change); })));
  }
}

// The rows cover different kinds of item, so each brings its own editor type and casts the working
// copy itself. The "undeclared" row accepts the dialog without changing anything: there the edit
// alone is enough to write the declaration.
TEST_F(JarnexEditTest, EditsOfNestedShortAndUndeclaredItemsAndResolutionClauses) {
  struct TCase {
    const char* Name;
    const char* Type;
    const char* Member;
    uint16_t EditorType;
    std::function<void(TEditable&)> Change;
    const char* Question;  // answered No; empty: none
  };
  const TCase cases[] = {
      // A nested class keeps its visibility and gets no forward declaration, whatever the
      // dialog says; its new name is written.
      {"inner", "TOuter", "TInner", etClassItem,
       [](TEditable& P) {
         auto& c = dynamic_cast<TClassItem&>(P);
         c.SetVisibility(scPrivate);
         c.SetName(QStringLiteral("TCore"));
         c.SetForwardDecl(true);
       },
       ""},
      {"forward", "TWorker", "", etClassItem, [](TEditable& P) { dynamic_cast<TClassItem&>(P).SetForwardDecl(true); }, ""},
      // A class in short form takes the directive and is written in full form.
      {"short", "TShort", "", etClassItem,
       [](TEditable& P) { dynamic_cast<TClassItem&>(P).SetHintDirectives(THintDirectives{hdDeprecated}); }, ""},
      // A renamed class in short form is written in full form (its heading has no ";").
      {"shortrenamed", "TShort", "", etClassItem,
       [](TEditable& P) { dynamic_cast<TClassItem&>(P).SetName(QStringLiteral("TBrief")); }, ""},
      // Known only by its implementation: the method gets a private declaration.
      {"undeclared", "TWorker", "Undeclared", etMethodItem, [](TEditable&) {}, ""},
      {"clause", "TWorker", "IWork.Run", etResClauseItem,
       [](TEditable& P) { dynamic_cast<TResClauseItem&>(P).SetImplMethod(QStringLiteral("Go")); }, ""},
      // A clause naming a method the class lacks offers to write it.
      {"clausenew", "TWorker", "IWork.Run", etResClauseItem,
       [](TEditable& P) { dynamic_cast<TResClauseItem&>(P).SetImplMethod(QStringLiteral("DoWork")); },
       "Implementing method \"DoWork\" not found.\rCreate it?"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    const uint16_t editorType = tc.EditorType;
    auto change = tc.Change;
    TGoldenCase golden = EditCase(QString::fromUtf8(tc.Name), QString::fromUtf8(tc.Type), QString::fromUtf8(tc.Member),
                                  [editorType, change] {
                                    // The script is added directly because the editor type comes
                                    // from the row at run time, while ScriptDialog needs the
                                    // item's class as a template argument.
                                    TEditorScripts::Add(editorType, [change](TEditable& Part) {
                                      change(Part);
                                      return true;
                                    });
                                  });
    golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
    // This tests the first character, so a row with an empty string keeps the plain script and
    // gets no answer. The pointer itself must not be null.
    if (*tc.Question)
      golden.Script = [script = golden.Script, question = QString::fromUtf8(tc.Question)](TScriptedAnswerer& A) {
        script(A);
        A.Answer(question, mrNo);
      };
    EXPECT_TRUE(RunGolden(EditEdges, golden));
  }
}

TEST_F(JarnexEditTest, AnImplementationIsEditedThroughItsDeclaration) {
  TTextModuleLink& link = Link(EditEdges);
  TCodeItem* declaration = EditTarget(QStringLiteral("TWorker"), QStringLiteral("Go"));
  ASSERT_NE(declaration, nullptr);
  auto* method = dynamic_cast<TMethodItem*>(declaration);
  ASSERT_NE(method, nullptr);
  // Go needs both a declaration and an implementation in the unit, as the implementation is what
  // goes into the editor below.
  ASSERT_NE(method->Impl(), nullptr);
  ScriptDialog<TMethodItem>(etMethodItem, [](TMethodItem& M) { M.SetName(QStringLiteral("Walk")); });
  link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
  // The implementation is passed in, yet both headings must carry the new name afterwards: the
  // declaration in the class and the qualified heading, "procedure TWorker.Walk;".
  link.Editor()->EditItem(method->Impl());
  const QStringList lines = link.Buffer()->ToStringList();
  EXPECT_TRUE(lines.contains(QStringLiteral("    procedure Walk;")));
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure TWorker.Walk;")));
}

// --- procedural types ------------------------------------------------------------------------------

TEST_F(JarnexEditTest, ARenamedProceduralTypeIsRenamedInTheUnitAndSelectsTheModule) {
  TGoldenCase golden = EditCase(QStringLiteral("delegate"), QStringLiteral("TStoreEvent"), QString(), [] {
    ScriptDialog<TDelegateItem>(etDelegateItem, [](TDelegateItem& D) { D.SetName(QStringLiteral("TStoreNotify")); });
  });
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  // The result names only the declaration under its new name. Whether the other uses of the type
  // in the unit were renamed too is left to the comparison with the golden text.
  golden.Verify = [](TTextModuleLink& L) {
    EXPECT_EQ(ResultLines(L), QStringList{QStringLiteral("TStoreNotify = procedure(Sender: TObject) of object;")});
  };
  EXPECT_TRUE(RunGolden(EditMembers, golden));
}

TEST_F(JarnexEditTest, TheOnlyProceduralTypeUnderItsTypeTakesTheTypeAlongToTheImplementation) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit ticks;"), QString(), QStringLiteral("interface"), QString(),
                                    QStringLiteral("type"), QStringLiteral("  TTick = procedure of object;"), QString(),
                                    QStringLiteral("implementation"), QString(), QStringLiteral("end.")});
  link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
  ScriptDialog<TDelegateItem>(etDelegateItem, [](TDelegateItem& D) { D.SetVisibility(scPrivate); });
  TCodeItem* tick = EditTarget(QStringLiteral("TTick"));
  ASSERT_NE(tick, nullptr);
  link.Editor()->EditItem(tick);
  // The whole text is compared because the blank lines count as well. Both versions have ten
  // lines: "type" and TTick move from the fifth and sixth place to the seventh and eighth, one
  // blank line goes with them, and a single blank line remains between "interface" and
  // "implementation".
  EXPECT_EQ(link.Buffer()->ToStringList(),
            (QStringList{QStringLiteral("unit ticks;"), QString(), QStringLiteral("interface"), QString(),
                         QStringLiteral("implementation"), QString(), QStringLiteral("type"),
                         QStringLiteral("  TTick = procedure of object;"), QString(), QStringLiteral("end.")}));
}

// --- whatever the item, an unchanged or cancelled dialog leaves the text as it was ----------------

TEST_F(JarnexEditTest, UnchangedAndCancelledDialogsLeaveTheTextAsItWas) {
  struct TCase {
    const char* Type;
    const char* Name;
    uint16_t EditorType;
  };
  const TCase cases[] = {{"TStore", "FAlpha", etFieldItem},     {"TStore", "Recount", etMethodItem},
                         {"TStore", "Changed", etMethodItem},   {"TStore", "Count", etPropertyItem},
                         {"TStore", "Items", etPropertyItem},   {"TStore", "", etClassItem},
                         {"TStoreEvent", "", etDelegateItem}};
  // Accepting and cancelling are both tried on each item. An accepted dialog without changes is
  // the harder case, since the editor may go on to write and must still arrive at the same text.
  for (const bool accepted : {true, false}) {
    for (const TCase& tc : cases) {
      SCOPED_TRACE(std::string(tc.Type) + "." + tc.Name + (accepted ? " accepted" : " cancelled"));
      TTextModuleLink& link = Link(EditMembers);
      link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
      const QStringList before = link.Buffer()->ToStringList();
      // The script leaves the working copy alone; its return value is the only thing that differs
      // between the two rounds.
      TEditorScripts::Add(tc.EditorType, [accepted](TEditable&) { return accepted; });
      TCodeItem* target = EditTarget(QString::fromUtf8(tc.Type), QString::fromUtf8(tc.Name));
      ASSERT_NE(target, nullptr);
      link.Editor()->EditItem(target);
      EXPECT_EQ(link.Buffer()->ToStringList(), before);
      // A script that is still pending would mean that the dialog never opened, and then the
      // unchanged text would prove nothing about it.
      EXPECT_EQ(TEditorScripts::Pending(), 0) << "the dialog ran";
    }
  }
}

// --- the form designer -----------------------------------------------------------------------------

TEST_F(JarnexEditTest, DesignerGuardsLeaveTheTextUnchanged) {
  struct TCase {
    const char* Name;
    const char* Member;  // empty: the class
    TDesignerCapabilities Capabilities;
    const char* Message;
  };
  // The rows come in pairs. With the matching rename capability the message gets a second line
  // saying that renaming is allowed, but the edit is refused either way. A component needs
  // dsgnRenameComponent for that line, the form class dsgnRenameClass.
  const TCase cases[] = {
      {"component", "Button1", {}, "Cannot edit Component Button1"},
      {"component renamable", "Button1", {dsgnRenameComponent}, "Cannot edit Component Button1\rOnly renaming is allowed."},
      {"designer class", "", {}, "Cannot edit designer class TForm1."},
      {"designer class renamable", "", {dsgnRenameClass}, "Cannot edit designer class TForm1.\rOnly renaming is allowed."},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TTextModuleLink& link = Link(EditForm);
    TFakeDesignerInterface* designer = FormDesigner(link);
    designer->SetCapabilities(tc.Capabilities);
    const QStringList before = link.Buffer()->ToStringList();
    // An empty member name makes this the form class itself; the other rows get the component
    // field Button1.
    TCodeItem* target = EditTarget(QStringLiteral("TForm1"), QString::fromUtf8(tc.Member));
    ASSERT_NE(target, nullptr);
    // The guards come before the dialog: a script left for it stays unused.
    EXPECT_EQ(EditRefusal([&] {
                // The cast tells the two kinds of row apart: it succeeds for TForm1, which goes
                // straight to EditClass, and gives null for Button1, which takes the general way
                // through EditItem.
                auto& editor = Jarnex(link);
                if (auto* c = dynamic_cast<TClassItem*>(target))
                  editor.EditClass(c);
                else
                  editor.EditItem(target);
              }),
              QString::fromUtf8(tc.Message));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
    EXPECT_TRUE(TEditorScripts::Runs().empty()) << "no dialog ran";
  }
}

TEST_F(JarnexEditTest, AWiredOrProtectedEventHandlerShowsTheEditorInsteadOfTheDialog) {
  // Two independent causes must lead to the same outcome. The first round wires the handler to
  // Button1's OnClick with no restriction set; the second sets drEditMethod and leaves the handler
  // unwired.
  for (const bool wired : {true, false}) {
    SCOPED_TRACE(wired ? "wired" : "restricted");
    TTextModuleLink& link = Link(EditForm);
    TFakeDesignerInterface* designer = FormDesigner(link);
    if (wired) designer->AddWiring(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click"));
    else JarnexOptions()->SetDesignerRestrictions(TDesignerRestrictions{drEditMethod});
    const QStringList before = link.Buffer()->ToStringList();
    // Events recorded while the unit was being prepared are dropped, so that a FocusEditor found
    // later can only come from the edit.
    link.EditorInterface()->ClearEvents();
    TCodeItem* handler = EditTarget(QStringLiteral("TForm1"), QStringLiteral("Button1Click"));
    ASSERT_NE(handler, nullptr);
    // This guard ends in EAbort, where those for components and form classes raise
    // EKvToolsException with a message. The focus event checked next shows that the user is taken
    // to the code instead.
    EXPECT_THROW(link.Editor()->EditItem(handler), EAbort);
    EXPECT_TRUE(link.EditorInterface()->Events().contains(QStringLiteral("FocusEditor")));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
    EXPECT_TRUE(TEditorScripts::Runs().empty()) << "no dialog ran";
    // The restriction sits in options that are not part of the link. The restricted round comes
    // last, so without this line the setting would still be in force for the tests that follow.
    JarnexOptions()->SetDesignerRestrictions(TDesignerRestrictions{});
  }
}

TEST_F(JarnexEditTest, ACaseOnlyRenameOfAnEventHandlerTellsTheDesigner) {
  // Pascal ignores case in identifiers, so Button1Click and button1click are the same name to the
  // compiler. The edit still has to pass the new spelling on to the designer.
  TGoldenCase golden = EditCase(QStringLiteral("caseonly"), QStringLiteral("TForm1"), QStringLiteral("Button1Click"), [] {
    ScriptDialog<TMethodItem>(etMethodItem, [](TMethodItem& M) { M.SetName(QStringLiteral("button1click")); });
  });
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  // The designer has to be filled on the link that RunGolden passes in, and before the edit
  // starts, so the original command is wrapped. The capture keeps a copy of it from before the
  // assignment.
  golden.Command = [this, command = golden.Command](TTextModuleLink& L) {
    FormDesigner(L);
    command(L);
  };
  golden.Verify = [](TTextModuleLink& L) {
    // The fake designer records its calls as text: the method, the class, the old name and the new
    // name, separated by spaces.
    EXPECT_TRUE(L.Designer()->Calls().contains(QStringLiteral("RenameMethod TForm1 Button1Click button1click")))
        << L.Designer()->Calls().join(u'\n').toStdString();
  };
  EXPECT_TRUE(RunGolden(EditForm, golden));
}

TEST_F(JarnexEditTest, ARenameBeyondCaseLeavesTheDesignerToTheRipple) {
  TTextModuleLink& link = Link(EditForm);
  link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
  TFakeDesignerInterface* designer = FormDesigner(link);
  // OkClick is a different name and not just another spelling, which is what sets this test apart
  // from the one before.
  TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
    dynamic_cast<TMethodItem&>(Part).SetName(QStringLiteral("OkClick"));
    return true;
  });
  TCodeItem* handler = EditTarget(QStringLiteral("TForm1"), QStringLiteral("Button1Click"));
  ASSERT_NE(handler, nullptr);
  link.Editor()->EditItem(handler);
  // Only the start of each call is compared, so a RenameMethod call fails the test whatever its
  // arguments are. Other designer calls are allowed.
  for (const QString& call : designer->Calls()) EXPECT_FALSE(call.startsWith(QStringLiteral("RenameMethod"))) << call.toStdString();
}

// --- rename instead of edit ------------------------------------------------------------------------

TEST_F(JarnexEditTest, EditInvokesRenameForRenamableDesignerClassesAndUnhandledTypes) {
  TTextModuleLink& link = Link(EditForm);
  TFakeDesignerInterface* designer = FormDesigner(link);
  TCodeItem* form = EditTarget(QStringLiteral("TForm1"));
  ASSERT_NE(form, nullptr);
  // The same item is asked twice. With no capability set the answer is no; once the designer can
  // rename the class it becomes yes, so the answer follows the designer's current state and not
  // the item alone.
  EXPECT_FALSE(link.Editor()->EditInvokesRename(form));
  designer->SetCapabilities({dsgnRenameClass});
  EXPECT_TRUE(link.Editor()->EditInvokesRename(form));
  // This item is created on its own, outside the parsed unit and the designer, so the answer rests
  // on its type.
  TUnhandledTypeItem unhandled;
  EXPECT_TRUE(link.Editor()->EditInvokesRename(&unhandled));
  // dsgnRenameClass is still set here, which shows that the capability affects the form class and
  // not its methods.
  EXPECT_FALSE(link.Editor()->EditInvokesRename(EditTarget(QStringLiteral("TForm1"), QStringLiteral("Button1Click"))));
}

// --- model write-back ------------------------------------------------------------------------------

TEST_F(JarnexEditTest, UpdateMethodDeclarationRewritesBothHeadings) {
  TTextModuleLink& link = Link(EditMembers);
  // A dynamic_cast of a null pointer gives null, so the check below catches both a member that was
  // not found and one that is not a method.
  auto* method = dynamic_cast<TMethodItem*>(EditTarget(QStringLiteral("TStore"), QStringLiteral("Recount")));
  ASSERT_NE(method, nullptr);
  // No dialog is involved: the model item itself is changed and the text still has the old heading
  // until UpdateMethodDeclaration writes it back.
  method->SetParameters(QStringLiteral("A, B: Integer"));
  Jarnex(link).UpdateMethodDeclaration(method);
  const QStringList lines = link.Buffer()->ToStringList();
  EXPECT_TRUE(lines.contains(QStringLiteral("    procedure Recount(A, B: Integer);")));
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure TStore.Recount(A, B: Integer);")));
  // The old heading must be gone, which shows that the implementation's heading was replaced and
  // not written a second time.
  EXPECT_FALSE(lines.contains(QStringLiteral("procedure TStore.Recount(A: Integer);")));
}

TEST_F(JarnexEditTest, FilterParamsDropsTheLocalsNamedLikeParameters) {
  TDictionary locals;
  locals.AddNameValue(QStringLiteral("Index"), QStringLiteral("Integer"));
  locals.AddNameValue(QStringLiteral("Total"), QStringLiteral("Int64"));
  locals.AddNameValue(QStringLiteral("name"), QStringLiteral("string"));
  // Three locals go in and one stays. Index matches directly, and "name" matches "const Name"
  // because case is ignored and the modifier is not part of the name. Extra has no local of its
  // name and changes nothing, so only Total is left.
  TJarnexEditor::FilterParams(&locals, QStringLiteral("Index: Integer; const Name: string; var Extra: Boolean"));
  ASSERT_EQ(locals.Count(), 1);
  EXPECT_EQ(locals.Names(0), QStringLiteral("Total"));
  // No parameters, no list: nothing changes.
  TJarnexEditor::FilterParams(&locals, QString());
  // A null list must be accepted without effect, so callers need not check for one first.
  TJarnexEditor::FilterParams(nullptr, QStringLiteral("Total: Int64"));
  EXPECT_EQ(locals.Count(), 1);
}

}  // namespace jarnex_edit
}  // namespace kyx::test
