#include "IDEExplorer/Options/Kyx.Editing.Options.Form.h"

#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/Kyx.Spin.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/Options/KvTypePresetsFrm.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/AppExceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace kyx {

namespace {

// The widest the TODO template edit grows to show its text whole.
constexpr int KMaxToDoWidth = 480;

// The four enums are properties copied by name, so they are registered before a page can load or
// apply. call_once makes it harmless to build the page repeatedly.
void RegisterEditingPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TDefaultRenameScope>(&DefaultRenameScopeTypeInfo());
    RegisterEnumType<TExtractMethodMode>(&ExtractMethodModeTypeInfo());
    RegisterEnumType<TInterfaceWizardDialogStyle>(&InterfaceWizardDialogStyleTypeInfo());
    RegisterEnumType<TAccessMethodDelMode>(&AccessMethodDelModeTypeInfo());
  });
}

// The text shown from its start.
void SetEditText(QLineEdit* Edit, const QString& Value) {
  Edit->setText(Value);
  // setText leaves the cursor at the end, which would scroll a long text so that only its tail is
  // visible.
  Edit->setCursorPosition(0);
}

}  // namespace

// Returns a modifiable reference, so the hook is installed by assigning to the result. It starts
// empty, and being a local static it exists from the first call, whatever the order of static
// initialization.
std::function<void()>& TryFinallyWizardConfigHook() {
  static std::function<void()> hook;
  return hook;
}

TKyxEditingOptionsForm::TKyxEditingOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterEditingPageTypes();
  FAddToDo = NewOptionCheck(this, "AddToDoItem", QStringLiteral("Add &TODO item to new methods"));
  FToDoText = NewOptionEdit(this, "ToDoText");
  FAutoIDESync = NewOptionCheck(this, "AutoIDESync", QStringLiteral("Use IDE settings"));
  FBlockIndention = NewOptionSpin(this, "BlockIndention", 1, 12, 1, 2, 2);
  FUseTabs = NewOptionCheck(this, "UseTabs", QStringLiteral("Use Tabs"));
  FWrapIndention = NewOptionSpin(this, "WrapIndention", 0, 20, 1, 4);
  FWrapMargin = NewOptionSpin(this, "WrapMargin", 40, 1024, 1, 90, 4);
  FWrapSyntaxSensitiveBox = NewOptionCheck(this, "WrapSyntaxSensitive", QStringLiteral("Syntax sensitive wrapping"));
  // The box is never laid open to the user but still exists, because WrapSyntaxSensitive and its
  // setter keep their value in it.
  FWrapSyntaxSensitiveBox->setVisible(false);
  FCommentEntityText = NewOptionEdit(this, "CommentEntityText");
  FCommentText = NewOptionEdit(this, "CommentText");
  // In this combo and the two below, the item order is part of the contract: the accessors cast
  // the index straight to the enum, so moving an item would change the meaning of stored settings.
  FDefaultRenameScope = NewOptionCombo(this, "DefaultRenameScope",
                                       {QStringLiteral("Method / Member"), QStringLiteral("Class"), QStringLiteral("Module")});
  FDeleteAccessMembers =
      NewOptionCheck(this, "DeleteAccessMembers",
                     QStringLiteral("&Delete associated property access members when a property is deleted."));
  FExtractMethodMode = NewOptionCombo(this, "ExtractMethodMode",
                                      {QStringLiteral("Leave"), QStringLiteral("Comment with (* *)"),
                                       QStringLiteral("Comment with (*TODO: *)"), QStringLiteral("Remove")});
  FInsertSorted = NewOptionRadio(this, "InsertSorted", QStringLiteral("&Insert new members sorted"));
  FAppendMembers = NewOptionRadio(this, "AppendMembers", QStringLiteral("&Append new members"));
  FInterfaceWizardStyle = NewOptionCombo(this, "InterfaceWizardStyle",
                                         {QStringLiteral("Always"), QStringLiteral("When modifying existing members"),
                                          QStringLiteral("Never")});
  FSelectLanguageToken =
      NewOptionCheck(this, "SelectLanguageToken", QStringLiteral("Select + Cut/Copy/Paste uses &Language token"));
  FTypePresetsBtn = new QPushButton(QStringLiteral("Edit predefined Types..."), this);
  FTypePresetsBtn->setObjectName(QStringLiteral("TypePresetsBtn"));
  FTryFinallyBtn = new QPushButton(QStringLiteral("Configure try..&finally wizard..."), this);
  FTryFinallyBtn->setObjectName(QStringLiteral("TryFinallyBtn"));
  // Reflects the hook as it is at construction; showEvent repeats the test for a hook assigned
  // later.
  FTryFinallyBtn->setEnabled(bool(TryFinallyWizardConfigHook()));

  // The rules follow the boxes' states, so they hold for clicks and for values set from code.
  connect(FAddToDo, &QCheckBox::toggled, this, [this] { ToDoRule(); });
  connect(FAutoIDESync, &QCheckBox::toggled, this, [this] {
    if (!FLoading) IDESettingsRule();
  });
  connect(FTypePresetsBtn, &QPushButton::clicked, this, GuardedSlot([this] { EditTypePresets(); }));
  connect(FTryFinallyBtn, &QPushButton::clicked, this, GuardedSlot([] {
            // The hook is looked up at the click, so a replacement takes effect at once. The test
            // is needed because calling an empty std::function throws.
            if (const std::function<void()>& hook = TryFinallyWizardConfigHook()) hook();
          }));
  // Comes last because the layout places the widgets created above.
  BuildLayout();
}

