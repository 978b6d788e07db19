// The class member editor behind the capability interfaces: the getters answer with the
// editor itself; what the base editors build runs their code, every other operation reports
// itself as not implemented by its name. Start-up installs the editor for Pascal modules.
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/Dictionaries.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace kyx::test {
namespace jarnex_interfaces {

// Checks TJarnexEditor at its capability interfaces and at start-up. JarnexInterfacesTest installs
// the editors around a test and lets LinkTo choose which editor class a fixture is linked to. The
// wired suite runs one command twice, directly on a TPascalModuleEditor and through an interface
// of a TJarnexEditor, and compares the two buffers. RefusalOf turns a raised EKvToolsException
// into text, so that refusals can be compared like results. JarnexStartupTest does without that
// fixture, because it has to see the state before the editors are installed.
const QString JarnexIntfSections = QStringLiteral("members/class_sections.pas");

// Item and PutCursor are public because the lambdas of the case table call them, and those are not
// members of the fixture.
class JarnexInterfacesTest : public PascalTypeLookupTest {
public:
  TCodeItem* Item(const QString& Name) const { return FindItem(Name); }
  void PutCursor(const QString& Text, int Offset = 0) { CursorAt(Text, Offset); }

protected:
  void SetUp() override {
    PascalTypeLookupTest::SetUp();
    InitializeJarnexEditors();
    ResetEditingOptions();
  }
  void TearDown() override {
    FinalizeJarnexEditors();
    PascalTypeLookupTest::TearDown();
  }

  // Links Fixture to a TJarnexEditor (else a TPascalModuleEditor).
  TModuleEditor& LinkTo(const QString& Fixture, bool Jarnex) {
    // The factory has to be replaced before Link, which makes the editor through it. Jarnex is
    // captured by value since the stored lambda outlives this call. Both arms are converted to the
    // base pointer, so the lambda has a single return type.
    ModuleEditorFactory() = [Jarnex](TModuleItem* Module, TEditSynchronizer* Synchronizer) {
      return Jarnex ? std::unique_ptr<TModuleEditor>(std::make_unique<TJarnexEditor>(Module, Synchronizer))
                    : std::unique_ptr<TModuleEditor>(std::make_unique<TPascalModuleEditor>(Module, Synchronizer));
    };
    Link(Fixture);
    return *CurrentLink()->Editor();
  }

  // FindChildOnName hands the position back through index, which is read only after a hit. A
  // missing class and a missing member both give null.
  TCodeItem* Member(const QString& ClassName, const QString& Name) const {
    TCodeItem* c = FindItem(ClassName);
    int index = -1;
    return c && c->FindChildOnName(Name, index) ? c->Children(index) : nullptr;
  }

  // The refusal Command raised ("" when none).
  static QString RefusalOf(const std::function<void()>& Command) {
    // Only EKvToolsException counts as a refusal. Another exception leaves this method and fails
    // the test. An exception with an empty message would look the same as no refusal at all.
    try {
      Command();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }
};

TEST_F(JarnexInterfacesTest, TheGettersAnswerWithTheMemberEditorItself) {
  TModuleItem module;
  TJarnexEditor jarnex(&module, nullptr);
  // The static_cast yields the address of the interface part within the editor. Equality therefore
  // shows that the getter answers with this very object and not with a wrapper around it.
  EXPECT_EQ(ClassModuleEditor(&jarnex), static_cast<IClassModuleEditor*>(&jarnex));
  EXPECT_EQ(RefactoringModuleEditor(&jarnex), static_cast<IRefactoringModuleEditor*>(&jarnex));
  EXPECT_EQ(EntityInsightModuleEditor(&jarnex), static_cast<IEntityInsightEditor*>(&jarnex));
  EXPECT_FALSE(ClassModuleEditor(&jarnex)->IsNull());
  EXPECT_FALSE(RefactoringModuleEditor(&jarnex)->IsNull());
  EXPECT_FALSE(EntityInsightModuleEditor(&jarnex)->IsNull());

  // An editor without the capabilities gets the shared null objects rather than a null pointer.
  // Callers can call IsNull on the answer without testing the pointer first.
  TPascalModuleEditor pascal(&module, nullptr);
  EXPECT_EQ(ClassModuleEditor(&pascal), NullClassEditor());
  EXPECT_EQ(RefactoringModuleEditor(&pascal), NullRefactoringEditor());
  EXPECT_EQ(EntityInsightModuleEditor(&pascal), NullEntityInsightEditor());
  EXPECT_TRUE(ClassModuleEditor(&pascal)->IsNull());
  EXPECT_TRUE(RefactoringModuleEditor(&pascal)->IsNull());
  EXPECT_TRUE(EntityInsightModuleEditor(&pascal)->IsNull());
}

TEST_F(JarnexInterfacesTest, OperationsOfLaterGroupsReportThemselvesByName) {
  TModuleEditor& editor = LinkTo(JarnexIntfSections, true);
  // Taken before the commands and compared once after all of them, so a refusal that had already
  // written something fails the test.
  const QStringList before = Lines();
  IClassModuleEditor* cls = ClassModuleEditor(&editor);
  IRefactoringModuleEditor* refactoring = RefactoringModuleEditor(&editor);
  IEntityInsightEditor* insight = EntityInsightModuleEditor(&editor);
  auto* foo = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
  auto* runner = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("IRunner")));
  auto* alpha = dynamic_cast<TMethodItem*>(Member(QStringLiteral("TFoo"), QStringLiteral("Alpha")));
  ASSERT_TRUE(foo && runner && alpha);
  TList selection;
  selection.Add(alpha);

  // The first part of each pair is also the start of the expected message: "ExtractMethod" has to
  // raise "ExtractMethod is not implemented". The lambdas refer to the locals above, which live
  // until the loop is done.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"ChangeClassAncestor",
       [&] { cls->ChangeClassAncestor(foo, QStringLiteral("TObject"), QStringLiteral("TBase")); }},
      {"ConvertMember", [&] { refactoring->ConvertMember(foo, alpha, ckProperty); }},
      {"ConvertMembers", [&] { refactoring->ConvertMembers(foo, &selection, ckProperty); }},
      {"ExtractMethod", [&] { refactoring->ExtractMethod(); }},
      {"ExtractProperty", [&] { refactoring->ExtractProperty(); }},
      {"InsertComponentName", [&] { refactoring->InsertComponentName(); }},
      {"ChangeTypeName", [&] { insight->ChangeTypeName(&selection, QStringLiteral("Int64")); }},
  };
  for (const auto& [name, command] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RefusalOf(command), QString::fromUtf8(name) + QStringLiteral(" is not implemented"));
  }
  EXPECT_EQ(Lines(), before);
}

