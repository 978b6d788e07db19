/*
 * Edits a routine's parameter list as rows of text, one parameter to a row, with fields beside the
 * list for the focused row. The row captions are the data: fields are filled by parsing a caption,
 * an edit is written back as a new caption, and the whole list is put together by parsing the
 * captions again. Setting fields or captions in code would set off the same handlers as typing, so
 * such code holds a TLock. Rows also remember their position in the list first loaded, which is
 * how renamed parameters are found at the end. Set the language before the parameters, and
 * validate with CloseQuery before taking the renames.
 */
#include "IDEExplorer/Editors/Kyx.ParamWizard.Frame.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/ParamSearchFrm.h"
#include "Controls/ParamSpecCombos.h"
#include "Controls/TypeSelFrm.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "World/AppExceptions.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "Wizards/ParamListClipbrd.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

namespace kyx {

namespace {

const QString SSuggestHint =
    QStringLiteral("@type name wizard|Suggests parameter type based on\\N\\LHistory and Hungarian prefix.");
const QString SCyclicRename =
    QStringLiteral("Cannot handle cyclic renamed parameter names\r\nDisabled Propagating Renamed Parameter in Code");

// The number itself is kept in the pointer, so nothing is allocated or freed. It is the row's
// index in the list given to SetParameters, or -1 for a row added since.
void* RowData(int Index) { return reinterpret_cast<void*>(intptr_t(Index)); }
int RowIndex(const TListItem* Item) { return int(reinterpret_cast<intptr_t>(Item->Data())); }

}  // namespace

// While it lives, the change handlers of the list and of the editor fields do nothing.
struct TKvParamWizardFrame::TLock {
  // A count and not a flag, because locks nest: LoadParamInEditor locks (1) and may call
  // ClearParamEditor, which locks again (2). The handlers work again when the count is back at 0.
  explicit TLock(TKvParamWizardFrame& Frame) : FFrame(Frame) { ++FFrame.FLockCnt; }
  ~TLock() { --FFrame.FLockCnt; }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;
  TKvParamWizardFrame& FFrame;
};

// The order matters: CreateActions needs the toolbar and the list, and ClearParamEditor switches
// FSuggestAction and picks a specifier, so it must follow both CreateActions and SetLanguage.
TKvParamWizardFrame::TKvParamWizardFrame(QWidget* AParent) : TBaseFrame(AParent) {
  setObjectName(QStringLiteral("KvParamWizardFrame"));
  BuildLayout();
  CreateActions();
  SetLanguage(lanPascal);
  ClearParamEditor();
  UpdateRenameBox();
}

TKvParamWizardFrame::~TKvParamWizardFrame() {
  // No handler runs while the children go.
  ++FLockCnt;
  // The child widgets are deleted by the base class after this body, when the frame's own members
  // are gone. Their handlers capture this frame, so they are taken off here.
  FList->OnChange = nullptr;
  FList->OnKeyDown = nullptr;
  FList->SelectionModel()->disconnect(this);
  FList->View()->disconnect(this);
  FList->View()->viewport()->removeEventFilter(this);
  FActionList->OnUpdate = nullptr;
  FParamDropDownEdit->OnChange = nullptr;
  FParamDropDownEdit->OnSelectParameter = nullptr;
  FTypeSelector->OnChange = nullptr;
  FTypeSelector->OnGetUserTypeName = nullptr;
  FTypeSelector->OnWizardClick = nullptr;
  FSelParamSpec->disconnect(this);
  FEdtDefault->disconnect(this);
  FRenameBox->disconnect(this);
}

// The action is owned by FActionList, which must exist before the first call. An empty ShortCut
// leaves the action without a key.
TAction* TKvParamWizardFrame::NewAction(const QString& Name, const QString& Caption, const QString& Hint,
                                        const QString& ShortCut, std::function<void()> Handler) {
  auto* action = new TAction(FActionList);
  action->setObjectName(Name);
  action->SetCaption(Caption);
  action->SetHint(Hint);
  if (!ShortCut.isEmpty()) action->SetShortCut(TextToShortCut(ShortCut));
  // The keys work while the focus is in the frame, not elsewhere in its window.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  action->OnExecute = [Handler](TObject*) { Handler(); };
  return action;
}

void TKvParamWizardFrame::BuildLayout() {
  auto* mainLayout = new QHBoxLayout(this);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  auto* pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  mainLayout->addWidget(pnlMain);
  auto* pnlMainLayout = new QHBoxLayout(pnlMain);
  pnlMainLayout->setContentsMargins(0, 0, 0, 0);

  auto* pnlList = new QWidget(pnlMain);
  pnlList->setObjectName(QStringLiteral("pnlList"));
  auto* listLayout = new QVBoxLayout(pnlList);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(2);
  auto* pnlToolbar = new QWidget(pnlList);
  pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
  auto* toolbarLayout = new QHBoxLayout(pnlToolbar);
  toolbarLayout->setContentsMargins(0, 0, 0, 0);
  FToolbar = new QToolBar(pnlToolbar);
  FToolbar->setObjectName(QStringLiteral("TBToolbar"));
  FToolbar->setIconSize(QSize(16, 16));
  FToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolbarLayout->addWidget(FToolbar);
  toolbarLayout->addStretch(1);
  FRenameBox = new QCheckBox(QStringLiteral("Propagate renamed parameters"), pnlToolbar);
  FRenameBox->setObjectName(QStringLiteral("RenameBox"));
  // Checked before the toggled signal is connected below, so UpdateRenameBox does not run while
  // the page is half built.
  FRenameBox->setChecked(true);
  FRenameBox->setFocusPolicy(Qt::ClickFocus);
  toolbarLayout->addWidget(FRenameBox);
  listLayout->addWidget(pnlToolbar);

  FList = new TListViewEx(pnlList);
  FList->setObjectName(QStringLiteral("lstParameters"));
  FList->SetViewStyle(vsReport);
  FList->Columns().Add()->SetWidth(200);
  FList->SetShowColumnHeaders(false);
  // Captions are not edited in place. Changes go through the fields, where SaveParameter checks
  // them.
  FList->SetReadOnly(true);
  FList->SetRowSelect(true);
  // With several rows selected, a change of modifier, type or default goes to all of them; see
  // HandleMultipleSelectionParamAttribute.
  FList->SetMultiSelect(true);
  FList->SetHideSelection(false);
  FList->SetShowDragImages(false);
  FList->SetAutoUpdateColumns(true);
  listLayout->addWidget(FList, 1);
  pnlMainLayout->addWidget(pnlList, 1);

  auto* pnlParameter = new QWidget(pnlMain);
  pnlParameter->setObjectName(QStringLiteral("pnlParameter"));
  pnlParameter->setFixedWidth(170);
  auto* paramLayout = new QVBoxLayout(pnlParameter);
  paramLayout->setContentsMargins(4, 0, 0, 0);
  paramLayout->setSpacing(2);
  FLblParameter = new QLabel(QStringLiteral("Parameter"), pnlParameter);
  FLblParameter->setObjectName(QStringLiteral("lblParameter"));
  QFont bold = FLblParameter->font();
  bold.setBold(true);
  FLblParameter->setFont(bold);
  paramLayout->addWidget(FLblParameter);
  FLblModifier = new QLabel(QStringLiteral("&Modifier"), pnlParameter);
  FLblModifier->setObjectName(QStringLiteral("lblModifier"));
  FSelParamSpec = new QComboBox(pnlParameter);
  FSelParamSpec->setObjectName(QStringLiteral("selParamSpec"));
  FSelParamSpec->setEditable(false);
  FLblModifier->setBuddy(FSelParamSpec);
  FLblName = new QLabel(QStringLiteral("Name"), pnlParameter);
  FLblName->setObjectName(QStringLiteral("lblName"));
  FParamDropDownEdit = new TParamDropDownEdit(pnlParameter);
  FParamDropDownEdit->setObjectName(QStringLiteral("ParamDropDownEdit"));
  FLblName->setBuddy(FParamDropDownEdit);
  FLblType = new QLabel(QStringLiteral("Type"), pnlParameter);
  FLblType->setObjectName(QStringLiteral("lblType"));
  FTypeSelector = new TTypeNameEdit(pnlParameter);
  FTypeSelector->setObjectName(QStringLiteral("TypeSelector"));
  FLblType->setBuddy(FTypeSelector);
  FLblDefault = new QLabel(QStringLiteral("Default"), pnlParameter);
  FLblDefault->setObjectName(QStringLiteral("lblDefault"));
  FEdtDefault = new QLineEdit(pnlParameter);
  FEdtDefault->setObjectName(QStringLiteral("edtDefault"));
  FLblDefault->setBuddy(FEdtDefault);
  for (QWidget* w : std::initializer_list<QWidget*>{FLblModifier, FSelParamSpec, FLblName, FParamDropDownEdit, FLblType,
                                                    FTypeSelector, FLblDefault, FEdtDefault})
    paramLayout->addWidget(w);
  paramLayout->addStretch(1);
  pnlMainLayout->addWidget(pnlParameter);
  setTabOrder(FList, FSelParamSpec);
  setTabOrder(FSelParamSpec, FParamDropDownEdit);
  setTabOrder(FParamDropDownEdit, FTypeSelector);
  setTabOrder(FTypeSelector, FEdtDefault);

  // The editor fields and the list.
  FParamDropDownEdit->OnChange = [this](TObject*) { NameEditChange(); };
  FParamDropDownEdit->OnSelectParameter = [this](const QString& Text) { ParamDropDownSelectParameter(Text); };
  FTypeSelector->OnChange = [this](TObject*) { TypeChange(); };
  FTypeSelector->OnGetUserTypeName = [this](QString& TypeName) {
    // Nothing to suggest: the type stays as it is.
    TypeName = GetUserTypeName();
    if (TypeName.isEmpty()) TypeName = DataName();
  };
  FTypeSelector->OnWizardClick = [this](TObject*) { SuggestType(); };
  FTypeSelector->WizardBtn().SetHint(SSuggestHint);
  // The activated signal comes from a user's choice and not from setting the index in code. Code
  // that calls SetParamSpec must therefore save the row itself, as SuggestType does.
  connect(FSelParamSpec, &QComboBox::activated, this, [this] { GuardedCall([this] { ModifierChange(); }); });
  // Unlike activated, textChanged also fires when code sets the text, which is why the loading
  // methods hold a TLock.
  connect(FEdtDefault, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { DefaultChange(); }); });
  connect(FRenameBox, &QCheckBox::toggled, this, [this] { UpdateRenameBox(); });
  FList->OnChange = [this](TObject*, TListItem*, TItemChange Change) {
    if (Change == ctState) ListStateChanged();
  };
  // The current row can change without a change of selection, and the fields follow the current
  // row, so this signal is needed beside OnChange.
  connect(FList->SelectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { GuardedCall([this] { ListStateChanged(); }); });
  FList->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) {
    // Keys with a modifier are left to the action shortcuts, such as Ctrl+Ins and Ctrl+Del.
    if (!Shift.IsEmpty()) return;
    if (Key == VK_INSERT) {
      FAddAction->Execute();
      // A zero key marks the key as handled, so the list does not act on it too.
      Key = 0;
    } else if (Key == VK_DELETE) {
      FDeleteAction->Execute();
      Key = 0;
    }
  };
  // Dragging a row inside the list moves it.
  QAbstractItemView* view = FList->View();
  view->setDragEnabled(true);
  view->setAcceptDrops(true);
  view->setDragDropMode(QAbstractItemView::DragDrop);
  view->setDefaultDropAction(Qt::MoveAction);
  // Drag events of the view arrive at its viewport, so the filter sits there. eventFilter carries
  // out the move and keeps the view's own drop handling out.
  view->viewport()->installEventFilter(this);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& Pos) {
    GuardedCall([&] {
      // Brought up to date just before the menu opens, since the clipboard and the focus may have
      // changed without any event of the list.
      UpdateActionStates();
      FPopup->popup(view->viewport()->mapToGlobal(Pos));
    });
  });
}

