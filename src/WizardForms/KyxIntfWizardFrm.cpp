/*
 * Shows how an interface's members map to implementing ones, with the action planned for each, and
 * lets the user set the visibility for new members and when the dialog appears. The editor class
 * at the end connects the dialog to the editor factory: its Execute makes a form, and the form's
 * Execute loads the options, runs the dialog, saves the choices and stores the window state. That
 * state is a short text with the options' collapsed flag and the column widths, read back while
 * the form is being constructed.
 */
#include "WizardForms/KyxIntfWizardFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/VisibilitySelectors.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "Wizards/KyxIntfWizard.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace kyx {

namespace {

// Both the writer and the reader of the form state use this key; changing it makes states stored
// earlier lose their collapsed flag.
const QString SOptionsCollapsed = QStringLiteral("OptionsCollapsed");

}  // namespace

TKyxInterfaceWizardForm::TKyxInterfaceWizardForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Kyx :: Interface Wizard"));
  setMinimumSize(420, 240);
  FCaptionLabel = new QLabel(this);
  FCaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));

  FListView = new TListViewEx(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  FListView->SetRowSelect(true);
  FListView->SetHideSelection(false);
  FCaptionLabel->setBuddy(FListView);
  // These are starting widths; a stored form state can replace them at the end of the constructor.
  const std::pair<const char*, int> columns[] = {{"Interface member", 170}, {"Implemented by", 170}, {"Action", 260}};
  for (const auto& [caption, width] : columns) {
    TListColumn* column = FListView->Columns().Add();
    column->SetCaption(QString::fromLatin1(caption));
    column->SetWidth(width);
  }

  FOptionsToggle = new QToolButton(this);
  FOptionsToggle->setObjectName(QStringLiteral("OptionsToggle"));
  FOptionsToggle->setText(QStringLiteral("Options"));
  FOptionsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FOptionsToggle->setAutoRaise(true);
  FOptionsToggle->setArrowType(Qt::DownArrow);
  connect(FOptionsToggle, &QToolButton::clicked, this, [this] { SetOptionsCollapsed(!FOptionsCollapsed); });

  // The toggle above names the group.
  FOptionsGroup = new QGroupBox(this);
  FOptionsGroup->setObjectName(QStringLiteral("OptionsGroup"));
  FVisibilityCombo = new QComboBox(FOptionsGroup);
  FVisibilityCombo->setObjectName(QStringLiteral("VisibilityCombo"));
  FVisibilityPicker = new TVisibilityEnhancer(FVisibilityCombo);
  FVisibilityPicker->SetLanguage(TSourceLanguage::Instance(lanPascal));
  FStyleCombo = new QComboBox(FOptionsGroup);
  FStyleCombo->setObjectName(QStringLiteral("StyleCombo"));
  // The order must follow the values of TInterfaceWizardDialogStyle, since Load and Save convert
  // between the style and the item index by a plain cast.
  FStyleCombo->addItems({QStringLiteral("Always"), QStringLiteral("When modifying existing members"), QStringLiteral("Never")});
  auto* fields = new QFormLayout(FOptionsGroup);
  fields->addRow(QStringLiteral("&Visibility for new members"), FVisibilityCombo);
  fields->addRow(QStringLiteral("&Show dialog"), FStyleCombo);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FCaptionLabel);
  layout->addWidget(FListView, 1);
  layout->addWidget(FOptionsToggle, 0, Qt::AlignLeft);
  layout->addWidget(FOptionsGroup);
  AddButtonRow(layout);
  InitImages();
  RestorePlacement(640, 380);
  // Comes last because the stored state refers to the columns and the options group made above.
  // The form is not visible yet, so collapsing the options here leaves the window's height alone.
  FormStateStore().GetCustomFormState(this);
}

TKyxInterfaceWizardForm::~TKyxInterfaceWizardForm() = default;

