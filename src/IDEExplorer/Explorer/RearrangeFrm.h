// The "Rearrange Code" dialog: for one class-like type the member declarations (the
// interface list) and the method implementations (the implementation list), or for a module
// the routines of its interface and of its implementation section, in two lists the user puts
// in order by dragging, by the move commands or by one of the sorts. It answers the two orders
// and what to rewrite; the Pascal module editor does the rewriting.
//
// Each list is a flat list view over the code items in node order. Moving, sorting and
// dropping in a list checks that list's box ("Rearrange interface", "Rearrange
// implementation"), so OK without a change rewrites nothing. The sorts are stable: members
// that compare equal (overloads of one name) keep their order. OK of a class-like type first
// checks that members with default visibility stay before all others, asking before their
// visibility would change.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/FormEx.h"
#include "Editing/DisplCache.h"
#include "Platform/Rtl/Classes.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace kyx {

class TActionList;
class TCodeItem;
class TCustomAction;
class TCustomImageList;
class TPopupActionBar;
class TToolBar;
class TToolButton;

// The code items of one list in node order.
class TRearrangeListModel : public QAbstractListModel {
  Q_OBJECT
public:
  // The state image of a row, drawn left of its kind image.
  static constexpr int StateImageRole = Qt::UserRole + 1;
  // The images of an item: its kind image and its state image (a null icon: none).
  using TImagesEvent = std::function<void(TCodeItem* Item, QIcon& Image, QIcon& StateImage)>;

  explicit TRearrangeListModel(QObject* Parent = nullptr);

  // Replaces the rows (the view loses its focused row).
  void SetItems(const std::vector<TCodeItem*>& Items);
  const std::vector<TCodeItem*>& Items() const { return FItems; }
  TCodeItem* Item(int Row) const;
  // Moves the row From to the position To (the row's index afterwards).
  void MoveRow(int From, int To);
  TImagesEvent OnGetImages;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& Indexes) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

private:
  std::vector<TCodeItem*> FItems;
};

// Draws a row: 2 pixels of margin, the state image when there is one, the kind image and the
// text; rows are 17 pixels high.
class TRearrangeItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};

// A list of the dialog: full-row selection, a right click focuses the row under the mouse,
// and dragging moves a row within the same list (the drop shows where it goes).
class TRearrangeListView : public QListView {
  Q_OBJECT
public:
  explicit TRearrangeListView(QWidget* Parent = nullptr);

  // Whether a drag from Source may drop on the row Target: only from this list, on a row, with
  // a focused row other than Target.
  bool CanDropOn(const QObject* Source, int Target) const;
  // Moves the focused row onto Target: after it when it came from above, else before it;
  // then OnDropped. False when the drop is not accepted.
  bool DropOn(const QObject* Source, int Target);
  // The focused row; -1 when none.
  int FocusedRow() const;
  std::function<void()> OnDropped;

protected:
  void startDrag(Qt::DropActions SupportedActions) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
};

class TKvRearrangeForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKvRearrangeForm(QWidget* AOwner = nullptr);
  ~TKvRearrangeForm() override;

  // Loads a list: Items become its handed-in order and its node order.
  void SetIntfItems(const TList& Items);
  void SetImplItems(const TList& Items);
  // Reads a list in node order into Items (cleared first).
  void GetIntfItems(TList& Items) const;
  void GetImplItems(TList& Items) const;
  // Back to the handed-in order, without checking the list's box.
  void RestoreIntfOrder();
  void RestoreImplOrder();
  // The three check boxes as options, with reUserOrder when the declarations were last ordered
  // by hand.
  TRearrangeOptions RearrangeOptions() const;
  TCodeItemKind ParentKind() const { return FParentKind; }
  void SetParentKind(TCodeItemKind Value) { FParentKind = Value; }
  // Whether the rows show visibility images (set before loading the lists).
  bool SupportsVisibility() const { return FSupportsVisibility; }
  void SetSupportsVisibility(bool Value) { FSupportsVisibility = Value; }
  // Shows the dialog modally; True when closed with OK.
  bool Execute();

  // The move commands on the focused row of a list; nothing at the ends or without one.
  void MoveItemUp(TRearrangeListView* List);
  void MoveItemDown(TRearrangeListView* List);
  // Sorts a list's rows with Compare (stable) and loads them as its node order.
  void SortItems(TRearrangeListView* List, const std::function<int(void*, void*)>& Compare);
  // The implementations in the order of their routines in the interface list; the others by
  // name.
  void SortImplementationOnInterface();
  // The default sorts of the drop-down buttons: by name for a module; Default class interface
  // and Default Class Implementation otherwise.
  void DefaultIntfSort();
  void DefaultImplSort();
  // Both default sorts, then OK.
  void DefaultClick();

  // Closing with OK of a class-like type: members with default visibility must come first;
  // each place where they do not asks whether to go on (Yes, No, Yes to All). False when the
  // user answered No.
  bool CheckDefaultVisibility();

  TRearrangeListView* IntfListView() const { return FIntfListView; }
  TRearrangeListView* ImplListView() const { return FImplListView; }
  TRearrangeListModel* IntfModel() const { return FIntfModel; }
  TRearrangeListModel* ImplModel() const { return FImplModel; }
  QCheckBox* InterfaceBox() const { return FInterfaceBox; }
  QCheckBox* ImplementationBox() const { return FImplementationBox; }
  QCheckBox* ReformatBox() const { return FReformatBox; }
  QPushButton* OKBtn() const { return FOKBtn; }
  QPushButton* DefaultBtn() const { return FDefaultBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }
  TToolBar* Toolbar1() const { return FToolbar1; }
  TToolBar* Toolbar2() const { return FToolbar2; }
  TToolButton* IntfDropDownItem() const { return FIntfDropDownItem; }
  TToolButton* ImplDropDownItem() const { return FImplDropDownItem; }
  TPopupActionBar* IntfPopup() const { return FIntfPopup; }
  TPopupActionBar* ImplPopup() const { return FImplPopup; }
  TActionList* MoveActions() const { return FMoveActions; }
  // The action of that name ("IntfMoveUpAction", ...); nullptr when there is none.
  TCustomAction* Action(const QString& Name) const;

  // Closing with OK runs the visibility check first (No keeps the dialog open); every close
  // stores the window's placement.
  void done(int Result) override;