void TKvParamWizardFrame::CreateActions() {
  FActionList = new TActionList(this);
  FActionList->setObjectName(QStringLiteral("ActionList"));
  FAddAction = NewAction(QStringLiteral("AddAction"), QStringLiteral("Add"), QStringLiteral("Add"),
                         QStringLiteral("Ctrl+Ins"), [this] { AddActionExecute(); });
  FInsertAction = NewAction(QStringLiteral("InsertAction"), QStringLiteral("Insert"), QStringLiteral("Insert"), QString(),
                            [this] { InsertActionExecute(); });
  FRenameAction = NewAction(QStringLiteral("RenameAction"), QStringLiteral("Rename"), QStringLiteral("Rename"),
                            QStringLiteral("F2"), [this] { RenameActionExecute(); });
  FDuplicateAction = NewAction(QStringLiteral("DuplicateAction"), QStringLiteral("Duplicate"), QStringLiteral("Duplicate"),
                               QStringLiteral("Ctrl+D"), [this] { DuplicateActionExecute(); });
  FDeleteAction = NewAction(QStringLiteral("DeleteAction"), QStringLiteral("Delete"), QStringLiteral("Delete"),
                            QStringLiteral("Ctrl+Del"), [this] { DeleteActionExecute(); });
  FMoveUpAction = NewAction(QStringLiteral("MoveUpAction"), QStringLiteral("Up"), QStringLiteral("Move Up"),
                            QStringLiteral("Ctrl+Up"), [this] { MoveUpActionExecute(); });
  FMoveDownAction = NewAction(QStringLiteral("MoveDownAction"), QStringLiteral("Down"), QStringLiteral("Move Down"),
                              QStringLiteral("Ctrl+Down"), [this] { MoveDownActionExecute(); });
  FFocusListAction = NewAction(QStringLiteral("FocusListAction"), QStringLiteral("Focus List"),
                               QStringLiteral("Focus List"), QStringLiteral("Ctrl+L"), [this] { TryFocusControl(FList->View()); });
  FSuggestAction = NewAction(QStringLiteral("SuggestAction"), QStringLiteral("SuggestAction"), SSuggestHint,
                             QStringLiteral("Ctrl+Alt+H"), [this] { SuggestType(); });
  FCutAction = NewAction(QStringLiteral("CutAction"), QStringLiteral("Cut"), QStringLiteral("Cut"),
                         QStringLiteral("Ctrl+X"), [this] { CutActionExecute(); });
  FCopyAction = NewAction(QStringLiteral("CopyAction"), QStringLiteral("Copy"), QStringLiteral("Copy"),
                          QStringLiteral("Ctrl+C"), [this] { CopyActionExecute(); });
  FPasteAction = NewAction(QStringLiteral("PasteAction"), QStringLiteral("Paste"), QStringLiteral("Paste"),
                           QStringLiteral("Ctrl+V"), [this] { PasteActionExecute(); });
  FActionList->OnUpdate = [this](TCustomAction* Action, bool& Handled) {
    // One pass sets the states of all the list commands, whichever action asks. FSuggestAction is
    // left out because its state belongs to EnableEditor.
    if (Action != FSuggestAction) UpdateActionStates();
    Handled = true;
  };

  FToolbar->addAction(FAddAction);
  FToolbar->addAction(FDuplicateAction);
  FToolbar->addSeparator();
  FToolbar->addAction(FDeleteAction);
  FToolbar->addSeparator();
  FToolbar->addAction(FMoveUpAction);
  FToolbar->addAction(FMoveDownAction);
  // Every button stays visible (its own width, with or without images).
  FToolbar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  FPopup = new QMenu(this);
  FPopup->setObjectName(QStringLiteral("Popup"));
  for (QAction* a : {static_cast<QAction*>(FAddAction), static_cast<QAction*>(FInsertAction),
                     static_cast<QAction*>(FRenameAction), static_cast<QAction*>(FDuplicateAction),
                     static_cast<QAction*>(FDeleteAction)})
    FPopup->addAction(a);
  FPopup->addSeparator();
  FPopup->addAction(FCutAction);
  FPopup->addAction(FCopyAction);
  FPopup->addAction(FPasteAction);
  FPopup->addSeparator();
  FPopup->addAction(FMoveUpAction);
  FPopup->addAction(FMoveDownAction);
  FPopup->addSeparator();
  FPopup->addAction(FFocusListAction);
}

