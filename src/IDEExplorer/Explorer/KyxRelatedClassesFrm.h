// The related-classes pop-up: for one class, interface or record type a small tree of its
// ancestor, the interfaces it implements, its descendants, its siblings (the other types with
// the same ancestor) and, for an interface, the types that implement it. The types come from
// the type's own module, the module cache and the known modules. Choosing an entry hands its
// module, reference name and kind to the caller's navigation hook; the pop-up closes when it
// loses the focus and frees itself when it closes.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/FormEx.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QLabel;

namespace kyx {

class TClassItem;
class TModuleItem;
class TTreeNode;
class TTreeViewEx;
class TTypeLocationItem;
class TTypeLocationList;

// What choosing a type calls: the file of its module, its reference type name and its kind.
using TClassNavigationHook =
    std::function<void(const QString& ModuleFileName, const QString& RefTypeName, TCodeItemKind Kind)>;

// The most rows the pop-up shows; more scroll.
inline constexpr int cMaxDropDownCount = 16;

class TKyxRelatedClassesForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKyxRelatedClassesForm(QWidget* AOwner = nullptr);
  ~TKyxRelatedClassesForm() override;

  // Fills the tree for Root of Module (under the module cache's lock) and sets the height.
  void PopulateTree(TClassItem* Root, TModuleItem* Module);
  // Calls the hook for the selected type and closes the pop-up; False (nothing done) when the
  // selected node is no located type.
  bool SelectCurrentClass();

  const TClassNavigationHook& ClassNavigationHook() const { return FClassNavigationHook; }
  void SetClassNavigationHook(TClassNavigationHook Value) { FClassNavigationHook = std::move(Value); }

  TTreeViewEx* TreeView() const { return FTreeView; }
  QLabel* SiblingsLbl() const { return FSiblingsLbl; }
  QLabel* RealizedLbl() const { return FRealizedLbl; }
  // The type location a node stands for; nullptr for a group node or an unlocated type.
  TTypeLocationItem* NodeLocation(const TTreeNode* Node) const;
  // Whether the node is a type whose module was not found.
  bool IsUnlocated(const TTreeNode* Node) const;
  // The hint the tree shows for Node (nullptr: empty space): empty for none.
  QString NodeHint(const TTreeNode* Node) const;
  // The tree as text, one node a line, indented by two blanks per level; an unlocated type
  // ends in " (not located)".
  QString Dump() const;
  // Whether the application-wide filter that suppresses other controls' hints is installed.
  bool SuppressesHints() const { return FHintFilterInstalled; }

  // The row height measured last (0 before the first measurement).
  static int CachedItemHeight();
  static void ResetCachedItemHeight();
  // The top-left corner of a pop-up of Size placed at PopupPoint: moved up so that it ends
  // above WorkArea's bottom, but never above WorkArea's top.
  static QPoint PopupPosition(QPoint PopupPoint, QSize Size, const QRect& WorkArea);

protected:
  void InitImages() override;
  void KyxStyleChanged() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  bool event(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  // Sets the client height from the rows shown.
  void UpdateHeight();
  // A new location of the type of that name and kind: in the root module, else in a module
  // the cache finds; nullptr for none (or an empty name).
  TTypeLocationItem* LocateClassifier(const QString& RefTypeName, TCodeItemKind Kind);
  TTreeNode* AddGroup(const QString& Caption, void* Data);
  TTreeNode* AddTypeNode(TTreeNode* Group, const QString& Name, TCodeItemKind Kind, TTypeLocationItem* Location);
  // The types of the cache's search of that aspect, handed over to FRelatedClasses.
  void AddFoundTypes(const QString& Caption, void* GroupData, const QString& RefTypeName, TCodeItems Kinds,
                     uint8_t Aspect);
  void RemoveHintFilter();
  void TreeKeyDown(uint16_t& Key);

  TTreeViewEx* FTreeView;
  QLabel* FSiblingsLbl;
  QLabel* FRealizedLbl;
  std::unique_ptr<TTypeLocationList> FRelatedClasses;
  TClassItem* FRootClass = nullptr;
  TModuleItem* FRootModule = nullptr;
  // The node data of a type whose module was not found.
  void* FNullClassItem;
  TClassNavigationHook FClassNavigationHook;
  bool FHintFilterInstalled = false;
  bool FClosing = false;
};

// Opens the pop-up for Root of Module (which must have its file name) at PopupPoint (screen
// coordinates), kept inside the work area of the nearest monitor, with Hook as its navigation.
// Nothing for a nil Root. The pop-up frees itself when it closes; it is returned for the
// callers that look at it (nullptr when none was opened).
TKyxRelatedClassesForm* KyxShowRelatedClassesAtPoint(TClassItem* Root, TModuleItem* Module, QPoint PopupPoint,
                                                     TClassNavigationHook Hook);

}  // namespace kyx
