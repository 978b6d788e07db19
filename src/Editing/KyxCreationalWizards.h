// The creational wizard's rules and working data.
//
// Rules: the per-language rules file "CreationalWizard.txt" in the shared data folder holds,
// for each language, four sections named by the language's display name and a suffix
// (".construction", ".destruction", ".defaultvalues", ".parameter-modifiers"). Each line maps a
// type name, or one of the kind keys ".class.", ".interface.", ".struct." and ".default.", to a
// statement in macro syntax with the macros "membername", "typename" and "ctorparams" (or, in
// the parameter-modifier section, to a specifier keyword). A missing or empty section is filled
// with the built-in lines and written back when a rules object is made; a section holding any
// line is used as it stands.
//
// Working data: one run of the wizard over a class: its members with the code chosen for each,
// the chosen constructor and destructor (existing methods or proposals held by a parentless
// holder item), and the code that the class member editor writes from it.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Engine/ParamLists.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"
#include "World/Editable.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TClassItem;
class TCodeItem;
class TDesignerInterface;
class TMemberItem;
class TMethodItem;
class TSourceLanguage;

// The editor-type number of the creational wizard dialog.
inline constexpr uint16_t etCreationalWizardData = 902;

// --- rules -------------------------------------------------------------------------------------

// The name of the rules file in the shared data folder.
inline constexpr char16_t CreationalWizardFileName[] = u"CreationalWizard.txt";

// The rules of one language, read from the rules file when the object is made.
class TKyxCreationalWizard : public TObject {
public:
  ~TKyxCreationalWizard() override;

  // The rules of Language; only lanPascal has rules (another language fails an assertion).
  static std::unique_ptr<TKyxCreationalWizard> CreateWizard(TSourceLanguageKind Language);
  // One question each: a rules object of the language is made, asked once and freed.
  static QString MemberConstructionCode(TSourceLanguageKind Language, const QString& MemberName,
                                        const QString& TypeName);
  static QString MemberDefaultValueCode(TSourceLanguageKind Language, const QString& MemberName,
                                        const QString& TypeName);
  static QString MemberDestructionCode(TSourceLanguageKind Language, const QString& MemberName,
                                       const QString& TypeName);
  static TParamSpecifier MemberParamModifier(TSourceLanguageKind Language, const QString& TypeName);
  // The full name of the rules file.
  static QString IniFileName();
  // Makes sure the file holds the Pascal rules, then opens it with the desktop's handler;
  // raises EKvToolsException when nothing opens it.
  static void EditWizardWordList();

  // The code for a member; empty when its rule is empty. Trailing white space is removed.
  QString GetMemberConstructionCode(const QString& MemberName, const QString& TypeName) const;
  QString GetMemberDefaultValueCode(const QString& MemberName, const QString& TypeName) const;
  QString GetMemberDestructionCode(const QString& MemberName, const QString& TypeName) const;
  // The specifier of the parameter-modifier rule; "none" and any word that is no specifier
  // keyword give psValue.
  TParamSpecifier GetParamModifier(const QString& TypeName) const;

  TSourceLanguage* Language() const { return FLanguage; }
  // The four sections as key=value lines.
  const TStringList& CreationCode() const { return *FCreationCode; }
  const TStringList& DefaultValueCode() const { return *FDefaultValueCode; }
  const TStringList& DestructionCode() const { return *FDestructionCode; }
  const TStringList& ParamModifiers() const { return *FParamModifiers; }

protected:
  // ALanguage is not owned. The lists take the language's case sensitivity.
  explicit TKyxCreationalWizard(TSourceLanguage* ALanguage);
  // Reads the four sections (construction, destruction, default values, parameter modifiers),
  // filling and writing back each one that is missing or empty. Called by the language's
  // constructor, once its default-assigning operations exist. Raises EIniFileException when
  // the file cannot be read or written.
  void LoadRules();

  // Each appends the built-in lines of its section to Strings.
  virtual void AssignDefaultCreationCode(TStrings& Strings) const = 0;
  virtual void AssignDefaultDefaultValueCode(TStrings& Strings) const = 0;
  virtual void AssignDefaultDestructionCode(TStrings& Strings) const = 0;
  virtual void AssignDefaultParamModifiers(TStrings& Strings) const = 0;

private:
  enum class TLookupMode : uint8_t { Plain, Construction };
  void LoadSection(const QString& Suffix, TStringList& List, void (TKyxCreationalWizard::*Assign)(TStrings&) const);
  QString GetTypeCode(const TStringList& List, TLookupMode Mode, const QString& MemberName,
                      const QString& TypeName) const;

