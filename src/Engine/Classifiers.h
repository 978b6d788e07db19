// Classifier kinds: the rule book of one kind of structured type in one language - which child
// items it accepts, which visibilities, field kinds, method kinds and bindings it allows,
// whether it has an implementation part, can inherit or implement interfaces, and how an
// unsupported visibility maps to a supported one.
//
// The language owns one classifier per class kind, one for namespaces and one for
// enumerations; callers never create or free them. Rules that depend on the language mode are
// worked out on every call from the current mode; nothing is cached.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"

#include <QString>
#include <memory>

namespace kyx {

class TClassifierKind : public TObject {
public:
  TClassifierKind() = default;

  // Set by the language right after construction.
  TClassKind Kind() const { return FKind; }
  void SetKind(TClassKind Value) { FKind = Value; }

  virtual TCodeItems AcceptedChildren() const = 0;
  virtual bool AllowsStaticClassMethods() const = 0;
  // The keyword of the class kind.
  virtual QString AsString() const;
  // The visibility the kind accepts in place of V; here V itself.
  virtual TVisibility CheckVisibility(TVisibility V) const;
  virtual TCodeItemKind CodeItemKind() const;
  // Empty here.
  virtual QString DefaultAncestor() const;
  virtual bool HasImplementation() const = 0;
  // True only for an empty text here.
  virtual bool IsDefaultAncestor(const QString& Ancestor) const;
  virtual TFieldKinds SupportedFieldKinds() const = 0;
  virtual TBindingKinds SupportedMethodBindings() const = 0;
  virtual TMethodKinds SupportedMethodKinds() const = 0;
  virtual TVisibilities SupportedVisibilities() const = 0;
  virtual bool SupportsInheritance() const = 0;
  virtual bool SupportsInterfaces() const = 0;
  virtual bool SupportsMultipleInheritance() const { return false; }
  virtual bool SupportsVisibility() const = 0;

  // Classes and interfaces have forward declarations.
  bool HasForwardDecl() const { return FKind == clClass || FKind == clInterface; }
  bool IsInterface() const { return FKind == clInterface || FKind == clDispInterface; }
  // bkOverride is among the supported method bindings.
  bool SupportsMethodOverriding() const { return SupportedMethodBindings().Contains(bkOverride); }

private:
  TClassKind FKind = clUndefined;
};

// A class reference to a classifier class: its virtual constructor.
using TClassifierKindClass = std::unique_ptr<TClassifierKind> (*)();

template <class T>
constexpr TClassifierKindClass ClassifierKindClassOf() {
  return []() -> std::unique_ptr<TClassifierKind> { return std::make_unique<T>(); };
}

// The rules that Pascal-like languages add.
class TPascalClassifierKind : public TClassifierKind {
public:
  virtual bool AllowsClassMethods() const { return true; }
  virtual bool AllowsClassProperties() const { return true; }
  virtual bool AllowsDirective() const { return true; }
  virtual bool AllowsMulticastEvents() const { return true; }
  virtual bool AllowsOverloadedMethods() const { return true; }
  virtual bool AllowsPackedDirective() const = 0;
  virtual bool AllowsPropertyOverrides() const { return false; }
  virtual bool AllowsReintroduce() const { return Kind() == clClass; }
};

// The classifier class of the Pascal language (Delphi rules by language mode).
class TDelphiClassifierKind : public TPascalClassifierKind {
public:
  TCodeItems AcceptedChildren() const override;
  bool AllowsStaticClassMethods() const override;
  TVisibility CheckVisibility(TVisibility V) const override;
  QString DefaultAncestor() const override;
  bool HasImplementation() const override;
  bool IsDefaultAncestor(const QString& Ancestor) const override;
  TFieldKinds SupportedFieldKinds() const override;
  TBindingKinds SupportedMethodBindings() const override;
  TMethodKinds SupportedMethodKinds() const override;
  TVisibilities SupportedVisibilities() const override;
  bool SupportsInheritance() const override;
  bool SupportsInterfaces() const override;
  bool SupportsMultipleInheritance() const override { return false; }
  bool SupportsVisibility() const override;

  bool AllowsClassMethods() const override;
  bool AllowsClassProperties() const override;
  bool AllowsDirective() const override;
  bool AllowsMulticastEvents() const override { return false; }
  bool AllowsOverloadedMethods() const override { return Kind() != clObject; }
  bool AllowsPackedDirective() const override;
  bool AllowsPropertyOverrides() const override { return Kind() == clClass; }
  bool AllowsReintroduce() const override { return Kind() == clClass; }
};

// The classifier of namespaces: accepts nothing, allows nothing.
class TNameSpaceClassifier : public TClassifierKind {
public:
  TCodeItems AcceptedChildren() const override { return {}; }
  bool AllowsStaticClassMethods() const override { return false; }
  QString AsString() const override;
  TCodeItemKind CodeItemKind() const override { return ckNameSpace; }
  bool HasImplementation() const override { return false; }
  TFieldKinds SupportedFieldKinds() const override { return {}; }
  TBindingKinds SupportedMethodBindings() const override { return {}; }
  TMethodKinds SupportedMethodKinds() const override { return {}; }
  TVisibilities SupportedVisibilities() const override { return {}; }
  bool SupportsInheritance() const override { return false; }
  bool SupportsInterfaces() const override { return false; }
  bool SupportsVisibility() const override { return false; }
};

// The Pascal language's namespace classifier: every visibility maps to scDefault.
class TPascalNameSpaceClassifier : public TNameSpaceClassifier {
public:
  TVisibility CheckVisibility(TVisibility) const override { return scDefault; }
};

// The classifier of enumerations: enumeration values only.
class TEnumClassifier : public TClassifierKind {
public:
  TCodeItems AcceptedChildren() const override { return {ckEnumValue}; }
  bool AllowsStaticClassMethods() const override { return false; }
  QString AsString() const override;
  TCodeItemKind CodeItemKind() const override { return ckEnum; }
  bool HasImplementation() const override { return false; }
  TFieldKinds SupportedFieldKinds() const override { return {}; }
  TBindingKinds SupportedMethodBindings() const override { return {}; }
  TMethodKinds SupportedMethodKinds() const override { return {}; }
  TVisibilities SupportedVisibilities() const override { return {scDefault}; }
  bool SupportsInheritance() const override { return false; }
  bool SupportsInterfaces() const override { return false; }
  bool SupportsVisibility() const override { return false; }
};

}  // namespace kyx
