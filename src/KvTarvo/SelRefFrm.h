// The entity selection dialog of the viewer: a tree of the classes of one parsed module (their
// members filled when a class is expanded) and of its module procedures, with a filter of the
// member kinds listed. Closing with OK or "Select & Refresh" points a bookmark at the entity
// chosen.
#pragma once

#include "Controls/Kyx.Base.Form.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kyx {

class TCodeItem;
class TDiffBookMark;
class TModuleItem;
class TVirtualImageList;

// The kind mask of the dialog: bit n for the code item kind of ordinal n; bit 14
// (ckUnhandledType) stands for "nested types".
inline constexpr uint32_t cDefaultEntityFilter = 0x04004000;

// The top-left corner of a dialog of size Size placed below the anchor rectangle Anchor (screen
// coordinates): right edges aligned and 2 pixels below the anchor, then moved right to the
// work area's left edge and up so that its bottom stays inside the work area.
QPoint SelectEntityFormPos(const QRect& Anchor, QSize Size, const QRect& WorkArea);

// Whether a child of that kind is listed under a class with the filter Mask.
bool EntityFilterPasses(uint32_t Mask, int Kind);

class TKvTarvoSelectEntityForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TKvTarvoSelectEntityForm(QWidget* AOwner = nullptr);
  ~TKvTarvoSelectEntityForm() override;

  // Makes the dialog, places it below Anchor (none: where it is), runs it for Module and Mark
  // and frees it. True when an entity was chosen (Mark then points at it); Refresh is True when
  // the choice was "Select & Refresh".
  static bool SelectEntity(TModuleItem* Module, TDiffBookMark& Mark, QWidget* Anchor, bool& Refresh);
  // The modal run: the tree of Module, the filter widened to the bookmark's kind and its entity
  // selected; on OK or Yes the bookmark is set to the selected entity.
  bool Execute(TModuleItem* Module, TDiffBookMark& Mark);

  uint32_t Filter() const { return FFilter; }
  // A different mask is stored, the check list follows it and the tree is rebuilt.
  void SetFilter(uint32_t Value);
  TModuleItem* Module() const { return FModule; }
  // Selects Item (its parent's node expanded first), else its parent when the filter hides it.
  void SelectItem(TCodeItem* Item);
  // The entity of the selected node; nullptr for none or the "module procedures" node.
  TCodeItem* SelectedEntity() const;

  QTreeWidget* TreeView() const { return FTreeView; }
  QListWidget* MemberFilter() const { return FMemberFilter; }
  QPushButton* YesButton() const { return FBtnYes; }
  QPushButton* OKButton() const { return FBtnOK; }
  QPushButton* CancelButton() const { return FBtnCancel; }

  void done(int Result) override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // The steps of Execute before the modal run.
  void Prepare(TModuleItem* Module, const TDiffBookMark& Mark);
  void BuildTree();
  void FillNode(QTreeWidgetItem* Node);
  QTreeWidgetItem* AddNode(QTreeWidgetItem* Parent, TCodeItem* Item, const QString& Caption, bool HasChildren);
  QTreeWidgetItem* FindNode(const TCodeItem* Item) const;
  bool TrySelect(TCodeItem* Item);
  void UpdateFilterChecks();
  void FilterChanged();

  TModuleItem* FModule = nullptr;
  uint32_t FFilter = cDefaultEntityFilter;
  QTreeWidget* FTreeView;
  QListWidget* FMemberFilter;
  QPushButton* FBtnYes;
  QPushButton* FBtnOK;
  QPushButton* FBtnCancel;
  TVirtualImageList* FImages;
  bool FUpdatingChecks = false;
};

}  // namespace kyx
