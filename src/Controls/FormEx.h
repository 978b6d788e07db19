// The base of the add-in's dialogs: pop-up mode, files dropped from the desktop, keyboard
// shortcuts of the action lists owned anywhere below the form, and the automatic selection of
// the active edit's text from the second showing on.
#pragma once

#include "Controls/Kyx.Base.Form.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/Menus.h"

#include <functional>

class QComboBox;
class QLineEdit;

namespace kyx {

class TStrings;

// Which window a form stays above: none of its own (pmNone), the active window or else the
// main window at the time it is shown (pmAuto), or PopupParent (pmExplicit).
enum TPopupMode : uint8_t { pmNone, pmAuto, pmExplicit };

// OnShortCut: Handled True takes the key.
using TShortCutEvent = std::function<void(TShortCut ShortCut, bool& Handled)>;

class TFormEx : public TBaseForm {
  Q_OBJECT
public:
  explicit TFormEx(QWidget* AOwner = nullptr, Qt::WindowFlags Flags = {});
  ~TFormEx() override;

  TPopupMode PopupMode() const { return FPopupMode; }
  void SetPopupMode(TPopupMode Value) { FPopupMode = Value; }
  QWidget* PopupParent() const { return FPopupParent; }
  void SetPopupParent(QWidget* Value) { FPopupParent = Value; }

  // Whether the form takes files dropped on it (file URLs).
  bool AcceptFiles() const { return FAcceptFiles; }
  void SetAcceptFiles(bool Value);

  // The active edit selects all its text (when its AutoSelect is on), an active editable
  // combo box all of its text.
  void AutoSelectActiveControl();

  // Whether the form takes the key as a shortcut: OnShortCut first, then the main menu, then
  // the action lists of the components the form owns (into frames, not into other windows).
  virtual bool IsShortCut(TShortCut ShortCut);
  TShortCutEvent OnShortCut;

  // Whether the form has been shown at least once.
  bool ShowBefore() const { return FShowBefore; }

  // Adds a form class to the unchecked classes (once).
  static void RegisterUncheckedFormClass(TCustomFormClass FormClass);
  // Takes a class out of the unchecked classes; nothing when it is not one.
  static void UnregisterUncheckedFormClass(TCustomFormClass FormClass);
  // Whether the class itself is registered as unchecked.
  static bool HasUncheckedFormClass(TCustomFormClass FormClass);
  // Whether Form's class inherits from a registered unchecked class; false with none registered.
  static bool IsUncheckedFormClass(const QObject* Form);

  void setVisible(bool Visible) override;

protected:
  // Files dropped on the form at X, Y (form coordinates). Handled False (the default) passes
  // the drop on to the application's main window.
  virtual void FilesDropped(TStrings* Files, int X, int Y, bool& Handled);

  void DoShow() override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  friend class TFormExShortCutFilter;
  // The line edit of the focus widget (an edit, or an editable combo box); nullptr if none.
  QLineEdit* ActiveLineEdit() const;

  TPopupMode FPopupMode = pmAuto;
  QPointer<QWidget> FPopupParent;
  bool FAcceptFiles = false;
  bool FShowBefore = false;
  bool FAutoSelected = false;  // AutoSelectActiveControl selected during this showing
};

// The edit's AutoSelect (on unless set off): whether focusing or showing selects its text.
bool EditAutoSelect(const QLineEdit* Edit);
void SetEditAutoSelect(QLineEdit* Edit, bool Value);
// Selects the whole text of the edit when its AutoSelect is on.
void AutoSelectAll(QLineEdit* Edit);

// Reports a breach of the add-in's form design rules. The default hook writes a warning in a
// debug build and does nothing in a release build.
using TFormExAssertionFailedProc = std::function<void(QWidget* Form, const QString& Msg)>;
void FormExAssertionFailed(QWidget* Form, const QString& Msg);
// Installs Proc (an empty function: the default) and returns the one it replaces.
TFormExAssertionFailedProc SetFormExAssertionFailedProc(TFormExAssertionFailedProc Proc);

// Whether the application filter that offers keys to the forms first is installed (the first
// form installs it).
bool FormExShortCutFilterInstalled();
// Shutdown: takes that filter out of the application and frees it (a library that is unloaded
// leaves nothing of its own in the application).
void FinalizeFormEx();

}  // namespace kyx
