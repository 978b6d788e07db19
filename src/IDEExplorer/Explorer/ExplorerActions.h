// The explorer's commands as one static table (name, action list, caption, image, hint), from
// which the frame makes its actions and the tests read what the frame must hold; and the
// rules that enable and show the contents and member commands, as pure functions over a small
// description of the selection, so that each rule can be proven by a table.
//
// A rule answers the enabled or visible state of each command it governs; the frame then
// applies the answers to its actions (ApplyActionRules). Commands a rule does not name keep
// their state.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/Kyx.Explorer.CustomItems.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kyx {

class TCodeItem;
class TCustomAction;

// The frame's action lists. The filter and contents-order lists are not counted by the usage
// log.
enum TExplorerActionList : uint8_t { xalMain, xalContents, xalDetails, xalMemberFilters, xalMisc };

struct TExplorerActionDef {
  const char* Name;
  TExplorerActionList List;
  const char* Caption;
  int ImageIndex;  // -1: none
  const char* Hint;
};

// Every action of the frame, each list in its order: main, contents, members, the member
// filters (the fourteen type and override filters, the five visibilities, "Show All Members"),
// the contents order commands.
const std::vector<TExplorerActionDef>& ExplorerActionTable();
// The row of the action named Name (exact spelling); nullptr when there is none.
const TExplorerActionDef* FindExplorerAction(const QString& Name);
// The object name of the frame's action list of List ("MainActions", "ContentsActions",
// "DetailsActions", "MemberFilterActions", "MiscActions").
QString ExplorerActionListName(TExplorerActionList List);

// What a rule answers for one command: its enabled state, its visible state, or both.
struct TActionRuleResult {
  QString Name;
  std::optional<bool> Enabled;
  std::optional<bool> Visible;
};
using TActionRuleResults = std::vector<TActionRuleResult>;

// The answer for Name in Results; nullptr when the rule did not name it.
const TActionRuleResult* FindRuleResult(const TActionRuleResults& Results, const QString& Name);
// Sets every action the results name (found by FindAction) to the answered states.
void ApplyActionRules(const TActionRuleResults& Results, const std::function<TCustomAction*(const QString&)>& FindAction);

// --- kind groups ----------------------------------------------------------------------------

// Module, namespace, enumeration or a class kind.
bool IsContainerKind(TCodeItemKind Kind);
// ckClass to ckRecordHelper.
bool IsClassKindKind(TCodeItemKind Kind);
// Namespace, enumeration or a class kind.
bool IsTypeContainerKind(TCodeItemKind Kind);
// Whether a node of this kind can be renamed in place.
bool IsInplaceEditableKind(TCodeItemKind Kind);

// --- contents commands ----------------------------------------------------------------------

struct TContentsRuleInput {
  // The item behind the selected node, not normalised (ckNone/xckNone without selection).
  TCodeItemKind Kind = ckNone;
  TKyxCustomItemKind CustomKind = xckNone;
  // The current content (what the member list shows) and its messages category (ckError).
  TCodeItemKind ContentKind = ckNone;
  QString MessagesCategory;
  // The current content is not ckNone and the module has a module type.
  bool ModulePresent = false;
  // The content's designer class type is not mctNoComponent, and the designer's capabilities.
  bool DesignerClass = false;
  TDesignerCapabilities Capabilities;
  // The classifier of Kind supports inheritance.
  bool KindSupportsInheritance = false;
  bool LanguageSupportsAttributes = false;
  // The navigation history's last edit position names a valid file.
  bool LastEditPositionValid = false;
  // The module editor wizards registered and supporting the current language, by class name.
  QStringList RegisteredWizards;
};

TActionRuleResults ContentsActionRules(const TContentsRuleInput& In);

// --- member commands ------------------------------------------------------------------------

// What the rules need of the focused member.
struct TFocusedMemberFacts {
  bool Present = false;
  TCodeItemKind Kind = ckNone;
  bool IsRoutine = false;
  // A routine whose implementation (or itself) ends its header before its begin line.
  bool HeaderBeforeBegin = false;
  // Its line is not below 0.
  bool HasLine = false;
  bool BadlyFormatted = false;
  // A property's read and write specifiers are not empty.
  bool HasReadSpecifier = false;
  bool HasWriteSpecifier = false;
};

// The test whether an item is a routine; the default asks for a TProcItem.
using TRoutineTest = std::function<bool(const TCodeItem* Item)>;
bool IsRoutineItem(const TCodeItem* Item);
// The facts of the focused row's item (nil: none). A routine test that raises makes the row
// count as no focused member.
TFocusedMemberFacts FocusedMemberFacts(const TCodeItem* Item, const TRoutineTest& IsRoutine = IsRoutineItem);

struct TDetailsRuleInput {
  TCodeItemKind ContentKind = ckNone;
  TKyxCustomItemKind CustomKind = xckNone;
  // The classifier of the content kind.
  TCodeItems Accepted;
  bool HasImplementation = false;
  bool SupportsInheritance = false;
  bool LanguageSupportsAttributes = false;
  // The module's refactoring editor is not the null editor.
  bool RefactoringEditorAvailable = false;
  TFocusedMemberFacts Focused;
  int SelectedCount = 0;
  int RowCount = 0;
  bool RearrangeOn = false;
};

TActionRuleResults DetailsActionRules(const TDetailsRuleInput& In);

}  // namespace kyx
