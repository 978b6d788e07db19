// The add-in's editor of event properties in the IDE's form designer. A property mapper,
// registered with the designer API at start-up, gives every event property the IDE would edit
// with its plain event editor the editor TKyxMethodProperty instead: a new handler is then
// written by the add-in's Pascal module editor (its insertion position, sorting, type names and
// to-do item), and a handler renamed in the Object Inspector can run the add-in's rename
// propagation. Excluded component classes, events with an editor of their component's own and
// plain value properties keep the IDE's choice.
#pragma once

#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/ToolsAPI/FormDesigner.h"

#include <QString>

#include <memory>

namespace kyx {

class TPublishedClass;

// The text of the property error raised for a handler that cannot be named.
extern const QString SCannotCreateName;

// The options of the event-property mapper; the settings store loads and saves them as the
// method property options. Making one publishes it as Win32MethodPropertyOptions(); freeing it
// clears that global when it points to this object.
class TMethodPropertyOptions : public TWin32MethodPropertyOptions {
public:
  TMethodPropertyOptions();
  ~TMethodPropertyOptions() override;
  TMethodPropertyOptions(const TMethodPropertyOptions&) = delete;
  TMethodPropertyOptions& operator=(const TMethodPropertyOptions&) = delete;

  const char* ClassName() const override { return "TMethodPropertyOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // A change clears the selection of the current form designer.
  bool ReplaceEnabled() const { return FReplaceEnabled; }
  void SetReplaceEnabled(bool Value);
  // Kept only when "A" followed by it is a valid identifier, else emptied.
  QString ConcatStr() const { return FConcatStr; }
  void SetConcatStr(const QString& Value);
  bool OnCreateAsCtor() const { return FOnCreateAsCtor; }
  void SetOnCreateAsCtor(bool Value) { FOnCreateAsCtor = Value; }
  bool RedivedErivivo() const { return FRedivedErivivo; }
  void SetRedivedErivivo(bool Value) { FRedivedErivivo = Value; }
  bool InterfaceSorted() const { return FInterfaceSorted; }
  void SetInterfaceSorted(bool Value) { FInterfaceSorted = Value; }
  bool ImplementationSorted() const { return FImplementationSorted; }
  void SetImplementationSorted(bool Value) { FImplementationSorted = Value; }
  bool AddToDoItem() const { return FAddToDoItem; }
  void SetAddToDoItem(bool Value) { FAddToDoItem = Value; }
  // The excluded component classes as comma text.
  QString ExcludedClasses() const { return FExcludedClasses.CommaText(); }
  void SetExcludedClasses(const QString& Value) { FExcludedClasses.SetCommaText(Value); }
  TStringList& ExcludedClassesList() { return FExcludedClasses; }

  // Whether the class name is listed in ExcludedClasses, ignoring case.
  bool IsClassExcluded(const QString& ClassName) const;
  // The current form designer (when the IDE has one) clears its selection.
  static void ClearCurrentSelection();

private:
  bool FReplaceEnabled = true;
  QString FConcatStr;
  bool FOnCreateAsCtor = true;
  bool FRedivedErivivo = true;
  bool FInterfaceSorted = true;
  bool FImplementationSorted = true;
  bool FAddToDoItem = false;
  TStringList FExcludedClasses;
};

// The options while the unit is started, else nullptr.
TMethodPropertyOptions* MethodPropertyOptions();

// Caches, for the component class inspected last, the event properties the IDE edits with an
// editor other than its plain event editor.
class TPropertySearcher {
public:
  TPropertySearcher();
  virtual ~TPropertySearcher();
  TPropertySearcher(const TPropertySearcher&) = delete;
  TPropertySearcher& operator=(const TPropertySearcher&) = delete;

  // Fills the cache again when the component's class is not the cached one; nothing while
  // locked. The searcher is locked while it loads, and unlocked after, also when loading fails.
  void CheckCacheState(const ota::TOTAComponentInfo& Obj);
  // False while locked; else whether the IDE would edit the property with its plain editor.
  bool IsDefaultMethodProperty(const ota::TOTAComponentInfo& Obj, const ota::TOTAMappedProperty& PropInfo);

  bool Locked() const { return FLocked; }
  // The cached class ("" when the cache is empty) and the events not to take over.
  QString CachedClass() const { return FCachedClass; }
  const TStringList& CachedDisabledEvents() const { return FCachedDisabledEvents; }

protected:
  virtual void LoadMethodProperties(const ota::TOTAComponentInfo& Obj) = 0;

  QString FCachedClass;
  TStringList FCachedDisabledEvents;
  bool FLocked = false;
};

// Asks the IDE's designer which editors the component's event properties get.
class TDefaultPropertySearcher : public TPropertySearcher {
protected:
  void LoadMethodProperties(const ota::TOTAComponentInfo& Obj) override;
};

// The searcher, made on first use as a TDefaultPropertySearcher.
TPropertySearcher* PropertySearcher();
// Replaces (and frees) the searcher; nullptr frees it.
void SetPropertySearcher(std::unique_ptr<TPropertySearcher> Value);

// The editor class of the property: a TKyxMethodProperty exactly when the options exist and
// replace editors, the searcher is not locked, the component's class is not excluded, the
// property is a method property and the IDE would edit it with its plain event editor; else
// null (the IDE chooses as usual).
std::shared_ptr<ota::IKyxMethodPropertyEditor> MethodPropertyMapper(const ota::TOTAComponentInfo& Obj,
                                                                    const ota::TOTAMappedProperty& PropInfo);

// The add-in's event editor: the plain event editor's behaviour with two additions, a handler
// created through the Pascal module editor and a rename rippled through the module.
class TKyxMethodProperty : public ota::IKyxMethodPropertyEditor {
public:
  void* QueryInterface(const char* Id) override;
  QString EditorClassName() override { return QStringLiteral("TKyxMethodProperty"); }
  // The host's entries: what the editor raises is reported to the Object Inspector as the
  // property's error (a silent abort reports nothing).
  void SetValue(ota::IKyxMethodPropertyContext& Context, const QString& AValue) override;
  QString GetFormMethodName(ota::IKyxMethodPropertyContext& Context) override;

  // The raising versions.
  void DoSetValue(ota::IKyxMethodPropertyContext& Context, const QString& AValue);
  QString DoGetFormMethodName(ota::IKyxMethodPropertyContext& Context);

protected:
  // Writes the handler through a background link on the module; failures reach the
  // application's exception handler and are not passed on.
  virtual void CreateMethod(ota::IKyxMethodPropertyContext& Context, const QString& MethodName);
  // Ripples a rename through the module; failures reach the application's exception handler.
  virtual void RedivedErivivoMethod(ota::IKyxMethodPropertyContext& Context, const QString& OldName,
                                    const QString& NewName);
};

// The unit's start-up: the options made, the mapper registered with the IDE (when it offers
// the designer API). The shut-down: the mapper unregistered, the options and the searcher
// freed.
void InitializeKyxMethodProps();
void FinalizeKyxMethodProps();

}  // namespace kyx
