// Writing back members whose model changed: the declaration headings of a selection.
#include "Editing/JarnexEditors.h"
#include "Editing/EditResults.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"

#include <algorithm>
#include <vector>

namespace kyx {

void TJarnexEditor::UpdateDeclarations(TList* Selection) {
  if (!Selection || Selection->Count() == 0) return;
  TModuleEditBatch batch(*this);
  std::vector<TCodeItem*> items;
  for (int i = 0; i < Selection->Count(); ++i) items.push_back(static_cast<TCodeItem*>(Selection->Get(i)));
  std::stable_sort(items.begin(), items.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  // From the last line up, so every rewrite leaves the lines above it in place.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    TCodeItem* x = *it;
    auto* method = dynamic_cast<TMethodItem*>(x);
    auto* c = method ? dynamic_cast<TClassItem*>(method->Parent()) : nullptr;
    if (method && c && method->Kind() == ckMethod && method->LineNr() < 0 && method->Impl()) {
      // Known only by its implementation: it gets a private declaration.
      NormalizeClass(c);
      method->SetVisibility(scPrivate);
      method->SetIndention(GetMemberIndention(c));
      EditResult()->AddMember(AddDeclaration(method, DefMethodInsPos(c, method), nullptr));
    } else if (x->LineNr() >= 0) {
      ReplaceHeader(x);
    }
  }
}

}  // namespace kyx
