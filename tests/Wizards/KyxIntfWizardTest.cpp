// The interface wizard through the member paste of the headless host: classes that implement
// the interface already, signatures corrected in place, resolution clauses with new "Do"
// methods, existing clauses, skipped properties and events, members the paster adds, the
// dialog rules and its cancel; then the canonical signature and analysis tables.
#include "Wizards/KyxIntfWizard.h"

#include "Editing/EditingHooks.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kyx::test {
namespace intf_wizard {

const QString Folder = QStringLiteral("../wizards/intfwizard/");
// The target classes of the golden cases stand in this one unit. Adding or removing lines above
// TSig in it moves the line number 19 that the signature test expects.
const QString Fixture = Folder + QStringLiteral("intf.pas");
const QString ShapeBuffer = Folder + QStringLiteral("shape_buffer.txt");
const QString NamedBuffer = Folder + QStringLiteral("named_buffer.txt");

// One recorded call of the AddMessage hook. The entries are filled by position from the hook's
// arguments, so Column has to stay before Line: both are int, and swapping them here would still
// compile and exchange the two values.
struct TMessageLine {
  QString FileName;
  QString Text;
  int Column;
  int Line;
};

// A test that needs a plain paste passes PasteCase straight to RunGolden; one that needs the
// dialog replaces the Script of the returned case first. What the hooks record gathers in Messages
// and Shown, which the test reads after the run.
class KyxIntfWizardTest : public JarnexMemberEditorTest {
protected:
  // The wizard's hook and a message view that records; the golden runner resets the hooks
  // before each case, so each case's script installs them again.
  void InstallHooks() {
    InitializeKyxIntfWizard();
    // Both lambdas capture this, so they may be called only while the fixture object lives.
    EditingHooks().AddMessage = [this](const QString& FileName, const QString& Text, int Column, int Line) {
      Messages.push_back({FileName, Text, Column, Line});
    };
    EditingHooks().ShowMessages = [this] { ++Shown; };
  }
  void TearDown() override {
    // The wizard is taken down before the base class, the reverse of the order in which they were
    // set up.
    FinalizeKyxIntfWizard();
    JarnexMemberEditorTest::TearDown();
  }

  // Searches the direct children of the module, so a nested class is not found. The comparison is
  // by exact case, and the first match ends the loop.
  static void PasteInto(TTextModuleLink& L, const QString& ClassName, const QString& BufferFixture) {
    TStringList buffer;
    buffer.SetText(ReadFixture(BufferFixture).Lines.join(QStringLiteral("\r\n")));
    TCodeItem* target = nullptr;
    for (int i = 0; i < L.Module()->ChildCount() && !target; ++i)
      if (L.Module()->Children(i)->Name() == ClassName) target = L.Module()->Children(i);
    // In a void function a failed ASSERT returns from this function alone: the paste is skipped,
    // the failure is recorded and the golden run goes on.
    ASSERT_NE(target, nullptr) << ClassName.toStdString();
    L.Editor()->PasteItemsFromStrings(target, target, buffer, nullptr);
  }

  // Pastes BufferFixture into ClassName with the dialog style Style (the dialog, when shown,
  // runs Dialog; nullptr accepts).
  TGoldenCase PasteCase(const QString& Name, const QString& ClassName, const QString& BufferFixture = ShapeBuffer,
                        TInterfaceWizardDialogStyle Style = idsShowNever) {
    // Name selects the golden result, so cases that must end alike can share one. The lambdas run
    // after this function has returned and therefore hold Style, ClassName and BufferFixture by
    // value. A test that assigns its own Script drops the one set here and has to call
    // InstallHooks itself.
    TGoldenCase golden;
    golden.Name = Name;
    golden.Options = [Style](TModuleEditorOptions& Options) { Options.SetInterfaceWizardStyle(Style); };
    golden.Script = [this](TScriptedAnswerer&) { InstallHooks(); };
    golden.Command = [ClassName, BufferFixture](TTextModuleLink& L) { PasteInto(L, ClassName, BufferFixture); };
    return golden;
  }

