// The wizard registry and running, the tool facade, the prolog stores, the dialog data and the
// capability interfaces with their null objects.
#include "Editing/GoldenTextRunner.h"

#include "Editing/EditingHooks.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/Surrounds.h"
#include "World/Dictionaries.h"

namespace kyx::test {
namespace {

// RunWizard creates the wizard object itself, so a test has no instance to ask. The count is kept
// outside the class and reset in SetUp.
int ExpandTabsRuns = 0;

// A wizard registered under the name of the tab expansion wizard: expands the tabs of every
// line in one batch.
class TExpandTabsWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  // Read through the class when the wizard is registered or run, so it is static and needs no
  // instance.
  static TSourceLanguages SupportedLanguages() { return {lanPascal}; }
  void Run() override {
    ++ExpandTabsRuns;
    // The wizard is started with no batch open and has to open its own.
    EXPECT_EQ(Synchronizer()->Editing(), false);
    TStrings* code = BeginEdit();
    try {
      // Each replacement is one line for one line, so neither the count nor the index shifts
      // during the loop.
      for (int i = 0; i < code->Count(); ++i)
        if (GetCodeLine(i).contains(u'\t')) {
          Fragment()->Clear();
          Fragment()->Add(GetCodeLine(i).replace(u'\t', QStringLiteral("  ")));
          ReplaceFragment(nullptr, i, false, 1);
        }
    } catch (...) {
      // The level is closed before the exception goes on; otherwise the editor would be left in an
      // open batch by a failed wizard.
      EndEdit();
      throw;
    }
    EndEdit();
  }
};

// Declares no languages of its own, so the base's answer applies and RunWizard refuses it. Run
// reports a failure in case it is reached after all.
class TNoLanguageWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  void Run() override { ADD_FAILURE() << "ran"; }
};

class TRaisingWizard : public TModuleEditorWizard {
public:
  // The constructor is written out instead of inherited so that it can count. Alive goes up here
  // and down in the destructor, and returns to 0 only if every instance was freed.
  explicit TRaisingWizard(TModuleEditor* AEditor) : TModuleEditorWizard(AEditor) { ++Alive; }
  ~TRaisingWizard() override { --Alive; }
  static TSourceLanguages SupportedLanguages() { return {lanPascal}; }
  void Run() override { throw EKvToolsException(QStringLiteral("wizard failed")); }
  static inline int Alive = 0;
};

// An editor with the class capability.
class TClassCapableEditor : public TModuleEditor, public IClassModuleEditor {
public:
  using TModuleEditor::TModuleEditor;
  // The interface is pure enough here that each method needs a body. Only AddIndexer does
  // something: it counts, which shows that a call through the interface arrives at this object.
  void AddClass(TCodeItem*, TClassKind, const QString&, TStrings*) override {}
  void AddClassAtCurLine(TClassKind) override {}
  void AddDelegate(TCodeItem*) override {}
  void AddDelegateAtCurLine() override {}
  void AddDelegateFromProc(TCodeItem*, TProcItem*) override {}
  void AddDelegateFromProcAtCurLine() override {}
  void AddDescendantAtCurLine() override {}
  void AddIndexer(TClassItem*) override { ++Indexers; }
  void AddIndexerAtCurLine() override {}
  void AddInterfaceSupport(TClassItem*, TClassItem* const) override {}
  void ChangeClassAncestor(TClassItem*, const QString&, const QString&) override {}
  int Indexers = 0;
};

class ModuleEditorWizardTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    ExpandTabsRuns = 0;
    // The registry outlives a single test, so this runs again for each one. Registering a class
    // that is already listed leaves it listed once.
    RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TExpandTabsWizard>());
  }
};

TEST_F(ModuleEditorWizardTest, RunWizardFindsTheClassWithoutRegardToCase) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit u;"), QStringLiteral("\tinterface"), QStringLiteral("end.")});
  link.Editor()->RunWizard(QStringLiteral("texpandtabswizard"));
  EXPECT_EQ(ExpandTabsRuns, 1);
  EXPECT_EQ(link.Buffer()->Get(1), QStringLiteral("  interface"));
  // The constant and the lower-case name used above lead to the same registered class.
  EXPECT_EQ(TModuleEditor::WizardClass(ExpandTabsWizardName), ModuleEditorWizardClassOf<TExpandTabsWizard>());
}