TKyxEditingOptionsForm::~TKyxEditingOptionsForm() = default;

void TKyxEditingOptionsForm::BuildLayout() {
  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  auto column = [this](const QString& Caption, QWidget* Control) { return NewCaptionedColumn(this, Caption, Control); };

  auto* grid = new QGridLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(group(QStringLiteral("Code layout"),
                        {FAutoIDESync, row(QStringLiteral("&Block Indention"), FBlockIndention), FUseTabs,
                         row(QStringLiteral("Wrap &margin"), FWrapMargin),
                         row(QStringLiteral("&Wrap indention"), FWrapIndention), FWrapSyntaxSensitiveBox}));
  left->addWidget(group(QStringLiteral("New members"), {FInsertSorted, FAppendMembers, FAddToDo, FToDoText}));
  left->addWidget(group(QStringLiteral("Comments"),
                        {column(QStringLiteral("Text to insert when commenting entity"), FCommentEntityText),
                         column(QStringLiteral("Text to insert when commenting selection"), FCommentText)}));
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(group(QStringLiteral("Refactoring"),
                         {column(QStringLiteral("Default &Scope for Rename Local"), FDefaultRenameScope),
                          column(QStringLiteral("&How should Extract Method treat extracted code in original method."),
                                 FExtractMethodMode),
                          column(QStringLiteral("&Show Interface Wizard dialog"), FInterfaceWizardStyle),
                          FDeleteAccessMembers, FSelectLanguageToken}));
  // Empty at this point and placed before the stretch, so controls added to it later appear
  // directly below the Refactoring group.
  FExtraColumn = new QVBoxLayout;
  right->addLayout(FExtraColumn);
  right->addStretch(1);
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
  FButtonRow = new QHBoxLayout;
  FButtonRow->addWidget(FTypePresetsBtn);
  FButtonRow->addWidget(FTryFinallyBtn);
  // The stretch keeps the buttons at the left; a widget that should stand next to them must be
  // inserted before it.
  FButtonRow->addStretch(1);
  grid->addLayout(FButtonRow, 1, 0, 1, 2);
  // The columns share the width 2 to 3 as far as their minimum sizes allow: of 1000 pixels, about
  // 400 go to the left and 600 to the right.
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 3);
}

