// The resource-string and constant wizards through the headless host: the string or number at
// the cursor declared in each scope, the module wizard with the module string dialog scripted,
// the other unit of the external-file scope (a file, an open buffer, one that cannot be written),
// the wrapping of long literals, the refusals, and the wizards' registration and settings.

#include "Caches/FileModuleCaches.h"
#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ResStrUtils.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "Wizards/ResStrWizards.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"
#include "World/Timers.h"
#include "support/FpcCompile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QMap>

#include <iostream>
#include <optional>
#include <unistd.h>
#include <vector>

namespace kyx {
namespace {

using namespace kyx::test;

// Starts with "../", so Link() and RunGolden() must resolve it from a folder beside "wizards"; the
// compile test, which needs a real path for the compiler, builds it from TestDataDir() instead.
const QString RsDir = QStringLiteral("../wizards/resstr/");
// Serves twice: as the starting content of the other unit and as the expected content wherever a
// failed run must leave that unit alone. The "\r\n" line ends matter, because the comparisons are
// made on the whole text.
const QString RsOtherUnitText = QStringLiteral("unit Strings;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");

// The module string dialog's runs, scripted: each changes the list as a user would.
using TRsListScript = std::function<void(TStringIdentTypesWrapper& Wrapper)>;

// Queues one answer for one run of the dialog; a test that expects two runs calls this twice, in
// order. Script may be null, which leaves the list as offered. Both arguments are captured by
// value because the dialog runs long after this call has returned.
void RsAddListRun(const TRsListScript& Script, bool Accept = true) {
  TEditorScripts::Add(TStringIdentTypesWrapper::StringIdentTypesEditorType, [Script, Accept](TEditable& Part) {
    auto& wrapper = dynamic_cast<TStringIdentTypesWrapper&>(Part);
    if (Script) Script(wrapper);
    return Accept;
  });
}

// The entry of the literal (source text) in the dialog's list.
TStringTokenData* RsEntry(TStringIdentTypesWrapper& Wrapper, const QString& Literal) {
  int index = -1;
  if (!Wrapper.Items->FindStringToken(Literal, index)) {
    // A fatal ASSERT cannot be used here, as it needs a function returning void. The literal has
    // to be given with its Pascal quotes, such as 'Good bye', since that is how the list stores
    // it.
    ADD_FAILURE() << "the list holds no " << Literal.toStdString();
    return nullptr;
  }
  return Wrapper.Items->Items(index);
}

// The text of the closing message as the answerer records it, with its "Info: " in front.
// RsInfoMessage(1, 1), for example, stands for one literal converted and one line marked.
QString RsInfoMessage(int Converted, int Marked) {
  return QStringLiteral("Info: %1 strings were converted\r\n%2 lines were marked (custom or not localized)")
      .arg(Converted)
      .arg(Marked);
}

QString RsReadText(const QString& FileName) {
  QString text;
  LoadStringFromFile(FileName, text);
  return text;
}

// Replaces both dialogs of the wizards. The scope dialog is a procedure variable that records the
// proposal and asks ScopeAnswer; the module string dialog is answered through TEditorScripts.
// Tests then check the proposal, the changed buffer and the messages.
class ResStrWizardsTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    // The shared settings file goes before the options are created and again after they are gone,
    // so that neither an earlier run nor this test hands settings to the next one.
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    InitializeResStrUtils();
    InitializeResStrWizards();
    // The wizards belong to Pascal, so the links made by the tests need the Pascal module editor.
    // The factory has to be in place before the first Link() or LinkText().
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TPascalModuleEditor>(Module, Synchronizer);
    };
    ResStrScopeDialogProc = [this](TResStrScopeData& Data) {
      // The copy is taken before ScopeAnswer can change Data, so Proposed holds what the wizard
      // offered and not what the test chose.
      Proposed.push_back(Data);
      // Read while the dialog is open, because a prefix that is cleared only after the wizard ends
      // could not be told from one cleared in time.
      PrefixDuringScopeDialog = ResStrOptions().ModulePrefix();
      if (ScopeAnswer) return ScopeAnswer(Data);
      // Without a ScopeAnswer the proposal is accepted as it stands.
      return true;
    };
  }
  void TearDown() override {
    FinalizeResStrWizards();
    FinalizeResStrUtils();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    ModuleEditorTest::TearDown();
  }
  // Fresh options and last scopes, as at start-up.
  void ResetOptions() {
    // The options are rebuilt first and the last scopes second, because the scopes are reset to
    // the defaults held by the options. Tests that loop over rows call this for each row, since
    // SetUp runs only once per test.
    FinalizeResStrUtils();
    InitializeResStrUtils();
    ResetResStrWizardScopes();
    Proposed.clear();
    ScopeAnswer = nullptr;
  }
  static std::function<void(TTextModuleLink&)> Wizard(const QString& Name) {
    // The name is captured by value: RunGolden calls the returned function after the argument may
    // have gone.
    return [Name](TTextModuleLink& Link) { Link.Editor()->RunWizard(Name); };
  }
  // The scope dialog answers with Scope (and FileName for the external file).
  void ChooseScope(TIdentifierScope Scope, const QString& FileName = QString()) {
    // With no FileName the proposed one stays, even when it is empty; one of the refusal cases
    // depends on that. The answer stays in force for later runs until it is replaced or
    // ResetOptions() clears it.
    ScopeAnswer = [Scope, FileName](TResStrScopeData& Data) {
      Data.Scope = Scope;
      if (!FileName.isEmpty()) Data.FileName = FileName;
      return true;
    };
  }
  // Runs the wizard on the fixture and expects the refusal Message with the buffer unchanged.
  void ExpectRefused(const QString& Fixture, const QString& WizardName, const QString& Message) {
    TTextModuleLink& link = Link(RsDir + Fixture);
    const QStringList before = link.Buffer()->ToStringList();
    try {
      link.Editor()->RunWizard(WizardName);
      // Reached only when the wizard returns normally. The failure is not fatal, so the buffer is
      // still compared below and a wrong change shows up as well.
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), Message);
    }
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }

  // One entry per opened scope dialog, in the order of the runs; tests that run several wizards
  // rely on the index.
  std::vector<TResStrScopeData> Proposed;
  QString PrefixDuringScopeDialog;
  std::function<bool(TResStrScopeData&)> ScopeAnswer;
};

