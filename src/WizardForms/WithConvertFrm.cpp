/*
 * Lets the user settle how a with statement is converted, driving a TWithStatementConverterWizard
 * from a dialog. Execute loads the wizard's proposal into the controls; from then on changes to
 * the options and the variable go straight to the wizard, which rebuilds the converted code for
 * the preview. FStored carries the settings kept between runs: the constructor fills it with
 * defaults, then with the stored state, and LoadFromWizard applies it to the wizard. FLoading
 * mutes the change handlers while the controls are being filled. After an accepted OK, done hands
 * the final values to the wizard once more and saves the state.
 */
#include "WizardForms/WithConvertFrm.h"

#include "Controls/KindBtns.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodePreferences.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/DataTyp.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

// Indexed by the numeric value of TWithConversionOption, so the order here must follow the
// enumeration; a new option needs its caption at the same position.
const char16_t* const BoxCaptions[WithConversionOptionCount] = {
    u"Remove &with clause", u"Remove &begin end",   u"&Unindent statements",
    u"Create &Variable",    u"Add &marker comments", u"&Surround with block",
};

const QString VarNameKey = QStringLiteral("VarName");
// Also the mark of a generic proposal: LoadFromWizard puts the stored name in place of this one
// only.
const QString DefaultVarName = QStringLiteral("Value");

bool DefaultOption(TWithConversionOption Option) {
  return Option == wcoRemoveWith || Option == wcoRemoveBlock || Option == wcoUnindentBlock;
}

// Surrounding blanks are ignored. Without a registered Pascal language or validator the answer is
// False, which switches off the renaming inside the initializer and the use of a stored name.
bool IsIdent(const QString& S) {
  TSourceLanguage* language = TSourceLanguage::Instance(lanPascal);
  return language && language->IdentValidator() && language->IdentValidator()->IsValidSimpleIdent(S.trimmed());
}

// The bound of 128 is needed because QChar::isLetter and isDigit also accept characters outside
// ASCII.
bool IsIdentStart(QChar C) { return C == u'_' || (C.unicode() < 128 && C.isLetter()); }
bool IsIdentChar(QChar C) { return IsIdentStart(C) || (C.unicode() < 128 && C.isDigit()); }

}  // namespace