protected:
  void InitImages() override;
  // The interface list takes the focus when it can, else the OK button.
  void DoShow() override;
  void RecalcToolbarSizes() override;

private:
  TCustomAction* NewAction(const char* Name, const QString& Caption, const QString& Hint, TShortCut ShortCut,
                           std::function<void()> Execute);
  TToolBar* NewToolBar(const char* Name, TCustomAction* Up, TCustomAction* Down, TToolButton*& DropDown,
                       TPopupActionBar* Popup, std::function<void()> DefaultSort);
  void BuildLayout();
  void LoadList(TRearrangeListView* List, const std::vector<TCodeItem*>& Items);
  void OrderChanged(TRearrangeListView* List);
  void UpdateMoveActions(TRearrangeListView* List);
  void MoveFocused(TRearrangeListView* List, int Delta);
  TRearrangeListModel* ModelOf(TRearrangeListView* List) const;
  QCheckBox* BoxOf(TRearrangeListView* List) const;
  void GetImages(TCodeItem* Item, QIcon& Image, QIcon& StateImage);
  // Ctrl+Up and Ctrl+Down go to the list that has the focus.
  void ShortCutPressed(TShortCut ShortCut, bool& Handled);
  bool IsClassLikeParent() const;

  std::vector<TCodeItem*> FOriginalIntf;
  std::vector<TCodeItem*> FOriginalImpl;
  TCustomImageList* FModelImages = nullptr;
  TCodeItemKind FParentKind = ckNone;
  bool FSupportsVisibility = false;
  // Whether the user last changed the declarations' order by hand (moved or dragged a row),
  // rather than by one of the sorts: then it is the user's own (reUserOrder).
  bool FIntfByHand = false;

  TRearrangeListView* FIntfListView = nullptr;
  TRearrangeListView* FImplListView = nullptr;
  TRearrangeListModel* FIntfModel = nullptr;
  TRearrangeListModel* FImplModel = nullptr;
  QCheckBox* FInterfaceBox = nullptr;
  QCheckBox* FImplementationBox = nullptr;
  QCheckBox* FReformatBox = nullptr;
  QPushButton* FOKBtn = nullptr;
  QPushButton* FDefaultBtn = nullptr;
  QPushButton* FCancelBtn = nullptr;
  QWidget* FPnlIntf = nullptr;
  QWidget* FPnlImpl = nullptr;
  QWidget* FPnlButtons = nullptr;
  TToolBar* FToolbar1 = nullptr;
  TToolBar* FToolbar2 = nullptr;
  TToolButton* FIntfDropDownItem = nullptr;
  TToolButton* FImplDropDownItem = nullptr;
  TPopupActionBar* FIntfPopup = nullptr;
  TPopupActionBar* FImplPopup = nullptr;
  TActionList* FMoveActions = nullptr;
  TCustomAction* FIntfMoveUpAction = nullptr;
  TCustomAction* FIntfMoveDownAction = nullptr;
  TCustomAction* FImplMoveUpAction = nullptr;
  TCustomAction* FImplMoveDownAction = nullptr;
};

// The sort procedure of the rearrange commands: shows the dialog for Parent with Intf and Impl
// and, on OK, replaces their contents by the new orders and sets Options from the check
// boxes. False, with the lists as they were, when cancelled.
bool RearrangeFormSortItems(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options);

}  // namespace kyx
