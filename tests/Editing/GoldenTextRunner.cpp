/*
 * Runs one editing command on a headless module link and compares the resulting text with a stored
 * golden text. Setup brings up the registries and one scripted answerer for the test, and a single
 * link is held at a time. A case passes through fixture lines, marks, options, script, command and
 * comparison, while an expected silent abort is checked against the text captured beforehand.
 * Teardown reports scripted answers and dialog runs left unused before it clears them, then
 * finalizes what setup started.
 */
#include "Editing/GoldenTextRunner.h"

#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/KyxCreationalWizards.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/SortingOpts.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/Editable.h"

namespace kyx::test {

namespace {

// Searches depth first, an item before its children, so among duplicate names the first in child
// order wins. A null item yields nullptr.
TCodeItem* FindNamed(TCodeItem* Item, const QString& Name) {
  if (!Item) return nullptr;
  if (Item->Name() == Name) return Item;
  for (int i = 0; i < Item->ChildCount(); ++i)
    if (TCodeItem* found = FindNamed(Item->Children(i), Name)) return found;
  return nullptr;
}

// Puts a case's real dialog in place of the scripted one while it lives.
class TRealDialogSwitch {
public:
  explicit TRealDialogSwitch(const TGoldenCase& Case) {
    if (Case.RealEditor && EditorFactory) {
      int index = 0;
      FScripted = EditorFactory->GetEditor(Case.RealEditor->EditorType(), index);
      // The scripted editor leaves before the real one for the same number enters, and is
      // remembered for the destructor. A null result means there is nothing to take out here or
      // put back later.
      if (FScripted) EditorFactory->UnregisterEditor(FScripted);
      EditorFactory->RegisterEditor(Case.RealEditor);
      FReal = Case.RealEditor;
    }
    if (Case.RealLocalVarHook) {
      FLocalVarHook = EditLocalVarDataHook;
      EditLocalVarDataHook = Case.RealLocalVarHook;
      // The flag, not the saved hook, tells the destructor to restore, because an empty hook is a
      // possible earlier value that must come back too.
      FLocalVarSwitched = true;
    }
  }
  ~TRealDialogSwitch() {
    if (FReal && EditorFactory) {
      EditorFactory->UnregisterEditor(FReal);
      if (FScripted) EditorFactory->RegisterEditor(FScripted);
    }
    if (FLocalVarSwitched) EditLocalVarDataHook = FLocalVarHook;
  }
  TRealDialogSwitch(const TRealDialogSwitch&) = delete;
  TRealDialogSwitch& operator=(const TRealDialogSwitch&) = delete;

private:
  TKvEditorClass FReal = nullptr;
  TKvEditorClass FScripted = nullptr;
  TEditLocalVarDataHook FLocalVarHook;
  bool FLocalVarSwitched = false;
};

}  // namespace

void ModuleEditorTest::SetUp() {
  DelphiExplorerTest::SetUp();
  InitPreferences();
  InitializeSortingOptions();
  InitializeEditable();
  InitModuleEditors();
  InitializePascalEditors();
  RegisterScriptedEditors();
  InitializeKyxCreationalWizards();
  TEditorScripts::Clear();
  ResetEditingOptions();
  ResetEditingHooks();
  ResetModuleEditorFactory();
  ResetSnippetStores();
  FAnswerer = std::make_unique<TScriptedAnswerer>();
}

void ModuleEditorTest::TearDown() {
  // The link goes first, while the registries that were up when it was built still exist.
  FLink.reset();
  if (FAnswerer) {
    for (const QString& failure : FAnswerer->Failures()) ADD_FAILURE() << failure.toStdString();
    EXPECT_EQ(FAnswerer->PendingAnswers(), 0) << "scripted answers left unused";
    FAnswerer.reset();
  }
  EXPECT_EQ(TEditorScripts::Pending(), 0) << "scripted dialog runs left unused";
  TEditorScripts::Clear();
  UnregisterScriptedEditors();
  FinalizeKyxCreationalWizards();
  ResetModuleEditorFactory();
  ResetEditingHooks();
  FinalizeCodeSnippets();
  FinalizePascalEditors();
  FinalizeModuleEditors();
  FinalizeEditable();
  FinalizeSortingOptions();
  FinalizeJarnexOpts();
  DelphiExplorerTest::TearDown();
}

TTextModuleLink& ModuleEditorTest::Link(const QString& FixturePath) {
  const TFixture fixture = ReadFixture(FixturePath);
  // "headings/routines.pas" gives slash 8 and the name "routines.pas". Without a slash lastIndexOf
  // returns -1, so mid(0) keeps the whole path.
  const qsizetype slash = FixturePath.lastIndexOf(u'/');
  TTextModuleLink& link = LinkText(fixture.Lines, FixturePath.mid(slash + 1));
  ApplyMarks(fixture, *link.EditorInterface());
  return link;
}

TTextModuleLink& ModuleEditorTest::LinkText(const QStringList& Lines, const QString& FileName) {
  // Frees the old link before the new one is built; assigning alone would keep both alive during
  // construction. References returned by earlier calls dangle from here on.
  FLink.reset();
  FLink = std::make_unique<TTextModuleLink>(FileName);
  FLink->LoadLines(Lines);
  return *FLink;
}

::testing::AssertionResult ModuleEditorTest::RunGolden(const QString& FixturePath, const TGoldenCase& Case) {
  ResetEditingOptions();
  ResetEditingHooks();
  TTextModuleLink& link = Link(FixturePath);
  const QStringList before = link.Buffer()->ToStringList();
  if (Case.Options) Case.Options(*link.Editor()->Options());
  if (Case.Script) Case.Script(*FAnswerer);
  try {
    // Lives only inside the try block, so the scripted editor and hook are back before a catch
    // handler, the comparison or Verify runs.
    const TRealDialogSwitch realDialog(Case);
    const std::function<void()> command = [&] { Case.Command(link); };
    if (Case.RunCommand)
      Case.RunCommand(command);
    else
      command();
    if (Case.ExpectAbort) return ::testing::AssertionFailure() << "the command did not abort";
  } catch (const EAbort&) {
    if (!Case.ExpectAbort) return ::testing::AssertionFailure() << "the command aborted silently";
    // An expected abort is judged by the unchanged text alone; neither the golden text nor Verify
    // is used on this path.
    return SameLines(before, *link.Buffer());
  } catch (const Exception& E) {
    return ::testing::AssertionFailure() << "the command raised " << E.ClassName() << ": " << E.Message().toStdString();
  }
  ::testing::AssertionResult result = SameGolden(ReadExpected(FixturePath, Case.Name), *link.Buffer(), *link.EditorInterface());
  // Verify runs only on matching text. Expectations failing inside it are reported to the test
  // directly and leave the returned result as it is.
  if (result && Case.Verify) Case.Verify(link);
  return result;
}

TCodeItem* ModuleEditorTest::FindItem(const QString& Name) const {
  return FLink ? FindNamed(FLink->Module().get(), Name) : nullptr;
}

}  // namespace kyx::test
