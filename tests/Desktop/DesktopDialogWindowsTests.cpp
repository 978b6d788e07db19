// The add-in's dialogs, the difference viewer's windows and the message boxes on desktops of
// 1366 x 768 and 1920 x 1080, in the light and in the dark style: each lies inside the screen's
// available geometry, shows its texts whole, and its texts and icons read against their
// background (support/gui/WindowRules.h). One row per window; the program runs itself once per
// screen size and the rows run only there.
#include "Controls/HintDirFrm.h"
#include "Controls/IDEThemingServices.h"
#include "Controls/TxtPrnFm.h"
#include "Controls/Txtdsfrm.h"
#include "Engine/ResStrUtils.h"
#include "IDEExplorer/AssemblyImport/AssemblyImportFrm.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Editors/CreationalWizardFrm.h"
#include "IDEExplorer/Editors/Kyx.LocalVarEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Form.h"
#include "IDEExplorer/Explorer/RearrangeFrm.h"
#include "IDEExplorer/Explorer/SelTgtFrm.h"
#include "IDEExplorer/ModuleAnalyzer/Window/ModuleReportFrm.h"
#include "IDEExplorer/Options/FieldToPropertyOptionsFrm.h"
#include "IDEExplorer/Options/KnownModulesFrm.h"
#include "IDEExplorer/Options/KvTypePresetsFrm.h"
#include "IDEExplorer/Options/Kyx.PascalIRScope.Form.h"
#include "IDEExplorer/Options/ResWordStyleFrm.h"
#include "IDEExplorer/Search/CustomFindIdentFrm.h"
#include "IDEExplorer/Search/FindMatchFrm.h"
#include "IDEExplorer/Search/SearchTypeFrm.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerOptsFrm.h"
#include "KvTarvo/DiffOptsFrmEx.h"
#include "KvTarvo/Kyx_Tarvo.h"
#include "KvTarvo/SelRefFrm.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/Themes.h"
#include "Storage/Kyx.Toolbar.Config.Form.h"
#include "UnitDepsWidgets/CommaTextFrm.h"
#include "World/Txprvfrm.h"
#include "WizardForms/ActionShortcutWizardFrm.h"
#include "WizardForms/CodeSnippetFrm.h"
#include "WizardForms/CodeSnippetTypeFrm.h"
#include "WizardForms/CreateTemplateFrm.h"
#include "WizardForms/DelphiOperatorsFrm.h"
#include "WizardForms/KvSpellDialogs.h"
#include "WizardForms/Kyx.CodeAlignment.Form.h"
#include "WizardForms/Kyx.StringWizard.Form.h"
#include "WizardForms/KyxIntfWizardFrm.h"
#include "WizardForms/KyxRefFrm.h"
#include "WizardForms/MultiLineSurroundFrm.h"
#include "WizardForms/PastePrototypeFrm.h"
#include "WizardForms/RenameLocalFrm.h"
#include "WizardForms/ResClauseEdt.h"
#include "WizardForms/ResStrScopeFrm.h"
#include "WizardForms/ShCutWizFrm.h"
#include "WizardForms/SnippetEdtFrm.h"
#include "WizardForms/TemplateFrm.h"
#include "WizardForms/UseUnitsFrm.h"
#include "WizardForms/WithConvertFrm.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/WindowRules.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>

