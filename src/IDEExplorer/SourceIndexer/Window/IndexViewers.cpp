/*
 * Shows search results as a two-level tree, files at the top and their matching lines below. The
 * viewer owns the entries; the model keeps just a file count and a flag per file and asks the
 * viewer for the rest by row number, so a file's row is its position among the entries. Lines are
 * fetched late, by InitChildren, when a file is expanded or stepped into. Additions and refreshes
 * run between BeginMatchUpdate and EndMatchUpdate, and the outermost End resets the model. The
 * delegate paints a row from CellText, StaticText and MatchBoxes.
 */
#include "IDEExplorer/SourceIndexer/Window/IndexViewers.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/SysUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <exception>

namespace kyx {

TColor IndexViewerFileColor = RGB(245, 248, 250);
// Pixels added to the text height of a row; read by UpdateNodeHeight, so a new value shows after
// the next rebuild or font change.
int IndexViewerLineSpace = 2;
TColor IndexViewerMatchHighlightColor = RGB(255, 239, 213);
TColor IndexViewerMatchHighlightPenColor = RGB(255, 215, 0);
TColor IndexViewerMatchLineColor = clWindow;
TColor IndexViewerSelMatchHighlightColor = RGB(0, 0, 139);

namespace {

// The gap left of the text. paint, sizeHint and MatchBoxes must use the same value, or the boxes
// drift away from the words.
constexpr int TextMargin = 2;

QColor StyleColor(TColor Color) { return ColorToQColor(TKyxStyle::MapSystemColor(Color)); }

}  // namespace

// Control characters such as tabs inside the line become one space each, so the length after
// trimming stays the same and the text can be measured and drawn as a single line.
QString IndexViewerShownLine(const QString& SourceLine) {
  QString shown = Trim(SourceLine);
  for (QChar& c : shown)
    if (c.unicode() < 32) c = u' ';
  return shown;
}

// --- the model ------------------------------------------------------------------------------

TIndexViewerModel::TIndexViewerModel(TSourceIndexerViewer* Viewer) : QAbstractItemModel(Viewer), FViewer(Viewer) {}

TIndexViewerModel::~TIndexViewerModel() = default;

QModelIndex TIndexViewerModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (Column != 0 || Row < 0) return {};
  if (!Parent.isValid()) return Row < FRootCount ? createIndex(Row, 0, quintptr(0)) : QModelIndex();
  if (Parent.internalId() != 0) return {};
  if (Row >= rowCount(Parent)) return {};
  return createIndex(Row, 0, quintptr(Parent.row()) + 1);
}

QModelIndex TIndexViewerModel::parent(const QModelIndex& Child) const {
  if (!Child.isValid() || Child.internalId() == 0) return {};
  return createIndex(int(Child.internalId() - 1), 0, quintptr(0));
}

int TIndexViewerModel::rowCount(const QModelIndex& Parent) const {
  if (!Parent.isValid()) return FRootCount;
  // A file reports no rows until InitChildren has run, even when its entry already holds matches;
  // the rows must first be announced to the view.
  if (Parent.internalId() != 0 || !ChildrenInitialized(Parent.row())) return 0;
  return FViewer->Matches(Parent.row())->Count();
}

int TIndexViewerModel::columnCount(const QModelIndex&) const { return 1; }

// A file not yet looked into claims to have children, so that the view offers to expand it. Once
// it is initialized the real count decides, and a file without matches loses its expander.
bool TIndexViewerModel::hasChildren(const QModelIndex& Parent) const {
  if (!Parent.isValid()) return FRootCount > 0;
  if (Parent.internalId() != 0) return false;
  return !ChildrenInitialized(Parent.row()) || rowCount(Parent) > 0;
}

bool TIndexViewerModel::canFetchMore(const QModelIndex& Parent) const {
  return Parent.isValid() && Parent.internalId() == 0 && !ChildrenInitialized(Parent.row());
}

void TIndexViewerModel::fetchMore(const QModelIndex& Parent) {
  if (canFetchMore(Parent)) InitChildren(Parent.row());
}

bool TIndexViewerModel::ChildrenInitialized(int FileRow) const {
  return FileRow >= 0 && size_t(FileRow) < FInitialized.size() && FInitialized[size_t(FileRow)] != 0;
}

