#include "Editing/TextHost/Scripting.h"

#include "Editing/EventInfos.h"
#include "Editing/KyxCreationalWizards.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/PropLinks.h"
#include "Engine/ResStrUtils.h"
#include "World/Editable.h"
#include "World/Kyx.Messaging.h"

#include <algorithm>
#include <typeinfo>

namespace kyx {

// --- answerer --------------------------------------------------------------------------------

TScriptedAnswerer::TScriptedAnswerer() {
  auto listen = [this](const std::type_info& Kind) {
    // The callback holds this, so the object must stay at its address while subscribed; the
    // destructor removes the subscriptions.
    const int id = TMessageManager::DefaultManager().SubscribeToMessage(
        Kind, [this](TObject* Sender, TMessageBase& M) { Heard(Sender, M); });
    FSubscriptions.emplace_back(&Kind, id);
  };
  listen(typeid(TQuestionDialogMessage));
  listen(typeid(TConfirmDialogMessage));
  listen(typeid(TConfirmCancelDialogMessage));
  listen(typeid(TOptionChoiceDialogMessage));
  listen(typeid(TMenuChoiceMessage));
  listen(typeid(TInputQueryMessage));
  listen(typeid(TErrorDialogMessage));
  listen(typeid(TInfoDialogMessage));
}

TScriptedAnswerer::~TScriptedAnswerer() {
  for (const auto& [kind, id] : FSubscriptions) TMessageManager::DefaultManager().Unsubscribe(*kind, id, true);
}

// The answer fits a question whose text contains TextPart, or any question when it is empty. With
// Checked unset the question keeps its own check state.
void TScriptedAnswerer::Answer(const QString& TextPart, TModalResult Result, std::optional<bool> Checked) {
  TScriptedAnswer answer;
  answer.TextPart = TextPart;
  answer.Result = Result;
  answer.Checked = Checked;
  FScript.push_back(answer);
}

// Without a TextPart the answer is matched by its place in the queue alone. No option gives the
// default TChoiceAnswer.
void TScriptedAnswerer::Choose(std::optional<int> Option) {
  TScriptedAnswer answer;
  answer.Choice = Option;
  FScript.push_back(answer);
}

void TScriptedAnswerer::ChooseMenu(const QStringList& CaptionPath) {
  TScriptedAnswer answer;
  answer.MenuPath = CaptionPath;
  FScript.push_back(answer);
}

void TScriptedAnswerer::Input(const std::optional<QString>& Text) {
  TScriptedAnswer answer;
  answer.InputText = Text;
  FScript.push_back(answer);
}

namespace {

// The path of the items captioned Captions, level by level; none when a caption is missing.
std::optional<TMenuChoicePath> MenuPathOf(const TMenuChoiceItems& Items, const QStringList& Captions) {
  // With items Cut, a separator and Move, where Move holds Up and Down, the captions Move, Down
  // give the path 2, 1. Separators count in the index, as the positions are those in the items
  // list.
  TMenuChoicePath path;
  const TMenuChoiceItems* level = &Items;
  for (const QString& caption : Captions) {
    const auto found = std::find_if(level->begin(), level->end(), [&](const TMenuChoiceItem& I) {
      return !I.Caption.isEmpty() && I.Caption == caption;
    });
    // A disabled item counts as missing, as a user could not pick it.
    if (found == level->end() || !found->Enabled) return std::nullopt;
    path.push_back(static_cast<int>(found - level->begin()));
    level = &found->Children;
  }
  // The path must end at an item without children; one that stops at a submenu gives none.
  if (path.empty() || !level->empty()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<TScriptedAnswer> TScriptedAnswerer::NextAnswer(const QString& Text, std::optional<TMsgDlgType> Kind) {
  if (FScript.empty()) {
    FFailures << QStringLiteral("Unscripted question: ") + Text;
    return std::nullopt;
  }
  TScriptedAnswer answer = FScript.front();
  // Removed before the checks, so an answer that does not fit is used up too and the next question
  // meets the next answer. On a failure Heard sets no answer and the message keeps what it had.
  FScript.pop_front();
  if (!answer.TextPart.isEmpty() && !Text.contains(answer.TextPart)) {
    FFailures << QStringLiteral("Question \"%1\" does not match the script \"%2\"").arg(Text, answer.TextPart);
    return std::nullopt;
  }
  // Only question dialogs pass a Kind; for the other dialogs it is empty, so an answer that
  // demands a kind fails there.
  if (answer.Kind && answer.Kind != Kind) {
    FFailures << QStringLiteral("Question \"%1\" is not of the scripted kind").arg(Text);
    return std::nullopt;
  }
  return answer;
}

void TScriptedAnswerer::Heard(TObject*, TMessageBase& M) {
  if (auto* question = dynamic_cast<TQuestionDialogMessage*>(&M)) {
    FMessages << QStringLiteral("Question: ") + question->MessageText();
    if (auto answer = NextAnswer(question->MessageText(), question->Question().DlgType))
      question->SetAnswer({answer->Result, answer->Checked.value_or(question->Question().Checked)});
  } else if (auto* confirm = dynamic_cast<TConfirmDialogMessage*>(&M)) {
    FMessages << QStringLiteral("Confirm: ") + confirm->MessageText();
    if (auto answer = NextAnswer(confirm->MessageText()))
      confirm->SetAnswer(answer->Result == mrOk || answer->Result == mrYes);
  } else if (auto* confirmCancel = dynamic_cast<TConfirmCancelDialogMessage*>(&M)) {
    FMessages << QStringLiteral("Confirm: ") + confirmCancel->MessageText();
    // Here OK is no Yes: a result other than mrYes and mrNo becomes Cancel.
    if (auto answer = NextAnswer(confirmCancel->MessageText()))
      confirmCancel->SetAnswer(answer->Result == mrYes  ? TYesNoCancel::Yes
                               : answer->Result == mrNo ? TYesNoCancel::No
                                                        : TYesNoCancel::Cancel);
  } else if (auto* choice = dynamic_cast<TOptionChoiceDialogMessage*>(&M)) {
    QStringList captions;
    for (const TDialogChoice& c : choice->Choices()) captions << c.Caption;
    // These dialogs are matched by their captions: the choices Public and Private make the text
    // Public|Private, in which TextPart is searched.
    const QString text = captions.join(u'|');
    FMessages << QStringLiteral("Choice: ") + text;
    if (auto answer = NextAnswer(text))
      choice->SetAnswer(answer->Choice ? TChoiceAnswer{true, *answer->Choice} : TChoiceAnswer{});
  } else if (auto* menu = dynamic_cast<TMenuChoiceMessage*>(&M)) {
    QStringList captions;
    for (const TMenuChoiceItem& item : menu->Items())
      captions << (item.Caption.isEmpty() ? QStringLiteral("-") : item.Caption);
    const QString text = captions.join(u'|');
    FMessages << QStringLiteral("Menu: ") + text;
    if (auto answer = NextAnswer(text)) {
      // An empty path closes the menu without a choice on purpose; a path that cannot be followed
      // does so too, but is noted as a failure.
      if (answer->MenuPath.isEmpty()) {
        menu->SetAnswer(std::nullopt);
      } else if (auto path = MenuPathOf(menu->Items(), answer->MenuPath)) {
        menu->SetAnswer(path);
      } else {
        FFailures << QStringLiteral("The menu holds no item \"%1\"").arg(answer->MenuPath.join(QStringLiteral(" > ")));
        menu->SetAnswer(std::nullopt);
      }
    }
  } else if (auto* input = dynamic_cast<TInputQueryMessage*>(&M)) {
    FMessages << QStringLiteral("Input: ") + input->Caption();
    if (auto answer = NextAnswer(input->Caption())) {
      // A refused input hands back the text the message already held.
      if (answer->InputText)
        input->SetAnswer({true, *answer->InputText});
      else
        input->SetAnswer({false, input->Answer().Text});
    }
  } else if (auto* error = dynamic_cast<TErrorDialogMessage*>(&M)) {
    FMessages << QStringLiteral("Error: ") + error->MessageText();
  } else if (auto* info = dynamic_cast<TInfoDialogMessage*>(&M)) {
    FMessages << QStringLiteral("Info: ") + info->MessageText();
  }
}

// --- scripted editors ------------------------------------------------------------------------

namespace {

// Editor scripts queue per editor type, so scripts for different types need not be added in the
// order the dialogs open; local variable scripts have a queue of their own.
struct TScriptState {
  std::map<uint16_t, std::deque<TEditableScript>> Editors;
  std::deque<TLocalVarScript> LocalVars;
  std::vector<uint16_t> Runs;
};

TScriptState& Scripts() {
  static TScriptState state;
  return state;
}

// What the property dialog makes of the access kinds when it closes with OK: no access gives
// an empty specifier, field access the default state field name, method access the default
// accessor name, a custom specifier stays; a setter takes its value parameter (the links' name,
// else the preferences' one); no state field is asked for in an interface, next to field
// access, without any access or for an array or indexed property. The const flag stays as the
// links had it.
void ApplyPropertyDialogRules(TPropertyItem& P) {
  auto* links = dynamic_cast<TPascalPropertyLinks*>(P.CurrentLinks());
  if (!links) return;
  const auto specifier = [&P](TRWAccessEx Access, const QString& Current, const QString& MethodName) {
    switch (Access) {
      case rwNone: return QString();
      case rwField: return P.DefaultStateFieldName();
      case rwMethod: return MethodName;
      case rwCustom: break;
    }
    return Current;
  };
  P.SetReadSpec(specifier(links->ReadAccess(), P.ReadSpec(), P.DefaultReadMethodName()));
  P.SetWriteSpec(specifier(links->WriteAccess(), P.WriteSpec(), P.DefaultWriteMethodName()));
  const TPreferences* preferences = Preferences(lanPascal);
  const bool writeMethod = links->WriteAccess() == rwMethod;
  if (!writeMethod)
    links->SetWriteParam(QString());
  else if (links->WriteParam().isEmpty())
    links->SetWriteParam(preferences->PropWriteParam());
  const TCodeItem* holder = P.ParentRef();
  const bool interfaceHolder = holder && (holder->Kind() == ckInterface || holder->Kind() == ckDispInterface);
  // The flag is only cleared, never set. Method reading with no writing in a class keeps it for a
  // plain property; field reading with a method setter loses it.
  if (interfaceHolder || links->ReadAccess() == rwField || links->WriteAccess() == rwField ||
      (links->ReadAccess() == rwNone && links->WriteAccess() == rwNone) || P.Directive(prArray) ||
      P.Directive(prIndex))
    links->SetHasStateField(false);
}

// EditorType is static, so an editor type needs a class of its own; the template makes one per
// number.
template <uint16_t N>
class TScriptedEditor : public TKvEditor {
public:
  explicit TScriptedEditor(TEditable* Part) : TKvEditor(Part), FPart(Part) {}
  static uint16_t EditorType() { return N; }
  bool Execute() override {
    // A script that returns False cancels the dialog: the specifier rules are then skipped, but
    // what the script did to the part is not undone here.
    if (!TEditorScripts::Run(N, *FPart)) return false;
    // The property, event and indexer dialogs write the specifiers of the chosen access.
    if (auto* property = dynamic_cast<TPropertyItem*>(FPart)) ApplyPropertyDialogRules(*property);
    return true;
  }

private:
  TEditable* FPart;
};

const std::vector<TKvEditorClass>& ScriptedEditorClasses() {
  static const std::vector<TKvEditorClass> classes = {
      EditorClassOf<TScriptedEditor<etProcData>>(),        EditorClassOf<TScriptedEditor<etClassItem>>(),
      EditorClassOf<TScriptedEditor<etFieldItem>>(),       EditorClassOf<TScriptedEditor<etMethodItem>>(),
      EditorClassOf<TScriptedEditor<etPropertyItem>>(),    EditorClassOf<TScriptedEditor<etResClauseItem>>(),
      EditorClassOf<TScriptedEditor<etModuleItem>>(),      EditorClassOf<TScriptedEditor<etDelegateItem>>(),
      EditorClassOf<TScriptedEditor<etParameterWizard>>(), EditorClassOf<TScriptedEditor<etRenameScopeData>>(),
      EditorClassOf<TScriptedEditor<etPastePrototypeSettings>>(), EditorClassOf<TScriptedEditor<etEventInfoItem>>(),
      EditorClassOf<TScriptedEditor<etInterfaceWizardOptions>>(),
      EditorClassOf<TScriptedEditor<etIndexerTemplateInfo>>(), EditorClassOf<TScriptedEditor<etCreationalWizardData>>(),
      EditorClassOf<TScriptedEditor<TStringIdentTypesWrapper::StringIdentTypesEditorType>>(),
      // The reserved-word options of the text wizards ("Format Reserved Words").
      EditorClassOf<TScriptedEditor<412>>()};
  return classes;
}

}  // namespace

void TEditorScripts::Add(uint16_t EditorType, TEditableScript Script) {
  Scripts().Editors[EditorType].push_back(std::move(Script));
}

void TEditorScripts::AddLocalVar(TLocalVarScript Script) { Scripts().LocalVars.push_back(std::move(Script)); }

// Forgets the record of runs as well; the list that Runs refers to becomes empty.
void TEditorScripts::Clear() { Scripts() = TScriptState{}; }

const std::vector<uint16_t>& TEditorScripts::Runs() { return Scripts().Runs; }

int TEditorScripts::Pending() {
  // Counts the scripts left over, whatever their queue: two for local variables and one for
  // etMethodItem give 3.
  int count = static_cast<int>(Scripts().LocalVars.size());
  for (const auto& [type, queue] : Scripts().Editors) count += static_cast<int>(queue.size());
  return count;
}

bool TEditorScripts::Run(uint16_t EditorType, TEditable& Part) {
  // Recorded before the queue is looked at, so runs without a script count too.
  Scripts().Runs.push_back(EditorType);
  auto& queue = Scripts().Editors[EditorType];
  if (queue.empty()) return true;
  // Taken out before it is called, so a script may queue others or open a further editor of the
  // same type, which takes the next one.
  TEditableScript script = std::move(queue.front());
  queue.pop_front();
  return script(Part);
}

bool TEditorScripts::RunLocalVar(TLocalVarData& Data) {
  auto& queue = Scripts().LocalVars;
  if (queue.empty()) return true;
  TLocalVarScript script = std::move(queue.front());
  queue.pop_front();
  return script(Data);
}

void RegisterScriptedEditors() {
  KYX_ASSERT(EditorFactory, "No editor factory");
  for (TKvEditorClass cls : ScriptedEditorClasses()) EditorFactory->RegisterEditor(cls);
  // The local variable dialog is reached through a hook instead of an editor class, and its runs
  // are not entered in Runs.
  EditLocalVarDataHook = [](TLocalVarData& Data) { return TEditorScripts::RunLocalVar(Data); };
}

void UnregisterScriptedEditors() {
  // A missing factory is tolerated here, unlike when registering; the hook is emptied either way.
  if (EditorFactory)
    for (TKvEditorClass cls : ScriptedEditorClasses()) EditorFactory->UnregisterEditor(cls);
  EditLocalVarDataHook = nullptr;
}

}  // namespace kyx