void TKvParamWizardFrame::InitImages() {
  TCustomImageList* images = GetImageList(16);
  // Without an image list the actions simply keep their captions.
  if (!images) return;
  FActionList->SetImages(images);
  const std::pair<TAction*, const char*> named[] = {
      {FAddAction, "Add"},       {FRenameAction, "Rename"},     {FDuplicateAction, "Duplicate"},
      {FDeleteAction, "Delete"}, {FMoveUpAction, "Move Up"},    {FMoveDownAction, "Move Down"},
      {FCutAction, "Cut"},       {FCopyAction, "Copy"},         {FPasteAction, "Paste"}};
  for (const auto& [action, name] : named) action->SetImageIndex(LoadImage(images, QString::fromLatin1(name)));
}

// --- properties --------------------------------------------------------------------------------

QString TKvParamWizardFrame::Parameters() const { return BuildParamList(false)->Text(); }

void TKvParamWizardFrame::SetParameters(const QString& Value) {
  {
    // The lock covers the filling alone. The row is chosen after it ends, because ListStateChanged
    // does nothing while locked.
    TLock lock(*this);
    FList->Items().BeginUpdate();
    try {
      FList->Items().Clear();
      // Set before parsing, so the handler below has to clear it again. With no original list
      // RenameParams is False, and a list that did not load yields no renames.
      SetOriginalParams(Value);
      const std::unique_ptr<TParamList> params = CreateParamListL(Value, FLanguage);
      for (int i = 0; i < params->Count(); ++i) {
        TListItem* item = FList->Items().Add();
        item->SetCaption(params->Params(i)->Text());
        // For "A: Integer; B: string" the rows get 0 and 1. The numbers stay with their rows
        // through edits, so a row renamed from A to X still leads back to A.
        item->SetData(RowData(i));
      }
      params->CheckReformatAttributes();
    } catch (...) {
      SetOriginalParams(QString());
      // BeginUpdate needs its EndUpdate on this path as well, or the list would stay without
      // repainting.
      FList->Items().EndUpdate();
      throw;
    }
    FList->Items().EndUpdate();
  }
  if (FList->Items().Count() == 0) {
    ClearParamEditor();
  } else {
    SelectItem(FList->Items().Item(0));
    // Called directly, so the fields are filled even if the selection caused no change event.
    ListStateChanged();
  }
}

void TKvParamWizardFrame::SetOriginalParams(const QString& Value) {
  FOriginalParams = Value;
  UpdateRenameBox();
}

