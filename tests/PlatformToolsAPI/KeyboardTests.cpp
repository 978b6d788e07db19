// The stand-in IDE's keyboard: bindings, their priorities, the one dispatch path of PressKey and
// the edit control's key events, typing, focus, and the keys down during a dispatch.
#include "HostIdeSupport.h"
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"

#include <QApplication>
#include <QTest>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using kyx::ota::host::TKeyDispatch;

// The key and its modifiers are packed into one value, so the same constant serves as the key of a
// binding and as the argument of PressKey.
const TOTAShortCut CtrlAltUp = QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Up).toCombined();

// A partial binding of the add-in: binds its keys to a procedure that logs and answers Result.
class TTestBinding final : public IOTAKeyboardBinding {
 public:
  // Log is kept by reference, so the list must outlive the binding. Without KeysDown a log line
  // carries the name alone; with it, the line also records the modifiers reported at the moment of
  // the call.
  TTestBinding(QString Name, QList<TOTAShortCut> Keys, QStringList& Log, std::function<Qt::KeyboardModifiers()> KeysDown = {})
      : FName(std::move(Name)), FKeys(std::move(Keys)), FLog(Log), FKeysDown(std::move(KeysDown)) {}
  // The cast to the interface comes before the conversion to void*, so a caller who casts the
  // pointer back to IOTAKeyboardBinding gets the address of that base. Another interface id gets
  // null.
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAKeyboardBinding::IID) ? static_cast<IOTAKeyboardBinding*>(this) : nullptr;
  }
  TBindingType GetBindingType() override { return btPartial; }
  QString GetDisplayName() override { return FName; }
  // The name ties a binding to its priority: the tests seed the registry entry under this same
  // text.
  QString GetName() override { return FName; }
  // Called on registration and again on a reorder, so it has to be repeatable; BindCalls lets a
  // test tell the two apart.
  void BindKeyboard(const std::shared_ptr<IOTAKeyBindingServices>& Services) override {
    ++BindCalls;
    // The procedure captures a plain this, so the binding must stay alive for as long as its keys
    // are bound.
    for (const TOTAShortCut Key : FKeys)
      Services->AddKeyBinding({Key}, [this](const std::shared_ptr<IOTAKeyContext>& Context, TOTAShortCut, TKeyBindingResult& Result) {
        QString Line = FName;
        // A missing context or buffer changes the log line itself, so the exact comparisons in the
        // tests fail without a check of their own here.
        if (!Context || !Context->EditBuffer()) Line += QStringLiteral(" without buffer");
        if (FKeysDown) Line += QStringLiteral(" keys %1").arg(static_cast<int>(FKeysDown()));
        FLog << Line;
        // Answer is read when the key is dispatched, not when it is bound, so a test can change it
        // between two presses without binding again.
        Result = Answer;
      }, this);
  }
  void Destroyed() override { FLog << FName + QStringLiteral(" Destroyed"); }

  // The default lets the key go on to the next binding.
  TKeyBindingResult Answer = krUnhandled;
  int BindCalls = 0;

 private:
  QString FName;
  QList<TOTAShortCut> FKeys;
  QStringList& FLog;
  // May be empty. It is tested before the call because calling an empty std::function throws.
  std::function<Qt::KeyboardModifiers()> FKeysDown;
};