// What the Pascal module editor builds runs the same through the member editor's interfaces.
struct TJarnexIntfWiredCase {
  // Serves as the suffix of the generated test name too, so it has to be unique in the table and
  // made of letters, digits or underscores.
  const char* Name;
  const char* Fixture;
  // Cursor, scripts and options; runs before each of the two commands.
  std::function<void(JarnexInterfacesTest& T)> Prepare;
  // Direct and Interface have to issue the same command with the same arguments. Otherwise the
  // comparison of the two buffers says nothing about the interface.
  std::function<void(TPascalModuleEditor& Editor, JarnexInterfacesTest& T)> Direct;
  std::function<void(TModuleEditor& Editor, JarnexInterfacesTest& T)> Interface;
};

class JarnexInterfacesWired : public JarnexInterfacesTest,
                              public ::testing::WithParamInterface<TJarnexIntfWiredCase> {
protected:
  // The buffer after the command, and its refusal.
  std::pair<QStringList, QString> Run(bool Jarnex) {
    // The order matters: linking makes the editor and its text, the option is set on that editor,
    // and Prepare may then look for a cursor position in the new text. Completion of the uses
    // clause is off, so the comparison covers the command's own edits.
    const TJarnexIntfWiredCase& c = GetParam();
    TModuleEditor& editor = LinkTo(QString::fromUtf8(c.Fixture), Jarnex);
    editor.Options()->SetAutoCompleteUsedUnits(false);
    c.Prepare(*this);
    const QString refusal = RefusalOf([&] {
      // The cast to a reference throws std::bad_cast for a wrong editor class. RefusalOf does not
      // catch that, so a wrong factory cannot pass as a refusal.
      if (Jarnex)
        c.Interface(editor, *this);
      else
        c.Direct(dynamic_cast<TPascalModuleEditor&>(editor), *this);
    });
    return {Lines(), refusal};
  }
};

