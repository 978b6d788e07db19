// Source languages: the answers to every question of the code model whose answer depends on
// the language and, for Pascal, on the language mode - how names compare, which words are
// reserved, which type names are aliases, which classifier governs each class kind, which
// identifier validator checks names, which visibilities exist, and how each kind of item is
// written back as declaration text.
//
// There is one Pascal language object for the whole process (PascalLanguage, also
// DefaultLanguage), made by InitializeSourceLanguages and freed by FinalizeSourceLanguages.
// Observers hear of language mode changes synchronously, on the thread that changes the mode.
//
// The declaration writers take a record of the declaration's parts (TClassDeclInfo and so on)
// that the item classes fill from their stored texts, so that this unit does not depend on the
// item classes that use it.
//
// Threads: the mode is atomic; the identifier validator is swapped and handed out under the
// parsing lock, and handed out as a shared reference, so a parse that took it keeps it alive.
#pragma once

#include "Platform/Rtl/RtlExceptions.h"

#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "World/Dictionaries.h"
#include "World/Kyx.StringList.Helper.h"

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace kyx {

// The Delphi dialect in force; the background parser reads it, so it is atomic.
extern std::atomic<TDelphiLanguageMode> DelphiLanguageMode;

// --- the parts of declarations --------------------------------------------------------------

struct TClassDeclInfo {
  QString Name;
  TClassKind ClassKind = clClass;
  TClassDirectives Directives;
  QString Ancestor;
  QString AdditionalAncestors;
  QString Interfaces;
  // The GUID of an interface or dispinterface; the target type of a class or record helper.
  QString Info;
};

struct TDelegateDeclInfo {
  QString Name;
  // ckDelegate (method pointer), ckFunctionPointer or ckMethodReference.
  TCodeItemKind DelegateKind = ckDelegate;
  TMethodKind MethodKind = mkProcedure;
  QString Parameters;
  QString DataName;
  TCallConvention CallConvention = ccDefault;
};

struct TFieldDeclInfo {
  QString Name;
  QString DataName;
  QString Initializer;
  THintDirectives HintDirectives;
  QString DeprecatedInfo;
};

// A method declaration or implementation, or a global routine.
struct TRoutineDeclInfo {
  QString Name;
  // ckMethodImpl for a method implementation.
  TCodeItemKind Kind = ckMethod;
  // The class part written before the name of an implementation.
  QString ParentName;
  TMethodKind MethodKind = mkProcedure;
  // Binding, abstract, class method and overload live here too.
  TMethodDirectives Directives;
  QString Parameters;
  // The result type; the message identifier of a message method.
  QString DataName;
  TCallConvention CallConvention = ccDefault;
  QString ExternalSpec;
  QString DispID;
  THintDirectives HintDirectives;
  QString DeprecatedInfo;

  // The binding as the directives give it: override, else virtual, dynamic, message, static.
  TBindingKind BindingKind() const;
  bool HasReturnType() const { return ReturnTypeMethodKinds.Contains(MethodKind) && !DataName.isEmpty(); }
};

// A property or an event.
struct TPropertyDeclInfo {
  QString Name;
  TPropertyDirectives Directives;
  bool IsMulticastEvent = false;
  QString ArrayStr;
  QString DataName;
  QString IndexStr;
  QString ReadSpec;
  QString WriteSpec;
  QString StorageStr;
  TDefaultSpecifier DefaultSpec = dsUnspecified;
  QString DefaultStr;
  QString DispID;
  QString ImplementsStr;
};

struct TUsesDeclInfo {
  QString UsesList;
};

class TLanguageObserver;
class TPascalLanguage;

// --- languages ------------------------------------------------------------------------------

class TSourceLanguage : public TPersistent {
public:
  ~TSourceLanguage() override;
  const char* ClassName() const override { return "TSourceLanguage"; }

  virtual bool GetGarbageCollected() const { return false; }
  bool GarbageCollected() const { return GetGarbageCollected(); }
  virtual TVisibilities GetSupportedVisibilities() const = 0;
  TVisibilities SupportedVisibilities() const { return GetSupportedVisibilities(); }
  virtual QString ClassDeclaration(const TClassDeclInfo& Item) const = 0;
  virtual QString DelegateDeclaration(const TDelegateDeclInfo& Item) const = 0;
  virtual QString EnumDeclaration(const TCodeItem& Item) const = 0;
  virtual QString EnumValueDeclaration(const TCodeItem& Item) const = 0;
  virtual QString EventDeclaration(const TPropertyDeclInfo& Item) const = 0;
  virtual QString FieldDeclaration(const TFieldDeclInfo& Item) const = 0;
  virtual QString MethodDeclaration(const TRoutineDeclInfo& Item) const = 0;
  // The nearest visibility in Filter to Value.
  virtual TVisibility NearestVisibility(TVisibility Value, TVisibilities Filter) const = 0;
  virtual TVisibility PrivateVisibility() const = 0;
  virtual QString PropertyDeclaration(const TPropertyDeclInfo& Item) const = 0;
  virtual bool SupportsAnonymousMethods() const { return false; }
  virtual bool SupportsAttributes() const { return true; }
  virtual bool SupportsNestedTypes() const = 0;
  virtual QString UsesDeclaration(const TUsesDeclInfo& Item) const = 0;
  virtual QString VisibilityStr(TVisibility Visibility) const = 0;

  // The classifiers (owned by the language).
  TClassifierKind* ClassifierKind(TClassKind Kind) const;
  // ckNameSpace: the namespace classifier; ckEnum: the enum classifier; any other kind the
  // classifier of its class kind (non-type kinds give that of clUndefined).
  TClassifierKind* ClassifierKind(TCodeItemKind Kind) const;
  // "enum", "namespace" or a class kind keyword.
  TClassifierKind* ClassifierKind(const QString& Value) const;
  TClassifierKind* EnumClassifier() const { return FEnumClassifier.get(); }
  TClassifierKind* NameSpaceClassifier() const { return FNameSpaceClassifier.get(); }

  // Name comparison of the code model: ordinal when case-sensitive, else ignoring the case of
  // the letters A to Z.
  int CompareText(QStringView S1, QStringView S2) const;
  bool SameText(QStringView S1, QStringView S2) const;
  bool CaseSensitive() const { return FCaseSensitive; }
  TSourceLanguageKind LanguageKind() const { return FLanguageKind; }

  // lanPascal gives PascalLanguage, lanUndefined DefaultLanguage.
  static TSourceLanguage* Instance(TSourceLanguageKind Kind);
  bool IsPascal() const;
  bool IsReservedWord(const QString& Ident) const;
  TStringList& ReservedWords() const { return *FReservedWords; }
  TDictionary& TypeAliases() const { return *FTypeAliases; }
  // The target of the first alias named RefTypeName; RefTypeName itself when none.
  QString ResolveAliasedType(const QString& RefTypeName) const;
  // ResolveAliasedType, reduced to reference type name form by the validator.
  QString ResolveRefTypeName(const QString& RefTypeName) const;

  // The current validator, shared: it lives as long as someone holds it.
  std::shared_ptr<TIdentifierValidator> IdentValidator() const;
  // Replaces the validator (under the parsing lock); the language owns Value from now on.
  void SetIdentValidator(std::unique_ptr<TIdentifierValidator> Value);

  int ObserverCount() const { return static_cast<int>(FObservers.size()); }
  TLanguageObserver* Observers(int Index) const;
  // Appends Observer unless it is registered already.
  void AddObserver(TLanguageObserver* Observer);
  void RemoveObserver(TLanguageObserver* Observer);
  // Calls Change of every registered observer in registration order.
  void Change();

protected:
  TSourceLanguage();
  // The construction steps that call virtual operations: the classifiers and the validator.
  // The factory of each language calls it right after the constructor.
  void Initialize();
  virtual std::unique_ptr<TIdentifierValidator> CreateDefaultIdentValidator() const = 0;
  // The classes of the classifiers.
  virtual TClassifierKindClass ClassifierKindClass() const = 0;
  virtual TClassifierKindClass NameSpaceClassifierClass() const = 0;
  void CreateClassifiers();
  void DestroyClassifiers();

  bool FCaseSensitive = false;
  TSourceLanguageKind FLanguageKind = lanUndefined;

private:
  std::array<std::unique_ptr<TClassifierKind>, 9> FClassifiers;
  std::unique_ptr<TClassifierKind> FEnumClassifier;
  std::shared_ptr<TIdentifierValidator> FIdentValidator;
  std::unique_ptr<TClassifierKind> FNameSpaceClassifier;
  std::vector<TLanguageObserver*> FObservers;
  std::unique_ptr<TUniqueStringList> FReservedWords;
  std::unique_ptr<TDictionary> FTypeAliases;
};

// The Pascal language; names compare without regard to case.
class TPascalLanguage : public TSourceLanguage {
public:
  // Made and initialised.
  static std::unique_ptr<TPascalLanguage> Create();
  const char* ClassName() const override { return "TPascalLanguage"; }

  TVisibilities GetSupportedVisibilities() const override { return AllVisibilities; }
  QString ClassDeclaration(const TClassDeclInfo& Item) const override;
  QString DelegateDeclaration(const TDelegateDeclInfo& Item) const override;
  QString EnumDeclaration(const TCodeItem& Item) const override;
  QString EnumValueDeclaration(const TCodeItem& Item) const override;
  QString EventDeclaration(const TPropertyDeclInfo& Item) const override { return PropertyDeclaration(Item); }
  QString FieldDeclaration(const TFieldDeclInfo& Item) const override;
  QString MethodDeclaration(const TRoutineDeclInfo& Item) const override;
  TVisibility NearestVisibility(TVisibility Value, TVisibilities Filter) const override;
  TVisibility PrivateVisibility() const override { return scPrivate; }
  QString PropertyDeclaration(const TPropertyDeclInfo& Item) const override;
  bool SupportsAnonymousMethods() const override;
  bool SupportsAttributes() const override;
  bool SupportsNestedTypes() const override;
  QString UsesDeclaration(const TUsesDeclInfo& Item) const override;
  QString VisibilityStr(TVisibility Visibility) const override;
  // The declaration of a global routine.
  QString ProcDeclaration(const TRoutineDeclInfo& Item) const;

  TPascalClassifierKind* PascalClassifier(TClassKind Kind) const;
  TDelphiLanguageMode LanguageMode() const { return DelphiLanguageMode.load(); }
  // Stores a new mode, updates the visibility words of the current validator (which must be a
  // TPascalIdentValidator: EInvalidCast otherwise, and nothing changes) and tells the
  // observers. Setting the current mode does nothing.
  void SetLanguageMode(TDelphiLanguageMode Value);
  // All five after Delphi 7; without hdExperimental in Delphi 7 mode.
  THintDirectives SupportedHintDirectives() const;

protected:
  TPascalLanguage();
  std::unique_ptr<TIdentifierValidator> CreateDefaultIdentValidator() const override;
  TClassifierKindClass ClassifierKindClass() const override;
  TClassifierKindClass NameSpaceClassifierClass() const override;

private:
  // The supported hint directives of Dirs as words, joined with Separator.
  QString HintText(THintDirectives Dirs, const QString& DeprecatedInfo, const QString& Separator) const;
  // "(<params>)", "()" when empty lists are shown, else empty.
  QString ParamsText(const QString& Parameters) const;
  // Appends what ParamsText returns to S.
  void AppendParamsText(QString& S, const QString& Parameters) const;
  // Appends the end of a routine's heading to S: its parameters, ": <ReturnType>" when it has
  // one, and the semicolon.
  void AppendHeadingEnd(QString& S, const QString& Parameters, bool HasReturnType, const QString& ReturnType) const;
};

// Hears of changes of its language. It is a component of its owner (a QObject parent), and
// registers with its language; destroying it unregisters it, so it is never told afterwards.
class TLanguageObserver : public QObject, public TObject {
public:
  TLanguageObserver(QObject* AOwner, TSourceLanguage* ALanguage);
  ~TLanguageObserver() override;

  TSourceLanguage* Language() const { return FLanguage; }
  // Moves the registration to Value (nil: registered nowhere).
  void SetLanguage(TSourceLanguage* Value);
  // Fires OnChange; subclasses do their own work here.
  virtual void Change();

  TNotifyEvent OnChange;

private:
  friend class TSourceLanguage;
  TSourceLanguage* FLanguage = nullptr;
};

// The Pascal language and the default language (the same object) while the code model runs.
extern TPascalLanguage* PascalLanguage;
extern TSourceLanguage* DefaultLanguage;

// Start-up of the code model: makes the Pascal language (once) and checks the method kind
// keywords. Shutdown: frees the language and the registered code item model.
void InitializeSourceLanguages();
void FinalizeSourceLanguages();

// A key under which names equal by Language's name comparison are equal: the name itself for
// a case-sensitive language, else the name with the letters A to Z lowered (also without a
// language).
QString LanguageNameKey(const TSourceLanguage* Language, const QString& Name);

// The kind of Item's language; Pascal without an item or a language.
TSourceLanguageKind LanguageKindOf(const TCodeItem* Item);

}  // namespace kyx
