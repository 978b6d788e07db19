/*
 * Lets the user pick a type by a part of its name and takes the editor to its declaration. The
 * matcher owns the type references and works with indexes into them; the model and the delegate
 * keep no rows of their own and read through to it. A change of the text therefore runs the
 * matcher's Update first and the model's Reset after it. Closing goes through done, which holds
 * back an OK until a row is selected. Execute opens the module while the form still exists, since
 * the choice is read from the list's selection.
 */
#include "IDEExplorer/Search/SearchTypeFrm.h"

#include "Caches/KnownModules.h"
#include "Caches/ModuleTypeRefs.h"
#include "Common/Kyx.StyleSupport.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace kyx {

namespace {

// Which characters a lower-cased text holds: a bit per letter and digit, one for the rest. A
// name holds a text only when it holds all of the text's characters.
uint64_t CharMask(QStringView Text) {
  // "a1" sets bits 0 and 27. Characters such as '_' and '.' share bit 36, so a mask can only rule
  // a name out, never prove a match.
  uint64_t mask = 0;
  for (QChar c : Text) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') mask |= uint64_t(1) << (u - u'a');
    else if (u >= u'0' && u <= u'9') mask |= uint64_t(1) << (26 + u - u'0');
    else mask |= uint64_t(1) << 36;
  }
  return mask;
}

// Only characters up to the blank: every type is listed.
bool IsBlankText(const QString& Text) {
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() <= 32; });
}

}  // namespace

// --- the matcher ----------------------------------------------------------------------------

TSearchTypeMatcher::TSearchTypeMatcher() : FRefs(std::make_unique<TModuleTypeRefs>()) {}
// Defined here because the header only forward-declares TModuleTypeRefs, and unique_ptr needs the
// complete type to delete it.
TSearchTypeMatcher::~TSearchTypeMatcher() = default;

void TSearchTypeMatcher::SetTypeRefs(std::unique_ptr<TModuleTypeRefs> Refs) {
  // A null list becomes an empty one, so FRefs can be dereferenced everywhere without a check.
  FRefs = Refs ? std::move(Refs) : std::make_unique<TModuleTypeRefs>();
  const int count = FRefs->Count();
  // FLowerNames and FMasks run parallel to the references: they are indexed by reference index,
  // not by row, and must be rebuilt together.
  FLowerNames.clear();
  FLowerNames.reserve(size_t(count));
  FMasks.clear();
  FMasks.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    FLowerNames.push_back(FRefs->Items(i)->TypeName().toLower());
    FMasks.push_back(CharMask(FLowerNames.back()));
  }
  FSorted.resize(size_t(count));
  // Only indexes are sorted. The references stay where they are, so the indexes into the two
  // tables above remain valid.
  std::iota(FSorted.begin(), FSorted.end(), 0);
  // Without regard to case; equal names keep the order they were loaded in.
  std::stable_sort(FSorted.begin(), FSorted.end(), [this](int A, int B) {
    return CompareText(FRefs->Items(A)->TypeName(), FRefs->Items(B)->TypeName()) < 0;
  });
  // Back to the unfiltered state: a filter left from the former references must not narrow the new
  // ones.
  FMatches = FSorted;
  FFilter.clear();
  FAll = true;
}

void TSearchTypeMatcher::Update(const QString& Text) {
  if (IsBlankText(Text)) {
    // With FAll set, FMatches already equals FSorted and the copy is spared.
    if (!FAll) FMatches = FSorted;
    FAll = true;
    FFilter.clear();
    return;
  }
  // Not trimmed: a blank beside other characters is searched for too. Going from "li" to "list" or
  // "tli" scans only the present matches, as both contain "li"; going back from "list" to "lis"
  // starts again from all references.
  const QString filter = Text.toLower();
  // A longer text can only match what the shorter one matched.
  const std::vector<int>& from = !FAll && filter.contains(FFilter) ? FMatches : FSorted;
  const uint64_t mask = CharMask(filter);
  // Gathered apart, because the loop may be reading FMatches itself.
  std::vector<int> matches;
  matches.reserve(from.size());
  // For "ab", "tbutton" is refused by its mask, having no 'a'; "bar" passes the mask and is
  // refused by the text search.
  for (int index : from)
    if ((FMasks[size_t(index)] & mask) == mask && FLowerNames[size_t(index)].contains(filter)) matches.push_back(index);
  FMatches = std::move(matches);
  FFilter = filter;
  FAll = false;
}

TModuleTypeRef* TSearchTypeMatcher::Match(int Index) const {
  // Callers rely on this check: an invalid model index has row -1 and so yields no reference.
  if (Index < 0 || Index >= MatchCount()) return nullptr;
  return FRefs->Items(FMatches[size_t(Index)]);
}

QString TSearchTypeMatcher::MatchName(int Index) const {
  const TModuleTypeRef* ref = Match(Index);
  return ref ? ref->TypeName() : QString();
}

// --- the model and the delegate -------------------------------------------------------------

