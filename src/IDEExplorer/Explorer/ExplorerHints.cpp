/*
 * Walks the parsed items of one module and adds messages for two findings: form methods missing
 * from the designer's event wiring, and classes written above the class they descend from. Both
 * functions return without a message when a pointer they need is null, and both append to the list
 * passed in without clearing it. Neither keeps state between calls or depends on the other having
 * run.
 */
#include "IDEExplorer/Explorer/ExplorerHints.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Explorer/ClassTreeBuilders.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Rtl/Classes.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kyx {

void AppendUnwiredEventhandlersHints(TModuleItem* Module, TDesignerInterface* Designer, TMessagesItem* Hints) {
  const TKyxLiveMetricsOptions* metrics = KyxMetricsOptions();
  if (!Module || !Designer || !Hints || !metrics || !metrics->Enabled(mtUnwiredEventhandlers)) return;
  if (!Designer->IsResourceModule() || !Designer->IsVCLComponentBased()) return;
  int index;
  if (!Module->FindChild(Designer->ResourceClassName(), TCodeItems{ckClass}, index)) return;
  TCodeItem* cls = Module->Children(index);

  TEventInfoList infos;
  Designer->GetEventHandlerInfo(cls->Name(), QString(), infos);
  TStringList wired;
  // Find below needs a sorted list, and duplicates are dropped because several events can share
  // one handler.
  wired.SetSorted(true);
  wired.SetDuplicates(TDuplicates::dupIgnore);
  for (int i = 0; i < infos.Count(); ++i) wired.Add(infos.Infos(i)->Handler);

  for (int i = 0; i < cls->ChildCount(); ++i) {
    TCodeItem* child = cls->Children(i);
    if (child->Kind() != ckMethod || child->Visibility() != scDefault) continue;
    int found;
    if (wired.Find(child->Name(), found)) continue;
    const TCodeItem* at = child->LinkedImplementation() ? child->LinkedImplementation() : child;
    TMessageDetails* hint =
        Hints->AddMessage(QStringLiteral("%1 is unwired").arg(child->Name()), at->LineNr() + 1, at->Indention(), smtInfo);
    hint->SetCategory(QStringLiteral("Unused event handlers"));
  }
}

void CheckPascalInheritance(TModuleItem* Module, TMessagesItem* Errors) {
  if (!Module || !Errors) return;
  TCodeItemList types;
  Module->GetFilteredTypes(types, ClassKinds);
  // From here on a position in the list stands for declaration order; types on the same line keep
  // the order the module gave them.
  std::stable_sort(types.begin(), types.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  const TSourceLanguage* language = Module->Language();

  // Per reduced ancestor name: the positions of the types that name it, ascending.
  std::unordered_map<QString, std::vector<int>> descendants;
  // Positions are pushed in rising order, so each vector is already sorted for the binary search
  // below.
  for (int i = 0; i < static_cast<int>(types.size()); ++i)
    if (const auto* cls = dynamic_cast<const TClassItem*>(types[i]); cls && cls->LineNr() >= 0) {
      const QString ancestor = ReducedAncestorName(cls);
      if (!ancestor.isEmpty()) descendants[LanguageNameKey(language, ancestor)].push_back(i);
    }

  // Position 0 is not visited, since nothing can stand before it.
  for (int t = static_cast<int>(types.size()) - 1; t >= 1; --t) {
    const TCodeItem* type = types[t];
    if (type->LineNr() < 0) continue;
    const auto found = descendants.find(LanguageNameKey(language, type->RefTypeName()));
    if (found == descendants.end()) continue;
    const std::vector<int>& positions = found->second;
    // From the type's predecessor down to the first.
    auto end = std::lower_bound(positions.begin(), positions.end(), t);
    // The search stops at the first position not below t, so the walk back leaves out the type
    // itself and all later ones. With descendants at 0, 3 and 5 and the type at 4, it stops at 5
    // and visits 3, then 0.
    for (auto e = end; e != positions.begin();) {
      const TCodeItem* earlier = types[*--e];
      // The map is keyed by name alone, so an entry may belong to a type of another kind.
      if (earlier->Kind() != type->Kind()) continue;
      Errors->AddMessage(QStringLiteral("%1 %2 declared before ancestor %3")
                             .arg(CodeItemDisplayName(earlier), earlier->Name(), type->Name()),
                         earlier->LineNr() + 1, 1, smtError);
    }
  }
}

}  // namespace kyx
