// Test helper: listens to one dialog message class while it lives and records the texts.
#pragma once

#include "World/Kyx.Messaging.h"

#include <QStringList>

namespace kyx::test {

template <typename TMsg>
class TMessageRecorder {
public:
  TMessageRecorder() {
    FId = TMsg::Subscribe([this](TObject*, TMessageBase& M) {
      FTexts.append(static_cast<TMsg&>(M).MessageText());
    });
  }
  ~TMessageRecorder() { TMsg::Unsubscribe(FId, true); }
  TMessageRecorder(const TMessageRecorder&) = delete;
  TMessageRecorder& operator=(const TMessageRecorder&) = delete;

  const QStringList& Texts() const { return FTexts; }

private:
  int FId = 0;
  QStringList FTexts;
};

}  // namespace kyx::test