// Fixture with a ranked add-in name, a ranked host binding on Ctrl+Alt+Up and a name with no
// entry. Bindings and host handler write to one log, so the order of its lines tells the order in
// which they were asked.
class KeyboardTest : public THostTest {
 protected:
  void SetUp() override {
    // The key is taken from the keyboard itself, so the entries seeded below land where the host
    // looks for priorities.
    Base = Host.Ui().Keyboard().BaseRegistryKey();
    // The higher number is asked first: 4 puts this binding ahead of the host's with 3, although
    // the host's is registered earlier.
    SeedEditorEnhancement(Base, QStringLiteral("Kyx.Test.Binding"), 4);
    SeedEditorEnhancement(Base, QStringLiteral("Castalia.Bindings.NavTools"), 3);
    // Clears an entry that an earlier run may have left, since it is the missing entry that makes
    // this binding unranked.
    RemoveEditorEnhancement(Base, QStringLiteral("Kyx.Unranked.Binding"));
    Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
    Buffer->TopView()->SetCursorPos({6, 1});
    // Added before a test adds its own, this binding takes index 0. It answers krHandled, which
    // ends the dispatch, so a binding ranked below it does not show up in the log.
    Host.Ui().Keyboard().AddHostBinding(QStringLiteral("Castalia.Bindings.NavTools"), {CtrlAltUp},
                                        [this](const std::shared_ptr<IOTAKeyContext>&, TOTAShortCut, TKeyBindingResult& Result) {
                                          Log << QStringLiteral("Castalia.Bindings.NavTools");
                                          Result = krHandled;
                                        });
  }
  std::shared_ptr<IOTAKeyboardServices> Keyboard() { return Supports<IOTAKeyboardServices>(Host.Services()); }
  std::shared_ptr<IKyxHostPlatform> Platform() { return Supports<IKyxHostPlatform>(Host.Services()); }

  QString Base;
  QStringList Log;
  std::shared_ptr<IOTAEditBuffer> Buffer;
};

// Drives one key the way a test chooses: PressKey or a key event on the edit control.
using TPress = std::function<void(Qt::KeyboardModifiers, Qt::Key)>;