// --- the string or number at the cursor -------------------------------------------------------

TEST_F(ResStrWizardsTest, TheLiteralAtTheCursorIsDeclaredWhereItsScopeSays) {
  // Case is the name of the golden case within the fixture. Scope is left out where the wizard's
  // own proposal is to be tested, and Options runs just before the wizard to change a setting for
  // that row alone.
  struct TRow {
    const char* Fixture;
    const char* Case;
    QString WizardName;
    std::optional<TIdentifierScope> Scope;  // none: the proposal
    std::function<void()> Options;
    const char* Identifier;
    // Whether the local scope must be on offer. It takes both a constant and a cursor inside a
    // routine: local.pas gives true for the constant wizard and false for the resource-string
    // wizard.
    bool LocalEnabled;
  };
  const TRow rows[] = {
      // The default scope: below "implementation", a new section behind a blank line.
      {"cursor.pas", "impl", CurTokenResStrWizardName, std::nullopt, nullptr, "SHelloWorld", false},
      // Below the interface uses clause; without one below "interface". The cursor just behind
      // the literal still takes it.
      {"cursor.pas", "intf", CurTokenResStrWizardName, risModuleInterface, nullptr, "SHelloWorld", false},
      {"nouses.pas", "intf", CurTokenResStrWizardName, risModuleInterface, nullptr, "SHelloWorld", false},
      // A number for the constant wizard, with the default constant prefix.
      {"number.pas", "const", ConvertConstWizardName, std::nullopt, nullptr, "S42", true},
      // A long literal split at the wrap width into an existing section, just below its keyword.
      {"wrap.pas", "wrapped", CurTokenResStrWizardName, std::nullopt, [] { ResStrOptions().SetWrapWidth(24); },
       "STheQuickBrownFoxJumpsOverTheLazy", false},
      // The routine's own section, made in front of "begin", for a constant; a resource string
      // has no local scope.
      {"local.pas", "local", ConvertConstWizardName, risLocal, nullptr, "SHiThere", true},
      {"local.pas", "impl", CurTokenResStrWizardName, std::nullopt, nullptr, "SHiThere", false},
      // Behind a uses clause inside a conditional block: below the block's end, not inside it.
      {"conditional.pas", "impl", CurTokenResStrWizardName, std::nullopt, nullptr, "SHelloWorld", false},
      // Behind the include directives below "implementation" (an included file opens with its
      // own uses clause).
      {"includes.pas", "impl", CurTokenResStrWizardName, std::nullopt, nullptr, "SHelloWorld", false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string(row.Fixture) + " " + row.Case);
    // Has to come before the two lines below: it would throw away the wrap width of 24 set by
    // Options and the answer set by ChooseScope().
    ResetOptions();
    if (row.Options) row.Options();
    if (row.Scope) ChooseScope(*row.Scope);
    TGoldenCase golden;
    golden.Name = QString::fromLatin1(row.Case);
    golden.Command = Wizard(row.WizardName);
    EXPECT_TRUE(RunGolden(RsDir + QString::fromLatin1(row.Fixture), golden));
    // Proposed was emptied for this row, so exactly one dialog must have opened. The check is
    // fatal because the lines below read element 0.
    ASSERT_EQ(Proposed.size(), 1u);
    EXPECT_EQ(Proposed[0].Identifier, QString::fromLatin1(row.Identifier));
    EXPECT_EQ(Proposed[0].Target, row.WizardName == ConvertConstWizardName ? stConst : stResourceString);
    EXPECT_EQ(Proposed[0].EnabledScopes.Contains(risLocal), row.LocalEnabled);
    // The three scopes outside a routine are offered for each row, whatever the wizard or the
    // place of the cursor.
    EXPECT_TRUE(Proposed[0].EnabledScopes.Contains(risModuleInterface) &&
                Proposed[0].EnabledScopes.Contains(risModuleImplementation) && Proposed[0].EnabledScopes.Contains(risFile));
  }
}

