// Member conversions of the class member editor: fields become properties (one or several, with
// field or method access, renamed or moved state fields), functions become properties, routines
// move to unit level or into a class, properties are broken up; and the refusals that leave the
// text as it was.
#include "Editing/EditResults.h"
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/FieldToPropertyScripts.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace jarnex_convert {

// A case name needs to be unique only within its fixture: "tofield" is used with both the methods
// and the props fixture and stands for different conversions.
const QString ConvertFields = QStringLiteral("convert/fields.pas");
const QString ConvertMethods = QStringLiteral("convert/methods.pas");
const QString ConvertRoutines = QStringLiteral("convert/routines.pas");
const QString ConvertProps = QStringLiteral("convert/props.pas");
const QString ConvertStatics = QStringLiteral("convert/statics.pas");

// Runs the conversions with the field-to-property dialog replaced by scripts. A test queues a
// script to set the dialog's options or to cancel it, and without one the dialog's defaults are
// taken. The scripts and their counters are static, so SetUp and TearDown both clear them to keep
// one test from reaching the next.
class JarnexConvertTest : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    ResetSnippetStores();
    TFieldToPropertyScripts::Clear();
    InstallScriptedFieldToPropertyOptions();
  }
  void TearDown() override {
    // This check must come before Clear, which would empty the queue. A script left over means
    // that a test expected a dialog that did not appear.
    EXPECT_EQ(TFieldToPropertyScripts::Pending(), 0) << "field-to-property dialog scripts left unused";
    UninstallScriptedFieldToPropertyOptions();
    TFieldToPropertyScripts::Clear();
    JarnexMemberEditorTest::TearDown();
    ResetSnippetStores();
  }

  // The member Name of the class ClassName in the link's newest parse.
  TCodeItem* ConvMember(const QString& ClassName, const QString& Name) const {
    TClassItem* c = ClassNamed(ClassName);
    int index = -1;
    // The index comes back through the second argument and is used only after the search has
    // succeeded. A missing class and a missing member end in the same reported failure and a null
    // result, which callers have to check.
    if (!c || !c->FindChildOnName(Name, index)) {
      ADD_FAILURE() << "no member " << ClassName.toStdString() << "." << Name.toStdString();
      return nullptr;
    }
    return c->Children(index);
  }

  // ConvertMember of ClassName.Name to Target on the current link.
  void Convert(const QString& ClassName, const QString& Name, TCodeItemKind Target) {
    // The source is looked up at the time of the call, so it belongs to the parse being converted.
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    TCodeItem* source = ConvMember(ClassName, Name);
    ASSERT_NE(source, nullptr);
    Jarnex().ConvertMember(ClassNamed(ClassName), source, Target);
  }

  // A golden case converting ClassName.Name to Target.
  TGoldenCase ConvertCase(const QString& Case, const QString& ClassName, const QString& Name, TCodeItemKind Target) {
    TGoldenCase golden;
    golden.Name = Case;
    // The command runs later, inside RunGolden, when the parameters of ConvertCase are gone. The
    // names are therefore captured by value, and the member is looked up only once the fixture is
    // linked.
    golden.Command = [this, ClassName, Name, Target](TTextModuleLink&) { Convert(ClassName, Name, Target); };
    return golden;
  }

  // The lines of the edit result's members.
  static QStringList ResultMembers(TTextModuleLink& L) {
    QStringList result;
    // The edit result records line numbers, and the text is read back from the buffer, so this
    // also shows that the numbers fit the final text. The indentation is trimmed off, and the
    // order is that of the recorded list.
    const TIntList& members = *L.Editor()->EditResult()->MemberLines();
    for (int i = 0; i < members.Count(); ++i) result << L.Buffer()->Strings(members.Values(i)).trimmed();
    return result;
  }

  // The message of the EKvToolsException the command raises; empty when none.
  static QString ConvRefusal(const std::function<void()>& Command) {
    // Other exception types pass through and fail the test. An empty result means that the command
    // ended normally, so a test that expects a refusal must compare the message or check that it
    // is not empty.
    try {
      Command();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }

  // Method access takes the bodies of getter and setter from these two snippets. SetUp empties the
  // snippet stores, so a test that wants method access to succeed has to call this itself.
  static void AddConvertSnippets() {
    AddPascalSnippet(PropertyGetterSnippetType(), QStringLiteral("Read Code"),
                                          QStringLiteral("Result := <!FieldName!>;"));
    AddPascalSnippet(PropertySetterSnippetType(), QStringLiteral("Write Code"),
                                          QStringLiteral("<!FieldName!> := <!WriteParam!>;"));
  }
};

