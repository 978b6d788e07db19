// Action proxies: a proxy action behaving as its target, the previous handlers called around
// the proxy's work and put back when the proxy goes, either action freed first.
#include "ToolsApi/ActionProxies.h"

#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kyx;

// Both actions are children of Owner, so resetting it frees whatever a test has not deleted
// itself. The handlers of both actions write to the one Calls list, which makes their order across
// the two actions checkable with a single comparison.
class ActionProxiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures this fixture, so the former one is kept in FPrevious and has to be back
    // in place before the fixture is destroyed.
    FPrevious = SetApplicationExceptionHandler([this](const std::exception& E) { Errors << ExceptionMessage(E); });
    InitializeAppExceptions();
    Owner = std::make_unique<QObject>();
    Target = new TAction(nullptr);
    Target->setParent(Owner.get());
    Target->setObjectName(QStringLiteral("KyxTarget"));
    Proxy = new TAction(nullptr);
    Proxy->setParent(Owner.get());
    Proxy->OnExecute = [this](TObject*) { Calls << QStringLiteral("old execute"); };
    Proxy->OnUpdate = [this](TObject*) { Calls << QStringLiteral("old update"); };
    // Appends instead of assigning, so the final text shows whether this handler ran before or
    // after the target's.
    Proxy->OnHint = [this](QString& Hint, bool&) {
      Calls << QStringLiteral("old hint");
      Hint += QStringLiteral("+old");
    };
    Target->OnExecute = [this](TObject*) { Calls << QStringLiteral("target execute"); };
    Target->OnUpdate = [this](TObject*) { Calls << QStringLiteral("target update"); };
  }
  void TearDown() override {
    // The actions go first, while the exception handler is still installed, so an exception
    // reported during their destruction lands in Errors. The other two steps undo SetUp in
    // reverse.
    Owner.reset();
    FinalizeAppExceptions();
    SetApplicationExceptionHandler(FPrevious);
  }

  std::unique_ptr<QObject> Owner;
  // Plain pointers without ownership. A test that deletes an action sets its pointer to null; Qt
  // takes a deleted child off its parent, so Owner does not free it again.
  TAction* Target = nullptr;
  TAction* Proxy = nullptr;
  QStringList Calls;
  QStringList Errors;

 private:
  TExceptionEvent FPrevious;
};

TEST_F(ActionProxiesTest, CreatingUpdatesTheProxyActionOnceAfterTheTarget) {
  TActionProxy* P = TActionProxy::Create(Owner.get(), Target, Proxy);
  EXPECT_EQ(P->Action(), Proxy);
  EXPECT_EQ(P->TargetAction(), Target);
  EXPECT_EQ(P->OrgExecuteEvent, oceBefore);
  EXPECT_EQ(P->OrgHintEvent, oceAfter);
  EXPECT_EQ(P->OrgUpdateEvent, oceAfter);
  EXPECT_EQ(Calls, QStringList({QStringLiteral("target update")})) << "the first update is the proxy's own";
  Calls.clear();
  // From the second update on, the old handler follows the target's, as oceAfter says. During the
  // update inside Create it was left out.
  Proxy->Update();
  EXPECT_EQ(Calls, QStringList({QStringLiteral("target update"), QStringLiteral("old update")}));
}

TEST_F(ActionProxiesTest, ExecutingCallsTheOldHandlerBeforeTheTarget) {
  TActionProxy::Create(Owner.get(), Target, Proxy);
  // Create has already logged one target update; without the clear it would stand in front of the
  // entries of trigger.
  Calls.clear();
  Proxy->trigger();
  // An action updates before it executes (the proxy's update reaches the target first), and
  // the target's Execute updates the target again.
  EXPECT_EQ(Calls, QStringList({QStringLiteral("target update"), QStringLiteral("old update"), QStringLiteral("old execute"), QStringLiteral("target update"), QStringLiteral("target execute")}));
}

TEST_F(ActionProxiesTest, TheHintGoesThroughTheTargetThenTheOldHandler) {
  // The target's handler overwrites the text, so the order shows: "start" becomes "target", then
  // "target+old". Had the old handler run first, its "+old" would be lost. The old handler leaves
  // the flag alone, so the target's false is what DoHint returns.
  Target->OnHint = [](QString& Hint, bool& CanShow) {
    Hint = QStringLiteral("target");
    CanShow = false;
  };
  TActionProxy::Create(Owner.get(), Target, Proxy);
  QString Hint = QStringLiteral("start");
  EXPECT_FALSE(Proxy->DoHint(Hint));
  EXPECT_EQ(Hint, QStringLiteral("target+old"));
  // With no hint handler on the target nothing sets the flag to false, and DoHint answers true
  // again.
  Target->OnHint = nullptr;
  Hint.clear();
  EXPECT_TRUE(Proxy->DoHint(Hint));
}

