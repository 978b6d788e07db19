// The operations of the capability interfaces that the class member editor does not build yet:
// each raises "<operation> is not implemented". The group that builds an operation takes its
// line out of this file.
#include "Editing/JarnexEditors.h"

namespace kyx {

// --- class operations ---

// --- refactorings ---
void TJarnexEditor::ExtractMethod() { NotImplemented(QStringLiteral("ExtractMethod")); }
void TJarnexEditor::ExtractProperty() { NotImplemented(QStringLiteral("ExtractProperty")); }

// --- entity insight changes ---

}  // namespace kyx
