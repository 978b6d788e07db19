// Documentation templates: the documentation memo of the documentation frames as a module
// editor of its own, so that the surround machinery (selection, styles, indentation, the caret
// mark) works on documentation text exactly as on source, and the resolver of the
// documentation macros (parameter list, entity link, location, date and time).
//
// The editor works on the memo's lines and an editor interface over the memo; it knows no
// widget, so the frames hand in the rich edit's lines and its editor interface.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/ModuleEditors.h"
#include "Engine/Surrounds.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <memory>

namespace kyx {

class TEditorInterface;
class TStrings;
class TModuleItem;
class TStringsSynchronizer;

// The path of the template that formats one parameter of "_parameter_list_".
inline constexpr QStringView ParameterFormatTemplate = u"system.Parameter_Format";
// The template of an entity kind without a template of its own.
inline constexpr QStringView DefaultDocTemplate = u"system.Default_Template";

class TDocMacroResolver;
// Lets the user choose an entity to link to; True with its name in EntityName when chosen.
using TSelectDocEntityEvent = std::function<bool(TDocMacroResolver& Sender, QString& EntityName)>;
// The current date and time.
using TDocClock = std::function<QDateTime()>;

// Supplies the values of the documentation macros: the frame's own resolver of entity data
// first, then the built-in macros.
class TDocMacroResolver : public TObject {
public:
  explicit TDocMacroResolver(TSelectDocEntityEvent AOnSelectDocEntity = {});
  ~TDocMacroResolver() override;

  // OnResolveMacro first; else by name without regard to case "_parameter_list_",
  // "_select_entity_", "location", "date" (the locale's short date) and "time" (its long
  // time); any other name is not supplied.
  bool ResolveMacro(const QString& MacroName, QString& Value);
  // One formatted line per parameter of the macro "parameters", each ended by CR LF; empty
  // without parameters. A parameter text that does not parse raises the parameter list's
  // error; a store without the parameter format raises "Missing template: %s".
  QString BuildDocParameterList();
  // "class.member", else whichever of the two is not empty (the class first), else empty.
  QString GetLocation();
  // The entity the selector chooses; without a selector, or when it answers False, the silent
  // abort, which cancels the template.
  QString SelectDocEntity();
  // The prefix of the parameter format for the resolver's language, from a newly read
  // documentation store.
  QString GetParamFormat() const;

  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }
  const TResolveMacroEvent& OnResolveMacro() const { return FOnResolveMacro; }
  void SetOnResolveMacro(TResolveMacroEvent Value) { FOnResolveMacro = std::move(Value); }
  const TSelectDocEntityEvent& OnSelectDocEntity() const { return FOnSelectDocEntity; }
  void SetOnSelectDocEntity(TSelectDocEntityEvent Value) { FOnSelectDocEntity = std::move(Value); }
  // The clock of "date" and "time" (the system's by default) and the locale that formats
  // them (the user's by default).
  void SetClock(TDocClock Value) { FClock = std::move(Value); }
  void SetLocale(const QLocale& Value) { FLocale = Value; }
  // An event for a surround context that asks this resolver; the resolver must outlive it.
  TResolveMacroEvent ResolveMacroEvent();

private:
  QString MacroValue(const QString& Name);

  TSourceLanguageKind FLanguage = lanPascal;
  TResolveMacroEvent FOnResolveMacro;
  TSelectDocEntityEvent FOnSelectDocEntity;
  TDocClock FClock;
  QLocale FLocale = QLocale::system();
};

// A module editor over the documentation memo's lines: its surround hook takes every template
// from the documentation store.
class TDocToolsEditor : public TModuleEditor {
public:
  // Lines are the memo's (not owned; required); the editor interface over the memo is owned.
  TDocToolsEditor(TStrings* Lines, std::unique_ptr<TEditorInterface> AEditorInterface, TSourceLanguageKind Language,
                  TResolveMacroEvent AOnResolveMacro);
  ~TDocToolsEditor() override;

  TSourceLanguageKind LanguageKind() const override { return lanPascal; }

  // The documentation template for an entity kind: "system.Default_Template" for ckNone; else
  // the template named after the kind (class-like kinds as a class, a method implementation
  // as a method), with ".void" for a routine without result when the store holds one, when
  // the store holds it for the language; else "system.Default_Template".
  static QString DefaultTemplateName(TCodeItemKind Kind, TSourceLanguageKind Language, bool VoidMethod);

  // Every surround request goes to the documentation store: a named template, or the menu at
  // ToolsPopupPosition, the caret or the mouse. A cancelled choice is the silent abort.
  bool HandleSurroundWizard(const QString& Wizard, TStrings* Context, TSurroundTemplateData& TemplateData,
                            const TRect& Selection) override;

  const TResolveMacroEvent& OnResolveMacro() const { return FOnResolveMacro; }
  void SetOnResolveMacro(TResolveMacroEvent Value) { FOnResolveMacro = std::move(Value); }
  TPoint ToolsPopupPosition() const { return FToolsPopupPosition; }
  void SetToolsPopupPosition(TPoint Value) { FToolsPopupPosition = Value; }
  bool UseToolsPopupPosition() const { return FUseToolsPopupPosition; }
  void SetUseToolsPopupPosition(bool Value) { FUseToolsPopupPosition = Value; }

private:
  TDocToolsEditor(std::unique_ptr<TStringsSynchronizer> ASynchronizer, std::unique_ptr<TModuleItem> AModule,
                  std::unique_ptr<TEditorInterface> AEditorInterface, TResolveMacroEvent AOnResolveMacro);
  // After a template was chosen: an empty memo gets the empty line the template goes around.
  void GiveEmptyMemoALine();

  std::unique_ptr<TStringsSynchronizer> FSynchronizerObject;
  std::unique_ptr<TModuleItem> FModuleObject;
  std::unique_ptr<TEditorInterface> FEditorInterfaceObject;
  TResolveMacroEvent FOnResolveMacro;
  TPoint FToolsPopupPosition;
  bool FUseToolsPopupPosition = false;
};

}  // namespace kyx