TEST_P(JarnexInterfacesWired, RunsThePascalEditorsCode) {
  Link(QString::fromUtf8(GetParam().Fixture));
  const QStringList original = Lines();
  // The Pascal editor's result is the yardstick. It must differ from the original text and come
  // without a refusal, since two editors that both do nothing would otherwise agree and pass.
  const auto [pascalLines, pascalRefusal] = Run(false);
  const auto [jarnexLines, jarnexRefusal] = Run(true);
  EXPECT_EQ(pascalRefusal, QString());
  EXPECT_NE(pascalLines, original) << "the Pascal editor's command wrote nothing";
  EXPECT_EQ(jarnexRefusal, pascalRefusal);
  EXPECT_EQ(jarnexLines, pascalLines);
}

// Stands in for the parameter wizard and confirms it by returning true. The new parameter text
// alone does not say where List comes from; the pair Items and List in Renamed marks it as a
// rename. Prepare adds the script for both runs.
void JarnexIntfRenameScript() {
  TEditorScripts::Add(etParameterWizard, [](TEditable& Part) {
    auto& data = dynamic_cast<TParamWizardData&>(Part);
    data.Params = QStringLiteral("List: TStrings");
    data.Renamed()->AddNameValue(QStringLiteral("Items"), QStringLiteral("List"));
    return true;
  });
}

