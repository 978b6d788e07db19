// The base form: theming at construction and on style changes, the IDE font, Ctrl+Enter, the
// default button, the mouse snap and the monitor move on showing, images without a provider.
#include "Controls/Kyx.Base.Form.h"

#include "Common/RegUtils.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/KindBtns.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"
#include "ThemingFixture.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace kyx::test {
namespace {

// Counts the hooks the base calls.
class TCountingForm : public TBaseForm {
public:
  using TBaseForm::TBaseForm;
  // The counters are raised by overrides, which a virtual call from the base constructor can't
  // reach. The tests therefore build the form with TBaseForm::Create and can expect InitImages to
  // have been called once when it returns.
  int StyleChangedCalls = 0;
  int InitImagesCalls = 0;
  int RecalcCalls = 0;

protected:
  // The overrides only count and don't call the base, so what the base hooks do themselves is not
  // exercised through this class.
  void KyxStyleChanged() override { ++StyleChangedCalls; }
  void InitImages() override { ++InitImagesCalls; }
  void RecalcToolbarSizes() override { ++RecalcCalls; }
};

using BaseFormTest = ThemingFixture;

// The counts are cumulative over the test: one theming on creation, one for each real style change
// and one for the direct call, which gives 4. The same style set again adds nothing.
TEST_F(BaseFormTest, UnderTheIDEStyleRegistersAppliesAndFollowsRealChanges) {
  // Process-wide listeners (the shutter bitmaps) may already be there from other tests.
  const int listenersBefore = TMessageManager::DefaultManager().ListenerCount(typeid(TStyleChangeMessage));
  UseIDEStyle(true);
  // The style has to be set before the form is created, since the form decides at creation whether
  // it follows style changes.
  std::unique_ptr<TCountingForm> form(TBaseForm::Create<TCountingForm>());
  EXPECT_EQ(form->InitImagesCalls, 1);
  EXPECT_TRUE(form->IsSubscribedToStyle());
  EXPECT_EQ(Services->RegisterFormCount(), 1);
  EXPECT_EQ(Services->ApplyThemeCount(), 1);
  EXPECT_EQ(form->StyleChangedCalls, 1);
  EXPECT_EQ(Services->LastThemed(), form.get());
  EXPECT_TRUE(Services->RegisteredFormClasses().contains(form->metaObject()));

  UseIDEStyle(true);  // the same style again: no change
  EXPECT_EQ(Services->ApplyThemeCount(), 1);
  EXPECT_EQ(form->StyleChangedCalls, 1);

  UseIDEStyle(false);  // a real change, back to the system style
  // A real change registers the form again as well as theming it, even when the change goes back
  // to the system style.
  EXPECT_EQ(Services->RegisterFormCount(), 2);
  EXPECT_EQ(Services->ApplyThemeCount(), 2);
  EXPECT_EQ(form->StyleChangedCalls, 2);

  UseIDEStyle(true);
  EXPECT_EQ(Services->ApplyThemeCount(), 3);
  EXPECT_EQ(form->StyleChangedCalls, 3);

  form->ApplyTheme();
  EXPECT_EQ(Services->ApplyThemeCount(), 4) << "ApplyTheme re-applies now";
  EXPECT_EQ(form->StyleChangedCalls, 4);

  form.reset();
  // Announces a style change after the form is gone. A subscription left behind would call into a
  // destroyed object or raise the count beyond 4.
  TKyxStyle::StyleChanged();  // the subscription ended with the form
  EXPECT_EQ(Services->ApplyThemeCount(), 4);
  EXPECT_EQ(TMessageManager::DefaultManager().ListenerCount(typeid(TStyleChangeMessage)), listenersBefore);
}

// A form created under the system style stays outside the theming for good: neither a direct
// ApplyTheme nor a later switch to the IDE style reaches it. The two passes cover a style that was
// not set and one set explicitly.
TEST_F(BaseFormTest, UnderTheSystemStyleNeverSubscribes) {
  for (const bool styleSetExplicitly : {false, true}) {
    if (styleSetExplicitly) UseIDEStyle(false);
    std::unique_ptr<TCountingForm> form(TBaseForm::Create<TCountingForm>());
    EXPECT_EQ(form->InitImagesCalls, 1);
    EXPECT_FALSE(form->IsSubscribedToStyle());
    form->ApplyTheme();
    // Both directions are real changes, so a subscribed form would have been themed twice.
    UseIDEStyle(true);
    UseIDEStyle(false);
    EXPECT_EQ(Services->RegisterFormCount(), 0);
    EXPECT_EQ(Services->ApplyThemeCount(), 0);
    EXPECT_EQ(form->StyleChangedCalls, 0);
  }
}

TEST_F(BaseFormTest, AdjustColorGivesTheWindowColourUnderTheIDEStyle) {
  UseIDEStyle(true);
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  auto* child = new QWidget(form.get());
  form->AdjustColor(child);
  // Qt paints a child's own Window colour only with this flag on, so the palette entry checked
  // next would have no effect without it.
  EXPECT_TRUE(child->autoFillBackground());
  EXPECT_EQ(child->palette().color(QPalette::Window), ColorToQColor(IDEStyleServices()->GetSystemColor(clWindow)));
  UseIDEStyle(false);
  // The same child is adjusted again, which shows that the call takes back its earlier work and
  // doesn't merely skip.
  form->AdjustColor(child);
  EXPECT_FALSE(child->autoFillBackground()) << "the parent's background";
}

// The IDE's "Theme" key and the values the test writes there.
class IDEFontTest : public ThemingFixture {
protected:
  void TearDown() override {
    TRegistry registry;
    // What one TRegistry object writes is seen by others, so the key is removed before the base
    // fixture is torn down and the next test starts without it.
    registry.DeleteKey(ThemeKey());
    ThemingFixture::TearDown();
  }
  static QString ThemeKey() { return DelphiIDEKey(ideBDS23) + QStringLiteral("\\Theme"); }
};

// Name and size fall back separately. A key with only the size 11 gives Segoe UI at 11, and a size
// stored as a string gives the written name at the default 9, without failing the creation.
TEST_F(IDEFontTest, ComesFromTheThemeKeyUnderTheIDEStyle) {
  const struct {
    const char* Name;
    bool WriteKey;
    const char* FontName;  // nullptr: not written
    int FontSize;          // 0: not written; -1: written as a string (the wrong kind)
    const char* ExpectedName;
    int ExpectedSize;
  } cases[] = {
      {"no key", false, nullptr, 0, "Segoe UI", 9},
      {"empty key", true, nullptr, 0, "Segoe UI", 9},
      {"both values", true, "DejaVu Sans", 12, "DejaVu Sans", 12},
      {"size only", true, nullptr, 11, "Segoe UI", 11},
      {"size of the wrong kind", true, "DejaVu Serif", -1, "DejaVu Serif", 9},
  };
  UseIDEStyle(true);
  for (const auto& c : cases) {
    TRegistry registry;
    // Clears what the row before wrote; otherwise "size only" would still find the font name of
    // "both values".
    registry.DeleteKey(ThemeKey());
    if (c.WriteKey) {
      ASSERT_TRUE(registry.OpenKey(ThemeKey(), true));
      if (c.FontName) registry.WriteString(QStringLiteral("FontName"), QString::fromUtf8(c.FontName));
      if (c.FontSize > 0) registry.WriteInteger(QStringLiteral("FontSize"), c.FontSize);
      if (c.FontSize < 0) registry.WriteString(QStringLiteral("FontSize"), QStringLiteral("ten"));
      registry.CloseKey();
    }
    // The font is taken at creation, so each row needs a new form made after its values are
    // written.
    std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
    EXPECT_EQ(form->font().family(), QString::fromUtf8(c.ExpectedName)) << c.Name;
    EXPECT_EQ(form->font().pointSize(), c.ExpectedSize) << c.Name;
  }
}

// The key holds a usable name and size, so an unchanged font shows that it is the style which
// keeps them from being applied.
TEST_F(IDEFontTest, StaysTheApplicationFontUnderTheSystemStyle) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ThemeKey(), true));
  registry.WriteString(QStringLiteral("FontName"), QStringLiteral("DejaVu Serif"));
  registry.WriteInteger(QStringLiteral("FontSize"), 14);
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  EXPECT_EQ(form->font(), QApplication::font());
}