TKyxWithConverterForm::TKyxWithConverterForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setObjectName(QStringLiteral("TKyxWithConverterForm"));
  setWindowTitle(QStringLiteral("Convert with statement"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  FOptionsGroup = new QGroupBox(QStringLiteral("Options"), this);
  auto* options = new QVBoxLayout(FOptionsGroup);
  for (int o = 0; o < WithConversionOptionCount; ++o) {
    auto* box = new QCheckBox(QString::fromUtf16(BoxCaptions[o]), this);
    box->setObjectName(WithConversionOptionName(static_cast<TWithConversionOption>(o)));
    FBoxes[o] = box;
    // The "Create Variable" box goes into the variable group below, but it stays in FBoxes so that
    // the loops over all options cover it.
    if (o != wcoAddLocalVar) options->addWidget(box);
  }
  options->addStretch(1);
  top->addWidget(FOptionsGroup);

  FVariableGroup = new QGroupBox(QStringLiteral("Create variable"), this);
  auto* variable = new QFormLayout(FVariableGroup);
  variable->addRow(FBoxes[wcoAddLocalVar]);
  FNameEdit = new QLineEdit(this);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FTypeEdit = new TTypeNameEdit(this);
  FTypeEdit->setObjectName(QStringLiteral("TypeEdit"));
  FTypeEdit->SetLanguage(lanPascal);
  // The name is read when the type edit asks, so the suggestion follows the name as it stands at
  // that moment.
  FTypeEdit->OnGetUserTypeName = [this](QString& TypeName) { TypeName = SuggestTypeName(FNameEdit->text()); };
  FInitializerEdit = new QLineEdit(this);
  FInitializerEdit->setObjectName(QStringLiteral("InitializerEdit"));
  auto* nameLbl = new QLabel(QStringLiteral("&Name"), this);
  nameLbl->setBuddy(FNameEdit);
  auto* typeLbl = new QLabel(QStringLiteral("&Type name"), this);
  typeLbl->setBuddy(FTypeEdit);
  auto* initLbl = new QLabel(QStringLiteral("&Initializer"), this);
  initLbl->setBuddy(FInitializerEdit);
  variable->addRow(nameLbl, FNameEdit);
  variable->addRow(typeLbl, FTypeEdit);
  variable->addRow(initLbl, FInitializerEdit);
  top->addWidget(FVariableGroup, 1);
  layout->addLayout(top);

  auto* clipboard = new QHBoxLayout;
  FClipboardEdit = new QLineEdit(this);
  FClipboardEdit->setObjectName(QStringLiteral("ClipboardEdit"));
  auto* clipLbl = new QLabel(QStringLiteral("Place on &Clipboard"), this);
  clipLbl->setBuddy(FClipboardEdit);
  clipboard->addWidget(clipLbl);
  clipboard->addWidget(FClipboardEdit, 1);
  layout->addLayout(clipboard);

  FPreview = new QTextEdit(this);
  FPreview->setObjectName(QStringLiteral("Preview"));
  FPreview->setReadOnly(true);
  FPreview->setLineWrapMode(QTextEdit::NoWrap);
  auto* previewLbl = new QLabel(QStringLiteral("&Preview"), this);
  previewLbl->setBuddy(FPreview);
  layout->addWidget(previewLbl);
  layout->addWidget(FPreview, 1);
  AddButtonRow(layout);

  // "Create Variable" has its own handler because it also switches the clipboard qualifier and
  // enables the variable's edits. FClipboardEdit gets no handler; text typed there is read in
  // done.
  for (int o = 0; o < WithConversionOptionCount; ++o) {
    if (o == wcoAddLocalVar)
      connect(FBoxes[o], &QCheckBox::toggled, this, [this] { CreateVarChanged(); });
    else
      connect(FBoxes[o], &QCheckBox::toggled, this, [this] { OptionChanged(); });
  }
  connect(FNameEdit, &QLineEdit::textChanged, this, [this](const QString& V) { NameChanged(V); });
  connect(FTypeEdit, &QLineEdit::textChanged, this, [this](const QString& V) { TypeChanged(V); });
  connect(FInitializerEdit, &QLineEdit::textChanged, this, [this](const QString& V) { InitializerChanged(V); });

  // The defaults before anything is stored.
  for (int o = 0; o < WithConversionOptionCount; ++o) {
    const auto option = static_cast<TWithConversionOption>(o);
    FStored.AddBoolean(WithConversionOptionName(option), DefaultOption(option));
  }
  FStored.AddNameValue(VarNameKey, DefaultVarName);
  // Runs after the defaults are in FStored, so a key absent from the stored state keeps its
  // default. GuardedCall keeps a failing store from stopping the construction.
  GuardedCall([this] { FormStateStore().GetCustomFormStateAsDictionary(this); });
  RestorePlacement(620, 520);
}

TKyxWithConverterForm::~TKyxWithConverterForm() = default;

// The form keeps a pointer to Wizard, which must outlive the call. Changes reach the wizard while
// the dialog is open and a cancel does not take them back, so the caller has to go by the answer.
bool TKyxWithConverterForm::Execute(TWithStatementConverterWizard& Wizard) {
  std::unique_ptr<TKyxWithConverterForm> form(TBaseForm::Create<TKyxWithConverterForm>());
  form->LoadFromWizard(Wizard);
  return form->exec() == mrOk;
}

void TKyxWithConverterForm::SetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  for (int o = 0; o < WithConversionOptionCount; ++o) {
    const QString name = WithConversionOptionName(static_cast<TWithConversionOption>(o));
    // An option missing from the dictionary keeps its present value, which is also the fallback
    // when the stored text is read as a Boolean.
    if (Dictionary.ContainsName(name))
      FStored.ForceValue(name, Dictionary.AsBooleanDef(name, FStored.AsBooleanDef(name, false)) ? QStringLiteral("1")
                                                                                             : QStringLiteral("0"));
  }
  const QString name = Dictionary.Values(VarNameKey).trimmed();
  if (!name.isEmpty()) FStored.ForceValue(VarNameKey, name);
}