void TKyxEditingOptionsForm::LoadSettings() {
  FLoading = true;
  try {
    CopyProperties(Options(), this, StandardPropFilter);
  } catch (...) {
    // The flag must be cleared on failure too, or later clicks on the IDE box would no longer run
    // its rule.
    FLoading = false;
    throw;
  }
  FLoading = false;
  // Both rules are called directly, since toggled is not emitted for a box that already had the
  // loaded state, and the IDE rule was held back during the copy.
  ToDoRule();
  IDESettingsRule();
}

// Values of greyed fields are read like the others. If FCanAutoIDESync is false, loading has
// already unticked the IDE box, so AutoIDESync is written as false here even if it was stored as
// true.
void TKyxEditingOptionsForm::ApplySettings() { CopyProperties(this, Options(), StandardPropFilter); }

void TKyxEditingOptionsForm::showEvent(QShowEvent* Event) {
  // Tested again at each showing, so a hook installed or removed since the page was built is
  // reflected in the button.
  FTryFinallyBtn->setEnabled(bool(TryFinallyWizardConfigHook()));
  TOptionsFrame::showEvent(Event);
}

void TKyxEditingOptionsForm::ToDoRule() { EnableWinControl(FToDoText, FAddToDo->isChecked()); }

void TKyxEditingOptionsForm::IDESettingsRule() {
  // The box is unticked before its state is read below, so an unavailable sync leaves the page's
  // own indentation editable. When this changes the box outside loading, toggled re-enters the
  // rule once; the nested call finds it unticked and goes no deeper.
  if (!FCanAutoIDESync) FAutoIDESync->setChecked(false);
  FAutoIDESync->setEnabled(FCanAutoIDESync);
  // Only block indention and tabs yield to the IDE. Wrap margin and wrap indention stay as they
  // are in both cases.
  const bool own = !FAutoIDESync->isChecked();
  EnableWinControl(FBlockIndention, own);
  FUseTabs->setEnabled(own);
}

void TKyxEditingOptionsForm::EditTypePresets() {
  // Without a preset store the button does nothing. Otherwise the same language selects the
  // presets and is passed to the dialog.
  if (!TypePresetStore) return;
  TKvTypePresetsForm::Execute(TypePresetStore->GetPresets(Language()), Language());
}

// --- published properties ---------------------------------------------------------------------

