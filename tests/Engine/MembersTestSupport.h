// Test support of the member items: a fixture that also registers the Pascal property links,
// a recorder of the confirmations the model asks through the message bus, and small helpers
// that add named items.
#pragma once

#include "CodeModelTestSupport.h"
#include "Engine/MemberItems.h"
#include "Engine/PropLinks.h"
#include "World/Kyx.Messaging.h"
#include "support/TestStrings.h"

#include <QString>
#include <QStringList>

namespace kyx::test {

class MembersTest : public CodeModelTest {
protected:
  void SetUp() override {
    CodeModelTest::SetUp();
    InitializePropLinks();
  }
  void TearDown() override {
    FinalizePropLinks();
    CodeModelTest::TearDown();
  }

  // A new child of Parent of class T named Name.
  template <class T>
  static T* Add(TCodeItem* Parent, const char* Name) {
    T* item = TCodeItem::NewChild<T>(Parent);
    item->SetName(Q(Name));
    return item;
  }
  // A new parentless item of class T named Name.
  template <class T>
  static std::unique_ptr<T> Make(const char* Name) {
    auto item = TCodeItem::NewItem<T>();
    item->SetName(Q(Name));
    return item;
  }
};

// Answers every confirmation of the message bus with Answer and records the questions, while
// it lives.
class TConfirmRecorder {
public:
  explicit TConfirmRecorder(bool Answer) {
    FId = TConfirmDialogMessage::Subscribe([this, Answer](TObject*, TMessageBase& M) {
      auto& request = static_cast<TConfirmDialogMessage&>(M);
      Questions << request.MessageText();
      request.SetAnswer(Answer);
    });
  }
  ~TConfirmRecorder() { TConfirmDialogMessage::Unsubscribe(FId, true); }
  TConfirmRecorder(const TConfirmRecorder&) = delete;
  TConfirmRecorder& operator=(const TConfirmRecorder&) = delete;

  QStringList Questions;

private:
  int FId;
};

}  // namespace kyx::test