void TKyxWithConverterForm::GetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  Dictionary.Clear();
  const TWithConversionOptions checked = Options();
  for (int o = 0; o < WithConversionOptionCount; ++o) {
    const auto option = static_cast<TWithConversionOption>(o);
    const QString name = WithConversionOptionName(option);
    // The box of an option that the statement does not offer says nothing about the user's wish,
    // so the earlier setting is written back. For example, a stored True for wcoRemoveBlock
    // survives a run in which that box was disabled and clear.
    const bool value = FAvailable.Contains(option) ? checked.Contains(option) : FStored.AsBooleanDef(name, DefaultOption(option));
    Dictionary.AddBoolean(name, value);
  }
  const QString varName = FNameEdit->text().trimmed();
  Dictionary.AddNameValue(VarNameKey, varName.isEmpty() ? FStored.Values(VarNameKey) : varName);
}

// The stored settings go into the wizard first and the controls are then filled from the wizard,
// so both start out equal. FStored must be complete by then, which the constructor sees to.
void TKyxWithConverterForm::LoadFromWizard(TWithStatementConverterWizard& Wizard) {
  FWizard = &Wizard;
  FLoading = true;
  FAvailable = Wizard.AvailableOptions();
  TWithConversionOptions options;
  for (int o = 0; o < WithConversionOptionCount; ++o) {
    const auto option = static_cast<TWithConversionOption>(o);
    if (FStored.AsBooleanDef(WithConversionOptionName(option), DefaultOption(option))) options += option;
  }
  // The unindent follows the statement's own proposal.
  options -= wcoUnindentBlock;
  if (Wizard.ConversionOptions().Contains(wcoUnindentBlock)) options += wcoUnindentBlock;
  Wizard.SetConversionOptions(options);
  const QString storedName = FStored.Values(VarNameKey).trimmed();
  // The stored name replaces only the generic proposal; a more specific name from the wizard wins.
  // The default initializer is requested after the name is set, so that it is made with the new
  // name in place.
  if (!storedName.isEmpty() && IsIdent(storedName) && Wizard.VarName() == DefaultVarName) {
    Wizard.SetVarName(storedName);
    Wizard.SetDefaultVarInitializer();
  }
  for (int o = 0; o < WithConversionOptionCount; ++o) {
    const auto option = static_cast<TWithConversionOption>(o);
    FBoxes[o]->setChecked(Wizard.ConversionOptions().Contains(option));
    FBoxes[o]->setEnabled(FAvailable.Contains(option));
  }
  FNameEdit->setText(Wizard.VarName());
  FTypeEdit->SetTypeName(Wizard.VarType());
  FTypeEdit->BeforeShowing();
  FInitializerEdit->setText(Wizard.VarInitializer());
  // With "Create Variable" on and the name Value this gives "Value."; otherwise it is the
  // expression identifier of the with statement and a dot.
  Wizard.SetClipboardText((Wizard.ConversionOptions().Contains(wcoAddLocalVar) ? Wizard.VarName() : Wizard.WithIdent()) + u'.');
  FClipboardEdit->setText(Wizard.ClipboardText());
  // The starting points for NameChanged and TypeChanged, which look for the previous name or type
  // in the initializer.
  FOldName = Wizard.VarName();
  FOldType = Wizard.VarType();

  // The fixed system font stands unless the editor supplies its own; 6 is the smallest editor font
  // size taken over.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  TEditorInterfaceOptions editorOptions;
  if (TEditorInterface* view = Wizard.EditorInterface(); view && view->GetEditorOptions(lanPascal, editorOptions)) {
    if (!editorOptions.FontName.isEmpty()) font.setFamily(editorOptions.FontName);
    if (editorOptions.FontSize > 5) font.setPointSize(editorOptions.FontSize);
  }
  FPreview->setFont(font);
  // The muted handlers neither enabled the edits nor built a preview, so both happen once here
  // instead of once per control filled.
  FLoading = false;
  EnableVariableEdits();
  UpdatePreview();
}

// Disabled boxes count too when they are checked.
TWithConversionOptions TKyxWithConverterForm::Options() const {
  TWithConversionOptions result;
  for (int o = 0; o < WithConversionOptionCount; ++o)
    if (FBoxes[o]->isChecked()) result += static_cast<TWithConversionOption>(o);
  return result;
}

void TKyxWithConverterForm::OptionChanged() {
  if (FLoading || !FWizard) return;
  FWizard->SetConversionOptions(Options());
  UpdatePreview();
}

