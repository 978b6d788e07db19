// Code-generation preferences: the names, visibilities and switches that the code generators
// (property, event and constructor generators, interface and module wizards, the uses-clause
// sorter) take, one preferences object per source language.
//
// The objects publish their settings as properties (a static table), which the add-in's
// settings store saves and loads and the options page copies by name. Which properties are
// stored depends on the object: some only in add-in mode (IsJarnex), some only outside it,
// one only for the Pascal language.
//
// Threads: class items read the class, record and interface prefixes while a background parse
// runs, so those three are read and written under the parsing lock; every other property is
// set on the main thread while no parse depends on it.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/DataTyp.h"

#include <QString>

namespace kyx {

// The case rule for names derived from field names.
enum TStateFieldCase : uint8_t { sfcUnchanged, sfcCamelCase, sfcLowerCase, sfcUpperCase };

const TEnumInfo& StateFieldCaseTypeInfo();

class TPreferences : public TObject, public IPublished {
public:
  TPreferences();

  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Add-in mode. Turning it on applies the add-in defaults (DefaultWriteAccess rwMethod,
  // PropWriteCode and PropExtWriteCode True); turning it off changes nothing else.
  bool IsJarnex() const { return FIsJarnex; }
  void SetIsJarnex(bool Value);
  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }

  // StateFieldPrefix + Base.
  QString DefaultFieldName(const QString& Base) const;
  // FieldName without the state field prefix (when it is a naming prefix there), with a first
  // lower-case letter raised under sfcCamelCase.
  QString NormalizeFieldName(const QString& FieldName) const;
  // FieldParamPrefix + NormalizeFieldName(FieldName).
  QString FieldParamName(const QString& FieldName) const;

