// The page of an entity editor dialog: the controls that edit the object's own properties.
// The dialog shell (TBaseEditorForm) makes it once, calls Initialize once, lets the dialog load
// the object into it, focuses GetActiveControl on showing, asks Validate on OK and
// ApplySettings after an accepted OK, and lets the documentation page resolve its macros
// through ResolveDocMacro.
//
// Loading convention of the pages: check boxes and radio buttons set from code run their
// handlers as a click would (bind toggled; a radio acts only when it becomes checked); a
// combo box's index set from code runs none (bind activated, and call the handler after
// setting the index); a handler that writes into its own control blocks that control's
// signals. While Loading or Updating, change handlers write nothing back.
#pragma once

#include "Controls/Kyx.Base.Frame.h"

#include <QString>

class QLabel;

namespace kyx {

class TCodeItem;

class TBaseEditorFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TBaseEditorFrame(QWidget* AParent = nullptr);
  ~TBaseEditorFrame() override;

  // The caption of the dialog's first tab and the dialog's window caption (empty: the
  // dialog's own).
  const QString& Caption() const { return FCaption; }
  const QString& Title() const { return FTitle; }
  QWidget* ActiveControl() { return GetActiveControl(); }

  // The control focused when the page is shown; none here.
  virtual QWidget* GetActiveControl() { return nullptr; }
  // Writes the controls' values into the edited object; nothing here.
  virtual void ApplySettings() {}
  // One-time set-up after creation; nothing here.
  virtual void Initialize() {}
  // Refuses OK by raising (EKvToolsException with a message, EAbort without); may correct the
  // controls. Nothing here.
  virtual void Validate() {}
  // Answers a documentation macro from the page's values; false (not handled) here.
  virtual bool ResolveDocMacro(const QString& Macro, QString& Value);

  // Set while the dialog loads an object into the page.
  bool Loading() const { return FLoading; }
  // A nesting counter that suppresses change handlers.
  void BeginUpdate() { ++FUpdateLock; }
  void EndUpdate() {
    if (FUpdateLock > 0) --FUpdateLock;
  }
  bool Updating() const { return FUpdateLock > 0; }
  // Whether a change handler should act: neither loading nor updating.
  bool HandlersActive() const { return !FLoading && FUpdateLock == 0; }

  // Marks the page as loading while it lives (nests).
  class TLoadingScope {
  public:
    explicit TLoadingScope(TBaseEditorFrame& Frame) : FFrame(Frame), FWas(Frame.FLoading) { Frame.FLoading = true; }
    ~TLoadingScope() { FFrame.FLoading = FWas; }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

  private:
    TBaseEditorFrame& FFrame;
    bool FWas;
  };

protected:
  QString FCaption;
  QString FTitle;

private:
  bool FLoading = false;
  int FUpdateLock = 0;
};

// The hint of a name label whose name is a duplicate default name.
inline constexpr char SDuplicateDefaultName[] = "Duplicate default name. Usually this should be changed";

// The name label of a dialog: bold with the hint "Duplicate default name. Usually this should
// be changed" when the module editor calls Item's name a default name in Parent
// (TModuleEditor::IsDefaultName: a base and a number, no other child of that name and kind);
// plain without hint otherwise.
void DetectDefaultName(const TCodeItem* Parent, const TCodeItem* Item, QLabel* ALabel);

// The refusal of the property and indexer dialogs for a property without a type.
inline constexpr char SVoidPropertiesNotAllowed[] = "Void properties are not allowed";

}  // namespace kyx
