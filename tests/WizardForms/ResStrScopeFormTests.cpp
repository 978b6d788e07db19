// "Convert", the target-scope dialog of the single-string wizards: captions by target and
// token kind, the scopes enabled from the data and the chosen one limited to them, the file box,
// the open dialog's set-up, the checks of OK and what OK writes.
#include "WizardForms/ResStrScopeFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/ResStrUtils.h"
#include "Wizards/ResStrWizards.h"
#include "World/Kyx.HistoryManager.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace kyx::test {
namespace {

// Checks the dialog that asks where a converted token is to be declared and under which name. Some
// tests load a data record into a form that is never shown and read its controls; others run the
// dialog modally through ResStrScopeDialogProc, the function slot that the wizards call. Run
// installs the dialog in that slot before each modal call, and TearDown puts the plain function
// back. OK writes the record and the file history, so the history is cleared around each test.
const QString FileHistoryKey = QStringLiteral("ResStrExternalFile");

class ResStrScopeForm : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeResStrUtils();
    HistoryManager().GetHistory(FileHistoryKey).Clear();
  }
  void TearDown() override {
    HistoryManager().GetHistory(FileHistoryKey).Clear();
    // Shutdown runs in the reverse order of start-up: the dialog leaves the slot before the
    // resource string helpers are finalized.
    FinalizeResStrScopeForm();
    FinalizeResStrUtils();
    PascalEditorTest::TearDown();
  }
  // Gives a record that passes the checks of OK as it stands: a valid identifier and the module
  // interface as its scope, which needs no file. Tests change the one field they are about, so a
  // refusal can be traced to that field.
  static TResStrScopeData Data(TTokenKind Kind = tkString, TIdentifierScope Scope = risModuleInterface,
                               TIdentifierScopes Enabled = AllIdentifierScopes) {
    TResStrScopeData data;
    data.Target = stResourceString;
    data.TokenKind = Kind;
    data.Token = QStringLiteral("'Hello world'");
    data.Identifier = QStringLiteral("SHelloWorld");
    data.Scope = Scope;
    data.EnabledScopes = Enabled;
    return data;
  }
  // Runs the dialog through the wizards' scope slot; Drive works it and closes it.
  bool Run(TResStrScopeData& Data, const std::function<void(TKvResStrScopeForm*)>& Drive,
           const QString& Screenshot = {}) {
    // The slot must hold the dialog before it is called; otherwise the call would go to the
    // function that shutdown puts there.
    InitializeResStrScopeForm();
    bool result = false;
    // The call blocks until the dialog closes, and Data is written during it, so the callers look
    // at the record after Run has returned.
    const bool shown = RunModal([&] { result = ResStrScopeDialogProc(Data); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKvResStrScopeForm*>(Dialog);
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
  // GoogleTest makes a new fixture object for each test, so a file written here by one test is not
  // seen by another.
  TempDir Temp;
};

TEST_F(ResStrScopeForm, CaptionsFollowTheTargetAndTheTokenKind) {
  struct TCase {
    TSectionType Target;
    TTokenKind Kind;
    const char* Title;
    const char* Label;
  };
  // The title depends on the target alone and the label on the token kind alone: rows two and
  // three share a title and differ in the label, rows one and two the other way round. The kind
  // tkNone stands for an expression.
  const TCase cases[] = {
      {stResourceString, tkString, "Convert to resourcestring", "&String"},
      {stConst, tkString, "Convert to const", "&String"},
      {stConst, tkNumber, "Convert to const", "&Number"},
      {stResourceString, tkNone, "Convert to resourcestring", "E&xpression"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title + std::string(" ") + c.Label);
    // The form is made and loaded without being shown, so this test needs no modal loop; the
    // unique_ptr frees it at the end of each round.
    std::unique_ptr<TKvResStrScopeForm> form(TBaseForm::Create<TKvResStrScopeForm>());
    TResStrScopeData data = Data(c.Kind);
    data.Target = c.Target;
    form->LoadData(data);
    EXPECT_EQ(form->windowTitle(), QLatin1String(c.Title));
    // The label text is compared with its ampersand, which marks the keyboard shortcut:
    // "E&xpression" answers to X.
    EXPECT_EQ(form->TokenLbl()->text(), QLatin1String(c.Label));
    EXPECT_EQ(form->TokenEdit()->text(), data.Token);
    EXPECT_TRUE(form->TokenEdit()->isReadOnly());
    EXPECT_EQ(form->IdentEdit()->text(), data.Identifier);
  }
}

TEST_F(ResStrScopeForm, TheHeightIsFixedAndTheWidthHasAMinimum) {
  std::unique_ptr<TKvResStrScopeForm> form(TBaseForm::Create<TKvResStrScopeForm>());
  EXPECT_EQ(form->minimumHeight(), form->maximumHeight());
  // Equal limits would also hold if both were 0, so the height must be positive as well.
  EXPECT_GT(form->minimumHeight(), 0);
  EXPECT_EQ(form->minimumWidth(), 301);
  // Compared with the size hint and not the actual height, because the form is never shown here
  // and its layout may not have run.
  EXPECT_EQ(form->BrowseBtn()->height(), form->FileEdit()->sizeHint().height());
}

TEST_F(ResStrScopeForm, ScopesAreEnabledFromTheDataAndTheChosenOneLimitedToThem) {
  struct TCase {
    TIdentifierScope Scope;
    TIdentifierScopes Enabled;
    TIdentifierScope Shown;
  };
  // The first two rows ask for a disabled scope: local gives way to the external file although
  // both module scopes are enabled, and the interface gives way to the implementation. The last
  // two ask for an enabled scope and keep it.
  const TCase cases[] = {
      {risLocal, {risModuleInterface, risModuleImplementation, risFile}, risFile},
      {risModuleInterface, {risModuleImplementation, risFile}, risModuleImplementation},
      {risModuleImplementation, AllIdentifierScopes, risModuleImplementation},
      {risLocal, AllIdentifierScopes, risLocal},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Scope));
    std::unique_ptr<TKvResStrScopeForm> form(TBaseForm::Create<TKvResStrScopeForm>());
    form->LoadData(Data(tkString, c.Scope, c.Enabled));
    EXPECT_EQ(form->Scope(), c.Shown);
    EXPECT_EQ(form->IntfRadio()->isEnabled(), c.Enabled.Contains(risModuleInterface));
    EXPECT_EQ(form->ImplRadio()->isEnabled(), c.Enabled.Contains(risModuleImplementation));
    EXPECT_EQ(form->LocalRadio()->isEnabled(), c.Enabled.Contains(risLocal));
    EXPECT_EQ(form->FileRadio()->isEnabled(), c.Enabled.Contains(risFile));
    // The button and the box follow different rules. The button needs the file scope to be
    // enabled, the box needs it to be chosen: in the second row the button is enabled and the box
    // is not.
    EXPECT_EQ(form->BrowseBtn()->isEnabled(), c.Enabled.Contains(risFile));
    EXPECT_EQ(form->FileEdit()->isEnabled(), c.Shown == risFile);
  }
}

