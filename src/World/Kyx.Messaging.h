// Typed messages over the process-wide message manager: notifications and the dialog
// requests through which code that must not depend on the user interface asks its questions.
//
// Every message class has class operations (Execute, SendMessage, Subscribe, Unsubscribe) that
// act on that exact class: TErrorDialogMessage::Subscribe hears error requests only, and a
// listener of TBaseDialogMessage hears none of its descendants' messages.
//
// Without a listener, a dialog request yields the default answer it was given, so console
// programs and tests get the defaults and never block.
#pragma once

#include "Platform/Rtl/Messaging.h"
#include "Platform/Rtl/Types.h"
#include "Platform/Vcl/Dialogs.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kyx {

// A message of the system, carrying one value.
template <typename T>
class TKyxMessage : public TMessage<T> {
public:
  using TMessage<T>::TMessage;
  // The run-time's default message manager, the same object for the whole process.
  static TMessageManager& Manager() { return TMessageManager::DefaultManager(); }
};

// The class operations of the message class Self, which derives from Base.
// Declare a message class as: class TFoo : public TKyxMessageClass<TFoo, TBar> { ... };
template <typename Self, typename Base>
class TKyxMessageClass : public Base {
public:
  using Base::Base;
  using TValueType = typename Base::TValueType;

  // Creates a Self holding Value, sends it to all listeners of Self, then frees it.
  static void Execute(TObject* Sender, const TValueType& Value) {
    Base::Manager().SendMessage(Sender, std::unique_ptr<TMessageBase>(new Self(Value)));
  }
  // Sends a message and frees it afterwards (also when a listener raises).
  static void SendMessage(TObject* Sender, std::unique_ptr<Self> AMessage) {
    Base::Manager().SendMessage(Sender, std::unique_ptr<TMessageBase>(std::move(AMessage)));
  }
  // Sends a message that the caller keeps.
  static void SendMessage(TObject* Sender, Self& AMessage) { Base::Manager().SendMessage(Sender, AMessage); }

  // Registers a listener for messages of Self; returns the subscription number.
  static int Subscribe(TMessageListener AListener) {
    return Base::Manager().SubscribeToMessage(typeid(Self), std::move(AListener));
  }
  // Registers a method of an object; Unsubscribe with the same object and method removes it.
  template <typename C>
  static int Subscribe(C* Obj, void (C::*Method)(TObject* Sender, TMessageBase& M)) {
    return Base::Manager().SubscribeToMessage(typeid(Self), Obj, Method);
  }
  // Removes a subscription; with Immediate False the manager may drop the entry after the
  // running delivery, but the listener hears nothing more either way.
  static void Unsubscribe(int Id, bool Immediate = false) {
    Base::Manager().Unsubscribe(typeid(Self), Id, Immediate);
  }
  template <typename C>
  static void Unsubscribe(C* Obj, void (C::*Method)(TObject* Sender, TMessageBase& M), bool Immediate = false) {
    Base::Manager().Unsubscribe(typeid(Self), Obj, Method, Immediate);
  }
};

// The set of known classes (from the loaded packages' type information) has changed.
class TClassListChanged : public TKyxMessageClass<TClassListChanged, TKyxMessage<int>> {
public:
  using TKyxMessageClass::TKyxMessageClass;
  TClassListChanged() : TKyxMessageClass(0) {}
  // Tells every listener, with no sender and the value 0.
  static void Notify() { Execute(nullptr, 0); }
};

// A message whose value is the text to show.
class TBaseDialogMessage : public TKyxMessageClass<TBaseDialogMessage, TKyxMessage<QString>> {
public:
  using TKyxMessageClass::TKyxMessageClass;
  const QString& MessageText() const { return Value(); }
};

// An error to report; no answer.
class TErrorDialogMessage : public TKyxMessageClass<TErrorDialogMessage, TBaseDialogMessage> {
public:
  using TKyxMessageClass::TKyxMessageClass;
};

// An information to show; no answer.
class TInfoDialogMessage : public TKyxMessageClass<TInfoDialogMessage, TBaseDialogMessage> {
public:
  using TKyxMessageClass::TKyxMessageClass;
};