// Ctrl with Return or keypad Enter, and nothing else, closes with mrOk.
TEST_F(BaseFormTest, CtrlEnterClosesWithOk) {
  // Qt adds KeypadModifier to the Enter key of the keypad, so that flag is allowed beside Ctrl.
  // Shift, Alt or Meta in addition to Ctrl keeps the form open.
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    bool Closes;
  } cases[] = {
      {Qt::Key_Return, Qt::ControlModifier, true},
      {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
      {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false},
      {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, false},
      {Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier, false},
      {Qt::Key_Return, Qt::AltModifier, false},
      {Qt::Key_Return, Qt::MetaModifier | Qt::ControlModifier, false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
    // The key goes to a focused child and not to the form, because that is where it arrives in
    // use; the form has to catch it from there.
    auto* edit = new QLineEdit(form.get());
    edit->setText(QStringLiteral("text"));
    int result = -1;
    bool stayedOpen = false;
    // The first function blocks in exec while the second works on the open dialog, so what the
    // second sees has to be stored in variables outside both.
    RunModal([&] { result = form->exec(); },
             [&](QWidget* Dialog) {
               edit->setFocus();
               QTest::keyClick(edit, c.Key, c.Modifiers);
               stayedOpen = Dialog->isVisible();
               // Without this exec would not return in the rows where the key is meant to do
               // nothing.
               if (stayedOpen) form->reject();
             });
    EXPECT_EQ(!stayedOpen, c.Closes) << int(c.Key) << " " << int(c.Modifiers);
    // What stays open is closed the way of the close box: with mrCancel.
    EXPECT_EQ(result, c.Closes ? mrOk : mrCancel);
    // The two results differ for a form that stayed open: reject ends exec with mrCancel but
    // leaves ModalResult at mrNone.
    EXPECT_EQ(form->ModalResult(), c.Closes ? mrOk : mrNone);
  }
}

// Escape, pressed wherever the focus is, answers with the form's cancel button; without one the
// form closes with mrCancel. The close box does the same.
TEST_F(BaseFormTest, EscapeAndTheCloseBoxAnswerWithTheCancelButton) {
  // The Kind buttons become the cancel button through their kind, the Set ones through
  // SetCancelButton. SetPlain closes by setting the modal result, SetRejecting by calling reject,
  // and SetStaysOpen only counts the click.
  enum TButton { NoButton, KindCancel, HiddenKindCancel, SetPlain, SetRejecting, SetStaysOpen };
  enum TFocus { InTree, InEdit };
  // Clicks tells the two ways of closing apart. A hidden kind button is not clicked, so its form
  // closes with mrCancel directly, just like a form without a cancel button.
  const struct {
    const char* Name;
    TButton Button;
    TFocus Focus;
    bool UseCloseBox;
    int Clicks;
    bool Closes;
  } cases[] = {
      {"kind button, tree focused", KindCancel, InTree, false, 1, true},
      {"kind button, edit focused", KindCancel, InEdit, false, 1, true},
      {"hidden kind button", HiddenKindCancel, InEdit, false, 0, true},
      {"button set by the form", SetPlain, InTree, false, 1, true},
      {"button that rejects", SetRejecting, InEdit, false, 1, true},
      {"button that keeps the form open", SetStaysOpen, InEdit, false, 1, false},
      {"no cancel button", NoButton, InTree, false, 0, true},
      {"close box with a kind button", KindCancel, InEdit, true, 1, true},
      {"close box without a button", NoButton, InEdit, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
    auto* layout = new QVBoxLayout(form.get());
    auto* tree = new TTreeViewEx(form.get());
    tree->Items().Add(nullptr, QStringLiteral("node"));
    auto* edit = new QLineEdit(form.get());
    layout->addWidget(tree);
    layout->addWidget(edit);
    int clicks = 0;
    if (c.Button == KindCancel || c.Button == HiddenKindCancel) {
      auto* button = new TKindButton(form.get());
      button->SetKind(bkCancel);
      layout->addWidget(button);
      QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
      if (c.Button == HiddenKindCancel) button->hide();
    } else if (c.Button != NoButton) {
      auto* button = new QPushButton(QStringLiteral("Cancel"), form.get());
      layout->addWidget(button);
      TBaseForm* f = form.get();
      // The form pointer and the kind are copied into the handler, while clicks is shared with the
      // test so that it can be read after the dialog closes.
      QObject::connect(button, &QPushButton::clicked, [&, f, kind = c.Button] {
        ++clicks;
        if (kind == SetPlain) f->SetModalResult(mrCancel);
        if (kind == SetRejecting) f->reject();
      });
      // An ordinary button has to be named to the form; its caption "Cancel" gives it no role.
      form->SetCancelButton(button);
    }
    int result = -1;
    bool stayedOpen = false;
    RunModal([&] { result = form->exec(); },
             [&](QWidget* Dialog) {
               QWidget* focus = c.Focus == InTree ? static_cast<QWidget*>(tree) : edit;
               focus->setFocus();
               if (c.UseCloseBox) {
                 Dialog->close();
               } else {
                 // setFocus can pass the focus on to an inner widget, so the key is sent to the
                 // one that really has it. The chosen widget is the fallback when the application
                 // reports none.
                 QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Escape);
               }
               stayedOpen = Dialog->isVisible();
               // Ends exec for a dialog that stayed open with a result of its own, so mrNone below
               // stands for "not closed by the key".
               if (stayedOpen) form->done(mrNone);
             });
    EXPECT_EQ(clicks, c.Clicks);
    EXPECT_EQ(!stayedOpen, c.Closes);
    EXPECT_EQ(result, c.Closes ? mrCancel : mrNone);
  }
}

// Without exec there is no modal loop to end, so the result is kept and the window stays visible.
TEST_F(BaseFormTest, CtrlEnterOnANonModalFormOnlyStoresTheResult) {
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  auto* edit = new QLineEdit(form.get());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_TRUE(form->isVisible());
}

// The search goes through plain panels but stops at frames and other windows. Among the form's own
// buttons the one created first is wanted, wherever it is nested.
TEST_F(BaseFormTest, FindDefaultButtonTakesTheFormsOwnFirstInCreationOrder) {
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  EXPECT_EQ(form->FindDefaultButton(), nullptr) << "no button";

  auto* frame = TBaseFrame::Create<TBaseFrame>(form.get());
  auto* inFrame = new QPushButton(QStringLiteral("In frame"), frame);
  inFrame->setDefault(true);
  // A dialog with a parent is still a window of its own, so its buttons are not the form's
  // although they are below it in the object tree.
  auto* otherWindow = new QDialog(form.get());
  auto* inOtherWindow = new QPushButton(QStringLiteral("Other"), otherWindow);
  inOtherWindow->setDefault(true);
  auto* plain = new QPushButton(QStringLiteral("Plain"), form.get());
  EXPECT_EQ(form->FindDefaultButton(), nullptr) << "buttons of a frame or another window are theirs";
  Q_UNUSED(plain);

  auto* panel = new QWidget(form.get());
  // Made before the button placed directly on the form, so creation order and depth of nesting
  // would lead to different answers.
  auto* first = new QPushButton(QStringLiteral("First"), panel);
  auto* second = new QPushButton(QStringLiteral("Second"), form.get());
  second->setDefault(true);
  first->setDefault(true);
  EXPECT_EQ(form->FindDefaultButton(), first) << "the first created, inside a plain panel";
}

// The mouse moves only if the option is on, the form is modal and it has a default button; each of
// the last three rows takes away one of these.
TEST_F(BaseFormTest, ModalShowingSnapsTheMouseToTheDefaultButton) {
  const struct {
    bool Snap;
    bool Modal;
    bool WithDefault;
    bool Moves;
  } cases[] = {
      {true, true, true, true},
      {true, false, true, false},  // non-modal: never
      {false, true, true, false},
      {true, true, false, false},  // no default button
  };
  for (const auto& c : cases) {
    // The option is static and holds for all forms, so each row sets it before creating its form.
    TBaseForm::SetSnapToDefaultButton(c.Snap);
    std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
    form->resize(300, 200);
    auto* layout = new QVBoxLayout(form.get());
    // The stretch pushes the button to the lower end of the form, away from the start position of
    // the mouse.
    layout->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), form.get());
    ok->setDefault(c.WithDefault);
    layout->addWidget(ok);
    const QPoint start(3, 4);
    QCursor::setPos(start);
    // Makes sure the platform lets the test move the mouse, without which the rows expecting no
    // move would prove nothing.
    ASSERT_EQ(QCursor::pos(), start);
    QPoint atShow;
    QPoint buttonCentre;
    if (c.Modal) {
      RunModal([&] { form->exec(); },
               [&](QWidget*) {
                 // Both positions are read while the dialog is open, when the button has its final
                 // place; reject then lets exec return.
                 atShow = QCursor::pos();
                 buttonCentre = ok->mapToGlobal(ok->rect().center());
                 form->reject();
               });
    } else {
      form->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
      atShow = QCursor::pos();
      buttonCentre = ok->mapToGlobal(ok->rect().center());
    }
    if (c.Moves) {
      EXPECT_EQ(atShow, buttonCentre);
      // Rules out that the button's centre happened to be the start position.
      EXPECT_NE(atShow, start);
    } else {
      EXPECT_EQ(atShow, start) << c.Snap << c.Modal << c.WithDefault;
    }
  }
}