TEST_F(ResStrScopeForm, TheFileBoxIsEnabledOnlyForTheExternalFile) {
  std::unique_ptr<TKvResStrScopeForm> form(TBaseForm::Create<TKvResStrScopeForm>());
  form->LoadData(Data());
  EXPECT_FALSE(form->FileEdit()->isEnabled());
  // A click is used instead of setChecked, so that the button reacts as it does for a user,
  // including whatever listens to its clicked signal.
  form->FileRadio()->click();
  EXPECT_TRUE(form->FileEdit()->isEnabled());
  form->LocalRadio()->click();
  EXPECT_FALSE(form->FileEdit()->isEnabled());
  form->ImplRadio()->click();
  EXPECT_FALSE(form->FileEdit()->isEnabled());
}

TEST_F(ResStrScopeForm, TheOpenDialogStartsAtTheCurrentFileAndItsChoiceSelectsTheExternalFile) {
  // The file itself is never written in this test; an existing folder is enough for the dialog to
  // start there.
  const QString fileName = Temp.Path() + QStringLiteral("/Strings.pas");
  std::unique_ptr<TKvResStrScopeForm> form(TBaseForm::Create<TKvResStrScopeForm>());
  TResStrScopeData data = Data();
  data.FileName = fileName;
  form->LoadData(data);
  QFileDialog dialog;
  // The set-up is separate from showing the dialog, so it can be checked on a QFileDialog that is
  // never opened.
  form->PrepareOpenDialog(dialog);
  EXPECT_EQ(dialog.nameFilters(), QStringList({QStringLiteral("Source Files (*.pas)"), QStringLiteral("All Files (*.*)")}));
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("pas"));
  // Both paths are made canonical first, because the temporary folder may be reached through a
  // symbolic link and then be spelled in two ways.
  EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(Temp.Path()).canonicalPath());

  // A name whose folder does not exist leaves the dialog where it is.
  data.FileName = Temp.Path() + QStringLiteral("/missing/Other.pas");
  form->LoadData(data);
  QFileDialog other;
  // The starting folder depends on the surroundings, so it is noted before the call and compared
  // with itself afterwards.
  const QString before = other.directory().path();
  form->PrepareOpenDialog(other);
  EXPECT_EQ(other.directory().path(), before);

  // Stands for a file picked in the open dialog. The loaded scope was the module interface, so the
  // switch to the external file comes from this call.
  form->FileChosen(fileName);
  EXPECT_EQ(form->Scope(), risFile);
  EXPECT_EQ(form->FileEdit()->currentText(), QDir::toNativeSeparators(fileName));
  EXPECT_TRUE(form->FileEdit()->isEnabled());
}

