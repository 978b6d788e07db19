// The add-in library's own start-up and shut-down against the stand-in IDE: what the units make
// and take back, a failing unit rolling back the ones before it, the IDE version the library was
// built for, and the services installed for a host with or without a person at it.
#include "KyxInitialize.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Common/Kyx.DelphiVersions.h"
#include "Controls/DefocusTrackers.h"
#include "Controls/DropDownEdits.h"
#include "Controls/FormEx.h"
#include "Controls/IntfCursor.h"
#include "Controls/KvShutters.h"
#include "Controls/MemoEditorInterfaces.h"
#include "Controls/MouseCapture.h"
#include "Editing/EditingHooks.h"
#include "Editing/IdentifierSearcher.h"
#include "Engine/CodeSnippets.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "IDEExplorer/DelphiIDE/KyxModuleCaches.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "IDEExplorer/DelphiIDE/KyxSettingsStore.h"
#include "Controls/Kyx.SearchBars.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/KyxAnalysisSubsystem.h"
#include "IDEExplorer/KyxMethodProps.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "IDEExplorer/Options/Kyx.PascalEditing.Options.Form.h"
#include "IDEExplorer/Search/MemberSearchFrm.h"
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Windows/Registry.h"
#include "Storage/Kyx.Toolbar.Storage.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Windows/ShellApi.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "WizardForms/TemplateFrm.h"
#include "WizardForms/TemplatePal.h"
#include "Wizards/CTemplateReg.h"
#include "Wizards/SurroundHandler.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"
#include "World/QtClipbrd.h"
#include "World/TextStrm.h"
#include "World/ConfigStore.h"
#include "World/Timers.h"
#include "Wizards/TryFinallyWizards.h"
#include "Wizards/UsesClauseSrv.h"
#include "WizardForms/UseUnitsFrm.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QCursor>
#include <QString>
#include <QStringList>
#include <QPushButton>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace kyx::test {
namespace addinlibrary {

// The singletons the units make, by name: present or not.
QStringList LiveSingletons() {
  // The names are added in the order of the calls below, so a test can compare the result with a
  // literal list, and a failure prints which object is missing or left over. A new entry must go
  // into the expected list of the start-up test at the same place.
  QStringList Live;
  const auto Note = [&](const char* Name, bool Present) {
    if (Present) Live << QString::fromLatin1(Name);
  };
  Note("timer pool", TimerPool() != nullptr);
  Note("editor factory", EditorFactory != nullptr);
  Note("Pascal language", PascalLanguage != nullptr);
  Note("explorer registry", ExplorerRegistry != nullptr);
  Note("known modules", KnownModulesCache != nullptr);
  // This asks ModuleCacheIfExists because ModuleCache() makes the cache on first use: the probe
  // would create the very object it looks for.
  Note("module cache", ModuleCacheIfExists() != nullptr);
  Note("tool services", KyxToolServices() != nullptr);
  Note("usage logger", UsageLogger() != nullptr);
  Note("keymap", KyxKeyBindingsExists());
  Note("identifier searcher", IdentifierSearcherStarted());
  Note("snippet stores", CodeSnippetStoresExist());
  Note("IDE version", LocalIDEVersion.has_value());
  // One name stands for two option objects, so the entry goes away only when both are gone; a
  // shut-down that freed just one would still show up here.
  Note("method property options", MethodPropertyOptions() != nullptr || Win32MethodPropertyOptions() != nullptr);
  return Live;
}

// The editor types the editor factory has classes for.
QList<int> EditorTypes() {
  // The types are found by trying the whole 16-bit range against the factory. Without a factory
  // the list is empty, so the function can also be called while the library is down.
  QList<int> Types;
  if (!EditorFactory) return Types;
  // The counter is an int on purpose: a uint16_t would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (int Type = 0; Type <= 0xFFFF; ++Type) {
    int Index = -1;
    if (EditorFactory->GetEditor(uint16_t(Type), Index)) Types << Type;
  }
  return Types;
}

// The add-in's cursors: the four of the shutters and the three of interface work.
const TCursor AddinCursors[] = {crShutterLeft, crShutterRight, crShutterUp, crShutterDown,
                                crAddIntf,     crAddIntfWizard, crDragCopy};

