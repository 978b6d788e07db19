// The "New Entities" pages: the naming and code-generation preferences that code wizards and
// entity editors apply to the entities they create (prefixes, default property access, the
// write parameter, the visibilities of generated members, the interface calling convention,
// event dispatch methods and multicast events). TKyxPreferencesForm holds the prefix checks
// of any language; TKyxPascalPrefsForm is the Pascal page, whose published properties carry
// the names of the Pascal preferences and are copied by name.
#pragma once

#include "Common/KvEngineDefs.h"
#include "World/DataTyp.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kyx {

class TPreferences;
class TVisibilityEnhancer;

// The class object of a preferences page: "New Entities", identified by its parent followed
// by "Preferences".
class TPreferencesOptionsClassRef : public TOptionsFrameClassRef {
public:
  QString Description() const override { return QStringLiteral("New Entities"); }
  QString OptionsID() const override { return OptionsParent() + QStringLiteral("Preferences"); }
};

class TKyxPreferencesForm : public TOptionsFrame {
  Q_OBJECT
public:
  explicit TKyxPreferencesForm(QWidget* AParent = nullptr);
  ~TKyxPreferencesForm() override;

  // The language whose preferences the page edits.
  virtual TSourceLanguageKind Language() const { return lanPascal; }
  TPreferences* LanguagePreferences() const;

  // An empty prefix fails with "Empty identifier prefix not allowed" unless AllowEmpty; any
  // other prefix followed by "abc" must be a simple identifier of the page's language, else
  // "\"%s\" is not a valid member name prefix". Both raise EKvToolsException.
  void CheckPrefix(const QString& Prefix, bool AllowEmpty) const;
  // Prefixes equal without regard to case raise EKvToolsException "Property Access member
  // prefixes must have unique values (%s)" naming the first.
  static void CheckUniquePrefix(const QString& First, const QString& Second);
};

class TKyxPascalPrefsForm : public TKyxPreferencesForm {
  Q_OBJECT
  Q_PROPERTY(kyx::TVisibility AccessVisibility READ AccessVisibility WRITE SetAccessVisibility)
  Q_PROPERTY(QString ClassPrefix READ ClassPrefix WRITE SetClassPrefix)
  Q_PROPERTY(kyx::TRWAccess DefaultReadAccess READ DefaultReadAccess WRITE SetDefaultReadAccess)
  Q_PROPERTY(kyx::TRWAccess DefaultWriteAccess READ DefaultWriteAccess WRITE SetDefaultWriteAccess)
  Q_PROPERTY(kyx::TBindingKind EventDispatchBinding READ EventDispatchBinding WRITE SetEventDispatchBinding)
  Q_PROPERTY(QString EventDispatchPrefix READ EventDispatchPrefix WRITE SetEventDispatchPrefix)
  Q_PROPERTY(kyx::TVisibility EventDispatchVisibility READ EventDispatchVisibility WRITE SetEventDispatchVisibility)
  Q_PROPERTY(QString InterfacePrefix READ InterfacePrefix WRITE SetInterfacePrefix)
  Q_PROPERTY(kyx::TInterfaceRoot InterfaceRoot READ InterfaceRoot WRITE SetInterfaceRoot)
  Q_PROPERTY(kyx::TCallConvention IntfCallConvention READ IntfCallConvention WRITE SetIntfCallConvention)
  Q_PROPERTY(QString MulticastAddPrefix READ MulticastAddPrefix WRITE SetMulticastAddPrefix)
  Q_PROPERTY(kyx::TVisibility MulticastMethodVisibility READ MulticastMethodVisibility WRITE
                 SetMulticastMethodVisibility)
  Q_PROPERTY(QString MulticastRemovePrefix READ MulticastRemovePrefix WRITE SetMulticastRemovePrefix)
  Q_PROPERTY(bool MulticastUsesEventVisibility READ MulticastUsesEventVisibility WRITE
                 SetMulticastUsesEventVisibility)
  Q_PROPERTY(bool PropConstWriteParam READ PropConstWriteParam WRITE SetPropConstWriteParam)
  Q_PROPERTY(QString PropReadSnippet READ PropReadSnippet WRITE SetPropReadSnippet)
  Q_PROPERTY(bool PropStateField READ PropStateField WRITE SetPropStateField)
  Q_PROPERTY(QString PropWriteParam READ PropWriteParam WRITE SetPropWriteParam)
  Q_PROPERTY(QString PropWriteSnippet READ PropWriteSnippet WRITE SetPropWriteSnippet)
  Q_PROPERTY(QString ReadMethodPrefix READ ReadMethodPrefix WRITE SetReadMethodPrefix)
  Q_PROPERTY(bool ShowEmptyParamLists READ ShowEmptyParamLists WRITE SetShowEmptyParamLists)
  Q_PROPERTY(QString StateFieldPrefix READ StateFieldPrefix WRITE SetStateFieldPrefix)
  Q_PROPERTY(kyx::TVisibility StateFieldVisibility READ StateFieldVisibility WRITE SetStateFieldVisibility)
  Q_PROPERTY(QString StructPrefix READ StructPrefix WRITE SetStructPrefix)
  Q_PROPERTY(bool UseGenericInherited READ UseGenericInherited WRITE SetUseGenericInherited)
  Q_PROPERTY(QString WriteMethodPrefix READ WriteMethodPrefix WRITE SetWriteMethodPrefix)

public:
  explicit TKyxPascalPrefsForm(QWidget* AParent = nullptr);
  ~TKyxPascalPrefsForm() override;

