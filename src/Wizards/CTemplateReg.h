// The registry of class templates: one string value per template under the product's
// "\Templates" key, its name the template's name, its data the comma text of the template's
// file name and palette page.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QString>
#include <functional>

namespace kyx {

// How an interaction asks the user: a message to take note of, or one to confirm.
enum TCodeTemplateInteraction : uint8_t { intInformation, intConfirmation };

// The comma text of the items: an item holding a blank, a comma, a quote or a control
// character is quoted (inner quotes doubled); an empty item is written as "".
QString CodeTemplateCommaText(const QStringList& Items);

class TCodeTemplateRegistry : public TObject {
public:
  // Asked with the message and the kind; sets Cancelled to refuse a confirmation.
  using TInteractEvent =
      std::function<void(const QString& Msg, TCodeTemplateInteraction Kind, bool& Cancelled)>;

  // The registry key of the templates.
  static QString RegPath();

  // Every value name of the key in registry order (empty when the key is missing).
  void GetRegisteredCodeTemplates(TStrings& Strings);
  // The file name and page of the template, both trimmed (a value of one item has an empty
  // page). False when the key or the value is missing, the value is empty or cannot be read.
  bool GetCodeTemplateData(const QString& TemplateName, QString& FileName, QString& PalettePage);
  // The distinct pages of the templates whose data can be read, in registry order.
  void GetCodeTemplatePages(TStrings& Strings);
  bool CodeTemplateExists(const QString& TemplateName);
  // Writes the value, creating the key when needed.
  void AddCodeTemplateToReg(const QString& FileName, const QString& TemplateName, const QString& PalettePage);
  // Deletes the value; a failure is ignored.
  void UnregisterCodeTemplate(const QString& TemplateName);
  // Registers the file under the trimmed name (empty: the file's name without folder and
  // extension; when that is empty too, EKyxException "Undefined Template is not registered").
  // An existing name must be confirmed for replacing (refused: the silent abort, the value
  // unchanged); then the value is written and the user is told.
  void RegisterCodeTemplate(const QString& FileName, const QString& TemplateName, const QString& PalettePage);
  // Calls OnInteract when assigned; Cancelled starts False.
  void Interact(const QString& Msg, TCodeTemplateInteraction Kind, bool& Cancelled);
  // Whether the file's extension is ".pas" (any case) exactly when the language (undefined
  // taken as Object Pascal) is Object Pascal.
  static bool IsTemplateForSourceLanguage(const QString& FileName, TSourceLanguageKind Language);

  const TInteractEvent& OnInteract() const { return FOnInteract; }
  void SetOnInteract(TInteractEvent Value) { FOnInteract = std::move(Value); }

private:
  TInteractEvent FOnInteract;
};

// The one registry object, made on first use.
TCodeTemplateRegistry& CodeTemplateRegistry();
// Frees the registry object (the unit's shut-down).
void FinalizeCodeTemplateRegistry();

}  // namespace kyx