// A question: the answer is preset to a default before sending and overwritten by whoever
// answers.
template <typename T>
class TRequestDialogMessage : public TBaseDialogMessage {
public:
  using TBaseDialogMessage::TBaseDialogMessage;
  const T& Answer() const { return FAnswer; }
  void SetAnswer(const T& Value) { FAnswer = Value; }

protected:
  // Sends a Self with the text and the default answer synchronously and returns the answer
  // it comes back with: ADefault when nobody listens. The message is freed in every case;
  // an exception of a listener reaches the caller.
  template <typename Self>
  static T ExecuteRequest(TObject* Sender, const QString& AMessageText, const T& ADefault) {
    Self message(AMessageText);
    message.FAnswer = ADefault;
    Manager().SendMessage(Sender, message);
    return message.FAnswer;
  }

  T FAnswer{};
};

// A yes/no question.
class TConfirmDialogMessage : public TKyxMessageClass<TConfirmDialogMessage, TRequestDialogMessage<bool>> {
public:
  using TKyxMessageClass::TKyxMessageClass;
  static bool Execute(TObject* Sender, const QString& AMessageText, bool ADefault) {
    return ExecuteRequest<TConfirmDialogMessage>(Sender, AMessageText, ADefault);
  }
};

// The answers of a yes/no/cancel question.
enum class TYesNoCancel : uint8_t { Yes, No, Cancel };

// A yes/no/cancel question; the default answer is Yes.
class TConfirmCancelDialogMessage
    : public TKyxMessageClass<TConfirmCancelDialogMessage, TRequestDialogMessage<TYesNoCancel>> {
public:
  using TKyxMessageClass::TKyxMessageClass;
  static TYesNoCancel Execute(TObject* Sender, const QString& AMessageText) {
    return ExecuteRequest<TConfirmCancelDialogMessage>(Sender, AMessageText, TYesNoCancel::Yes);
  }
};

// The caption of the check box with which the user turns a question off.
inline QString DontAskAgainCaption() { return QStringLiteral("Don't ask me again"); }

// What a question shows besides its text: the kind, the buttons, the button that is the
// default (none: OK when offered, else Yes, else the first), and a check box with its caption
// and state (an empty caption: no check box).
struct TQuestion {
  TMsgDlgType DlgType = mtConfirmation;
  TMsgDlgButtons Buttons{mbOK};
  std::optional<TMsgDlgBtn> DefaultButton;
  QString CheckCaption;
  bool Checked = false;

  // The default button as named or chosen above; mbOK for an empty Buttons.
  TMsgDlgBtn EffectiveDefaultButton() const;
};

// The answer to a question: how its dialog was closed, and the check box's final state.
struct TQuestionAnswer {
  TModalResult ModalResult = mrNone;
  bool Checked = false;
};

// A question with buttons and, optionally, a check box that stops it. Without a listener the
// answer is the default button's result and the check box comes back as it was sent.
class TQuestionDialogMessage
    : public TKyxMessageClass<TQuestionDialogMessage, TRequestDialogMessage<TQuestionAnswer>> {
public:
  TQuestionDialogMessage(const QString& AMessageText, const TQuestion& AQuestion)
      : TKyxMessageClass(AMessageText), FQuestion(AQuestion) {}
  const TQuestion& Question() const { return FQuestion; }
  static TQuestionAnswer Execute(TObject* Sender, const QString& AMessageText, const TQuestion& AQuestion);

private:
  TQuestion FQuestion;
};

// One entry of an option choice: the value answered when it is chosen, its caption, and
// whether it can be chosen.
struct TDialogChoice {
  int Option = 0;
  QString Caption;
  bool Enabled = true;
};
using TDialogChoices = std::vector<TDialogChoice>;

// The answer to an option choice: whether an entry was chosen, and its value (0 when none).
struct TChoiceAnswer {
  bool Chosen = false;
  int Option = 0;
};