// What the forms layer's units install, by name: present or not.
QStringList LiveFormsLayerHooks() {
  // Works like LiveSingletons, with the names in call order, but probes hooks and registrations
  // instead of objects.
  QStringList Live;
  const auto Note = [&](const char* Name, bool Present) {
    if (Present) Live << QString::fromLatin1(Name);
  };
  Note("stream factory", bool(TTextStream::CreateStreamFunc()));
  // The comparison is with the exact function, so a different query left installed counts as not
  // present.
  Note("mouse-capture query", GetMouseCaptureQuery() == &IsMouseGrabbed);
  Note("focus service", WidgetFocusServiceInstalled());
  Note("drop-down form class", TFormEx::HasUncheckedFormClass(&TSearchDropDownForm::staticMetaObject));
  // A cursor counts as installed when its number gives a bitmap shape; a number that yields a
  // standard shape counts as absent. The text made by qPrintable lives until the end of the
  // statement, which is long enough because Note copies it.
  for (const TCursor Cursor : AddinCursors)
    Note(qPrintable(QStringLiteral("cursor %1").arg(Cursor)), Screen().Cursors(Cursor).shape() == Qt::BitmapCursor);
  return Live;
}

// Fixture for tests that start the library directly instead of through the wizard entry. It
// supplies the host services the entry would otherwise be given, and its TearDown shuts the
// library down, so a test that stops at a failed ASSERT does not leave the library running for the
// next one.
class AddinLibraryTest : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    ClearFailingStartupStep();
    BorlandIDEServices = Host.Services();
    // The pool is made on first use until its unit's shut-down ran once; from then on only its
    // start-up makes it.
    FinalizeTimers();
  }
  void TearDown() override {
    // The shut-down comes while the services are still set, because units take their registrations
    // back from the IDE. It is harmless after a test that has already shut the library down.
    KyxLibraryShutDown();
    ClearFailingStartupStep();
    BorlandIDEServices.reset();
    THostTest::TearDown();
  }
};

TEST_F(AddinLibraryTest, StartUpMakesTheSingletonsAndShutDownTakesThemBack) {
  // A singleton left by an earlier test would make the comparisons below meaningless, so the test
  // stops here instead of going on.
  ASSERT_TRUE(LiveSingletons().isEmpty()) << LiveSingletons().join(", ").toStdString();
  KyxLibraryStartUp(ideBDS23);
  EXPECT_TRUE(KyxLibraryStarted());
  // The module cache itself is made on first use, by the command data module.
  EXPECT_EQ(LiveSingletons(), QStringList({"timer pool", "editor factory", "Pascal language", "explorer registry",
                                           "known modules", "tool services", "usage logger", "identifier searcher",
                                           "snippet stores", "IDE version", "method property options"}));
  // The add-in's module cache is the class the cache accessor makes; it registers its notifiers
  // with the IDE.
  EXPECT_EQ(KyxModuleCache(), nullptr);
  // This call is what makes the cache; the accessor checked just before it returns null until
  // then.
  ASSERT_NE(dynamic_cast<TKyxModuleCache*>(ModuleCache()), nullptr);
  EXPECT_EQ(KyxModuleCache(), ModuleCache());
  // The host must hold something at this point, otherwise the empty list after the shut-down would
  // prove nothing.
  EXPECT_FALSE(Host.Leftovers().isEmpty());

  KyxLibraryShutDown();
  EXPECT_FALSE(KyxLibraryStarted());
  EXPECT_TRUE(LiveSingletons().isEmpty()) << LiveSingletons().join(", ").toStdString();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
  // A second shut-down finds nothing to do.
  KyxLibraryShutDown();
  EXPECT_TRUE(LiveSingletons().isEmpty());
}