// The unit whose included file opens with its uses clause compiles before and after each
// wizard (when fpc is installed).
TEST_F(ResStrWizardsTest, AUnitWithAnIncludedUsesClauseStillCompiles) {
  // The text is compiled from lines and not from its own folder, so the compiler needs this folder
  // as an include path (-Fi) to find the included file.
  const QString folder = QDir(TestDataDir() + QStringLiteral("/wizards/resstr")).absolutePath();
  for (const QString& wizard : {CurTokenResStrWizardName, ModuleResStrWizardName, ConvertConstWizardName}) {
    SCOPED_TRACE(wizard.toStdString());
    ResetOptions();
    // Drops the scripts and run records of the previous wizard in the loop, so that each wizard
    // meets the dialogs in the same state.
    TEditorScripts::Clear();
    TTextModuleLink& link = Link(RsDir + QStringLiteral("includes.pas"));
    const QStringList before = link.Buffer()->ToStringList();
    link.Editor()->RunWizard(wizard);
    const QStringList after = link.Buffer()->ToStringList();
    // Checked even without a compiler; otherwise a wizard that did nothing would pass, as the
    // unchanged unit compiles too.
    EXPECT_NE(after, before);
    if (!FpcAvailable()) continue;
    // The text before the run is compiled as well, so that a failure of the second one can be put
    // down to the wizard and not to the fixture.
    for (const QStringList& text : {before, after}) {
      const TFpcResult compiled = CompileWithFpc(QStringLiteral("Includes"), text, {QStringLiteral("-Fi") + folder});
      EXPECT_TRUE(compiled.Compiled) << compiled.Output.toStdString() << text.join(u'\n').toStdString();
    }
  }
}

TEST_F(ResStrWizardsTest, NothingAtOrBehindTheCursorOnItsLineIsNotFound) {
  const struct {
    QString WizardName;
    const char* Message;
  } rows[] = {
      {CurTokenResStrWizardName, "No string found at cursor position"},
      {ConvertConstWizardName, "No string or number found at cursor position"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Message);
    TTextModuleLink& link = Link(RsDir + QStringLiteral("nextline.pas"));
    const QStringList before = link.Buffer()->ToStringList();
    try {
      link.Editor()->RunWizard(row.WizardName);
      ADD_FAILURE() << "nothing raised";
    } catch (const EKyxNothingSelectedOrFound& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(row.Message));
    }
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
    // The search for the literal fails before the scope dialog opens, so the user is not asked
    // about a string that does not exist.
    EXPECT_TRUE(Proposed.empty());
  }
  // Behind the literal by more than one column it is not taken either.
  TTextModuleLink& link = Link(RsDir + QStringLiteral("nouses.pas"));
  // SetCursor takes the line first and then the column, both counted from 0.
  link.EditorInterface()->SetCursor(10, 30);
  EXPECT_THROW(link.Editor()->RunWizard(CurTokenResStrWizardName), EKyxNothingSelectedOrFound);
}

TEST_F(ResStrWizardsTest, ASelectedExpressionBecomesAConstantOfItsOwnText) {
  TTextModuleLink& link = LinkText({"unit Sel;", "", "interface", "", "implementation", "", "procedure Wait;", "begin",
                                    "  Sleep(Delay * 2);", "end;", "", "end."},
                                   QStringLiteral("Sel.pas"));
  link.EditorInterface()->SetSelRect(TRect{8, 8, 17, 8});
  link.Editor()->RunWizard(ConvertConstWizardName);
  ASSERT_EQ(Proposed.size(), 1u);
  // A selection of several tokens has no single token kind, hence tkNone. Its text is taken over
  // unchanged as the value, while the name keeps only letters and digits behind the prefix: "Delay
  // * 2" becomes SDelay2.
  EXPECT_EQ(Proposed[0].TokenKind, tkNone);
  EXPECT_EQ(Proposed[0].Token, QStringLiteral("Delay * 2"));
  EXPECT_EQ(link.Buffer()->ToStringList(),
            (QStringList{"unit Sel;", "", "interface", "", "implementation", "", "const", "  SDelay2 = Delay * 2;", "",
                         "procedure Wait;", "begin", "  Sleep(SDelay2);", "end;", "", "end."}));
}

TEST_F(ResStrWizardsTest, ACancelledScopeDialogChangesNothing) {
  ScopeAnswer = [](TResStrScopeData&) { return false; };
  TGoldenCase golden;
  golden.Command = Wizard(CurTokenResStrWizardName);
  golden.ExpectAbort = true;
  EXPECT_TRUE(RunGolden(RsDir + QStringLiteral("cursor.pas"), golden));
  // Shows that the abort came from the dialog's answer and not from an earlier step that never
  // opened it.
  EXPECT_EQ(Proposed.size(), 1u);
}

TEST_F(ResStrWizardsTest, TheModulePrefixLivesOnlyWhileIdentifiersAreMade) {
  ResStrOptions().SetPrefixModuleName(true);
  TTextModuleLink& link = Link(RsDir + QStringLiteral("cursor.pas"));
  // The exception leaves the wizard from the middle of the dialog, which tests the clean-up on
  // that path. The return type must be written out: a lambda that only throws would be deduced as
  // void and would not fit ScopeAnswer.
  ScopeAnswer = [](TResStrScopeData&) -> bool { throw EKvToolsException(QStringLiteral("dialog failed")); };
  EXPECT_THROW(link.Editor()->RunWizard(CurTokenResStrWizardName), EKvToolsException);
  ASSERT_EQ(Proposed.size(), 1u);
  // The name is complete before the dialog opens: the prefix "S", the module "Cursor", an
  // underscore and "HelloWorld". The module prefix can therefore be empty again while the dialog
  // is shown, as the next line checks.
  EXPECT_EQ(Proposed[0].Identifier, QStringLiteral("SCursor_HelloWorld"));
  EXPECT_TRUE(PrefixDuringScopeDialog.isEmpty());
  EXPECT_TRUE(ResStrOptions().ModulePrefix().isEmpty());

  // The module wizard: set while the dialog names the strings, cleared when it is cancelled.
  QString prefixInDialog;
  // Here the prefix has to be present during the dialog, because the identifiers of the list are
  // still made while it is open. The answer false cancels the dialog and leads to the EAbort
  // below.
  RsAddListRun([&prefixInDialog](TStringIdentTypesWrapper&) { prefixInDialog = ResStrOptions().ModulePrefix(); },
             false);
  Link(RsDir + QStringLiteral("module.pas"));
  EXPECT_THROW(CurrentLink()->Editor()->RunWizard(ModuleResStrWizardName), EAbort);
  EXPECT_EQ(prefixInDialog, QStringLiteral("Module"));
  EXPECT_TRUE(ResStrOptions().ModulePrefix().isEmpty());
}

