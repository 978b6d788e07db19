// What a loadable module's last shut-down step frees or forgets of the process-wide state: the
// message bus and the logger's state only when nothing uses them, and Qt's meta-types only
// when they belong to a shared library (never the main program's).
#include "Platform/Rtl/Messaging.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/DebugLog.h"

#include <QMetaType>
#include <QStringList>

#include <gtest/gtest.h>

namespace kyx {
namespace {

class TReleaseTestMessage : public TMessageBase {};

struct TReleaseTestType {
  int Value = 0;
};

int ReleaseTestAnchor() { return 1; }

TEST(ModuleStateRelease, TheMessageBusStaysWhileAListenerIsSubscribed) {
  int Heard = 0;
  TMessageManager& Before = TMessageManager::DefaultManager();
  const int Id = Before.SubscribeToMessage(typeid(TReleaseTestMessage), [&](TObject*, TMessageBase&) { ++Heard; });
  TMessageManager::FreeDefaultManager();
  EXPECT_EQ(&TMessageManager::DefaultManager(), &Before);
  TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TReleaseTestMessage>());
  EXPECT_EQ(Heard, 1);
  TMessageManager::DefaultManager().Unsubscribe(typeid(TReleaseTestMessage), Id, true);
  // Freed or kept (other parts of the program may listen): the bus works on.
  TMessageManager::FreeDefaultManager();
  const int Again = TMessageManager::DefaultManager().SubscribeToMessage(typeid(TReleaseTestMessage),
                                                                        [&](TObject*, TMessageBase&) { ++Heard; });
  TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TReleaseTestMessage>());
  EXPECT_EQ(Heard, 2);
  TMessageManager::DefaultManager().Unsubscribe(typeid(TReleaseTestMessage), Again, true);
}

TEST(ModuleStateRelease, TheLoggerKeepsAHookAndStartsAnewWithoutOne) {
  QStringList Received;
  SetDebugLogHook([&](const QString& Msg) { Received << Msg; });
  FreeDebugLogState();
  OutputDebugStr(QStringLiteral("kept"), 0);
  EXPECT_EQ(Received, QStringList{QStringLiteral("kept")});
  SetDebugLogHook({});
  FreeDebugLogState();
  OutputDebugStr(QStringLiteral("to the debugger only"), 0);
  SetDebugLogHook([&](const QString& Msg) { Received << Msg; });
  OutputDebugStr(QStringLiteral("anew"), 0);
  SetDebugLogHook({});
  EXPECT_EQ(Received, (QStringList{QStringLiteral("kept"), QStringLiteral("anew")}));
}

TEST(ModuleStateRelease, TheMainProgramsMetaTypesStay) {
  const int Id = QMetaType::fromType<TReleaseTestType>().id();
  ASSERT_TRUE(QMetaType::isRegistered(Id));
  EXPECT_EQ(UnregisterModuleMetaTypes(reinterpret_cast<const void*>(&ReleaseTestAnchor)), 0);
  EXPECT_EQ(UnregisterModuleMetaTypes(nullptr), 0);
  EXPECT_TRUE(QMetaType::isRegistered(Id));
  EXPECT_EQ(QMetaType::fromType<TReleaseTestType>().id(), Id);
}

}  // namespace
}  // namespace kyx
