// The remaining member items of the code model: fields (also class variables, constants and
// resource strings of a class-like type), properties with their accessor links, events,
// delegates (procedural types, function pointers, method references), method resolution
// clauses and visibility markers; and the free routines that build accessor parameter lists
// and multicast-event code for the member editors.
//
// A property owns its accessor links (TPropLinksData), made on the first request by the links
// class registered for the property's language (PropLinksClass) and analysed at once. The
// links point at the accessors through self-clearing links, and the accessors point back at
// the property (TMemberItem::PropRef), so freeing either side leaves nothing dangling.
#pragma once

#include "Engine/ClassItems.h"
#include "Engine/ProcItems.h"

#include <QString>
#include <array>
#include <memory>

namespace kyx {

class TPropertyItem;

// The result of looking a property name up among its would-be siblings, in order of growing
// severity.
enum TPropNameStatus : uint8_t {
  pnsUnique,
  pnsDuplicateIndexer,    // another indexer of the same name exists
  pnsDuplicateSignature,  // another indexer of the same name and index signature exists
  pnsDuplicate,           // something else of the same name exists
};
using TPropNameStatuses = TSet<TPropNameStatus, 8>;

// A field, class variable, constant or resource string. The name may hold several names
// separated by commas ("A, B": two fields of one type).
class TFieldItem : public TMemberItem {
public:
  // Field kind fkInstance.
  TFieldItem();
  const char* ClassName() const override { return "TFieldItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  uint16_t EditorType() const override { return etFieldItem; }
  // The language's field declaration (also the list description).
  QString GetDeclaration() const override;
  // The member behaviour, then field kind, initializer and directives from a field Source.
  void AssignDeclaration(const TCodeItem* Source) override;
  // Each comma-separated name of NewName is checked as a field name and for duplicates;
  // EKvToolsException "\"<NewName>\" is not a valid field name identifier" when it holds no
  // name at all.
  void CheckNewName(const QString& OldName, const QString& NewName) const override;
  // The name itself, or one of the names of a declaration naming several ("A, B: Integer").
  bool DeclaresName(const QString& AName) const override;
  // The names of a declaration's name text ("A, B" gives A and B), trimmed, empty ones left out.
  static QStringList SplitNames(const QString& Names);

  TFieldDirectives Directives() const { return TFieldDirectives::FromBits(ClassBits() & cDirectiveBits); }
  // Values outside TFieldDirective are dropped.
  void SetDirectives(TFieldDirectives Value) {
    SetClassBits(uint8_t((ClassBits() & ~cDirectiveBits) | (Value.ToBits() & cDirectiveBits)));
  }
  // Values outside the set are ignored and read False.
  bool Directive(TFieldDirective D) const { return Directives().Contains(D); }
  void SetDirective(TFieldDirective D, bool Value);
  TFieldKind FieldKind() const { return TFieldKind(ClassBits() >> cFieldKindShift); }
  void SetFieldKind(TFieldKind Value) {
    SetClassBits(uint8_t((ClassBits() & cDirectiveBits) | ((uint8_t(Value) & cFieldKindMask) << cFieldKindShift)));
  }
  // The value text after "=" of a constant or an initialised variable.
  const QString& Initializer() const { return FInitializer; }
  void SetInitializer(const QString& Value) { FInitializer = Value; }

private:
  // The directives and the field kind share the byte that the item keeps for its class: the
  // directives in the low bits, the kind above them.
  static constexpr uint8_t cDirectiveBits = uint8_t(TFieldDirectives::Range(foReintroduce, foUnsafe).ToBits());
  static constexpr int cFieldKindShift = 4;
  static constexpr uint8_t cFieldKindMask = 0x0F;
  static_assert(cDirectiveBits < (1 << cFieldKindShift) && fkStaticThread <= cFieldKindMask,
                "the directives and the field kind fit in their bits");

  TPooledText FInitializer;
};

// The result of analysing which members of a class read, write and store a property. It is
// owned by its property.
class TPropLinksData : public TObject {
public:
  ~TPropLinksData() override;

  // The property the links belong to (their owner).
  TPropertyItem* Prop() const { return FProp; }
  // The class item that is ParentRef of the property (a broken invariant when there is none).
  TClassItem* BaseClass() const;
  bool Analyzed() const { return FAnalyzed; }