TEST_F(AddinLibraryTest, StartUpRegistersTheEditorsStreamFactoryCursorsAndHooks) {
  ASSERT_TRUE(LiveFormsLayerHooks().isEmpty()) << LiveFormsLayerHooks().join(", ").toStdString();
  KyxLibraryStartUp(ideBDS23);
  // The rename scope dialog among the editors, as the editor of the rename scope data.
  const QList<int> Types = EditorTypes();
  EXPECT_TRUE(Types.contains(901)) << Types.size() << " editor types";
  int Index = -1;
  // The assertion guards the dereference on the next line, which would crash if the dialog's
  // editor were not registered.
  ASSERT_NE(EditorFactory->GetEditor(901, Index), nullptr);
  EXPECT_EQ(EditorFactory->GetEditor(901, Index)->ClassName(), QStringLiteral("TRenameScopeEditor"));
  // The cursors appear in the order of AddinCursors: the shutters' 40 to 43 first, then 1 to 3.
  EXPECT_EQ(LiveFormsLayerHooks(),
            (QStringList{"stream factory", "mouse-capture query", "focus service", "drop-down form class", "cursor 40",
                         "cursor 41", "cursor 42", "cursor 43", "cursor 1", "cursor 2", "cursor 3"}));
  // The module cache hears of a widget that holds the mouse.
  QWidget Widget;
  Widget.resize(40, 40);
  // Qt lets only a visible widget grab the mouse, so the widget has to be shown before grabMouse.
  Widget.show();
  EXPECT_FALSE(IsMouseGrabbed());
  Widget.grabMouse();
  ASSERT_NE(GetMouseCaptureQuery(), nullptr);
  EXPECT_TRUE(GetMouseCaptureQuery()());
  // The grab is released before the shut-down so that the mouse is not still held by a local
  // widget in later tests.
  Widget.releaseMouse();
  // The first form puts the forms' key filter into the application.
  { TFormEx Form; }
  // The form is already destroyed here, so the filter belongs to the application and outlives the
  // form that caused its installation. It goes away with the library's shut-down.
  EXPECT_TRUE(FormExShortCutFilterInstalled());

  KyxLibraryShutDown();
  EXPECT_TRUE(LiveFormsLayerHooks().isEmpty()) << LiveFormsLayerHooks().join(", ").toStdString();
  EXPECT_FALSE(FormExShortCutFilterInstalled());
  EXPECT_EQ(EditorFactory, nullptr);
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
}

TEST_F(AddinLibraryTest, StartUpInstallsTheTemplateAndSnippetDialogs) {
  KyxLibraryStartUp(ideBDS23);
  int Index = -1;
  ASSERT_NE(EditorFactory->GetEditor(etCodeSnippet, Index), nullptr);
  EXPECT_EQ(EditorFactory->GetEditor(etCodeSnippet, Index)->ClassName(), QStringLiteral("TCodeSnippetEditor"));
  ASSERT_NE(EditorFactory->GetEditor(etCodeSnippetType, Index), nullptr);
  EXPECT_EQ(EditorFactory->GetEditor(etCodeSnippetType, Index)->ClassName(), QStringLiteral("TCodeSnippetTypeEditor"));
  using TAsk = bool (*)(TStrings&);
  // target gives null unless the stored callable is a plain function of exactly this signature, so
  // a lambda wrapped around AskMacros would fail here even if it behaved the same.
  ASSERT_NE(TemplateParametersProc.target<TAsk>(), nullptr);
  EXPECT_EQ(*TemplateParametersProc.target<TAsk>(), &TKvTemplateMacroForm::AskMacros);
  EXPECT_TRUE(bool(ExecuteSnippetEditorProc));
  KyxLibraryShutDown();
  EXPECT_FALSE(bool(ExecuteSnippetEditorProc));
  // The two hooks end differently: the snippet editor's becomes empty, while the parameter hook
  // gets the default function back and stays callable without the library.
  ASSERT_NE(TemplateParametersProc.target<TAsk>(), nullptr);
  EXPECT_EQ(*TemplateParametersProc.target<TAsk>(), &AcceptTemplateParameters);
}