  // The class object of the page ("New Entities", "PascalPreferences" below "Pascal").
  static TOptionsFrameClass Class();

  // Fills the calling convention combo; the getter and setter combos become snippet combos of
  // the Pascal snippet store (when the store and the snippet type exist).
  void Initialize() override;
  // The Pascal preferences into the page; the calling convention combo is enabled.
  void LoadSettings() override;
  // The prefixes, their uniqueness, the write parameter (trimmed in place) and the event
  // dispatch prefix, in that order; each failure raises EKvToolsException.
  bool Validate() override;
  void ApplySettings() override;

  // "&Hungarian Type name prefixes...": opens the prefixes file, then offers to reload it.
  void EditHungarianPrefixes();

  TVisibility AccessVisibility() const;
  void SetAccessVisibility(TVisibility Value);
  QString ClassPrefix() const;
  void SetClassPrefix(const QString& Value);
  TRWAccess DefaultReadAccess() const;
  void SetDefaultReadAccess(TRWAccess Value);
  TRWAccess DefaultWriteAccess() const;
  void SetDefaultWriteAccess(TRWAccess Value);
  // "Static", "Virtual", "Dynamic"; any other binding shows as "Static".
  TBindingKind EventDispatchBinding() const;
  void SetEventDispatchBinding(TBindingKind Value);
  QString EventDispatchPrefix() const;
  void SetEventDispatchPrefix(const QString& Value);
  TVisibility EventDispatchVisibility() const;
  void SetEventDispatchVisibility(TVisibility Value);
  QString InterfacePrefix() const;
  void SetInterfacePrefix(const QString& Value);
  TInterfaceRoot InterfaceRoot() const;
  void SetInterfaceRoot(TInterfaceRoot Value);
  TCallConvention IntfCallConvention() const;
  void SetIntfCallConvention(TCallConvention Value);
  QString MulticastAddPrefix() const;
  void SetMulticastAddPrefix(const QString& Value);
  TVisibility MulticastMethodVisibility() const;
  void SetMulticastMethodVisibility(TVisibility Value);
  QString MulticastRemovePrefix() const;
  void SetMulticastRemovePrefix(const QString& Value);
  bool MulticastUsesEventVisibility() const;
  void SetMulticastUsesEventVisibility(bool Value);
  bool PropConstWriteParam() const;
  void SetPropConstWriteParam(bool Value);
  // The chosen snippet's name; empty for «none» and «edit snippets...».
  QString PropReadSnippet() const;
  void SetPropReadSnippet(const QString& Value);
  bool PropStateField() const;
  void SetPropStateField(bool Value);
  QString PropWriteParam() const;
  void SetPropWriteParam(const QString& Value);
  QString PropWriteSnippet() const;
  void SetPropWriteSnippet(const QString& Value);
  QString ReadMethodPrefix() const;
  void SetReadMethodPrefix(const QString& Value);
  bool ShowEmptyParamLists() const;
  void SetShowEmptyParamLists(bool Value);
  QString StateFieldPrefix() const;
  void SetStateFieldPrefix(const QString& Value);
  TVisibility StateFieldVisibility() const;
  void SetStateFieldVisibility(TVisibility Value);
  QString StructPrefix() const;
  void SetStructPrefix(const QString& Value);
  bool UseGenericInherited() const;
  void SetUseGenericInherited(bool Value);
  QString WriteMethodPrefix() const;
  void SetWriteMethodPrefix(const QString& Value);

