// Scripting of the text host: what the user would answer, given in advance.
//
// TScriptedAnswerer answers the questions of the message bus from a queue and records every
// dialog message; a question with no script left gets its default answer and is recorded as
// a failure. Scripted editors stand in for the dialogs of the entity editors and the dialog
// data (editor types 20 to 27, 900 to 903), for the module string dialog (127) and for the
// local-variable dialog hook: each takes the next script of its kind, and with none answers
// "accepted, unchanged", so a command run with no script writes exactly its own proposal.
#pragma once

#include "Platform/Vcl/Dialogs.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kyx {

class TEditable;
class TMessageBase;
class TObject;
struct TLocalVarData;

// One scripted answer of a question.
struct TScriptedAnswer {
  // A text the question must contain (empty: any question); a question that does not match
  // the next script fails the script.
  QString TextPart;
  // The kind the question must be (none: any); only questions with buttons have a kind.
  std::optional<TMsgDlgType> Kind;
  // The modal result of a button question.
  TModalResult Result = mrOk;
  // The check box state answered (none: as it was sent).
  std::optional<bool> Checked;
  // For an option choice: the option chosen, none for nothing chosen.
  std::optional<int> Choice;
  // For a menu choice: the captions from the top level down to the chosen item (empty: nothing
  // chosen).
  QStringList MenuPath;
  // For an input query: the text answered, none for a cancel.
  std::optional<QString> InputText;
};

class TScriptedAnswerer {
public:
  // Subscribes to every dialog message kind of the bus.
  TScriptedAnswerer();
  // Unsubscribes.
  ~TScriptedAnswerer();
  TScriptedAnswerer(const TScriptedAnswerer&) = delete;
  TScriptedAnswerer& operator=(const TScriptedAnswerer&) = delete;

  // Queues the answer of the next question.
  void Answer(const TScriptedAnswer& Answer) { FScript.push_back(Answer); }
  void Answer(const QString& TextPart, TModalResult Result, std::optional<bool> Checked = std::nullopt);
  void Choose(std::optional<int> Option);
  // Queues a menu choice by captions: {"try", "try finally Free"}; an empty path dismisses the
  // menu. A path that the menu does not hold is a failure, and nothing is chosen.
  void ChooseMenu(const QStringList& CaptionPath);
  // Queues the answer of an input query: the accepted text, none to cancel.
  void Input(const std::optional<QString>& Text);

  // Every message in the order sent, one line each: "Question: <text>", "Confirm: <text>",
  // "Choice: <captions>", "Menu: <top-level captions, "-" for a separator>", "Error: <text>",
  // "Info: <text>", "Input: <caption>".
  const QStringList& Messages() const { return FMessages; }
  // Unscripted questions and questions that did not match their script.
  const QStringList& Failures() const { return FFailures; }
  // Scripts not used.
  int PendingAnswers() const { return static_cast<int>(FScript.size()); }

private:
  void Heard(TObject* Sender, TMessageBase& M);
  // The next script for a question of that text; none (a failure recorded) when the queue is
  // empty or the script does not match.
  std::optional<TScriptedAnswer> NextAnswer(const QString& Text, std::optional<TMsgDlgType> Kind = std::nullopt);

  std::deque<TScriptedAnswer> FScript;
  QStringList FMessages;
  QStringList FFailures;
  std::vector<std::pair<const std::type_info*, int>> FSubscriptions;
};

// --- scripted editors ----------------------------------------------------------------------

// One scripted dialog run: changes the edited object and answers whether it was accepted.
using TEditableScript = std::function<bool(TEditable& Part)>;
using TLocalVarScript = std::function<bool(TLocalVarData& Data)>;

class TEditorScripts {
public:
  // Queues the next run of the editor for EditorType.
  static void Add(uint16_t EditorType, TEditableScript Script);
  // Queues the next run of the local-variable dialog.
  static void AddLocalVar(TLocalVarScript Script);
  // Forgets every queued script and the recorded runs.
  static void Clear();
  // The editor types run so far, in order.
  static const std::vector<uint16_t>& Runs();
  // Scripts not used.
  static int Pending();

  // Internal: the next run of EditorType (accepted, unchanged without a script).
  static bool Run(uint16_t EditorType, TEditable& Part);
  static bool RunLocalVar(TLocalVarData& Data);
};

// Registers the scripted editors with the editor factory (which must exist) and installs the
// scripted local-variable hook; unregistering removes both.
void RegisterScriptedEditors();
void UnregisterScriptedEditors();

}  // namespace kyx