// --- fields to properties -------------------------------------------------------------------------

TEST_F(JarnexConvertTest, AFieldWithTheStateFieldPrefixBecomesTheStateFieldOfAPropertyWithoutIt) {
  TGoldenCase golden = ConvertCase(QStringLiteral("prefixed"), QStringLiteral("TStock"), QStringLiteral("FCount"), ckProperty);
  golden.Verify = [](TTextModuleLink& L) {
    // FCount keeps its name as the state field, and the property is named by dropping the prefix
    // F, which gives Count. The property is recorded first and the field second.
    EXPECT_EQ(ResultMembers(L),
              (QStringList{QStringLiteral("property Count: Integer read FCount;"), QStringLiteral("FCount: Integer;")}));
  };
  EXPECT_TRUE(RunGolden(ConvertFields, golden));
  EXPECT_EQ(TFieldToPropertyScripts::Runs(), 1) << "the dialog was asked once";
}

TEST_F(JarnexConvertTest, AFieldWithoutThePrefixIsRenamedAndItsUsesFollowOnlyWithTheReplacementOption) {
  // Both passes convert the same field and differ in one dialog option, so the two expected texts
  // differ only in what happens to the uses of the old name.
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "kept");
    TGoldenCase golden =
        ConvertCase(replace ? QStringLiteral("renamed") : QStringLiteral("renamedonly"), QStringLiteral("TStock"),
                    QStringLiteral("Total"), ckProperty);
    golden.Script = [replace](TScriptedAnswerer&) {
      // The inner lambda runs when the dialog would open, so it takes its own copy of the flag.
      // Returning true stands for OK.
      TFieldToPropertyScripts::Add([replace](TFieldToPropertyOptions& O) {
        O.RedivedErivivoRenamedField = replace;
        return true;
      });
    };
    EXPECT_TRUE(RunGolden(ConvertFields, golden));
  }
}

TEST_F(JarnexConvertTest, MethodAccessWritesGetterAndSetterFromTheAccessSnippets) {
  TGoldenCase golden = ConvertCase(QStringLiteral("access"), QStringLiteral("TStock"), QStringLiteral("FCount"), ckProperty);
  golden.Script = [](TScriptedAnswerer&) {
    // Both accesses are set to methods below, so both snippets must be in the store before the
    // command runs.
    AddConvertSnippets();
    TFieldToPropertyScripts::Add([](TFieldToPropertyOptions& O) {
      O.ReadAccess = rwMethod;
      O.WriteAccess = rwMethod;
      return true;
    });
  };
  EXPECT_TRUE(RunGolden(ConvertFields, golden));
}

TEST_F(JarnexConvertTest, AStateFieldOfAnotherVisibilityMovesWithItsComment) {
  TGoldenCase golden = ConvertCase(QStringLiteral("moved"), QStringLiteral("TStock"), QStringLiteral("Total"), ckProperty);
  golden.Script = [](TScriptedAnswerer&) {
    TFieldToPropertyScripts::Add([](TFieldToPropertyOptions& O) {
      // Two defaults are overridden: the state field goes to the protected part, and the property
      // writes that field directly instead of through a method.
      O.FieldVisibility = scProtected;
      O.WriteAccess = rwField;
      return true;
    });
  };
  EXPECT_TRUE(RunGolden(ConvertFields, golden));
}

TEST_F(JarnexConvertTest, SeveralFieldsShareOneDialogAndConstantsAreLeftOut) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("bulk");
  golden.Command = [this](TTextModuleLink&) {
    TList selection;
    // Limit is a constant. In a selection with real fields it is passed over without an error, and
    // the golden text shows the other two converted.
    for (const char* name : {"FCount", "Total", "Limit"}) selection.Add(ConvMember(QStringLiteral("TStock"), QString::fromUtf8(name)));
    Jarnex().ConvertMembers(ClassNamed(QStringLiteral("TStock")), &selection, ckProperty);
  };
  EXPECT_TRUE(RunGolden(ConvertFields, golden));
  // Two fields are converted but the dialog runs once, so its options apply to both.
  EXPECT_EQ(TFieldToPropertyScripts::Runs(), 1);
}