void TKvParamWizardFrame::SetLanguage(TSourceLanguageKind Value) {
  // The FParameter test lets the first call through even when the language equals the initial
  // value; otherwise the specifiers and FParameter would never be set up.
  if (Value == FLanguage && FParameter) return;
  FLanguage = Value;
  LoadParamSpecifiers(FSelParamSpec, FLanguage);
  FTypeSelector->SetLanguage(FLanguage);
  FParamDropDownEdit->SetLanguage(FLanguage);
  // FParameter is a scratch parameter of the current language: the methods fill it and take its
  // Text() as a row caption. Rows already in the list are not converted.
  FParameter = CreateParamL(FLanguage);
}

void TKvParamWizardFrame::SetParamRenameEnabled(bool Value) {
  FParamRenameEnabled = Value;
  UpdateRenameBox();
}

// All three must hold: the caller allows renames, the user has the box checked, and a non-empty
// list was loaded. A routine that had no parameters has nothing to rename.
bool TKvParamWizardFrame::RenameParams() const {
  return FParamRenameEnabled && FRenameBox->isChecked() && !FOriginalParams.isEmpty();
}

void TKvParamWizardFrame::SetRenameParams(bool Value) { FRenameBox->setChecked(Value); }

QString TKvParamWizardFrame::ParamName() const { return FParamDropDownEdit->text(); }

void TKvParamWizardFrame::SetParamName(const QString& Value) { FParamDropDownEdit->setText(Value); }

QString TKvParamWizardFrame::DataName() const { return FTypeSelector->TypeName(); }

// Saves once, by the direct call at the end, while the type edit's own signals are blocked. The
// save goes to the focused row, not to all selected ones as in TypeChange. Under a lock the field
// alone changes.
void TKvParamWizardFrame::SetDataName(const QString& Value) {
  FTypeSelector->CloseUp();
  {
    const QSignalBlocker blocker(FTypeSelector);
    FTypeSelector->SetTypeName(Value);
  }
  if (!Locked()) SaveParameter();
}

TParamSpecifier TKvParamWizardFrame::ParamSpec() const { return GetParamSpecifier(FSelParamSpec); }

void TKvParamWizardFrame::SetParamSpec(TParamSpecifier Value) { SetParamSpecifier(FSelParamSpec, Value); }

QString TKvParamWizardFrame::DefaultValue() const { return FEdtDefault->text(); }

void TKvParamWizardFrame::SetDefaultValue(const QString& Value) { FEdtDefault->setText(Value); }

// --- rows and the editor -----------------------------------------------------------------------

std::unique_ptr<TParamList> TKvParamWizardFrame::BuildParamList(bool SelectedOnly) const {
  // Used for the result, the clipboard, the validation and the renames. Result i belongs to row i
  // when SelectedOnly is False; GetRenamedParams relies on that pairing.
  auto list = std::make_unique<TParamList>(FLanguage);
  for (int i = 0; i < FList->Items().Count(); ++i) {
    TListItem* item = FList->Items().Item(i);
    if (SelectedOnly && !item->Selected()) continue;
    const std::unique_ptr<TParamList> row = CreateParamListL(item->Caption(), FLanguage);
    // A caption that is empty or holds two parameters would shift all later positions, so it is
    // refused and not skipped.
    if (row->Count() != 1) throw EParamListError(QStringLiteral("Illegal parameter: %1").arg(item->Caption()));
    const TParam* p = row->First();
    list->AddParam(p->Specifier(), p->Name(), p->TypeName(), p->DefaultValue());
  }
  return list;
}

// Gives an empty string when the caption does not parse as exactly one parameter, so callers can
// search the rows without handling exceptions.
QString TKvParamWizardFrame::RowParamName(const TListItem* Item) const {
  try {
    const std::unique_ptr<TParamList> row = CreateParamListL(Item->Caption(), FLanguage);
    if (row->Count() == 1) return row->First()->Name();
  } catch (const Exception&) {
  }
  return QString();
}

// Appends the first free number: with rows Count and count1, the template Count is taken, Count1
// is taken too because case is ignored, and Count2 is returned. The focused row counts as well, so
// asking for its own name gives a numbered one.
QString TKvParamWizardFrame::UniqueParamName(const QString& Template) const {
  QStringList names;
  for (int i = 0; i < FList->Items().Count(); ++i) names << RowParamName(FList->Items().Item(i));
  const auto taken = [&names](const QString& Name) {
    for (const QString& n : names)
      if (SameTextAscii(n, Name)) return true;
    return false;
  };
  if (!taken(Template)) return Template;
  for (int n = 1;; ++n) {
    const QString candidate = Template + QString::number(n);
    if (!taken(candidate)) return candidate;
  }
}

// Answers False when the language or its validator is missing, so then no name typed in the field
// reaches a row.
bool TKvParamWizardFrame::IsValidParamName(const QString& Name) const {
  if (Name.isEmpty()) return false;
  const TSourceLanguage* language = TSourceLanguage::Instance(FLanguage);
  if (!language) return false;
  const std::shared_ptr<TIdentifierValidator> validator = language->IdentValidator();
  return validator && validator->IsValidMemberName(ckVar, Name);
}

// Sets all four parts of the shared FParameter, so nothing of the parameter handled before shows
// up in the new row. An empty or invalid template falls back to NewParam, which is then made
// unique.
QString TKvParamWizardFrame::NewParamText(const QString& Template) {
  const QString name = UniqueParamName(IsValidParamName(Template) ? Template : QStringLiteral("NewParam"));
  FParameter->SetName(name);
  FParameter->SetTypeName(DataTypeStrL(FLanguage, dtInteger));
  FParameter->SetDefaultValue(QString());
  FParameter->SetSpecifier(psValue);
  return FParameter->Text();
}

// The selection is cleared first because the list allows several rows. The focus must be set as
// well: the fields and most commands work on ItemFocused, not on the selection.
void TKvParamWizardFrame::SelectItem(TListItem* Item) {
  FList->ClearSelection();
  Item->SetSelected(true);
  Item->SetFocused(true);
  Item->MakeVisible();
}

// The focused row decides what the fields show. Inside a lock this does nothing, so code that
// selects a row under a lock has to bring the fields up to date itself.
void TKvParamWizardFrame::ListStateChanged() {
  if (Locked()) return;
  if (TListItem* focused = FList->ItemFocused()) {
    LoadParamInEditor(focused->Caption());
  } else {
    ClearParamEditor();
  }
}