  // --- published properties ---
  TVisibility AccessVisibility() const { return FAccessVisibility; }
  void SetAccessVisibility(TVisibility Value) { FAccessVisibility = Value; }
  bool ApplyPropCats() const { return FApplyPropCats; }
  void SetApplyPropCats(bool Value) { FApplyPropCats = Value; }
  bool AutoDeriveModuleName() const { return FAutoDeriveModuleName; }
  void SetAutoDeriveModuleName(bool Value) { FAutoDeriveModuleName = Value; }
  // The format of a derived module name, "%s" standing for the class name.
  const QString& AutoModuleNameFormat() const { return FAutoModuleNameFormat; }
  void SetAutoModuleNameFormat(const QString& Value) { FAutoModuleNameFormat = Value; }
  // The same format as the user edits it, "[Class]" in place of "%s" (published as
  // "_AutoModuleNameFmt"). Both directions replace the placeholder literally: the user's text
  // is never read as a format.
  QString AutoModuleNameFmt() const;
  void SetAutoModuleNameFmt(const QString& Value);
  QString ClassPrefix() const;
  void SetClassPrefix(const QString& Value);
  TRWAccess DefaultReadAccess() const { return FDefaultReadAccess; }
  void SetDefaultReadAccess(TRWAccess Value) { FDefaultReadAccess = Value; }
  TRWAccess DefaultWriteAccess() const { return FDefaultWriteAccess; }
  void SetDefaultWriteAccess(TRWAccess Value) { FDefaultWriteAccess = Value; }
  // True exactly when InterfaceRoot is irUnspecified. Writing a new value sets InterfaceRoot
  // to irUnspecified (True) or irIInterface (False).
  bool EmptyInterfaceRoot() const { return FInterfaceRoot == irUnspecified; }
  void SetEmptyInterfaceRoot(bool Value);
  TBindingKind EventDispatchBinding() const { return FEventDispatchBinding; }
  void SetEventDispatchBinding(TBindingKind Value) { FEventDispatchBinding = Value; }
  const QString& EventDispatchPrefix() const { return FEventDispatchPrefix; }
  void SetEventDispatchPrefix(const QString& Value) { FEventDispatchPrefix = Value; }
  TVisibility EventDispatchVisibility() const { return FEventDispatchVisibility; }
  void SetEventDispatchVisibility(TVisibility Value) { FEventDispatchVisibility = Value; }
  TVisibility EventhandlerVisibility() const { return FEventhandlerVisibility; }
  void SetEventhandlerVisibility(TVisibility Value) { FEventhandlerVisibility = Value; }
  const QString& FieldParamPrefix() const { return FFieldParamPrefix; }
  void SetFieldParamPrefix(const QString& Value) { FFieldParamPrefix = Value; }
  bool InstrumentedMethods() const { return FInstrumentedMethods; }
  void SetInstrumentedMethods(bool Value) { FInstrumentedMethods = Value; }
  QString InterfacePrefix() const;
  void SetInterfacePrefix(const QString& Value);
  TInterfaceRoot InterfaceRoot() const { return FInterfaceRoot; }
  void SetInterfaceRoot(TInterfaceRoot Value) { FInterfaceRoot = Value; }
  TCallConvention IntfCallConvention() const { return FIntfCallConvention; }
  void SetIntfCallConvention(TCallConvention Value) { FIntfCallConvention = Value; }
  const QString& ModifiersOrder() const { return FModifiersOrder; }
  void SetModifiersOrder(const QString& Value) { FModifiersOrder = Value; }
  const QString& MulticastAddPrefix() const { return FMulticastAddPrefix; }
  void SetMulticastAddPrefix(const QString& Value) { FMulticastAddPrefix = Value; }
  TVisibility MulticastMethodVisibility() const { return FMulticastMethodVisibility; }
  void SetMulticastMethodVisibility(TVisibility Value) { FMulticastMethodVisibility = Value; }
  const QString& MulticastRemovePrefix() const { return FMulticastRemovePrefix; }
  void SetMulticastRemovePrefix(const QString& Value) { FMulticastRemovePrefix = Value; }
  bool MulticastUsesEventVisibility() const { return FMulticastUsesEventVisibility; }
  void SetMulticastUsesEventVisibility(bool Value) { FMulticastUsesEventVisibility = Value; }
  const QString& NewMethodSnippet() const { return FNewMethodSnippet; }
  void SetNewMethodSnippet(const QString& Value) { FNewMethodSnippet = Value; }
  TCSMethodBinding PropBinding() const { return FPropBinding; }
  void SetPropBinding(TCSMethodBinding Value) { FPropBinding = Value; }
  bool PropConstWriteParam() const { return FPropConstWriteParam; }
  void SetPropConstWriteParam(bool Value) { FPropConstWriteParam = Value; }
  bool PropExtWriteCode() const { return FPropExtWriteCode; }
  void SetPropExtWriteCode(bool Value) { FPropExtWriteCode = Value; }
  bool PropReadCode() const { return FPropReadCode; }
  void SetPropReadCode(bool Value) { FPropReadCode = Value; }
  const QString& PropReadSnippet() const { return FPropReadSnippet; }
  void SetPropReadSnippet(const QString& Value) { FPropReadSnippet = Value; }
  bool PropStateField() const { return FPropStateField; }
  void SetPropStateField(bool Value) { FPropStateField = Value; }
  bool PropWriteCode() const { return FPropWriteCode; }
  void SetPropWriteCode(bool Value) { FPropWriteCode = Value; }
  const QString& PropWriteParam() const { return FPropWriteParam; }
  void SetPropWriteParam(const QString& Value) { FPropWriteParam = Value; }
  const QString& PropWriteSnippet() const { return FPropWriteSnippet; }
  void SetPropWriteSnippet(const QString& Value) { FPropWriteSnippet = Value; }
  const QString& ReadMethodPrefix() const { return FReadMethodPrefix; }
  void SetReadMethodPrefix(const QString& Value) { FReadMethodPrefix = Value; }
  bool ShowEmptyParamLists() const { return FShowEmptyParamLists; }
  void SetShowEmptyParamLists(bool Value) { FShowEmptyParamLists = Value; }
  TStateFieldCase StateFieldCase() const { return FStateFieldCase; }
  void SetStateFieldCase(TStateFieldCase Value) { FStateFieldCase = Value; }
  const QString& StateFieldPrefix() const { return FStateFieldPrefix; }
  void SetStateFieldPrefix(const QString& Value) { FStateFieldPrefix = Value; }
  TVisibility StateFieldVisibility() const { return FStateFieldVisibility; }
  void SetStateFieldVisibility(TVisibility Value) { FStateFieldVisibility = Value; }
  QString StructPrefix() const;
  void SetStructPrefix(const QString& Value);
  bool UseGenericInherited() const { return FUseGenericInherited; }
  void SetUseGenericInherited(bool Value) { FUseGenericInherited = Value; }
  const QString& UsesClauseGroupsDefault() const { return FUsesClauseGroupsDefault; }
  void SetUsesClauseGroupsDefault(const QString& Value) { FUsesClauseGroupsDefault = Value; }
  bool UsingInModule() const { return FUsingInModule; }
  void SetUsingInModule(bool Value) { FUsingInModule = Value; }
  const QString& WriteMethodPrefix() const { return FWriteMethodPrefix; }
  void SetWriteMethodPrefix(const QString& Value) { FWriteMethodPrefix = Value; }