  std::unique_ptr<TStringList> FCreationCode;
  std::unique_ptr<TStringList> FDefaultValueCode;
  std::unique_ptr<TStringList> FDestructionCode;
  TSourceLanguage* FLanguage;
  std::unique_ptr<TStringList> FParamModifiers;
};

// The Pascal rules.
class TPascalCreationalWizard : public TKyxCreationalWizard {
public:
  // Works with the Pascal language; reads the rules file.
  TPascalCreationalWizard();

protected:
  void AssignDefaultCreationCode(TStrings& Strings) const override;
  void AssignDefaultDefaultValueCode(TStrings& Strings) const override;
  void AssignDefaultDestructionCode(TStrings& Strings) const override;
  void AssignDefaultParamModifiers(TStrings& Strings) const override;

private:
  // The lines of the simple data types, in the order of TDataType.
  void AddOrdinalDefaults(TStrings& Strings) const;
};

// Tells the rules what kind of type a type name denotes. Only ckClass, ckInterface and
// ckRecord mean anything to the rules.
class IKyxCreationalWizardTypeLookup {
public:
  virtual ~IKyxCreationalWizardTypeLookup() = default;
  virtual TCodeItemKind LookupType(TSourceLanguageKind Language, const QString& TypeName) = 0;
  // CtorParams receives the argument text of the type's constructor call.
  virtual TCodeItemKind LookupTypeConstruction(TSourceLanguageKind Language, const QString& TypeName,
                                               QString& CtorParams) = 0;
};

// The lookup that knows no type: ckNone, no constructor parameters.
class TNullTypeLookup : public IKyxCreationalWizardTypeLookup {
public:
  TCodeItemKind LookupType(TSourceLanguageKind Language, const QString& TypeName) override;
  TCodeItemKind LookupTypeConstruction(TSourceLanguageKind Language, const QString& TypeName,
                                       QString& CtorParams) override;
};

// The lookup the rules use; the null lookup is installed when none is set.
IKyxCreationalWizardTypeLookup& KyxCWTypeLookup();
// Installs Lookup (nil: the null lookup on the next use).
void SetKyxCWTypeLookup(std::shared_ptr<IKyxCreationalWizardTypeLookup> Lookup);

// --- working data ------------------------------------------------------------------------------

// One field or property in the wizard.
class TCreationalWizardMember : public TObject {
public:
  // AMember is not owned.
  explicit TCreationalWizardMember(TMemberItem* AMember) : FMember(AMember) {}

  TMemberItem* Member() const { return FMember; }
  // True when the member becomes a constructor parameter (ParamName is set).
  bool ConstructorParam() const { return !FParamName.isEmpty(); }
  // The name given in the wizard, else the member's own.
  QString Name() const;
  void SetName(const QString& Value) { FName = Value; }
  // The type name given in the wizard, else the member's data name.
  QString TypeName() const;
  void SetTypeName(const QString& Value) { FTypeName = Value; }
  // The default value given in the wizard, else a property's default specifier text.
  QString DefaultValue() const;
  void SetDefaultValue(const QString& Value) { FDefaultValue = Value; }
  // The member's code item kind.
  TCodeItemKind Kind() const;

  const QString& ConstructorCode() const { return FConstructorCode; }
  void SetConstructorCode(const QString& Value) { FConstructorCode = Value; }
  const QString& DestructorCode() const { return FDestructorCode; }
  void SetDestructorCode(const QString& Value) { FDestructorCode = Value; }
  int Order() const { return FOrder; }
  void SetOrder(int Value) { FOrder = Value; }
  TParamSpecifier ParamSpecifier() const { return FParamSpecifier; }
  void SetParamSpecifier(TParamSpecifier Value) { FParamSpecifier = Value; }
  const QString& ParamName() const { return FParamName; }
  void SetParamName(const QString& Value) { FParamName = Value; }

private:
  QString FConstructorCode;
  QString FDefaultValue;
  QString FDestructorCode;
  TMemberItem* FMember;
  QString FName;
  int FOrder = 0;
  TParamSpecifier FParamSpecifier = psValue;
  QString FParamName;
  QString FTypeName;
};

// The working data of one wizard run.
class TCreationalWizardData : public TEditable {
public:
  // ABaseClass (may be nil, see OnGetBaseClass) and ADesigner are not owned. Makes the holder
  // with the proposed constructor "Create" (static, public, no parameters) and destructor
  // "Destroy" (override, public).
  TCreationalWizardData(TClassItem* ABaseClass, TDesignerInterface* ADesigner);
  ~TCreationalWizardData() override;
  const char* ClassName() const override { return "TCreationalWizardData"; }
  uint16_t EditorType() const override { return etCreationalWizardData; }