TEST_F(ResStrWizardsTest, TheLastScopeAndFileAreProposedNextTime) {
  // The order of the runs matters from here on. The four wizard runs fill Proposed[0] to
  // Proposed[3], and each starts from the scope that an earlier one left behind.
  ChooseScope(risModuleInterface);
  Link(RsDir + QStringLiteral("cursor.pas"));
  CurrentLink()->Editor()->RunWizard(CurTokenResStrWizardName);
  EXPECT_EQ(TCurTokenResStrWizard::LastScope(), risModuleInterface);
  // The constant wizards keep their own.
  EXPECT_EQ(TCurTokenConstWizard::LastScope(), risModuleImplementation);
  // Without an answer the proposal is accepted unchanged, so Proposed[1] shows the scope
  // remembered from the first run.
  ScopeAnswer = nullptr;
  Link(RsDir + QStringLiteral("nouses.pas"));
  CurrentLink()->Editor()->RunWizard(CurTokenResStrWizardName);
  ASSERT_EQ(Proposed.size(), 2u);
  EXPECT_EQ(Proposed[1].Scope, risModuleInterface);
  // A remembered local scope (of a constant: a resource string has none) outside a routine
  // becomes the next available one.
  ChooseScope(risLocal);
  Link(RsDir + QStringLiteral("local.pas"));
  CurrentLink()->Editor()->RunWizard(ConvertConstWizardName);
  TTextModuleLink& outside = LinkText({"unit Outside;", "", "interface", "", "const", "  X = 'value';", "",
                                       "implementation", "", "initialization", "  Log('started');", "end."},
                                      QStringLiteral("Outside.pas"));
  outside.EditorInterface()->SetCursor(10, 2);
  ScopeAnswer = nullptr;
  try {
    outside.Editor()->RunWizard(ConvertConstWizardName);
  } catch (const EKvToolsException&) {
    // The external file proposed, with no file named: refused.
  }
  ASSERT_EQ(Proposed.size(), 4u);
  // The constant wizard remembers risLocal from the run on local.pas, but it is not enabled here,
  // so the proposal has to move to risFile instead of offering a scope that cannot be chosen.
  EXPECT_FALSE(Proposed[3].EnabledScopes.Contains(risLocal));
  EXPECT_EQ(Proposed[3].Scope, risFile);
  // The reset puts the options' defaults back.
  ResetResStrWizardScopes();
  EXPECT_EQ(TCurTokenResStrWizard::LastScope(), risModuleImplementation);
  EXPECT_EQ(TCurTokenConstWizard::LastScope(), risModuleImplementation);
}

TEST_F(ResStrWizardsTest, PlacesThatCannotTakeTheDeclarationAreRefusedBeforeAnyChange) {
  TTextModuleLink& program = LinkText({"program Demo;", "", "begin", "  Log('started');", "end."},
                                      QStringLiteral("Demo.dpr"));
  program.EditorInterface()->SetCursor(3, 2);
  const QStringList before = program.Buffer()->ToStringList();
  ChooseScope(risModuleInterface);
  try {
    program.Editor()->RunWizard(CurTokenResStrWizardName);
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot place the declarations: Demo has no interface part"));
  }
  EXPECT_EQ(program.Buffer()->ToStringList(), before);

  // A conditional block around the place that is never closed.
  TTextModuleLink& open = LinkText({"unit Open;", "", "interface", "", "implementation", "", "{$ifdef Windows}",
                                    "uses", "  Windows;", "", "procedure Greet;", "begin", "  Log('hello');", "end;",
                                    "", "end."},
                                   QStringLiteral("Open.pas"));
  open.EditorInterface()->SetCursor(12, 2);
  const QStringList openBefore = open.Buffer()->ToStringList();
  ChooseScope(risModuleImplementation);
  try {
    open.Editor()->RunWizard(CurTokenResStrWizardName);
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(),
              QStringLiteral("Cannot place the declarations: a conditional compilation block of Open is not closed"));
  }
  EXPECT_EQ(open.Buffer()->ToStringList(), openBefore);

  ChooseScope(risFile);
  ExpectRefused(QStringLiteral("cursor.pas"), CurTokenResStrWizardName,
                QStringLiteral("No file is named to receive the declarations"));
  // The folder does not exist and differs from the fixture's, yet the file is refused: the unit is
  // recognised by its name, without regard to the folder or to the case of "Cursor" and
  // "cursor.pas".
  ChooseScope(risFile, QStringLiteral("/somewhere/Cursor.pas"));
  ExpectRefused(QStringLiteral("cursor.pas"), CurTokenResStrWizardName,
                QStringLiteral("The declarations cannot go into /somewhere/Cursor.pas: it is the unit being converted"));
  // The target cannot be read here. Only the exception's base type is checked, not its text, and
  // the converted unit must stay as it was although its literal was already found.
  ChooseScope(risFile, QStringLiteral("/no/such/folder/Strings.pas"));
  TTextModuleLink& link = Link(RsDir + QStringLiteral("cursor.pas"));
  const QStringList unchanged = link.Buffer()->ToStringList();
  EXPECT_THROW(link.Editor()->RunWizard(CurTokenResStrWizardName), Exception);
  EXPECT_EQ(link.Buffer()->ToStringList(), unchanged);
}