// An unknown name is no error: no wizard runs, the class lookup gives null and the tab is still in
// the text.
TEST_F(ModuleEditorWizardTest, AnUnknownWizardNameDoesNothing) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit u;"), QStringLiteral("\tend.")});
  link.Editor()->RunWizard(QStringLiteral("TNoSuchWizard"));
  EXPECT_EQ(ExpandTabsRuns, 0);
  EXPECT_EQ(TModuleEditor::WizardClass(QStringLiteral("TNoSuchWizard")), nullptr);
  EXPECT_EQ(link.Buffer()->Get(1), QStringLiteral("\tend."));
}

TEST_F(ModuleEditorWizardTest, AWizardWithoutLanguagesIsRefused) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit u;"), QStringLiteral("end.")});
  // Registration accepts a wizard without languages; the refusal comes only when it is run.
  RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TNoLanguageWizard>());
  try {
    link.Editor()->RunWizard(QStringLiteral("TNoLanguageWizard"));
    FAIL() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Wizard TNoLanguageWizard does not support this source language"));
  }
}

TEST_F(ModuleEditorWizardTest, AWizardIsFreedWhenItsRunRaises) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit u;"), QStringLiteral("end.")});
  RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TRaisingWizard>());
  // This overload takes the class directly, with no lookup by name. The exception reaches the
  // caller, and the count afterwards shows that the wizard was destroyed on the way.
  EXPECT_THROW(link.Editor()->RunWizard(ModuleEditorWizardClassOf<TRaisingWizard>()), EKvToolsException);
  EXPECT_EQ(TRaisingWizard::Alive, 0);
}

TEST_F(ModuleEditorWizardTest, RunWizardSynchronisesTheModelFirst) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit u;"), QStringLiteral("end.")});
  // The text holds no tab, so the wizard itself changes nothing. The one extra parse comes from
  // bringing the dirty model up to date.
  link.Synchronizer()->MarkDirty();
  const int parses = link.ParseCount();
  link.Editor()->RunWizard(ExpandTabsWizardName);
  EXPECT_EQ(link.ParseCount(), parses + 1);
}

TEST_F(ModuleEditorWizardTest, RegistrationListsAClassOnceAndEndsWithTheList) {
  // SetUp has already registered the class, so this is the second time. One call to unregister is
  // enough to make the lookup fail, which shows that there was a single entry.
  RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TExpandTabsWizard>());
  int index = -1;
  ASSERT_TRUE(FindModuleEditorWizard(QStringLiteral("TEXPANDTABSWIZARD"), index));
  EXPECT_EQ(index, 0);
  UnregisterModuleEditorWizard(ModuleEditorWizardClassOf<TExpandTabsWizard>());
  EXPECT_FALSE(FindModuleEditorWizard(ExpandTabsWizardName, index));
  FinalizeModuleEditors();
  // After the list is gone: registering and unregistering do nothing.
  UnregisterModuleEditorWizard(ModuleEditorWizardClassOf<TExpandTabsWizard>());
  RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TExpandTabsWizard>());
  EXPECT_FALSE(FindModuleEditorWizard(ExpandTabsWizardName, index));
  // The list has to exist again, because the SetUp of later tests registers into it.
  InitModuleEditors();
}

// The getters hand out the editor's own objects, not copies. Filling the tool's fragment therefore
// fills the one the editor inserts from.
TEST_F(ModuleEditorTest, TheToolFacadeForwardsToTheEditor) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit u;"), QStringLiteral("  end.")});
  TModuleEditorTool tool(link.Editor());
  EXPECT_EQ(tool.Module(), link.Module().get());
  EXPECT_EQ(tool.Options(), link.Editor()->Options());
  EXPECT_EQ(tool.Fragment(), link.Editor()->Fragment());
  EXPECT_EQ(tool.Synchronizer(), link.Synchronizer());
  EXPECT_NE(tool.Language(), nullptr);
  tool.BeginEdit();
  EXPECT_EQ(tool.GetLeadWhiteSpaceCnt(1), 2);
  EXPECT_FALSE(tool.IsEmptyCodeLine(1));
  TLinetrack track = tool.CreateLineTrack(1);
  tool.Fragment()->Clear();
  tool.Fragment()->Add(QStringLiteral("\tinterface"));
  // The tab is rewritten as two spaces. The insertion is at the track's own line, so the track
  // moves from 1 to 2 along with "  end.".
  tool.InsertFragment(nullptr, 1);  // reformats
  EXPECT_EQ(tool.GetCodeLine(1), QStringLiteral("  interface"));
  EXPECT_EQ(track.Line(), 2);
  tool.FreeLineTrack(track);
  tool.EndEdit();
}