  QComboBox* ReadSnippetCombo() const { return FReadSnippet; }
  QComboBox* WriteSnippetCombo() const { return FWriteSnippet; }
  QComboBox* WriteParamCombo() const { return FWriteParam; }
  QComboBox* CallConventionCombo() const { return FCallConvention; }
  QComboBox* MulticastVisibilityCombo() const { return FMCMethodVisibility; }
  QRadioButton* MulticastEventVisibilityRadio() const { return FMCUsesEventVisibility; }
  QRadioButton* MulticastDefinedVisibilityRadio() const { return FMCUsesDefinedVisibility; }
  QGroupBox* MulticastGroup() const { return FMulticastGroup; }
  QPushButton* HungarianBtn() const { return FHungarianBtn; }

private:
  void BuildLayout();
  void MulticastRule();
  TVisibilityEnhancer* Enhancer(TVisibilityEnhancer*& Enhancer, QComboBox* Combo) const;

  QComboBox* FAccessVisibility = nullptr;
  QLineEdit* FClassPrefix = nullptr;
  QComboBox* FDefaultReadAccess = nullptr;
  QComboBox* FDefaultWriteAccess = nullptr;
  QComboBox* FEventDispatchBinding = nullptr;
  QLineEdit* FEventDispatchPrefix = nullptr;
  QComboBox* FEventDispatchVisibility = nullptr;
  QLineEdit* FInterfacePrefix = nullptr;
  QComboBox* FInterfaceRoot = nullptr;
  QComboBox* FCallConvention = nullptr;
  QLineEdit* FMulticastAddPrefix = nullptr;
  QComboBox* FMCMethodVisibility = nullptr;
  QLineEdit* FMulticastRemovePrefix = nullptr;
  QRadioButton* FMCUsesEventVisibility = nullptr;
  QRadioButton* FMCUsesDefinedVisibility = nullptr;
  QCheckBox* FPropConstWriteParam = nullptr;
  QComboBox* FReadSnippet = nullptr;
  QCheckBox* FPropStateField = nullptr;
  QComboBox* FWriteParam = nullptr;
  QComboBox* FWriteSnippet = nullptr;
  QLineEdit* FReadMethodPrefix = nullptr;
  QComboBox* FShowEmptyParamLists = nullptr;
  QLineEdit* FStateFieldPrefix = nullptr;
  QComboBox* FStateFieldVisibility = nullptr;
  QLineEdit* FStructPrefix = nullptr;
  QCheckBox* FUseGenericInherited = nullptr;
  QLineEdit* FWriteMethodPrefix = nullptr;
  QGroupBox* FMulticastGroup = nullptr;
  QPushButton* FHungarianBtn = nullptr;

  // Made on first use over their combos.
  mutable TVisibilityEnhancer* FAccessVisibilityEnhancer = nullptr;
  mutable TVisibilityEnhancer* FEventDispatchVisibilityEnhancer = nullptr;
  mutable TVisibilityEnhancer* FMCMethodVisibilityEnhancer = nullptr;
  mutable TVisibilityEnhancer* FStateFieldVisibilityEnhancer = nullptr;
};

}  // namespace kyx
