// Dialog presets: named sets of a dialog's settings, kept for every dialog that offers them in
// one XML file, "DialogPresets.xml" in the shared data folder, and the drop-down menu of a
// dialog's presets button that applies them, stores the current settings as a new preset and
// opens the file for hand editing.
//
// The file:
//   <!DOCTYPE kv-dialog-presets>
//   <presets>
//     <preset-target type="method-dialog" language="pascal">
//       <preset description="TNotifyEvent handler" parameters="Sender: TObject" .../>
//     </preset-target>
//   </presets>
// Names and the "type" and "language" values compare without regard to case; other elements
// are kept and ignored. A missing file is made as a copy of the built-in default. Every press
// of a presets button reads the file anew, and only "Create preset..." writes it (as UTF-8 with
// a byte order mark, replacing the file as a whole).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QPoint;
class QWidget;

namespace kyx {

class TDictionary;
class TPopupActionBar;
class TXMLDocument;
class TXMLElement;

// The languages' names in the file, indexed by TSourceLanguageKind: "" and "pascal".
const QStringList& PresetLanguageNames();
// The first kind whose name equals Value without regard to case; lanUndefined when none does.
TSourceLanguageKind StrToPresetLanguage(const QString& Value);

// A dialog that offers presets.
class IDialogPresetTarget {
public:
  virtual ~IDialogPresetTarget() = default;
  // Sets the dialog's controls from a preset's name=value attributes ("description" included).
  virtual void ApplyPresets(const TDictionary& Attributes) = 0;
  // Adds the dialog's current settings as name=value entries.
  virtual void GetAvailableAttributes(TDictionary& Attributes) = 0;
  // The language of the dialog's presets.
  virtual TSourceLanguageKind Language() = 0;
  // The control below which the menu drops down; nullptr: at the mouse.
  virtual QWidget* PopupControl() = 0;
  // The dialog kind: "method-dialog", "property-dialog".
  virtual QString PresetType() = 0;
};

// The presets file read into memory: a document named "kv-dialog-presets" whose root element
// is the file's "presets" element.
class TDialogPresetStore : public TObject {
public:
  // Loads the presets (LoadPresets).
  TDialogPresetStore();
  ~TDialogPresetStore() override;

  // The shared data folder of version 15 followed by "DialogPresets.xml".
  static QString PresetsFileName();
  // A missing file is made from the built-in default first (a failure there is handed to the
  // application's exception handler, and the read that follows reports the missing file);
  // then the file is read. A file without root "presets" or document type
  // "kv-dialog-presets" raises EKvToolsException "\"<path>\" is not a valid presets file" and
  // the store keeps an empty document; XML errors of the reader pass on.
  void LoadPresets();
  // Writes the built-in default presets file (306 bytes) to PresetsFileName, replacing it.
  static void CreateDefaultPresets();
  // A new document read from the file.
  static std::unique_ptr<TXMLDocument> LoadDOMFromFile(const QString& FileName);
  // Writes the whole document to PresetsFileName, replacing the file.
  void SaveDomToFile();

  TXMLDocument& Document() const { return *FRoot; }
  // The "presets" element; nullptr when none was read.
  TXMLElement* RootElement() const;
  // The first "preset-target" of the root whose language and type are the target's; without
  // one a new element ("type", then "language"; empty values left out) is appended in memory.
  // nullptr without root element.
  TXMLElement* GetPresetTargetElement(IDialogPresetTarget& Target);

private:
  std::unique_ptr<TXMLDocument> FRoot;
};

// The presets menu of one press of a presets button.
class TDialogPresetHandler : public TObject {
public:
  // The one entry point: reads the file, runs the menu once and applies, creates or opens as
  // chosen. The store's and the menu's exceptions pass on to the caller (the button's guard
  // reports them); no menu is shown then.
  static void Execute(std::shared_ptr<IDialogPresetTarget> Target);

  // Makes the menu and the store (which reads the file).
  explicit TDialogPresetHandler(std::shared_ptr<IDialogPresetTarget> Target);
  ~TDialogPresetHandler() override;

  // The target's presets, a separator, "Create preset..." and "Edit Presets File".
  void BuildPopupMenu();
  // Builds the menu, shows it below the target's popup control (at the mouse without one) and
  // does what the chosen item asks; nothing when it is closed without a choice.
  void InvokePresets();
  // What a chosen item does.
  void ItemChosen(QAction* Action);
  // Asks for the new preset's name ("New preset", "&Name", "new"), appends the preset with
  // the target's current settings and writes the file. Cancel changes nothing.
  void CreatePresetItemClick();
  // Hands the presets file to the shell-open service.
  void ViewPresetsFile();

  TPopupActionBar* Popup() const { return FPopup.get(); }
  TDialogPresetStore& Store() const { return *FStore; }
  QAction* CreatePresetAction() const { return FCreateAction; }
  QAction* EditPresetsFileAction() const { return FEditAction; }

private:
  std::unique_ptr<TPopupActionBar> FPopup;
  std::unique_ptr<TDialogPresetStore> FStore;
  std::shared_ptr<IDialogPresetTarget> FPresetTarget;
  TXMLElement* FSelectedElement = nullptr;
  QAction* FCreateAction = nullptr;
  QAction* FEditAction = nullptr;
};

// The caption of a preset without description.
inline constexpr char16_t SUnnamedPreset[] = u"\u00ABunnamed preset\u00BB";

}  // namespace kyx