void TKyxInterfaceWizardForm::InitImages() {
  TCustomImageList* images = GetImageList(16);
  FListView->SetSmallImages(images);
  // Without an image list the picture indexes keep their initial values.
  if (!images) return;
  FImgUnmapped = LoadImage(images, QStringLiteral("Unmapped (Add Mapping)"));
  FImgCorrect = LoadImage(images, QStringLiteral("Correct Mapping"));
  FImgIncorrect = LoadImage(images, QStringLiteral("Incorrect Mapping"));
}

// Routines show their parameter types in parentheses and array properties in brackets: with the
// type list "Integer" the results are "Move(Integer)" and "Items[Integer]". Other members show the
// bare name, and null, a member nobody implements, reads "not mapped".
QString TKyxInterfaceWizardForm::MemberText(const TCodeItem* Item) {
  if (!Item) return QStringLiteral("not mapped");
  if (const auto* proc = dynamic_cast<const TProcItem*>(Item))
    return QStringLiteral("%1(%2)").arg(proc->Name(), proc->ParamTypeList());
  if (const auto* property = dynamic_cast<const TPropertyItem*>(Item); property && !property->ArrayStr().isEmpty())
    return QStringLiteral("%1[%2]").arg(property->Name(), property->ParamTypeList());
  return Item->Name();
}

void TKyxInterfaceWizardForm::Load(TKyxInterfaceWizardOptions& Options) {
  const TInterfaceMap& map = Options.Wizard()->InterfaceMap();
  FCaptionLabel->setText(QStringLiteral("&Implement %1 members").arg(map.Name()));
  FListView->Items().Clear();
  const TSourceLanguageKind language = Options.Wizard()->LanguageKind();
  for (int i = 0; i < map.Count(); ++i) {
    const TMemberMapItem* member = map.Members(i);
    // Skipped entries get no row, so a row's index can differ from the member's index in the map.
    if (member->MapAction() == mmaSkip || !member->IntfMember()) continue;
    TListItem* row = FListView->Items().Add();
    row->SetCaption(MemberText(member->IntfMember()));
    row->SubItems().Add(MemberText(member->ImpMember()));
    row->SubItems().Add(MemberMapActionText(member->MapAction(), language));
    // Unmapped is tested first, so ValidMapping just decides between the two pictures for mapped
    // members.
    row->SetImageIndex(member->Mapping() == mmUnmapped ? FImgUnmapped
                       : member->ValidMapping()       ? FImgCorrect
                                                      : FImgIncorrect);
  }
  FVisibilityPicker->SetVisibility(Options.MemberVisibility());
  FStyleCombo->setCurrentIndex(int(Options.InterfaceWizardStyle()));
}

void TKyxInterfaceWizardForm::Save(TKyxInterfaceWizardOptions& Options) const {
  // An index of -1 means nothing is chosen; the option then keeps its value.
  if (FVisibilityPicker->ItemIndex() >= 0) Options.SetMemberVisibility(FVisibilityPicker->Visibility());
  if (FStyleCombo->currentIndex() >= 0)
    Options.SetInterfaceWizardStyle(TInterfaceWizardDialogStyle(FStyleCombo->currentIndex()));
}

bool TKyxInterfaceWizardForm::Execute(TKyxInterfaceWizardOptions& Options) {
  Load(Options);
  const int result = exec();
  // Runs whichever way the dialog was closed, so the choices are kept after a cancel too; the
  // return value alone tells the caller about OK.
  Save(Options);
  GuardedCall([this] { FormStateStore().SaveCustomFormState(this); });
  return result == mrOk;
}

void TKyxInterfaceWizardForm::DoShow() {
  TWizardDialog::DoShow();
  // Follows the base class's work, so the list has the focus whatever that did with it.
  FListView->setFocus();
}

