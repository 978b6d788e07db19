// The result tree of one source indexer tab: files at the first level, their matching lines
// at the second. Only the files are made when a result is shown (thousands of them at once);
// the lines of a file are searched when its entry is expanded, through the host services.
// A line row marks each match behind its text.
#pragma once

#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"
#include "Platform/Vcl/Graphics.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QModelIndex>
#include <QRect>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;

namespace kyx {

// The viewer settings, process-wide. Only the line space and the two match highlight colours
// change the drawing; the others are stored and loaded only.
extern TColor IndexViewerFileColor;
extern int IndexViewerLineSpace;
extern TColor IndexViewerMatchHighlightColor;
extern TColor IndexViewerMatchHighlightPenColor;
extern TColor IndexViewerMatchLineColor;
extern TColor IndexViewerSelMatchHighlightColor;

class TSourceIndexerViewer;

// The tree's items over the viewer's file entries.
class TIndexViewerModel : public QAbstractItemModel {
  Q_OBJECT
public:
  // The text drawn after the cell text (" in " and the path of a file; a blank and the
  // source line of a match line).
  static constexpr int StaticTextRole = Qt::UserRole + 1;

  explicit TIndexViewerModel(TSourceIndexerViewer* Viewer);
  ~TIndexViewerModel() override;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  bool hasChildren(const QModelIndex& Parent = {}) const override;
  bool canFetchMore(const QModelIndex& Parent) const override;
  void fetchMore(const QModelIndex& Parent) override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

  // The roots become Count file entries; no file is searched yet.
  void SetRootCount(int Count);
  int RootCount() const { return FRootCount; }
  // Searches the file of a first-level row (once) and adds one child per match line.
  void InitChildren(int FileRow);
  bool ChildrenInitialized(int FileRow) const;

private:
  TSourceIndexerViewer* FViewer;
  int FRootCount = 0;
  std::vector<uint8_t> FInitialized;  // per root: its lines were searched
};

class TSourceIndexerViewer : public QTreeView {
  Q_OBJECT
public:
  explicit TSourceIndexerViewer(QWidget* Parent = nullptr);
  ~TSourceIndexerViewer() override;

  // Nested updates: when the outermost ends, the roots are made again (one per entry), the
  // row height is recomputed; the first root is selected and focused when none is, and with
  // at most 2 roots each root is expanded. AutoCaptureFocus: the tree takes the focus.
  void BeginMatchUpdate();
  void EndMatchUpdate(bool AutoCaptureFocus = false);
  // Adds a file entry (owned), within an update of its own.
  void AddMatch(std::unique_ptr<TIndexerSearchMatches> Entry);
  void AddMatches(std::vector<std::unique_ptr<TIndexerSearchMatches>> Entries);
  // Clears each entry and gives it new search settings; then the tree is made again.
  void RefreshMatches(const QString& SearchText, TIdentifierMatchMode Mode, bool CaseSensitive,
                      TSourceLanguageKind Language);
  // No entries, no rows.
  void ClearMatches();

  int MatchCount() const { return static_cast<int>(FMatches.size()); }
  TIndexerSearchMatches* Matches(int Index) const { return FMatches[static_cast<size_t>(Index)].get(); }
  TIndexViewerModel* Model() const { return FModel; }

  // The entry of a first-level row, the match line of a second-level row (else nullptr).
  TIndexerSearchMatches* EntryOf(const QModelIndex& Index) const;
  TIdentifierSearchMatch* MatchOf(const QModelIndex& Index) const;
  static bool IsFileNode(const QModelIndex& Index) { return Index.isValid() && !Index.parent().isValid(); }
  static bool IsLineNode(const QModelIndex& Index) { return Index.isValid() && Index.parent().isValid(); }

  // The selected row (invalid when none).
  QModelIndex SelectedNode() const;
  void SelectNode(const QModelIndex& Index);
  // The row before or after Index in the order of the shown tree, the children of a file
  // counted whether it is expanded or not (they are searched when reached).
  QModelIndex NextNode(const QModelIndex& Index) const;
  QModelIndex PreviousNode(const QModelIndex& Index) const;

  // Automatic expansion of a file when it becomes the current row.
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool Value) { FAutoExpand = Value; }
  // The text shown, centred and word-wrapped, while the tree is empty.
  const QString& EmptyText() const { return FEmptyText; }
  void SetEmptyText(const QString& Value);
  // Collapse all: a selected line passes the selection and the focus to its file first.
  void CollapseAllNodes();
  void ExpandAllNodes();

  // The rows' height: the text height of "Wyg" plus the line space.
  int NodeHeight() const { return FNodeHeight; }
  // The cell text (file name or line number) and the static text of a row.
  QString CellText(const QModelIndex& Index) const;
  QString StaticText(const QModelIndex& Index) const;
  // The marked boxes of a line row in viewport coordinates (already widened by 2 pixels on
  // each side); empty for a file row.
  QVector<QRect> MatchBoxes(const QModelIndex& Index) const;
  // The same within a given row rectangle.
  QVector<QRect> MatchBoxes(const QModelIndex& Index, const QRect& RowRect, const QFontMetrics& Metrics) const;

  // A click on a row, a double click (with the modifiers held), Space and Enter on a row, and
  // a letter, digit or underscore typed into the tree.
  std::function<void(const QModelIndex& Index)> OnNodeClick;
  std::function<void(const QModelIndex& Index, Qt::KeyboardModifiers Modifiers)> OnNodeDblClick;
  std::function<bool(QKeyEvent* Event)> OnKey;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;

private:
  friend class TIndexViewerModel;
  void UpdateNodeHeight();
  void RebuildTree(bool AutoCaptureFocus);

  std::vector<std::unique_ptr<TIndexerSearchMatches>> FMatches;
  TIndexViewerModel* FModel;
  int FMatchUpdating = 0;
  bool FAutoExpand = false;
  int FNodeHeight = 16;
  QString FEmptyText;
};

// Draws a row: the cell text, the static text in a quieter colour, and, on a line row that is
// not selected, the match boxes behind the static text.
class TIndexViewerDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TIndexViewerDelegate(TSourceIndexerViewer* Viewer);
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
  TSourceIndexerViewer* FViewer;
};

// The static text of a line: the trimmed source line with every control character a blank.
QString IndexViewerShownLine(const QString& SourceLine);

}  // namespace kyx
