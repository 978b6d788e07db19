// The add-in's wiring, after it started in the stand-in IDE as a person's IDE starts it: every
// operation of the subsystems behind AddinSubsystems() is answered by the real object's own
// function, not by the null one's (the real objects derive from the nulls and record their calls
// too, so the function that answers is compared, not the record); every option page is registered; every code wizard that a
// command runs by class name is registered; every editor type that a command edits has its
// editor; every engine hook the add-in relies on is installed; the settings store's rows that
// wait for an object find it; the editor tool bar's replaceable functions are installed; and the
// source indexer's commands reach its window. A placeholder left fails, named; so does a listed
// placeholder that is no longer one (its entry is to go).
#include "Kyx_BDS.h"
#include "KyxInitialize.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "Editing/EditingHooks.h"
#include "Editing/IdentifierSearcher.h"
#include "Editing/ModuleEditors.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxSettingsStore.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "WizardForms/CreateTemplateFrm.h"
#include "WizardForms/TemplatePal.h"
#include "WizardForms/WizardDialogs.h"
#include "World/Editable.h"
#include "support/gui/GuiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <typeinfo>

namespace kyx::test {
namespace addinwiring {

// The class names that the commands pass to RunWizard.
const QStringList& WizardClassNamesRun() {
  static const QStringList Names = {
      CurTokenResStrWizardName, ModuleResStrWizardName,           MultiFileStringWizardName,
      AcceleratorWizardName,    ActionShortcutWizardName,         WithStatementConverterWizardName,
      ConvertConstWizardName,   FormatResWordsWizardName,         ExpandTabsWizardName,
      OptimalFillTabsWizardName, WhiteSpaceWizardName,            CodeAlignmentWizardName,
      CodeToStringWizardName};
  return Names;
}

// The editor types of the parts the commands edit: the entity dialogs of "Edit Entity..." and the
// add commands (procedure 20, class 21, field 22, method 23, property 24, delegate 27, event 33,
// indexer 35), the resolution clause (25), the string identifier types (127), the code snippets
// and their types (327, 328), the reserved-word style (412), the parameter wizard (900), the
// rename scope (901), the creational wizard (902), the paste prototype settings (903) and the
// interface wizard's options (904).
const std::vector<uint16_t>& EditorTypesEdited() {
  static const std::vector<uint16_t> Types = {20, 21, 22, 23, 24, 25, 27, 33, 35, 127,
                                              327, 328, 412, 900, 901, 902, 903, 904};
  return Types;
}

// True while the hook is the one a fresh table has (an empty function, or the table's own
// headless lambda): a lambda's type is its own, so any installed function differs.
template <typename F>
bool AtDefault(F TEditingHooks::*Hook) {
  static const TEditingHooks Defaults;
  return (EditingHooks().*Hook).target_type() == (Defaults.*Hook).target_type();
}

#if defined(__GNUC__) && !defined(__clang__)
#define KYX_ANSWERER_KNOWN 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
// The function that answers Method on Object: GCC resolves a pointer to a virtual member, bound
// to an object, through that object's table of virtual functions.
template <class TClass, typename TMethod>
const void* Answerer(TClass* Object, TMethod TClass::*Method) {
  using TFunction = void (*)();
  return reinterpret_cast<const void*>((TFunction)(Object->*Method));
}
#pragma GCC diagnostic pop
#endif

// The operations of one subsystem still answered by its null class's own functions.
template <class TBase, class TNull>
class TNullOperations {
public:
  TNullOperations(const char* Area, TBase* Installed, QStringList& Found)
      : FArea(QLatin1String(Area)), FInstalled(Installed), FFound(Found) {
    if (typeid(*Installed) == typeid(TNull)) FFound << FArea;
  }
  template <typename TMethod>
  TNullOperations& Check(const char* Name, TMethod TBase::*Method) {
#ifdef KYX_ANSWERER_KNOWN
    if (Answerer(FInstalled, Method) == Answerer(static_cast<TBase*>(&FNull), Method))
      FFound << FArea + u'.' + QLatin1String(Name);
#else
    (void)Name;
    (void)Method;
#endif
    return *this;
  }

private:
  QString FArea;
  TBase* FInstalled;
  QStringList& FFound;
  TNull FNull;
};

class AddinWiringGuard : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    for (const TRegRootKey Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry Reg;
      Reg.SetRootKey(Root);
      Reg.DeleteKey(QStringLiteral("\\Software"));
    }
    ResetAddinSubsystems();
  }
  void TearDown() override {
    if (Terminate) Terminate();
    FinalizeWizard();
    ResetAddinSubsystems();
    THostTest::TearDown();
  }