TSearchTypeModel::TSearchTypeModel(const TSearchTypeMatcher& Matcher, QObject* Parent)
    : QAbstractListModel(Parent), FMatcher(Matcher) {}

// A flat list: a valid parent is a row, and rows have no children.
int TSearchTypeModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : FMatcher.MatchCount(); }

QVariant TSearchTypeModel::data(const QModelIndex& Index, int Role) const {
  const TModuleTypeRef* ref = FMatcher.Match(Index.row());
  if (!ref) return {};
  if (Role == Qt::DisplayRole) return ref->TypeName();
  if (Role == ModuleRole) return ref->ModuleName();
  return {};
}

void TSearchTypeModel::Reset() {
  // Makes attached views read the rows again; it also clears their selection and current row,
  // whose numbers would now mean other types.
  beginResetModel();
  endResetModel();
}

int TSearchTypeDelegate::RowHeight(const QFont& Font) { return QFontMetrics(Font).height() + 2; }

QSize TSearchTypeDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  Q_UNUSED(Index);
  return QSize(Option.rect.width(), RowHeight(Option.font));
}

void TSearchTypeDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  // The view paints its rows with the same painter, so pen and font changes must not leak into the
  // next row.
  Painter->save();
  const bool selected = Option.state & QStyle::State_Selected;
  const QPalette& palette = Option.palette;
  const QRect r = Option.rect;
  Painter->fillRect(r, selected ? palette.highlight() : palette.base());
  Painter->setFont(Option.font);
  const QString name = Index.data(Qt::DisplayRole).toString();
  const QString module = Index.data(TSearchTypeModel::ModuleRole).toString();
  const QFontMetrics metrics(Option.font);
  Painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
  const int nameLeft = r.left() + 2;
  Painter->drawText(QRect(nameLeft, r.top(), r.width() - 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
  if (!module.isEmpty()) {
    // With the row at 0, 300 wide, and a name of 50 pixels, the module starts at 2 + 50 + 8 = 60
    // and gets 299 - 60 = 239 pixels. A name that fills the row leaves a width of 0, not a
    // negative one.
    const int moduleLeft = nameLeft + metrics.horizontalAdvance(name) + 8;
    Painter->setPen(ColorToQColor(TKyxStyle::MapSystemColor(SearchTypeModuleColor)));
    Painter->drawText(QRect(moduleLeft, r.top(), std::max(0, r.right() - moduleLeft), r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, module);
  }
  if (Option.state & QStyle::State_HasFocus) {
    QPen pen(selected ? palette.highlightedText().color() : palette.text().color());
    pen.setStyle(Qt::DotLine);
    Painter->setPen(pen);
    // A one-pixel outline covers one pixel more than its rectangle each way, so the rectangle is
    // shrunk to stay inside the row.
    Painter->drawRect(r.adjusted(0, 0, -1, -1));
  }
  Painter->restore();
}

// --- the dialog -----------------------------------------------------------------------------

TSearchTypeForm::TSearchTypeForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("SearchTypeForm"));
  setWindowTitle(QStringLiteral("Open Module containing Type"));
  FTypeLabel = new QLabel(QStringLiteral("&Type name"), this);
  FTypeEdit = new QLineEdit(this);
  FTypeEdit->setObjectName(QStringLiteral("TypeEdit"));
  FTypeLabel->setBuddy(FTypeEdit);
  FListBox = new QListView(this);
  FListBox->setObjectName(QStringLiteral("ListBox"));
  // Lets the view measure one row for all; this holds because sizeHint's height depends on the
  // font alone.
  FListBox->setUniformItemSizes(true);
  FListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  FListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FModel = new TSearchTypeModel(FMatcher, this);
  FListBox->setModel(FModel);
  FListBox->setItemDelegate(new TSearchTypeDelegate(FListBox));
  FOkButton = new QPushButton(QStringLiteral("OK"), this);
  FOkButton->setDefault(true);
  FCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(FOkButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(FCancelButton, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FTypeLabel);
  layout->addWidget(FTypeEdit);
  layout->addWidget(FListBox, 1);
  layout->addWidget(buttons);

  connect(FTypeEdit, &QLineEdit::textChanged, this, GuardedSlot([this] { UpdateMatches(); }));
  connect(FListBox, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] {
            // Checked here so that a double click without a selection does nothing, instead of
            // raising the error of CheckCanClose.
            if (SelectedTypeRef()) done(mrOk);
          }));
  FTypeEdit->installEventFilter(this);
  // The default size applies only when GetFormState reports failure.
  if (!FormStateStore().GetFormState(this)) resize(520, 420);
}

// The edit is a child, deleted later by the base class's destructor, so the filter is removed
// while this class's eventFilter still exists.
TSearchTypeForm::~TSearchTypeForm() { FTypeEdit->removeEventFilter(this); }