TEST_F(JarnexConvertTest, ACancelledDialogChangesNothing) {
  for (const bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "several" : "one");
    TGoldenCase golden;
    golden.Name = QStringLiteral("cancel");
    golden.ExpectAbort = true;
    // Returning false stands for Cancel, which has to end the command with the silent abort that
    // ExpectAbort asks for.
    golden.Script = [](TScriptedAnswerer&) { TFieldToPropertyScripts::Add([](TFieldToPropertyOptions&) { return false; }); };
    golden.Command = [this, bulk](TTextModuleLink&) {
      TList selection;
      selection.Add(ConvMember(QStringLiteral("TStock"), QStringLiteral("FCount")));
      // The list holds one field even in the "several" pass. The passes differ in the entry point,
      // ConvertMembers or ConvertMember, and both must give up in the same way.
      if (bulk)
        Jarnex().ConvertMembers(ClassNamed(QStringLiteral("TStock")), &selection, ckProperty);
      else
        Convert(QStringLiteral("TStock"), QStringLiteral("FCount"), ckProperty);
    };
    EXPECT_TRUE(RunGolden(ConvertFields, golden));
  }
}

TEST_F(JarnexConvertTest, AFailedPropertyIsTakenOutOfTheClassAgain) {
  // No "Read Code" snippet: the getter cannot be written, and the new property leaves the
  // class it was made in.
  TTextModuleLink& link = Link(ConvertFields);
  TClassItem* stock = ClassNamed(QStringLiteral("TStock"));
  ASSERT_NE(stock, nullptr);
  // Taken before the command as the measure for the check below. The property is added to the
  // class before its getter is written, so a failure in between has to undo that step.
  const int children = stock->ChildCount();
  TFieldToPropertyScripts::Add([](TFieldToPropertyOptions& O) {
    O.ReadAccess = rwMethod;
    return true;
  });
  // The message has to name the missing snippet, so it is searched for the snippet's name and not
  // compared as a whole.
  EXPECT_TRUE(ConvRefusal([&] { Convert(QStringLiteral("TStock"), QStringLiteral("FCount"), ckProperty); })
                  .contains(QStringLiteral("Read Code")));
  // The parse the command worked on stays alive until the next one.
  EXPECT_EQ(stock->ChildCount(), children);
  // The count alone could match by chance if another child had gone, so the new property's name is
  // looked up as well.
  int index = -1;
  EXPECT_FALSE(stock->FindChildOnName(QStringLiteral("Count"), index));
  (void)link;
}

// --- functions to properties ----------------------------------------------------------------------

TEST_F(JarnexConvertTest, AFunctionBecomesThePropertyOfItsNameReadByAMovedGetter) {
  // Count is public, the getter goes private as GetCount; the calls in Reset now reach the
  // property.
  TGoldenCase golden = ConvertCase(QStringLiteral("count"), QStringLiteral("TCounter"), QStringLiteral("Count"), ckProperty);
  golden.Verify = [](TTextModuleLink& L) {
    // One function gives two recorded members: the new property, which takes over the name Count,
    // and the old function, now called GetCount.
    EXPECT_EQ(ResultMembers(L), (QStringList{QStringLiteral("property Count: Integer read GetCount;"),
                                             QStringLiteral("function GetCount: Integer;")}));
  };
  EXPECT_TRUE(RunGolden(ConvertMethods, golden));
}

// GetTotal already has the name of a getter, so no rename is needed and the function serves the
// new property as it stands.
TEST_F(JarnexConvertTest, AFunctionWithTheReadPrefixStaysTheGetterUnchanged) {
  EXPECT_TRUE(RunGolden(ConvertMethods, ConvertCase(QStringLiteral("gettotal"), QStringLiteral("TCounter"),
                                                    QStringLiteral("GetTotal"), ckProperty)));
}

TEST_F(JarnexConvertTest, AGetterRenamedInPlaceLeavesItsCallsAndTheRenameScopeAlone) {
  // Size is private like the access methods: renamed in place, without touching its calls.
  TGoldenCase golden = ConvertCase(QStringLiteral("size"), QStringLiteral("TCounter"), QStringLiteral("Size"), ckProperty);
  // The scope set here belongs to the user's options. The conversion must not let its own rename
  // of the getter spread to the calls, and the check in Verify shows that the setting is still the
  // same afterwards.
  golden.Script = [](TScriptedAnswerer&) { KyxRedivedErivivoOptions()->SetMethodRenameScope(mrsModule); };
  golden.Verify = [](TTextModuleLink&) { EXPECT_EQ(KyxRedivedErivivoOptions()->MethodRenameScope(), mrsModule); };
  EXPECT_TRUE(RunGolden(ConvertMethods, golden));
}