TEST_F(AddinLibraryTest, StartUpInstallsTheClassTemplateImportRepositoryAndDropDownMenu) {
  KyxLibraryStartUp(ideBDS23);
  EXPECT_TRUE(bool(EditingHooks().PrepareTemplateImport));
  EXPECT_TRUE(bool(EditingHooks().PrepareTemplateImportEx));
  ASSERT_NE(ClassTemplateRepository(), nullptr);
  EXPECT_TRUE(bool(CodeTemplateRegistry().OnInteract())) << "the repository answers the registry's questions";
  // The setter hands back the builder it replaces, and swapping in an empty one is how the test
  // looks at the installed one. It is put back afterwards so that the shut-down meets the state
  // the start-up left.
  const TClassTemplateMenuBuilder Builder = SetClassTemplateMenuBuilder({});
  EXPECT_TRUE(bool(Builder)) << "the toolbar's drop-down is filled by the repository";
  SetClassTemplateMenuBuilder(Builder);
  KyxLibraryShutDown();
  EXPECT_FALSE(bool(EditingHooks().PrepareTemplateImport));
  EXPECT_FALSE(bool(EditingHooks().PrepareTemplateImportEx));
  EXPECT_EQ(ClassTemplateRepository(), nullptr);
  EXPECT_FALSE(bool(SetClassTemplateMenuBuilder({})));
}

TEST_F(AddinLibraryTest, StartUpDefinesTheBuiltInSnippetTypesInThePascalStore) {
  KyxLibraryStartUp(ideBDS23);
  EXPECT_NE(dynamic_cast<TKyxWizardSubsystem*>(AddinSubsystems().Wizards()), nullptr);
  // The store belongs to the snippet stores that the shut-down frees, so this reference must not
  // be used after KyxLibraryShutDown.
  const TCodeSnippetStore& Store = CodeSnippetStores().SnippetStore(lanPascal);
  QStringList Types;
  // Builds one line for a type, its name and then its snippets: property-setter with two snippets
  // becomes "property-setter=Write Code|Ext. Write Code". The comparison thus covers the order of
  // types and of snippets within a type.
  for (int I = 0; I < Store.Count(); ++I)
    Types << Store.SnippetTypes(I)->Name() + QLatin1Char('=') + Store.GetSnippetNames(Store.SnippetTypes(I)->Name()).join('|');
  EXPECT_EQ(Types, (QStringList{"property-getter=Read Code", "property-setter=Write Code|Ext. Write Code",
                                "method-implementation=Default method body|Call inherited / base method",
                                "try-finally-wizard=try|finally"}));
  EXPECT_EQ(Store.SnippetTypeByName("try-finally-wizard")->Macros(), "FinallyCode");
  EXPECT_EQ(Store.SnippetTypeByName("method-implementation")->Macros(),
            "Classname,TrimmedClassName,MemberName,CallParams,ReturnType,CallInheritedMethod,DefaultMethodBody");
  EXPECT_EQ(Store.GetSnippetCode("property-getter", "Read Code"), "Result := <!FieldName!>;");
  KyxLibraryShutDown();
  // The cast gives null both for no subsystem and for one of another class, so the check holds
  // whichever the shut-down leaves in place.
  EXPECT_EQ(dynamic_cast<TKyxWizardSubsystem*>(AddinSubsystems().Wizards()), nullptr);
}

TEST_F(AddinLibraryTest, UseAsksThroughTheUnitsDialogAndOpenUnitShowsItsOpenMode) {
  KyxLibraryStartUp(ideBDS23);
  EXPECT_TRUE(bool(UsesClauseServer().AddUsesDialogHook())) << "Use... asks through the dialog";
  bool openMode = false;
  // The first function blocks in the modal dialog while the second one works on it. The mode is
  // copied out before Cancel is clicked, as the form is not available once RunModal returns.
  EXPECT_TRUE(RunModal([] { AddinSubsystems().Wizards()->OpenUnitDialog(); },
                       [&](QWidget* Dialog) {
                         auto* form = qobject_cast<TKyxUseUnitsForm*>(Dialog);
                         ASSERT_NE(form, nullptr);
                         openMode = form->OpenUnitMode();
                         form->CancelBtn()->click();
                       }));
  EXPECT_TRUE(openMode);
  KyxLibraryShutDown();
}