void TKvParamWizardFrame::LoadParamInEditor(const QString& Text) {
  // Without the lock, setting the name would already save the row while the type and default
  // fields still held the values of the row shown before.
  TLock lock(*this);
  std::unique_ptr<TParamList> params;
  try {
    params = CreateParamListL(Text, FLanguage);
  } catch (const Exception&) {
    params.reset();
  }
  // A caption that cannot be read leaves the fields empty and disabled, so they cannot overwrite
  // it.
  if (!params || params->Count() == 0) {
    ClearParamEditor();
    return;
  }
  const TParam* p = params->First();
  SetParamSpec(p->Specifier());
  SetParamName(p->Name());
  FTypeSelector->SetTypeName(p->TypeName());
  SetDefaultValue(p->DefaultValue());
  EnableEditor(true);
}

void TKvParamWizardFrame::ClearParamEditor() {
  TLock lock(*this);
  SetParamSpec(psValue);
  SetParamName(QString());
  FTypeSelector->SetTypeName(QString());
  SetDefaultValue(QString());
  EnableEditor(false);
}

void TKvParamWizardFrame::EnableEditor(bool Enable) {
  // A disabled page keeps its fields disabled whatever row is loaded; changeEvent calls this again
  // when the page is enabled.
  const bool e = Enable && isEnabled();
  EnableWinControl(FParamDropDownEdit, e);
  EnableWinControl(FSelParamSpec, e);
  EnableWinControl(FTypeSelector, e);
  // The default value also depends on whether parameters of the current language can have one.
  EnableWinControl(FEdtDefault, e && FParameter && FParameter->SupportsDefaultValue());
  FSuggestAction->SetEnabled(e);
}

// Builds a new caption from the fields and puts it into the focused row. The early returns leave
// the caption as it is and report no change. The row's stored index is not touched, which is what
// lets GetRenamedParams recognise a rename.
void TKvParamWizardFrame::SaveParameter() {
  TListItem* focused = FList->ItemFocused();
  if (!focused) return;
  {
    // Changing the caption and selecting the row would otherwise reload the fields and disturb the
    // text being typed.
    TLock lock(*this);
    // A name that is no valid identifier is not taken: the row keeps the name it has.
    QString name = ParamName().trimmed();
    if (!IsValidParamName(name)) name = RowParamName(focused);
    if (name.isEmpty()) return;
    FParameter->SetSpecifier(ParamSpec());
    FParameter->SetName(name);
    FParameter->SetTypeName(DataName().trimmed());
    const QString defaultValue = DefaultValue();
    // An invalid default is left out of the caption, while the field keeps what was typed. A
    // half-typed value therefore does not block the other changes.
    FParameter->SetDefaultValue(TParam::IsValidDefaultValue(defaultValue) ? defaultValue : QString());
    const QString text = FParameter->Text();
    // Only a text that reads back as this one parameter replaces the row (a type name such as
    // "Integer; X" would make two).
    try {
      const std::unique_ptr<TParamList> check = CreateParamListL(text, FLanguage);
      if (check->Count() != 1) return;
    } catch (const Exception&) {
      return;
    }
    focused->SetCaption(text);
    // Leaves this row as the single selected one.
    SelectItem(focused);
  }
  // Outside the lock, so the listener runs with the handlers working again and the new caption in
  // place.
  DoParamsChange();
}

// Changes one attribute and keeps the rest of each row. Choosing const with "A: Integer" and "B:
// string" selected makes both const, but their names and types stay their own. Rows that cannot be
// read as one parameter are passed over.
void TKvParamWizardFrame::HandleMultipleSelectionParamAttribute(TMultipleSelectionParamAttribute Attribute) {
  {
    TLock lock(*this);
    for (int i = 0; i < FList->Items().Count(); ++i) {
      TListItem* item = FList->Items().Item(i);
      if (!item->Selected()) continue;
      std::unique_ptr<TParamList> row;
      try {
        row = CreateParamListL(item->Caption(), FLanguage);
      } catch (const Exception&) {
        continue;
      }
      if (row->Count() != 1) continue;
      TParam* p = row->First();
      switch (Attribute) {
        case mspaModifier:
          p->SetSpecifier(ParamSpec());
          break;
        case mspaTypeName:
          p->SetTypeName(DataName().trimmed());
          break;
        case mspaDefaultValue:
          p->SetDefaultValue(TParam::IsValidDefaultValue(DefaultValue()) ? DefaultValue() : QString());
          break;
      }
      item->SetCaption(p->Text());
    }
  }
  // One report for the whole group, after the lock has ended.
  DoParamsChange();
}

void TKvParamWizardFrame::ModifierChange() {
  if (Locked()) return;
  // From two selected rows on, the change goes to all of them; with one or none, SaveParameter
  // writes the focused row.
  if (FList->SelCount() > 1) HandleMultipleSelectionParamAttribute(mspaModifier);
  else SaveParameter();
}

void TKvParamWizardFrame::TypeChange() {
  if (Locked()) return;
  if (FList->SelCount() > 1) HandleMultipleSelectionParamAttribute(mspaTypeName);
  else SaveParameter();
}

void TKvParamWizardFrame::DefaultChange() {
  if (Locked()) return;
  if (FList->SelCount() > 1) HandleMultipleSelectionParamAttribute(mspaDefaultValue);
  else SaveParameter();
}

// There is no branch for several rows, since names must differ: the name goes to the focused row.
// While the typed text is not yet a valid name the row keeps its old one.
void TKvParamWizardFrame::NameEditChange() {
  if (Locked()) return;
  QString name = ParamName().trimmed();
  bool colonRemoved = false;
  // A colon typed after the name asks for a type: "Count:" becomes "Count", the row is saved, and
  // SuggestType then fills in the type and moves on to that field.
  if (name.endsWith(u':')) {
    name.chop(1);
    name = name.trimmed();
    colonRemoved = true;
    // The edit is written from its own change handler: no second round.
    const QSignalBlocker blocker(FParamDropDownEdit);
    FParamDropDownEdit->setText(name);
  }
  if (!IsValidParamName(name)) return;
  SaveParameter();
  if (colonRemoved) SuggestType();
}