TEST_F(JarnexConvertTest, AFunctionWithParametersBecomesAnArrayProperty) {
  EXPECT_TRUE(RunGolden(ConvertMethods, ConvertCase(QStringLiteral("item"), QStringLiteral("TCounter"),
                                                    QStringLiteral("Item"), ckProperty)));
}

// --- routines -----------------------------------------------------------------------------------------

TEST_F(JarnexConvertTest, ANestedRoutineMovesToUnitLevel) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("nested");
  golden.Command = [this](TTextModuleLink&) {
    // The class passed to ConvertMember is TWorker although the source is a routine nested in a
    // method. The IsNested check guards the fixture: with a unit-level Inner the command would
    // take another path.
    auto* inner = dynamic_cast<TProcData*>(FindItem(QStringLiteral("Inner")));
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(inner->IsNested());
    Jarnex().ConvertMember(ClassNamed(QStringLiteral("TWorker")), inner, ckProcedure);
  };
  // Right above the routine that calls it, so the call still finds it.
  golden.Verify = [](TTextModuleLink& L) { EXPECT_EQ(ResultMembers(L), QStringList{QStringLiteral("procedure Inner;")}); };
  EXPECT_TRUE(RunGolden(ConvertRoutines, golden));
}

TEST_F(JarnexConvertTest, AUnitLevelRoutineToRoutineEndsSilently) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("unused");
  golden.ExpectAbort = true;
  golden.Command = [this](TTextModuleLink&) {
    // Twice already stands at unit level, so a conversion to ckProcedure has nothing to do. It
    // ends in the silent abort and not in an error message.
    auto* twice = dynamic_cast<TProcData*>(FindItem(QStringLiteral("Twice")));
    ASSERT_NE(twice, nullptr);
    Jarnex().ConvertMember(ClassNamed(QStringLiteral("TWorker")), twice, ckProcedure);
  };
  EXPECT_TRUE(RunGolden(ConvertRoutines, golden));
}

TEST_F(JarnexConvertTest, AUnitLevelRoutineBecomesAMethodOfTheClass) {
  // The routine's declaration and body move into the class: a public method declaration after
  // Run, and the implementation qualified with the class after TWorker.Run's.
  TGoldenCase golden;
  golden.Name = QStringLiteral("method");
  golden.Command = [this](TTextModuleLink&) {
    auto* twice = dynamic_cast<TProcData*>(FindItem(QStringLiteral("Twice")));
    ASSERT_NE(twice, nullptr);
    // The same routine Twice is refused above with ckProcedure as the target. With ckMethod there
    // is a real change to make, so the target kind alone decides.
    Jarnex().ConvertMember(ClassNamed(QStringLiteral("TWorker")), twice, ckMethod);
  };
  EXPECT_TRUE(RunGolden(ConvertRoutines, golden));
}

// --- properties, methods and fields to fields and methods -----------------------------------------

TEST_F(JarnexConvertTest, APropertyWithGetterSetterAndStateFieldBecomesAMethodAskingOnce) {
  // The getter is private, the property public: the getter moves into the public part as
  // Level. No keeps the setter and the state field as ordinary members.
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "No" : "Yes");
    TGoldenCase golden =
        ConvertCase(keep ? QStringLiteral("tomethod") : QStringLiteral("tomethodyes"), QStringLiteral("TGauge"),
                    QStringLiteral("Level"), ckMethod);
    golden.Script = [keep](TScriptedAnswerer& Answerer) {
      // The one question covers the setter and the state field together. mrNo keeps both of them,
      // mrYes deletes both, and each answer has its own golden text.
      Answerer.Answer(QStringLiteral("Delete property's write access method/ and or state field?"), keep ? mrNo : mrYes);
    };
    // The answerer keeps its messages over both passes of the loop. The count taken before the run
    // lets Verify look at the messages of this pass alone, so the second pass does not count the
    // question of the first.
    const qsizetype heard = Answerer().Messages().size();
    golden.Verify = [this, heard](TTextModuleLink& L) {
      EXPECT_EQ(Answerer().Messages().mid(heard).filter(QStringLiteral("Delete property")).size(), 1);
      // The result names just the new function, whichever answer was given. A setter or field that
      // stays is not counted as a member made by the command.
      EXPECT_EQ(ResultMembers(L), QStringList{QStringLiteral("function Level: Integer;")});
    };
    EXPECT_TRUE(RunGolden(ConvertProps, golden));
  }
}