// Brings in the lines of one file, once per model reset. It can be reached through fetchMore, the
// expanded signal and the node stepping for the same file, so a repeated call returns at once. The
// flag is set after a failure too, so an unreadable file is not tried again until SetRootCount
// clears the flags.
void TIndexViewerModel::InitChildren(int FileRow) {
  if (FileRow < 0 || FileRow >= FRootCount || ChildrenInitialized(FileRow)) return;
  TIndexerSearchMatches* entry = FViewer->Matches(FileRow);
  try {
    entry->CheckInitialized();
  } catch (const std::exception&) {
    // A file that cannot be read (gone, or no text) shows the lines found so far: none.
  }
  int count = 0;
  try {
    count = entry->Count();
  } catch (const std::exception&) {
    count = 0;
  }
  const QModelIndex parentIndex = index(FileRow, 0);
  // The entry is filled before the insertion is announced because beginInsertRows needs the final
  // count. The range is inclusive: 3 matches are rows 0 to 2.
  if (count > 0) beginInsertRows(parentIndex, 0, count - 1);
  // This makes rowCount jump from 0 to the full count, so it belongs between beginInsertRows and
  // endInsertRows.
  FInitialized[size_t(FileRow)] = 1;
  if (count > 0) endInsertRows();
  else Q_EMIT dataChanged(parentIndex, parentIndex);
}

QVariant TIndexViewerModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  switch (Role) {
    case Qt::DisplayRole:
      return FViewer->CellText(Index);
    case StaticTextRole:
      return FViewer->StaticText(Index);
    case Qt::ToolTipRole:
      // A file row gives its name and full path; a line row gives the match's source text, or
      // nothing when no match is found for the index.
      if (Index.internalId() == 0) {
        const QString file = FViewer->Matches(Index.row())->FileName();
        return QFileInfo(file).fileName() + QStringLiteral(" in\n") + file;
      }
      if (TIdentifierSearchMatch* match = FViewer->MatchOf(Index)) return match->Source();
      return {};
    default:
      return {};
  }
}

Qt::ItemFlags TIndexViewerModel::flags(const QModelIndex& Index) const {
  return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Resets the whole model, which makes earlier indexes invalid, clears the view's selection and
// forgets which files were initialized. A negative Count leaves the flag list empty.
void TIndexViewerModel::SetRootCount(int Count) {
  beginResetModel();
  FRootCount = Count;
  FInitialized.assign(size_t(std::max(Count, 0)), 0);
  endResetModel();
}

// --- the delegate ---------------------------------------------------------------------------

TIndexViewerDelegate::TIndexViewerDelegate(TSourceIndexerViewer* Viewer) : QStyledItemDelegate(Viewer), FViewer(Viewer) {}

// The width covers both parts of the text and the margin on either side, so that long lines can be
// reached by scrolling.
QSize TIndexViewerDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  const QFontMetrics metrics(Option.font);
  const QString text = FViewer->CellText(Index) + FViewer->StaticText(Index);
  return QSize(metrics.horizontalAdvance(text) + 2 * TextMargin, FViewer->NodeHeight());
}

void TIndexViewerDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  Painter->save();
  // Paints from back to front: background, match boxes, then the two texts. The boxes are filled,
  // so drawing them later would cover the words.
  const bool fileRow = TSourceIndexerViewer::IsFileNode(Index);
  const bool selected = Option.state.testFlag(QStyle::State_Selected);
  const QRect rect = Option.rect;
  if (selected)
    Painter->fillRect(rect, Option.palette.brush(Option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                                             : QPalette::Inactive,
                                                 QPalette::Highlight));
  else
    Painter->fillRect(rect, StyleColor(fileRow ? clInfoBk : clWindow));

  const QFontMetrics metrics(Option.font);
  Painter->setFont(Option.font);
  const QString cell = FViewer->CellText(Index);
  const QString staticText = FViewer->StaticText(Index);
  const QColor textColor = selected ? Option.palette.color(QPalette::HighlightedText) : StyleColor(clWindowText);

  // A selected row gets no boxes; its text is in the highlight colour, which is meant for the
  // selection background.
  if (!fileRow && !selected) {
    QColor pen = ColorToQColor(IndexViewerMatchHighlightPenColor);
    QColor fill = ColorToQColor(IndexViewerMatchHighlightColor);
    // With a style active the two fixed colours give way to those of the palette.
    if (TKyxStyle::IsStyled()) {
      fill = Option.palette.color(QPalette::Active, QPalette::Highlight);
      pen = Option.palette.color(QPalette::Active, QPalette::Dark);
    }
    Painter->setPen(pen);
    Painter->setBrush(fill);
    // drawRect with a thin pen covers one pixel more than the rectangle's width and height, so
    // both are reduced by one to stay inside the row.
    for (const QRect& box : FViewer->MatchBoxes(Index, rect, metrics)) Painter->drawRect(box.adjusted(0, 0, -1, -1));
  }

  const int x = rect.left() + TextMargin;
  // Centres the text vertically: in a row 18 high with a font height of 14 and an ascent of 11,
  // the baseline is 2 + 11 = 13 below the top.
  const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
  Painter->setPen(textColor);
  Painter->drawText(x, baseline, cell);
  QColor quiet = textColor;
  // Only the path part of an unselected file row is grey; the text of a line row keeps the normal
  // colour.
  if (!selected) quiet = fileRow ? QColor(96, 96, 96) : textColor;
  Painter->setPen(quiet);
  Painter->drawText(x + metrics.horizontalAdvance(cell), baseline, staticText);
  Painter->restore();
}

