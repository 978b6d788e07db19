// The event handler view: for the form (or data module) designed in the current unit, each
// component event wired to a method, with the component, the event and the handler, and the
// published methods of the designer class that no event uses. It follows the unit of the
// active editor, shows a handler's code in the editor as the user moves through the list,
// marks the rows of the handler at the editor cursor, selects a component in the form
// designer, and writes a report of the wiring.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "Controls/Txtdsfrm.h"
#include "Editing/EditorInterfaces.h"

#include <QString>
#include <memory>
#include <vector>

class QLabel;

namespace kyx {

class TAction;
class TActionList;
class TClassItem;
class TCustomIniFile;
class TCustomImageList;
class TListItem;
class TListViewEx;
class TTextStream;
class TTopModuleObserver;

class TEventInfoFrame : public TBaseFrame {
  Q_OBJECT
public:
  // The pictures of the add-in's images.
  static constexpr int KComponentEventImage = 164;
  static constexpr int KUnwiredMethodImage = 114;
  static constexpr int KReportImage = 97;
  static constexpr int KRefreshImage = 26;
  static constexpr int KSortAscendingImage = 168;
  static constexpr int KSortDescendingImage = 183;

  // Needs the top-module tracker (the frame observes it).
  explicit TEventInfoFrame(QWidget* AParent = nullptr);
  ~TEventInfoFrame() override;

  // Once the dock form is known: the column images, then LoadEvents.
  void InitSettings();
  // Rebuilds the rows from the current unit's designer.
  void LoadEvents();
  // Shows the method Handler of the designer class in the editor: the implementation when it
  // has one, the cursor on the first line inside the body, the method's start line on top.
  void SelectHandler(const QString& Handler, bool ShowEditor);
  // Selects the focused row's component in the form designer.
  void SelectComponent();
  // Selects the rows of the handler at the editor cursor.
  void SelectCurrentHandler();
  // The same column again toggles the direction; another column sorts ascending.
  void SortOnColumn(int Column);

  // The desktop values: "SortColumn", "Descending" and "Column_<i>" (the column's share of the
  // list's client width in hundredths of a percent; the plain width with no client width).
  void LoadWindowState(TCustomIniFile& Desktop, const QString& Section);
  void SaveWindowState(TCustomIniFile& Desktop, const QString& Section);

  // Writes the report, one "component.event -> handler" line per row, to Stream.
  void WriteReport(TTextStream& Stream) const;

  bool Descending() const { return FDescending; }
  int SortColumn() const { return FSortColumn; }
  const TEventInfoList& EventList() const { return *FEventList; }
  QLabel* StatusLbl() const { return FStatusLbl; }
  TListViewEx* ListView() const { return FListView; }
  TTextOutDialog& TextOutDialog() { return FTextOutDialog; }
  // The pop-up actions in menu order (the separator last).
  const std::vector<TAction*>& PopupActions() const { return FPopupActions; }
  // The list that holds the pop-up actions (and nothing else), for a host's menu.
  TActionList* PopupActionList() const { return FActions; }
  TAction* ReportAction() const { return FReportAction; }
  TAction* LocateHandlerAction() const { return FLocateHandlerAction; }
  TAction* SelectComponentAction() const { return FSelectComponentAction; }
  TAction* RefreshAction() const { return FRefreshAction; }
  TAction* SortOnComponentAction() const { return FSortOnComponentAction; }
  TAction* SortOnEventAction() const { return FSortOnEventAction; }
  TAction* SortOnEventHandlerAction() const { return FSortOnEventHandlerAction; }

protected:
  void InitImages() override;

private:
  // The class of the designer's root in the current unit; nil without one.
  TClassItem* DesignerClassItem() const;
  void ResortEventInfos();
  // The component and event columns at least as wide as their longest entry (within a third
  // of the list each), so that names are not cut; never narrower than they are.
  void FitColumns();
  void UpdateColumnImages();
  void ListData(TListItem* Item);
  void FocusedRowChanged(int Row);
  void ReportExecute();
  void LocateHandlerExecute();
  TEventHandlerInfo* FocusedInfo() const;
  TAction* NewAction(const char* Name, const QString& Caption);

  QLabel* FStatusLbl;
  TListViewEx* FListView;
  TActionList* FActions;
  TAction* FReportAction;
  TAction* FLocateHandlerAction;
  TAction* FSelectComponentAction;
  TAction* FRefreshAction;
  TAction* FSortOnComponentAction;
  TAction* FSortOnEventAction;
  TAction* FSortOnEventHandlerAction;
  TAction* FSep1Action;
  std::vector<TAction*> FPopupActions;
  TTextOutDialog FTextOutDialog;
  TCustomImageList* FImages = nullptr;

  bool FDescending = false;
  int FSortColumn = 2;
  std::unique_ptr<TEventInfoList> FEventList;
  std::unique_ptr<TTopModuleObserver> FModuleObserver;
  bool FDestroying = false;
  bool FLoading = false;
};

}  // namespace kyx
