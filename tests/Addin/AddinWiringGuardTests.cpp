// The add-in's wiring, after it started in the stand-in IDE as a person's IDE starts it: every
// operation of the subsystems behind AddinSubsystems() is answered by the real object, not by
// the null one's recorded call; every option page is registered; every code wizard that a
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
#include "Editing/EditorInterfaces.h"
#include "Editing/IdentifierSearcher.h"
#include "Editing/ModuleEditors.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxSettingsStore.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "WizardForms/CreateTemplateFrm.h"
#include "WizardForms/TemplatePal.h"
#include "WizardForms/WizardDialogs.h"
#include "World/Editable.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace kyx::test {
namespace addinwiring {

// The placeholders still expected while the changes that remove them are being built, each with
// the change that removes it. An entry goes when its change lands: the guard then fails until
// it is taken out here.
struct TExpectedPlaceholder {
  const char* Name;
  const char* RemovedBy;
};

const std::vector<TExpectedPlaceholder>& ExpectedPlaceholders() {
  static const std::vector<TExpectedPlaceholder> List = {
      // The explorer's dock window and its manager.
      {"Explorer.ShowAndLocateEditorPosition", "explorer-dock"},
      {"Explorer.FocusMemberSearchBar", "explorer-dock"},
      {"Explorer.StartModuleSearch", "explorer-dock"},
      {"Explorer.ShowExplorer", "explorer-dock"},
      {"Decorations.RegisterDockableForm TKyxExplorer", "explorer-dock"},
      {"Decorations.UnregisterDockableForm TKyxExplorer", "explorer-dock"},
      // The related-classes pop-up.
      {"Explorer.ShowRelatedClasses", "explorer-related-popup"},
      // The editor decorations.
      {"Decorations.LoadConfiguration", "editor-decorations"},
      {"Decorations.SaveConfiguration", "editor-decorations"},
      {"Decorations.CheckEditorWindow", "editor-decorations"},
      {"Decorations.FocusMemberSearch", "editor-decorations"},
      // The remaining option pages and the field-to-property options dialog.
      {"option page TKyxSearchOptionsForm", "later-option-pages-2"},
      {"option page TKyxMetricsOptionsForm", "later-option-pages-2"},
      {"option page TKyxCursorIndicatorOptionsForm", "later-option-pages-2"},
      {"option page TKyxMethodPropertyOptionsForm", "later-option-pages-2"},
      {"option page TResStrOptionsForm", "later-option-pages-2"},
      {"option page TKvStringScanOptionsForm", "later-option-pages-2"},
      {"FieldToPropertyOptionsHook", "later-option-pages-2"},
  };
  return List;
}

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

// Runs Operation while every modal window or pop-up menu that opens is closed again at once;
// an exception from the operation is an answer of the real object and is dropped.
void WithWindowsCancelled(const std::function<void()>& Operation) {
  QTimer Closer;
  Closer.setInterval(20);
  QObject::connect(&Closer, &QTimer::timeout, [] {
    if (QWidget* Popup = QApplication::activePopupWidget()) {
      Popup->close();
    } else if (QWidget* Modal = QApplication::activeModalWidget()) {
      if (auto* Dialog = qobject_cast<QDialog*>(Modal)) Dialog->reject();
      else Modal->close();
    }
  });
  Closer.start();
  try {
    Operation();
  } catch (...) {
  }
}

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

  // The null operations the subsystems answered so far ("Explorer.ShowExplorer", ...), each once,
  // and a null subsystem itself ("Explorer" when the null object is installed).
  QStringList NullAnswers() const {
    QStringList Names;
    const auto Take = [&](const char* Area, TObject* Subsystem, const std::type_info& NullType) {
      const QString Prefix = QLatin1String(Area) + u'.';
      if (typeid(*Subsystem) == NullType) Names << QLatin1String(Area);
      if (const auto* Log = dynamic_cast<const TSubsystemCallLog*>(Subsystem))
        for (const QString& Call : Log->Calls()) {
          // The argument of a call stays only where it names a registrar.
          const QString Operation = Call.contains(u"DockableForm ") ? Call : Call.section(u' ', 0, 0);
          if (!Names.contains(Prefix + Operation)) Names << Prefix + Operation;
        }
    };
    TAddinSubsystems& S = AddinSubsystems();
    Take("Explorer", S.Explorer(), typeid(TNullExplorerSubsystem));
    Take("Wizards", S.Wizards(), typeid(TNullWizardSubsystem));
    Take("Analysis", S.Analysis(), typeid(TNullAnalysisSubsystem));
    Take("Decorations", S.Decorations(), typeid(TNullDecorationSubsystem));
    return Names;
  }