  // Neither member is cleared between golden runs: a test that runs several cases sees the
  // messages of all of them together.
  std::vector<TMessageLine> Messages;
  int Shown = 0;
};

TEST_F(KyxIntfWizardTest, AClassThatImplementsTheInterfaceIsUnchangedAndNothingIsPasted) {
  EXPECT_TRUE(RunGolden(Fixture, PasteCase(QStringLiteral("exact"), QStringLiteral("TExact"))));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(KyxIntfWizardTest, AnotherParameterListIsCorrectedInPlaceAndReported) {
  EXPECT_TRUE(RunGolden(Fixture, PasteCase(QStringLiteral("sig"), QStringLiteral("TSig"))));
  // ASSERT rather than EXPECT, because the lines below index Messages[0].
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Text, QStringLiteral("TSig.Draw: Updated signature"));
  // The message carries the bare file name, although the fixture is opened through a folder path.
  EXPECT_EQ(Messages[0].FileName, QStringLiteral("intf.pas"));
  EXPECT_EQ(Messages[0].Column, 1);
  EXPECT_EQ(Messages[0].Line, 19) << "the declaration's line, counted from 1";
  EXPECT_EQ(Shown, 1);
}

TEST_F(KyxIntfWizardTest, AnOverrideIsImplementedThroughAClauseAndANewDoMethod) {
  CacheFixtureUnits({});
  EXPECT_TRUE(RunGolden(Fixture, PasteCase(QStringLiteral("override"), QStringLiteral("TOver"))));
  EXPECT_TRUE(RunGolden(Fixture, PasteCase(QStringLiteral("taken"), QStringLiteral("TTaken"))))
      << "DoDraw is taken by a field: DoDraw1";
  // Covers both runs above. A clause with a new method reports nothing, unlike a signature
  // corrected in place.
  EXPECT_TRUE(Messages.empty());
}

TEST_F(KyxIntfWizardTest, AnUnmappedMethodWhoseNameIsAFieldGetsAClauseAndADoMethod) {
  CacheFixtureUnits({});
  EXPECT_TRUE(RunGolden(Fixture, PasteCase(QStringLiteral("fielded"), QStringLiteral("TFielded"))));
}

TEST_F(KyxIntfWizardTest, AnExistingClauseMapsTheMethodUnderAnotherName) {
  // Used inside the dialog script alone. The map is reached through the wizard, so the names and
  // mappings are copied into rows, which are still there after the paste.
  TInterfaceMap* map = nullptr;
  // With the default style idsShowNever the script below would not run and rows would stay empty.
  TGoldenCase golden = PasteCase(QStringLiteral("clause"), QStringLiteral("TClause"), ShapeBuffer, idsShowAlways);
  std::vector<std::pair<QString, TMemberMapping>> rows;
  golden.Script = [&](TScriptedAnswerer&) {
    InstallHooks();
    TEditorScripts::Add(etInterfaceWizardOptions, [&](TEditable& Part) {
      auto& options = dynamic_cast<TKyxInterfaceWizardOptions&>(Part);
      map = &options.Wizard()->InterfaceMap();
      for (int i = 0; i < map->Count(); ++i)
        rows.emplace_back(map->Members(i)->IntfMember()->Name(), map->Members(i)->Mapping());
      // True accepts the dialog, so the paste goes on to its golden result; false would cancel it.
      return true;
    });
  };
  EXPECT_TRUE(RunGolden(Fixture, golden));
  // Draw is mapped by the clause in TClause, Area by its equal name. The comparison also fixes the
  // order of the rows, and an empty list would fail, which proves that the dialog ran.
  EXPECT_EQ(rows, (std::vector<std::pair<QString, TMemberMapping>>{{"Draw", mmExplicitMapped}, {"Area", mmImplicitMapped}}));
}

TEST_F(KyxIntfWizardTest, PropertiesAndEventsNeverShowAndLeaveTheCopy) {
  std::vector<TMemberMapAction> actions;
  TGoldenCase golden = PasteCase(QStringLiteral("named"), QStringLiteral("TNamed"), NamedBuffer, idsShowAlways);
  golden.Script = [&](TScriptedAnswerer&) {
    InstallHooks();
    TEditorScripts::Add(etInterfaceWizardOptions, [&](TEditable& Part) {
      const TInterfaceMap& map = dynamic_cast<TKyxInterfaceWizardOptions&>(Part).Wizard()->InterfaceMap();
      for (int i = 0; i < map.Count(); ++i) actions.push_back(map.Members(i)->MapAction());
      return true;
    });
  };
  EXPECT_TRUE(RunGolden(Fixture, golden));
  // The first member of the map is implemented already; the two after it are skipped although the
  // dialog was shown and accepted.
  EXPECT_EQ(actions, (std::vector<TMemberMapAction>{mmaLeaveUnchanged, mmaSkip, mmaSkip}));
}

TEST_F(KyxIntfWizardTest, ANewMemberOfTheInterfaceIsAddedUnderItsOwnName) {
  EXPECT_TRUE(RunGolden(Fixture, PasteCase(QStringLiteral("partial"), QStringLiteral("TPartial"))));
}

// Which style shows the dialog, for a trivial paste (TExact) and one that corrects (TSig).
TEST_F(KyxIntfWizardTest, TheDialogStyleDecidesWhetherTheDialogShows) {
  // Both classes run under all three styles, and a class keeps the same golden name throughout:
  // the style may change whether the dialog appears, but not the resulting text. The two classes
  // differ under idsShowNonTrivials alone, where TExact has nothing to correct and TSig has.
  const struct {
    TInterfaceWizardDialogStyle Style;
    const char* ClassName;
    const char* Golden;
    bool Shown;
  } cases[] = {
      {idsShowAlways, "TExact", "exact", true},       {idsShowNonTrivials, "TExact", "exact", false},
      {idsShowNever, "TExact", "exact", false},       {idsShowAlways, "TSig", "sig", true},
      {idsShowNonTrivials, "TSig", "sig", true},      {idsShowNever, "TSig", "sig", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ClassName) + " style " + std::to_string(int(c.Style)));
    // Starts the row with no recorded dialogs, so that one shown for an earlier row cannot count
    // for this one.
    TEditorScripts::Clear();
    EXPECT_TRUE(RunGolden(Fixture, PasteCase(QString::fromLatin1(c.Golden), QString::fromLatin1(c.ClassName), ShapeBuffer,
                                             c.Style)));
    const std::vector<uint16_t>& runs = TEditorScripts::Runs();
    const bool shown = std::find(runs.begin(), runs.end(), etInterfaceWizardOptions) != runs.end();
    EXPECT_EQ(shown, c.Shown);
  }
}

