/*
 * Lets the user pick a surround template from a menu, or fetches one by name, and turns it into
 * prefix, postfix and options for the caller. Both entry points build a handler for a single call,
 * which owns the template store. The order is fixed: FSnippet is chosen, VerifyMacros fills
 * FMacros for it, and SnippetToTemplateData expands the texts with those values. A false result at
 * any step leaves the caller's data unfilled. The editor and parameter dialogs are global slots,
 * and the start-up function connects the handler to the editing hooks.
 */
#include "Wizards/SurroundHandler.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Editing/EditingHooks.h"
#include "Engine/MacroExp.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Windows/ShellApi.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.h"
#include "World/TreePaths.h"

#include <algorithm>

namespace kyx {

namespace {

constexpr int cMaxRecentCount = 9;
const QString MacroStartTag = QStringLiteral("<!");
const QString MacroEndTag = QStringLiteral("!>");

// The compiler version of the first supported IDE; each later IDE adds one.
constexpr double cFirstCompilerVersion = 30.0;

// Mirrors the template tree as nested menu items. Nodes are skipped by their Empty state, so
// MarkEmpty must have run for the wanted language beforehand. The items hold plain pointers into
// the store and must not outlive it.
void AddTreeItems(const TEmbraceSnippetNode& Node, TSurroundMenu& Items) {
  for (int i = 0; i < Node.Count(); ++i) {
    TEmbraceSnippetNode* child = Node.Children(i);
    if (child->Empty()) continue;
    TSurroundMenuItem item;
    item.Caption = child->Name();
    if (auto* snippet = dynamic_cast<TEmbraceSnippet*>(child)) {
      item.Action = TSurroundMenuAction::Template;
      item.Snippet = snippet;
    } else {
      AddTreeItems(*child, item.Children);
    }
    Items.push_back(std::move(item));
  }
}

// Keeps order and nesting exactly, blank items included, because InvokeSurrounds uses the path
// chosen in this copy to look up the item in the original menu.
TMenuChoiceItems ToChoiceItems(const TSurroundMenu& Menu) {
  TMenuChoiceItems items;
  items.reserve(Menu.size());
  for (const TSurroundMenuItem& item : Menu) {
    TMenuChoiceItem choice;
    choice.Caption = item.Caption;
    choice.Children = ToChoiceItems(item.Children);
    items.push_back(std::move(choice));
  }
  return items;
}

// The value of Name in a name=value list, the name compared without regard to case.
QString ValueOf(const TStrings& List, const QString& Name) {
  for (int i = 0; i < List.Count(); ++i) {
    const QString entry = List.Get(i);
    const qsizetype eq = entry.indexOf(u'=');
    if (eq >= 0 && SameText(entry.left(eq), Name)) return entry.mid(eq + 1);
  }
  return QString();
}

// Puts Name=Value in place of any entry of that name (compared without regard to case), or at
// the end; an empty Value with RemoveEmpty takes the entry out.
void PutValue(TStrings& List, const QString& Name, const QString& Value, bool RemoveEmpty) {
  // Runs backwards so that a deletion does not shift entries still to be visited. All entries of
  // the name go, and the new one is added at the end rather than at the old position.
  for (int i = List.Count(); i-- > 0;) {
    const QString entry = List.Get(i);
    const qsizetype eq = entry.indexOf(u'=');
    if (eq >= 0 && SameText(entry.left(eq), Name)) List.Delete(i);
  }
  if (!(RemoveEmpty && Value.isEmpty())) List.Add(Name + u'=' + Value);
}

bool IsPredefined(const TEmbraceSnippetsStore& Store, const QString& Name) {
  const TStringList& names = *Store.PredefinedMacros();
  for (int i = 0; i < names.Count(); ++i)
    if (SameText(names.Get(i), Name)) return true;
  return false;
}

}  // namespace

TSnippetEditorProc ExecuteSnippetEditorProc;
// Starts with the answer that needs no dialog, so templates with unknown macros work before a form
// is connected.
TTemplateParametersFunc TemplateParametersProc = AcceptTemplateParameters;

// Answers each macro with its own name: "author" and "author=x" both become "author=author".
bool AcceptTemplateParameters(TStrings& Macros) {
  for (int i = 0; i < Macros.Count(); ++i) {
    const QString entry = Macros.Get(i);
    const qsizetype eq = entry.indexOf(u'=');
    const QString name = eq < 0 ? entry : entry.left(eq);
    Macros.Put(i, name + u'=' + name);
  }
  return true;
}

// Limits the setting to 0 to 9, so 12 gives 9 and a negative value 0. Zero turns off both the
// recent items and the recording of history.
int SurroundRecentCount() { return std::clamp(JarnexOptions()->SurroundMRUSize(), 0, cMaxRecentCount); }

QString CompilerVersionText() {
  const TDelphiIDEVersion version = LocalDelphiIDEVersion();
  // The distance from the lowest supported IDE is added to 30.0, so the third one gives "32.0",
  // followed by a space and the IDE's name.
  const double compiler = cFirstCompilerVersion + static_cast<int>(version - LowBDSIDE);
  return QString::number(compiler, 'f', 1) + u' ' + DelphiIDEName(version);
}

// --- the menu -----------------------------------------------------------------------------

TSurroundMenu BuildPopupMenu(TEmbraceSnippetsStore& Store, TSourceLanguageKind Language, int RecentCount,
                             const TStrings& History) {
  TSurroundMenu menu;
  // Has to come first: the recent items and the tree below both skip nodes by the Empty state this
  // call sets for the language.
  Store.Root()->MarkEmpty(Language);
  if (RecentCount > 0) {
    // Counts items added, not names read, so a name that is no longer found or is empty for this
    // language uses up no place. A snippet shown here appears again in the tree below.
    for (int i = 0; i < History.Count() && static_cast<int>(menu.size()) < RecentCount; ++i) {
      TEmbraceSnippet* snippet = Store.FindSnippet(History.Get(i), Language);
      if (!snippet || snippet->Empty()) continue;
      TSurroundMenuItem item;
      item.Caption = snippet->Name();
      item.Action = TSurroundMenuAction::Template;
      item.Snippet = snippet;
      menu.push_back(std::move(item));
    }
    // The dividing blank item is added only when a recent item precedes it, so the menu does not
    // open with a divider.
    if (!menu.empty()) menu.emplace_back();
  }
  AddTreeItems(*Store.Root(), menu);
  menu.emplace_back();
  TSurroundMenuItem edit;
  edit.Caption = QStringLiteral("Edit ") + Store.Description();
  edit.Action = TSurroundMenuAction::EditTemplates;
  menu.push_back(std::move(edit));
  TSurroundMenuItem view;
  view.Caption = QStringLiteral("View Templates File");
  view.Action = TSurroundMenuAction::ViewTemplatesFile;
  menu.push_back(std::move(view));
  return menu;
}

// --- the handler --------------------------------------------------------------------------

TSurroundWithHandler::TSurroundWithHandler(TSurroundTemplateContext& AContext)
    : FContext(AContext),
      FMacros(std::make_unique<TStringList>()),
      FStore(std::make_unique<TEmbraceSnippetsStore>(AContext.StoreKind())) {}

TSurroundWithHandler::~TSurroundWithHandler() = default;

bool TSurroundWithHandler::Execute(TSurroundTemplateContext& Context, TSurroundTemplateData& Data) {
  TSurroundWithHandler handler(Context);
  return handler.InvokeSurrounds(Data);
}

bool TSurroundWithHandler::GetSnippetData(const QString& Name, TSurroundTemplateContext& Context,
                                          TSurroundTemplateData& Data) {
  TSurroundWithHandler handler(Context);
  return handler.DoGetSnippetData(Name, Data);
}

bool TSurroundWithHandler::InvokeSurrounds(TSurroundTemplateData& Data) {
  const TSourceLanguageKind language = ResolveUndefinedLanguage(FContext.Language());
  const int recentCount = SurroundRecentCount();
  TStrings& history = HistoryManager().GetHistory(FStore->HistoryName());
  // Kept unchanged until the choice is resolved: both the returned path and the chosen pointer
  // refer to this menu.
  const TSurroundMenu menu = BuildPopupMenu(*FStore, language, recentCount, history);
  FSnippet = nullptr;
  const std::optional<TMenuChoicePath> path =
      TMenuChoiceMessage::Execute(this, ToChoiceItems(menu), FContext.PopupPosition());
  const TSurroundMenuItem* chosen = path ? ItemAtPath(menu, *path) : nullptr;
  if (!chosen) return false;
  switch (chosen->Action) {
    case TSurroundMenuAction::Template:
      FSnippet = chosen->Snippet;
      break;
    case TSurroundMenuAction::EditTemplates:
      // The two service commands return false, as a cancelled menu does, so the caller inserts
      // nothing.
      if (ExecuteSnippetEditorProc) ExecuteSnippetEditorProc(FStore->Kind());
      return false;
    case TSurroundMenuAction::ViewTemplatesFile:
      ShellOpen(FStore->SnippetsFileName());
      return false;
    case TSurroundMenuAction::None:
      return false;
  }
  if (!FSnippet) return false;
  if (!VerifyMacros()) return false;
  SnippetToTemplateData(Data);
  // Recorded only after the macros were settled, so a cancelled template does not enter the
  // history. The number passed exceeds the items shown, 23 for a count of 9, since BuildPopupMenu
  // may skip some names and later ones can then fill their places.
  if (recentCount > 0) {
    AddToHistory(FSnippet->NamePath(), history, 2 * recentCount + 5);
  }
  return true;
}

bool TSurroundWithHandler::DoGetSnippetData(const QString& Name, TSurroundTemplateData& Data) {
  // Takes the snippet directly by name: no menu is shown, and the history is neither read nor
  // changed.
  FSnippet = FStore->FindSnippet(Name, FContext.Language());
  if (!FSnippet) return false;
  if (!VerifyMacros()) return false;
  SnippetToTemplateData(Data);
  return true;
}

// Adds to what Macros already holds, so calling it for prefix and postfix gives one list. Names
// differing only in case count once, in the spelling met first.
void TSurroundWithHandler::CollectMacros(const QString& Text, TStrings& Macros) {
  qsizetype from = 0;
  for (;;) {
    const qsizetype start = Text.indexOf(MacroStartTag, from);
    if (start < 0) return;
    const qsizetype end = Text.indexOf(MacroEndTag, start);
    // A start tag without an end tag ends the scan; the names found before it stay.
    if (end < 0) return;
    // "<!>" ends where it starts: no name.
    const qsizetype length = end - start - MacroStartTag.size();
    const QString name = length > 0 ? Trim(Text.mid(start + MacroStartTag.size(), length)) : QString();
    if (IsValidMacroIdent(name)) {
      bool known = false;
      for (int i = 0; i < Macros.Count() && !known; ++i) known = SameText(Macros.Get(i), name);
      if (!known) Macros.Add(name);
    }
    // Continues behind the end tag even when the name was refused, so the scan always moves
    // forward.
    from = end + MacroEndTag.size();
  }
}

// Finds a value for each macro of FSnippet, from the context, the resolver or the user, in that
// order. False means there is no snippet or the parameter question was declined.
bool TSurroundWithHandler::VerifyMacros() {
  FMacros->Clear();
  if (!FSnippet) return false;
  TStringList names;
  CollectMacros(FSnippet->Prefix(), names);
  CollectMacros(FSnippet->Postfix(), names);

  TStrings& context = *FContext.Macros();
  // Written into the caller's own list before any lookup, so both values are current for this run
  // and replace older entries there.
  PutValue(context, QStringLiteral("clipboard"), Clipboard().GetText(), false);
  PutValue(context, QStringLiteral("compilerversion"), CompilerVersionText(), false);

  TStringList questions;
  for (int i = names.Count(); i-- > 0;) {
    const QString name = names.Get(i);
    QString value;
    if (IsPredefined(*FStore, name)) {
      value = ValueOf(context, name);
      // A predefined macro is never put to the user: if context and resolver have nothing, it is
      // stored with an empty value. The resolver's return value is not looked at here.
      if (value.isEmpty() && FContext.OnResolveMacro) FContext.OnResolveMacro(name, value);
      FMacros->Add(name + u'=' + value);
    } else if (FContext.OnResolveMacro && FContext.OnResolveMacro(name, value)) {
      FMacros->Add(name + u'=' + value);
    } else {
      // The name itself is the suggested answer. As the loop runs backwards, the questions come in
      // the reverse of the order in the text.
      questions.Add(name + u'=' + name);
    }
  }
  if (questions.Count() > 0) {
    if (!TemplateParametersProc || !TemplateParametersProc(questions)) return false;
    // Each asked name once: an answer list that names a macro again replaces it.
    for (int i = 0; i < questions.Count(); ++i) {
      const QString entry = questions.Get(i);
      const qsizetype eq = entry.indexOf(u'=');
      // Passes over answers without "=" and those with an empty name.
      if (eq <= 0) continue;
      PutValue(*FMacros, entry.left(eq), entry.mid(eq + 1), false);
    }
  }
  // For Pascal the two names lose everything from the first "<" on: "TList<T>" becomes "TList".
  // This runs after the questions so that typed answers are cut as well.
  if (FContext.Language() == lanPascal) {
    for (const QString& name : {QStringLiteral("classname"), QStringLiteral("membername")}) {
      for (int i = 0; i < FMacros->Count(); ++i) {
        const QString entry = FMacros->Get(i);
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0 || !SameText(entry.left(eq), name)) continue;
        const QString value = entry.mid(eq + 1);
        const qsizetype generic = value.indexOf(u'<');
        if (generic < 0) break;
        const QString cut = value.left(generic);
        // A value that begins with "<" leaves nothing, and the whole entry is removed instead of
        // being kept empty.
        if (cut.isEmpty())
          FMacros->Delete(i);
        else
          FMacros->Put(i, entry.left(eq) + u'=' + cut);
        break;
      }
    }
  }
  return true;
}