// Replaces all parts of the focused row by those of the chosen text, of which the first parameter
// counts. A text that does not parse changes nothing.
void TKvParamWizardFrame::ParamDropDownSelectParameter(const QString& Text) {
  std::unique_ptr<TParamList> params;
  try {
    params = CreateParamListL(Text, FLanguage);
  } catch (const Exception&) {
    return;
  }
  if (params->Count() == 0) return;
  const TParam* p = params->First();
  {
    // Under the lock the four fields change together, and the single SaveParameter below writes
    // them. Without it the row would be saved with a mixture of old and new parts.
    TLock lock(*this);
    SetParamSpec(p->Specifier());
    SetParamName(p->Name());
    FTypeSelector->SetTypeName(p->TypeName());
    SetDefaultValue(p->DefaultValue());
  }
  SaveParameter();
}

void TKvParamWizardFrame::UpdateRenameBox() {
  // Affects whether the box can be used, not whether it is checked. The user's choice survives a
  // time in which it was disabled.
  FRenameBox->setEnabled(isEnabled() && !FOriginalParams.isEmpty() && FParamRenameEnabled);
}

void TKvParamWizardFrame::DoParamsChange() {
  if (OnParamsChange) OnParamsChange(nullptr);
}

bool TKvParamWizardFrame::ListFocused() const {
  QWidget* focus = QApplication::focusWidget();
  // The list's inner view normally holds the focus, hence the test for a descendant.
  return focus && (focus == FList || FList->isAncestorOf(focus));
}

void TKvParamWizardFrame::SetActiveControl(QWidget* Control) {
  if (!Control || !Control->isEnabled()) return;
  // A control that is not visible cannot take the focus yet, so it is remembered for showEvent.
  // This happens when a parameter is added before the dialog opens. A later request replaces an
  // earlier one.
  if (!Control->isVisible()) {
    FPendingFocus = Control;
    return;
  }
  FPendingFocus = nullptr;
  TryFocusControl(Control);
}

void TKvParamWizardFrame::showEvent(QShowEvent* Event) {
  TBaseFrame::showEvent(Event);
  if (QWidget* control = FPendingFocus) {
    // Cleared before use, so showing the page a second time does not pull the focus back.
    FPendingFocus = nullptr;
    TryFocusControl(control);
  }
}

void TKvParamWizardFrame::UpdateActionStates() {
  const bool enabled = isEnabled();
  TListItem* focused = FList->ItemFocused();
  const bool selected = FList->SelCount() > 0;
  const int count = FList->Items().Count();
  const bool listFocused = ListFocused();
  FAddAction->SetEnabled(enabled);
  FInsertAction->SetEnabled(enabled);
  FRenameAction->SetEnabled(enabled && focused);
  FDuplicateAction->SetEnabled(enabled && focused);
  FDeleteAction->SetEnabled(enabled && selected);
  FMoveUpAction->SetEnabled(enabled && focused && focused->Index() > 0);
  // With 3 rows, indexes 0 and 1 can move down and index 2 cannot.
  FMoveDownAction->SetEnabled(enabled && focused && focused->Index() < count - 1);
  FFocusListAction->SetEnabled(enabled && FList->isEnabled() && FList->isVisible());
  // Cut, Copy and Paste need the focus in the list. In the edit fields they are disabled, so
  // Ctrl+X, Ctrl+C and Ctrl+V keep working on the field's text.
  FCutAction->SetEnabled(enabled && selected && listFocused);
  FCopyAction->SetEnabled(enabled && selected && listFocused);
  FPasteAction->SetEnabled(enabled && listFocused && HasParametersOnClipboard(FLanguage));
}

// --- commands ----------------------------------------------------------------------------------

void TKvParamWizardFrame::AddNewParam(const QString& ParamName, const QString& ParamTypeName) {
  TListItem* item = FList->Items().Add();
  item->SetCaption(NewParamText(ParamName));
  // Marks the row as new, so GetRenamedParams passes over it: it has no old name.
  item->SetData(RowData(-1));
  SelectItem(item);
  ListStateChanged();
  // Must follow the selection, because SetDataName saves into the focused row. Without a type the
  // row keeps the integer type from NewParamText.
  if (!ParamTypeName.isEmpty()) SetDataName(ParamTypeName);
  FocusNewName();
  DoParamsChange();
}

void TKvParamWizardFrame::FocusNewName() {
  SetActiveControl(FParamDropDownEdit);
  // The made-up name is selected: typing replaces it, also when the edit had the focus already.
  FParamDropDownEdit->selectAll();
}

void TKvParamWizardFrame::AddActionExecute() { AddNewParam(); }

void TKvParamWizardFrame::InsertActionExecute() {
  TListItem* focused = FList->ItemFocused();
  // The new row goes above the focused one, or to the top when no row has the focus.
  TListItem* item = FList->Items().Insert(focused ? focused->Index() : 0);
  item->SetCaption(NewParamText(QStringLiteral("NewParam")));
  item->SetData(RowData(-1));
  SelectItem(item);
  ListStateChanged();
  FocusNewName();
  DoParamsChange();
}

// Renaming is done in the name field, so the command moves the focus there. The row changes as the
// user types.
void TKvParamWizardFrame::RenameActionExecute() {
  if (FParamDropDownEdit->isEnabled()) SetActiveControl(FParamDropDownEdit);
}

void TKvParamWizardFrame::RenameParameter(const QString& ParamName) {
  for (int i = 0; i < FList->Items().Count(); ++i) {
    TListItem* item = FList->Items().Item(i);
    // The first match wins, ignoring case. If no row matches, the selection stays and the name
    // field of the current row gets the focus.
    if (SameText(RowParamName(item), ParamName)) {
      SelectItem(item);
      ListStateChanged();
      break;
    }
  }
  RenameActionExecute();
}

void TKvParamWizardFrame::DuplicateActionExecute() {
  TListItem* focused = FList->ItemFocused();
  if (!focused) return;
  // Taken before the insertion, so the copy does not depend on the old item afterwards.
  const QString caption = focused->Caption();
  const QString name = RowParamName(focused);
  TListItem* item = FList->Items().Insert(focused->Index() + 1);
  item->SetCaption(caption);
  // The copy counts as new and not as a second row of the same original parameter, or one old name
  // would lead to two new ones.
  item->SetData(RowData(-1));
  SelectItem(item);
  ListStateChanged();
  // At this point both rows carry the name, so a copy of Count becomes Count1 if that is free. No
  // lock is held, so the field's change handler writes the new name into the row.
  if (!name.isEmpty()) SetParamName(UniqueParamName(name));
  SetActiveControl(FParamDropDownEdit);
  DoParamsChange();
}