TEST_F(KyxIntfWizardTest, CancelEndsThePasteUnchangedAndKeepsAChangedOption) {
  TGoldenCase golden = PasteCase(QStringLiteral("sig"), QStringLiteral("TSig"), ShapeBuffer, idsShowAlways);
  TModuleEditorOptions* options = nullptr;
  golden.Script = [&](TScriptedAnswerer&) {
    InstallHooks();
    TEditorScripts::Add(etInterfaceWizardOptions, [&](TEditable& Part) {
      auto& wizardOptions = dynamic_cast<TKyxInterfaceWizardOptions&>(Part);
      wizardOptions.SetMemberVisibility(scProtected);
      wizardOptions.SetInterfaceWizardStyle(idsShowNonTrivials);
      // Keeps the editor's options rather than the dialog's, since they are read after the dialog
      // has gone.
      options = wizardOptions.Wizard()->Options();
      // False cancels. Both options were set before this, so the checks below show that a cancel
      // takes back neither of them, while the correction of TSig.Draw is not made or reported.
      return false;
    });
  };
  golden.ExpectAbort = true;
  EXPECT_TRUE(RunGolden(Fixture, golden));
  // Guards the reads below and shows that the script ran at all.
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->ImplementInterfaceVisibility(), scProtected);
  EXPECT_EQ(options->InterfaceWizardStyle(), idsShowNonTrivials);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(KyxIntfWizardTest, TheDialogsVisibilityGoesToTheNewDoMethod) {
  CacheFixtureUnits({});
  // TOver again, as in the override test, but with a golden result of its own: the changed
  // visibility alters the text that is written.
  TGoldenCase golden = PasteCase(QStringLiteral("override_protected"), QStringLiteral("TOver"), ShapeBuffer, idsShowAlways);
  golden.Script = [&](TScriptedAnswerer&) {
    InstallHooks();
    TEditorScripts::Add(etInterfaceWizardOptions, [](TEditable& Part) {
      dynamic_cast<TKyxInterfaceWizardOptions&>(Part).SetMemberVisibility(scProtected);
      return true;
    });
  };
  EXPECT_TRUE(RunGolden(Fixture, golden));
}

