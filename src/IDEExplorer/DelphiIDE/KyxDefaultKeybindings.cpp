/*
 * Keeps the built-in shortcuts as one list in definition order and derives from it the table order
 * that callers see. DefineDefaultKeybindings walks the definition order, gives each shortcut to
 * the keymap, and then marks the commands of a separate list as global. The lists are built on
 * first use and only read afterwards. Every name is looked up in the action list and in the
 * keymap, so both must be filled before the definitions run.
 */
#include "IDEExplorer/DelphiIDE/KyxDefaultKeybindings.h"

#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "World/DebugLog.h"

#include <algorithm>

namespace kyx {

namespace {

constexpr TShortCut S = scShift;
constexpr TShortCut C = scCtrl;
constexpr TShortCut A = scAlt;
// The cast through unsigned char keeps a character above 127 from being sign-extended into the
// modifier bits that are combined with the key.
constexpr TShortCut Key(char Ch) { return TShortCut(static_cast<unsigned char>(Ch)); }

// The rows defined after the trace line "#2": they replace what the same rows had before.
constexpr int LateRows = 5;

// Rows 1 to 58 in table order without 15, 24, 30 and 35; then rows 35, 24, 30, 15 and 59.
const std::vector<TKyxDefaultKeybinding>& DefinitionOrder() {
  // The last five entries must stay last and in this order: the trace and the table split them off
  // by counting from the end, and LateRowNumbers is matched to them by position. An entry added
  // before them also shifts the table rows, so LateRows and LateRowNumbers have to be checked with
  // it. Function key codes are consecutive, which makes VK_F1 + 7 the F8 key and VK_F1 + 6 the F7
  // key.
  static const std::vector<TKyxDefaultKeybinding> Rows = {
      {"KyxNavigateUpAction", S | C | VK_UP},
      {"KyxNavigateDownAction", S | C | VK_DOWN},
      {"KyxExtractPropertyAction", S | A | Key('X')},
      {"KyxAddFieldAction", C | A | Key('F')},
      {"KyxAddMethodAction", C | A | Key('M')},
      {"KyxAddPropertyAction", C | A | Key('P')},
      {"KyxAddIndexerAction", C | A | Key('I')},
      {"KyxAddEventAction", C | A | Key('E')},
      {"KyxAddDelegateAction", C | A | Key('D')},
      {"KyxAddLocalVarAction", C | Key('L')},
      {"KyxAddParamAction", S | A | Key('P')},
      {"KyxEditEntityAction", C | Key('E')},
      {"KyxSelectCutAction", C | Key('X')},
      {"KyxSelectCopyAction", C | Key('C')},
      {"KyxCutEntityAction", C | A | Key('X')},
      {"KyxCopyEntityAction", C | A | Key('C')},
      {"KyxPasteEntityAction", C | A | Key('V')},
      {"KyxTryFinallyWizardAction", C | A | Key('J')},
      {"KyxDefaultBlockWizardAction", S | C | Key('B')},
      {"KyxPopupmenuAction", S | C | A | Key('X')},
      {"KyxOpenUnitAction", C | VK_F12},
      {"KyxLocateTypeAction", S | A | Key('T')},
      {"KyxUndoLastAction", C | A | Key('Z')},
      {"KyxDeleteEntityAction", S | C | VK_DELETE},
      {"KyxSyncDeclImplAction", C | A | Key('Y')},
      {"KyxReverseAssignmentAction", S | A | Key('R')},
      {"KyxComponentNameAction", S | C | A | Key('I')},
      {"KyxAddExplainingVarAction", S | A | Key('L')},
      {"KyxUseUnitAction", C | Key('U')},
      {"KyxResourceStringAction", C | A | Key('R')},
      {"KyxConvertConstAction", C | A | Key('N')},
      {"KyxCommentEntityAction", S | C | Key('Q')},
      {"KyxSurroundWidthParenthesesAction", S | A | Key('9')},
      {"KyxNextEntityAction", C | A | VK_DOWN},
      {"KyxPreviousEntityAction", C | A | VK_UP},
      {"KyxMoveDownAction", S | C | A | VK_DOWN},
      {"KyxMoveUpAction", S | C | A | VK_UP},
      {"KyxMoveSelectionDownAction", S | A | VK_DOWN},
      {"KyxMoveSelectionUpAction", S | A | VK_UP},
      {"KyxFindIdentNextAction", S | A | VK_RIGHT},
      {"KyxFindIdentPrevAction", S | A | VK_LEFT},
      {"KyxCustomIdentSearchAction", S | A | VK_HOME},
      {"KyxNextIndexerMatchAction", S | A | TShortCut(VK_F1 + 7)},
      {"KyxPrevIndexerMatchAction", S | A | TShortCut(VK_F1 + 6)},
      {"KyxBackToEditPositionAction", C | A | VK_LEFT},
      {"KyxAddToHistoryAction", C | Key('H')},
      {"KyxGlobalHistoryAction", C | TShortCut(0xC0)},
      {"KyxMemberSearchBarAction", C | A | Key('1')},
      {"KyxDuplicateLinesAction", S | C | A | Key('D')},
      {"KyxSourceIndexerAction", S | C | A | Key('S')},
      {"KyxFindInFileAction", S | C | A | Key('F')},
      {"KyxFindComponentRefsAction", S | A | Key('F')},
      {"KyxNormalizeUsesAction", C | A | Key('U')},
      {"KyxWithConverterAction", S | A | Key('W')},
      // The last group.
      {"KyxEmbraceWithTemplateAction", C | A | Key('A')},
      {"SyncJarnexExplorerAction", S | C | A | Key('E')},
      {"KyxRenameLocalAction", C | A | Key('L')},
      {"KyxSelectPasteAction", S | C | A | Key('V')},
      {"KyxSyncEditAction", S | C | A | Key('J')},
  };
  return Rows;
}

// Table rows (1-based) of the definitions of the last group.
constexpr int LateRowNumbers[LateRows] = {35, 24, 30, 15, 59};

// The action must be in the action list and also known to the keymap. The message carries the
// name, so a misspelt entry can be found from the failure alone.
TCustomAction* CommandOf(const char* Name) {
  TCustomAction* Action = GetActionByName(KyxActionList(), QString::fromLatin1(Name));
  KYX_ASSERT_MSG(Action != nullptr && KyxKeyBindings()->ContainsAction(QString::fromLatin1(Name)),
                 QStringLiteral("Command not in the keymap: ") + QString::fromLatin1(Name));
  return Action;
}

}  // namespace

const std::vector<TKyxDefaultKeybinding>& KyxDefaultKeybindingTable() {
  static const std::vector<TKyxDefaultKeybinding> Table = [] {
    const auto& Order = DefinitionOrder();
    // Copies the first 54 of the 59 definitions and leaves out the last group.
    std::vector<TKyxDefaultKeybinding> Rows(Order.begin(), Order.end() - LateRows);
    // Put the rows of the last group back at their places in the table, lowest row first.
    std::vector<int> Late(LateRows);
    for (int i = 0; i < LateRows; ++i) Late[size_t(i)] = i;
    // Sorts positions within the last group, not the rows themselves: the row numbers 35, 24, 30,
    // 15, 59 give the order 3, 1, 2, 0, 4.
    std::sort(Late.begin(), Late.end(), [](int L, int R) { return LateRowNumbers[L] < LateRowNumbers[R]; });
    // With the lower rows already in place, row N belongs at index N - 1, so
    // SyncJarnexExplorerAction lands at index 23 as row 24. Were row 35 inserted first, the
    // insertions of rows 24, 30 and 15 would push it down to row 38. Row 59 comes last and is
    // appended at the end.
    for (const int i : Late) Rows.insert(Rows.begin() + (LateRowNumbers[i] - 1), Order[Order.size() - LateRows + size_t(i)]);
    return Rows;
  }();
  return Table;
}

const std::vector<const char*>& KyxGlobalCommands() {
  // A global command needs no default shortcut: ShowJarnexExplorerAction has none in the
  // definitions. It still has to be in the keymap, because CommandOf checks these names too.
  static const std::vector<const char*> Names = {
      "ShowJarnexExplorerAction", "SyncJarnexExplorerAction", "KyxDepgrafAction",          "KyxModuleAnalyzerAction",
      "KyxPropertiesAction",      "KyxGlobalHistoryAction",   "KyxSourceIndexerAction",    "KyxOpenUnitAction",
      "KyxLocateTypeAction",      "KyxEditorSearchBarAction", "KyxLiveDocAction",          "KyxShowEventHandlersAction",
      "KyxFindComponentRefsAction",
  };
  return Names;
}

void DefineDefaultKeybindings() {
  constexpr uint32_t Category = 8;
  OutputDebugStr(QStringLiteral("DefineDefaultKeybindings #1"), Category);
  TKyxKeyBindings* KeyBindings = KyxKeyBindings();
  const auto& Order = DefinitionOrder();
  for (size_t i = 0; i < Order.size(); ++i) {
    // With 59 entries this is reached at index 54, just before KyxEmbraceWithTemplateAction is
    // defined.
    if (i == Order.size() - LateRows) OutputDebugStr(QStringLiteral("DefineDefaultKeybindings #2"), Category);
    KeyBindings->DefineDefault(CommandOf(Order[i].Action), Order[i].ShortCut);
  }
  for (const char* Name : KyxGlobalCommands()) KeyBindings->DefineGlobalAction(CommandOf(Name));
  OutputDebugStr(QStringLiteral("DefineDefaultKeybindings #3"), Category);
}

}  // namespace kyx