TEST_F(ActionProxiesTest, DestroyingAProxyPutsTheOldHandlersBack) {
  TActionProxy* P = TActionProxy::Create(Owner.get(), Target, Proxy);
  delete P;
  Calls.clear();
  Proxy->trigger();
  Proxy->Update();
  QString Hint;
  Proxy->DoHint(Hint);
  // No target entry may appear here: trigger gives the old update and the old execute, Update the
  // second old update, and DoHint the old hint.
  EXPECT_EQ(Calls, QStringList({QStringLiteral("old update"), QStringLiteral("old execute"), QStringLiteral("old update"), QStringLiteral("old hint")}));
}

TEST_F(ActionProxiesTest, AnActionWithoutHandlersGetsNoneBack) {
  auto* Bare = new TAction(nullptr);
  Bare->setParent(Owner.get());
  TActionProxy* P = TActionProxy::Create(Owner.get(), Target, Bare);
  EXPECT_TRUE(Bare->OnExecute);
  Calls.clear();
  Bare->trigger();
  // The same sequence as for an action with handlers, less the two old ones. The first target
  // update comes from the proxy's update, the second from the target's own Execute.
  EXPECT_EQ(Calls, QStringList({QStringLiteral("target update"), QStringLiteral("target update"), QStringLiteral("target execute")}));
  delete P;
  // What is put back is the empty handler found at creation, so the action again tests as having
  // none.
  EXPECT_FALSE(Bare->OnExecute);
  EXPECT_FALSE(Bare->OnHint);
  EXPECT_FALSE(Bare->OnUpdate);
}

TEST_F(ActionProxiesTest, AnUpdateCopiesTheLinkedProperties) {
  Target->SetCaption(QStringLiteral("&Add Method"));
  Target->SetChecked(true);
  Target->SetEnabled(false);
  Target->SetImageIndex(4);
  Target->SetImageName(QStringLiteral("AddMethod"));
  Target->SetHint(QStringLiteral("@Add|Adds a method"));
  Target->SetVisible(false);
  Target->SetCategory(QStringLiteral("Kyx"));
  Target->SetGroupIndex(3);
  Target->SetShortCut(scCtrl | 'M');
  Target->SetSecondaryShortCuts({TShortCut(scAlt | 'M')});
  Target->SetHelpContext(77);
  Target->SetHelpKeyword(QStringLiteral("AddMethod"));
  Target->SetHelpType(htContext);
  Target->SetStatusAction(saWarning);
  // No Proxy->Update() follows: the update inside Create alone has to carry all the values over.
  TActionProxy::Create(Owner.get(), Target, Proxy);
  EXPECT_EQ(Proxy->Caption(), QStringLiteral("&Add Method"));
  EXPECT_TRUE(Proxy->Checked());
  EXPECT_FALSE(Proxy->Enabled());
  EXPECT_EQ(Proxy->ImageIndex(), 4);
  EXPECT_EQ(Proxy->ImageName(), QStringLiteral("AddMethod"));
  EXPECT_EQ(Proxy->Hint(), QStringLiteral("@Add|Adds a method"));
  EXPECT_FALSE(Proxy->Visible());
  EXPECT_EQ(Proxy->Category(), QStringLiteral("Kyx"));
  EXPECT_EQ(Proxy->GroupIndex(), 3);
  EXPECT_EQ(Proxy->ShortCut(), TShortCut(scCtrl | 'M'));
  EXPECT_EQ(Proxy->SecondaryShortCuts(), std::vector<TShortCut>({TShortCut(scAlt | 'M')}));
  EXPECT_EQ(Proxy->HelpContext(), 77);
  EXPECT_EQ(Proxy->HelpKeyword(), QStringLiteral("AddMethod"));
  EXPECT_EQ(Proxy->HelpType(), htContext);
  EXPECT_EQ(Proxy->StatusAction(), saWarning);
}

TEST_F(ActionProxiesTest, AnImageIndexCopiesTheImageNameOnlyWhenTheTargetHasOne) {
  Proxy->SetImageName(QStringLiteral("Kept"));
  Target->SetImageIndex(2);
  TActionProxy* P = TActionProxy::Create(Owner.get(), Target, Proxy);
  EXPECT_EQ(Proxy->ImageIndex(), 2);
  // The target's image name is still empty, so the index 2 arrives while the proxy action keeps
  // its own name.
  EXPECT_EQ(Proxy->ImageName(), QStringLiteral("Kept"));
  Target->SetImageName(QStringLiteral("New"));
  // With the image index as the one linked property, the new name can only have come along with
  // the index, not through a link of its own.
  P->LinkedProps = {apImageIndex};
  Proxy->Update();
  EXPECT_EQ(Proxy->ImageName(), QStringLiteral("New"));
}