// --- prologs ---------------------------------------------------------------------------------

TEST_F(ModuleEditorTest, PrologStoresCopyTheLinesAboveAnItem) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  TCodeItem* a = FindItem(QStringLiteral("A"));
  TCodeItem* b = FindItem(QStringLiteral("B"));
  // Both items are dereferenced below, so the test stops here if either is missing.
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(b->HasProlog());
  ASSERT_FALSE(a->HasProlog());

  // An item without a prolog gives an empty list, not a null one.
  TIPrologStore none(a, link.Buffer());
  EXPECT_EQ(none.Prolog()->Count(), 0);
  TIPrologStore store(b, link.Buffer());
  EXPECT_EQ(store.Prolog()->ToStringList(), QStringList{QStringLiteral("// B writes nothing")});

  // The prolog editor can be built only while a batch is open on its editor; the same construction
  // succeeds inside the block below.
  EXPECT_THROW(TBasePrologEditor(link.Editor(), b), EAssertionFailed);
  {
    TModuleEditBatch batch(*link.Editor());
    TBasePrologEditor editor(link.Editor(), b);
    EXPECT_EQ(editor.Prolog()->Count(), 1);
    EXPECT_FALSE(editor.Modified());
  }

  TPrologCodeStore codeStore;
  // Adding the same item again makes no second entry, and A is not stored because it has no
  // prolog. Three calls leave a count of 1.
  codeStore.AddItem(b, link.Buffer());
  codeStore.AddItem(b, link.Buffer());
  codeStore.AddItem(a, link.Buffer());
  EXPECT_EQ(codeStore.Count(), 1);
  TStrings* first = codeStore.PrologCode(b);
  EXPECT_EQ(first->ToStringList(), QStringList{QStringLiteral("// B writes nothing")});
  // Each call refills the same list, so the lines of B are gone once A has been asked for. A
  // caller who needs both answers copies the first before asking again.
  TStrings* second = codeStore.PrologCode(a);
  EXPECT_EQ(second, first);  // one shared answer buffer
  EXPECT_EQ(first->Count(), 0);
}

// --- dialog data -----------------------------------------------------------------------------

TEST(ModuleEditorDialogData, DataObjectsStartAsDescribed) {
  TParamWizardData param(QStringLiteral("A: Integer"), lanPascal);
  EXPECT_EQ(param.EditorType(), 900);
  EXPECT_TRUE(param.EnableRename);
  EXPECT_EQ(param.Params, QStringLiteral("A: Integer"));
  EXPECT_EQ(param.Renamed()->Count(), 0);

  TRenameScopeData scope(ckMethod, QStringLiteral("Old"), QStringLiteral("New"), QStringLiteral("TFoo"), mrsClass);
  EXPECT_EQ(scope.EditorType(), 901);
  EXPECT_EQ(scope.RenameScope(), mrsClass);
  EXPECT_EQ(scope.BaseClass(), QStringLiteral("TFoo"));
  QStringList names;
  // The published properties are walked by way of the class information, so adding or removing one
  // changes the count expected here.
  for (const TPropInfo* prop : scope.PublishedClass().Properties()) names << prop->Name();
  EXPECT_EQ(names.size(), 7);

  TPastePrototypeSettings* settings = nullptr;
  // The pointer is passed by reference. A null pointer is replaced by the shared null settings,
  // which still answer for the language and editor type, and a pointer that is already set is left
  // alone.
  CheckPastePrototypeSettings(settings);
  ASSERT_EQ(settings, NullPastePrototypeSettings());
  EXPECT_TRUE(settings->IsNull());
  EXPECT_EQ(settings->Language(), lanPascal);
  EXPECT_EQ(settings->EditorType(), 903);
  TPastePrototypeSettings own(lanPascal);
  TPastePrototypeSettings* given = &own;
  CheckPastePrototypeSettings(given);
  EXPECT_EQ(given, &own);
  EXPECT_FALSE(own.IsNull());
}