// --- the viewer -----------------------------------------------------------------------------

TSourceIndexerViewer::TSourceIndexerViewer(QWidget* Parent) : QTreeView(Parent), FModel(new TIndexViewerModel(this)) {
  setObjectName(QStringLiteral("SourceIndexerViewer"));
  setModel(FModel);
  setItemDelegate(new TIndexViewerDelegate(this));
  setHeaderHidden(true);
  setIndentation(12);
  // Allowed because sizeHint gives the same NodeHeight for every row; the view then measures one
  // row instead of all.
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // mouseDoubleClickEvent toggles file rows itself, so the built-in toggle must stay off.
  setExpandsOnDoubleClick(false);
  setAllColumnsShowFocus(true);
  setMouseTracking(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  UpdateNodeHeight();
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& Index) {
    if (IsFileNode(Index)) FModel->InitChildren(Index.row());
  });
}

TSourceIndexerViewer::~TSourceIndexerViewer() = default;

void TSourceIndexerViewer::BeginMatchUpdate() { ++FMatchUpdating; }

// Calls may be nested, and the tree is rebuilt when the count is back at 0; the AutoCaptureFocus
// of that last call is the one that counts. An End without a Begin does not push the count below
// 0, but still rebuilds.
void TSourceIndexerViewer::EndMatchUpdate(bool AutoCaptureFocus) {
  if (FMatchUpdating > 0) --FMatchUpdating;
  if (FMatchUpdating == 0) RebuildTree(AutoCaptureFocus);
}

// Resets the model to the present entries and selects the first file. With one or two files they
// are expanded at once, which also fetches their lines; with more, the lines wait until they are
// asked for.
void TSourceIndexerViewer::RebuildTree(bool AutoCaptureFocus) {
  FModel->SetRootCount(0);
  UpdateNodeHeight();
  FModel->SetRootCount(MatchCount());
  if (FModel->RootCount() > 0 && !SelectedNode().isValid()) {
    SelectNode(FModel->index(0, 0));
    if (FModel->RootCount() <= 2)
      for (int i = 0; i < FModel->RootCount(); ++i) expand(FModel->index(i, 0));
  }
  if (AutoCaptureFocus) setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

void TSourceIndexerViewer::AddMatch(std::unique_ptr<TIndexerSearchMatches> Entry) {
  BeginMatchUpdate();
  FMatches.push_back(std::move(Entry));
  EndMatchUpdate();
}

void TSourceIndexerViewer::AddMatches(std::vector<std::unique_ptr<TIndexerSearchMatches>> Entries) {
  BeginMatchUpdate();
  // Into an empty list the whole vector is moved; otherwise the new entries go behind the old
  // ones, whose rows keep their numbers.
  if (FMatches.empty())
    FMatches = std::move(Entries);
  else
    for (auto& entry : Entries) FMatches.push_back(std::move(entry));
  EndMatchUpdate();
}

// Keeps the files but drops their matches and gives them the new search settings. The closing
// rebuild clears the model's flags, so the lines of a file are fetched again under these settings
// when it is next opened.
void TSourceIndexerViewer::RefreshMatches(const QString& SearchText, TIdentifierMatchMode Mode, bool CaseSensitive,
                                          TSourceLanguageKind Language) {
  BeginMatchUpdate();
  for (auto& entry : FMatches) {
    entry->Clear();
    entry->SetSearchText(SearchText);
    entry->SetMatchMode(Mode);
    entry->SetCaseSensitive(CaseSensitive);
    entry->SetLanguage(Language);
  }
  EndMatchUpdate();
}

void TSourceIndexerViewer::ClearMatches() {
  // The rows go before the entries, so that the view holds no index to an entry already destroyed.
  FModel->SetRootCount(0);
  FMatches.clear();
  viewport()->update();
}

TIndexerSearchMatches* TSourceIndexerViewer::EntryOf(const QModelIndex& Index) const {
  if (!IsFileNode(Index) || Index.row() >= MatchCount()) return nullptr;
  return Matches(Index.row());
}

// Null for a file row, for a file whose lines are not initialized and for a row past the last
// match; callers have to test the result.
TIdentifierSearchMatch* TSourceIndexerViewer::MatchOf(const QModelIndex& Index) const {
  if (!IsLineNode(Index)) return nullptr;
  const int file = Index.parent().row();
  if (file >= MatchCount() || !FModel->ChildrenInitialized(file)) return nullptr;
  TIndexerSearchMatches* entry = Matches(file);
  if (Index.row() >= entry->Count()) return nullptr;
  return entry->Items(Index.row());
}

QModelIndex TSourceIndexerViewer::SelectedNode() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? QModelIndex() : rows.first();
}

