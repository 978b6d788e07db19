// Class and type items: TTypeItem, the base of every type declared in a module; TClassItem,
// the item of every structured type (class, interface, record, object, dispinterface, class
// and record helper); TRecordVariantSection, the variant part of a record.
//
// The module's flat type index holds every TTypeItem below the module at any depth. The module
// item keeps it through the tree hooks of the code item base (an item inserted below the
// module is added with its whole subtree, an item leaving it is removed) and knows type items
// by AsTypeItem, so a type item needs no bookkeeping of its own.
//
// What a class kind may contain is not stored in the item: the item asks its language for the
// classifier of its class kind, and the language writes its declaration text.
#pragma once

#include "Engine/CodeItems.h"

#include <QString>
#include <memory>

namespace kyx {

class TClassifierKind;
class TMethodItem;

// A type declared in a module.
class TTypeItem : public TCodeItem {
public:
  const char* ClassName() const override { return "TTypeItem"; }
  // What the module's type index goes by.
  TTypeItem* AsTypeItem() const override { return const_cast<TTypeItem*>(this); }
};

// What the parser met inside a class body that editors must know before they rewrite it.
enum TClassItemWarning : uint8_t { cwRegion, cwDirective, cwAttribute, cwIrregularMetaData };
using TClassItemWarnings = TSet<TClassItemWarning, 8>;

const TEnumInfo& ClassItemWarningTypeInfo();

// How UnprefixedName treats a generic parameter list.
enum TUnprefixedClassNameMode : uint8_t { ucnmKeepGenericTypeParams, ucnmStripGenericTypeParams };

// A structured type. Its item kind follows its class kind.
class TClassItem : public TTypeItem {
public:
  // Class kind clClass, visibility scPublic.
  TClassItem();
  ~TClassItem() override;
  const char* ClassName() const override { return "TClassItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  uint16_t EditorType() const override { return etClassItem; }
  // The language's class declaration.
  QString GetDeclaration() const override;
  // The name.
  QString ListDescription() const override { return Name(); }
  // The base, then the warnings and the forward declaration flag from a class Source.
  void Assign(const TPersistent* Source) override;
  // The base, then class kind, ancestors, extra heading text, interfaces and directives from a
  // class Source.
  void AssignDeclaration(const TCodeItem* Source) override;
  // The validator checks NewName as a type name of the item's kind, then the duplicates.
  void CheckNewName(const QString& OldName, const QString& NewName) const override;

  // --- kind and rules ---
  TClassKind ClassKind() const { return FClassKind; }
  // Stores the class kind and sets the item kind from it.
  void SetClassKind(TClassKind Value);
  // The language's classifier for the class kind.
  TClassifierKind* GetClassifierKind() const;
  TClassifierKind* ClassifierKind() const { return GetClassifierKind(); }
  bool SupportsInterfaces() const;
  // Item kind ckInterface or ckDispInterface.
  bool IsInterface() const;
  // A record with a variant section among its direct children.
  bool IsVariantRecord() const;
  // A direct child is a type, or a type section marker.
  bool ContainsTypes() const;

  // --- heading ---
  const QString& Ancestor() const { return FAncestor; }
  void SetAncestor(const QString& Value) { FAncestor = Value; }
  // Stores NewAncestor; with multiple inheritance it also leaves the additional ancestors.
  void ApplyAncestor(const QString& NewAncestor);
  // False for an empty name; else compared with the ancestor and the additional ancestors.
  bool HasAncestor(const QString& AAncestor) const;
  // Further ancestors after the first, joined by ", ".
  const QString& AdditionalAncestors() const { return FAdditionalAncestors; }
  void SetAdditionalAncestors(const QString& Value) { FAdditionalAncestors = Value; }
  // Empties Strings; fills it only when the classifier supports multiple inheritance.
  void GetAdditionalAncestors(TStrings& Strings) const;
  void SetAdditionalAncestors(const TStrings& Strings);
  // Implemented interfaces, joined by ", ".
  const QString& Interfaces() const { return FInterfaces; }
  void SetInterfaces(const QString& Value) { FInterfaces = Value; }
  // Empties Strings (in one update bracket); fills it only when the classifier supports
  // interfaces.
  void GetInterfaces(TStrings& Strings) const;
  void SetInterfaces(const TStrings& Strings);
  // The classifier supports interfaces and AInterface is one of the listed ones.
  bool SupportsInterface(const QString& AInterface) const;
  // The extra heading text: the GUID of an interface, the target of a helper, the IOMETADATA
  // comment of a class.
  const QString& GUID() const { return FInfo; }
  void SetGUID(const QString& Value) { FInfo = Value; }
  const QString& HelperTarget() const { return FInfo; }
  void SetHelperTarget(const QString& Value) { FInfo = Value; }
  const QString& IOMetaData() const { return FInfo; }
  void SetIOMetaData(const QString& Value) { FInfo = Value; }
  TClassDirectives Directives() const { return FDirectives; }
  void SetDirectives(TClassDirectives Value) { FDirectives = Value; }
  // Values outside the set are ignored and read False.
  bool Directive(TClassDirective D) const { return FDirectives.Contains(D); }
  void SetDirective(TClassDirective D, bool Value);
  bool IsPacked() const { return Directive(cldPacked); }
  void SetIsPacked(bool Value) { SetDirective(cldPacked, Value); }

  // --- state of the last parse ---
  bool ForwardDecl() const { return FForwardDecl; }
  void SetForwardDecl(bool Value) { FForwardDecl = Value; }
  // The declaration has its full form with a body.
  bool Normalized() const { return FNormalized; }
  void SetNormalized(bool Value) { FNormalized = Value; }
  // A placeholder for method implementations of a class the module does not declare.
  // Setting it also sets LineNr to -1.
  bool Stub() const { return FStub; }
  void SetStub(bool Value);
  TClassItemWarnings Warnings() const { return FWarnings; }
  void SetWarnings(TClassItemWarnings Value) { FWarnings = Value; }
  // Values outside the set are ignored.
  void SetWarning(TClassItemWarning W, bool Value);
  bool ContainsAttributes() const { return FWarnings.Contains(cwAttribute); }
  void SetContainsAttributes(bool Value) { SetWarning(cwAttribute, Value); }
  bool ContainsDirectives() const { return FWarnings.Contains(cwDirective); }
  void SetContainsDirectives(bool Value) { SetWarning(cwDirective, Value); }
  bool ContainsRegions() const { return FWarnings.Contains(cwRegion); }
  void SetContainsRegions(bool Value) { SetWarning(cwRegion, Value); }
  bool ContainsRegionsOrDirectives() const { return ContainsRegions() || ContainsDirectives(); }
  bool IrregularMetaData() const { return FWarnings.Contains(cwIrregularMetaData); }
  void SetIrregularMetaData(bool Value) { SetWarning(cwIrregularMetaData, Value); }

  // An attachment the item owns and frees; never copied.
  TObject* MetaData() const { return FMetaData.get(); }
  void SetMetaData(std::unique_ptr<TObject> Value) { FMetaData = std::move(Value); }

  // --- members ---
  // The method child named MethodName whose parameter signature is that of Params. With
  // ExactMatch True: the one matching method, else nil. Otherwise ExactMatch tells whether
  // exactly one matched, and the result is the first match, else the first method of the
  // name, else nil.
  TMethodItem* GetMethod(const QString& MethodName, const QString& Params, bool& ExactMatch) const;
  // Appends the implementation of every method child that has one, descending into nested
  // class-kind children in place.
  void CollectMethodImplementations(TCodeItemList& List) const;
  // Analyses the accessor links of every property and event child.
  void AnalyzePropLinks();
  // The same, only for links not analysed yet.
  void AssurePropLinksAnalyzed();
  // FindChildOnName; while the two calls above run, by a map of the children's name keys
  // instead of a scan over the children.
  bool FindAccessorChild(const QString& AName, int& Index) const;

  // --- names ---
  // The type-name prefix of the preferences: interface, record or class prefix.
  QString DefaultClassifierPrefix() const;
  // The name (without its generic parameter list in ucnmStripGenericTypeParams), without the
  // default classifier prefix when that is an identifier prefix of it.
  QString UnprefixedName(TUnprefixedClassNameMode Mode) const;
  // A name for a variable of this type: TFoo gives Foo, Data gives AData.
  QString ExtractInstanceName() const;

protected:
  // Classes keep their reference type name (generic ones and stubs have one).
  TPooledText* OwnRefTypeName() override { return &FRefTypeName; }

private:
  TPooledText FAdditionalAncestors;
  TPooledText FAncestor;
  TClassKind FClassKind = clClass;
  TClassDirectives FDirectives;
  bool FForwardDecl = false;
  TPooledText FInfo;
  TPooledText FInterfaces;
  std::unique_ptr<TObject> FMetaData;
  TPooledText FRefTypeName;
  bool FNormalized = false;
  bool FStub = false;
  TClassItemWarnings FWarnings;
};

// The variant part (case) of a record; the variant fields hang below it.
class TRecordVariantSection : public TCodeItem {
public:
  TRecordVariantSection();
  const char* ClassName() const override { return "TRecordVariantSection"; }
};

}  // namespace kyx
