/*
 * Registers the add-in's option pages and sets the trace categories of its debug log, both from
 * constant tables in this unit. Execute runs the whole sequence: the pages go to the options
 * registry, the message server starts, and the trace globals receive their values. The accessors
 * return references to the same tables, so a reader sees exactly what the registration uses.
 */
#include "KyxInitialize.h"

#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Editing/KyxHistories.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/ExplorerShortcutsFrm.h"
#include "IDEExplorer/Options/BindingsFrm.h"
#include "IDEExplorer/Options/DelphiRegFrm.h"
#include "IDEExplorer/Options/ExclModulesFrm.h"
#include "IDEExplorer/Options/Kyx.Debug.Options.Frame.h"
#include "IDEExplorer/Options/Kyx.CursorIndicator.Options.Form.h"
#include "IDEExplorer/Options/Kyx.DelphiGeneral.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Display.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Doc.Options.Form.h"
#include "IDEExplorer/Options/Kyx.History.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Metrics.Options.Form.h"
#include "IDEExplorer/Options/Kyx.MethodProperty.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Pascal.Options.Form.h"
#include "IDEExplorer/Options/Kyx.PascalEditing.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Prefs.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Project.Options.Frame.h"
#include "IDEExplorer/Options/Kyx.RedivedErivivo.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Search.Options.Form.h"
#include "IDEExplorer/Options/Kyx.Sort.Options.Frame.h"
#include "IDEExplorer/Options/KvStringScanOptionsFrm.h"
#include "IDEExplorer/Options/KyxAboutFrm.h"
#include "IDEExplorer/Options/PascalSnippetsFrm.h"
#include "IDEExplorer/Options/ResStrOptionsFrm.h"
#include "IDEExplorer/Options/UsageReportFrm.h"
#include "IDEExplorer/SourceIndexer/Window/IndexerShortcutsFrm.h"
#include "Options/Kyx.Options.Form.h"
#include "ToolsApi/KyxD7MsgSrv.h"
#include "World/DebugLog.h"