void TKvParamWizardFrame::DeleteActionExecute() {
  int lowest = -1;
  {
    TLock lock(*this);
    // Going from the last row to the first keeps the indexes still to be visited valid, and leaves
    // the smallest deleted index in lowest.
    for (int i = FList->Items().Count() - 1; i >= 0; --i)
      if (FList->Items().Item(i)->Selected()) {
        FList->Items().Delete(i);
        lowest = i;
      }
  }
  const int count = FList->Items().Count();
  if (count == 0) {
    FList->ClearSelection();
    FList->SetItemFocused(nullptr);
    ClearParamEditor();
  } else if (lowest >= 0) {
    // Selects the row that moved into the gap, or the last one. Deleting rows 1 and 2 of four
    // leaves two rows and selects index 1, formerly 3; deleting row 3 of four selects index 2.
    SelectItem(FList->Items().Item(qMin(lowest, count - 1)));
    ListStateChanged();
  }
  DoParamsChange();
}

void TKvParamWizardFrame::MoveUpActionExecute() {
  TListItem* focused = FList->ItemFocused();
  if (!focused || focused->Index() == 0) return;
  FList->MoveItem(focused->Index(), focused->Index() - 1);
  DoParamsChange();
}

void TKvParamWizardFrame::MoveDownActionExecute() {
  TListItem* focused = FList->ItemFocused();
  if (!focused || focused->Index() >= FList->Items().Count() - 1) return;
  // The target is the position to insert before, counted while the row is still in its old place.
  // Row 1 is moved before row 3 and ends up at 2; adding 1 instead of 2 would leave it where it
  // is.
  FList->MoveItem(focused->Index(), focused->Index() + 2);
  DoParamsChange();
}

void TKvParamWizardFrame::CopyActionExecute() {
  const std::unique_ptr<TParamList> list = BuildParamList(true);
  CopyParametersToClipboard(*list);
}

void TKvParamWizardFrame::CutActionExecute() {
  // Copying comes first: if a selected row cannot be read, the exception leaves before anything is
  // deleted.
  CopyActionExecute();
  DeleteActionExecute();
}

void TKvParamWizardFrame::PasteActionExecute() {
  TParamList pasted(FLanguage);
  PasteParametersFromClipboard(pasted);
  TListItem* last = nullptr;
  for (int i = 0; i < pasted.Count(); ++i) {
    const TParam* p = pasted.Params(i);
    FParameter->SetSpecifier(p->Specifier());
    // Earlier pasted rows are already in the list and count too. Pasting A and B into a list that
    // holds A gives A1 and B.
    FParameter->SetName(UniqueParamName(p->Name()));
    FParameter->SetTypeName(p->TypeName());
    FParameter->SetDefaultValue(p->DefaultValue());
    TListItem* item = FList->Items().Add();
    {
      // Keeps the change handlers quiet while the row gets its text; the last pasted row is loaded
      // once, after the loop.
      TLock lock(*this);
      item->SetCaption(FParameter->Text());
      item->SetData(RowData(-1));
    }
    last = item;
  }
  // An empty paste changes nothing and is not reported.
  if (!last) return;
  SelectItem(last);
  ListStateChanged();
  SetActiveControl(FParamDropDownEdit);
  DoParamsChange();
}

// Row is -1 when the pointer is below the last row, which refuses the drop. So does the dragged
// row itself, taken to be the focused one.
bool TKvParamWizardFrame::CanDropOnRow(int Row) const {
  const TListItem* focused = FList->ItemFocused();
  return focused && Row >= 0 && Row < FList->Items().Count() && Row != focused->Index();
}

void TKvParamWizardFrame::DropOnRow(int Row) {
  if (!CanDropOnRow(Row)) return;
  const int from = FList->ItemFocused()->Index();
  // The target is again an insertion position in the old order. Dragging row 1 onto row 3 moves it
  // before 4 and it ends at 3; dragging row 3 onto row 1 moves it before 1 and it ends at 1.
  FList->MoveItem(from, from < Row ? Row + 1 : Row);
  DoParamsChange();
}

// --- suggestion, renames, validation, histories --------------------------------------------------

QString TKvParamWizardFrame::GetUserTypeName() const {
  // Tries three sources in turn: the type recorded for this name, the type belonging to a
  // Hungarian prefix, and last a type name made from the parameter name.
  const QString name = ParamName().trimmed();
  if (name.isEmpty()) return QString();
  const QString listed = LocalVarLookUp(FLanguage).Values(name);
  if (!listed.isEmpty()) return listed;
  QString typeName;
  if (HungarianTypeLookup(FLanguage, name, typeName)) return typeName;
  const TPreferences* prefs = Preferences(FLanguage);
  QString base = name;
  // With the class prefix T and camel case preferred, customer gives TCustomer. The index is valid
  // because an empty name has already returned.
  if (prefs->StateFieldCase() == sfcCamelCase && base[0] >= u'a' && base[0] <= u'z') base[0] = base[0].toUpper();
  return prefs->ClassPrefix() + base;
}

void TKvParamWizardFrame::SuggestType() {
  // A suggestion rests on one name, so a multiple selection is first reduced to the focused row,
  // or to a selected one if none has the focus. The fields then show the row that will be changed.
  if (FList->SelCount() > 1) {
    TListItem* focused = FList->ItemFocused();
    if (!focused) focused = FList->Selected();
    if (focused) {
      SelectItem(focused);
      ListStateChanged();
    }
  }
  const QString typeName = GetUserTypeName();
  // An empty name suggests nothing: the row stays as it is.
  if (typeName.isEmpty()) return;
  SetDataName(typeName);
  SetActiveControl(FTypeSelector);
  if (FLanguage == lanPascal && SameText(typeName, DataTypeStrL(lanPascal, dtString))) {
    // A Pascal string parameter is made const as well. Setting the specifier in code does not fire
    // activated, so the row is saved a second time here.
    SetParamSpec(psConst);
    if (!Locked()) SaveParameter();
  }
}

