// The surround-with handler: shows the templates of a store as a menu, lets the user pick one,
// fills the template's macros from the caller's context, a resolver and the user's answers,
// and hands back the expanded prefix and postfix. Inserting the texts is the caller's work.
//
// The menu is a model (BuildPopupMenu) that goes to the user as a menu choice of the message
// bus; the recently used templates are the store's history in the history manager.
#pragma once

#include "Engine/Surrounds.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TStrings;
class TStringList;

// What a menu item does when chosen.
enum class TSurroundMenuAction : uint8_t { None, Template, EditTemplates, ViewTemplatesFile };

// One item of the template menu: a separator (no caption), a folder (children), a template,
// or one of the two store commands.
struct TSurroundMenuItem {
  QString Caption;
  TSurroundMenuAction Action = TSurroundMenuAction::None;
  // The template of a template item; not owned.
  TEmbraceSnippet* Snippet = nullptr;
  std::vector<TSurroundMenuItem> Children;
};
using TSurroundMenu = std::vector<TSurroundMenuItem>;

// The template menu of Store for Language (marks the store's tree for the language): with a
// RecentCount above 0, the first RecentCount entries of History that name a template for the
// language, then a separator when there was one; the folders and templates of the tree that are
// not empty for the language, in tree order; a separator, "Edit <description>" and "View
// Templates File".
TSurroundMenu BuildPopupMenu(TEmbraceSnippetsStore& Store, TSourceLanguageKind Language, int RecentCount,
                             const TStrings& History);
// The recently used count of the options, below 0 taken as 0 and above 9 as 9.
int SurroundRecentCount();

// Opens the template editor for a store kind; the template editor installs it. Empty: choosing
// "Edit ..." does nothing.
using TSnippetEditorProc = std::function<void(TSurroundStoreKind Kind)>;
extern TSnippetEditorProc ExecuteSnippetEditorProc;
// Asks for the values of template parameters: Macros holds name=text entries (the text is the
// description) and receives name=value entries; False when the user cancelled. The parameters
// dialog installs itself here; the default accepts the proposals (each name as its value).
using TTemplateParametersFunc = std::function<bool(TStrings& Macros)>;
extern TTemplateParametersFunc TemplateParametersProc;
// The default of TemplateParametersProc.
bool AcceptTemplateParameters(TStrings& Macros);

// One template request.
class TSurroundWithHandler : public TObject {
public:
  // Reads the store of the context's kind: a store file that cannot be read raises.
  explicit TSurroundWithHandler(TSurroundTemplateContext& AContext);
  ~TSurroundWithHandler() override;

  // Shows the menu at the context's popup position and fills Data from the chosen template;
  // True when a template was chosen and all its macros were given.
  static bool Execute(TSurroundTemplateContext& Context, TSurroundTemplateData& Data);
  // The same for the template named by its dotted path, without a menu; False when no template
  // of that name is for the context's language (taken unchanged) or the user cancelled.
  static bool GetSnippetData(const QString& Name, TSurroundTemplateContext& Context, TSurroundTemplateData& Data);

  // The menu, the choice, the macros and the record; the history of a chosen template.
  bool InvokeSurrounds(TSurroundTemplateData& Data);
  bool DoGetSnippetData(const QString& Name, TSurroundTemplateData& Data);
  // Adds the names of the plain macro references of Text to Macros, each once (compared without
  // regard to case), in order of first occurrence.
  static void CollectMacros(const QString& Text, TStrings& Macros);
  // Fills Macros from the chosen template's references; False when the user cancelled.
  bool VerifyMacros();
  // Expands the chosen template's texts over Macros and copies its layout into Data.
  void SnippetToTemplateData(TSurroundTemplateData& Data) const;

  // The resolved name=value entries.
  TStringList* Macros() const { return FMacros.get(); }
  TEmbraceSnippetsStore* Store() const { return FStore.get(); }
  TEmbraceSnippet* Snippet() const { return FSnippet; }
  void SetSnippet(TEmbraceSnippet* Value) { FSnippet = Value; }

private:
  TSurroundTemplateContext& FContext;
  std::unique_ptr<TStringList> FMacros;
  TEmbraceSnippet* FSnippet = nullptr;
  std::unique_ptr<TEmbraceSnippetsStore> FStore;
};

// The compiler version text of the local IDE: "36.0 Delphi 12 Athens" and the like.
QString CompilerVersionText();

// Start-up and shutdown: the engine's surround hook runs TSurroundWithHandler::Execute; the
// shutdown puts the hook and both slots back to their defaults.
void InitializeSurroundHandler();
void FinalizeSurroundHandler();

}  // namespace kyx