namespace kyx {

namespace {

// Areas whose category is a constant of their own unit: the table must agree with it.
static_assert(OTANotifierTrace == 128);
// Each of the four asserted values is a single bit and no two are equal, so a mask can pick one
// area without the others. Changing a constant in its own unit stops the build here until the
// assertion is changed too.
static_assert(OTAProjectTrackerTrace == 256);
static_assert(TopModuleTrackerTrace == 4096);
static_assert(ModuleLinkTrace == 2);

// Shared by the known modules and the history rows below, which therefore carry the same category.
constexpr std::uint32_t KnownModulesCategory = 32;

// The order of the rows is the order of registration. A row holds the address of the page's Class
// function, not its result, so building the table calls no code of the pages; Initialize makes the
// calls later.
const std::vector<TKyxOptionPage> OptionPages = {
    {"TKyxAboutForm", &TKyxAboutForm::Class, nullptr},
    {"TKyxProjectOptionsFrame", &TKyxProjectOptionsFrame::Class, nullptr},
    {"TKyxDelphiGeneralOptionsForm", &TKyxDelphiGeneralOptionsForm::Class, nullptr},
    {"TKyxDisplayOptionsForm", &TKyxDisplayOptionsForm::Class, nullptr},
    {"TKyxSearchOptionsForm", &TKyxSearchOptionsForm::Class, nullptr},
    {"TKyxDocOptionsForm", &TKyxDocOptionsForm::Class, nullptr},
    {"TKyxMetricsOptionsForm", &TKyxMetricsOptionsForm::Class, nullptr},
    {"TKyxCursorIndicatorOptionsForm", &TKyxCursorIndicatorOptionsForm::Class, nullptr},
    {"TKyxPascalOptionsForm", &TKyxPascalOptionsForm::Class, nullptr},
    {"TKyxPascalEditingOptionsForm", &TKyxPascalEditingOptionsForm::Class, nullptr},
    {"TKyxRedivedErivivoOptionsForm", &TKyxRedivedErivivoOptionsForm::Class, nullptr},
    {"TKyxPascalPrefsForm", &TKyxPascalPrefsForm::Class, nullptr},
    {"TKyxSortOptionsFrame", &TKyxSortOptionsFrame::Class, nullptr},
    {"TPascalCodeSnippetsForm", &TPascalCodeSnippetsForm::Class, nullptr},
    {"TKyxMethodPropertyOptionsForm", &TKyxMethodPropertyOptionsForm::Class, nullptr},
    {"TKyxBindingsForm", &TKyxBindingsForm::Class, nullptr},
    {"TKyxIndexerShortcutsForm", &TKyxIndexerShortcutsForm::Class, nullptr},
    {"TKyxExplorerShortcutsForm", &TKyxExplorerShortcutsForm::Class, nullptr},
    {"TKyxHistoryOptionsForm", &TKyxHistoryOptionsForm::Class, nullptr},
    {"TKyxExcludedModulesForm", &TKyxExcludedModulesForm::Class, nullptr},
    {"TResStrOptionsForm", &TResStrOptionsForm::Class, nullptr},
    {"TKvStringScanOptionsForm", &TKvStringScanOptionsForm::Class, nullptr},
    {"TKyxUsageReportForm", &TKyxUsageReportForm::Class, nullptr},
    {"TKyxDelphiRegistrationForm", &TKyxDelphiRegistrationForm::Class, nullptr},
    {"TKyxDebugOptionsFrame", &TKyxDebugOptionsFrame::Class, nullptr},
};

// TraceValue finds a row by its text, so a name here must match the one SetTraceCategories asks
// for, letter by letter. The last row is a mask and not a category: 12 is 4 + 8, and it shares no
// bit with the values above it, for example 32 & 12 is 0.
const std::vector<TKyxTraceCategory> TraceCategories = {
    {"ModuleCacheTraceCat", 32},
    {"OTADebugLogCategory", OTANotifierTrace},
    {"OTAProjectTrackerCategory", OTAProjectTrackerTrace},
    // The module explorers write no trace lines of their own yet.
    {"ModuleExplorerTraceCat", 0x10000000},
    {"KnownModulesTraceCat", KnownModulesCategory},
    {"TopModuleTrackerTrace", TopModuleTrackerTrace},
    {"KyxModLinkTrace", ModuleLinkTrace},
    {"KyxHistoryTrace", KnownModulesCategory},
    {"DebugLogCategories", 12},
};

// Compares the text of the names, not their addresses, and returns the first match:
// "DebugLogCategories" gives 12. A name without a row gives 0, a value with no bit set, and no
// error is raised, so a misspelt name goes unnoticed.
std::uint32_t TraceValue(const char* Global) {
  for (const TKyxTraceCategory& Category : TraceCategories)
    if (qstrcmp(Category.Global, Global) == 0) return Category.Value;
  return 0;
}

}  // namespace

const std::vector<TKyxOptionPage>& KyxOptionPages() { return OptionPages; }

const std::vector<TKyxTraceCategory>& KyxTraceCategories() { return TraceCategories; }

void TKyxInitialize::Execute() {
  Initialize();
  KyxD7MsgSrvStartUp();
  SetTraceCategories();
}

void TKyxInitialize::Initialize() {
  // The Pending test has to come before the call, because a pending page has a null Class pointer.
  // Its row can stay in the table to keep its place in the order.
  for (const TKyxOptionPage& Page : OptionPages)
    if (!Page.Pending()) EnvOptionsRegistry().RegisterFrame(Page.Class());
}

// Only four globals are assigned. The notifier, project tracker, top module and module link rows
// take their values from constants of other units and need no assignment.
void TKyxInitialize::SetTraceCategories() {
  ModuleCacheTraceCat.store(TraceValue("ModuleCacheTraceCat"));
  KnownModulesTraceCat = TraceValue("KnownModulesTraceCat");
  // Copies the global set on the line before, so the two must stay in this order; both end up as
  // 32. The table's own KyxHistoryTrace row is not read here.
  KyxHistoryTrace.store(KnownModulesTraceCat);
  DebugLogCategories.store(TraceValue("DebugLogCategories"));
}

}  // namespace kyx