  // Appends a member entry for Member (not owned).
  TCreationalWizardMember* AddMember(TMemberItem* Member);
  // Appends an entry for every child of the base class of a kind in Kinds, in child order;
  // nothing without a base class.
  void AddMembers(TCodeItems Kinds);
  int Count() const { return static_cast<int>(FMembers.size()); }
  // Raises EListError for an index out of range.
  TCreationalWizardMember* Members(int Index) const;
  // Sorts the members by ascending Order; equal orders keep their places.
  void SortOnOrder();

  // The class given at creation, else what OnGetBaseClass answers, else nil.
  TClassItem* GetBaseClass() const;
  TClassItem* BaseClass() const { return GetBaseClass(); }
  std::function<TClassItem*()> OnGetBaseClass;
  TDesignerInterface* Designer() const { return FDesigner; }

  // The items selected when the wizard started (not owned).
  const TList& Selection() const { return FSelection; }
  // Copies the items of List; nil clears; the selection list itself changes nothing.
  void SetSelection(const TList* List);
  bool IsSelected(const TCodeItem* Item) const;

  // The holder of the proposals and the two proposals it always holds.
  TCodeItem* Transporter() const { return FTransporter.get(); }
  TMethodItem* DefaultConstructor() const { return FDefaultConstructor; }
  TMethodItem* NewDestructor() const { return FNewDestructor; }
  // The methods the designer runs at creation and destruction (nil when none; see
  // LoadDesignerConstructors).
  TMethodItem* DesignerConstructor() const { return FDesignerConstructor; }
  TMethodItem* DesignerDestructor() const { return FDesignerDestructor; }

  // The chosen constructor and destructor: a method of the class, a proposal, or nil.
  TMethodItem* TargetConstructor() const { return FTargetConstructor; }
  void SetTargetConstructor(TMethodItem* Value) { FTargetConstructor = Value; }
  TMethodItem* TargetDestructor() const { return FTargetDestructor; }
  void SetTargetDestructor(TMethodItem* Value) { FTargetDestructor = Value; }
  // The target constructor is a proposal (it lies in the holder).
  bool CreateConstructor() const;
  // The target destructor is the proposed "Destroy".
  bool CreateDestructor() const;

  // Refers the holder and the proposals to the base class, finds the designer's methods and
  // copies the constructors of the nearest ancestor that declares any into the holder
  // (dropping those the proposed "Create" stands for); the proposal ends up last. Nothing
  // without a base class.
  void LoadConstructors();
  void LoadDesignerConstructors();

  // The constructor (destructor) code of the members, one line each, in member order (last to
  // first); members without code add nothing. Each line ends with CR LF.
  QString BuildInitializationCode() const;
  QString BuildFinalizationCode() const;
  // Inserts the constructor parameters of the members, in member order, before the first
  // parameter of Method that has a default value (at the end when none has). Raises
  // EParamListError when Method's parameter text cannot be read.
  void InsertParameters(TMethodItem* Method) const;

private:
  TClassItem* FBaseClass;
  TMethodItem* FDefaultConstructor = nullptr;
  TDesignerInterface* FDesigner;
  TMethodItem* FDesignerConstructor = nullptr;
  TMethodItem* FDesignerDestructor = nullptr;
  std::vector<std::unique_ptr<TCreationalWizardMember>> FMembers;
  TMethodItem* FNewDestructor = nullptr;
  TList FSelection;
  TMethodItem* FTargetConstructor = nullptr;
  TMethodItem* FTargetDestructor = nullptr;
  std::unique_ptr<TCodeItem> FTransporter;
};

// --- choice lists ------------------------------------------------------------------------------

// One entry of a choice list: its caption and method (nil for "«none»").
struct TCreationalWizardChoice {
  QString Caption;
  TMethodItem* Method = nullptr;
};

// The two choice lists of the wizard dialog and whether each is enabled.
struct TCreationalWizardChoices {
  std::vector<TCreationalWizardChoice> Constructors;
  std::vector<TCreationalWizardChoice> Destructors;
  bool ConstructorsEnabled = false;
  bool DestructorsEnabled = false;
};

// "Name(Type, Type)" of a method, preceded by "(override) " when its binding is not static.
QString CreationalMethodSignature(const TMethodItem* Method);
// Loads the constructors of Data and fills both lists: "«none»", the designer's methods, the
// class's own constructors and destructors whose class-method flag equals MemberIsStatic, the
// proposed constructors as "«new …»", and "«new destructor»" when the class has no destructor
// of its own. The first entry of each list is the one selected. Data must have a base class
// (assertion).
void InitCreationalWizardCombos(TCreationalWizardData& Data, TCreationalWizardChoices& Choices, bool MemberIsStatic);

// Unit start-up and shutdown: the type lookup starts unset and is cleared at shutdown.
void InitializeKyxCreationalWizards();
void FinalizeKyxCreationalWizards();

}  // namespace kyx