// A choice among options, offered as a menu at the mouse position. Without a listener the
// first enabled entry is chosen (nothing, when none is enabled).
class TOptionChoiceDialogMessage
    : public TKyxMessageClass<TOptionChoiceDialogMessage, TRequestDialogMessage<TChoiceAnswer>> {
public:
  TOptionChoiceDialogMessage(const QString& AMessageText, TDialogChoices AChoices)
      : TKyxMessageClass(AMessageText), FChoices(std::move(AChoices)) {}
  const TDialogChoices& Choices() const { return FChoices; }
  static TChoiceAnswer Execute(TObject* Sender, const TDialogChoices& AChoices);

private:
  TDialogChoices FChoices;
};

// One item of a menu to choose from: an item without a caption is a separator; an item with
// children opens a submenu.
struct TMenuChoiceItem {
  QString Caption;
  QString Hint;
  bool Enabled = true;
  std::vector<TMenuChoiceItem> Children;
};
using TMenuChoiceItems = std::vector<TMenuChoiceItem>;
// The chosen item as the indexes of the items from the top level down to it.
using TMenuChoicePath = std::vector<int>;

// A choice from a menu tree that opens at a screen position. The answer is the chosen item's
// path, or none; without a listener nothing is chosen.
class TMenuChoiceMessage
    : public TKyxMessageClass<TMenuChoiceMessage, TRequestDialogMessage<std::optional<TMenuChoicePath>>> {
public:
  TMenuChoiceMessage(TMenuChoiceItems AItems, TPoint APosition)
      : TKyxMessageClass(QString()), FItems(std::move(AItems)), FPosition(APosition) {}
  const TMenuChoiceItems& Items() const { return FItems; }
  TPoint Position() const { return FPosition; }
  static std::optional<TMenuChoicePath> Execute(TObject* Sender, const TMenuChoiceItems& AItems, TPoint APosition);

private:
  TMenuChoiceItems FItems;
  TPoint FPosition;
};

// The answer to an input query: whether it was accepted, and the edited text.
struct TInputQueryAnswer {
  bool Accepted = false;
  QString Text;
};

// A one-line text to edit in a box with a caption and a prompt. Without a listener it counts
// as cancelled and the text stays.
class TInputQueryMessage
    : public TKyxMessageClass<TInputQueryMessage, TRequestDialogMessage<TInputQueryAnswer>> {
public:
  TInputQueryMessage(const QString& ACaption, const QString& APrompt)
      : TKyxMessageClass(APrompt), FCaption(ACaption), FPrompt(APrompt) {}
  const QString& Caption() const { return FCaption; }
  const QString& Prompt() const { return FPrompt; }
  // True when accepted; Text then holds the edited text (else it stays as it was).
  static bool Execute(TObject* Sender, const QString& ACaption, const QString& APrompt, QString& Text);

private:
  QString FCaption;
  QString FPrompt;
};

// The item a path leads to; nullptr when the path leads nowhere.
const TMenuChoiceItem* MenuChoiceItemAt(const TMenuChoiceItems& Items, const TMenuChoicePath& Path);

// Short forms of the dialog requests.
class TMessageDlg final {
public:
  TMessageDlg() = delete;
  // Reports an error.
  static void Error(TObject* Sender, const QString& AMessageText) {
    TErrorDialogMessage::Execute(Sender, AMessageText);
  }
  // Asks a yes/no/cancel question (Yes without a listener).
  static TYesNoCancel ConfirmCancel(TObject* Sender, const QString& AMessageText) {
    return TConfirmCancelDialogMessage::Execute(Sender, AMessageText);
  }
  // An OK/Cancel confirmation; True when answered OK (OK without a listener).
  static bool ConfirmOKCancel(TObject* Sender, const QString& AMessageText);
  // A warning with Yes, No and Cancel; the modal result (Yes without a listener).
  static TModalResult WarningYesNoCancel(TObject* Sender, const QString& AMessageText);
  // A Yes/No question with the box "Don't ask me again"; Checked carries the box in and out
  // (Yes and the box as sent without a listener).
  static TModalResult ConditionalQuestion(TObject* Sender, const QString& AMessageText, bool& Checked);
};

}  // namespace kyx