// --- the module wizard --------------------------------------------------------------------------

TEST_F(ResStrWizardsTest, TheModuleWizardDeclaresWhatTheDialogChose) {
  // Script queues the dialog answers for the row; null leaves the list to be accepted as offered.
  // Converted and Marked are the two numbers expected in the closing message.
  struct TRow {
    const char* Fixture;
    const char* Case;
    std::function<void()> Script;
    std::function<void()> Options;
    int Converted;
    int Marked;
  };
  const TRow rows[] = {
      // All accepted: one marked resourcestring block below "implementation".
      {"module.pas", "all", nullptr, nullptr, 2, 0},
      // Without marks: a blank line, the keyword and the entries.
      {"module.pas", "plain", nullptr, [] { ResStrOptions().SetMarkSection(false); }, 2, 0},
      // With neither section present the const block comes first.
      {"module.pas", "both",
       [] { RsAddListRun([](TStringIdentTypesWrapper& W) { RsEntry(W, QStringLiteral("'Good bye'"))->SetConversion(stConst); }); },
       nullptr, 2, 0},
      // A second run: the entries go in front of the END marker of each kind's block.
      {"second.pas", "again",
       [] {
         RsAddListRun([](TStringIdentTypesWrapper& W) { RsEntry(W, QStringLiteral("'Upper bound'"))->SetConversion(stConst); });
       },
       nullptr, 2, 0},
      // Behind a uses clause inside a conditional block: below the block's end.
      {"conditional.pas", "module", nullptr, nullptr, 1, 0},
      // Behind the include directives below "implementation".
      {"includes.pas", "module", nullptr, nullptr, 1, 0},
      // A rescan: the first answer is dropped, the second one converted.
      {"module.pas", "rescan",
       [] {
         RsAddListRun([](TStringIdentTypesWrapper& W) {
           for (int i = 0; i < W.Items->Count(); ++i) W.Items->Items(i)->SetConversion(stCustomMark);
           // Result 1 asks for a new scan, so the dialog opens a second time with a fresh list.
           // There "Hello world" is set to unlocalized and "Good bye" keeps its conversion, which
           // gives 1 converted and 1 marked. Had the first answer counted, the numbers would be 0
           // and 2.
           W.Result = 1;
         });
         RsAddListRun([](TStringIdentTypesWrapper& W) {
           RsEntry(W, QStringLiteral("'Hello world'"))->SetConversion(stUnlocalized);
         });
       },
       nullptr, 1, 1},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string(row.Fixture) + " " + row.Case);
    ResetOptions();
    // Besides the scripts this clears the record of runs, which is counted per row at the end of
    // the loop.
    TEditorScripts::Clear();
    if (row.Options) row.Options();
    // The answerer gathers messages over the whole test, so each row notes the count beforehand
    // and compares only what was added behind it.
    const int messagesBefore = static_cast<int>(Answerer().Messages().size());
    TGoldenCase golden;
    golden.Name = QString::fromLatin1(row.Case);
    golden.Script = [&row](TScriptedAnswerer&) {
      if (row.Script) row.Script();
    };
    golden.Command = Wizard(ModuleResStrWizardName);
    EXPECT_TRUE(RunGolden(RsDir + QString::fromLatin1(row.Fixture), golden));
    const QStringList messages = Answerer().Messages().mid(messagesBefore);
    EXPECT_EQ(messages, QStringList{RsInfoMessage(row.Converted, row.Marked)});
    // The conversion to QByteArray makes this a comparison of text; two const char pointers would
    // be compared by address.
    const bool rescan = QByteArray(row.Case) == "rescan";
    EXPECT_EQ(TEditorScripts::Runs().size(), rescan ? 2u : 1u);
  }
}

TEST_F(ResStrWizardsTest, TheModuleWizardWithNothingFoundShowsAnEmptyListAndEndsSilently) {
  // Starts at -1 so that a dialog that never opened differs from one that opened with an empty
  // list, which gives 0.
  int listed = -1;
  RsAddListRun([&listed](TStringIdentTypesWrapper& W) { listed = W.Items->Count(); });
  TTextModuleLink& link = Link(RsDir + QStringLiteral("nostrings.pas"));
  const QStringList before = link.Buffer()->ToStringList();
  link.Editor()->RunWizard(ModuleResStrWizardName);
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  EXPECT_TRUE(Answerer().Messages().isEmpty());
}

// --- the other unit ---------------------------------------------------------------------------

class ResStrExternalFileTest : public ResStrWizardsTest {
protected:
  void SetUp() override {
    ResStrWizardsTest::SetUp();
    // Runs for each test, so every test starts with its own unchanged copy of the other unit in a
    // new temporary folder.
    Other = FDir.Write(QStringLiteral("units/Strings.pas"), RsOtherUnitText.toUtf8());
  }
  TempDir FDir;
  QString Other;
};