namespace kyx::test {
namespace {

// One window of the table: how it is made (not yet shown).
struct TWindowRow {
  // Ends up in the trace, the breach texts and the screenshot's file name, so it should be unique
  // in the table and fit for a file name.
  const char* Name;
  // A function rather than a finished widget, because the table is filled before main runs, when
  // there is no QApplication yet. It also means each window is made after SetUp has put the style
  // in place.
  std::function<std::unique_ptr<QWidget>()> Make;
};

// Makes a row for a form that can be created without arguments. Forms that need arguments, or that
// aren't made through TBaseForm::Create, have their rows written out with a lambda.
template <typename T>
TWindowRow Form(const char* Name) {
  return {Name, [] { return std::unique_ptr<QWidget>(TBaseForm::Create<T>()); }};
}

// Takes over the dialog that CreateMessageDialog returns, so the caller's pointer deletes it.
std::unique_ptr<QWidget> MessageBox(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
  return std::unique_ptr<QWidget>(CreateMessageDialog(Text, Type, Buttons));
}

// Each row is run once per style and screen size: with two of each, a window added here is looked
// at four times.
const TWindowRow Rows[] = {
    // The wizards' dialogs.
    Form<TDelphiOperatorsForm>("operators"),
    Form<TKyxPastePrototypeForm>("paste-prototype"),
    Form<TKyxRenameLocalForm>("rename-local"),
    Form<TKvResClauseEditorForm>("resource-clause"),
    Form<TKvResStrScopeForm>("resource-string-scope"),
    Form<TKvIdentEditForm>("string-wizard"),
    Form<TKvSpellCheckDialog>("spell-check"),
    {"spelling-options",
     [] {
       // Constructed directly, as this dialog takes its option texts and language through its
       // constructor.
       return std::unique_ptr<QWidget>(new TKvSpellOptionsDialog({}, QStringLiteral("Check as you type"),
                                                                 {QStringLiteral("Kyx")}, QStringLiteral("en_GB")));
     }},
    Form<TShortCutWizardForm>("accelerator-keys"),
    Form<TActionShortcutWizardForm>("action-shortcuts"),
    Form<TCodeAlignmentForm>("code-alignment"),
    Form<TKvCodeSnippetForm>("code-snippet"),
    Form<TKvCodeSnippetTypeForm>("code-snippet-type"),
    Form<TKvMultiLineSurroundTemplateForm>("surround-template"),
    Form<TKvReferenceForm>("reference"),
    Form<TKvSnippetEditorForm>("snippet-editor"),
    Form<TKvTemplateMacroForm>("template-parameters"),
    Form<TCreateTemplateDialog>("create-template"),
    Form<TKyxInterfaceWizardForm>("interface-wizard"),
    {"use-units", [] { return std::unique_ptr<QWidget>(TBaseForm::Create<TKyxUseUnitsForm>(false)); }},
    {"open-unit", [] { return std::unique_ptr<QWidget>(TBaseForm::Create<TKyxUseUnitsForm>(true)); }},
    Form<TKyxWithConverterForm>("with-converter"),
    // The options' own dialogs.
    Form<TKyxPascalIRScopeForm>("rename-scope"),
    Form<TKvTypePresetsForm>("predefined-types"),
    Form<TKvHintDirsForm>("hint-directives"),
    Form<TKyxKnownModulesForm>("known-modules"),
    Form<TFieldToPropertyOptionsForm>("field-to-property"),
    Form<TReservedWordStyleForm>("reserved-word-style"),
    Form<TKvCommaTextForm>("comma-text"),
    // The editors' smaller dialogs.
    Form<TKvParamWizardForm>("parameter-wizard"),
    Form<TKvLocalVarEditorForm>("local-variable"),
    Form<TKyxCreationalWizardForm>("creational-wizard"),
    // The explorer's, the searches' and the tool windows' dialogs.
    Form<TKvRearrangeForm>("rearrange"),
    Form<TKvSelectTargetForm>("select-target"),
    Form<TSearchTypeForm>("search-type"),
    Form<TIdentFindMatchForm>("find-match"),
    Form<TKyxCustomFindIdentForm>("find-identifier"),
    Form<TSourceIndexerOptionsForm>("source-indexer-options"),
    Form<TToolbarConfigForm>("toolbar-configuration"),
    Form<TAssemblyImportForm>("assembly-import"),
    Form<TKyxModuleAnalyzerReportForm>("module-report"),
    {"print-settings", [] { return std::unique_ptr<QWidget>(new TPrintSettingsForm()); }},
    {"text-destination", [] { return std::unique_ptr<QWidget>(new TTextDestinationForm()); }},
    {"text-preview", [] { return std::unique_ptr<QWidget>(new TTextPreviewForm()); }},
    // The difference viewer's dialogs.
    Form<TKvTarvoSelectEntityForm>("tarvo-select-entity"),
    Form<TDiffOptionsFormEx>("tarvo-options"),
    // Message boxes: each kind, a long text, a long file name.
    {"message-warning",
     [] { return MessageBox(QStringLiteral("The unit has been changed. Save the changes?"), mtWarning, {mbYes, mbNo, mbCancel}); }},
    {"message-error", [] { return MessageBox(QStringLiteral("The file cannot be written."), mtError, {mbOK}); }},
    {"message-information",
     [] {
       // Adjacent literals join into one long text of two sentences, which the box has to show
       // whole.
       return MessageBox(QStringLiteral("The analysis found 12 units, 3 of them not on the search path, and no cycles. "
                                        "The report is on the clipboard."),
                         mtInformation, {mbOK, mbHelp});
     }},
    {"message-confirmation",
     [] {
       // The path contains no space, so unlike the text above it offers no word gap at which a
       // line could be broken.
       return MessageBox(QStringLiteral("Delete the file /home/user/projects/a/rather/deep/folder/of/sources/"
                                        "VeryLongUnitNameThatGoesOnAndOn.pas?"),
                         mtConfirmation, {mbYes, mbNo, mbYesToAll, mbNoToAll, mbCancel});
     }},
};

struct TStyleCase {
  // Also becomes the last part of the test's name, where googletest accepts only letters, digits
  // and underscores.
  const char* Name;
  bool Dark;
};
constexpr TStyleCase Styles[] = {{"light", false}, {"dark", true}};

TEST(DesktopDialogScreens, EveryDialogKeepsTheRulesOnBothScreens) {
  // TestScreen() is empty only in the outer run. Skipping otherwise keeps a run that was started
  // for one screen size from starting runs of its own.
  if (!TestScreen().isEmpty()) GTEST_SKIP() << "runs the screen runs";
  // The filter matches the parameterised suite below but not this suite's name,
  // DesktopDialogScreens.
  RunAtScreenSizes(QStringLiteral("*DesktopDialogWindows*"), {QStringLiteral("1366x768"), QStringLiteral("1920x1080")});
}

// Sets up the add-in's theming and pictures around the whole table for one style, and puts the
// application's palette and style back afterwards so that the next style starts from the same
// state.
class DesktopDialogWindows : public ::testing::TestWithParam<TStyleCase> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but googletest still calls TearDown, which
    // therefore makes the same check.
    if (TestScreen().isEmpty()) GTEST_SKIP() << "only in the screen runs";
    // The string wizard reads the resource-string options.
    InitializeResStrUtils();
    // Read before any theming is switched on, since TearDown gives exactly this palette back to
    // the application.
    SystemPalette = QApplication::palette();
    TKyxStyle::SetCurrentStyle(nullptr);
    Theming = std::make_unique<TIDEThemingServices>();
    // The IDE's theming as the host hands it over: the forms made now are themed.
    TIDEThemingServices::UpdateCurrentStyle(GetParam().Dark);
    // The add-in's pictures, as its buttons show them.
    Images = std::make_unique<TJarnexImagesDM>();
  }
  void TearDown() override {
    // In the outer run SetUp stopped before it set anything up. Without this return, the
    // default-constructed SystemPalette would be applied and utilities finalized that were never
    // initialized.
    if (TestScreen().isEmpty()) return;
    // Taken down roughly in reverse: the pictures go while the theming they were made under still
    // exists.
    Images.reset();
    // Ends the following of the IDE's style before the saved palette returns, so that the two
    // don't compete for the application's palette.
    StopFollowingIDEStyle();
    // The dark style's link colours leave with it.
    QApplication::setPalette(SystemPalette);
    // The services object goes first, then the current style is cleared, which leaves the same
    // null style that SetUp begins with.
    Theming.reset();
    TKyxStyle::SetCurrentStyle(nullptr);
    FinalizeResStrUtils();
  }
  std::unique_ptr<TIDEThemingServices> Theming;
  std::unique_ptr<TJarnexImagesDM> Images;
  QPalette SystemPalette;
};