// The form keeps its offset from its screen's origin. (2000, 100) on a screen starting at (1920,
// 0) is offset by (80, 100), and (-1500, 300) on one starting at (-1600, 200) by (100, 100); that
// offset is added to the main screen's origin. The screen sizes play no part, as the second row
// shows.
TEST(FollowMainFormPosTest, MovesByTheDifferenceOfTheScreensOrigins) {
  const struct {
    QPoint Form;
    QRect FormScreen;
    QRect MainScreen;
    QPoint Expected;
  } cases[] = {
      {{2000, 100}, {1920, 0, 1920, 1080}, {0, 0, 1920, 1080}, {80, 100}},
      {{100, 50}, {0, 0, 1920, 1080}, {1920, 0, 2560, 1440}, {2020, 50}},
      {{-1500, 300}, {-1600, 200, 1600, 900}, {0, 0, 1920, 1080}, {100, 100}},
      {{500, 400}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {500, 400}},  // the same screen: stays
  };
  for (const auto& c : cases) EXPECT_EQ(TBaseForm::FollowMainFormPos(c.Form, c.FormScreen, c.MainScreen), c.Expected);
}

TEST_F(BaseFormTest, AFormOnTheMainWindowsScreenStays) {
  // The option is on, so the form stays because the two screens are the same and not because
  // following is disabled.
  TBaseForm::SetFormsFollowIDE(true);
  QWidget mainWindow;
  mainWindow.setGeometry(10, 10, 200, 100);
  mainWindow.show();
  Application().SetMainForm(&mainWindow);
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  form->setGeometry(321, 123, 250, 150);
  const QRect before = form->geometry();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(form->geometry(), before);
}

