/*
 * Lets the user choose how the string literals of a token list are converted and under which
 * identifiers, then writes the choices back. Execute gives a modal form the editor and the list;
 * UpdateListView turns the entries that pass the filter into rows, and user actions change only
 * those rows. Pressing Convert goes through done, which refuses duplicate identifiers, and then
 * GetItems copies the rows into the list and deletes entries without a row. Selection changes make
 * the editor follow the current literal, except while FListLock is above zero. At the end, a small
 * editor class opens the dialog for a wrapper object, and a start-up and shutdown pair registers
 * and unregisters it.
 */
#include "WizardForms/Kyx.StringWizard.Form.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/KindBtns.h"
#include "Controls/SizingPanels.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "Options/Kyx.Options.Form.h"
#include "Options/Kyx.Options.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Messaging.h"
#include "World/Timers.h"
#include "WizardForms/ResStrScopeFrm.h"

#include <QFont>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kyx {

namespace {

const QString SScanFilterPage = QStringLiteral("StringScanFilterOptions");
const QString SSortColumn = QStringLiteral("SortColumn");
const QString SReflectChanges = QStringLiteral("Reflect changed settings?");
const QString SRescanQuestion = QStringLiteral(
    "Changed string scan filter requires rescanning.\r\nRescanning reverts changes made in this dialog\r\nRescan now?");
const QString SDuplicateIdent = QStringLiteral("Duplicate Identifier \"%s\"");

// Indexed by the current conversion, so the entries must stand in the order of the TSectionType
// values: the entry for stResourceString gives stConst, and the one for stCustomMark leads back to
// stResourceString.
constexpr std::array<TSectionType, 4> NextConversion = {stConst, stUnlocalized, stCustomMark, stResourceString};

TCustomAction* NewAction(TActionList* List, const char* Name, const QString& Caption, TShortCut Key,
                         std::function<void()> Execute) {
  auto* action = new TAction(List);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(Caption);
  // The toolbar shows icons only, so the caption doubles as the hint that names the button.
  action->SetHint(Caption);
  action->SetShortCut(Key);
  action->OnExecute = [Execute = std::move(Execute)](TObject*) { Execute(); };
  return action;
}

// The prefix of identifiers of a conversion: the identifier prefix for resourcestrings, the
// constant prefix for everything else.
QString PrefixOf(TSectionType Conversion) {
  return Conversion == stResourceString ? ResStrOptions().IdentPrefix() : ResStrOptions().ConstPrefix();
}

// The value of a Pascal literal (quoted parts with doubled quotes, "#" character codes).
QString LiteralValue(const QString& Literal) {
  // Walks the literal once, switching between quoted runs and character codes. For example,
  // 'It''s'#33 gives It's!, and #$41 gives A. Characters outside both forms, such as blanks or a
  // plus sign, add nothing.
  QString value;
  qsizetype i = 0;
  const qsizetype n = Literal.size();
  while (i < n) {
    const QChar c = Literal[i];
    if (c == QLatin1Char('\'')) {
      ++i;
      while (i < n) {
        if (Literal[i] == QLatin1Char('\'')) {
          // A doubled quote inside a quoted run stands for one quote and the run goes on; a single
          // one closes it. A run that is never closed ends with the text.
          if (i + 1 < n && Literal[i + 1] == QLatin1Char('\'')) {
            value += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += Literal[i++];
      }
    } else if (c == QLatin1Char('#')) {
      qsizetype j = ++i;
      int base = 10;
      // After the dollar sign both i and j move past it, so that the slice converted below holds
      // only hex digits.
      if (j < n && Literal[j] == QLatin1Char('$')) {
        base = 16;
        i = ++j;
      }
      while (j < n && (base == 16 ? isxdigit(Literal[j].unicode()) : Literal[j].isDigit())) ++j;
      bool ok = false;
      const uint code = Literal.mid(i, j - i).toUInt(&ok, base);
      // A number sign without digits fails the conversion and adds nothing; the scan still moves
      // on, because i already stands behind the sign.
      if (ok) value += QChar(char16_t(code));
      i = j;
    } else {
      ++i;
    }
  }
  return value;
}

}  // namespace

// BuildControls must come first, since everything after it touches the list view, the label or the
// actions. The fixed size applies only when no stored form state is found.
TKvIdentEditForm::TKvIdentEditForm(QWidget* AOwner) : TFormEx(AOwner), FModalState(this) {
  BuildControls();
  FTrackTimer = new TOneShotTimer(this);
  FTrackTimer->SetInterval(TrackInterval);
  FTrackTimer->OnTimer = [this](TTimerPoolComponent*) { GuardedCall([this] { TrackTimerFired(); }); };
  if (!FormStateStore().GetFormState(this)) resize(640, 380);
  // Set before the custom state is read, so that a stored sort column can replace this default of
  // sorting by line.
  FSortColumn = 2;
  FormStateStore().GetCustomFormState(this);
  UpdateColumnImages();
  UpdateScopeLbl();
  FActionListState.SetActionList(FActionList);
  UpdateActions();
}

TKvIdentEditForm::~TKvIdentEditForm() {
  // The rows go before the list view that points to them: nothing may follow or read a row
  // while the view takes its items down.
  FListLock = 1;
  // FRows is a member and is destroyed right after this body, while the list view is a child
  // widget that goes later with the base class. Clearing the items here keeps them from outliving
  // the row data they point to, and the lock and the disconnection keep the clearing from reaching
  // RowStateChanged or FollowRow.
  FListView->SelectionModel()->disconnect(this);
  FListView->OnDblClick = nullptr;
  FListView->Items().Clear();
}

void TKvIdentEditForm::BuildControls() {
  setWindowTitle(QStringLiteral("Convert strings"));
  setMinimumSize(481, 201);

  FListView = new TListViewEx(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  FListView->SetMultiSelect(true);
  FListView->SetRowSelect(true);
  FListView->SetHideSelection(false);
  // The order is fixed by other code: column 0 is the item caption, columns 1 and 2 are SubItems 0
  // and 1. ListViewCompare and the stored form state use the same numbers.
  const std::pair<const char*, int> columns[] = {{"Identifier", 220}, {"String value", 250}, {"Line", 90}};
  for (const auto& [caption, width] : columns) {
    TListColumn* column = FListView->Columns().Add();
    column->SetCaption(QString::fromLatin1(caption));
    column->SetWidth(width);
  }

  FActionList = new TActionList(this);
  // The conversion keys are plain letters without a modifier. IsShortCut keeps them from firing
  // while the filter is typed, and SetEditing saves and restores the shortcuts around a caption
  // edit.
  FMakeResStrAction = NewAction(FActionList, "MakeResStrAction", QStringLiteral("Make \"resourcestring\""),
                                ShortCut('R', {}), [this] { SetIdentType(stResourceString); });
  FMakeConstAction = NewAction(FActionList, "MakeConstAction", QStringLiteral("Make \"const\""), ShortCut('C', {}),
                               [this] { SetIdentType(stConst); });
  FUnlocalizeAction = NewAction(FActionList, "UnlocalizeAction", QStringLiteral("Mark Line Unlocalized"),
                                ShortCut('U', {}), [this] { SetIdentType(stUnlocalized); });
  FCustomMarkAction = NewAction(FActionList, "CustomMarkAction", QStringLiteral("Custom Mark Line"), ShortCut('M', {}),
                                [this] { SetIdentType(stCustomMark); });
  FRenameAction = NewAction(FActionList, "RenameAction", QStringLiteral("Rename identifier"), ShortCut(VK_F2, {}),
                            [this] { RenameFocused(); });
  FExcludeAction = NewAction(FActionList, "ExcludeAction", QStringLiteral("Exclude (do not convert)"),
                             ShortCut(VK_DELETE, {}), [this] { ExcludeRows(); });
  FSelectAllAction = NewAction(FActionList, "SelectAllAction", QStringLiteral("Select All"),
                               ShortCut('A', TShiftState{ssCtrl}), [this] { FListView->SelectAll(); });
  FScrollUpAction = NewAction(FActionList, "ScrollUpAction", QStringLiteral("Scroll Editor Up"),
                              ShortCut(VK_UP, TShiftState{ssCtrl, ssAlt}), [this] {
                                if (FEditorInterface) FEditorInterface->ScrollLine(-1);
                              });
  FScrollDownAction = NewAction(FActionList, "ScrollDownAction", QStringLiteral("Scroll Editor Down"),
                                ShortCut(VK_DOWN, TShiftState{ssCtrl, ssAlt}), [this] {
                                  if (FEditorInterface) FEditorInterface->ScrollLine(1);
                                });

  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(QStringLiteral("ToolBar"));
  FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  FToolBar->addAction(FMakeResStrAction);
  FToolBar->addAction(FMakeConstAction);
  FToolBar->addAction(FUnlocalizeAction);
  FToolBar->addAction(FCustomMarkAction);
  FToolBar->addSeparator();
  FToolBar->addAction(FRenameAction);
  FToolBar->addAction(FExcludeAction);
  FToolBar->addSeparator();
  FToolBar->addAction(FScrollUpAction);
  FToolBar->addAction(FScrollDownAction);
  FToolBar->addSeparator();

  FFilterPanel = new TSizingPanel(FToolBar);
  FFilterPanel->setObjectName(QStringLiteral("FilterPanel"));
  FFilterPanel->setAccessibleName(QStringLiteral("Filter"));
  FFilterPanel->setMaximumWidth(601);
  FFilterPanel->SetWidth(301);
  auto* filterLayout = new QHBoxLayout(FFilterPanel);
  filterLayout->setContentsMargins(0, 0, 0, 0);
  FFilterEdit = new QLineEdit(FFilterPanel);
  FFilterEdit->setObjectName(QStringLiteral("FilterEdit"));
  FFilterEdit->setPlaceholderText(QStringLiteral("<enter filter string>"));
  FFilterEdit->setClearButtonEnabled(true);
  filterLayout->addWidget(FFilterEdit);
  FFilterPanel->Loaded();
  FToolBar->addWidget(FFilterPanel);
  // SetFilter can write the text back into this box, which raises the signal again; its comparison
  // with the current filter ends the loop.
  connect(FFilterEdit, &QLineEdit::textChanged, this, GuardedSlot([this](const QString& Text) { SetFilter(Text); }));

  FPopup = new QMenu(this);
  FPopup->setObjectName(QStringLiteral("Popup"));
  FPopup->addAction(FMakeResStrAction);
  FPopup->addAction(FMakeConstAction);
  FPopup->addAction(FUnlocalizeAction);
  FPopup->addAction(FCustomMarkAction);
  FPopup->addSeparator();
  FPopup->addAction(FRenameAction);
  FPopup->addAction(FExcludeAction);
  FPopup->addSeparator();
  FPopup->addAction(FSelectAllAction);
  FPopup->addSeparator();
  FPopup->addAction(FScrollUpAction);
  FPopup->addAction(FScrollDownAction);
  FListView->ReportView()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FListView->ReportView(), &QWidget::customContextMenuRequested, this, GuardedSlot([this](const QPoint& Pos) {
            if (!FEditing) FPopup->popup(FListView->ReportView()->viewport()->mapToGlobal(Pos));
          }));

  FScopeLbl = new QLabel(this);
  FScopeLbl->setObjectName(QStringLiteral("ScopeLbl"));
  QFont bold = FScopeLbl->font();
  bold.setBold(true);
  FScopeLbl->setFont(bold);

  // A resource string is a string variable: where the literal stood for a PChar, or picked one
  // overload of a routine, the converted call can mean something else.
  FNoteLbl = new QLabel(QStringLiteral("A literal passed to a PChar or PUtf8Char parameter, or one that selects "
                                       "an overload, can change meaning as a resource string: check such calls "
                                       "before converting."),
                        this);
  FNoteLbl->setObjectName(QStringLiteral("NoteLbl"));
  FNoteLbl->setWordWrap(true);

  FConvertBtn = new TKindButton(this);
  FConvertBtn->setObjectName(QStringLiteral("ConvertBtn"));
  FConvertBtn->SetKind(bkOK);
  FConvertBtn->setText(QStringLiteral("Convert"));
  FCancelBtn = new TKindButton(this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);
  FOptionsBtn = new QPushButton(QStringLiteral("Options..."), this);
  FOptionsBtn->setObjectName(QStringLiteral("OptionsBtn"));
  FOptionsBtn->setAutoDefault(false);
  // Decided once, while the form is built. OptionsClick asks the registry again before it opens
  // the page.
  FOptionsBtn->setEnabled(ScanFilterPageRegistered());
  connect(FOptionsBtn, &QPushButton::clicked, this, GuardedSlot([this] { OptionsClick(); }));

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FScopeLbl, 1);
  bottom->addWidget(FOptionsBtn);
  bottom->addWidget(FConvertBtn);
  bottom->addWidget(FCancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(FToolBar);
  layout->addWidget(FListView, 1);
  layout->addWidget(FNoteLbl);
  layout->addLayout(bottom);

  FListView->OnColumnClick = [this](TObject*, int Column) { ColumnClick(Column); };
  FListView->OnDblClick = [this](TObject*) {
    if (TListItem* item = FListView->ItemFocused()) CycleConversion(item);
  };
  FListView->OnEditing = [this](TObject*, TListItem* Item, bool& AllowEdit) {
    AllowEdit = Item != nullptr;
    if (AllowEdit) SetEditing(true);
  };
  // Changing S decides what the row keeps. The flag is set only after the validator returns
  // without an exception, so a rejected name falls back to the item's caption. A name typed with
  // blanks around it is stored trimmed. Editing ends in both cases, which brings back the
  // shortcuts and the modal state.
  FListView->OnEdited = [this](TObject*, TListItem* Item, QString& S) {
    const QString name = S.trimmed();
    bool valid = false;
    GuardedCall([&] {
      TSourceLanguage::Instance(lanPascal)->IdentValidator()->CheckValidMemberName(ckVar, name);
      valid = true;
    });
    S = valid ? name : Item->Caption();
    SetEditing(false);
  };
  FListView->OnCancelEdit = [this](TObject*) { SetEditing(false); };
  // Both signals are needed: the focused row can change while the selection stays the same, and
  // the other way round. One user action may therefore run RowStateChanged twice.
  connect(FListView->SelectionModel(), &QItemSelectionModel::selectionChanged, this,
          GuardedSlot([this] { RowStateChanged(); }));
  connect(FListView->SelectionModel(), &QItemSelectionModel::currentChanged, this,
          GuardedSlot([this] { RowStateChanged(); }));
}

void TKvIdentEditForm::InitImages() {
  TCustomImageList* images = GetImageList(16);
  FListView->SetSmallImages(images);
  if (!images) return;
  // The position in this table is the TSectionType value, as in NextConversion, because
  // FImgConversion is indexed by conversion.
  const char* conversionImages[] = {"Make Resourcestring", "Make Constant", "Add Do Not Localize Comment",
                                    "Mark Line Custom"};
  for (int i = 0; i < 4; ++i) FImgConversion[i] = LoadImage(images, QString::fromLatin1(conversionImages[i]));
  FImgSortIndex[0] = LoadImage(images, QStringLiteral("Drop Down"));
  FImgSortIndex[1] = LoadImage(images, QStringLiteral("Close Up"));
  FActionList->SetImages(images);
  const std::pair<TCustomAction*, const char*> actionImages[] = {
      {FMakeResStrAction, "Make Resourcestring"},     {FMakeConstAction, "Make Constant"},
      {FUnlocalizeAction, "Add Do Not Localize Comment"}, {FCustomMarkAction, "Mark Line Custom"},
      {FRenameAction, "Rename Identifier"},           {FExcludeAction, "Exclude Identifier"},
      {FScrollUpAction, "Scroll Editor Window Up"},   {FScrollDownAction, "Scroll Editor Window Down"}};
  for (const auto& [action, name] : actionImages) action->SetImageIndex(LoadImage(images, QString::fromLatin1(name)));
  // Rows filled while FImgConversion still held -1 have no picture yet; they get their index here.
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    TListItem* item = FListView->Items()[i];
    item->SetImageIndex(FImgConversion[RowConversion(item)]);
  }
  UpdateColumnImages();
}

bool TKvIdentEditForm::Execute(TStringTokenList& List, TEditorInterface* EditorInterface, uint8_t& Result) {
  // The editor is set before the tokens, because SetStringTokens fills the list and its last step
  // may already follow the focused row, which needs the editor.
  std::unique_ptr<TKvIdentEditForm> form(TBaseForm::Create<TKvIdentEditForm>());
  form->SetEditorInterface(EditorInterface);
  form->SetStringTokens(&List);
  const int modal = form->exec();
  if (modal == mrOk) {
    Result = 0;
    // The rows live in the form, so they must be written back before the form is destroyed on
    // return. In the rescan case the list is left as it was, and on cancel Result is not touched
    // either.
    form->GetItems();
    return true;
  }
  if (modal == mrYes) {
    Result = 1;
    return true;
  }
  return false;
}

void TKvIdentEditForm::SetEditorInterface(TEditorInterface* Value) {
  FEditorInterface = Value;
  FScrollUpAction->setVisible(Value != nullptr);
  FScrollDownAction->setVisible(Value != nullptr);
}

void TKvIdentEditForm::SetStringTokens(TStringTokenList* Value) {
  FStringTokens = Value;
  UpdateListView();
}

void TKvIdentEditForm::SetFilter(const QString& Value) {
  if (FFilter == Value) return;
  FFilter = Value;
  // Keeps the box in step when the filter is set from code. FFilter is assigned first, so the
  // textChanged signal raised here finds the value unchanged and returns at once.
  if (FFilterEdit->text() != Value) FFilterEdit->setText(Value);
  UpdateListView();
}

TKvIdentEditForm::TRowData* TKvIdentEditForm::Row(const TListItem* Item) const {
  return Item ? static_cast<TRowData*>(Item->Data()) : nullptr;
}

TSectionType TKvIdentEditForm::RowConversion(const TListItem* Item) const {
  // An item without row data counts as a resourcestring here and has index -1 in RowIndex, which
  // FollowRow and GetItems skip.
  const TRowData* row = Row(Item);
  return row ? row->Conversion : stResourceString;
}

int TKvIdentEditForm::RowIndex(const TListItem* Item) const {
  const TRowData* row = Row(Item);
  return row ? row->Index : -1;
}

void TKvIdentEditForm::SetRowConversion(TListItem* Item, TSectionType Value) {
  // Needs an item with row data; unlike the two readers above, it does not check for null. The
  // picture changes along with the value so that the two cannot disagree.
  Row(Item)->Conversion = Value;
  Item->SetImageIndex(FImgConversion[Value]);
}

void TKvIdentEditForm::UpdateListView() {
  // The lock keeps the editor still while rows come and go; its release at the end follows the
  // focused row once. The catch block releases both the lock and the update before passing the
  // exception on, since a lock left behind would stop the following for good.
  BeginListLock();
  FListView->BeginUpdate();
  try {
    // The items go before FRows, because they hold pointers into it.
    FListView->Items().Clear();
    FRows.clear();
    if (FStringTokens) {
      for (int i = 0; i < FStringTokens->Count(); ++i) {
        const TStringTokenData* entry = FStringTokens->Items(i);
        // The filter is compared with the start of the decoded text, not with the Pascal source,
        // and without regard to case. Typing it's therefore finds 'It''s done', whose source has a
        // doubled quote.
        if (!FFilter.isEmpty() && !LiteralValue(entry->StringValue()).startsWith(FFilter, Qt::CaseInsensitive)) continue;
        // FRows has to be a container that leaves existing elements in place when it grows, since
        // each item keeps the address of its element. A deque does so with push_back; a vector
        // could move them.
        FRows.push_back({i, entry->Conversion()});
        TListItem* item = FListView->Items().Add();
        item->SetCaption(entry->Identifier());
        item->SubItems().Add(entry->StringValue());
        item->SubItems().Add(QString::number(entry->Line() + 1));
        item->SetData(&FRows.back());
        item->SetImageIndex(FImgConversion[entry->Conversion()]);
      }
    }
    Sort();
  } catch (...) {
    FListView->EndUpdate();
    EndListLock();
    throw;
  }
  FListView->EndUpdate();
  EndListLock();
  UpdateActions();
}

int TKvIdentEditForm::ListViewCompare(const TListItem* Item1, const TListItem* Item2) const {
  int result = 0;
  // Lines are compared as numbers, so 9 comes before 10, which a text comparison would reverse.
  // Negating the result for a descending sort leaves equal rows equal.
  switch (FSortColumn) {
    case 0: result = CompareText(Item1->Caption(), Item2->Caption()); break;
    case 1:
      result = QString::localeAwareCompare(Item1->SubItems().Strings(0).toLower(), Item2->SubItems().Strings(0).toLower());
      break;
    default: {
      const int line1 = Item1->SubItems().Strings(1).toInt(), line2 = Item2->SubItems().Strings(1).toInt();
      result = line1 < line2 ? -1 : line1 > line2 ? 1 : 0;
    }
  }
  return FDescending ? -result : result;
}

void TKvIdentEditForm::Sort() {
  FListView->Items().CustomSort([this](TListItem* A, TListItem* B) { return ListViewCompare(A, B); });
}

void TKvIdentEditForm::ColumnClick(int Column) {
  if (Column < 0 || Column >= FListView->Columns().Count()) return;
  if (Column == FSortColumn) {
    FDescending = !FDescending;
  } else {
    FSortColumn = Column;
    FDescending = false;
  }
  // Sorting can move the selection and the focus. Under the lock the editor stays put, and
  // EndListLock follows the focused row once the order is final.
  BeginListLock();
  Sort();
  EndListLock();
  UpdateColumnImages();
}

void TKvIdentEditForm::UpdateColumnImages() {
  const bool images = IsStyled();
  for (int i = 0; i < FListView->Columns().Count(); ++i)
    FListView->Columns()[i]->SetImageIndex(images && i == FSortColumn ? FImgSortIndex[FDescending ? 1 : 0] : -1);
  // The column images appear only in a styled form, but the sort column and direction are passed
  // to the view in both cases.
  FListView->SetSortColumn(FSortColumn, FDescending);
  FListView->SetSelectedColumn(FSortColumn);
}

void TKvIdentEditForm::SetIdentType(TSectionType Value) {
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    TListItem* item = FListView->Items()[i];
    // Rows that already have the wanted conversion are skipped, so a name the user typed for them
    // stays as it is.
    if (!item->Selected() || RowConversion(item) == Value) continue;
    const QString oldPrefix = PrefixOf(RowConversion(item));
    QString ident = item->Caption();
    // The old prefix is removed only where the name really starts with it, in the same case. With
    // the prefixes S and c, turning a resourcestring into a constant makes SHello into cHello,
    // while a renamed Hello simply becomes cHello.
    if (!oldPrefix.isEmpty() && ident.startsWith(oldPrefix, Qt::CaseSensitive)) ident.remove(0, oldPrefix.size());
    item->SetCaption(PrefixOf(Value) + ident);
    SetRowConversion(item, Value);
  }
}