void TSurroundWithHandler::SnippetToTemplateData(TSurroundTemplateData& Data) const {
  if (!FSnippet) return;
  // FMacros must come from VerifyMacros for this same snippet; values left from another one would
  // be expanded into the text.
  Data.Prefix = ExpandMacros(FSnippet->Prefix(), *FMacros);
  Data.Postfix = ExpandMacros(FSnippet->Postfix(), *FMacros);
  Data.IndentLevel = FSnippet->Indent();
  Data.Style = FSnippet->Style();
  Data.WordSelect = FSnippet->WordSelect();
  Data.SelectEntity = FSnippet->SelectEntity();
  Data.CorrectQuotes = FSnippet->CorrectQuotes();
}

// --- start-up -------------------------------------------------------------------------------

void InitializeSurroundHandler() {
  EditingHooks().SurroundWithHandler = [](TSurroundTemplateContext& Context, TSurroundTemplateData& Data) {
    return TSurroundWithHandler::Execute(Context, Data);
  };
}

void FinalizeSurroundHandler() {
  // A function answering false takes the handler's place, so the hook can still be called after
  // shutdown and reports that nothing was chosen. The dialog slots return to their starting
  // values.
  EditingHooks().SurroundWithHandler = [](TSurroundTemplateContext&, TSurroundTemplateData&) { return false; };
  ExecuteSnippetEditorProc = nullptr;
  TemplateParametersProc = AcceptTemplateParameters;
}

}  // namespace kyx