TEST_F(AddinLibraryTest, SearchBarOptionsLoadAndSaveWithTheSettingsAndTheMemberSearchEditIsInstalled) {
  const QString root = QStringLiteral("Software\\KyxTests\\AddinSearchBar");
  {
    TRegistry reg;
    // Clears what a run that stopped at an ASSERT may have left, since the deletion at the end of
    // the test is then not reached.
    reg.DeleteKey(root);
    ASSERT_TRUE(reg.OpenKey(root + QStringLiteral("\\SearchBar"), true));
    reg.WriteString(QStringLiteral("CaseSensitive"), QStringLiteral("True"));
    reg.WriteString(QStringLiteral("SubStrings"), QStringLiteral("False"));
  }
  KyxLibraryStartUp(ideBDS23);
  EXPECT_NE(dynamic_cast<TKyxAnalysisSubsystem*>(AddinSubsystems().Analysis()), nullptr);
  ASSERT_NE(SearchBarOptions(), nullptr);
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(root, QStringLiteral("\\BDS 23")));
  EXPECT_TRUE(SearchBarOptions()->CaseSensitive());
  EXPECT_FALSE(SearchBarOptions()->SubStrings());
  // The value loaded was False, so True in the registry after the save can only come from the
  // object and not from the text written at the start.
  SearchBarOptions()->SetSubStrings(true);
  TKyxSettingsStore::SaveKyxSettings(root, QStringLiteral("\\BDS 23"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\SearchBar")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("SubStrings")), QStringLiteral("True"));
  }
  // The editor tool bars get their member search edit from the factory the start-up installed.
  const TMemberSearchEditFactory factory = SetMemberSearchEditFactory({});
  // The factory is put back at once, so that the later check shows the shut-down removing it
  // rather than this test.
  SetMemberSearchEditFactory(factory);
  ASSERT_TRUE(factory);
  QWidget parent;
  EXPECT_NE(qobject_cast<TMemberSearchEdit*>(factory(&parent)), nullptr);
  KyxLibraryShutDown();
  EXPECT_EQ(dynamic_cast<TKyxAnalysisSubsystem*>(AddinSubsystems().Analysis()), nullptr);
  EXPECT_EQ(SearchBarOptions(), nullptr);
  EXPECT_FALSE(SetMemberSearchEditFactory({})) << "the shut-down took the factory out";
  TRegistry().DeleteKey(root);
}

TEST_F(AddinLibraryTest, ToolbarLayoutsLoadAndSaveWithTheSettings) {
  const QString root = QStringLiteral("Software\\KyxTests\\AddinToolbars");
  {
    TRegistry reg;
    reg.DeleteKey(root);
    ASSERT_TRUE(reg.OpenKey(root + QStringLiteral("\\Toolbars"), true));
    // The stored layout is marked as version 1; the bar made below asks with version 2.
    reg.WriteString(QStringLiteral("KvExplorerForm.ContentsToolbar"), QStringLiteral("B=1,A=0"));
    reg.WriteString(QStringLiteral("KvExplorerForm.ContentsToolbar#version"), QStringLiteral("1"));
  }
  KyxLibraryStartUp(ideBDS23);
  EXPECT_NE(dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations()), nullptr);
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(root, QStringLiteral("\\BDS 23")));
  TState* state = ToolbarStorageObject().FindState(QStringLiteral("KvExplorerForm.ContentsToolbar"));
  ASSERT_NE(state, nullptr) << "the user's layouts load at start-up";
  EXPECT_EQ(state->CustomBtns().CommaText(), QStringLiteral("B=1,A=0"));
  // A bar made later finds its layout; the save writes it back with the other settings.
  QWidget form;
  // The bar gets the form as its parent, so the stack widget deletes it and its buttons when the
  // test returns.
  auto* bar = new TToolBar(&form);
  bar->SetName(QStringLiteral("ContentsToolbar"));
  for (const char* name : {"A", "B"}) {
    auto* button = new TToolButton(bar);
    button->SetName(QString::fromLatin1(name));
    bar->AppendItem(button);
  }
  // The code's version 2 does not match the stored 1, so the old button list "B=1,A=0" is not
  // kept: after the save the layout reads empty and the version reads 2.
  ToolbarStorage().InitializeToolbar(bar, 2, QStringLiteral("KvExplorerForm.ContentsToolbar"));
  TKyxSettingsStore::SaveKyxSettings(root, QStringLiteral("\\BDS 23"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\Toolbars")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("KvExplorerForm.ContentsToolbar")), QString());
    EXPECT_EQ(reg.ReadString(QStringLiteral("KvExplorerForm.ContentsToolbar#version")), QStringLiteral("2"));
  }
  KyxLibraryShutDown();
  EXPECT_EQ(dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations()), nullptr);
  EXPECT_EQ(ToolbarStorageObject().StateCount(), 0) << "the shut-down freed the store";
  // The count above was read through the store's accessor after the shut-down, so the store is
  // finalized once more to leave nothing behind for later tests.
  FinalizeToolbarStorage();
  TRegistry().DeleteKey(root);
}