TEST_F(JarnexConvertTest, APropertyWithoutStateFieldBecomesANewField) {
  TGoldenCase golden = ConvertCase(QStringLiteral("tofield"), QStringLiteral("TGauge"), QStringLiteral("Width"), ckField);
  golden.Script = [](TScriptedAnswerer& Answerer) {
    // Width has access methods but no state field, so the question speaks of the methods only.
    // With mrYes they go, and a new field takes the property's name and type.
    Answerer.Answer(QStringLiteral("Delete property's read/write access methods?"), mrYes);
  };
  golden.Verify = [](TTextModuleLink& L) { EXPECT_EQ(ResultMembers(L), QStringList{QStringLiteral("Width: Integer;")}); };
  EXPECT_TRUE(RunGolden(ConvertProps, golden));
}

TEST_F(JarnexConvertTest, APropertyWithAStateFieldGivesThatFieldItsName) {
  // Name reads and writes FName directly: nothing to ask, FName becomes Name.
  TGoldenCase golden = ConvertCase(QStringLiteral("statefield"), QStringLiteral("TGauge"), QStringLiteral("Name"), ckField);
  golden.Verify = [this](TTextModuleLink& L) {
    // No answer is scripted and no message may be heard: with direct field access there are no
    // access methods whose fate has to be settled.
    EXPECT_TRUE(Answerer().Messages().isEmpty());
    EXPECT_EQ(ResultMembers(L), QStringList{QStringLiteral("Name: string;")});
  };
  EXPECT_TRUE(RunGolden(ConvertProps, golden));
}

// These are the two opposite directions, each on its own fixture. A function turns into a field,
// and a field without the prefix turns into a function.
TEST_F(JarnexConvertTest, AFunctionBecomesAFieldAndAFieldAFunction) {
  EXPECT_TRUE(RunGolden(ConvertMethods, ConvertCase(QStringLiteral("tofield"), QStringLiteral("TCounter"),
                                                    QStringLiteral("GetTotal"), ckField)));
  EXPECT_TRUE(RunGolden(ConvertFields, ConvertCase(QStringLiteral("tomethod"), QStringLiteral("TStock"),
                                                   QStringLiteral("Total"), ckMethod)));
}

TEST_F(JarnexConvertTest, AMethodBecomesAUnitLevelRoutine) {
  EXPECT_TRUE(RunGolden(ConvertMethods, ConvertCase(QStringLiteral("toroutine"), QStringLiteral("TCounter"),
                                                    QStringLiteral("Count"), ckProcedure)));
}

TEST_F(JarnexConvertTest, ClassMembersConvertToClassMembersAndAnEventToItsField) {
  struct TCase {
    const char* Golden;
    const char* Member;
    TCodeItemKind Target;
  };
  // FInstances appears twice with different targets, so each run has to start from the fixture as
  // it is on disk and not from the text left by the run before.
  const TCase cases[] = {
      {"classprop", "Created", ckProperty},      // a class function reads a class property
      {"classfield", "FInstances", ckProperty},  // a class variable is read by one
      {"classmethod", "FInstances", ckMethod},   // and becomes a class function
      {"eventfield", "OnChange", ckField},       // an event's state field takes its name
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Golden);
    EXPECT_TRUE(RunGolden(ConvertStatics, ConvertCase(QString::fromUtf8(tc.Golden), QStringLiteral("TRegistry"),
                                                      QString::fromUtf8(tc.Member), tc.Target)));
  }
}