bool TSearchTypeForm::Execute(TSourceLanguageKind Language) {
  TSearchTypeForm form;
  form.Init();
  form.SetLanguage(Language);
  if (form.exec() != mrOk) return false;
  // Returns nothing: Execute yields true after OK even when the module could not be opened.
  form.OpenSelectedModule();
  return true;
}

void TSearchTypeForm::SetLanguage(TSourceLanguageKind Language) {
  FLanguage = Language == lanUndefined ? lanPascal : Language;
  auto refs = std::make_unique<TModuleTypeRefs>();
  if (KnownModulesCache) KnownModulesCache->LoadTypeRefs(FLanguage, ClassKinds, *refs);
  FMatcher.SetTypeRefs(std::move(refs));
  // SetTypeRefs has made every reference a match, so text already in the edit must be applied
  // again.
  UpdateMatches();
}

void TSearchTypeForm::UpdateMatches() {
  FMatcher.Update(FTypeEdit->text());
  FModel->Reset();
}

TModuleTypeRef* TSearchTypeForm::SelectedTypeRef() const {
  // A selected row number is a position in the current matches; it stays meaningful because each
  // new filtering resets the model and with it the selection.
  const QModelIndexList rows = FListBox->selectionModel()->selectedRows();
  if (rows.isEmpty()) return nullptr;
  return FMatcher.Match(rows.constFirst().row());
}

void TSearchTypeForm::SelectRow(int Row) {
  if (Row < 0 || Row >= FModel->rowCount()) return;
  const QModelIndex index = FModel->index(Row);
  FListBox->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  FListBox->scrollTo(index);
}

bool TSearchTypeForm::EditKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  // Other modifier bits, such as the keypad's, are dropped so that Ctrl+End on the keypad counts
  // too.
  const Qt::KeyboardModifiers mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool last = Key == Qt::Key_End && mods == Qt::ControlModifier;
  // End without Ctrl stays with the edit, where it moves the cursor.
  if (!last && Key != Qt::Key_Up && Key != Qt::Key_Down && Key != Qt::Key_F4) return false;
  if (!FListBox->isVisible() || !FListBox->isEnabled()) return false;
  FListBox->setFocus(Qt::OtherFocusReason);
  // A selection already there is kept. As the key is consumed, the first Down selects row 0 and
  // does not move on to row 1.
  if (!SelectedTypeRef() && FModel->rowCount() > 0) SelectRow(last ? FModel->rowCount() - 1 : 0);
  return true;
}

bool TSearchTypeForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FTypeEdit && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    bool consumed = false;
    GuardedCall([&] { consumed = EditKeyDown(key->key(), key->modifiers()); });
    if (consumed) return true;
  }
  return TFormEx::eventFilter(Watched, Event);
}

void TSearchTypeForm::CheckCanClose() {
  if (!SelectedTypeRef()) throw EKvToolsException(QStringLiteral("No module selected to open"));
}

void TSearchTypeForm::done(int Result) {
  if (Result == mrOk) {
    // Stays false when CheckCanClose raises, and the dialog then remains open.
    bool canClose = false;
    GuardedCall([&] {
      CheckCanClose();
      canClose = true;
    });
    if (!canClose) return;
  }
  // A maximized or minimized window is not saved, so the stored state describes the normal window.
  // Cancel saves it too.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  TFormEx::done(Result);
}

void TSearchTypeForm::OpenSelectedModule() {
  const TModuleTypeRef* ref = SelectedTypeRef();
  if (!ref || ref->ModuleName().isEmpty() || !FileExistsEx(ref->ModuleName())) return;
  const QString fileName = ref->ModuleName();
  const QString typeName = ref->TypeName();
  TTopModuleTracker* tracker = TopModuleTracker();
  TKyxModuleLink* link = tracker ? tracker->ModuleLink() : nullptr;
  if (!link) return;
  TEditorInterface* editor = link->EditorInterface();
  if (!editor) return;
  if (editor->ModuleName().compare(fileName, Qt::CaseInsensitive) != 0) {
    editor->OpenModule(fileName);
    // Opening a module can change the current link, so link and editor are fetched anew and not
    // reused.
    link = TopModuleTracker() ? TopModuleTracker()->ModuleLink() : nullptr;
    if (!link) return;
    editor = link->EditorInterface();
  }
  // Must come before the module's items are read, as the line numbers used below come from them.
  link->ForceSynchronization();
  if (!link->IsSynchronized() || !editor) return;
  TModuleItem* module = link->GetModule();
  int typeIndex = -1;
  // The type is looked up again by name, since the position comes from the module itself. If it is
  // not found, the module stays open unscrolled.
  if (!module || !module->FindRefTypeName(typeName, ClassKinds, typeIndex)) return;
  TCodeItem* type = module->TypeItems(typeIndex);
  // ItemStartPos 3 gives column 2; a position of 0 would give -1 and is raised to 0.
  editor->SetScrollPos(std::max(type->StartLine(), 0), type->LineNr(), std::max(type->ItemStartPos() - 1, 0));
}

}  // namespace kyx