TEST(ModuleEditorDialogData, EditLocalVarDataWithoutAHookIsFalseAndChangesNothing) {
  // The hook is a global, so it is cleared here rather than relying on what ran before.
  EditLocalVarDataHook = nullptr;
  TLocalVarData data;
  InitLocalVarData(QStringLiteral("Count"), data, lanPascal, lemExplainingVar);
  EXPECT_EQ(data.DataName, QStringLiteral("Integer"));
  EXPECT_EQ(data.Scope, TLocalVarEditScope::Local);
  // Set to something other than the initial value, so that a call which reset the data would be
  // noticed.
  data.Initializer = QStringLiteral("0");
  EXPECT_FALSE(EditLocalVarData(data));
  EXPECT_EQ(data.Name, QStringLiteral("Count"));
  EXPECT_EQ(data.Initializer, QStringLiteral("0"));
  EXPECT_EQ(data.EditMode, lemExplainingVar);
}

// --- capability interfaces -------------------------------------------------------------------

TEST(ModuleEditorCapabilities, NullObjectsAnswerForMissingCapabilities) {
  IClassModuleEditor* nullClass = ClassModuleEditor(nullptr);
  EXPECT_TRUE(nullClass->IsNull());
  try {
    nullClass->AddIndexer(nullptr);
    FAIL() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("This function is not implemented"));
  }
  EXPECT_THROW(RefactoringModuleEditor(nullptr)->ExtractMethod(), EKvToolsException);
  IEntityInsightEditor* insight = EntityInsightModuleEditor(nullptr);
  EXPECT_TRUE(insight->IsNull());
  insight->ChangeVisibility(nullptr, scPrivate);
  insight->RenameItem(nullptr, QStringLiteral("a"), QStringLiteral("b"));
  insight->ChangeMethodDirectives(nullptr, {}, {});
  // The same object is returned each time, so a comparison of pointers is enough to recognise a
  // missing capability.
  EXPECT_EQ(GetNullEntityInsightEditor(), insight);
  EXPECT_EQ(ClassModuleEditor(nullptr), NullClassEditor());
  EXPECT_EQ(RefactoringModuleEditor(nullptr), NullRefactoringEditor());
}

TEST(ModuleEditorCapabilities, AnEditorAnswersWithTheInterfacesItImplements) {
  TModuleItem module;
  // No batch is opened in this test, so the editors can do without a synchronizer.
  TModuleEditor plain(&module, nullptr);
  EXPECT_FALSE(plain.IsNull());
  EXPECT_EQ(ClassModuleEditor(&plain), NullClassEditor());
  EXPECT_EQ(RefactoringModuleEditor(&plain), NullRefactoringEditor());
  EXPECT_EQ(EntityInsightModuleEditor(&plain), NullEntityInsightEditor());

  TClassCapableEditor capable(&module, nullptr);
  IClassModuleEditor* own = ClassModuleEditor(&capable);
  // With two bases the interface part may lie at another address than the editor, so the cast
  // gives the pointer that has to be matched.
  EXPECT_EQ(own, static_cast<IClassModuleEditor*>(&capable));
  EXPECT_FALSE(own->IsNull());
  own->AddIndexer(nullptr);
  EXPECT_EQ(capable.Indexers, 1);
  // Each capability is looked up on its own: having the class interface brings no refactoring
  // interface with it.
  EXPECT_EQ(RefactoringModuleEditor(&capable), NullRefactoringEditor());
}

// --- hooks -----------------------------------------------------------------------------------

TEST(EditingHooks, TheSurroundHandlerChoosesNothingByDefault) {
  // The hooks are shared by the whole process, so the test starts from the defaults and restores
  // them before it ends.
  ResetEditingHooks();
  TSurroundTemplateContext context(sskDefault, lanPascal);
  TSurroundTemplateData data;
  data.Prefix = QStringLiteral("keep");
  EXPECT_FALSE(EditingHooks().SurroundWithHandler(context, data));
  // The handler fills the data and returns true to say that a template was chosen; false means no
  // choice.
  EditingHooks().SurroundWithHandler = [](TSurroundTemplateContext&, TSurroundTemplateData& Data) {
    Data.Prefix = QStringLiteral("begin");
    return true;
  };
  EXPECT_TRUE(EditingHooks().SurroundWithHandler(context, data));
  ResetEditingHooks();
  EXPECT_FALSE(EditingHooks().SurroundWithHandler(context, data));
  // Resetting the hooks does not touch the data, which still holds the prefix "begin" from the
  // handler. This call is what empties it.
  InitSurroundTemplateData(data);
  EXPECT_TRUE(data.Prefix.isEmpty());
  EXPECT_EQ(data.Style, stsDefault);
}

}  // namespace
}  // namespace kyx::test
