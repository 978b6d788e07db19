// The page of the event dialog: an event property of a class (name, delegate type,
// visibility, class property, multicast) and, on demand, a new dispatch method (the protected
// method that fires the event) with its name, visibility and binding.
//
// The unit has its own TEditorMethodDuplicateHandler, in the namespace kyx::event_editor: it
// asks "Event Dispatch Method" questions and is not the method dialog's handler of that name.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kyx {

class TClassItem;
class TEventInfoItem;
class TExtButtonedEdit;
class TKvHintImage;
class TPascalClassifierKind;
class TVisibilityEnhancer;

namespace event_editor {

// A clash of the dispatch method's name with a routine of the class asks whether to mark the
// methods overload (OK goes on, anything else aborts silently); other findings as the base.
class TEditorMethodDuplicateHandler : public TMethodDuplicateHandler {
public:
  void HandleDuplicate(const TProcItem* Proc, const QString& OldName, TProcNameStatus Status,
                       const QString& NewName) override;
};

}  // namespace event_editor

class TEventEditorFrame : public TBaseEditorFrame {
  Q_OBJECT
public:
  // The picture of the dispatch name's button among the add-in's images.
  static constexpr int KCopyEventNameImage = 53;

  explicit TEventEditorFrame(QWidget* AParent = nullptr);
  ~TEventEditorFrame() override;

  QWidget* GetActiveControl() override;
  void ApplySettings() override;
  void Initialize() override;
  void Validate() override;
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;

  TEventInfoItem* Event() const { return FEvent; }
  void SetEvent(TEventInfoItem* Value);
  void CheckSettings();
  // The dispatch name proposed for the event name: without "On", behind the preferences'
  // prefix, with "_" in front when that is the event name itself or no identifier.
  void CopyEventName();
  QString ProposedDispatchName() const;
  // "DispatchMethod=True"; reading changes nothing.
  QString GetCustomFormState() const;
  void SetCustomFormState(const QString& Value);

  QString EventName() const;
  QString DelegateName() const;
  TVisibility Visibility() const;
  bool IsMulticastEvent() const;
  bool IsStaticProperty() const;
  bool HasDispatch() const;
  QString DispatchName() const;
  TVisibility DispatchVisibility() const;
  TBindingKind EventDispatchBinding() const;

  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  QComboBox* VisibilitySelector() const { return FVisibilitySelector; }
  QComboBox* DataNameCombo() const { return FDataNameCombo; }
  QCheckBox* StaticBox() const { return FStaticBox; }
  QCheckBox* MulticastBox() const { return FMulticastBox; }
  QCheckBox* HasDispatchBox() const { return FHasDispatchBox; }
  TExtButtonedEdit* DispatchNameEdit() const { return FDispatchNameEdit; }
  QComboBox* DispatchVisibilitySelector() const { return FDispatchVisibilitySelector; }
  QComboBox* DispatchBindingBox() const { return FDispatchBindingBox; }
  TVisibilityEnhancer* VisibilityEnhancer() const { return FVisibilityEnhancer; }
  TVisibilityEnhancer* DispatchVisibilityEnhancer() const { return FDispatchVisibilityEnhancer; }

protected:
  void InitImages() override;

private:
  void LoadSettings();
  void HasDispatchBoxClick();
  TPascalClassifierKind* Classifier() const;
  bool DispatchAllowed() const;

  TEventInfoItem* FEvent = nullptr;
  TClassItem* FBaseClassRef = nullptr;

  QGroupBox* FEventGroup;
  QLabel* FNameLabel;
  QLineEdit* FNameEdit;
  QComboBox* FVisibilitySelector;
  QComboBox* FDataNameCombo;
  QCheckBox* FStaticBox;
  QCheckBox* FMulticastBox;
  QGroupBox* FDispatchGroup;
  QCheckBox* FHasDispatchBox;
  TExtButtonedEdit* FDispatchNameEdit;
  QComboBox* FDispatchVisibilitySelector;
  QComboBox* FDispatchBindingBox;
  TKvHintImage* FHintImage;
  TVisibilityEnhancer* FVisibilityEnhancer = nullptr;
  TVisibilityEnhancer* FDispatchVisibilityEnhancer = nullptr;
};

inline constexpr char SVoidEventsNotAllowed[] = "Void events are not allowed";
inline constexpr char SDispatchSameNameAsEvent[] = "Dispatch method cannot have the same name as the event";
inline constexpr char SEventDispatchMethodCaption[] = "Event Dispatch Method";

}  // namespace kyx