TEST_F(ResStrExternalFileTest, TheSingleStringWizardDeclaresInTheOtherUnitAndUsesIt) {
  ChooseScope(risFile, Other);
  TGoldenCase golden;
  golden.Name = QStringLiteral("file");
  golden.Command = Wizard(CurTokenResStrWizardName);
  EXPECT_TRUE(RunGolden(RsDir + QStringLiteral("cursor.pas"), golden));
  // The section goes into the interface part, since a declaration in the implementation part would
  // not be visible to the unit that uses it.
  EXPECT_EQ(RsReadText(Other), QStringLiteral("unit Strings;\r\n\r\ninterface\r\n\r\nresourcestring\r\n"
                                            "  SHelloWorld = 'Hello world';\r\n\r\nimplementation\r\n\r\nend.\r\n"));
  EXPECT_EQ(TCurTokenResStrWizard::LastFileName(), Other);

  // A second string goes into the section now there; the unit is used once.
  Link(RsDir + QStringLiteral("cursor.file.pas"));
  TTextModuleLink& link = *CurrentLink();
  link.Buffer()->Insert(14, QStringLiteral("  ShowMessage('Bye');"));
  // The line was inserted into the buffer behind the parser's back. Without a new parse the wizard
  // would search a tree that still describes the old text.
  link.Reparse();
  link.EditorInterface()->SetCursor(14, 2);
  link.Editor()->RunWizard(CurTokenResStrWizardName);
  // The section exists by now, so no second keyword is added. The new entry goes directly below
  // the keyword, which puts SBye in front of the older SHelloWorld.
  EXPECT_EQ(RsReadText(Other), QStringLiteral("unit Strings;\r\n\r\ninterface\r\n\r\nresourcestring\r\n  SBye = 'Bye';\r\n"
                                            "  SHelloWorld = 'Hello world';\r\n\r\nimplementation\r\n\r\nend.\r\n"));
  // Counts lines that contain "Strings". The name of the unit must stand in one line only, so the
  // second run may not add it to the uses clause again.
  EXPECT_EQ(link.Buffer()->ToStringList().filter(QStringLiteral("Strings")).size(), 1);
  EXPECT_EQ(link.Buffer()->Strings(14), QStringLiteral("  ShowMessage(SBye);"));
}

TEST_F(ResStrExternalFileTest, TheModuleWizardDeclaresInTheOtherUnitAndUsesIt) {
  // The module wizard opens no scope dialog of its own; it takes the scope and the file from the
  // options, so both must be set before the run.
  ResStrOptions().SetDefaultStringScope(risFile);
  ResStrOptions().SetDefaultStringFile(Other);
  TGoldenCase golden;
  golden.Name = QStringLiteral("file");
  golden.Command = Wizard(ModuleResStrWizardName);
  EXPECT_TRUE(RunGolden(RsDir + QStringLiteral("module.pas"), golden));
  EXPECT_EQ(RsReadText(Other),
            QStringLiteral("unit Strings;\r\n\r\ninterface\r\n\r\n// START resource string wizard section\r\n"
                           "resourcestring\r\n  SHelloWorld = 'Hello world';\r\n  SGoodBye = 'Good bye';\r\n"
                           "// END resource string wizard section\r\n\r\nimplementation\r\n\r\nend.\r\n"));
  EXPECT_EQ(Answerer().Messages(), QStringList{RsInfoMessage(2, 0)});
}