TEST_F(AddinLibraryTest, StartUpDefinesTheExplorerOperationsWithTheUsageLogger) {
  KyxLibraryStartUp(ideBDS23);
  ASSERT_NE(UsageLogger(), nullptr);
  const struct {
    const char* Operation;
    const char* Group;
  } Cases[] = {{"SelectModuleAction", "Explorer Main"},
               {"TipWindowAction", "Explorer Main"},
               {"AddDescendantAction", "Contents View"},
               {"Interface Wizard", "Contents View"},
               {"LocateEditorPosAction", "Members View"},
               {"Drag Drop Members", "Members View"}};
  for (const auto& C : Cases) {
    const int Index = UsageLogger()->FindOperation(QString::fromLatin1(C.Operation));
    // FindOperation reports an unknown name by a negative index, which must not reach Entries on
    // the next line.
    ASSERT_GE(Index, 0) << C.Operation;
    EXPECT_EQ(UsageLogger()->Entries(Index)->Group, QLatin1StringView(C.Group)) << C.Operation;
  }
  KyxLibraryShutDown();
}

TEST_F(AddinLibraryTest, UnitNamesAreDistinctAndTheSettingsCopierComesLast) {
  const auto& Units = KyxLibraryUnits();
  ASSERT_FALSE(Units.empty());
  std::set<std::string> Names;
  for (const TKyxLibraryUnit& Unit : Units) {
    // insert reports false in second when the name is already in the set, so a duplicate is
    // reported by its name.
    EXPECT_TRUE(Names.insert(Unit.Name).second) << Unit.Name;
    // A unit may lack either its start-up or its shut-down, but one without both would do nothing
    // in the table.
    EXPECT_TRUE(Unit.StartUp != nullptr || Unit.ShutDown != nullptr) << Unit.Name;
  }
  EXPECT_STREQ(Units.back().Name, "KyxSettingsCopiers");
  // Dependency order: the foundation before the source model before the parser before the
  // registries before the bridge to the IDE.
  const auto Position = [&](const char* Name) {
    // A name that is not found gives -1, which would satisfy EXPECT_LT on the left side; the
    // recorded failure keeps a renamed unit from passing unnoticed.
    for (std::size_t I = 0; I < Units.size(); ++I)
      if (std::string(Units[I].Name) == Name) return int(I);
    ADD_FAILURE() << "no unit " << Name;
    return -1;
  };
  // The pairs form a chain, so together they fix the relative order from Timers to DelphiModLinks
  // without naming each combination.
  EXPECT_LT(Position("Timers"), Position("SourceLanguages"));
  EXPECT_LT(Position("SourceLanguages"), Position("PascalExplorers"));
  EXPECT_LT(Position("PascalExplorers"), Position("KyxModuleCaches"));
  EXPECT_LT(Position("KyxModuleCaches"), Position("ModuleEditors"));
  EXPECT_LT(Position("ModuleEditors"), Position("KyxServices"));
  EXPECT_LT(Position("KyxServices"), Position("Kyx.ProjectStorage.Impl"));
  EXPECT_LT(Position("Kyx.ProjectStorage.Impl"), Position("DelphiModLinks"));
  // The event-property mapper registers with the IDE through the bridge, and its options go
  // before the general options are freed.
  EXPECT_LT(Position("KyxServices"), Position("KyxMethodProps"));
  EXPECT_LT(Position("JarnexOpts"), Position("KyxMethodProps"));
  // The explorer's operations are defined once the usage logger exists.
  EXPECT_LT(Position("UsageLogger"), Position("ExplorerOperations"));
}