// The same script runs once per way of pressing a key, and each run collects its log as one row.
// Both rows must equal the same expected list, which shows that a direct PressKey and a real key
// event are dispatched alike.
TEST_F(KeyboardTest, DispatchFollowsPriorityTypesUnboundKeysAndNeedsTheEditorFocused) {
  struct TWay {
    const char* Name;
    TPress Press;
  };
  kyx::ota::host::THostUi& Ui = Host.Ui();
  const std::vector<TWay> Ways = {
      {"PressKey", [&Ui](Qt::KeyboardModifiers Modifiers, Qt::Key Key) { Ui.Keyboard().PressKey(QKeyCombination(Modifiers, Key).toCombined()); }},
      {"keyClick", [&Ui](Qt::KeyboardModifiers Modifiers, Qt::Key Key) {
         // The event goes to the widget that has the focus, as a real key would. With the tool
         // window focused it therefore reaches that window; the edit control is the fallback for
         // when nothing has the focus.
         QWidget* Target = QApplication::focusWidget();
         QTest::keyClick(Target != nullptr ? Target : static_cast<QWidget*>(Ui.EditWindow()->EditControl()), Key, Modifiers);
       }},
  };
  std::vector<QStringList> Rows;
  for (const TWay& Way : Ways) {
    SCOPED_TRACE(Way.Name);
    // A fresh buffer text and bindings for each way.
    Host.CloseBuffer(Buffer);
    Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
    Buffer->TopView()->SetCursorPos({6, 1});
    Log.clear();
    const auto Platform_ = Platform();
    // While this object lives, SystemKeysDown answers from the host's keyboard. It needs a name,
    // as a temporary would end with the statement.
    const TSystemInputOnHost Seam(Platform_);
    // The function runs inside the dispatch, so the log line shows the modifiers that an add-in
    // would see during its key procedure.
    const auto Test = std::make_shared<TTestBinding>(QStringLiteral("Kyx.Test.Binding"), QList<TOTAShortCut>{CtrlAltUp}, Log,
                                                     [] { return SystemKeysDown(); });
    const auto Unranked = std::make_shared<TTestBinding>(QStringLiteral("Kyx.Unranked.Binding"), QList<TOTAShortCut>{CtrlAltUp}, Log);
    // Registered first, but without a priority: asked last.
    const std::int32_t UnrankedIndex = Keyboard()->AddKeyboardBinding(Unranked);
    const std::int32_t TestIndex = Keyboard()->AddKeyboardBinding(Test);
    EXPECT_EQ(Test->BindCalls, 1);
    // The first way ends with the tool window focused, so the second one depends on the focus
    // being brought back here.
    Host.Ui().FocusEditor();
    ASSERT_TRUE(Host.Ui().EditWindow()->EditControl()->hasFocus());

    QStringList Row;
    // The test binding does not handle the key: the host's binding does.
    Way.Press(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Up);
    Row << Log.join(QLatin1Char('|'));
    Log.clear();
    // The modifiers count as down during the dispatch alone; once the press has returned, both
    // ways of asking see none.
    EXPECT_EQ(SystemKeysDown(), Qt::NoModifier);
    EXPECT_EQ(Platform_->KeysDown(), Qt::NoModifier);
    // Handled by the test binding: the others are not asked.
    Test->Answer = krHandled;
    Way.Press(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Up);
    Row << Log.join(QLatin1Char('|'));
    Log.clear();
    // krNextProc goes on.
    Test->Answer = krNextProc;
    Way.Press(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Up);
    Row << Log.join(QLatin1Char('|'));
    Log.clear();

    // An unbound "x" is typed at the cursor as one undo step; an unbound F5 does nothing.
    const std::int32_t Steps = Host.Counter(QStringLiteral("undo steps"));
    Way.Press(Qt::NoModifier, Qt::Key_X);
    EXPECT_EQ(Host.BufferBytes(Buffer), "unit xUnit1;\n");
    // Compared with the count taken just before, because the second way runs on the same host as
    // the first.
    EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
    Way.Press(Qt::NoModifier, Qt::Key_F5);
    EXPECT_EQ(Host.BufferBytes(Buffer), "unit xUnit1;\n");
    // One Undo brings back the text from before the "x", which also shows that F5 left no undo
    // step of its own on top.
    EXPECT_TRUE(Buffer->Undo());
    EXPECT_EQ(Host.BufferBytes(Buffer), "unit Unit1;\n");
    // Stays empty, since neither test binding nor the host's is bound to X or F5.
    Row << Log.join(QLatin1Char('|'));

    // With the tool window focused no procedure is called and nothing is typed.
    Host.Ui().FocusToolWindow();
    EXPECT_FALSE(Host.Ui().EditWindow()->EditControl()->hasFocus());
    Way.Press(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Up);
    Way.Press(Qt::NoModifier, Qt::Key_X);
    EXPECT_EQ(Host.BufferBytes(Buffer), "unit Unit1;\n");
    Row << Log.join(QLatin1Char('|'));
    Log.clear();

    // A reorder asks each binding for its keys again.
    Host.Ui().Keyboard().ReorderBindings();
    // One call from the registration and one from the reorder.
    EXPECT_EQ(Test->BindCalls, 2);
    EXPECT_EQ(Unranked->BindCalls, 2);

    Keyboard()->RemoveKeyboardBinding(TestIndex);
    Keyboard()->RemoveKeyboardBinding(UnrankedIndex);
    // The local variable is the last owner: removing the binding made the host let go of it.
    EXPECT_EQ(Test.use_count(), 1);
    EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
    Rows.push_back(Row);
  }
  // Written as a decimal number, the way the test binding logs it.
  const QString Down = QString::number(static_cast<int>(Qt::ControlModifier | Qt::AltModifier));
  // One entry for each step that adds to Row: unhandled, handled, krNextProc, the typed keys, and
  // the tool window focused. The unranked binding appears in none, because the host's binding
  // handles the key before its turn.
  const QStringList Expected = {QStringLiteral("Kyx.Test.Binding keys %1|Castalia.Bindings.NavTools").arg(Down),
                                QStringLiteral("Kyx.Test.Binding keys %1").arg(Down),
                                QStringLiteral("Kyx.Test.Binding keys %1|Castalia.Bindings.NavTools").arg(Down),
                                QString(), QString()};
  // Must stop the test on failure, as the next two lines index the rows.
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Rows[0], Expected);
  EXPECT_EQ(Rows[1], Expected);
}