bool TKyxEditingOptionsForm::AddToDoItem() const { return FAddToDo->isChecked(); }
void TKyxEditingOptionsForm::SetAddToDoItem(bool Value) { FAddToDo->setChecked(Value); }
bool TKyxEditingOptionsForm::AutoIDESync() const { return FAutoIDESync->isChecked(); }
void TKyxEditingOptionsForm::SetAutoIDESync(bool Value) { FAutoIDESync->setChecked(Value); }
int TKyxEditingOptionsForm::BlockIndention() const { return FBlockIndention->Value(); }
void TKyxEditingOptionsForm::SetBlockIndention(int Value) { FBlockIndention->SetValue(Value); }
QString TKyxEditingOptionsForm::CommentEntityText() const { return FCommentEntityText->text(); }
void TKyxEditingOptionsForm::SetCommentEntityText(const QString& Value) { SetEditText(FCommentEntityText, Value); }
QString TKyxEditingOptionsForm::CommentText() const { return FCommentText->text(); }
void TKyxEditingOptionsForm::SetCommentText(const QString& Value) { SetEditText(FCommentText, Value); }
TDefaultRenameScope TKyxEditingOptionsForm::DefaultRenameScope() const {
  // Bounds the index before the cast: an empty selection of -1 gives 0, and nothing beyond
  // rsModule can result. The other two enum getters work alike.
  return static_cast<TDefaultRenameScope>(qBound(0, FDefaultRenameScope->currentIndex(), int(rsModule)));
}
void TKyxEditingOptionsForm::SetDefaultRenameScope(TDefaultRenameScope Value) {
  FDefaultRenameScope->setCurrentIndex(int(Value));
}
bool TKyxEditingOptionsForm::DeleteAccessMembers() const { return FDeleteAccessMembers->isChecked(); }
void TKyxEditingOptionsForm::SetDeleteAccessMembers(bool Value) { FDeleteAccessMembers->setChecked(Value); }
TExtractMethodMode TKyxEditingOptionsForm::ExtractMethodMode() const {
  return static_cast<TExtractMethodMode>(qBound(0, FExtractMethodMode->currentIndex(), int(exmRemove)));
}
void TKyxEditingOptionsForm::SetExtractMethodMode(TExtractMethodMode Value) {
  FExtractMethodMode->setCurrentIndex(int(Value));
}
bool TKyxEditingOptionsForm::InsertMembersSorted() const { return FInsertSorted->isChecked(); }
// Ticks the wanted button and leaves it to the radio buttons' exclusivity to clear the other.
// Passing false to FInsertSorted instead would not select FAppendMembers.
void TKyxEditingOptionsForm::SetInsertMembersSorted(bool Value) {
  (Value ? FInsertSorted : FAppendMembers)->setChecked(true);
}
TInterfaceWizardDialogStyle TKyxEditingOptionsForm::InterfaceWizardStyle() const {
  return static_cast<TInterfaceWizardDialogStyle>(qBound(0, FInterfaceWizardStyle->currentIndex(), int(idsShowNever)));
}
void TKyxEditingOptionsForm::SetInterfaceWizardStyle(TInterfaceWizardDialogStyle Value) {
  FInterfaceWizardStyle->setCurrentIndex(int(Value));
}
bool TKyxEditingOptionsForm::SelectLanguageToken() const { return FSelectLanguageToken->isChecked(); }
void TKyxEditingOptionsForm::SetSelectLanguageToken(bool Value) { FSelectLanguageToken->setChecked(Value); }
QString TKyxEditingOptionsForm::ToDoText() const { return FToDoText->text(); }
void TKyxEditingOptionsForm::SetToDoText(const QString& Value) {
  SetEditText(FToDoText, Value);
  // The template is read at a glance: its edit is wide enough for the whole text (within reason).
  const int frame = FToDoText->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, FToDoText);
  // Text width plus both frame edges and 12 pixels of room. A 200 pixel text with a frame of 2
  // needs 216; one of 700 would need 716 and is held to 480. Typing does not resize the edit, as
  // only this setter measures.
  const int needed = FToDoText->fontMetrics().horizontalAdvance(FToDoText->text()) + 2 * frame + 12;
  FToDoText->setMinimumWidth(std::min(needed, KMaxToDoWidth));
}
bool TKyxEditingOptionsForm::UseTabs() const { return FUseTabs->isChecked(); }
void TKyxEditingOptionsForm::SetUseTabs(bool Value) { FUseTabs->setChecked(Value); }
int TKyxEditingOptionsForm::WrapIndention() const { return FWrapIndention->Value(); }
void TKyxEditingOptionsForm::SetWrapIndention(int Value) { FWrapIndention->SetValue(Value); }
int TKyxEditingOptionsForm::WrapMargin() const { return FWrapMargin->Value(); }
void TKyxEditingOptionsForm::SetWrapMargin(int Value) { FWrapMargin->SetValue(Value); }
bool TKyxEditingOptionsForm::WrapSyntaxSensitive() const { return FWrapSyntaxSensitiveBox->isChecked(); }
// Sets the hidden box, so a loaded value survives until ApplySettings reads it back unchanged.
void TKyxEditingOptionsForm::SetWrapSyntaxSensitive(bool Value) { FWrapSyntaxSensitiveBox->setChecked(Value); }

}  // namespace kyx