TEST_F(BaseFormTest, AScreenChangeRecalculatesTheToolbars) {
  std::unique_ptr<TCountingForm> form(TBaseForm::Create<TCountingForm>());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(form->RecalcCalls, 0);
  // Qt sends this event to a widget whose screen has changed. Sending it by hand covers the
  // reaction on a platform with a single screen.
  QEvent screenChange(QEvent::ScreenChangeInternal);
  QCoreApplication::sendEvent(form.get(), &screenChange);
  EXPECT_EQ(form->RecalcCalls, 1);
}

// Without a provider the form can still copy a list it is handed, but it has nothing to load or
// name images from, so the other calls answer with null, an empty name or -1.
TEST_F(BaseFormTest, ImagesWithoutAProvider) {
  ASSERT_EQ(TBaseForm::ImageProvider(), nullptr);
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  TVirtualImageList source(nullptr, 16, 16);
  source.AddNamed(QStringLiteral("Add Class"), TPlaceholderImages::Icon(QStringLiteral("Add Class")));
  // The source is 16 wide and 24 is requested, so the width tells the copy from the original,
  // while count and name must carry over.
  TCustomImageList* copy = form->CloneImageList(24, &source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), form.get()) << "owned by the form";
  EXPECT_EQ(copy->Width(), 24) << "the form's copy is resized";
  EXPECT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->GetName(0), QStringLiteral("Add Class"));
  EXPECT_EQ(form->CloneImageList(24, nullptr), nullptr);
  EXPECT_EQ(form->GetImageList(16), nullptr);
  EXPECT_EQ(form->GetImageList(16, form.get()), nullptr);
  EXPECT_EQ(form->GetImageName(2), QString());
  EXPECT_EQ(form->LoadImage(&source, QStringLiteral("Add Class")), -1) << "the form always asks the provider";
  EXPECT_EQ(form->LoadImage(&source, 2), -1);
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// Runs on an offscreen platform of two screens (tests/data/controls/two-screens.json, see
// tests/CMakeLists.txt); skipped on one screen.
class TwoScreensTest : public ThemingFixture {
protected:
  void SetUp() override {
    ThemingFixture::SetUp();
    if (QGuiApplication::screens().size() < 2) {
      // Turns the skip into a failure when the run was meant to have two screens, so a wrong setup
      // can't pass unnoticed. Either way the test body doesn't run.
      if (qEnvironmentVariableIsSet("KYX_EXPECT_TWO_SCREENS")) FAIL() << "the platform was to have two screens";
      GTEST_SKIP() << "one screen only";
    }
    Main = QGuiApplication::screens().at(0);
    Side = QGuiApplication::screens().at(1);
  }
  // Puts a window on Screen at Pos (before it is shown).
  static void Place(QWidget* Window, QScreen* Screen, QPoint Pos) {
    // Screen and position are set before showing. Pos is in global coordinates, so callers start
    // from the screen's own origin.
    Window->setScreen(Screen);
    Window->move(Pos);
  }
  QScreen* Main = nullptr;
  QScreen* Side = nullptr;
};