TEST_F(KeyboardTest, UnrankedBindingsComeLastInRegistrationOrder) {
  // This also takes the rank from the host's own binding, so the order of registration alone
  // decides.
  Host.Ui().Keyboard().SetBaseRegistryKey(QStringLiteral("Software\\Kyx\\NoSuchIDE"));  // nothing ranked
  const auto First = std::make_shared<TTestBinding>(QStringLiteral("First"), QList<TOTAShortCut>{CtrlAltUp}, Log);
  const auto Second = std::make_shared<TTestBinding>(QStringLiteral("Second"), QList<TOTAShortCut>{CtrlAltUp}, Log);
  const auto K = Keyboard();
  const auto A = K->AddKeyboardBinding(First);
  const auto B = K->AddKeyboardBinding(Second);
  // Indexes count the IDE's own bindings too (the host's was added first).
  EXPECT_EQ(A, 1);
  EXPECT_EQ(B, 2);
  Host.Ui().FocusEditor();
  // The host's binding is asked first and handles the key, so First and Second are not reached.
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(CtrlAltUp), TKeyDispatch::Handled);
  // The host's binding was added before either.
  EXPECT_EQ(Log, QStringList({"Castalia.Bindings.NavTools"}));
  Log.clear();
  Host.Ui().Keyboard().SetBaseRegistryKey(Base);
  // With 9 against the host's 3, Second is asked first on the next press, without a call to
  // ReorderBindings. It leaves the key unhandled, so the host's binding follows and ends the
  // dispatch before First.
  SeedEditorEnhancement(Base, QStringLiteral("Second"), 9);
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(CtrlAltUp), TKeyDispatch::Handled);
  EXPECT_EQ(Log, QStringList({"Second", "Castalia.Bindings.NavTools"}));
  // The entry lies under the shared base key, so it is taken out again for the tests that follow.
  RemoveEditorEnhancement(Base, QStringLiteral("Second"));

  EXPECT_EQ(Host.Leftovers(), QStringList({"keyboard binding 1 (First)", "keyboard binding 2 (Second)"}));
  K->RemoveKeyboardBinding(A);
  // The index is already gone, so this second removal is the misuse that the next line expects to
  // be reported.
  K->RemoveKeyboardBinding(A);
  ExpectFailure(QStringLiteral("unknown index 1"));
  // No binding, no index: -1 cannot be mistaken for a registered one, as those count from 0.
  EXPECT_EQ(K->AddKeyboardBinding(nullptr), -1);
  ExpectFailure(QStringLiteral("without a binding"));
  // Shutting down tells a binding still registered that it is destroyed.
  Log.clear();
  Host.ShutDown();
  // First was removed before the shutdown and is not told.
  EXPECT_EQ(Log, QStringList({"Second Destroyed"}));
  EXPECT_EQ(Second.use_count(), 1);
}

TEST_F(KeyboardTest, HostPlatformRecordsSyntheticKeysAndAnswersTheFolder) {
  const auto Platform_ = Platform();
  ASSERT_TRUE(Platform_);
  const TSystemInputOnHost Seam(Platform_);
  // No key is pressed here: the modifiers are set directly on the host's keyboard and read back
  // through the system input functions.
  Host.Ui().Keyboard().SetKeysDown(Qt::ShiftModifier);
  EXPECT_EQ(SystemKeysDown(), Qt::ShiftModifier);
  SystemSendKey(Qt::Key_Escape);
  // The key sent is recorded by the host under its readable name, so the test can look at it
  // afterwards.
  EXPECT_EQ(Host.Ui().Keyboard().SentKeys(), QStringList({"Esc"}));
  Host.Ui().Keyboard().SetExecutableFolder(QStringLiteral("/opt/ide/bin"));
  EXPECT_EQ(SystemExecutableFolder(), QStringLiteral("/opt/ide/bin"));
}