  bool Enter() { return KyxInitWizard(Host.Services(), Terminate, ideBDS23); }

  // Every placeholder left after start-up, named.
  QStringList Placeholders() {
    QStringList Found;
    TAddinSubsystems& S = AddinSubsystems();
    TNullOperations<TExplorerSubsystem, TNullExplorerSubsystem>("Explorer", S.Explorer(), Found)
        .Check("ShowAndLocateEditorPosition", &TExplorerSubsystem::ShowAndLocateEditorPosition)
        .Check("FocusMemberSearchBar", &TExplorerSubsystem::FocusMemberSearchBar)
        .Check("StartModuleSearch", &TExplorerSubsystem::StartModuleSearch)
        .Check("RearrangeSortProc", &TExplorerSubsystem::RearrangeSortProc)
        .Check("ShowRelatedClasses", &TExplorerSubsystem::ShowRelatedClasses)
        .Check("ShowExplorer", &TExplorerSubsystem::ShowExplorer);
    // DocumentationActions stays the null's: the explorer asks it only when it has no live
    // documentation frame, and then an empty list is the answer.
    TNullOperations<TWizardSubsystem, TNullWizardSubsystem>("Wizards", S.Wizards(), Found)
        .Check("CreateSpellChecker", &TWizardSubsystem::CreateSpellChecker)
        .Check("FreeSpellChecker", &TWizardSubsystem::FreeSpellChecker)
        .Check("ShowClassTemplatePopup", &TWizardSubsystem::ShowClassTemplatePopup)
        .Check("OpenUnitDialog", &TWizardSubsystem::OpenUnitDialog)
        .Check("FillClassTemplateMenu", &TWizardSubsystem::FillClassTemplateMenu)
        .Check("RegisterClassTemplate", &TWizardSubsystem::RegisterClassTemplate)
        .Check("CreateClassTemplateDialog", &TWizardSubsystem::CreateClassTemplateDialog)
        .Check("RegisterCodeTemplate", &TWizardSubsystem::RegisterCodeTemplate)
        .Check("SetClassTemplateHooks", &TWizardSubsystem::SetClassTemplateHooks)
        .Check("LoadSnippets", &TWizardSubsystem::LoadSnippets)
        .Check("SaveSnippets", &TWizardSubsystem::SaveSnippets)
        .Check("DefineSnippetType", &TWizardSubsystem::DefineSnippetType)
        .Check("CreateDocumentationFrame", &TWizardSubsystem::CreateDocumentationFrame);
    TNullOperations<TAnalysisSubsystem, TNullAnalysisSubsystem>("Analysis", S.Analysis(), Found)
        .Check("CreateSourceIndexer", &TAnalysisSubsystem::CreateSourceIndexer)
        .Check("LoadSourceIndexerSettings", &TAnalysisSubsystem::LoadSourceIndexerSettings)
        .Check("FreeSourceIndexer", &TAnalysisSubsystem::FreeSourceIndexer)
        .Check("LocateTypeDialog", &TAnalysisSubsystem::LocateTypeDialog)
        .Check("LoadSearchBarOptions", &TAnalysisSubsystem::LoadSearchBarOptions)
        .Check("SaveSearchBarOptions", &TAnalysisSubsystem::SaveSearchBarOptions)
        .Check("FindIdentifierDialog", &TAnalysisSubsystem::FindIdentifierDialog)
        .Check("ShowFindMatchStatus", &TAnalysisSubsystem::ShowFindMatchStatus)
        .Check("ShowFindIdentifierStatus", &TAnalysisSubsystem::ShowFindIdentifierStatus);
    TNullOperations<TDecorationSubsystem, TNullDecorationSubsystem>("Decorations", S.Decorations(), Found)
        .Check("RegisterDockableForm", &TDecorationSubsystem::RegisterDockableForm)
        .Check("UnregisterDockableForm", &TDecorationSubsystem::UnregisterDockableForm)
        .Check("SourceIndexerRegistryPath", &TDecorationSubsystem::SourceIndexerRegistryPath)
        .Check("ShowEventHandlerWindow", &TDecorationSubsystem::ShowEventHandlerWindow)
        .Check("LoadToolbars", &TDecorationSubsystem::LoadToolbars)
        .Check("SaveToolbars", &TDecorationSubsystem::SaveToolbars)
        .Check("LoadConfiguration", &TDecorationSubsystem::LoadConfiguration)
        .Check("SaveConfiguration", &TDecorationSubsystem::SaveConfiguration)
        .Check("CheckEditorWindow", &TDecorationSubsystem::CheckEditorWindow)
        .Check("ShowDockableForm", &TDecorationSubsystem::ShowDockableForm)
        .Check("FocusMemberSearch", &TDecorationSubsystem::FocusMemberSearch);
    // Each dockable window the wizard registers, and each one a command shows, has its
    // registrar's row (a name without one is only recorded).
    if (auto* D = dynamic_cast<TKyxDecorationSubsystem*>(S.Decorations())) {
      QStringList Registrars;
      for (QStringView Registrar : KyxDockableFormRegistrars) Registrars << Registrar.toString();
      Registrars << QStringLiteral("TKyxLiveDocIDE") << QStringLiteral("TKyxUnitDeps")
                 << QStringLiteral("TKyxModuleAnalyzerIDE");
      for (const QString& Registrar : Registrars)
        if (D->FindRegistrar(Registrar) == nullptr && !Found.contains(QStringLiteral("registrar ") + Registrar))
          Found << QStringLiteral("registrar ") + Registrar;
    }

    for (const TKyxOptionPage& Page : KyxOptionPages())
      if (Page.Pending()) Found << QStringLiteral("option page ") + QLatin1String(Page.ClassName);
    int Registered = 0;
    for (const TKyxOptionPage& Page : KyxOptionPages())
      if (!Page.Pending()) {
        bool Listed = false;
        for (int I = 0; I < EnvOptionsRegistry().Count(); ++I) Listed = Listed || EnvOptionsRegistry().Forms(I) == Page.Class();
        if (!Listed) Found << QStringLiteral("option page not registered ") + QLatin1String(Page.ClassName);
        ++Registered;
      }
    if (EnvOptionsRegistry().Count() != Registered)
      Found << QStringLiteral("option pages registered: %1 of %2").arg(EnvOptionsRegistry().Count()).arg(Registered);

    for (const QString& Name : WizardClassNamesRun()) {
      int Index = -1;
      if (!FindModuleEditorWizard(Name, Index)) Found << QStringLiteral("wizard ") + Name;
    }

    for (const uint16_t Type : EditorTypesEdited()) {
      int Index = -1;
      if (EditorFactory == nullptr || EditorFactory->GetEditor(Type, Index) == nullptr)
        Found << QStringLiteral("editor type %1").arg(Type);
    }

    const auto Hook = [&](bool Default, const char* Name) {
      if (Default) Found << QStringLiteral("EditingHooks().") + QLatin1String(Name);
    };
    // GetSnippetCode is left empty on purpose: empty, the engine reads the add-in's own stores.
    Hook(AtDefault(&TEditingHooks::SurroundWithHandler), "SurroundWithHandler");
    Hook(AtDefault(&TEditingHooks::PrepareTemplateImport), "PrepareTemplateImport");
    Hook(AtDefault(&TEditingHooks::PrepareTemplateImportEx), "PrepareTemplateImportEx");
    Hook(AtDefault(&TEditingHooks::MultiLineSurroundDialog), "MultiLineSurroundDialog");
    Hook(AtDefault(&TEditingHooks::IdentifierSearcher), "IdentifierSearcher");
    Hook(AtDefault(&TEditingHooks::AddMessage), "AddMessage");
    Hook(AtDefault(&TEditingHooks::ShowMessages), "ShowMessages");
    Hook(AtDefault(&TEditingHooks::ActiveProject), "ActiveProject");
    Hook(AtDefault(&TEditingHooks::LibraryPath), "LibraryPath");
    Hook(AtDefault(&TEditingHooks::ExpandRootMacro), "ExpandRootMacro");
    Hook(AtDefault(&TEditingHooks::UseUnitDialog), "UseUnitDialog");
    Hook(AtDefault(&TEditingHooks::UsesClauseFormatter), "UsesClauseFormatter");
    Hook(AtDefault(&TEditingHooks::TryFinallyWizard), "TryFinallyWizard");
    Hook(AtDefault(&TEditingHooks::ParenthesesSelectionWizard), "ParenthesesSelectionWizard");
    Hook(AtDefault(&TEditingHooks::PascalSorter), "PascalSorter");
    Hook(AtDefault(&TEditingHooks::ReformattingPascalSorter), "ReformattingPascalSorter");
    Hook(AtDefault(&TEditingHooks::CreateDocParser), "CreateDocParser");
    Hook(AtDefault(&TEditingHooks::RenameLocalForm), "RenameLocalForm");
    Hook(AtDefault(&TEditingHooks::InterfaceWizard), "InterfaceWizard");
    Hook(AtDefault(&TEditingHooks::DelphiOperatorsForm), "DelphiOperatorsForm");
    if (!EditLocalVarDataHook) Found << QStringLiteral("EditLocalVarDataHook");
    if (!FieldToPropertyOptionsHook) Found << QStringLiteral("FieldToPropertyOptionsHook");

    // The tool bar's replaceable functions: taken out for a moment to see them, then put back.
    {
      TMemberSearchEditFactory Factory = SetMemberSearchEditFactory({});
      if (!Factory) Found << QStringLiteral("SetMemberSearchEditFactory");
      SetMemberSearchEditFactory(std::move(Factory));
      TClassTemplateMenuBuilder Builder = SetClassTemplateMenuBuilder({});
      if (!Builder) Found << QStringLiteral("SetClassTemplateMenuBuilder");
      SetClassTemplateMenuBuilder(std::move(Builder));
    }

    // The settings rows that take part only while their object exists.
    const TKyxSettingsObjects Objects = DefaultKyxSettingsObjects();
    for (const TKyxSettingsRow& Row : Objects.Rows) {
      if (!Row.Exists) continue;
      if (Row.PerLanguage) {
        for (const TKyxSettingsStore::TLanguageKey& Key : TKyxSettingsStore::Languages())
          if (!Row.Exists(Key.Language)) Found << QStringLiteral("settings row ") + Row.Area + u' ' + Key.SubKey.toString();
      } else if (!Row.Exists(lanUndefined)) {
        Found << QStringLiteral("settings row ") + Row.Area;
      }
    }
    if (!IdentifierSearcherStarted()) Found << QStringLiteral("settings row \\IdentifierSearch");

    // The source indexer's commands reach its window, and its scans the IDE's buffers.
    if (SourceIndexerInterface()->IsNull()) Found << QStringLiteral("SourceIndexerInterface()");
    if (IndexerServices()->HostType() == siNullHost) Found << QStringLiteral("IndexerServices()");
    return Found;
  }