// --- the tables ------------------------------------------------------------------------------

TEST(KyxIntfWizardSignatures, CanonicalMethodSignatures) {
  // Builds a method that belongs to no module, owned by the returned pointer. The result type goes
  // in through SetDataName.
  const auto method = [](TMethodKind Kind, const char* Params, const char* Result, TMethodDirectives Directives,
                         TCallConvention Convention) {
    auto m = std::make_unique<TMethodItem>();
    m->SetMethodKind(Kind);
    m->SetParameters(QString::fromLatin1(Params));
    m->SetDataName(QString::fromLatin1(Result));
    m->SetDirectives(Directives);
    m->SetCallConvention(Convention);
    return m;
  };
  // A parameter adds a plus sign and a code for its type; its name and const are dropped. So
  // "const S: string; var N" becomes +S for the string and +& for the untyped N. The last row
  // shows that virtual and overload leave no trace, while static, unsafe, class and the calling
  // convention are written out.
  const struct {
    TMethodKind Kind;
    const char* Params;
    const char* Result;
    TMethodDirectives Directives;
    TCallConvention Convention;
    const char* Expected;
  } cases[] = {
      {mkProcedure, "", "", {}, ccDefault, "procedure;"},
      {mkProcedure, "A: Integer", "", {}, ccDefault, "procedure(+I);"},
      {mkFunction, "const S: string; var N", "Boolean", {}, ccDefault, "function(+S+&): Boolean;"},
      {mkFunction, "", "Integer", {pdUnsafe}, ccDefault, "function: Integer; unsafe;"},
      {mkProcedure, "", "", {pdStatic, pdClassMethod}, ccDefault, "class procedure; static;"},
      {mkProcedure, "X: Double", "", {}, ccStdCall, "procedure(+D); stdcall;"},
      {mkFunction, "", "HResult", {pdVirtual, pdOverload}, ccSafeCall, "function: HResult; safecall;"},
  };
  for (const auto& c : cases) {
    const auto m = method(c.Kind, c.Params, c.Result, c.Directives, c.Convention);
    EXPECT_EQ(TPascalInterfaceWizard::MethodSignature(m.get()), QString::fromLatin1(c.Expected)) << c.Expected;
  }
  // Parameter names and white space do not count; the types do.
  const auto plain = method(mkProcedure, "A: Integer; B: string", "", {}, ccDefault);
  const auto renamed = method(mkProcedure, "X :Integer;  Y: string", "", {}, ccDefault);
  // The second type changes from string to Integer, so the signature goes from (+I+S) to (+I+I).
  const auto retyped = method(mkProcedure, "A: Integer; B: Integer", "", {}, ccDefault);
  EXPECT_EQ(TPascalInterfaceWizard::MethodSignature(renamed.get()), TPascalInterfaceWizard::MethodSignature(plain.get()));
  EXPECT_NE(TPascalInterfaceWizard::MethodSignature(retyped.get()), TPascalInterfaceWizard::MethodSignature(plain.get()));
}

TEST(KyxIntfWizardSignatures, CanonicalPropertySignatures) {
  // One item is built up step by step, so each expectation also depends on the setters called
  // before it.
  TPropertyItem p;
  p.SetDataName(QStringLiteral("Integer"));
  p.SetReadSpec(QStringLiteral("GetCount"));
  EXPECT_EQ(TPascalInterfaceWizard::PropertySignature(&p), QStringLiteral(": Integer read GetCount"));
  p.SetArrayStr(QStringLiteral("Index: Integer"));
  p.SetWriteSpec(QStringLiteral("SetItem"));
  p.SetIndexStr(QStringLiteral("2"));
  // The order of the parts is fixed and not that of the setters: index was set last but stands
  // before read and write.
  EXPECT_EQ(TPascalInterfaceWizard::PropertySignature(&p),
            QStringLiteral("[Index: Integer]: Integer index 2 read GetCount write SetItem"));
  // With override the array part, the type and the index all disappear although they are still
  // set. The accessors stay with their leading space, and static comes last.
  p.SetDirective(prOverride, true);
  p.SetDirective(prStatic, true);
  EXPECT_EQ(TPascalInterfaceWizard::PropertySignature(&p), QStringLiteral(" read GetCount write SetItem static"))
      << "an override names no type";
}

