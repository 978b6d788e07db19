/*
 * Looks up IDE widgets in the Qt object tree by the class names tagged on them: IDEClassNames
 * splits the tag, InheritsIDEClass searches it, and the two Find functions walk up or down using
 * that test.
 */
#include "Platform/ToolsAPI/NTAServices.h"

#include "Platform/ToolsAPI/KeyboardServices.h"

#include <QVariant>

namespace kyx::ota {

IKyxDockForm::~IKyxDockForm() = default;
IKyxTabDockHost::~IKyxTabDockHost() = default;
IKyxEditControl::~IKyxEditControl() = default;
IKyxPopupMenu::~IKyxPopupMenu() = default;
IKyxSearchBox::~IKyxSearchBox() = default;
IKyxAction::~IKyxAction() = default;

QStringList IDEClassNames(const QObject* Object) {
  if (Object == nullptr) return {};
  return Object->property(IDEClassNamesProperty).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool InheritsIDEClass(const QObject* Object, const QString& ClassName) {
  // Whole names are compared, so "DockForm" does not match "TOTADockForm"; a null or untagged
  // object yields an empty list and so false.
  return IDEClassNames(Object).contains(ClassName, Qt::CaseInsensitive);
}

QObject* FindIDEParent(const QObject* Object, const QString& ClassName, const QString& StopClass) {
  for (QObject* Parent = Object ? Object->parent() : nullptr; Parent != nullptr; Parent = Parent->parent()) {
    if (InheritsIDEClass(Parent, ClassName)) return Parent;
    // Tested after ClassName, so a parent that inherits both is still returned.
    if (!StopClass.isEmpty() && InheritsIDEClass(Parent, StopClass)) return nullptr;
  }
  return nullptr;
}

QObject* FindIDEChild(const QObject* Root, const QString& ClassName, const QString& Name) {
  if (Root == nullptr) return nullptr;
  for (QObject* Child : Root->children()) {
    // A matching child wins over its own descendants; Root itself is not tested.
    if (InheritsIDEClass(Child, ClassName) && (Name.isEmpty() || Child->objectName().compare(Name, Qt::CaseInsensitive) == 0))
      return Child;
    if (QObject* Found = FindIDEChild(Child, ClassName, Name)) return Found;
  }
  return nullptr;
}

}  // namespace kyx::ota