  ota::TWizardTerminateProc Terminate = nullptr;
};

TEST_F(AddinWiringGuard, AfterStartUpNoPlaceholderIsLeft) {
#ifndef KYX_ANSWERER_KNOWN
  GTEST_SKIP() << "which function answers a virtual call is known with GCC only";
#endif
  ASSERT_TRUE(Enter());
  for (const QString& Name : Placeholders()) ADD_FAILURE() << "placeholder left after start-up: " << Name.toStdString();
  // The shut-down takes the code wizards out again.
  Terminate();
  Terminate = nullptr;
  for (const QString& Name : WizardClassNamesRun()) {
    int Index = -1;
    EXPECT_FALSE(FindModuleEditorWizard(Name, Index)) << "wizard left after shut-down: " << Name.toStdString();
  }
}

// A placeholder put back is named: the explorer's null subsystem in place of the real one.
TEST_F(AddinWiringGuard, APlaceholderPutBackIsNamed) {
#ifndef KYX_ANSWERER_KNOWN
  GTEST_SKIP() << "which function answers a virtual call is known with GCC only";
#endif
  ASSERT_TRUE(Enter());
  AddinSubsystems().SetExplorer(nullptr);
  const QStringList Found = Placeholders();
  EXPECT_TRUE(Found.contains(QStringLiteral("Explorer"))) << Found.join(", ").toStdString();
  EXPECT_TRUE(Found.contains(QStringLiteral("Explorer.RearrangeSortProc"))) << Found.join(", ").toStdString();
}