// Covers on real windows what FollowMainFormPos computes, with the form and the main window on
// either screen and with the option off.
TEST_F(TwoScreensTest, AFormOnAnotherScreenMovesToTheMainWindowsScreen) {
  const struct {
    bool Follow;
    bool MainOnSide;
    bool FormOnSide;
    bool Moves;
  } cases[] = {
      {true, false, true, true},    // form on the side screen, main window on the main one
      {true, true, false, true},    // and the other way round
      {true, true, true, false},    // the same screen: stays
      {false, false, true, false},  // the option off
  };
  for (const auto& c : cases) {
    TBaseForm::SetFormsFollowIDE(c.Follow);
    QWidget mainWindow;
    mainWindow.resize(300, 200);
    QScreen* mainScreen = c.MainOnSide ? Side : Main;
    Place(&mainWindow, mainScreen, mainScreen->geometry().topLeft() + QPoint(40, 40));
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Confirms that the platform put the main window where it was asked to, since the expected
    // position rests on it.
    ASSERT_EQ(mainWindow.screen(), mainScreen);
    Application().SetMainForm(&mainWindow);

    std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
    form->resize(250, 150);
    QScreen* formScreen = c.FormOnSide ? Side : Main;
    // An offset of (70, 30) from the form's screen. If the form moves, it has to show the same
    // offset on the main window's screen.
    const QPoint start = formScreen->geometry().topLeft() + QPoint(70, 30);
    Place(form.get(), formScreen, start);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QPoint expected =
        c.Moves ? start + mainScreen->geometry().topLeft() - formScreen->geometry().topLeft() : start;
    EXPECT_EQ(form->pos(), expected) << c.Follow << c.MainOnSide << c.FormOnSide;
    EXPECT_EQ(form->size(), QSize(250, 150)) << "the size stays";
    // The main window is destroyed at the end of this pass, so the application must drop its
    // pointer first.
    Application().SetMainForm(nullptr);
  }
}

TEST_F(TwoScreensTest, MovingToAnotherScreenRescales) {
  std::unique_ptr<TCountingForm> form(TBaseForm::Create<TCountingForm>());
  auto* frame = TBaseFrame::Create<TBaseFrame>(form.get());
  Q_UNUSED(frame);
  Place(form.get(), Main, {50, 50});
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Taken after showing, so only calls caused by the change of screen are counted.
  const int before = form->RecalcCalls;
  // The window handle exists only once the form has been shown. Moving it makes Qt itself report
  // the new screen, where the earlier test sent the event by hand.
  form->windowHandle()->setScreen(Side);
  // One change gives exactly one recalculation of the form, although it also holds a frame.
  EXPECT_EQ(form->RecalcCalls, before + 1);
}

}  // namespace
}  // namespace kyx::test