void TKvIdentEditForm::CycleConversion(TListItem* Item) {
  if (!Item) return;
  // Works on the one given row whether or not it is selected, unlike SetIdentType. The old prefix
  // must be read before SetRowConversion replaces the conversion it depends on.
  const TSectionType next = NextConversion[RowConversion(Item)];
  const QString oldPrefix = PrefixOf(RowConversion(Item));
  QString ident = Item->Caption();
  if (!oldPrefix.isEmpty() && ident.startsWith(oldPrefix, Qt::CaseSensitive)) ident.remove(0, oldPrefix.size());
  Item->SetCaption(PrefixOf(next) + ident);
  SetRowConversion(Item, next);
}

void TKvIdentEditForm::RecomputeIdentifiers() {
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    TListItem* item = FListView->Items()[i];
    // Replaces each caption, including names the user typed, but leaves the chosen conversions
    // alone. The flag tells CreateResStr that the name is not for a resourcestring.
    item->SetCaption(CreateResStr(item->SubItems().Strings(0), RowConversion(item) != stResourceString));
  }
}

bool TKvIdentEditForm::ScanFilterPageRegistered() {
  const TOptionsRegistry& registry = EnvOptionsRegistry();
  for (int i = 0; i < registry.Count(); ++i)
    if (registry.Forms(i)->OptionsID().compare(SScanFilterPage, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TKvIdentEditForm::OptionsClick() {
  if (!ScanFilterPageRegistered()) return;
  TStringScanFilter& filter = ResStrOptions().ScanFilter();
  // The handler is borrowed while the options page is open. The earlier one is kept, still called
  // from the new one, and put back on both the normal and the exception path; otherwise the filter
  // would hold a lambda pointing to a destroyed form.
  TNotifyEvent previous = filter.OnScanFilterChange;
  FScanFilterChanged = false;
  filter.OnScanFilterChange = [this, previous](TObject* Sender) {
    FScanFilterChanged = true;
    if (previous) previous(Sender);
  };
  try {
    EnvOptionsRegistry().Execute(SScanFilterPage);
  } catch (...) {
    filter.OnScanFilterChange = previous;
    throw;
  }
  filter.OnScanFilterChange = previous;
  // With an unchanged scan filter the rows stay valid and only the identifiers may need renewing.
  // With a changed one, agreeing closes the dialog with mrYes, which Execute reports as Result 1;
  // declining keeps the rows as they are.
  if (!FScanFilterChanged) {
    if (TMessageDlg::ConfirmOKCancel(nullptr, SReflectChanges)) RecomputeIdentifiers();
  } else if (TMessageDlg::ConfirmOKCancel(nullptr, SRescanQuestion)) {
    SetModalResult(mrYes);
    return;
  }
  UpdateScopeLbl();
}

void TKvIdentEditForm::UpdateScopeLbl() {
  switch (ResStrOptions().DefaultStringScope()) {
    case risModuleInterface: FScopeLbl->setText(QStringLiteral("Place Strings in Module interface")); break;
    case risFile:
      FScopeLbl->setText(QStringLiteral("Place Strings in File: ") + ResStrOptions().DefaultStringFile());
      break;
    default: FScopeLbl->setText(QStringLiteral("Place Strings in Module implementation"));
  }
}

void TKvIdentEditForm::UpdateActions() {
  // Renaming works on the focused row, and the conversions on the selected ones, so they are
  // enabled by different conditions. Excluding accepts either, but is off during a caption edit.
  const bool focused = FListView->ItemFocused() != nullptr;
  const bool selected = FListView->SelCount() > 0;
  FRenameAction->setEnabled(focused);
  FExcludeAction->setEnabled((selected || focused) && !FEditing);
  for (TCustomAction* action : {FMakeResStrAction, FMakeConstAction, FUnlocalizeAction, FCustomMarkAction})
    action->setEnabled(selected);
}

void TKvIdentEditForm::RowStateChanged() {
  // The actions are refreshed even under the lock; only the following of the editor is held back.
  UpdateActions();
  if (FListLock > 0) return;
  if (FListView->SelCount() <= 1) {
    FTrackTimer->SetEnabled(false);
    TListItem* item = FListView->Selected();
    FollowRow(item ? item : FListView->ItemFocused());
  } else {
    // Switching the timer off and on starts the wait anew with each change, so extending a
    // selection over many rows moves the editor only after a pause of TrackInterval.
    FTrackTimer->SetEnabled(false);
    FTrackTimer->SetEnabled(true);
  }
}

void TKvIdentEditForm::FollowRow(const TListItem* Item) {
  if (!FEditorInterface || !FStringTokens || !Item) return;
  const int index = RowIndex(Item);
  if (index < 0 || index >= FStringTokens->Count()) return;
  const int line = FStringTokens->Items(index)->Line();
  FEditorInterface->SelectLinesEx(line, line, std::max(line - ResStrOptions().ScrollOffset(), 0));
}

void TKvIdentEditForm::TrackTimerFired() {
  // The timer may have been started before a lock was taken, so the lock is checked again when it
  // fires.
  if (FListLock == 0) FollowRow(FListView->ItemFocused());
}

void TKvIdentEditForm::EndListLock() {
  // Locks nest, and only the outermost release follows the row. A release without a lock does
  // nothing, so the counter cannot fall below zero.
  if (FListLock > 0 && --FListLock == 0) FollowRow(FListView->ItemFocused());
}

void TKvIdentEditForm::RenameFocused() {
  TListItem* item = FListView->ItemFocused();
  if (!item) return;
  // The toolbar button can be used while the filter box has the focus, so the focus goes to the
  // view before the caption edit opens.
  FListView->View()->setFocus();
  FListView->ForceAllowEdit();
  item->EditCaption();
}

void TKvIdentEditForm::ExcludeRows() {
  if (FEditing) return;
  BeginListLock();
  if (FListView->SelCount() > 0) {
    // Runs from the last row to the first, because deleting a row shifts the ones behind it. The
    // token list is not changed here; the entries of missing rows are deleted in GetItems.
    for (int i = FListView->Items().Count() - 1; i >= 0; --i)
      if (FListView->Items()[i]->Selected()) FListView->Items().Delete(i);
  } else if (TListItem* item = FListView->ItemFocused()) {
    item->Delete();
  }
  EndListLock();
  UpdateActions();
}

void TKvIdentEditForm::SetEditing(bool Value) {
  // Keeps saving and restoring in pairs: a second call with the same value must not save a state
  // that is already saved, or restore it twice.
  if (FEditing == Value) return;
  FEditing = Value;
  if (Value) {
    FListView->ReportView()->setContextMenuPolicy(Qt::NoContextMenu);
    FActionListState.SaveShortcuts(true);
    FModalState.SaveState(true);
  } else {
    FListView->ReportView()->setContextMenuPolicy(Qt::CustomContextMenu);
    FActionListState.RestoreShortcuts();
    FModalState.RestoreState();
  }
  UpdateActions();
}

bool TKvIdentEditForm::CheckDuplicates() {
  const int count = FListView->Items().Count();
  // Compares each row with the ones above it, whatever their conversion, so SHello and shello
  // clash and the lower row is the one reported. It is selected and scrolled into view before the
  // exception, so the user sees which name to change. The result is true or an exception, never
  // false.
  for (int i = 1; i < count; ++i) {
    TListItem* item = FListView->Items()[i];
    for (int j = 0; j < i; ++j) {
      if (CompareText(FListView->Items()[j]->Caption(), item->Caption()) != 0) continue;
      FListView->ClearSelection();
      FListView->SetItemFocused(item);
      item->SetSelected(true);
      item->MakeVisible();
      throw EKvToolsException(Format(SDuplicateIdent, {item->Caption()}));
    }
  }
  return true;
}

void TKvIdentEditForm::GetItems() {
  if (!FStringTokens) return;
  // Indexes in the rows refer to the list as it was when the rows were made, so all entries are
  // written before any is deleted. The deletion then runs backwards: of four entries with rows for
  // 0 and 2, entry 3 goes first and then 1. Afterwards the row indexes no longer fit the list.
  std::vector<bool> shown(FStringTokens->Count(), false);
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    const TListItem* item = FListView->Items()[i];
    const int index = RowIndex(item);
    if (index < 0 || index >= FStringTokens->Count()) continue;
    TStringTokenData* entry = FStringTokens->Items(index);
    entry->SetIdentifier(item->Caption());
    entry->SetConversion(RowConversion(item));
    shown[index] = true;
  }
  for (int i = FStringTokens->Count() - 1; i >= 0; --i)
    if (!shown[i]) FStringTokens->Delete(i);
}

QString TKvIdentEditForm::CustomFormState() const {
  // Writes one name=value line per setting, such as Column_0=220 and SortColumn=2, which
  // SetCustomFormState reads back by name. The sort direction is not stored.
  QStringList lines;
  for (int i = 0; i < FListView->Columns().Count(); ++i)
    lines << QStringLiteral("Column_%1=%2").arg(i).arg(FListView->Columns()[i]->Width());
  lines << QStringLiteral("%1=%2").arg(SSortColumn).arg(FSortColumn);
  return lines.join(QStringLiteral("\r\n"));
}

void TKvIdentEditForm::SetCustomFormState(const QString& Value) {
  TStringList lines;
  lines.SetText(Value);
  for (int i = 0; i < FListView->Columns().Count(); ++i) {
    // A missing, unreadable or negative width leaves the column as it is, and a sort column
    // outside the existing ones is ignored in the same way, so a damaged or partial state still
    // gives a usable list.
    int width = 0;
    if (TryStrToInt(lines.Values(QStringLiteral("Column_%1").arg(i)), width) && width >= 0)
      FListView->Columns()[i]->SetWidth(width);
  }
  int column = 0;
  if (TryStrToInt(lines.Values(SSortColumn), column) && column >= 0 && column < FListView->Columns().Count())
    FSortColumn = column;
  Sort();
  UpdateColumnImages();
}

// Shift does not count as a modifier here, so Shift with a letter also stays with the filter text.
// Combinations with Ctrl or Alt go on to the base class even while the box has the focus.
bool TKvIdentEditForm::IsShortCut(TShortCut ShortCut) {
  // Plain keys (the letters of the conversions, Del) belong to the filter text while it is
  // typed.
  if (FFilterEdit->hasFocus() && (ShortCut & (scCtrl | scAlt)) == 0) return false;
  return TFormEx::IsShortCut(ShortCut);
}

void TKvIdentEditForm::done(int Result) {
  if (Result == mrOk) {
    bool accepted = false;
    // CheckDuplicates reports a clash by an exception, so the flag stays false unless it returns.
    // The modal result is then reset and the dialog stays open with the clashing row selected.
    // Other results skip the check, so cancelling works with duplicates present.
    GuardedCall([&] { accepted = CheckDuplicates(); });
    if (!accepted) {
      SetModalResult(mrNone);
      return;
    }
  }
  FTrackTimer->SetEnabled(false);
  // Size and position are saved only from a normal window, so a maximized or minimized one does
  // not replace them. Column widths and the sort column are saved in each case, in a guarded call
  // of their own.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  GuardedCall([this] { FormStateStore().SaveCustomFormState(this); });
  TFormEx::done(Result);
}

// --- the editor ---------------------------------------------------------------------------

namespace {

TStringIdentTypesWrapper* WrapperOf(TEditable* Part) {
  // A null Part ends in the same exception as a part of another type, because the cast gives null
  // for both.
  auto* wrapper = dynamic_cast<TStringIdentTypesWrapper*>(Part);
  if (!wrapper) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return wrapper;
}

}  // namespace

TStringIdentTypesWrapperEditor::TStringIdentTypesWrapperEditor(TEditable* Part)
    : TKvEditor(Part), FItems(WrapperOf(Part)) {}

bool TStringIdentTypesWrapperEditor::Execute() {
  // Without a token list no dialog opens and the answer is false. Otherwise the dialog works
  // directly on the wrapper's list and writes 0 for convert or 1 for rescan into its Result.
  if (!FItems->Items) return false;
  return TKvIdentEditForm::Execute(*FItems->Items, FItems->EditorInterface, FItems->Result);
}

void InitializeStringWizardForms() {
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TStringIdentTypesWrapperEditor>());
  InitializeResStrScopeForm();
}

void FinalizeStringWizardForms() {
  // Undoes the start-up steps in reverse order. The factory pointer is checked in both functions,
  // so either can run while no factory exists.
  FinalizeResStrScopeForm();
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TStringIdentTypesWrapperEditor>());
}

}  // namespace kyx