TEST_F(ResStrScopeForm, AMissingFileKeepsTheDialogOpen) {
  TCapturedErrors errors;
  const QString missing = Temp.Path() + QStringLiteral("/Missing.pas");
  // The identifier in the record is valid, which leaves the missing file as the one reason for a
  // refusal.
  TResStrScopeData data = Data(tkString, risFile);
  data.FileName = missing;
  const bool ok = Run(data, [&](TKvResStrScopeForm* Form) {
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("File \"%1\" not found").arg(missing)});
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(data.FileName, missing);
  // The name was in the box when OK was clicked, but a refused OK must not add it to the history.
  EXPECT_TRUE(HistoryManager().GetHistory(FileHistoryKey).ToStringList().isEmpty());
}

TEST_F(ResStrScopeForm, AnInvalidIdentifierKeepsTheDialogOpen) {
  TCapturedErrors errors;
  // The scope is the module interface and no file is named; the second OK succeeds, so the file is
  // not checked unless its scope is chosen.
  TResStrScopeData data = Data();
  const bool ok = Run(data, [&](TKvResStrScopeForm* Form) {
    Form->IdentEdit()->setText(QStringLiteral("1st"));
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("\"1st\" is not a valid identifier")});
    Form->IdentEdit()->setText(QStringLiteral("SFirst"));
    Form->OKBtn()->click();
    // The first message was already taken, so an empty list here means that the corrected
    // identifier raised none.
    EXPECT_TRUE(errors.Take().isEmpty());
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(data.Identifier, QStringLiteral("SFirst"));
}

TEST_F(ResStrScopeForm, OKWritesIdentifierScopeAndFileAndRemembersTheFile) {
  const QString fileName = Temp.Path() + QStringLiteral("/Strings.pas");
  // The file has to exist, because OK refuses the external file scope when the named file is
  // missing.
  Temp.Write(QStringLiteral("Strings.pas"), "unit Strings;\r\ninterface\r\nimplementation\r\nend.\r\n");
  TResStrScopeData data = Data(tkString, risModuleInterface, {risModuleInterface, risModuleImplementation, risFile});
  const bool ok = Run(data, [&](TKvResStrScopeForm* Form) {
        Form->IdentEdit()->setText(QStringLiteral("SGreeting"));
        // Choosing the file also moves the scope from the module interface to the external file;
        // no radio button is clicked for that.
        Form->FileChosen(fileName);
        // The picture has to be taken before OK, which closes the dialog.
        SaveScreenshot(Form, QStringLiteral("TKvResStrScopeForm-externalFile"));
        Form->OKBtn()->click();
      });
  EXPECT_TRUE(ok);
  EXPECT_EQ(data.Identifier, QStringLiteral("SGreeting"));
  EXPECT_EQ(data.Scope, risFile);
  EXPECT_EQ(data.FileName, QDir::toNativeSeparators(fileName));
  EXPECT_EQ(HistoryManager().GetHistory(FileHistoryKey).ToStringList(), QStringList{QDir::toNativeSeparators(fileName)});

  // The next dialog offers the remembered file.
  std::unique_ptr<TKvResStrScopeForm> next(TBaseForm::Create<TKvResStrScopeForm>());
  // The list is already filled though LoadData was not called, so the history is read when the
  // form is made.
  EXPECT_EQ(Entries(next->FileEdit()), QStringList{QDir::toNativeSeparators(fileName)});
}

TEST_F(ResStrScopeForm, CancelWritesNothing) {
  TResStrScopeData data = Data();
  const bool ok = Run(data, [&](TKvResStrScopeForm* Form) {
    Form->IdentEdit()->setText(QStringLiteral("SOther"));
    // Both the name and the scope are changed from the loaded values, so writing either one on
    // Cancel would be noticed.
    Form->ImplRadio()->click();
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(data.Identifier, QStringLiteral("SHelloWorld"));
  EXPECT_EQ(data.Scope, risModuleInterface);
}

TEST_F(ResStrScopeForm, ShutdownPutsTheAcceptingSlotBack) {
  using TAcceptProc = bool (*)(TResStrScopeData&);
  InitializeResStrScopeForm();
  // target gives null unless the slot holds exactly this type of function pointer. Null here shows
  // that the plain function has been replaced by something else.
  EXPECT_EQ(ResStrScopeDialogProc.target<TAcceptProc>(), nullptr);
  FinalizeResStrScopeForm();
  const TAcceptProc* proc = ResStrScopeDialogProc.target<TAcceptProc>();
  ASSERT_NE(proc, nullptr);
  // Comparing the address proves that it is this very function that was put back, not just another
  // one of the same signature.
  EXPECT_EQ(*proc, &AcceptResStrScope);
}

}  // namespace
}  // namespace kyx::test
