/*
 * Builds the page for the method property editor and copies its values by name to and from the
 * Win32 options object, when there is one. The ReplaceEnabled box is the master switch for the
 * other check boxes and the concatenation string. That string also drives the live sample and is
 * tested by Validate. ApplySettings does not test it again, so Validate has to run before it.
 */
#include "IDEExplorer/Options/Kyx.MethodProperty.Options.Form.h"

#include "Controls/Kyx.Controls.Helper.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kyx {

namespace {

// A class of its own is needed only to override OptionsParent, which names "Pascal" as the parent
// of this page.
class TMethodPropertyOptionsClass : public TOptionsFrameClassOf<TKyxMethodPropertyOptionsForm> {
public:
  TMethodPropertyOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxMethodPropertyOptionsForm"), QStringLiteral("Win32 Eventhandlers"),
                             QStringLiteral("MethodProperty")) {}
  QString OptionsParent() const override { return QStringLiteral("Pascal"); }
};

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* NewReadOnlyEdit(QWidget* Parent, const char* Name, const QString& Text = {}) {
  auto* edit = new QLineEdit(Text, Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

TKyxMethodPropertyOptionsForm::TKyxMethodPropertyOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  FAddToDoItem = NewOptionCheck(this, "AddToDoItem", QStringLiteral("&Add ToDo item"));
  FConcatStr = new QLineEdit(this);
  FConcatStr->setObjectName(QStringLiteral("ConcatStr"));
  FExcludedClasses = new QPlainTextEdit(this);
  FExcludedClasses->setObjectName(QStringLiteral("ExcludedClasses"));
  // Each line is one class name; without wrapping, a long name cannot look like two entries.
  FExcludedClasses->setLineWrapMode(QPlainTextEdit::NoWrap);
  FImplementationSorted =
      NewOptionCheck(this, "ImplementationSorted", QStringLiteral("Insert &method implementation sorted"));
  FRedivedErivivo =
      NewOptionCheck(this, "RedivedErivivo", QStringLiteral("&Invoke RedivedErivivo when renaming eventhandler"));
  FInterfaceSorted = NewOptionCheck(this, "InterfaceSorted", QStringLiteral("Insert method &declaration sorted"));
  FOnCreateAsCtor = NewOptionCheck(this, "OnCreateAsCtor",
                                   QStringLiteral("Insert &OnCreate / OnDestroy as constructor / destructor"));
  FReplaceEnabled =
      NewOptionCheck(this, "ReplaceEnabled", QStringLiteral("&Enabled - replace default Method Property editor"));
  // This fixed text is the input half of the example. UpdateSample builds the matching result from
  // the same "Button" and "Click", so the two have to be changed together.
  FExampleEvent = NewReadOnlyEdit(this, "ExampleEvent", QStringLiteral("Button.OnClick"));
  FSample = NewReadOnlyEdit(this, "Sample");

  connect(FReplaceEnabled, &QCheckBox::toggled, this, [this] { EnablingRule(); });
  connect(FConcatStr, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
  BuildLayout();
  // No signal has reached the two rules yet, so they are called once here to set the initial
  // enabled state and the first sample.
  EnablingRule();
  UpdateSample();
}

TKyxMethodPropertyOptionsForm::~TKyxMethodPropertyOptionsForm() = default;

void TKyxMethodPropertyOptionsForm::BuildLayout() {
  auto* example = new QWidget(this);
  auto* exampleRow = new QHBoxLayout(example);
  exampleRow->setContentsMargins(0, 0, 0, 0);
  exampleRow->addWidget(new QLabel(QStringLiteral("Example:"), example));
  // Both edits have the same stretch factor, so they share the width the labels leave over.
  exampleRow->addWidget(FExampleEvent, 1);
  exampleRow->addWidget(new QLabel(QStringLiteral("gives"), example));
  exampleRow->addWidget(FSample, 1);
  auto* creating = new QLabel(QStringLiteral("Creating new eventhanders"), this);
  auto* renaming = new QLabel(QStringLiteral("Renaming existing eventhanders"), this);
  // The two labels act as headings inside the single group, separating the options for new
  // handlers from those for renaming.
  for (QLabel* label : {creating, renaming}) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewOptionGroup(
      this, QStringLiteral("Alternative Win32 Object Inspector Method Property editor"),
      {FReplaceEnabled, creating,
       NewCaptionedRow(this, QStringLiteral("&Component / Event Concatenation string"), FConcatStr), example,
       FInterfaceSorted, FImplementationSorted, FOnCreateAsCtor, FAddToDoItem, renaming, FRedivedErivivo,
       NewCaptionedColumn(this, QStringLiteral("E&xcluded classes"), FExcludedClasses)}));
  layout->addStretch(1);
}

TOptionsFrameClass TKyxMethodPropertyOptionsForm::Class() {
  static const TMethodPropertyOptionsClass instance;
  return &instance;
}

// The check boxes that follow the master switch. A new dependent box has to be added here, or
// EnablingRule will not reach it. FConcatStr is not a check box and is switched there separately.
QList<QCheckBox*> TKyxMethodPropertyOptionsForm::DependentBoxes() const {
  return {FInterfaceSorted, FImplementationSorted, FOnCreateAsCtor, FAddToDoItem, FRedivedErivivo};
}

void TKyxMethodPropertyOptionsForm::LoadSettings() {
  // Without an options object the controls keep their current values.
  if (TWin32MethodPropertyOptions* options = Win32MethodPropertyOptions())
    CopyProperties(options, this, StandardPropFilter);
  // Setting a control to the value it already has emits no signal, so both rules are run here
  // regardless of what the copy changed.
  EnablingRule();
  UpdateSample();
}

// Failure is reported by an exception and never by returning false, so a caller has to be ready
// for both outcomes.
bool TKyxMethodPropertyOptionsForm::Validate() {
  // With the editor switched off the string is not tested, and ApplySettings would store it as it
  // stands.
  if (!FReplaceEnabled->isChecked()) return true;
  const QString concat = FConcatStr->text();
  // The string ends up in the middle of a handler name, so it is tested behind a letter. "1" is
  // accepted because "A1" is a Pascal identifier, and an empty string because "A" is one; "-"
  // gives "A-" and raises the exception.
  if (!TSourceLanguage::Instance(lanPascal)->IdentValidator()->IsValidSimpleIdent(QStringLiteral("A") + concat))
    throw EKvToolsException(Format(QStringLiteral("Invalid event handler concatenation string \"%s\""), {concat}));
  return true;
}

void TKyxMethodPropertyOptionsForm::ApplySettings() {
  if (TWin32MethodPropertyOptions* options = Win32MethodPropertyOptions())
    CopyProperties(this, options, StandardPropFilter);
}

// Disabling leaves the values readable: the getters ignore the enabled state, so ApplySettings
// stores the dependent options even while the master switch is off.
void TKyxMethodPropertyOptionsForm::EnablingRule() {
  const bool enabled = FReplaceEnabled->isChecked();
  for (QCheckBox* box : DependentBoxes()) EnableWinControl(box, enabled);
  EnableWinControl(FConcatStr, enabled);
}

void TKyxMethodPropertyOptionsForm::UpdateSample() {
  // With "_" the sample reads "Button_Click", with an empty string "ButtonClick".
  FSample->setText(QStringLiteral("Button") + FConcatStr->text() + QStringLiteral("Click"));
}

// --- published properties ---------------------------------------------------------------------

bool TKyxMethodPropertyOptionsForm::AddToDoItem() const { return FAddToDoItem->isChecked(); }
void TKyxMethodPropertyOptionsForm::SetAddToDoItem(bool Value) { FAddToDoItem->setChecked(Value); }
QString TKyxMethodPropertyOptionsForm::ConcatStr() const { return FConcatStr->text(); }
// Changing the text emits textChanged, which refreshes the sample.
void TKyxMethodPropertyOptionsForm::SetConcatStr(const QString& Value) { FConcatStr->setText(Value); }

// Turns the lines of the edit into one comma text. Surrounding blanks are removed and empty lines
// skipped, so the lines "TButton", "" and " TEdit" give "TButton,TEdit".
QString TKyxMethodPropertyOptionsForm::ExcludedClasses() const {
  TStringList classes;
  for (const QString& line : FExcludedClasses->toPlainText().split(u'\n')) {
    const QString name = line.trimmed();
    if (!name.isEmpty()) classes.Add(name);
  }
  return classes.CommaText();
}

// The reverse of ExcludedClasses: the comma text is split by the string list and shown with one
// name per line, in the order of the list.
void TKyxMethodPropertyOptionsForm::SetExcludedClasses(const QString& Value) {
  TStringList classes;
  classes.SetCommaText(Value);
  QStringList lines;
  for (int i = 0; i < classes.Count(); ++i) lines << classes.Strings(i);
  FExcludedClasses->setPlainText(lines.join(u'\n'));
}

bool TKyxMethodPropertyOptionsForm::ImplementationSorted() const { return FImplementationSorted->isChecked(); }
void TKyxMethodPropertyOptionsForm::SetImplementationSorted(bool Value) { FImplementationSorted->setChecked(Value); }
bool TKyxMethodPropertyOptionsForm::RedivedErivivo() const { return FRedivedErivivo->isChecked(); }
void TKyxMethodPropertyOptionsForm::SetRedivedErivivo(bool Value) { FRedivedErivivo->setChecked(Value); }
bool TKyxMethodPropertyOptionsForm::InterfaceSorted() const { return FInterfaceSorted->isChecked(); }
void TKyxMethodPropertyOptionsForm::SetInterfaceSorted(bool Value) { FInterfaceSorted->setChecked(Value); }
bool TKyxMethodPropertyOptionsForm::OnCreateAsCtor() const { return FOnCreateAsCtor->isChecked(); }
void TKyxMethodPropertyOptionsForm::SetOnCreateAsCtor(bool Value) { FOnCreateAsCtor->setChecked(Value); }
bool TKyxMethodPropertyOptionsForm::ReplaceEnabled() const { return FReplaceEnabled->isChecked(); }
// A change of state emits toggled, so EnablingRule also runs when the value is set from code.
void TKyxMethodPropertyOptionsForm::SetReplaceEnabled(bool Value) { FReplaceEnabled->setChecked(Value); }

}  // namespace kyx