  // Every operation that a command or the settings store calls after start-up, as a command
  // would call it; dialogs and pop-ups are cancelled.
  void RunEveryOperation() {
    // A unit in an edit window, once the start-up timer ran: the add-in checks the window.
    for (int I = 0; I < 50 && Host.Messages().empty(); ++I) QTest::qWait(20);
    Host.OpenBuffer(QStringLiteral("Unit1.pas"), "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
    const auto Decorated = [&] {
      for (const QObject* Child : Host.Ui().EditWindow()->findChildren<QObject*>())
        if (QLatin1String(Child->metaObject()->className()).startsWith(QLatin1String("kyx::T"))) return true;
      return false;
    };
    for (int I = 0; I < 50 && !Decorated(); ++I) QTest::qWait(20);
    EXPECT_TRUE(Decorated()) << "the add-in did not reach the edit window";

    TAddinSubsystems& S = AddinSubsystems();
    TExplorerSubsystem* E = S.Explorer();
    WithWindowsCancelled([&] { E->ShowAndLocateEditorPosition(); });
    WithWindowsCancelled([&] { E->FocusMemberSearchBar(); });
    WithWindowsCancelled([&] { E->StartModuleSearch(); });
    WithWindowsCancelled([&] { (void)E->RearrangeSortProc(); });
    // A pop-up without a class to relate shows nothing.
    WithWindowsCancelled([&] { E->ShowRelatedClasses(nullptr, nullptr, QPoint(), {}); });
    WithWindowsCancelled([&] { E->ShowExplorer(); });

    TWizardSubsystem* W = S.Wizards();
    WithWindowsCancelled([&] {
      W->FreeSpellChecker();
      W->CreateSpellChecker();
    });
    WithWindowsCancelled([&] { W->ShowClassTemplatePopup(lanPascal, QPoint(), {}); });
    WithWindowsCancelled([&] { (void)W->OpenUnitDialog(); });
    WithWindowsCancelled([&] {
      QMenu Menu;
      W->FillClassTemplateMenu(&Menu, ctmApply, lanPascal);
    });
    WithWindowsCancelled([&] {
      TClassTemplateDialogData Data;
      (void)W->CreateClassTemplateDialog(lanPascal, Data);
    });
    WithWindowsCancelled([&] { (void)W->RegisterClassTemplate(lanPascal); });
    WithWindowsCancelled([&] { W->SaveSnippets(lanPascal); });
    WithWindowsCancelled([&] {
      QWidget Parent;
      (void)W->CreateDocumentationFrame(&Parent);
    });

    TAnalysisSubsystem* A = S.Analysis();
    WithWindowsCancelled([&] {
      A->FreeSourceIndexer();
      A->CreateSourceIndexer();
      A->LoadSourceIndexerSettings(S.Decorations()->SourceIndexerRegistryPath());
    });
    WithWindowsCancelled([&] { (void)A->LocateTypeDialog(lanPascal); });
    WithWindowsCancelled([&] {
      TRegistry R;
      if (R.OpenKey(QStringLiteral("\\Software\\KyxWiringGuard"), true)) A->SaveSearchBarOptions(R);
    });
    WithWindowsCancelled([&] {
      QString Ident;
      bool Forward = true;
      (void)A->FindIdentifierDialog({}, Ident, Forward);
    });
    WithWindowsCancelled([&] {
      TStringList Lines;
      Lines.SetText(QStringLiteral("unit Unit1;\ninterface\nimplementation\nend.\n"));
      TStringsEditorInterface Editor(&Lines);
      TIdentifierSearcher Searcher(&Editor, lanPascal);
      A->ShowFindMatchStatus(Searcher);
      A->ShowFindIdentifierStatus(Searcher);
    });

    TDecorationSubsystem* D = S.Decorations();
    WithWindowsCancelled([&] { D->ShowEventHandlerWindow(); });
    WithWindowsCancelled([&] { D->SaveToolbars(QStringLiteral("\\Software\\KyxWiringGuard\\Toolbars")); });
    WithWindowsCancelled([&] { D->SaveConfiguration(QStringLiteral("\\Software\\KyxWiringGuard\\Decorations")); });
    for (const char* Registrar : {"TKyxLiveDocIDE", "TKyxUnitDeps", "TKyxModuleAnalyzerIDE"})
      WithWindowsCancelled([&] { D->ShowDockableForm(QLatin1String(Registrar)); });
    WithWindowsCancelled([&] { D->FocusMemberSearch(); });
  }

  // Every placeholder left after start-up, named.
  QStringList Placeholders() {
    RunEveryOperation();
    QStringList Found = NullAnswers();
    // A dockable window is registered and unregistered through the registrar's row.
    if (auto* D = dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations()))
      for (QStringView Registrar : KyxDockableFormRegistrars)
        if (D->FindRegistrar(Registrar.toString()) == nullptr)
          for (const char* Operation : {"RegisterDockableForm ", "UnregisterDockableForm "}) {
            const QString Name = QStringLiteral("Decorations.") + QLatin1String(Operation) + Registrar.toString();
            if (!Found.contains(Name)) Found << Name;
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

TEST_F(AddinWiringGuard, AfterStartUpOnlyTheListedPlaceholdersAreLeft) {
  ASSERT_TRUE(Enter());
  const QStringList Found = Placeholders();
  QStringList Expected;
  for (const TExpectedPlaceholder& Entry : ExpectedPlaceholders()) Expected << QLatin1String(Entry.Name);
  for (const QString& Name : Found)
    EXPECT_TRUE(Expected.contains(Name)) << "placeholder left after start-up: " << Name.toStdString();
  for (const TExpectedPlaceholder& Entry : ExpectedPlaceholders())
    EXPECT_TRUE(Found.contains(QLatin1String(Entry.Name)))
        << Entry.Name << " is no longer a placeholder (" << Entry.RemovedBy << " landed): take it off the list";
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
  // The dialog as a person answers it: the command's preset shows, the file, the name and the
  // page are typed, and the template is not added to the palette.
  const auto Answer = [&](bool Accept) {
    return [&, Accept](QWidget* Shown) {
      auto* Dialog = qobject_cast<TCreateTemplateDialog*>(Shown);
      ASSERT_NE(Dialog, nullptr);
      EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Class Template"));
      EXPECT_EQ(Dialog->Language(), lanPascal);
      EXPECT_FALSE(Dialog->InitialDir().isEmpty());
      TCreateTemplateForm* Form = Dialog->TemplateForm();
      EXPECT_EQ(Form->TemplateName(), QStringLiteral("Preset"));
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
  Data.TemplateName = QStringLiteral("Preset");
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