TEST_F(JarnexConvertTest, AClassFunctionReadingAClassPropertyBecomesStaticWhereverItStays) {
  // Private like the access methods: renamed in place, or kept under its getter name; either
  // way its declaration is made static, the implementation heading is not.
  struct TCase {
    const char* Function;
    const char* Declaration;
    const char* Implementation;
  };
  // Both rows expect the same text. Sides gains the prefix and becomes GetSides, while GetSides
  // already has it and keeps its name, so in both cases the property is called Sides.
  const TCase cases[] = {
      {"Sides", "    class function GetSides: Integer; static;", "class function TShape.GetSides: Integer;"},
      {"GetSides", "    class function GetSides: Integer; static;", "class function TShape.GetSides: Integer;"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Function);
    const QString name = QString::fromUtf8(tc.Function);
    // The function's name goes into the declaration and into the implementation heading, so the
    // unit is consistent before the conversion and a rename has two places to change.
    TTextModuleLink& link = LinkText(
        {QStringLiteral("unit shapes;"), QStringLiteral("interface"), QStringLiteral("type"),
         QStringLiteral("  TShape = class"), QStringLiteral("  private"),
         QStringLiteral("    class function %1: Integer;").arg(name), QStringLiteral("  end;"),
         QStringLiteral("implementation"), QStringLiteral("class function TShape.%1: Integer;").arg(name),
         QStringLiteral("begin"), QStringLiteral("  Result := 4;"), QStringLiteral("end;"), QStringLiteral("end.")});
    Convert(QStringLiteral("TShape"), name, ckProperty);
    const QStringList lines = link.Buffer()->ToStringList();
    // contains() on a string list compares whole lines, leading blanks included. The declaration
    // must therefore end in "static;", and the implementation heading matches only if nothing
    // follows "Integer;".
    EXPECT_TRUE(lines.contains(QString::fromUtf8(tc.Declaration))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8(tc.Implementation))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("    class property Sides: Integer read GetSides;")))
        << lines.join(u'\n').toStdString();
  }
}