TEST_F(AddinLibraryTest, AFailingUnitRollsBackTheUnitsBeforeIt) {
  const int Count = int(KyxLibraryUnits().size());
  // Steps count from 1 while the unit table counts from 0, hence Step - 1 in the trace. The loop
  // has no shut-down of its own: a round can begin only because the failed start before it was
  // fully undone.
  for (int Step = 1; Step <= Count; ++Step) {
    SCOPED_TRACE(testing::Message() << "step " << Step << " (" << KyxLibraryUnits()[Step - 1].Name << ")");
    SetFailingStartupStep(QString::fromLatin1(LibraryStartupSequence), Step);
    // The exception must still reach the caller after the rollback, because that is how the caller
    // learns that the library did not start.
    EXPECT_THROW(KyxLibraryStartUp(ideBDS23), EKvToolsException);
    EXPECT_FALSE(KyxLibraryStarted());
    EXPECT_TRUE(LiveSingletons().isEmpty()) << LiveSingletons().join(", ").toStdString();
    EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
  }
  // After all that, a start-up goes through.
  ClearFailingStartupStep();
  // The library is left running here; the fixture's TearDown shuts it down.
  KyxLibraryStartUp(ideBDS23);
  EXPECT_TRUE(KyxLibraryStarted());
}

TEST_F(AddinLibraryTest, TheBuildsIDEVersionNamesTheIDE) {
  struct TCase {
    TDelphiIDEVersion Version;
    const char* ShortName;
    const char* EnhancementsKey;
  };
  const TCase Cases[] = {
      {ideBDS17, "BDS 17", "\\Software\\Embarcadero\\BDS\\17.0\\Editor\\Options\\Known Editor Enhancements"},
      {ideBDS20, "BDS 20", "\\Software\\Embarcadero\\BDS\\20.0\\Editor\\Options\\Known Editor Enhancements"},
      {ideBDS23, "BDS 23", "\\Software\\Embarcadero\\BDS\\23.0\\Editor\\Options\\Known Editor Enhancements"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.ShortName);
    // The version is kept in a process-wide value, so a round has to shut the library down before
    // the next one can start it for another IDE. For ideBDS20 the short name is "BDS 20" and the
    // registry path contains 20.0.
    KyxLibraryStartUp(Case.Version);
    EXPECT_EQ(LocalIDEVersion, Case.Version);
    EXPECT_EQ(TToolsAPIUtils::IDEName(), QString::fromLatin1(Case.ShortName));
    EXPECT_EQ(TKeyBindingsRegistry::BaseKey(), QString::fromLatin1(Case.EnhancementsKey));
    KyxLibraryShutDown();
    EXPECT_FALSE(LocalIDEVersion.has_value());
  }
}

TEST_F(AddinLibraryTest, WithoutAPersonAtTheHostDocumentsAreOnlyRecorded) {
  // This must be set before the start-up, which picks the shell and clipboard services according
  // to it.
  Host.Ui().Keyboard().SetInteractive(false);
  KyxLibraryStartUp(ideBDS23);
  // By the Windows convention for ShellExecute, a result above 32 means success, so callers see a
  // normal open although the document is just recorded.
  EXPECT_GT(ShellOpen(QStringLiteral("https://example.invalid/page")), 32);
  EXPECT_EQ(KyxRecordedShellOpens(), QStringList{QStringLiteral("https://example.invalid/page")});
  // The test's in-memory clipboard stays.
  EXPECT_EQ(dynamic_cast<TQtClipboard*>(&Clipboard()), nullptr);
  KyxLibraryShutDown();
}

TEST_F(AddinLibraryTest, WithAPersonAtTheHostTheSystemClipboardIsUsed) {
  Host.Ui().Keyboard().SetInteractive(true);
  KyxLibraryStartUp(ideBDS23);
  EXPECT_NE(dynamic_cast<TQtClipboard*>(&Clipboard()), nullptr);
  EXPECT_TRUE(KyxRecordedShellOpens().isEmpty());
  KyxLibraryShutDown();
  // The shut-down takes the system clipboard out again, so later tests do not touch the user's
  // clipboard.
  EXPECT_EQ(dynamic_cast<TQtClipboard*>(&Clipboard()), nullptr);
}