TEST_P(DesktopDialogWindows, EachDialogAndMessageBox) {
  // Breaches are gathered over the whole table and reported at the end, so one bad window doesn't
  // hide the others. A window that can't be made or exposed still ends the case at once.
  QStringList Breaches, Covered;
  for (const TWindowRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    // Lives for one pass of the loop, so each window is destroyed before the next one is made.
    std::unique_ptr<QWidget> Window = Row.Make();
    ASSERT_NE(Window, nullptr);
    Window->show();
    // The rules are about the window as it appears on the screen, so nothing is measured before it
    // has been exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    for (int I = 0; I < 5; ++I) QApplication::processEvents();
    // Whatever the window does once it is shown (its base form keeps it on the screen).
    QTest::qWait(10);
    const QString Name = QString::fromLatin1(Row.Name);
    // The label joins window and style, as in "message-error/dark", so a failure line can be
    // understood by itself.
    Breaches << WindowBreaches(Window.get(), Name + QLatin1Char('/') + QLatin1String(GetParam().Name));
    // The screen size is part of the name because each size has its own run. On 1366x768 the light
    // error box gives "desktop-1366x768-message-error-light".
    SaveScreenshot(Window.get(), QStringLiteral("desktop-%1-%2-%3").arg(TestScreen(), Name, QLatin1String(GetParam().Name)));
    Covered << Name;
    Window->hide();
  }
  // Printed whether or not there are breaches, so the log shows which windows were really looked
  // at.
  std::cout << "windows looked at (" << Covered.size() << "): " << Covered.join(QStringLiteral(", ")).toStdString()
            << std::endl;
  // One failure for each breach rather than a single joined text, so they are counted and listed
  // separately.
  for (const QString& Breach : Breaches) ADD_FAILURE() << Breach.toStdString();
}

// The generator uses the style's name in place of an index, so the cases end in "/light" and
// "/dark" and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Styles, DesktopDialogWindows, ::testing::ValuesIn(Styles),
                         [](const ::testing::TestParamInfo<TStyleCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace kyx::test