void TKyxWithConverterForm::CreateVarChanged() {
  if (FLoading || !FWizard) return;
  const bool create = FBoxes[wcoAddLocalVar]->isChecked();
  // Replaces whatever the clipboard edit held, including text typed by hand. The wizard is told
  // separately because this edit has no change handler.
  FClipboardEdit->setText((create ? FNameEdit->text().trimmed() : FWizard->WithIdent()) + u'.');
  FWizard->SetClipboardText(FClipboardEdit->text());
  EnableVariableEdits();
  FWizard->SetConversionOptions(Options());
  UpdatePreview();
}

void TKyxWithConverterForm::NameChanged(const QString& Value) {
  if (FLoading || !FWizard) return;
  const QString name = Value.trimmed();
  // Follows the typing step by step: going from Value to Values turns "Value.Next" into
  // "Values.Next". An empty or invalid name on either side leaves the initializer alone. A changed
  // initializer fires InitializerChanged, which builds a preview while the wizard still has the
  // old name, so the build at the end of this method is needed as well.
  if (IsIdent(FOldName) && IsIdent(name))
    FInitializerEdit->setText(ReplaceIdent(FInitializerEdit->text(), FOldName, name));
  FOldName = name;
  FWizard->SetVarName(name);
  // Without a new variable the clipboard qualifier does not depend on the name.
  if (FBoxes[wcoAddLocalVar]->isChecked()) {
    FClipboardEdit->setText(name + u'.');
    FWizard->SetClipboardText(FClipboardEdit->text());
  }
  UpdatePreview();
}

void TKyxWithConverterForm::TypeChanged(const QString& Value) {
  if (FLoading || !FWizard) return;
  const QString type = Value.trimmed();
  if (IsIdent(FOldType) && IsIdent(type)) FInitializerEdit->setText(ReplaceIdent(FInitializerEdit->text(), FOldType, type));
  FOldType = type;
  // The wizard gets TObject for an empty type, while the edit and FOldType stay empty.
  FWizard->SetVarType(type.isEmpty() ? QStringLiteral("TObject") : type);
  UpdatePreview();
}

void TKyxWithConverterForm::InitializerChanged(const QString& Value) {
  if (FLoading || !FWizard) return;
  FWizard->SetVarInitializer(Value);
  UpdatePreview();
}

void TKyxWithConverterForm::EnableVariableEdits() {
  const bool create = FBoxes[wcoAddLocalVar]->isChecked();
  FNameEdit->setEnabled(create);
  FTypeEdit->setEnabled(create);
  FInitializerEdit->setEnabled(create);
}

void TKyxWithConverterForm::UpdatePreview() {
  if (!FWizard) return;
  // Must come before the three lists are read below, since they are to reflect the wizard's
  // current settings.
  FWizard->BuildConvertedCode();
  ++FPreviewBuilds;
  FPreview->clear();
  QTextCursor cursor(FPreview->document());
  QTextCharFormat context;
  context.setForeground(Qt::gray);
  QTextCharFormat converted;
  converted.setForeground(palette().color(QPalette::WindowText));
  bool first = true;
  // A new document already has one empty block, so a break is inserted before each line except the
  // very first. The flag is shared by the three calls, which also separates the lists from each
  // other: 3 + 2 + 3 lines make 7 breaks and 8 blocks. A null list adds nothing.
  const auto add = [&](const TStrings* Lines, const QTextCharFormat& Format) {
    for (int i = 0; Lines && i < Lines->Count(); ++i) {
      if (!first) cursor.insertBlock();
      first = false;
      cursor.insertText(Lines->Get(i), Format);
    }
  };
  add(FWizard->PreContext(), context);
  add(FWizard->ConvertedCode(), converted);
  add(FWizard->PostContext(), context);
}