// Looks the routine up at the time of the call. Each run links the fixture again, so an item found
// earlier belongs to the previous link.
TProcItem* JarnexIntfCount(JarnexInterfacesTest& T) {
  return dynamic_cast<TProcItem*>(T.Item(QStringLiteral("Count")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JarnexInterfacesWired,
    ::testing::Values(
        TJarnexIntfWiredCase{
            "AddLocalVar", "locals/no_var.pas",
            [](JarnexInterfacesTest&) { TEditorScripts::AddLocalVar([](TLocalVarData&) { return true; }); },
            [](TPascalModuleEditor& E, JarnexInterfacesTest&) { E.AddLocalVar(); },
            [](TModuleEditor& E, JarnexInterfacesTest&) { RefactoringModuleEditor(&E)->AddLocalVar(); }},
        TJarnexIntfWiredCase{
            "RenameParamAtCurLine", "locals/param_wizard.pas",
            [](JarnexInterfacesTest& T) {
              // "Result := " is 10 characters long, so offset 10 puts the cursor on the first
              // letter of Items, the parameter to rename.
              T.PutCursor(QStringLiteral("Result := Items"), 10);
              JarnexIntfRenameScript();
            },
            [](TPascalModuleEditor& E, JarnexInterfacesTest&) { E.RenameParamAtCurLine(); },
            [](TModuleEditor& E, JarnexInterfacesTest&) { RefactoringModuleEditor(&E)->RenameParamAtCurLine(); }},
        TJarnexIntfWiredCase{
            "RenameParam", "locals/param_wizard.pas", [](JarnexInterfacesTest&) { JarnexIntfRenameScript(); },
            [](TPascalModuleEditor& E, JarnexInterfacesTest& T) { E.RenameParam(JarnexIntfCount(T)); },
            [](TModuleEditor& E, JarnexInterfacesTest& T) {
              RefactoringModuleEditor(&E)->RenameParam(JarnexIntfCount(T));
            }},
        TJarnexIntfWiredCase{
            "ChangeParameters", "locals/param_wizard.pas", [](JarnexInterfacesTest&) {},
            [](TPascalModuleEditor& E, JarnexInterfacesTest& T) {
              TList selection;
              selection.Add(JarnexIntfCount(T));
              TParamWizardData data(QStringLiteral("Items: TStrings; Extra: Integer"), lanPascal);
              E.ChangeParameters(&selection, &data);
            },
            [](TModuleEditor& E, JarnexInterfacesTest& T) {
              TList selection;
              selection.Add(JarnexIntfCount(T));
              TParamWizardData data(QStringLiteral("Items: TStrings; Extra: Integer"), lanPascal);
              EntityInsightModuleEditor(&E)->ChangeParameters(&selection, &data);
            }},
        TJarnexIntfWiredCase{
            "RenameItemOfAGlobalRoutine", "rearrange/unit_routines.pas", [](JarnexInterfacesTest&) {},
            [](TPascalModuleEditor& E, JarnexInterfacesTest& T) {
              E.RenameItem(T.Item(QStringLiteral("Gamma")), QStringLiteral("Gamma"), QStringLiteral("Delta"));
            },
            [](TModuleEditor& E, JarnexInterfacesTest& T) {
              EntityInsightModuleEditor(&E)->RenameItem(T.Item(QStringLiteral("Gamma")), QStringLiteral("Gamma"),
                                                        QStringLiteral("Delta"));
            }}),
    [](const ::testing::TestParamInfo<TJarnexIntfWiredCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JarnexInterfacesTest, ConvertMemberAtCurLineRunsTheBaseEntryPoint) {
  LinkTo(JarnexIntfSections, true);
  CursorAt(QStringLiteral("FA: Integer;"));
  const QString jarnex =
      RefusalOf([&] { RefactoringModuleEditor(CurrentLink()->Editor())->ConvertMemberAtCurLine(ckProperty); });
  // Linking again replaces the text and the editor, so the cursor has to be placed a second time
  // for the Pascal editor.
  LinkTo(JarnexIntfSections, false);
  CursorAt(QStringLiteral("FA: Integer;"));
  const QString pascal = RefusalOf([&] { CurrentLink()->Editor()->ConvertMemberAtCurLine(ckProperty); });
  // The base entry point is expected to refuse here. Without this check two empty refusals would
  // be equal and the comparison below would prove nothing.
  EXPECT_FALSE(pascal.isEmpty());
  EXPECT_EQ(jarnex, pascal);
}

// --- start-up and shutdown ---------------------------------------------------------------------

class JarnexStartupTest : public PascalEditorTest {
protected:
  // Uninstalls the editors even when an assertion ends the test early. After a complete test this
  // is one more shutdown, which the test itself shows to be harmless.
  void TearDown() override {
    FinalizeJarnexEditors();
    PascalEditorTest::TearDown();
  }
  // The class of the editor a new link of a Pascal unit gets.
  const std::type_info& NewEditorClass() {
    // A new link is needed for each question, because an editor that already exists keeps its
    // class when the factory changes. typeid on the dereferenced pointer gives the dynamic class.
    LinkText({QStringLiteral("unit U;"), QStringLiteral("interface"), QStringLiteral("implementation"),
              QStringLiteral("end.")});
    return typeid(*CurrentLink()->Editor());
  }
  static bool KyxOptionsMadeAfresh() {
    // The old options are freed first, so that Instance makes them anew and the answer reflects
    // the present registration, not an object from before it.
    FreeModuleEditorOptions();
    return dynamic_cast<TKyxPascalEditorOptions*>(TModuleEditorOptions::Instance(lanPascal)) != nullptr;
  }
};

TEST_F(JarnexStartupTest, PascalModulesGetTheMemberEditorUntilShutdown) {
  // The baseline before start-up: plain options and the plain Pascal editor. The checks after
  // shutdown expect the same pair again.
  EXPECT_FALSE(KyxOptionsMadeAfresh());
  EXPECT_EQ(NewEditorClass(), typeid(TPascalModuleEditor));

  InitializeJarnexEditors();
  EXPECT_TRUE(KyxOptionsMadeAfresh());
  EXPECT_EQ(NewEditorClass(), typeid(TJarnexEditor));
  // Compares pointers: the new editor works with the shared options of the language, not with a
  // copy that would miss later changes.
  EXPECT_EQ(CurrentLink()->Editor()->Options(), TModuleEditorOptions::Instance(lanPascal));
  // A second start-up wraps nothing twice: one shutdown brings the first factory back.
  InitializeJarnexEditors();
  EXPECT_EQ(NewEditorClass(), typeid(TJarnexEditor));

  FinalizeJarnexEditors();
  EXPECT_FALSE(KyxOptionsMadeAfresh());
  EXPECT_EQ(NewEditorClass(), typeid(TPascalModuleEditor));
  // Shutdown twice changes nothing more.
  FinalizeJarnexEditors();
  EXPECT_EQ(NewEditorClass(), typeid(TPascalModuleEditor));
}

}  // namespace jarnex_interfaces
}  // namespace kyx::test
