// The keyboard-access wizards of the form being designed: the accelerator key wizard lists the
// accelerator keys ("&" in a caption) of the controls on the form or on one of its container
// controls, marks duplicates, shows the free keys and edits a caption, assigning a free key
// itself where the key is a problem; the action list shortcut wizard edits the shortcuts of
// every action list reachable from the form and writes the changed ones back.
//
// Both work on the module's designer (TDesignerInterface) and show their dialogs through the
// dialog slots below, which the forms library fills.
#pragma once

#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kyx {

class TRegistry;

// The messages of the wizards.
inline const QString SNoFormEditorActive = QStringLiteral("No form editor currently active");
inline const QString SNoAssociatedDesigner =
    QStringLiteral("Unable to run action list shortcut wizard - no associated designer");
inline const QString SNoVCLDesigner = QStringLiteral("Unable to run action list shortcut wizard - no VCL designer found");
// The key of a caption without a valid accelerator, and the free keys when none is left.
inline const QString SUndefinedKey = QStringLiteral("undefined");
inline const QString SNoFreeKeys = QStringLiteral("none");
// The parent filter at start and after an empty write.
inline const QString DefaultShortCutParents = QStringLiteral("TTabSheet;TNoteBook");

// The accelerator wizard's options, persisted by their published names.
class TFormShortcutOptions : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString ParentControls READ ParentControls WRITE SetParentControls)

public:
  TFormShortcutOptions();

  // The class names of the container controls offered as roots besides the form, separated
  // by ";". Written separated by "," or ";": names trimmed, empty ones dropped, an empty list
  // becoming the default.
  QString ParentControls() const { return FParentControls.join(u';'); }
  void SetParentControls(const QString& Value);
  const QStringList& ParentControlList() const { return FParentControls; }

private:
  QStringList FParentControls;
};

// The one options object while the wizards are started; nil otherwise.
TFormShortcutOptions* FormShortcutOptions();
// The parent filter as text (the default while the wizards are not started), and writing it.
QString ShortCutParents();
void SetShortCutParents(const QString& Value);

// --- the accelerator keys ------------------------------------------------------------------

// One row of the key list.
struct TAcceleratorRow {
  QString Key;  // the upper-cased accelerator character, or "undefined"
  QString Text;
  QString Name;
  QString ClassName;
  bool Error = false;  // the row carries the "Errors" image
  friend bool operator==(const TAcceleratorRow&, const TAcceleratorRow&) = default;
};

// The upper-cased character after the first single "&" of Caption ("&&" is an escaped
// ampersand), a surrogate pair being one character; "undefined" when there is none.
QString AcceleratorKey(const QString& Caption);
// Caption without its accelerator marker (escaped ampersands stay).
QString RemoveAcceleratorMarker(const QString& Caption);
// The rows of the controls below Root (Root included, recursively through windowed controls)
// whose text holds "&", sorted by key (stable, duplicates kept), each marked as an error when
// its key repeats the one of the row before or is longer than one character.
QList<TAcceleratorRow> AcceleratorRows(TDesignerInterface& Designer, const QString& Root);
// "A" to "Z" and then "0" to "9" without the keys of Rows, in that order; "none" when none.
QString FreeAcceleratorKeys(const QList<TAcceleratorRow>& Rows);

// An East Asian wide character (from U+1100 up).
bool IsWideCharacter(char32_t Code);
// The language is Chinese, Japanese or Korean.
bool IsFarEastLanguage(QLocale::Language Language);
// The system's language; tests replace it.
std::function<QLocale::Language()>& SystemLanguageHook();
// IsFarEastLanguage of the system's language.
bool IsFarEastLocale();

// Caption (without marker) with a free accelerator: first a preferred letter or digit (the
// first character, or one after a character up to code 32) that is free, else the first free
// letter or digit. UsedKeys holds the keys taken (compared without regard to case). In the
// Far East form a caption holding a wide character gets "(&K)" appended, or inserted before a
// closing "...". Without a free character the caption stays without a marker.
QString AssignAccelerator(const QString& Caption, const QStringList& UsedKeys, bool FarEast);
// The caption the Modify action proposes for Row: its text, reassigned when it carries the
// error image.
QString ProposedCaption(const TAcceleratorRow& Row, const QList<TAcceleratorRow>& Rows, bool FarEast);

// One entry of the root list: the component's name and its text "%s: %s - %s" (name, class
// name, text).
struct TAcceleratorRoot {
  QString Name;
  QString Title;
};
// The form itself first, then every component of the form that is a windowed control whose
// class name is in Parents and that has child controls.
QList<TAcceleratorRoot> AcceleratorRoots(TDesignerInterface& Designer, const QStringList& Parents);

// --- the action lists ----------------------------------------------------------------------

// An action list found from the designer's root: its component name, its title (the owner
// chain: the owners' names, outermost first, each followed by ".", then its own name), its
// actions as the user edits them and their shortcuts as the designer holds them.
struct TDesignedActionList {
  QString Name;
  QString Title;
  QList<TDesignerAction> Actions;
  QList<uint16_t> OriginalShortCuts;
};
using TDesignedActionLists = QList<TDesignedActionList>;

// Walks the root and, recursively, every component it owns: an action list is added unless
// held already; a control whose action is a custom action adds that action's list likewise.
TDesignedActionLists CollectActionLists(TDesignerInterface& Designer);
// Writes the shortcut of every action whose shortcut differs from the designer's; answers how
// many were written.
int ApplyDesignedShortcuts(TDesignerInterface& Designer, const TDesignedActionLists& Lists);

// --- the wizards ---------------------------------------------------------------------------

// The accelerator dialog on the form's root component (a windowed control).
using TAcceleratorDialogProc = std::function<void(TDesignerInterface& Designer, const QString& Root)>;
TAcceleratorDialogProc& AcceleratorDialogProc();
// The action shortcut dialog: True on OK, after the changed shortcuts were written back.
using TActionShortcutDialogProc = std::function<bool(TDesignerInterface& Designer, TDesignedActionLists& Lists)>;
TActionShortcutDialogProc& ActionShortcutDialogProc();

class TFormAcceleratorWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  static TSourceLanguages SupportedLanguages() { return {lanUndefined, lanPascal}; }
  // The form editor is the module's designer; without a designed root raises "No form editor
  // currently active". A windowed root gets the dialog.
  void Run() override;
  void LoadOptions(TRegistry& R) override;
  void SaveOptions(TRegistry& R) override;
};

class TActionShortCutWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  static TSourceLanguages SupportedLanguages() { return {lanUndefined, lanPascal}; }
  // Raises "... no associated designer" for a module that is no resource module and "... no VCL
  // designer found" without a root; otherwise runs the dialog on the collected lists.
  void Run() override;
};

// Start-up: registers both wizards and makes the options object; the shutdown unregisters them
// and frees it.
void InitializeShortcutWizards();
void FinalizeShortcutWizards();

}  // namespace kyx
