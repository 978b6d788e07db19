/*
 * Saves what a tree view looks like before a rebuild and puts it back afterwards, although the
 * nodes themselves are replaced. Nodes are recognised by a text key, so SaveState and RestoreState
 * rely on KeyOfNode and NodeHasKey agreeing; a subclass that overrides one must override the other
 * to match. The explorer's variant adds the image index to the key and finishes a restore by
 * selecting a metrics node. SetTreeview clears the state, so stored keys have to be set after it.
 */
#include "IDEExplorer/Explorer/ExplorerStates.h"

#include "Controls/ComCtrlsEx.TreeView.h"
#include "Engine/CodeItems.h"
#include "Engine/ParseMessages.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"

#include <QScrollBar>

namespace kyx {

QString LiveMetricsCategory() { return QStringLiteral("Ruvi Zizozez"); }

TTreeviewState::TTreeviewState(QObject* AOwner) : QObject(AOwner) {}

TTreeviewState::~TTreeviewState() { QObject::disconnect(FDestroyedConnection); }

QString TTreeviewState::KeyOfNode(TTreeNode* Node) const { return Node ? Node->Text() : QString(); }

bool TTreeviewState::NodeHasKey(TTreeNode* Node, const QString& Key) const {
  return KeyOfNode(Node).compare(Key, Qt::CaseInsensitive) == 0;
}

void TTreeviewState::Reset() {
  FCollapsed.clear();
  FCollapsedKeys.clear();
  FTopItem.clear();
  FSelected.clear();
}

void TTreeviewState::SetTreeview(TTreeView* Value) {
  // Without this, the destruction of a tree that was replaced earlier would clear the state kept
  // for the new one.
  QObject::disconnect(FDestroyedConnection);
  FTreeview = Value;
  if (Value)
    FDestroyedConnection = QObject::connect(Value, &QObject::destroyed, this, [this] { TreeDestroyed(); });
  Reset();
}

// Drops the collapsed keys only; the top and selected keys and the scroll position survive the
// tree.
void TTreeviewState::TreeDestroyed() {
  FTreeview = nullptr;
  FCollapsed.clear();
  FCollapsedKeys.clear();
}

void TTreeviewState::SetCollapsed(const QStringList& Value) {
  FCollapsed.clear();
  FCollapsedKeys.clear();
  for (const QString& Key : Value) AddCollapsed(Key);
}

// Keeps the list and the set in step: the list holds the first spelling in order, the set holds
// folded keys for quick lookup. Adding "Unit1" and then "UNIT1" leaves just "Unit1" in the list.
void TTreeviewState::AddCollapsed(const QString& Key) {
  const QString Folded = Key.toCaseFolded();
  if (FCollapsedKeys.contains(Folded)) return;
  FCollapsedKeys.insert(Folded);
  FCollapsed.append(Key);
}

void TTreeviewState::ForEachNode(const std::function<void(TTreeNode*)>& Visit) const {
  if (!FTreeview) return;
  const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
    Visit(Node);
    for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I));
  };
  for (int I = 0; I < FTreeview->topLevelItemCount(); ++I) Walk(static_cast<TTreeNode*>(FTreeview->topLevelItem(I)));
}

void TTreeviewState::SaveState() {
  if (!FTreeview) return;
  FCollapsed.clear();
  FCollapsedKeys.clear();
  ForEachNode([this](TTreeNode* Node) {
    // A node without children is passed over, since it may count as not expanded without anyone
    // having collapsed it.
    if (Node->HasChildren() && !Node->isExpanded()) AddCollapsed(KeyOfNode(Node));
  });
  FTopItem = KeyOfNode(FTreeview->TopItem());
  FSelected = KeyOfNode(FTreeview->Selected());
  FHScrollPos = FTreeview->horizontalScrollBar()->value();
}