// Compares the name of each loaded row with the name at its stored index in the original list.
// With "A; B" loaded and the first row now X, the pair A, X is added. A null Dictionary runs the
// same checks without collecting anything.
void TKvParamWizardFrame::GetRenamedParams(TDictionary* Dictionary) {
  if (!RenameParams()) return;
  try {
    const std::unique_ptr<TParamList> loaded = CreateParamListL(FOriginalParams, FLanguage);
    const std::unique_ptr<TParamList> built = BuildParamList(false);
    if (built->Count() != FList->Items().Count())
      throw EKvToolsException(QStringLiteral("The parameter rows and the parameter list differ"));
    const TSourceLanguage* language = TSourceLanguage::Instance(FLanguage);
    for (int i = 0; i < FList->Items().Count(); ++i) {
      const int index = RowIndex(FList->Items().Item(i));
      // Rows added, inserted, duplicated or pasted since loading have no old name.
      if (index == -1) continue;
      if (index < 0 || index >= loaded->Count())
        throw EKvToolsException(QStringLiteral("The parameter rows and the parameter list differ"));
      const QString oldName = loaded->Params(index)->Name();
      const QString newName = built->Params(i)->Name();
      // An exact comparison, so a change from count to Count is still recorded as a rename.
      if (oldName == newName) continue;
      const bool sameIgnoringCase = language ? language->SameText(oldName, newName) : SameText(oldName, newName);
      // A new name that the original list already uses is refused, as when A and B are swapped:
      // replacing A by B and then B by A would mix the two up. A mere change of case is let
      // through, since the original list would naturally contain that name.
      if (!sameIgnoringCase && loaded->Contains(newName)) {
        // Unchecking makes RenameParams False, so the next OK goes through without renames unless
        // the user checks the box again.
        FRenameBox->setChecked(false);
        throw EKyxException(SCyclicRename);
      }
      if (Dictionary) Dictionary->AddNameValue(oldName, newName);
    }
  } catch (...) {
    // Pairs collected before the failure must not be applied on their own, so the caller gets an
    // empty dictionary with the exception.
    if (Dictionary) Dictionary->Clear();
    throw;
  }
}

// Throws on the first rule that is broken and returns quietly otherwise; an empty list passes.
// Names are compared ignoring case for all languages.
void ValidateParamList(const TParamList& List) {
  const int count = List.Count();
  for (int i = count - 1; i >= 1; --i)
    for (int j = 0; j < i; ++j)
      if (SameText(List.Params(j)->Name(), List.Params(i)->Name()))
        throw EKvToolsException(Format(u"Duplicate parameter name %s not allowed", {List.Params(i)->Name()}));
  bool required = false;
  // Walks from the end: once a required parameter has been seen, an optional one before it is an
  // error. "A = 1; B" fails at A, while "A; B = 1" passes.
  for (int i = count - 1; i >= 0; --i) {
    if (!List.Params(i)->IsOptional()) required = true;
    else if (required) throw EKvToolsException(QStringLiteral("Optional parameters must be last"));
  }
  for (int i = 0; i < count - 1; ++i)
    if (List.Params(i)->Specifier() == psParams)
      throw EKvToolsException(QStringLiteral("Single parameters variable must be last in list"));
  for (int i = 1; i < count; ++i)
    if (List.Params(i)->Specifier() == psThis)
      throw EKvToolsException(QStringLiteral("\"this\" modifier only allowed for first parameter"));
  if (count > 0 && List.Params(0)->Specifier() == psThis)
    for (int i = 1; i < count; ++i)
      if (List.Params(i)->Specifier() == psOut)
        throw EKvToolsException(QStringLiteral("\"out\" parameters not allowed in extension methods"));
}

// A refusal is an exception from either call. Passing nullptr makes the second a trial run, so a
// rename that cannot be carried out is reported while the dialog is still open.
void TKvParamWizardFrame::CloseQuery() {
  ValidateParamList(*BuildParamList(false));
  GetRenamedParams(nullptr);
}

void TKvParamWizardFrame::SaveState() {
  // The test is isHidden and not !isVisible because StoreData calls this after the dialog has
  // closed. The page is then no longer visible, but it was not hidden itself, so its parameters
  // are still recorded.
  if (!isEnabled() || isHidden()) return;
  try {
    const std::unique_ptr<TParamList> list = BuildParamList(false);
    for (int i = 0; i < list->Count(); ++i) {
      const TParam* p = list->Params(i);
      // Pairs the name with its type for later suggestions, which GetUserTypeName looks up before
      // its other sources.
      AddToLocalVarLookup(p->Name(), p->TypeName(), FLanguage);
      if (!p->TypeName().isEmpty()) AddToTypeNameHistory(p->TypeName(), FLanguage);
      AddToHistory(p->Text(), ParamsHistory(FLanguage), 200);
    }
  } catch (const Exception&) {
    // The histories are a convenience: a failure here must not stop the dialog.
  }
}

void TKvParamWizardFrame::BeforeShowing() { FTypeSelector->BeforeShowing(); }

// --- events ------------------------------------------------------------------------------------

void TKvParamWizardFrame::changeEvent(QEvent* Event) {
  TBaseFrame::changeEvent(Event);
  // Qt can deliver this event while the page is still being built, before the list exists.
  if (Event->type() == QEvent::EnabledChange && FList) {
    // Enabling the page must not open the fields when no row is selected, because there would be
    // nothing to save into.
    EnableEditor(isEnabled() && FList->Selected());
    UpdateRenameBox();
  }
}

bool TKvParamWizardFrame::eventFilter(QObject* Watched, QEvent* Event) {
  QAbstractItemView* view = FList ? FList->View() : nullptr;
  if (view && Watched == view->viewport()) {
    const QEvent::Type type = Event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(Event);
      // Gives -1 when the pointer is not over a row; CanDropOnRow refuses that.
      const int row = view->indexAt(drop->position().toPoint()).row();
      const bool fromList = drop->source() == view;
      if (type == QEvent::Drop) {
        if (fromList) GuardedCall([&] { DropOnRow(row); });
        // DropOnRow has already moved the row. Were a move action reported, the view that started
        // the drag would remove the dragged rows afterwards.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
      }
      if (type == QEvent::DragEnter) {
        // The enter event must be accepted for move events to follow, so the row is not tested
        // yet. Drags from elsewhere are turned away.
        if (fromList) drop->acceptProposedAction();
        else drop->ignore();
        return true;
      }
      // Tested for each position, so the pointer shows where a drop would have an effect.
      if (fromList && CanDropOnRow(row)) drop->acceptProposedAction();
      else drop->ignore();
      return true;
    }
  }
  return TBaseFrame::eventFilter(Watched, Event);
}

}  // namespace kyx
