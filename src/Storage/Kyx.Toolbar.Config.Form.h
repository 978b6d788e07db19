// The dialog in which the user composes a tool bar: buttons move between the available list
// and the current list (with the Add/Remove/Move buttons, by double click or by dragging), the
// default layout comes back with "De&fault", the bar as it stands with "Re&set", and OK applies
// the current list to the bar and stores it as the bar's custom layout.
#pragma once

#include "Controls/FormEx.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QMimeData;
class QPushButton;

namespace kyx {

class TAction;
class TActionList;
class TCustomImageList;
class TListItem;
class TListViewEx;
class TToolBar;
class TToolButtonList;

class TToolbarConfigForm : public TFormEx {
  Q_OBJECT
public:
  explicit TToolbarConfigForm(QWidget* AOwner = nullptr);
  ~TToolbarConfigForm() override;

  // Builds the dialog for the bar and its pool (nullptr: none) as the application's, runs it
  // and frees it; true when the user pressed OK.
  static bool Execute(TToolBar* AToolbar, TToolButtonList* Pool);

  // The build step of Execute: the images and both lists for the bar and its pool.
  void Prepare(TToolBar* AToolbar, TToolButtonList* Pool);
  // The end of a run: the bar, the pool and the images are let go.
  void Release();

  // The current list as names (a row without a control: "", a separator).
  QStringList CurrentNames() const;
  // The rows' captions.
  QStringList AvailableCaptions() const;
  QStringList CurrentCaptions() const;

  // The list commands.
  void AddSelected();
  void RemoveSelected();
  void MoveSelected(int Delta);
  // "Re&set": the current list shows the bar as it stands.
  void ResetLists();
  // "De&fault": the bar's default layout; EKyxException "No default configuration
  // available" when the bar has no stored state.
  void LoadDefaults();
  // The actions' enabling.
  void UpdateActions();

  // Dragging a row of Source over Target at X, Y (Target's coordinates): whether a drop
  // would be taken; and the drop itself.
  bool ListDragOver(TListViewEx* Target, TListViewEx* Source, int X, int Y) const;
  void ListDragDrop(TListViewEx* Target, TListViewEx* Source, int X, int Y);
  // What a drag of a row of Source carries; the list a drag's data came from (nullptr: not
  // one of this dialog's lists).
  QMimeData* DragData(TListViewEx* Source) const;
  TListViewEx* DragSource(const QMimeData* Data) const;

  TListViewEx* AvailableList() const { return FAvailable; }
  TListViewEx* CurrentList() const { return FCurrent; }
  TAction* AddAction() const { return FAddAction; }
  TAction* RemoveAction() const { return FRemoveAction; }
  TAction* MoveUpAction() const { return FMoveUpAction; }
  TAction* MoveDownAction() const { return FMoveDownAction; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }
  QPushButton* ResetButton() const { return FReset; }
  QPushButton* DefaultButton() const { return FDefault; }

  void done(int Result) override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // The image of a caption: the map's, the separator image for "", else the custom-control
  // image.
  int ImageOfCaption(const QString& Caption) const;
  void PrepareImages();
  void MapButtonImages(TToolBar* Bar, const QList<QWidget*>& Controls);
  TListItem* AddRow(TListViewEx* List, int Index, const QString& Caption, QWidget* Control);
  void FillAvailable();
  void SortAvailable();
  // Moves row Index of the available list to the current list before row Dest (-1: at the
  // end); a separator is copied.
  void TakeIntoCurrent(int Index, int Dest);
  // Moves row Index of the current list back to the available list; a separator is deleted.
  void GiveBackFromCurrent(int Index);
  void ListMouseDown(TListViewEx* List, int X, int Y);

  QPointer<TToolBar> FToolbar;
  TToolButtonList* FPool = nullptr;
  TCustomImageList* FImages = nullptr;
  QHash<QString, int> FImageMap;
  int FCustomImage = -1;
  int FSeparatorImage = -1;
  int FComboImage = -1;

  QLabel* FAvailableLabel;
  QLabel* FCurrentLabel;
  TListViewEx* FAvailable;
  TListViewEx* FCurrent;
  TActionList* FActions;
  TAction* FAddAction;
  TAction* FRemoveAction;
  TAction* FMoveUpAction;
  TAction* FMoveDownAction;
  QPushButton* FOK;
  QPushButton* FCancel;
  QPushButton* FReset;
  QPushButton* FDefault;
  // Where a mouse press started a possible drag, per list.
  QPoint FPressPos;
  QPointer<TListViewEx> FPressList;
};

}  // namespace kyx
