/*
 * Cuts one side's text down to what the paired parts do not cover, so that the rest can be
 * compared line by line. Items are kept or removed first and Purge follows. The separator comments
 * go last, because deleting them shifts the lines that the items' line numbers refer to.
 */
#include "Diff/DiffAnalyzers.h"

#include "Diff/ModuleCodeCleaners.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Parser/DelphiExplorers.h"

namespace kyx {

TDiffAnalyzer::TDiffAnalyzer() { SetMarkerPrefix(QStringLiteral("[+]")); }

void TDiffAnalyzer::CleanModuleText(TStrings& Text, TDelphiModuleExplorer& Explorer) {
  TModuleCodeCleaner cleaner(Text);
  const TModuleItem* module = Explorer.Module();
  for (int i = 0; i < module->TypeCount(); ++i) {
    const TCodeItem* item = module->TypeItems(i);
    if (!DiffCleanedKinds.Contains(item->Kind())) continue;
    const auto* cls = dynamic_cast<const TClassItem*>(item);
    TCodeItemList impls;
    // Tested before the parent, so a variant record nested in a class is kept as well.
    if (item->Kind() == ckRecord && cls && cls->IsVariantRecord()) {
      // Records with a variant part are compared as text.
      cleaner.KeepItem(item, true);
      cls->CollectMethodImplementations(impls);
      for (const TCodeItem* impl : impls) cleaner.KeepItem(impl, true);
    } else if (!item->Parent() || !DiffClassKinds.Contains(item->Parent()->Kind())) {
      cleaner.RemoveItem(item, true);
      if (cls && DiffClassKinds.Contains(item->Kind())) {
        cls->CollectMethodImplementations(impls);
        for (const TCodeItem* impl : impls) cleaner.RemoveItem(impl, true);
      }
    }
  }
  cleaner.Purge();
  RemoveSeparatorComments(Text);
}

void RemoveSeparatorComments(TStrings& Text) {
  // Runs upwards, so a deletion leaves the lines still to be visited in place.
  for (int i = Text.Count() - 1; i >= 2; --i) {
    const QString last = Text.Get(i);
    const QString first = Text.Get(i - 2);
    if (last.startsWith(QLatin1Char('}')) && first.startsWith(QLatin1Char('{')) &&
        Text.Get(i - 1).startsWith(QLatin1String("****"))) {
      Text.Delete(i);
      Text.Delete(i - 1);
      Text.Delete(i - 2);
      i -= 2;
    }
  }
}

}  // namespace kyx
