// The operations of the capability interfaces that the class member editor does not build yet:
// each raises "<operation> is not implemented". The group that builds an operation takes its
// line out of this file.
#include "Editing/JarnexEditors.h"

namespace kyx {

// --- class operations ---
void TJarnexEditor::ChangeClassAncestor(TClassItem*, const QString&, const QString&) {
  NotImplemented(QStringLiteral("ChangeClassAncestor"));
}

// --- refactorings ---
void TJarnexEditor::ConvertMember(TClassItem*, TCodeItem*, TCodeItemKind) {
  NotImplemented(QStringLiteral("ConvertMember"));
}
void TJarnexEditor::ConvertMembers(TClassItem*, TList*, TCodeItemKind) {
  NotImplemented(QStringLiteral("ConvertMembers"));
}
void TJarnexEditor::ExtractMethod() { NotImplemented(QStringLiteral("ExtractMethod")); }
void TJarnexEditor::ExtractProperty() { NotImplemented(QStringLiteral("ExtractProperty")); }
void TJarnexEditor::InsertComponentName() { NotImplemented(QStringLiteral("InsertComponentName")); }

// --- entity insight changes ---
void TJarnexEditor::ChangeTypeName(TList*, const QString&) { NotImplemented(QStringLiteral("ChangeTypeName")); }

}  // namespace kyx