TEST_F(AddinLibraryTest, TheEnginesMessagesGoToTheIDEsMessageView) {
  KyxLibraryStartUp(ideBDS23);
  // Execute makes the message server, so it has to run before the engine sends its first message.
  TKyxInitialize::Execute();
  EditingHooks().AddMessage(QStringLiteral("Unit1.pas"), QStringLiteral("Unit Classes added"), 3, 7);
  const auto Messages = Host.Messages();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Unit Classes added"));
  EXPECT_EQ(Messages[0].FileName, QStringLiteral("Unit1.pas"));
  EXPECT_EQ(Messages[0].Line, 7);
  EXPECT_EQ(Messages[0].Column, 3);
  EXPECT_EQ(Messages[0].Group, QStringLiteral("Kyx"));
  // No project is open: the engine sees none.
  EXPECT_FALSE(EditingHooks().ActiveProject().has_value());
  KyxLibraryShutDown();
  // The hooks are the engine's own again.
  EditingHooks().AddMessage(QStringLiteral("Unit1.pas"), QStringLiteral("to the log"), 1, 1);
  // The count is still 1, so the second message did not reach the host.
  EXPECT_EQ(Host.Messages().size(), 1u);
}

TEST_F(AddinLibraryTest, TheEditingPagesTryFinallyButtonOpensTheWizardsRulesFile) {
  // Declared before the environment overrides, so it is destroyed after them and the variables
  // stop pointing into the folder before the folder object goes.
  TempDir Dir;
  // An empty shared data folder (the test mode of the standard paths keeps it below HOME).
  const ScopedEnv Home("HOME", Dir.Path().toUtf8());
  const ScopedEnv Data("XDG_DATA_HOME", Dir.File(QStringLiteral("data")).toUtf8());
  // With nobody at the host the click below is recorded instead of opening the file in a real
  // program.
  Host.Ui().Keyboard().SetInteractive(false);
  {
    // Without the add-in's start-up the button has nothing to run.
    std::unique_ptr<TKyxPascalEditingOptionsForm> Page(TBaseFrame::Create<TKyxPascalEditingOptionsForm>());
    EXPECT_FALSE(Page->TryFinallyBtn()->isEnabled());
  }
  KyxLibraryStartUp(ideBDS23);
  const QString RulesFile = TTryFinallyWizard::IniFileName();
  // If the redirection did not take effect the test stops here, before the click can work on a
  // file outside the temporary folder.
  ASSERT_TRUE(RulesFile.startsWith(Dir.Path())) << RulesFile.toStdString();
  {
    // The page is made anew after the start-up, since the earlier one was built while there was no
    // wizard to configure. The block ends before the shut-down, so no page outlives the hook its
    // button uses.
    std::unique_ptr<TKyxPascalEditingOptionsForm> Page(TBaseFrame::Create<TKyxPascalEditingOptionsForm>());
    Page->Initialize();
    Page->resize(640, 520);
    Page->show();
    // The screenshot needs a window that is really on screen, so the test waits for its exposure
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
    SaveScreenshot(Page.get(), QStringLiteral("TKyxPascalEditingOptionsForm-tryfinally"));
    ASSERT_TRUE(Page->TryFinallyBtn()->isEnabled());
    // The ampersand is part of the button's text and marks f as its shortcut key.
    EXPECT_EQ(Page->TryFinallyBtn()->text(), QStringLiteral("Configure try..&finally wizard..."));
    Page->TryFinallyBtn()->click();
  }
  EXPECT_EQ(KyxRecordedShellOpens(), QStringList{RulesFile});
  // The file it opened holds the word pairs.
  TUtf8IniFile Rules(RulesFile);
  // The fallback is an empty string, so a missing file, section or key fails the comparison
  // instead of passing.
  EXPECT_EQ(Rules.ReadString(QStringLiteral("Object Pascal.TryWizard"), QStringLiteral("BeginUpdate"), QString()),
            QStringLiteral("EndUpdate"));
  KyxLibraryShutDown();
  EXPECT_FALSE(bool(TryFinallyWizardConfigHook()));
}

}  // namespace addinlibrary
}  // namespace kyx::test