TEST_F(AddinWiringGuard, ACreateClassTemplateCommandAsksInTheRegistrationDialog) {
  ASSERT_TRUE(Enter());
  auto* W = dynamic_cast<TKyxWizardSubsystem*>(AddinSubsystems().Wizards());
  ASSERT_NE(W, nullptr);
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString FileName = Dir.filePath(QStringLiteral("Members.pas"));
  // The dialog as a person answers it: the file, the name and the page are typed, and the
  // template is not added to the palette.
  const auto Answer = [&](bool Accept) {
    return [&, Accept](QWidget* Shown) {
      auto* Dialog = qobject_cast<TCreateTemplateDialog*>(Shown);
      ASSERT_NE(Dialog, nullptr);
      EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Class Template"));
      EXPECT_EQ(Dialog->Language(), lanPascal);
      EXPECT_FALSE(Dialog->InitialDir().isEmpty());
      TCreateTemplateForm* Form = Dialog->TemplateForm();
      Dialog->FileEdit()->setText(FileName);
      Form->NameEdit()->setText(QStringLiteral("Members"));
      Form->PageCombo()->setEditText(QStringLiteral("Mine"));
      // The frame's fields can be typed into while the template is to be added.
      EXPECT_TRUE(Form->NameEdit()->isEnabled());
      EXPECT_TRUE(Form->PageCombo()->isEnabled());
      if (Accept) SaveScreenshot(Dialog, QStringLiteral("TCreateTemplateDialog-create"));
      Form->InstallCheck()->setChecked(false);
      if (!Accept) {
        Dialog->CancelBtn()->click();
        return;
      }
      SaveScreenshot(Dialog, QStringLiteral("TCreateTemplateDialog-create-notadded"));
      Dialog->OKBtn()->click();
    };
  };
  TClassTemplateDialogData Data;
  bool Result = false;
  EXPECT_TRUE(RunModal([&] { Result = W->CreateClassTemplateDialog(lanUndefined, Data); }, Answer(true)));
  EXPECT_TRUE(Result);
  EXPECT_EQ(Data.FileName, FileName);
  EXPECT_EQ(Data.TemplateName, QStringLiteral("Members"));
  EXPECT_EQ(Data.PalettePage, QStringLiteral("Mine"));
  EXPECT_FALSE(Data.Install);
  // Cancelled: nothing of the dialog reaches the data.
  TClassTemplateDialogData Cancelled;
  Cancelled.TemplateName = QStringLiteral("Preset");
  Result = true;
  EXPECT_TRUE(RunModal([&] { Result = W->CreateClassTemplateDialog(lanPascal, Cancelled); }, Answer(false)));
  EXPECT_FALSE(Result);
  EXPECT_TRUE(Cancelled.FileName.isEmpty());
  EXPECT_EQ(Cancelled.TemplateName, QStringLiteral("Preset"));
  EXPECT_FALSE(Cancelled.Install);
  // Nothing reached the null's answer.
  EXPECT_FALSE(W->Calls().contains(QStringLiteral("CreateClassTemplateDialog")));
}

}  // namespace addinwiring
}  // namespace kyx::test