TEST_F(ResStrExternalFileTest, AnOtherUnitThatCannotBeWrittenLeavesTheEditorUnchanged) {
  const QString folder = QFileInfo(Other).absolutePath();
  // On POSIX systems a folder without the write right takes no new, renamed or deleted entries,
  // while the file in it stays writable. The refusal expected below therefore rests on saving
  // through the folder, not on overwriting the file in place.
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  // access() returns 0 when writing is allowed. A privileged process is allowed in spite of the
  // changed rights, so the result is asked for and not assumed.
  const bool locked = ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
  ResStrOptions().SetDefaultStringFile(Other);
  const struct {
    QString WizardName;
    const char* Fixture;
  } rows[] = {{CurTokenResStrWizardName, "cursor.pas"}, {ModuleResStrWizardName, "module.pas"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Fixture);
    if (!locked) {
      // A process that may write anywhere cannot be refused by a folder's rights.
      std::cout << "[   NOTE   ] the folder stays writable for this process: the unwritable file is not tried\n";
      break;
    }
    // The two wizards get their target in different ways: the one at the cursor from the scope
    // dialog, the module wizard from the options. Both are set so that one loop body serves both
    // rows.
    ChooseScope(risFile, Other);
    ResStrOptions().SetDefaultStringScope(risFile);
    TTextModuleLink& link = Link(RsDir + QString::fromLatin1(row.Fixture));
    const QString before = link.Buffer()->Text();
    EXPECT_THROW(link.Editor()->RunWizard(row.WizardName), Exception);
    // The declaration and its use belong together: if the other unit cannot take the declaration,
    // the identifier must not appear in the editor either.
    EXPECT_EQ(link.Buffer()->Text(), before);
    EXPECT_EQ(RsReadText(Other), RsOtherUnitText);
  }
  // Gives the write right back, without which the entries of the folder could not be deleted. The
  // checks in the loop are not fatal, so a failed one does not skip this line.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A file module cache whose open buffers are held in memory; a buffer can refuse to be written.
class TRsBufferedFileCache : public TFileModuleCache {
public:
  const char* ClassName() const override { return "TRsBufferedFileCache"; }
  // False means that no buffer is open for the module; Code is then left untouched.
  bool GetBufferedModuleCode(TModuleInfo* Info, QString& Code) override {
    const QString key = Key(Info);
    if (!Buffers().contains(key)) return false;
    Code = Buffers().value(key);
    return true;
  }
  bool IsBufferedFile(const QString& FileName) override { return Buffers().contains(QFileInfo(FileName).absoluteFilePath()); }
  bool SaveBufferedModuleCode(TModuleInfo* Info, const QString& Code) override {
    const QString key = Key(Info);
    if (!Buffers().contains(key)) return false;
    // Thrown before the assignment, so a refusing buffer keeps its old text. A module without a
    // buffer returns false above and is not affected by the refusal.
    if (Refuse()) throw EKvToolsException(QStringLiteral("Edit buffer is read only"));
    Buffers()[key] = Code;
    return true;
  }
  bool IsMouseCaptured() const override { return false; }

  // Static because the cache object is created by the module cache itself and the tests set up the
  // buffers from outside. The content outlives a single test, which is why SetUp and TearDown both
  // clear it.
  static QMap<QString, QString>& Buffers() {
    static QMap<QString, QString> buffers;
    return buffers;
  }
  static bool& Refuse() {
    static bool refuse = false;
    return refuse;
  }

private:
  // Takes the module name as a file path and makes it absolute. Entries put in by the tests use
  // the same form; any other spelling of the path would not be found.
  static QString Key(TModuleInfo* Info) { return QFileInfo(Info->ModuleName()).absoluteFilePath(); }
};

class ResStrOpenBufferTest : public ResStrExternalFileTest {
protected:
  void SetUp() override {
    // Comes first because it writes the other unit, whose path is needed for the buffer below.
    ResStrExternalFileTest::SetUp();
    InitializeTimers();
    InitializeKnownModules();
    // Keeps the cache from working in a thread or through application events, so what happens in a
    // test follows from its own calls. TearDown turns both on again.
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    // The class has to be defined before ModuleCache() is called; the check at the end makes sure
    // that the cache in use is really of this class.
    TModuleCache::DefineModuleCacheClass(&TModuleCache::CreateCache<TRsBufferedFileCache>);
    TRsBufferedFileCache::Buffers().clear();
    TRsBufferedFileCache::Refuse() = false;
    TRsBufferedFileCache::Buffers().insert(QFileInfo(Other).absoluteFilePath(), RsOtherUnitText);
    ASSERT_NE(dynamic_cast<TRsBufferedFileCache*>(ModuleCache()), nullptr);
  }
  void TearDown() override {
    // Removes the cache with the test's class and then registers the normal file caches again,
    // before the known modules and the timers go, in the reverse order of SetUp.
    FinalizeModuleCaches();
    InitializeFileModuleCaches();
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    FinalizeKnownModules();
    FinalizeTimers();
    TRsBufferedFileCache::Buffers().clear();
    ResStrExternalFileTest::TearDown();
  }
};

TEST_F(ResStrOpenBufferTest, TheOtherUnitsOpenBufferReceivesTheDeclaration) {
  ChooseScope(risFile, Other);
  TGoldenCase golden;
  golden.Name = QStringLiteral("file");
  golden.Command = Wizard(CurTokenResStrWizardName);
  EXPECT_TRUE(RunGolden(RsDir + QStringLiteral("cursor.pas"), golden));
  // The file on disk and the buffer started with the same text, so only comparing both shows which
  // of them was written.
  EXPECT_EQ(TRsBufferedFileCache::Buffers().value(QFileInfo(Other).absoluteFilePath()),
            QStringLiteral("unit Strings;\r\n\r\ninterface\r\n\r\nresourcestring\r\n"
                           "  SHelloWorld = 'Hello world';\r\n\r\nimplementation\r\n\r\nend.\r\n"));
  // The file itself is left to the buffer's owner.
  EXPECT_EQ(RsReadText(Other), RsOtherUnitText);
}

TEST_F(ResStrOpenBufferTest, ABufferThatRefusesTheTextLeavesTheEditorUnchanged) {
  TRsBufferedFileCache::Refuse() = true;
  ResStrOptions().SetDefaultStringFile(Other);
  const struct {
    QString WizardName;
    const char* Fixture;
  } rows[] = {{CurTokenResStrWizardName, "cursor.pas"}, {ModuleResStrWizardName, "module.pas"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Fixture);
    ChooseScope(risFile, Other);
    ResStrOptions().SetDefaultStringScope(risFile);
    TTextModuleLink& link = Link(RsDir + QString::fromLatin1(row.Fixture));
    const QString before = link.Buffer()->Text();
    try {
      link.Editor()->RunWizard(row.WizardName);
      ADD_FAILURE() << "the refusal did not reach the command";
    } catch (const EKvToolsException& E) {
      // The message of the buffer has to arrive unchanged, so that the user learns the real reason
      // and not a general failure.
      EXPECT_EQ(E.Message(), QStringLiteral("Edit buffer is read only"));
    }
    EXPECT_EQ(link.Buffer()->Text(), before);
    EXPECT_EQ(TRsBufferedFileCache::Buffers().value(QFileInfo(Other).absoluteFilePath()), RsOtherUnitText);
  }
}

// --- wrapping ----------------------------------------------------------------------------------

TEST(WrapPascalStringTest, BreaksFallBehindBreakCharactersOnly) {
  const struct {
    const char* Literal;
    // The first piece counts its opening quote, later ones do not count the quote that reopens
    // them: with width 6, "'one " has 5 characters and "three " has 6 and keeps its blank. If no
    // break lies within the width, a later one is not used either: 'ab'#13#10'cd ef' stays whole
    // at width 8, but at 13 it splits behind "cd", with the blank opening the next piece.
    int Width;
    // The number of blanks in front of each continued line; it does not take part in measuring the
    // width.
    int Indent;
    const char* Expected;
  } rows[] = {
      // Short enough: as it is.
      {"'abc'", 24, 4, "'abc'"},
      // The last blank at or before the width ends the piece.
      {"'The quick brown fox jumps over the lazy dog'", 24, 4, "'The quick brown fox ' +\r\n    'jumps over the lazy dog'"},
      // A break character just behind the width: the piece is the width long.
      {"'aaaaaaaaaaaaaaaaaaaaaaa bbb'", 24, 2, "'aaaaaaaaaaaaaaaaaaaaaaa' +\r\n  ' bbb'"},
      // No break character: one line, however long.
      {"'abcdefghijklmnopqrstuvwxyzabcdef'", 24, 4, "'abcdefghijklmnopqrstuvwxyzabcdef'"},
      // Never inside a character code ("#", "$" and digits) ...
      {"'ab'#13#10'cd ef'", 8, 4, "'ab'#13#10'cd ef'"},
      {"'ab'#13#10'cd ef'", 13, 4, "'ab'#13#10'cd' +\r\n    ' ef'"},
      {"'x'#$41#$42' yz'", 6, 4, "'x'#$41#$42' yz'"},
      // ... nor inside a doubled quote.
      {"'it''s a test'", 5, 4, "'it''s a test'"},
      // Characters above 126 never break.
      {"'\xc3\x84\xc3\x84 \xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96'", 5, 2,
       "'\xc3\x84\xc3\x84 ' +\r\n  '\xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96\xc3\x96'"},
      // Several pieces: every one but the last ends with "' +".
      {"'one two three four'", 6, 1, "'one ' +\r\n 'two ' +\r\n 'three ' +\r\n 'four'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Literal);
    // The literals are read as UTF-8 because one row holds letters outside ASCII, written as byte
    // escapes.
    EXPECT_EQ(WrapPascalString(QString::fromUtf8(row.Literal), row.Width, row.Indent), QString::fromUtf8(row.Expected));
  }
}

// --- registration and settings ---------------------------------------------------------------------

TEST_F(ResStrWizardsTest, TheWizardsAreRegisteredInOrderAndUnregisteredAtShutdown) {
  const QString names[] = {ConvertConstWizardName, CurTokenResStrWizardName, QStringLiteral("TCurTokenConstWizard"),
                           ModuleResStrWizardName};
  // Each index has to be greater than the one before. Other wizards may stand in between, as only
  // the order is checked and not the positions.
  int previous = -1;
  for (const QString& name : names) {
    int index = -1;
    ASSERT_TRUE(FindModuleEditorWizard(name, index)) << name.toStdString();
    EXPECT_GT(index, previous) << name.toStdString();
    previous = index;
    EXPECT_EQ(ModuleEditorWizards(index)->SupportedLanguages(), TSourceLanguages{lanPascal});
  }
  FinalizeResStrWizards();
  for (const QString& name : names) {
    int index = -1;
    EXPECT_FALSE(FindModuleEditorWizard(name, index)) << name.toStdString();
  }
  // Registers the wizards again, because TearDown will unregister them once more.
  InitializeResStrWizards();
}

TEST_F(ResStrWizardsTest, TheModuleWizardLoadsAndSavesTheSettingsAndTheLastScopesFollow) {
  const QString key = QStringLiteral("\\Software\\KyxTests\\ResStrWizard");
  // Removes what an interrupted earlier run may have left, so that the values read below come from
  // this test.
  TRegistry().DeleteKey(key);
  ResStrOptions().SetDefaultStringScope(risModuleInterface);
  ResStrOptions().SetDefaultStringFile(QStringLiteral("/src/Strings.pas"));
  ResStrOptions().SetWrapWidth(80);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    // Loading and saving need no module, so a temporary wizard without one is enough. The values
    // are stored as text: the scope by its name, the width as "80".
    TModuleResStrWizard(nullptr).SaveOptions(registry);
    EXPECT_EQ(registry.ReadString(QStringLiteral("DefaultStringScope")), QStringLiteral("risModuleInterface"));
    EXPECT_EQ(registry.ReadString(QStringLiteral("WrapWidth")), QStringLiteral("80"));
    EXPECT_TRUE(registry.ValueExists(QStringLiteral("LineFilter")));
  }
  // No wizard has run yet, so these values come from the options alone, and for both kinds of
  // wizard.
  EXPECT_EQ(TCurTokenConstWizard::LastScope(), risModuleInterface);
  EXPECT_EQ(TCurTokenResStrWizard::LastFileName(), QStringLiteral("/src/Strings.pas"));

  ResetOptions();
  // The default of 256 shows that the reset really removed the 80; the 80 found after loading can
  // then only come from the registry.
  EXPECT_EQ(ResStrOptions().WrapWidth(), 256);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(key));
    TModuleResStrWizard(nullptr).LoadOptions(registry);
  }
  EXPECT_EQ(ResStrOptions().WrapWidth(), 80);
  EXPECT_EQ(TCurTokenResStrWizard::LastScope(), risModuleInterface);
  EXPECT_EQ(TCurTokenConstWizard::LastFileName(), QStringLiteral("/src/Strings.pas"));
  TRegistry().DeleteKey(key);
}

}  // namespace
}  // namespace kyx