  // Finds the accessors; nothing here.
  virtual void Analyze() {}
  virtual TSourceLanguageKind Language() const = 0;
  // Analyze, unless the links were analysed already.
  void AssureAnalyzed();

protected:
  explicit TPropLinksData(TPropertyItem* AProperty);
  void SetAnalyzed(bool Value) { FAnalyzed = Value; }

private:
  TPropertyItem* FProp;
  bool FAnalyzed = false;
};

// A class reference to TPropLinksData or a descendant: its virtual constructor and its class
// test.
class TPropLinksClassRef {
public:
  virtual ~TPropLinksClassRef() = default;
  // New links for AProperty, analysed.
  virtual std::unique_ptr<TPropLinksData> Create(TPropertyItem* AProperty) const = 0;
  // Links is of this class or a descendant.
  virtual bool IsClassOf(const TPropLinksData* Links) const = 0;
};
using TPropLinksClass = const TPropLinksClassRef*;

template <class T>
class TPropLinksClassImpl final : public TPropLinksClassRef {
public:
  std::unique_ptr<TPropLinksData> Create(TPropertyItem* AProperty) const override {
    std::unique_ptr<TPropLinksData> links(new T(AProperty));
    links->Analyze();
    return links;
  }
  bool IsClassOf(const TPropLinksData* Links) const override { return dynamic_cast<const T*>(Links) != nullptr; }
};

// The class reference of T; the same object for every call.
template <class T>
TPropLinksClass PropLinksClassOf() {
  static const TPropLinksClassImpl<T> classRef;
  return &classRef;
}

// The links class registered for a language (nullptr when none), and its registration. The
// start-up of the links unit registers the Pascal links.
TPropLinksClass PropLinksClass(TSourceLanguageKind Language);
void SetPropLinksClass(TSourceLanguageKind Language, TPropLinksClass Value);

// A property: its specifiers and directives, and the analysed accessor links.
class TPropertyItem : public TMemberItem {
public:
  TPropertyItem();
  ~TPropertyItem() override;
  const char* ClassName() const override { return "TPropertyItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  uint16_t EditorType() const override { return etPropertyItem; }
  // The language's property declaration.
  QString GetDeclaration() const override;
  bool AllowsDefaultRename() const override { return true; }
  // The member behaviour, then every specifier, directive and text from a property Source.
  // The links are not copied.
  void AssignDeclaration(const TCodeItem* Source) override;
  // The Pascal validator checks NewName as a member name of the item's kind, then the
  // duplicates.
  void CheckNewName(const QString& OldName, const QString& NewName) const override;
  // Nothing for the same name; a confirmation for another indexer of the name (declining
  // raises the silent abort); EKvToolsException "\"<NewName>\" already exists" for anything else.
  void CheckDuplicates(const QString& OldName, const QString& NewName) const override;
  // The base comparison; equal names of two indexers are ordered by index signature.
  int CompareName(const TCodeItem* Item) const override;
  // The own name is unique in NameSpace or only another indexer has it.
  bool IsNameAcceptedInNameSpace(const TCodeItem* NameSpace) const override;
  // "Name override" for an overriding Pascal property; else the name, "[<ArrayStr>] " for an
  // array property, ": " and the type, " index <IndexStr>" for an indexed one.
  QString ListDescription() const override;
  // The lookup of AName among the children of NameSpace (pnsUnique for nil).
  TPropNameStatus GetNameStatus(const TCodeItem* NameSpace, const QString& AName) const;
  // False for abstract, external and auto-implemented properties; otherwise what the
  // classifier of the owning class says, else True.
  virtual bool HasImplementation() const;

  // --- specifiers ---
  // The index parameter list of an array property, without brackets.
  const QString& ArrayStr() const { return FArrayStr; }
  void SetArrayStr(const QString& Value) { FArrayStr = Value; }
  TDefaultSpecifier DefaultSpec() const { return FDefaultSpec; }
  void SetDefaultSpec(TDefaultSpecifier Value) { FDefaultSpec = Value; }
  const QString& DefaultStr() const { return FDefaultStr; }
  void SetDefaultStr(const QString& Value) { FDefaultStr = Value; }
  TPropertyDirectives Directives() const { return FDirectives; }
  void SetDirectives(TPropertyDirectives Value) { FDirectives = Value; }
  // Values outside the set are ignored and read False.
  bool Directive(TPropertyDirective D) const { return FDirectives.Contains(D); }
  void SetDirective(TPropertyDirective D, bool Value);
  const QString& ImplementsStr() const { return FImplementsStr; }
  void SetImplementsStr(const QString& Value) { FImplementsStr = Value; }
  const QString& IndexStr() const { return FIndexStr; }
  void SetIndexStr(const QString& Value) { FIndexStr = Value; }
  // Add and remove accessors instead of read and write.
  bool IsMulticastEvent() const { return FIsMulticastEvent; }
  void SetIsMulticastEvent(bool Value) { FIsMulticastEvent = Value; }
  bool IsStatic() const { return Directive(prStatic); }
  void SetIsStatic(bool Value) { SetDirective(prStatic, Value); }
  const QString& NotifyStr() const { return FNotifyStr; }
  void SetNotifyStr(const QString& Value) { FNotifyStr = Value; }
  const QString& ReadSpec() const { return FReadSpec; }
  void SetReadSpec(const QString& Value) { FReadSpec = Value; }
  const QString& StorageStr() const { return FStorageStr; }
  void SetStorageStr(const QString& Value) { FStorageStr = Value; }
  const QString& WriteSpec() const { return FWriteSpec; }
  void SetWriteSpec(const QString& Value) { FWriteSpec = Value; }

  // A default array property from Delphi 2005 on, which may be overloaded.
  bool IsIndexer() const;
  // The parameter signature and type list of ArrayStr.
  QString ParamSignature() const;
  QString ParamTypeList() const;

  // --- accessor names the editors propose ---
  // The Pascal preferences' read (or multicast add) prefix followed by the name.
  QString DefaultReadMethodName() const { return DefaultReadMethodName(FIsMulticastEvent, Name()); }
  QString DefaultReadMethodName(const QString& NewName) const { return DefaultReadMethodName(FIsMulticastEvent, NewName); }
  static QString DefaultReadMethodName(bool IsMulticastEvent, const QString& AName);
  // The Pascal preferences' write (or multicast remove) prefix followed by the name.
  QString DefaultWriteMethodName() const { return DefaultWriteMethodName(FIsMulticastEvent, Name()); }
  QString DefaultWriteMethodName(const QString& NewName) const {
    return DefaultWriteMethodName(FIsMulticastEvent, NewName);
  }
  static QString DefaultWriteMethodName(bool IsMulticastEvent, const QString& AName);
  // The default field name of the item language's preferences for the name.
  QString DefaultStateFieldName() const;

  // --- accessor links ---
  // The links, made and analysed on demand by the class registered for the item's language
  // (replacing links of another language).
  TPropLinksData* Links();
  // The existing links when they are of LinksClass or a descendant; otherwise new links of
  // LinksClass, which must be of the item's language.
  TPropLinksData* ForceLinksClass(TPropLinksClass LinksClass);
  // The links made so far, or nullptr.
  TPropLinksData* CurrentLinks() const { return FLinks.get(); }
  // Also drops the accessor links (they are made again on demand).
  void DetachLinks() override;

protected:
  TPropertyDeclInfo DeclInfo() const;

private:
  QString FArrayStr;
  TDefaultSpecifier FDefaultSpec = dsUnspecified;
  QString FDefaultStr;
  TPropertyDirectives FDirectives;
  QString FImplementsStr;
  QString FIndexStr;
  bool FIsMulticastEvent = false;
  std::unique_ptr<TPropLinksData> FLinks;
  QString FNotifyStr;
  QString FReadSpec;
  QString FStorageStr;
  QString FWriteSpec;
};

// An event property.
class TEventItem : public TPropertyItem {
public:
  TEventItem();
  const char* ClassName() const override { return "TEventItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // The language's event declaration.
  QString GetDeclaration() const override;
  // The property behaviour, then the initializer from an event Source.
  void AssignDeclaration(const TCodeItem* Source) override;
  bool HasImplementation() const override { return TPropertyItem::HasImplementation(); }

  const QString& Initializer() const { return FInitializer; }
  void SetInitializer(const QString& Value) { FInitializer = Value; }

private:
  TPooledText FInitializer;
};

// A procedural type: a method pointer (ckDelegate), a function pointer or a method reference.
class TDelegateItem : public TTypeItem {
public:
  // Kind ckDelegate, calling convention ccDefault, visibility scPublic.
  TDelegateItem();
  const char* ClassName() const override { return "TDelegateItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  uint16_t EditorType() const override { return etDelegateItem; }
  // The language's delegate declaration.
  QString GetDeclaration() const override;
  // The base behaviour, then the routine parts and the delegate kind from a delegate Source.
  void AssignDeclaration(const TCodeItem* Source) override;
  // The validator checks NewName as a delegate type name, then the duplicates.
  void CheckNewName(const QString& OldName, const QString& NewName) const override;
  // "Name (<parameters>);" or "Name (<parameters>): <result>;".
  QString ListDescription() const override;

  TCallConvention CallConvention() const { return FCallConvention; }
  void SetCallConvention(TCallConvention Value) { FCallConvention = Value; }
  // The result type.
  const QString& DataName() const { return FDataName; }
  void SetDataName(const QString& Value) { FDataName = Value; }
  TDelegateDirectives Directives() const { return FDirectives; }
  void SetDirectives(TDelegateDirectives Value) { FDirectives = Value; }
  TMethodKind MethodKind() const { return FMethodKind; }
  void SetMethodKind(TMethodKind Value) { FMethodKind = Value; }
  const QString& Parameters() const { return FParameters; }
  void SetParameters(const QString& Value) { FParameters = Value; }
  // The item kind: one of ckDelegate, ckFunctionPointer and ckMethodReference (any other is a
  // broken invariant).
  TCodeItemKind DelegateKind() const;
  void SetDelegateKind(TCodeItemKind Value);
  bool IsFunctionPointer() const { return Kind() == ckFunctionPointer; }
  bool IsMethodReference() const { return Kind() == ckMethodReference; }
  // The method kind has a result (the result type text is not consulted).
  bool HasReturnType() const;

  // A copy of the delegate of that name the code item model knows; nullptr without a model.
  static std::unique_ptr<TDelegateItem> FindDelegateCopy(const QString& AName, TSourceLanguageKind Language);
  // Appends the names of the delegates the code item model knows; nothing without a model.
  static void LoadDelegates(TStrings& Strings, TSourceLanguageKind Language);

private:
  TCallConvention FCallConvention = ccDefault;
  TPooledText FDataName;
  TDelegateDirectives FDirectives;
  TMethodKind FMethodKind = mkProcedure;
  TPooledText FParameters;
};

// A method resolution clause of an interface method: its name is Interface.Method.
class TResClauseItem : public TMemberItem {
public:
  // Method kind mkProcedure.
  TResClauseItem();
  const char* ClassName() const override { return "TResClauseItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  uint16_t EditorType() const override { return etResClauseItem; }
  // "<method kind> Interface.Method = ImplMethod;".
  QString GetDeclaration() const override;
  // "Interface.Method=ImplMethod;".
  QString ListDescription() const override;
  // The member behaviour, then the implementing method and the method kind from a clause
  // Source.
  void AssignDeclaration(const TCodeItem* Source) override;
  // The validator checks NewName as a resolution clause name, then the duplicates.
  void CheckNewName(const QString& OldName, const QString& NewName) const override;

  // The implementing method's name.
  const QString& ImplMethod() const { return FImplMethod; }
  void SetImplMethod(const QString& Value) { FImplMethod = Value; }
  TMethodKind MethodKind() const { return FMethodKind; }
  void SetMethodKind(TMethodKind Value) { FMethodKind = Value; }
  // The two halves of the name; a name without a qualifier is all interface name. Writing
  // either rebuilds the name as Interface.Method.
  void SplitName(QString& Intf, QString& Method) const;
  QString InterfaceName() const;
  void SetInterfaceName(const QString& Value);
  QString IntfMethod() const;
  void SetIntfMethod(const QString& Value);

  // The interface (or dispinterface) of that name among the children of the module above.
  TClassItem* FindInterface(const QString& IntfName) const;
  // The first method child of that name of that interface.
  TMethodItem* FindIntfMethod(const QString& IntfName, const QString& IntfMethodName) const;

private:
  QString FImplMethod;
  TMethodKind FMethodKind = mkProcedure;
};

// The visibility keyword line inside a class-like type; its visibility is Visibility.
class TVisibilityItem : public TCodeItem {
public:
  TVisibilityItem();
  const char* ClassName() const override { return "TVisibilityItem"; }
  // Empty for scDefault, else the language's visibility word.
  QString GetDeclaration() const override;
  // The language's visibility word, also for scDefault.
  QString ListDescription() const override;
};

// The parameter list of a read accessor.
QString PropReadAccessParams(const TPropertyItem* P);
// The parameter list of a write accessor.
QString PropWriteAccessParams(const TPropertyItem* P, bool ConstWriteParam, const QString& WriteParam);
// The statement of a multicast add accessor.
QString MulticastEventAddCode(const QString& FieldName, const QString& EventType, const QString& WriteParam);
// The statement of a multicast remove accessor.
QString MulticastEventRemoveCode(const QString& FieldName, const QString& EventType, const QString& WriteParam);
// The most severe member of States; pnsUnique when there is none.
TPropNameStatus PropNameStatesToStatus(TPropNameStatuses States);

}  // namespace kyx
