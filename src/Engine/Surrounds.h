// The records that surround templates, surround wizards and documentation templates hand to
// the module editor: the chosen template's texts and style, and the context of a template
// choice (the store, the language, the caller's macro values and where the menu opens).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

// How a template wraps the selection: whole lines, a part of one line, or each selected line.
enum TSurroundTemplateStyle : uint8_t { stsDefault, stsSingleLine, stsMultiLine };
// The template stores: surround templates, documentation templates, attribute presets.
enum TSurroundStoreKind : uint8_t { sskDefault, sskDocTools, sskAttributes };

// One chosen template, its prefix and postfix expanded (possibly several lines each).
struct TSurroundTemplateData {
  QString Prefix;
  QString Postfix;
  int IndentLevel = 0;
  TSurroundTemplateStyle Style = stsDefault;
  bool WordSelect = false;
  bool SelectEntity = false;
  bool CursorInSelection = false;
  bool CorrectQuotes = false;
};

// Empties both texts; every other field 0, stsDefault or False.
void InitSurroundTemplateData(TSurroundTemplateData& Data);

// Supplies the value of a macro; True when it did.
using TResolveMacroEvent = std::function<bool(const QString& MacroName, QString& Value)>;

// What the caller of a template choice knows.
class TSurroundTemplateContext : public TObject {
public:
  // An empty macro list.
  TSurroundTemplateContext(TSurroundStoreKind AStoreKind, TSourceLanguageKind ALanguage);
  ~TSurroundTemplateContext() override;

  TSourceLanguageKind Language() const { return FLanguage; }
  // The caller's name=value entries of predefined macros ("classname", "membername", ...).
  TStrings* Macros() const { return FMacros.get(); }
  // Copies the entries of Value.
  void SetMacros(const TStrings* Value);
  TPoint PopupPosition() const { return FPopupPosition; }
  void SetPopupPosition(TPoint Value) { FPopupPosition = Value; }
  TSurroundStoreKind StoreKind() const { return FStoreKind; }

  // Assigned only by the documentation tools.
  TResolveMacroEvent OnResolveMacro;

private:
  TSourceLanguageKind FLanguage;
  std::unique_ptr<TStringList> FMacros;
  TPoint FPopupPosition;
  TSurroundStoreKind FStoreKind;
};

}  // namespace kyx