void TTreeviewState::RestoreState() {
  if (!FTreeview) return;
  TTreeNode* Top = nullptr;
  TTreeNode* Select = nullptr;
  FTreeview->Items().BeginUpdate();
  try {
    const bool RestoreCollapsed = FRestoreMask.Contains(trCollapsed);
    ForEachNode([&](TTreeNode* Node) {
      // Only a node in the other state changes: every change costs the view a new layout. A
      // node's key is made only when there are collapsed keys to look it up in.
      if (RestoreCollapsed) {
        // Without collapsed keys the lookup is skipped and each node that is not expanded gets
        // expanded.
        if (!FCollapsedKeys.isEmpty() && IsCollapsedKey(KeyOfNode(Node))) {
          if (Node->isExpanded()) Node->Collapse(false);
        } else if (!Node->isExpanded()) {
          Node->Expand(false);
        }
      }
      // Later matches overwrite earlier ones, so among nodes with equal keys the last in tree
      // order wins.
      if (!FTopItem.isEmpty() && NodeHasKey(Node, FTopItem)) Top = Node;
      if (!FSelected.isEmpty() && NodeHasKey(Node, FSelected)) Select = Node;
    });
  } catch (...) {
    // BeginUpdate needs its EndUpdate on the error path too, or the tree would stay in update
    // mode.
    FTreeview->Items().EndUpdate();
    throw;
  }
  FTreeview->Items().EndUpdate();
  // Done after the walk, when the nodes have their final expansion.
  if (Top && FRestoreMask.Contains(trTopItem)) FTreeview->SetTopItem(Top);
  if (Select && FRestoreMask.Contains(trSelected)) FTreeview->SetSelected(Select);
  if (FRestoreMask.Contains(trHScrollPos)) {
    if (auto* Ex = qobject_cast<TTreeViewEx*>(FTreeview.data()))
      Ex->SetHScrollPos(FHScrollPos);
    else
      FTreeview->horizontalScrollBar()->setValue(FHScrollPos);
  }
}

// --- the explorer's tree state ----------------------------------------------------------------

QString TExplorerTreeState::KeyOfNode(TTreeNode* Node) const {
  if (!Node) return QString();
  // Image 3 with the text "TFoo" gives "3::TFoo".
  return QString::number(Node->ImageIndex()) + QStringLiteral("::") + Node->Text();
}

bool TExplorerTreeState::NodeHasKey(TTreeNode* Node, const QString& Key) const {
  if (!Node) return Key.isEmpty();
  // The image index as QString::number writes it, then "::": the digits, the separator and a
  // minus sign fold to themselves, so the rest compares as the key's text part.
  char16_t Digits[16];
  int Length = 0;
  const int Image = Node->ImageIndex();
  // Digits come out lowest first: -12 is stored as '2', '1', '-', and the comparison below reads
  // them backwards against "-12". Negating as unsigned also works for the smallest int, whose
  // positive value does not fit in an int.
  for (unsigned Value = Image < 0 ? 0u - unsigned(Image) : unsigned(Image);; Value /= 10) {
    Digits[Length++] = char16_t(u'0' + Value % 10);
    if (Value < 10) break;
  }
  if (Image < 0) Digits[Length++] = u'-';
  // Keeps the indexing below inside the key, which needs room for the number and both colons.
  if (Key.size() < Length + 2) return false;
  for (int I = 0; I < Length; ++I)
    if (Key[I].unicode() != Digits[Length - 1 - I]) return false;
  if (Key[Length] != u':' || Key[Length + 1] != u':') return false;
  return QStringView(Key).mid(Length + 2).compare(Node->Text(), Qt::CaseInsensitive) == 0;
}

void TExplorerTreeState::Reset() {
  TTreeviewState::Reset();
  FMetricsNode.clear();
}

void TExplorerTreeState::RestoreState() {
  TTreeviewState::RestoreState();
  // Comes last, so a metrics node that is found replaces the selection the base has just restored.
  LocateMetricsNode();
}

TTreeNode* TExplorerTreeState::LocateNode(const QString& Name) const {
  TTreeNode* Result = nullptr;
  ForEachNode([&](TTreeNode* Node) {
    // The walk cannot be stopped early, so the remaining nodes are passed over once there is a
    // match.
    if (Result) return;
    // The cast requires each node's data to be a TCodeItem or null; null and other item kinds fail
    // the dynamic_cast and do not match.
    const auto* Messages = dynamic_cast<const TMessagesItem*>(static_cast<TCodeItem*>(Node->Data()));
    if (Messages && Messages->Category().compare(Name, Qt::CaseInsensitive) == 0) Result = Node;
  });
  return Result;
}

bool TExplorerTreeState::LocateMetricsNode() {
  if (FMetricsNode.isEmpty() || !Treeview()) return false;
  TTreeNode* Node = LocateNode(FMetricsNode);
  // The second search is skipped when it would only repeat the first.
  if (!Node && FMetricsNode.compare(LiveMetricsCategory(), Qt::CaseInsensitive) != 0)
    Node = LocateNode(LiveMetricsCategory());
  if (!Node) {
    FMetricsNode.clear();
    return false;
  }
  Treeview()->SetSelected(Node);
  Treeview()->setCurrentItem(Node);
  return true;
}

}  // namespace kyx