TEST_F(KyxIntfWizardTest, TheAnalysisGivesEachBindingItsAction) {
  // Draw has another parameter list in the class than in the interface, so it always needs some
  // action, and its binding decides which. An override has to match the method it overrides and a
  // message method has a prescribed parameter, so their signatures cannot be changed in place and
  // the interface is served through another method.
  const struct {
    const char* Binding;
    TMemberMapAction Expected;
  } cases[] = {
      {"", mmaCorrectSignature},          {" virtual;", mmaCorrectSignature}, {" virtual; abstract;", mmaCorrectSignature},
      {" dynamic;", mmaCorrectSignature}, {" override;", mmaImplementExplicit}, {" message 12;", mmaImplementExplicit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Binding);
    // The binding goes in at %1, behind the class's Draw. Area is equal on both sides, and Size is
    // a property in the interface but a field in the class, which gives the three kinds of row
    // checked below.
    const QString unit = QStringLiteral(
                             "unit a;\ninterface\ntype\n  IShape = interface\n    procedure Draw(Canvas: TObject);\n"
                             "    function Area: Double;\n    property Size: Integer read GetSize;\n  end;\n"
                             "  TImp = class(TInterfacedObject)\n    procedure Draw(C: Integer);%1\n"
                             "    function Area: Double;\n    Size: Integer;\n  end;\nimplementation\nend.")
                             .arg(QString::fromLatin1(c.Binding));
    TTextModuleLink& link = LinkText(unit.split(u'\n'), QStringLiteral("a.pas"));
    auto* intf = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("IShape")));
    auto* imp = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TImp")));
    // A failed cast or lookup gives null, and the wizard below needs both classes.
    ASSERT_TRUE(intf && imp);
    // The wizard is built directly on the two classes, so the analysis is read without a paste, a
    // dialog or golden files.
    TPascalInterfaceWizard wizard(link.Editor(), intf, imp);
    const TInterfaceMap& map = wizard.InterfaceMap();
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Members(0)->IntfMember()->Name(), QStringLiteral("Draw"));
    // An equal name is enough for an implicit mapping; the differing parameters show in the
    // action, not in the mapping.
    EXPECT_EQ(map.Members(0)->Mapping(), mmImplicitMapped);
    EXPECT_EQ(map.Members(0)->MapAction(), c.Expected);
    EXPECT_EQ(map.Members(1)->MapAction(), mmaLeaveUnchanged) << "Area is the same";
    EXPECT_TRUE(map.Members(1)->ValidMapping());
    EXPECT_EQ(map.Members(2)->IntfMember()->Name(), QStringLiteral("Size"));
    EXPECT_EQ(map.Members(2)->MapAction(), mmaSkip) << "a property whose name is a field is skipped, not unrepairable";
  }
}

TEST(KyxIntfWizardTexts, ActionTexts) {
  EXPECT_EQ(MemberMapActionText(mmaLeaveUnchanged), QStringLiteral("Leave unchanged"));
  EXPECT_EQ(MemberMapActionText(mmaImplementExplicit), QStringLiteral("Implement using method resolution clause"));
  // For an undefined language the same action gets a wording that does not mention the resolution
  // clause.
  EXPECT_EQ(MemberMapActionText(mmaImplementExplicit, lanUndefined), QStringLiteral("Implement explicitly mapped"));
  EXPECT_EQ(MemberMapActionText(mmaUnrepairable), QStringLiteral("Conflicting member: Unable to implement member"));
}

}  // namespace intf_wizard
}  // namespace kyx::test