// A proxy class that links no property.
class TStatusOnlyProxy : public TActionProxy {
 public:
  using TActionProxy::TActionProxy;

 protected:
  // The empty set has to be in place before the first update, which Create already makes;
  // otherwise the caption would be overwritten there.
  void InitLinkedProps() override { LinkedProps = {}; }
};

TEST_F(ActionProxiesTest, WithNoLinkedPropertiesAnUpdateCopiesTheStatusOnly) {
  Target->SetCaption(QStringLiteral("Target"));
  Target->SetEnabled(false);
  Target->SetHint(QStringLiteral("hint"));
  Target->SetStatusAction(saRequired);
  Proxy->SetCaption(QStringLiteral("Proxy"));
  TActionProxy::Create<TStatusOnlyProxy>(Owner.get(), Target, Proxy);
  // The status is copied outside LinkedProps, so an empty set does not hold it back.
  EXPECT_EQ(Proxy->StatusAction(), saRequired);
  EXPECT_EQ(Proxy->Caption(), QStringLiteral("Proxy"));
  EXPECT_TRUE(Proxy->Enabled());
  EXPECT_EQ(Proxy->Hint(), QString());
}

TEST_F(ActionProxiesTest, TheTargetFreedRaisesOnTargetDeleteAndClearsTheTarget) {
  TActionProxy* P = TActionProxy::Create(Owner.get(), Target, Proxy);
  TActionProxy* Seen = nullptr;
  TCustomAction* TargetDuringEvent = nullptr;
  P->OnTargetDelete = [&](TObject* Sender) {
    Seen = dynamic_cast<TActionProxy*>(Sender);
    TargetDuringEvent = P->TargetAction();
  };
  // Kept for comparing addresses; it is not dereferenced once the target is deleted.
  TCustomAction* Old = Target;
  delete Target;
  Target = nullptr;
  EXPECT_EQ(Seen, P);
  EXPECT_EQ(TargetDuringEvent, Old) << "raised before the target is cleared";
  EXPECT_EQ(P->TargetAction(), nullptr);
  Calls.clear();
  Proxy->trigger();
  Proxy->Update();
  // Without a target just the proxy action's own handlers run, and both trigger and Update still
  // work while the proxy object is alive.
  EXPECT_EQ(Calls, QStringList({QStringLiteral("old update"), QStringLiteral("old execute"), QStringLiteral("old update")}));
  delete P;
}

TEST_F(ActionProxiesTest, TheProxyActionFreedFirstLeavesNothingToRestore) {
  TActionProxy* P = TActionProxy::Create(Owner.get(), Target, Proxy);
  delete Proxy;
  Proxy = nullptr;
  EXPECT_EQ(P->Action(), nullptr);
  delete P;  // restores nothing onto the freed action (the sanitizers watch)
  Calls.clear();
  Target->Execute();
  // The target's own handlers were never replaced, so it runs as before once proxy action and
  // proxy are gone.
  EXPECT_EQ(Calls, QStringList({QStringLiteral("target update"), QStringLiteral("target execute")}));
}

TEST_F(ActionProxiesTest, ASenderThatIsNoActionIsAnAssertion) {
  TActionProxy::Create(Owner.get(), Target, Proxy);
  TObject NotAnAction;
  // The handlers are called directly because an action that is triggered or updated normally would
  // not pass a foreign sender.
  EXPECT_THROW(Proxy->OnExecute(&NotAnAction), EAssertionFailed);
  EXPECT_THROW(Proxy->OnUpdate(&NotAnAction), EAssertionFailed);
}

TEST_F(ActionProxiesTest, MovingAProxyToAnotherActionRestoresTheFirst) {
  auto* Second = new TAction(nullptr);
  Second->setParent(Owner.get());
  TActionProxy* P = TActionProxy::Create(Owner.get(), Target, Proxy);
  // The move gives Proxy its old handlers back and hooks Second. Second had no handlers, so its
  // trigger adds just the three target entries after Proxy's two old ones.
  P->SetAction(Second);
  Calls.clear();
  Proxy->trigger();
  Second->trigger();
  EXPECT_EQ(Calls, QStringList({QStringLiteral("old update"), QStringLiteral("old execute"), QStringLiteral("target update"), QStringLiteral("target update"), QStringLiteral("target execute")}));
}

}  // namespace