void TSourceIndexerViewer::SelectNode(const QModelIndex& Index) {
  if (!Index.isValid()) return;
  selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Steps through the tree in reading order, whether or not the files are expanded, and fetches a
// file's lines on entering it. An invalid index leads to the first file. After the last line of
// the last file index() is asked for a row past the end, and its invalid result marks the end.
QModelIndex TSourceIndexerViewer::NextNode(const QModelIndex& Index) const {
  if (!Index.isValid()) return FModel->index(0, 0);
  if (IsFileNode(Index)) {
    FModel->InitChildren(Index.row());
    if (FModel->rowCount(Index) > 0) return FModel->index(0, 0, Index);
    return FModel->index(Index.row() + 1, 0);
  }
  const QModelIndex parentIndex = Index.parent();
  if (Index.row() + 1 < FModel->rowCount(parentIndex)) return FModel->index(Index.row() + 1, 0, parentIndex);
  return FModel->index(parentIndex.row() + 1, 0);
}

// The reverse of NextNode: from a file it goes to the last line of the file before, fetching those
// lines first, or to that file itself when it has none. The first file has no predecessor.
QModelIndex TSourceIndexerViewer::PreviousNode(const QModelIndex& Index) const {
  if (!Index.isValid()) return {};
  if (IsLineNode(Index)) {
    if (Index.row() > 0) return FModel->index(Index.row() - 1, 0, Index.parent());
    return Index.parent();
  }
  if (Index.row() == 0) return {};
  const QModelIndex before = FModel->index(Index.row() - 1, 0);
  FModel->InitChildren(before.row());
  const int children = FModel->rowCount(before);
  return children > 0 ? FModel->index(children - 1, 0, before) : before;
}

void TSourceIndexerViewer::SetEmptyText(const QString& Value) {
  if (FEmptyText == Value) return;
  FEmptyText = Value;
  viewport()->update();
}

void TSourceIndexerViewer::CollapseAllNodes() {
  const QModelIndex selected = SelectedNode();
  if (IsLineNode(selected)) {
    // The selected line is about to be hidden, so the selection moves to its file. This comes
    // before collapseAll because selecting a file can expand it through currentChanged.
    SelectNode(selected.parent());
    setFocus(Qt::OtherFocusReason);
  }
  collapseAll();
}

void TSourceIndexerViewer::ExpandAllNodes() {
  // expandAll does not fetch missing rows, so the lines of every file are brought in first. With
  // many files this can take a while.
  for (int i = 0; i < FModel->RootCount(); ++i) FModel->InitChildren(i);
  expandAll();
}

// The first part of a row's text. For a match it is the line number counted from 1, padded to five
// places, with the number of hits when there are several: LineNumber() 41 with 3 columns gives
// "42", three blanks, another blank and "[3]".
QString TSourceIndexerViewer::CellText(const QModelIndex& Index) const {
  if (TIndexerSearchMatches* entry = EntryOf(Index)) return QFileInfo(entry->FileName()).fileName();
  if (TIdentifierSearchMatch* match = MatchOf(Index)) {
    const int line = match->LineNumber() + 1;
    if (match->ColumnCount() >= 2) return QString::asprintf("%-5d [%d]", line, match->ColumnCount());
    return QString::asprintf("%-5d", line);
  }
  return {};
}

// The second part of the text, drawn right after CellText. MatchBoxes adds the width of the
// leading blank of a line row, so the two must change together.
QString TSourceIndexerViewer::StaticText(const QModelIndex& Index) const {
  if (TIndexerSearchMatches* entry = EntryOf(Index)) return QStringLiteral(" in ") + entry->FileName();
  if (TIdentifierSearchMatch* match = MatchOf(Index)) return u' ' + IndexViewerShownLine(match->SourceLine());
  return {};
}

// Measures with the widget's own font and the row's place on screen; the delegate passes its own
// rectangle and metrics to the other overload instead.
QVector<QRect> TSourceIndexerViewer::MatchBoxes(const QModelIndex& Index) const {
  return MatchBoxes(Index, visualRect(Index), QFontMetrics(font()));
}

QVector<QRect> TSourceIndexerViewer::MatchBoxes(const QModelIndex& Index, const QRect& RowRect,
                                                const QFontMetrics& Metrics) const {
  QVector<QRect> boxes;
  TIdentifierSearchMatch* match = MatchOf(Index);
  if (!match) return boxes;
  const QString shown = IndexViewerShownLine(match->SourceLine());
  const int offset = match->SourceLine().length() - shown.length();
  const int searchLength = Matches(Index.parent().row())->SearchText().length();
  const int textLeft = RowRect.left() + TextMargin + Metrics.horizontalAdvance(CellText(Index)) +
                       Metrics.horizontalAdvance(QStringLiteral(" "));
  for (int i = 0; i < match->ColumnCount(); ++i) {
    const int position = match->Columns(i) - offset;
    if (position < 0 || position >= shown.length()) break;
    // A hit that runs past the end of the shown line is cut off: a search text of 5 at position 8
    // of a line of 10 gets a box over 2 characters.
    const int length = std::min(searchLength, int(shown.length()) - position);
    const int left = textLeft + Metrics.horizontalAdvance(shown.left(position));
    const int width = Metrics.horizontalAdvance(shown.mid(position, length));
    // The box reaches 2 pixels beyond the word on both sides.
    boxes.append(QRect(left - 2, RowRect.top(), width + 4, RowRect.height()));
  }
  return boxes;
}

void TSourceIndexerViewer::UpdateNodeHeight() {
  const QFontMetrics metrics(font());
  // The sample has a tall capital and letters with descenders, so its bounds stand for a full line
  // of text.
  FNodeHeight = metrics.boundingRect(QStringLiteral("Wyg")).height() + IndexViewerLineSpace;
}

void TSourceIndexerViewer::paintEvent(QPaintEvent* Event) {
  // The base class paints first, so that the hint for an empty tree lies on top of the background.
  QTreeView::paintEvent(Event);
  if (FModel->RootCount() > 0 || FEmptyText.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(viewport()->rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, FEmptyText);
}

void TSourceIndexerViewer::mousePressEvent(QMouseEvent* Event) {
  // The base class handles the press first, so the selection is already up to date when
  // OnNodeClick runs.
  QTreeView::mousePressEvent(Event);
  if (Event->button() != Qt::LeftButton) return;
  const QModelIndex hit = indexAt(Event->position().toPoint());
  if (hit.isValid() && OnNodeClick) OnNodeClick(hit);
}

void TSourceIndexerViewer::mouseDoubleClickEvent(QMouseEvent* Event) {
  const QModelIndex hit = indexAt(Event->position().toPoint());
  if (Event->button() == Qt::LeftButton && IsFileNode(hit)) {
    setExpanded(hit, !isExpanded(hit));
    // A double click on a file only toggles it; OnNodeDblClick is called for line rows alone.
    return;
  }
  QTreeView::mouseDoubleClickEvent(Event);
  if (Event->button() == Qt::LeftButton && hit.isValid() && OnNodeDblClick) OnNodeDblClick(hit, Event->modifiers());
}

void TSourceIndexerViewer::keyPressEvent(QKeyEvent* Event) {
  // OnKey sees the key first, and True from it keeps the tree's own navigation from acting on it.
  if (OnKey && OnKey(Event)) return;
  QTreeView::keyPressEvent(Event);
}

void TSourceIndexerViewer::changeEvent(QEvent* Event) {
  QTreeView::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) {
    UpdateNodeHeight();
    // The row heights come from FNodeHeight, so the rows must be laid out again after it changes.
    scheduleDelayedItemsLayout();
  }
}

void TSourceIndexerViewer::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
  QTreeView::currentChanged(Current, Previous);
  // Expanding emits the signal connected in the constructor, so with FAutoExpand merely moving
  // onto a file also fetches its lines.
  if (FAutoExpand && IsFileNode(Current)) expand(Current);
}

}  // namespace kyx
