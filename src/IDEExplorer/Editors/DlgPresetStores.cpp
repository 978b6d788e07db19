/*
 * Offers a dialog a popup menu of named attribute sets kept in an XML file, and applies, adds or
 * opens them for editing. Each run of the menu builds a handler with its own store, which reads
 * the file into a document held in memory. The menu is filled from the element matching the
 * dialog's type and language, and its items point straight into that document, so the store has to
 * stay alive and unreloaded until the choice is handled. A chosen preset passes its attributes to
 * the dialog; a new one collects them from the dialog and is written back with the whole document.
 */
#include "IDEExplorer/Editors/DlgPresetStores.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Windows/ShellApi.h"
#include "World/AppExceptions.h"
#include "World/Dictionaries.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QPoint>
#include <QWidget>

#include <mutex>

// The default presets file lives in this static library, so it is registered explicitly; the
// registration must be made outside any namespace.
static void InitDlgPresetResources() { Q_INIT_RESOURCE(DlgPresetStores); }

namespace kyx {

namespace {

const QString SPresetsFile = QStringLiteral("DialogPresets.xml");
const QString SDefaultPresetsResource = QStringLiteral(":/presets/DEFAULT_DIALOG_PRESETS.xml");
const QString SDocName = QStringLiteral("kv-dialog-presets");
const QString SRootName = QStringLiteral("presets");
const QString STargetName = QStringLiteral("preset-target");
const QString SPresetName = QStringLiteral("preset");
const QString SAttrType = QStringLiteral("type");
const QString SAttrLanguage = QStringLiteral("language");
const QString SAttrDescription = QStringLiteral("description");
const QStringView SInvalidPresetsFile = u"\"%s\" is not a valid presets file";
const QString SNoRootElement = QStringLiteral("No preset root element found");
const QString SCreatePreset = QStringLiteral("Create preset...");
const QString SCreatePresetHint = QStringLiteral("@Create Preset|Create new preset using the current settings.");
const QString SEditPresetsFile = QStringLiteral("Edit Presets File");
const QString SEditPresetsFileHint = QStringLiteral("@View presets file|Open presets file in notepad for editing");
const QString SAttributesHint = QStringLiteral("@Attributes|");
const QString SNewPresetCaption = QStringLiteral("New preset");
const QString SNewPresetPrompt = QStringLiteral("&Name");
const QString SNewPresetDefault = QStringLiteral("new");

// White space and line breaks off both ends.
QString TrimLines(const QString& Text) { return Text.trimmed(); }

// The name=value lines of Attributes, without "description" when SkipDescription.
QString AttributeLines(const TDictionary& Attributes, bool SkipDescription) {
  QString lines;
  for (int i = 0; i < Attributes.Count(); ++i) {
    // The tool tip of a preset skips this attribute because the menu caption already shows it.
    if (SkipDescription && Attributes.Names(i).compare(SAttrDescription, Qt::CaseInsensitive) == 0) continue;
    lines += Attributes.Strings(i) + QStringLiteral("\r\n");
  }
  // Each line was added with a trailing line break; trimming drops the last one so a tool tip does
  // not end in a blank line.
  return TrimLines(lines);
}

}  // namespace

// The position in this list is the numeric value of the language kind, so entries must keep the
// order of the enumeration.
const QStringList& PresetLanguageNames() {
  static const QStringList names{QString(), QStringLiteral("pascal")};
  return names;
}

// Matches without regard to case and turns the position found into the kind: "Pascal" matches
// entry 1 and gives kind 1, while a name not in the list gives lanUndefined.
TSourceLanguageKind StrToPresetLanguage(const QString& Value) {
  const QStringList& names = PresetLanguageNames();
  for (int kind = 0; kind < names.size(); ++kind)
    if (names[kind].compare(Value, Qt::CaseInsensitive) == 0) return static_cast<TSourceLanguageKind>(kind);
  return lanUndefined;
}

// --- the store ----------------------------------------------------------------------------

TDialogPresetStore::TDialogPresetStore() : FRoot(std::make_unique<TXMLDocument>()) {
  FRoot->SetName(SDocName);
  LoadPresets();
}

TDialogPresetStore::~TDialogPresetStore() = default;

QString TDialogPresetStore::PresetsFileName() { return CompletePath(GetCorvaneSharedDir(15)) + SPresetsFile; }

void TDialogPresetStore::CreateDefaultPresets() {
  // The flag is static, so the resource is registered once per process however many stores are
  // created, and before the copy below reads from it.
  static std::once_flag resources;
  std::call_once(resources, InitDlgPresetResources);
  const QString fileName = PresetsFileName();
  const QString folder = ExtractFilePath(fileName);
  if (!folder.isEmpty()) QDir().mkpath(folder);
  CopyFile(SDefaultPresetsResource, fileName);
}

std::unique_ptr<TXMLDocument> TDialogPresetStore::LoadDOMFromFile(const QString& FileName) {
  auto doc = std::make_unique<TXMLDocument>();
  TXMLFiler::LoadFromFile(FileName, *doc);
  return doc;
}

// Throws when the file is not a presets document. The constructor calls this, so the exception
// also ends the construction of the handler and no menu appears.
void TDialogPresetStore::LoadPresets() {
  const QString fileName = PresetsFileName();
  if (!FileExistsEx(fileName)) {
    try {
      CreateDefaultPresets();
    } catch (...) {
      // A failed creation is reported here and does not stop the load; the read below then deals
      // with whatever is at that path.
      HandleCurrentException();
    }
  }
  // The old content goes before the new file is read, so a failed read or check leaves the store
  // without a root element.
  FRoot->Clear();
  FRoot->SetName(SDocName);
  std::unique_ptr<TXMLDocument> read = LoadDOMFromFile(fileName);
  TXMLElement* root = read->GetRootElement();
  if (!root || !root->IsNamedElement(SRootName) || read->Name().compare(SDocName, Qt::CaseInsensitive) != 0)
    throw EKvToolsException(Format(SInvalidPresetsFile, {fileName}));
  // The document just read is destroyed on return, so its root element is moved under FRoot to
  // outlive it.
  root->SetParent(FRoot.get());
}

void TDialogPresetStore::SaveDomToFile() { TXMLFiler::SaveToFile(PresetsFileName(), *FRoot); }

TXMLElement* TDialogPresetStore::RootElement() const { return FRoot->GetRootElement(); }

// Finds the element for the dialog's type and language, or adds an empty one. The addition is in
// memory only: opening the menu alone leaves the file unchanged until a preset is saved. Gives
// nullptr only when there is no root element.
TXMLElement* TDialogPresetStore::GetPresetTargetElement(IDialogPresetTarget& Target) {
  TXMLElement* root = RootElement();
  if (!root) return nullptr;
  const TSourceLanguageKind language = Target.Language();
  const QString type = Target.PresetType();
  for (int i = 0; i < root->ChildCount(); ++i) {
    TXMLElement* child = root->Children(i);
    if (!child->IsNamedElement(STargetName)) continue;
    if (StrToPresetLanguage(child->Attributes().Values(SAttrLanguage)) == language &&
        child->Attributes().Values(SAttrType).compare(type, Qt::CaseInsensitive) == 0)
      return child;
  }
  auto* target = new TXMLElement(root, STargetName);
  target->Attributes().AddValue(SAttrType, type);
  const QStringList& names = PresetLanguageNames();
  // The language number is used as an index, so a kind beyond the end of the list is kept out and
  // its element gets no language attribute.
  if (language < names.size()) target->Attributes().AddValue(SAttrLanguage, names[language]);
  return target;
}

// --- the menu -----------------------------------------------------------------------------

void TDialogPresetHandler::Execute(std::shared_ptr<IDialogPresetTarget> Target) {
  TDialogPresetHandler handler(std::move(Target));
  handler.InvokePresets();
}

TDialogPresetHandler::TDialogPresetHandler(std::shared_ptr<IDialogPresetTarget> Target)
    : FPopup(std::make_unique<TPopupActionBar>()), FPresetTarget(std::move(Target)) {
  FPopup->setObjectName(QStringLiteral("DialogPresetsPopup"));
  FPopup->setToolTipsVisible(true);
  FStore = std::make_unique<TDialogPresetStore>();
}

TDialogPresetHandler::~TDialogPresetHandler() = default;

void TDialogPresetHandler::BuildPopupMenu() {
  FPopup->clear();
  // Clearing the menu deletes the actions it owns, so the pointers kept from an earlier build must
  // not survive it.
  FCreateAction = nullptr;
  FEditAction = nullptr;
  if (TXMLElement* target = FStore->GetPresetTargetElement(*FPresetTarget)) {
    for (int i = 0; i < target->ChildCount(); ++i) {
      TXMLElement* preset = target->Children(i);
      if (!preset->IsNamedElement(SPresetName)) continue;
      QString caption = preset->Attributes().Values(SAttrDescription);
      if (caption.isEmpty()) caption = QString::fromUtf16(SUnnamedPreset);
      QAction* item = FPopup->addAction(caption);
      // The item carries a bare pointer into the store's document, which ItemChosen casts back to
      // the same type; it owns nothing.
      item->setData(QVariant::fromValue(static_cast<void*>(preset)));
      item->setToolTip(SAttributesHint + AttributeLines(preset->Attributes(), true));
    }
  }
  FPopup->addSeparator();
  TDictionary current;
  FPresetTarget->GetAvailableAttributes(current);
  FCreateAction = FPopup->addAction(SCreatePreset);
  // Shows what a new preset would record, taken from the dialog at the moment the menu is built.
  FCreateAction->setToolTip(SCreatePresetHint + QStringLiteral("\r\r") + AttributeLines(current, false));
  FEditAction = FPopup->addAction(SEditPresetsFile);
  FEditAction->setToolTip(SEditPresetsFileHint);
}

void TDialogPresetHandler::InvokePresets() {
  FSelectedElement = nullptr;
  BuildPopupMenu();
  QPoint position = QCursor::pos();
  // The menu opens at the lower left corner of the control: with a height of 24 that is the point
  // (0, 24) in the control, converted to screen coordinates. Without a control it opens at the
  // mouse cursor.
  if (QWidget* control = FPresetTarget->PopupControl()) position = control->mapToGlobal(QPoint(0, control->height()));
  // The chosen item comes back from the run of the menu, so nothing is left to be processed.
  QAction* chosen = FPopup->exec(position);
  // Closing the menu without a choice gives a null action, and nothing happens.
  if (chosen) ItemChosen(chosen);
}

void TDialogPresetHandler::ItemChosen(QAction* Action) {
  // The two fixed commands are recognised by their pointers first, since they carry no preset
  // element in their data.
  if (Action == FCreateAction) {
    CreatePresetItemClick();
    return;
  }
  if (Action == FEditAction) {
    ViewPresetsFile();
    return;
  }
  FSelectedElement = static_cast<TXMLElement*>(Action->data().value<void*>());
  // The dialog receives the complete attribute set, including the description that names the
  // preset.
  if (FSelectedElement) FPresetTarget->ApplyPresets(FSelectedElement->Attributes());
}

void TDialogPresetHandler::CreatePresetItemClick() {
  QString name = SNewPresetDefault;
  // Cancelling the prompt leaves before anything is added to the document.
  if (!TInputQueryMessage::Execute(nullptr, SNewPresetCaption, SNewPresetPrompt, name)) return;
  TXMLElement* target = FStore->GetPresetTargetElement(*FPresetTarget);
  if (!target) throw EKvToolsException(SNoRootElement);
  auto* preset = new TXMLElement(target, SPresetName);
  preset->Attributes().AddValue(SAttrDescription, name);
  // The dialog adds its settings to the same dictionary that already holds the description.
  FPresetTarget->GetAvailableAttributes(preset->Attributes());
  // Writes the entire document, not just the new preset.
  FStore->SaveDomToFile();
}

// Changes made in the opened file show up the next time the menu is run, because each run reads
// the file again.
void TDialogPresetHandler::ViewPresetsFile() { ShellOpen(TDialogPresetStore::PresetsFileName()); }

}  // namespace kyx