TEST_F(JarnexConvertTest, AFunctionThatCannotReadItsPropertyIsRefused) {
  struct TCase {
    const char* Name;
    // These lines are placed in the public part of TShape. The functions get no implementation, as
    // each refusal has to come before any body would be needed.
    QStringList Members;
    const char* Function;
    const char* Message;
  };
  const TCase cases[] = {
      // A class property's getter is static: a virtual class function cannot be one.
      {"virtual class function", {QStringLiteral("    class function Sides: Integer; virtual;")}, "Sides",
       "A virtual class function cannot read a class property"},
      // The property exists already.
      {"property of that name",
       {QStringLiteral("    class function GetSides: Integer; static;"),
        QStringLiteral("    class property Sides: Integer read GetSides;")},
       "GetSides", "TShape already has a member named Sides"},
      // The getter's name is taken.
      {"getter name taken",
       {QStringLiteral("    function Sides: Integer;"), QStringLiteral("    function GetSides: Integer;")}, "Sides",
       "TShape already has a member named GetSides"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TTextModuleLink& link =
        LinkText(QStringList{QStringLiteral("unit shapes;"), QStringLiteral("interface"), QStringLiteral("type"),
                             QStringLiteral("  TShape = class"), QStringLiteral("  public")} +
                 tc.Members +
                 QStringList{QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("end.")});
    const QStringList before = link.Buffer()->ToStringList();
    // ConvRefusal gives an empty string when the conversion goes through, so a missing refusal
    // already fails at this comparison. The buffer check below then catches an edit made before
    // the refusal.
    EXPECT_EQ(ConvRefusal([&] { Convert(QStringLiteral("TShape"), QString::fromUtf8(tc.Function), ckProperty); }),
              QString::fromUtf8(tc.Message));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
}

// --- breaking up a property -------------------------------------------------------------------------

TEST_F(JarnexConvertTest, BreakingUpAPropertyKeepsItsAccessMembers) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("breakup");
  golden.Command = [this](TTextModuleLink&) {
    auto* level = dynamic_cast<TPropertyItem*>(ConvMember(QStringLiteral("TGauge"), QStringLiteral("Level")));
    ASSERT_NE(level, nullptr);
    Jarnex().BreakupProperty(level);
  };
  // The command removes the property and creates nothing, so no member line may be recorded. The
  // getter, setter and state field that stay are shown by the golden text.
  golden.Verify = [](TTextModuleLink& L) { EXPECT_TRUE(ResultMembers(L).isEmpty()); };
  EXPECT_TRUE(RunGolden(ConvertProps, golden));
}

// --- refusals --------------------------------------------------------------------------------------

TEST_F(JarnexConvertTest, RefusalsLeaveTheTextUnchanged) {
  struct TCase {
    const char* Name;
    const char* ClassName;
    QStringList Members;
    TCodeItemKind Target;
    // An empty message marks the one row whose refusal is of another exception type and is checked
    // in the second branch below.
    const char* Message;
  };
  const TCase cases[] = {
      {"constant", "TStock", {QStringLiteral("Limit")}, ckProperty, "Constants cannot be converted"},
      {"resolution clause", "TShape", {QStringLiteral("IShape.Draw")}, ckProperty,
       "Method resolution clauses cannot be converted"},
      {"interface takes no field", "IShape", {QStringLiteral("Draw")}, ckField,
       "Invalid conversion for this Classifier type"},
      {"procedure to property", "TStock", {QStringLiteral("Recount")}, ckProperty,
       "Only function type methods can be converted to properties"},
      {"procedure to field", "TStock", {QStringLiteral("Recount")}, ckField,
       "Only function type methods can be converted to fields"},
      {"two methods", "TStock", {QStringLiteral("Recount"), QStringLiteral("Recount")}, ckField,
       "Converting multiple members is not implemented"},
      {"no field left", "TStock", {QStringLiteral("Limit")}, ckProperty, ""},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TTextModuleLink& link = Link(ConvertFields);
    const QStringList before = link.Buffer()->ToStringList();
    TList selection;
    // Naming Recount twice in a row of the table puts two entries in the list, which is enough to
    // reach the check for several members.
    for (const QString& name : tc.Members) selection.Add(ConvMember(QString::fromUtf8(tc.ClassName), name));
    TClassItem* c = ClassNamed(QString::fromUtf8(tc.ClassName));
    ASSERT_NE(c, nullptr);
    if (*tc.Message) {
      EXPECT_EQ(ConvRefusal([&] {
                  // One entry goes through ConvertMember and more than one through ConvertMembers,
                  // because the two have their own checks and messages.
                  if (selection.Count() == 1)
                    Jarnex(link).ConvertMember(c, static_cast<TCodeItem*>(selection.Get(0)), tc.Target);
                  else
                    Jarnex(link).ConvertMembers(c, &selection, tc.Target);
                }),
                QString::fromUtf8(tc.Message));
    } else {
      // Only constants selected: nothing is left for the dialog.
      try {
        // The constant Limit is passed as a list here. ConvertMember refuses it directly in the
        // first row, while ConvertMembers first drops it and then finds the selection empty.
        Jarnex(link).ConvertMembers(c, &selection, tc.Target);
        ADD_FAILURE() << "no refusal";
      } catch (const EKyxException& E) {
        // This refusal is caught as EKyxException, since ConvRefusal handles EKvToolsException
        // only. The message has two lines, the second giving the reason.
        EXPECT_EQ(E.Message(), QStringLiteral("No fields left to convert.\r\nComponents and consts cannot be converted"));
      }
    }
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
  // The counter has been running since SetUp, so a single check after the loop covers all the
  // rows.
  EXPECT_EQ(TFieldToPropertyScripts::Runs(), 0) << "no dialog for a refused conversion";
}

TEST_F(JarnexConvertTest, AFieldNameThatIsNoMemberNameIsRefusedBeforeTheDialog) {
  TTextModuleLink& link = Link(ConvertFields);
  const QStringList before = link.Buffer()->ToStringList();
  TCodeItem* field = ConvMember(QStringLiteral("TStock"), QStringLiteral("Total"));
  ASSERT_NE(field, nullptr);
  // Only the parsed item gets the reserved word as its name, and the text in the buffer still says
  // Total. This way the name check is reached without a unit the parser could not read.
  field->SetName(QStringLiteral("begin"));
  TList selection;
  selection.Add(field);
  EXPECT_EQ(ConvRefusal([&] { Jarnex(link).ConvertMembers(ClassNamed(QStringLiteral("TStock")), &selection, ckProperty); }),
            QStringLiteral("Cannot convert field \"begin\" to property.\r\nNormalize field name before converting"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  // The name is checked before the user is asked, so nobody fills in a dialog for a conversion
  // that cannot be done.
  EXPECT_EQ(TFieldToPropertyScripts::Runs(), 0);
}

TEST_F(JarnexConvertTest, AnEmptySelectionAndTheSameKindDoNothing) {
  TTextModuleLink& link = Link(ConvertFields);
  const QStringList before = link.Buffer()->ToStringList();
  TList none;
  // An empty list simply returns, with no exception and no dialog.
  Jarnex(link).ConvertMembers(ClassNamed(QStringLiteral("TStock")), &none, ckProperty);
  // FCount is a field already, so a conversion to ckField has nothing to change. Unlike the empty
  // list, this ends in EAbort.
  EXPECT_THROW(Convert(QStringLiteral("TStock"), QStringLiteral("FCount"), ckField), EAbort);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

TEST_F(JarnexConvertTest, DesignerMembersAreRefused) {
  struct TCase {
    const char* Name;
    bool Wired;
    bool Restricted;
    bool Refused;
  };
  // The designer knows Count as an event handler in all three rows. That alone is no reason to
  // refuse. It takes either a wiring to an event or the restriction on deleting handlers.
  const TCase cases[] = {
      {"unwired handler", false, false, false},
      {"wired handler", true, false, true},
      {"handler while deleting handlers is restricted", false, true, true},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // The options outlast a single row, so they are reset at the start of each one. Otherwise a
    // restriction set in one row would reach the next.
    ResetEditingOptions();
    TTextModuleLink& link = Link(ConvertMethods);
    TFakeDesignerInterface* designer = link.Designer();
    designer->SetRoot(QStringLiteral("Counter"), QStringLiteral("TCounter"), false);
    designer->AddEventHandler(QStringLiteral("Count"));
    if (tc.Wired) designer->AddWiring(QStringLiteral("Counter"), QStringLiteral("OnCount"), QStringLiteral("Count"));
    // The conversion of Count renames the handler to GetCount, and a designer without this
    // capability refuses such a rename. Granting it leaves wiring and restriction as the only
    // possible reasons for a refusal.
    designer->SetCapabilities({dsgnRenameEventHandler});
    if (tc.Restricted) JarnexOptions()->SetDesignerRestrictions({drDeleteMethod});
    const QStringList before = link.Buffer()->ToStringList();
    const QString refusal = ConvRefusal([&] { Convert(QStringLiteral("TCounter"), QStringLiteral("Count"), ckProperty); });
    if (tc.Refused) {
      EXPECT_EQ(refusal, QStringLiteral("Conversion of Components and (wired) Event Handlers not allowed\r\n"
                                        "Use Refactoring \"Copy To...\" instead"));
      EXPECT_EQ(link.Buffer()->ToStringList(), before);
    } else {
      // An empty text means that the conversion went through. What it wrote is not compared here.
      EXPECT_EQ(refusal, QString());
    }
  }
  // A component field is refused as well.
  ResetEditingOptions();
  TTextModuleLink& link = Link(ConvertFields);
  link.Designer()->SetRoot(QStringLiteral("Stock"), QStringLiteral("TStock"), false);
  // The fixture declares FCount as an Integer field. It counts as a component because the designer
  // lists one of that name, whatever its type in the text.
  link.Designer()->AddComponent(QStringLiteral("FCount"), QStringLiteral("TButton"), true);
  EXPECT_FALSE(ConvRefusal([&] { Convert(QStringLiteral("TStock"), QStringLiteral("FCount"), ckProperty); }).isEmpty());
}

TEST_F(JarnexConvertTest, TheRenameScopeComesBackWhenTheGetterRenameFails) {
  // The designer cannot rename the handler Size: the property is written, the rename refused.
  TTextModuleLink& link = Link(ConvertMethods);
  KyxRedivedErivivoOptions()->SetMethodRenameScope(mrsModule);
  TFakeDesignerInterface* designer = link.Designer();
  designer->SetRoot(QStringLiteral("Counter"), QStringLiteral("TCounter"), false);
  designer->AddEventHandler(QStringLiteral("Size"));
  // Without capabilities the designer refuses to rename handlers. Converting Size needs such a
  // rename, since the function has to become the getter of a property named Size.
  designer->SetCapabilities({});
  EXPECT_EQ(ConvRefusal([&] { Convert(QStringLiteral("TCounter"), QStringLiteral("Size"), ckProperty); }),
            QStringLiteral("Cannot rename Event Handler methods"));
  // The exception leaves the command in the middle of the rename, so the scope has to be restored
  // on that way out too, not only after a successful conversion.
  EXPECT_EQ(KyxRedivedErivivoOptions()->MethodRenameScope(), mrsModule);
}

}  // namespace jarnex_convert
}  // namespace kyx::test