QString TKyxInterfaceWizardForm::CustomFormState() const {
  QStringList lines;
  // With the starting widths and open options the text is "OptionsCollapsed=False",
  // "Column_0=170", "Column_1=170" and "Column_2=260", one entry to a line.
  lines << SOptionsCollapsed + QLatin1Char('=') + (FOptionsCollapsed ? QStringLiteral("True") : QStringLiteral("False"));
  for (int i = 0; i < FListView->Columns().Count(); ++i)
    lines << QStringLiteral("Column_%1=%2").arg(i).arg(FListView->Columns()[i]->Width());
  return lines.join(QStringLiteral("\r\n"));
}

void TKyxInterfaceWizardForm::SetCustomFormState(const QString& Value) {
  TStringList lines;
  lines.SetText(Value);
  // A text that is neither True nor False, such as that of a missing entry, leaves the options as
  // they are.
  const QString collapsed = lines.Values(SOptionsCollapsed);
  if (collapsed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
    SetOptionsCollapsed(true);
  else if (collapsed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
    SetOptionsCollapsed(false);
  for (int i = 0; i < FListView->Columns().Count(); ++i) {
    int width = 0;
    // A width that is missing, not a number or negative is ignored, and that column keeps its
    // present width.
    if (TryStrToInt(lines.Values(QStringLiteral("Column_%1").arg(i)), width) && width >= 0)
      FListView->Columns()[i]->SetWidth(width);
  }
}

void TKyxInterfaceWizardForm::SetOptionsCollapsed(bool Value) {
  if (Value == FOptionsCollapsed) return;
  // The height the group takes up, with one layout gap. For a hint of 90 and a spacing of 6 that
  // is 96, so a window 380 high shrinks to 284 and grows back to 380.
  const int delta = FOptionsGroup->sizeHint().height() + (layout() ? layout()->spacing() : 0);
  FOptionsCollapsed = Value;
  FOptionsGroup->setVisible(!Value);
  FOptionsToggle->setArrowType(Value ? Qt::RightArrow : Qt::DownArrow);
  // A window not yet shown just takes the new state; its size is left to the placement.
  if (!isVisible()) return;
  QRect frame = geometry();
  int height = frame.height() + (Value ? -delta : delta);
  // The minimum can swallow part of the change: 300 less 96 would be 204, but the window stops at
  // 240, and opening the options again gives 336.
  height = std::max(height, minimumHeight());
  if (const QScreen* screen = this->screen()) {
    const QRect work = screen->availableGeometry();
    height = std::min(height, work.height());
    // QRect::bottom() is top + height - 1, hence the + 1. On a work area from 0 to 1039, a window
    // at 800 with height 380 would end at 1180, so it moves up to 660, though not above the work
    // area's top.
    if (frame.top() + height > work.bottom() + 1) frame.moveTop(std::max(work.top(), work.bottom() + 1 - height));
  }
  frame.setHeight(height);
  setGeometry(frame);
}

// --- the editor ----------------------------------------------------------------------------------

namespace {

TKyxInterfaceWizardOptions* OptionsOf(TEditable* Part) {
  auto* options = dynamic_cast<TKyxInterfaceWizardOptions*>(Part);
  // Null and parts of another class both end here, so FOptions is not null in a constructed
  // editor.
  if (!options) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return options;
}

}  // namespace

TInterfaceWizardOptionsEditor::TInterfaceWizardOptionsEditor(TEditable* Part)
    : TKvEditor(Part), FOptions(OptionsOf(Part)) {}

uint16_t TInterfaceWizardOptionsEditor::EditorType() { return etInterfaceWizardOptions; }

bool TInterfaceWizardOptionsEditor::Execute() {
  // Each run gets a fresh form, and the unique_ptr deletes it even when Execute throws.
  std::unique_ptr<TKyxInterfaceWizardForm> form(TBaseForm::Create<TKyxInterfaceWizardForm>());
  return form->Execute(*FOptions);
}

void InitializeKyxIntfWizardFrm() {
  // The factory can be absent, and then nothing is registered. The finalizer names the same editor
  // class to take it out again.
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TInterfaceWizardOptionsEditor>());
}

void FinalizeKyxIntfWizardFrm() {
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TInterfaceWizardOptionsEditor>());
}

}  // namespace kyx