  // Stored rules of the published properties.
  bool IsCorvane() const { return !FIsJarnex; }
  bool IsPascal() const { return FLanguage == lanPascal; }
  bool IsUsingInModuleStored() const { return false; }

private:
  void ApplyKyxDefaults();

  TVisibility FAccessVisibility = scPrivate;
  bool FApplyPropCats = false;
  bool FAutoDeriveModuleName = false;
  QString FAutoModuleNameFormat;
  QString FClassPrefix;
  TRWAccess FDefaultReadAccess = rwField;
  TRWAccess FDefaultWriteAccess = rwField;
  TBindingKind FEventDispatchBinding = bkStatic;
  QString FEventDispatchPrefix;
  TVisibility FEventDispatchVisibility = scProtected;
  TVisibility FEventhandlerVisibility = scPrivate;
  QString FFieldParamPrefix;
  bool FInstrumentedMethods = false;
  QString FInterfacePrefix;
  TInterfaceRoot FInterfaceRoot = irIInterface;
  TCallConvention FIntfCallConvention = ccStdCall;
  bool FIsJarnex = false;
  TSourceLanguageKind FLanguage = lanUndefined;
  QString FModifiersOrder;
  QString FMulticastAddPrefix;
  TVisibility FMulticastMethodVisibility = scPublic;
  QString FMulticastRemovePrefix;
  bool FMulticastUsesEventVisibility = true;
  QString FNewMethodSnippet;
  TCSMethodBinding FPropBinding = csmbNonVirtual;
  bool FPropConstWriteParam = true;
  bool FPropExtWriteCode = false;
  bool FPropReadCode = true;
  QString FPropReadSnippet;
  bool FPropStateField = false;
  bool FPropWriteCode = true;
  QString FPropWriteParam;
  QString FPropWriteSnippet;
  QString FReadMethodPrefix;
  bool FShowEmptyParamLists = false;
  TStateFieldCase FStateFieldCase = sfcUnchanged;
  QString FStateFieldPrefix;
  TVisibility FStateFieldVisibility = scPrivate;
  QString FStructPrefix;
  bool FUseGenericInherited = false;
  QString FUsesClauseGroupsDefault;
  bool FUsingInModule = true;
  QString FWriteMethodPrefix;
};

// The preferences of language L, made on first use; the caller never frees them. Safe to call
// from any thread.
TPreferences* Preferences(TSourceLanguageKind L);
// Start-up: empties the slots. Shutdown: frees the objects of all slots.
void InitPreferences();
void FreePreferences();
// Puts the preferences of both languages into add-in mode (making them first).
void DefinePrefsAsKyxPreferences();

}  // namespace kyx