// Scans the text once from left to right, copying whole tokens, so only a complete identifier can
// match. With Old = Value and New = Item, "Value.Add('Value', Value2)" becomes "Item.Add('Value',
// Value2)". Inserted text is not scanned again, so New may contain Old.
QString TKyxWithConverterForm::ReplaceIdent(const QString& Text, const QString& Old, const QString& New) {
  if (Old.isEmpty()) return Text;
  QString result;
  qsizetype i = 0;
  const qsizetype n = Text.size();
  while (i < n) {
    const QChar c = Text[i];
    if (c == u'\'') {
      // A doubled quote needs no special case: 'It''s' is copied as two literals standing side by
      // side. A literal without an end runs to the end of the text.
      const qsizetype end = Text.indexOf(u'\'', i + 1);
      const qsizetype stop = end < 0 ? n : end + 1;
      result += Text.mid(i, stop - i);
      i = stop;
    } else if (c == u'{') {
      const qsizetype end = Text.indexOf(u'}', i + 1);
      const qsizetype stop = end < 0 ? n : end + 1;
      result += Text.mid(i, stop - i);
      i = stop;
    } else if (c == u'/' && i + 1 < n && Text[i + 1] == u'/') {
      result += Text.mid(i);
      i = n;
    } else if (IsIdentStart(c)) {
      qsizetype j = i + 1;
      while (j < n && IsIdentChar(Text[j])) ++j;
      const QStringView ident = QStringView(Text).mid(i, j - i);
      if (SameText(ident, Old))
        result += New;
      else
        result += ident;
      i = j;
    } else if (c.unicode() < 128 && c.isDigit()) {
      // Takes the letters after the digits along, so that the E5 in 1E5 is not mistaken for an
      // identifier.
      qsizetype j = i + 1;
      while (j < n && IsIdentChar(Text[j])) ++j;
      result += Text.mid(i, j - i);
      i = j;
    } else {
      result += c;
      ++i;
    }
  }
  return result;
}

QString TKyxWithConverterForm::SuggestTypeName(const QString& Name) {
  const QString name = Name.trimmed();
  if (name.isEmpty()) return QString();
  const QString listed = LocalVarLookUp(lanPascal).Values(name);
  if (!listed.isEmpty()) return listed;
  QString typeName;
  if (HungarianTypeLookup(lanPascal, name, typeName)) return typeName;
  const TPreferences* prefs = Preferences(lanPascal);
  QString base = name;
  // The name was found non-empty above, so the first character exists. With the class prefix T and
  // camel-case state fields, item gives TItem.
  if (prefs && prefs->StateFieldCase() == sfcCamelCase && base[0] >= u'a' && base[0] <= u'z') base[0] = base[0].toUpper();
  return prefs ? prefs->ClassPrefix() + base : base;
}

void TKyxWithConverterForm::CheckClose() {
  // Without a new variable the name is not used, so it may not block OK.
  if (!FWizard || !FBoxes[wcoAddLocalVar]->isChecked()) return;
  // Throwing is how a refusal is reported: TWizardDialog::done calls this under GuardedCall and
  // keeps the dialog open when it does not return normally.
  if (const QString problem = FWizard->VarNameProblem(FNameEdit->text()); !problem.isEmpty()) throw EKvToolsException(problem);
}

void TKyxWithConverterForm::done(int Result) {
  // The base runs first because it decides about the close. On a refusal it returns without hiding
  // the dialog, which is why a form still visible afterwards means that nothing may be saved.
  TWizardDialog::done(Result);
  if (Result != mrOk || isVisible() || !FWizard) return;  // cancelled, or the close check refused
  FWizard->SetConversionOptions(Options());
  FWizard->SetVarName(FNameEdit->text().trimmed());
  FWizard->SetVarInitializer(FInitializerEdit->text());
  const QString type = FTypeEdit->TypeName().trimmed();
  FWizard->SetVarType(type.isEmpty() ? QStringLiteral("TObject") : type);
  // The point at which a qualifier typed by hand reaches the wizard.
  FWizard->SetClipboardText(FClipboardEdit->text());
  // The type enters the history only when a variable is really created. Each of the two calls is
  // guarded on its own, so a failing history does not prevent saving the state.
  if (FBoxes[wcoAddLocalVar]->isChecked()) GuardedCall([this] { FTypeEdit->AddTypeToHistory(); });
  GuardedCall([this] { FormStateStore().SaveCustomStateAsDictionary(this); });
}

// Fills the slot through which the wizard opens its dialog; FinalizeWithConvertFrm puts the
// default back.
void InitializeWithConvertFrm() {
  TWithStatementConverterWizard::ExecuteFormProc() = [](TWithStatementConverterWizard& Wizard) {
    return TKyxWithConverterForm::Execute(Wizard);
  };
}

void FinalizeWithConvertFrm() { TWithStatementConverterWizard::ResetExecuteFormProc(); }

}  // namespace kyx