TEST_F(KeyboardTest, HostPlatformIsNotInteractiveUntilTheHostSaysSo) {
  const auto Platform_ = Platform();
  ASSERT_TRUE(Platform_);
  EXPECT_FALSE(Platform_->Interactive());
  Host.Ui().Keyboard().SetInteractive(true);
  EXPECT_TRUE(Platform_->Interactive());
  // Switching back shows that the platform object follows the host's setting and does not latch
  // the first true.
  Host.Ui().Keyboard().SetInteractive(false);
  EXPECT_FALSE(Platform_->Interactive());
}

TEST(SystemInputTest, DefaultsAreTheApplicationsOwn) {
  // This test runs without a host, so a replacement left in place by another test would answer in
  // place of the defaults.
  ResetSystemInput();
  EXPECT_EQ(SystemExecutableFolder(), QCoreApplication::applicationDirPath());
  SystemSendKey(Qt::Key_Escape);  // sends nothing, raises nothing
  EXPECT_EQ(SystemKeysDown(), QGuiApplication::queryKeyboardModifiers());
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// The seeding support writes the IDE's keys where the add-in reads them.
TEST(IDERegistrySeedTest, KeysLandUnderTheIDEsBaseKey) {
  // A key of its own keeps these entries apart from the ones the keyboard tests seed.
  const QString Base = QStringLiteral("Software\\Kyx\\SeedTest\\23.0");
  SeedIgnoredExceptionClasses(Base, QStringLiteral("EFOpenError;EFilerError"));
  // The last argument is the "Enabled" value read back below.
  SeedEditorEnhancement(Base, QStringLiteral("Kyx.Binding"), 7, false);
  SeedLibraryPaths(Base, QStringLiteral("Win32"), QStringLiteral("$(BDSLIB)\\$(Platform)\\release"), QStringLiteral("$(BDS)\\source\\rtl"));
  SeedRootDir(Base, QStringLiteral("/opt/ide/"));
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKeyReadOnly(QStringLiteral("\\") + Base + QStringLiteral("\\Quality Insight")));
  EXPECT_EQ(Registry.ReadString(QStringLiteral("Ignore Exception Classes")), QStringLiteral("EFOpenError;EFilerError"));
  Registry.CloseKey();
  ASSERT_TRUE(Registry.OpenKeyReadOnly(QStringLiteral("\\") + Base + QStringLiteral("\\Editor\\Options\\Known Editor Enhancements\\Kyx.Binding")));
  EXPECT_EQ(Registry.ReadInteger(QStringLiteral("Priority")), 7);
  EXPECT_FALSE(Registry.ReadBool(QStringLiteral("Enabled")));
  Registry.CloseKey();
  ASSERT_TRUE(Registry.OpenKeyReadOnly(QStringLiteral("\\") + Base + QStringLiteral("\\Library\\Win32")));
  EXPECT_EQ(Registry.ReadString(QStringLiteral("Browsing Path")), QStringLiteral("$(BDS)\\source\\rtl"));
  Registry.CloseKey();
  // The root directory is seeded under the machine's root key, unlike the values read so far, so
  // the root has to be switched before this path is opened.
  Registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(Registry.OpenKeyReadOnly(QStringLiteral("\\") + Base));
  EXPECT_EQ(Registry.ReadString(QStringLiteral("RootDir")), QStringLiteral("/opt/ide/"));
  // An enhancement seeded without a priority has none.
  SeedEditorEnhancement(Base, QStringLiteral("Kyx.Binding"), std::nullopt);
  // A new object starts from the default root key again, while Registry now points at the
  // machine's.
  TRegistry Again;
  ASSERT_TRUE(Again.OpenKeyReadOnly(QStringLiteral("\\") + Base + QStringLiteral("\\Editor\\Options\\Known Editor Enhancements\\Kyx.Binding")));
  // Seeding again without a priority removes the 7 written earlier instead of leaving it in place.
  EXPECT_FALSE(Again.ValueExists(QStringLiteral("Priority")));
}

}  // namespace
}  // namespace kyx::test
