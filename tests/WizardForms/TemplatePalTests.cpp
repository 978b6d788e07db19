// The class templates' menus and registration: the menu model of the registered templates
// (pages, captions, languages, the single page), what choosing an item does, the pop-up offered
// on the message bus, the repository's questions, the images of the templates, the menu as a
// QMenu with its pictures, and the registration dialog.
#include "WizardForms/TemplatePal.h"
#include "WizardFormsTestSupport.h"

#include "Common/Kyx.TemplateImages.h"
#include "Controls/KindBtns.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/TextHost/Scripting.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"
#include "WizardForms/CreateTemplateFrm.h"
#include "Wizards/CTemplateReg.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest/QTest>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace kyx::test {
namespace {

// The images data module's part, over a list of its own: a default picture, and each loaded file
// recorded.
class TFakeTemplateImages : public IKyxTemplateImageSource {
public:
  // The default picture goes into the list first, so it gets index 0, the constant
  // DefaultTemplateImageIndex returns. Pictures loaded later get higher indexes, so an index above
  // 0 means a picture of the template's own.
  TFakeTemplateImages() : FList(nullptr, 16, 16) { FList.AddNamed(QStringLiteral("DEFAULT_TEMPLATE_IMAGE"), Tile(Qt::gray)); }
  TCustomImageList* GetTemplateImages() override { return &FList; }
  int TemplateImageIndex(const QString& Name) const override { return FList.IndexOfName(Name); }
  int DefaultTemplateImageIndex() const override { return 0; }
  // Keeps the plain file name in Loaded before adding the picture under Name, so
  // TemplateImageIndex finds that name from then on. A second load of the same file would show as
  // a second entry in Loaded.
  void LoadTemplateImage(const QString& Name, const QString& FileName) override {
    Loaded << QFileInfo(FileName).fileName();
    FList.AddNamed(Name, QIcon(FileName));
  }
  // A QPixmap needs the GUI application to exist. The constructor calls this while the fixture's
  // Images member is built, so the application has to be up before the fixture is.
  static QIcon Tile(const QColor& Color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Color);
    return QIcon(pixmap);
  }

  QStringList Loaded;

private:
  // Lent out by address through GetTemplateImages and still owned here, so the pointer is good
  // only as long as this object lives.
  TVirtualImageList FList;
};

// The answer of an information box whose text holds TextPart.
TScriptedAnswer InfoAnswer(const QString& TextPart, TModalResult Result) {
  TScriptedAnswer answer;
  answer.TextPart = TextPart;
  answer.Kind = mtInformation;
  answer.Result = Result;
  return answer;
}

// A 16 by 16 picture of one colour with a dark frame.
void WritePng(const QString& FileName, const QColor& Color) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Color);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  // With the one pixel pen drawRect covers one pixel more than the given width and height, so 15
  // reaches from pixel 0 to pixel 15, the edge of the 16 pixel image.
  painter.drawRect(0, 0, 15, 15);
  // Painting has to end before the image is saved.
  painter.end();
  // A fatal assertion returns from this helper only; the calling test goes on and fails later
  // where it needs the picture.
  ASSERT_TRUE(image.save(FileName, "PNG"));
}

// Every test starts without registered templates, with the fake picture source and with repository
// handlers that note their calls instead of applying or opening a template. TearDown takes the
// global hooks out again, because they point into the fixture.
class TemplatePalTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    // Values left under the registry key by an earlier run would turn up as extra menu items, so
    // the key is emptied before the test as well as after it.
    ClearTemplates();
    SetTemplateImageSource(&Images);
    InitializeTemplatePal();
    // The handlers note the verb and the plain file name, such as "apply Singleton.pas", so the
    // expected lists do not depend on the temporary folder. They hold the fixture's address and
    // must not be called once it is gone.
    ClassTemplateRepository()->OnApplyTemplate = [this](const QString& F) { Calls << "apply " + QFileInfo(F).fileName(); };
    ClassTemplateRepository()->OnOpenTemplate = [this](const QString& F) { Calls << "open " + QFileInfo(F).fileName(); };
  }
  void TearDown() override {
    FinalizeTemplatePal();
    FinalizeCodeTemplateRegistry();
    // The source is the fixture's own member, so the global pointer has to be cleared before the
    // fixture is destroyed.
    SetTemplateImageSource(nullptr);
    // Tests put in lambdas that refer to their local variables, which are gone by now. A procedure
    // that just runs the dialog takes their place.
    CreateTemplateDialogProc = [](TCreateTemplateDialog& Dialog) { return Dialog.Execute(); };
    ClearTemplates();
    ModuleEditorTest::TearDown();
  }
  // Removes the whole key and with it all registrations. A test also calls it in its middle to go
  // on with an empty registry.
  static void ClearTemplates() {
    TRegistry reg;
    reg.DeleteKey(TCodeTemplateRegistry::RegPath());
  }
  // Writes the value's text directly, past the registry class, so a test can set up data in any
  // form: file and page parted by a comma, a quoted path, the file alone or nothing at all.
  // OpenKey is told to create the key, since ClearTemplates has deleted it.
  static void WriteRaw(const QString& Name, const QString& Data) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TCodeTemplateRegistry::RegPath(), true));
    reg.WriteString(Name, Data);
  }
  static QStringList Captions(const std::vector<TClassTemplateItem>& Items) {
    QStringList captions;
    for (const TClassTemplateItem& item : Items) captions << item.Caption();
    return captions;
  }
  // The menu as text: pages as "Page: item, item", templates of the root after them.
  static QStringList Outline(const QMenu& Menu) {
    QStringList lines;
    // Goes one level deep, which is all the template menus have. A page with two templates becomes
    // one line such as "Patterns: Apply Singleton template, Apply Observer template".
    for (QAction* action : Menu.actions()) {
      if (QMenu* sub = action->menu()) {
        QStringList items;
        for (QAction* item : sub->actions()) items << item->text();
        lines << action->text() + ": " + items.join(", ");
      } else {
        lines << action->text();
      }
    }
    return lines;
  }

  TempDir Dir;
  TFakeTemplateImages Images;
  // The calls of the repository's handlers in order; a test that passes a callback of its own
  // finds nothing added here.
  QStringList Calls;
};

TEST_F(TemplatePalTest, TheMenuModelGroupsTheTemplatesByPage) {
  WriteRaw(QStringLiteral("Singleton"), QStringLiteral("/t/Singleton.pas,Wizards"));
  // A name of blanks only makes the caption fall back on the file's base name, here "Nameless".
  // The quotes hold the path with its space together and are no longer part of FileName.
  WriteRaw(QStringLiteral("   "), QStringLiteral("\"/t/My Templates/Nameless.pas\",Wizards"));
  WriteRaw(QStringLiteral("Plain"), QStringLiteral("/t/Plain.pas"));
  // The extension decides whether a template fits the language: a .txt file gives no item in the
  // Pascal menu, though its page is the same as Singleton's.
  WriteRaw(QStringLiteral("Text"), QStringLiteral("/t/Foo.txt,Wizards"));
  // Neither the case of the extension nor that of the page matters. The item joins the page
  // already there, which keeps the spelling met first, "Wizards".
  WriteRaw(QStringLiteral("Upper"), QStringLiteral("/t/Foo.PAS,wizards"));
  // A value without data names no file and is left out.
  WriteRaw(QStringLiteral("Broken"), QString());

  const TClassTemplateMenu menu = TTemplatePopupBuilder(nullptr, ctmApply, lanPascal).BuildModel();
  // Fatal, because the lines below index both pages and would read past the end if one were
  // missing.
  ASSERT_EQ(menu.Pages.size(), 2u);
  EXPECT_TRUE(menu.Items.empty());
  EXPECT_EQ(menu.Pages[0].Caption, QStringLiteral("Wizards"));
  EXPECT_EQ(Captions(menu.Pages[0].Items),
            (QStringList{"Apply Singleton template", "Apply Nameless template", "Apply Upper template"}));
  // Plain was registered without a page and is grouped under "Templates". Its page comes second
  // because Singleton's page was met first.
  EXPECT_EQ(menu.Pages[1].Caption, QStringLiteral("Templates"));
  EXPECT_EQ(Captions(menu.Pages[1].Items), QStringList{"Apply Plain template"});
  EXPECT_EQ(menu.Pages[0].Items[1].FileName(), QStringLiteral("/t/My Templates/Nameless.pas"));

  // Undefined counts as Object Pascal.
  EXPECT_EQ(TTemplatePopupBuilder(nullptr, ctmApply, lanUndefined).BuildModel().Pages.size(), 2u);
}

TEST_F(TemplatePalTest, TemplatesOfOnePageAreListedWithoutThePageLevel) {
  // With nothing registered the model is empty, neither pages nor items.
  EXPECT_TRUE(TTemplatePopupBuilder(nullptr, ctmOpen, lanPascal).BuildModel().IsEmpty());
  WriteRaw(QStringLiteral("Singleton"), QStringLiteral("/t/Singleton.pas,Wizards"));
  // The page differs from Singleton's in case only, so the two count as one page. With a single
  // page its items move to the root and Pages stays empty.
  WriteRaw(QStringLiteral("Observer"), QStringLiteral("/t/Observer.pas,WIZARDS"));
  const TClassTemplateMenu open = TTemplatePopupBuilder(nullptr, ctmOpen, lanPascal).BuildModel();
  EXPECT_TRUE(open.Pages.empty());
  EXPECT_EQ(Captions(open.Items), (QStringList{"Open Singleton template", "Open Observer template"}));
  const TClassTemplateMenu unregister = TTemplatePopupBuilder(nullptr, ctmUnregister, lanPascal).BuildModel();
  EXPECT_EQ(Captions(unregister.Items), (QStringList{"Unregister Singleton template", "Unregister Observer template"}));
}

TEST_F(TemplatePalTest, ChoosingAnItemActsByItsMode) {
  WriteRaw(QStringLiteral("Singleton"), QStringLiteral("/t/Singleton.pas,Wizards"));
  WriteRaw(QStringLiteral("Observer"), QStringLiteral("/t/Observer.pas,Wizards"));

  // The builder and the model are temporaries that live to the end of the full expression, so the
  // item is still there while Click runs.
  TTemplatePopupBuilder(nullptr, ctmApply, lanPascal).BuildModel().Items[0].Click();
  TTemplatePopupBuilder(nullptr, ctmOpen, lanPascal).BuildModel().Items[1].Click();
  QStringList own;
  // A callback given to BuildModel takes the place of the repository's handler. It gets the full
  // path, and Calls keeps just the two entries of the clicks before.
  TTemplatePopupBuilder(nullptr, ctmApply, lanPascal).BuildModel([&own](const QString& F) { own << F; }).Items[1].Click();
  EXPECT_EQ(Calls, (QStringList{"apply Singleton.pas", "open Observer.pas"}));
  EXPECT_EQ(own, QStringList{"/t/Observer.pas"});

  // Unregistering acts on the registry itself: item 0 is Singleton, and only its value goes.
  TTemplatePopupBuilder(nullptr, ctmUnregister, lanPascal).BuildModel().Items[0].Click();
  EXPECT_FALSE(CodeTemplateRegistry().CodeTemplateExists(QStringLiteral("Singleton")));
  EXPECT_TRUE(CodeTemplateRegistry().CodeTemplateExists(QStringLiteral("Observer")));
  // Registrations take effect at once.
  EXPECT_EQ(Captions(TTemplatePopupBuilder(nullptr, ctmApply, lanPascal).BuildModel().Items),
            QStringList{"Apply Observer template"});
}

// Runs Show, which opens a pop-up menu, and once it shows records its captions (a page as
// "Page: item, item") and chooses the item Path leads to with the keys (an empty path: Escape).
// True when a menu showed.
bool DrivePopup(const std::function<void()>& Show, const QStringList& Path, QStringList& Captions) {
  // Show is expected to block in the menu's own event loop, so the work is done in a timer
  // callback which that loop delivers. If Show returns without running a loop, the timer never
  // fires and the result stays false.
  bool driven = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      // After five seconds the polling gives up. That does not end Show, it only stops looking for
      // a menu.
      if (clock.elapsed() > 5000) poll.stop();
      return;
    }
    // Stopped before any key is sent: the keys and the closing can run events, and a further tick
    // would record the captions twice.
    poll.stop();
    driven = true;
    for (QAction* action : menu->actions()) {
      QStringList items;
      if (QMenu* sub = action->menu())
        for (QAction* item : sub->actions()) items << item->text();
      // An action without submenu, or with an empty one, is recorded by its text alone.
      Captions << (items.isEmpty() ? action->text() : action->text() + ": " + items.join(", "));
    }
    // Walks down Path one caption per level. For {"Wizards", "Apply Singleton template"} the page
    // is found in the root and opened, level becomes its submenu, and the second caption is looked
    // up there.
    QMenu* level = menu;
    for (const QString& caption : Path) {
      QAction* found = nullptr;
      for (QAction* action : level->actions())
        if (action->text() == caption) found = action;
      // A caption that is not found ends the walk. The menus are still closed below, so Show
      // returns and the caller sees that nothing was chosen.
      if (!found) break;
      // A key acts on the active item, so the item is made active first. Right then opens a
      // submenu and Return chooses a template.
      level->setActiveAction(found);
      if (QMenu* sub = found->menu()) {
        QTest::keyClick(level, Qt::Key_Right);
        level = sub;
      } else {
        QTest::keyClick(level, Qt::Key_Return);
      }
    }
    // Whatever pop-up is left after the keys is closed in the loop below, since Show returns only
    // when its menu is gone.
    if (Path.isEmpty()) QTest::keyClick(menu, Qt::Key_Escape);
    while (QWidget* open = QApplication::activePopupWidget()) open->close();
  });
  // Has to start before Show, which does not come back until the menu is closed.
  poll.start();
  Show();
  poll.stop();
  return driven;
}

TEST_F(TemplatePalTest, ThePopupAppliesTheChosenTemplateAfterItClosed) {
  WriteRaw(QStringLiteral("Singleton"), QStringLiteral("/t/Singleton.pas,Wizards"));
  WriteRaw(QStringLiteral("Plain"), QStringLiteral("/t/Plain.pas"));
  QStringList applied;
  QStringList captions;
  ASSERT_TRUE(DrivePopup([&] {
    // Two pages are registered, so the menu has its page level and the path starts with the page's
    // caption.
    ClassTemplateRepository()->ShowClassTemplatePopup(lanPascal, QPoint(10, 20), [&](const QString& F) {
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu is closed";
      applied << F;
    });
  }, {"Wizards", "Apply Singleton template"}, captions));
  EXPECT_EQ(applied, QStringList{"/t/Singleton.pas"});
  EXPECT_EQ(captions, (QStringList{"Wizards: Apply Singleton template", "Templates: Apply Plain template"}));

  // Dismissed: nothing applied.
  captions.clear();
  // No callback is passed here, so a choice would go to the repository's handler and show up in
  // Calls.
  ASSERT_TRUE(DrivePopup([&] { ClassTemplateRepository()->ShowClassTemplatePopup(lanPascal, QPoint(10, 20)); }, {},
                         captions));
  EXPECT_TRUE(Calls.isEmpty());

  // An error of the chosen template reaches the caller.
  EXPECT_THROW(DrivePopup([&] {
    // Exceptions must not pass through Qt's event handling. This one can travel through
    // ShowClassTemplatePopup and DrivePopup because the callback runs after the menu's loop has
    // ended.
    ClassTemplateRepository()->ShowClassTemplatePopup(lanPascal, QPoint(10, 20), [](const QString&) {
      throw EKyxException(QStringLiteral("cannot apply"));
    });
  }, {"Templates", "Apply Plain template"}, captions), EKyxException);

  // No template fits: no menu (one that showed would be dismissed).
  ClearTemplates();
  // The registry is not empty, but its one template is a text file, which the Pascal menu leaves
  // out.
  WriteRaw(QStringLiteral("Text"), QStringLiteral("/t/Foo.txt"));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(DrivePopup([&] { ClassTemplateRepository()->ShowClassTemplatePopup(lanPascal, QPoint(10, 20)); }, {},
                          captions));
  EXPECT_LT(clock.elapsed(), 1000) << "it returned at once";
}

TEST_F(TemplatePalTest, TheRepositoryAsksTheRegistrysQuestionsOnTheBus) {
  const QString file = Dir.Write(QStringLiteral("Singleton.pas"), "unit Singleton;");
  // Stores the entry directly, without a question, so the name is taken when RegisterCodeTemplate
  // comes to it.
  CodeTemplateRegistry().AddCodeTemplateToReg(QStringLiteral("old.pas"), QStringLiteral("Singleton"), QString());
  Answerer().Answer(InfoAnswer(QStringLiteral("already exists"), mrCancel));
  // Cancelling the question leaves by EAbort, and the checks below show that the old file name is
  // still stored.
  EXPECT_THROW(CodeTemplateRegistry().RegisterCodeTemplate(file, QStringLiteral("Singleton"), QString()), EAbort);
  QString fileName, page;
  ASSERT_TRUE(CodeTemplateRegistry().GetCodeTemplateData(QStringLiteral("Singleton"), fileName, page));
  EXPECT_EQ(fileName, QStringLiteral("old.pas"));

  // Two boxes come up this time, so two answers are queued in their order: first leave to replace
  // the entry, then the notice of success. No pending answer at the end means both were shown.
  Answerer().Answer(InfoAnswer(QStringLiteral("already exists"), mrOk));
  Answerer().Answer(InfoAnswer(QStringLiteral("has been added"), mrOk));
  CodeTemplateRegistry().RegisterCodeTemplate(file, QStringLiteral("Singleton"), QString());
  ASSERT_TRUE(CodeTemplateRegistry().GetCodeTemplateData(QStringLiteral("Singleton"), fileName, page));
  EXPECT_EQ(fileName, file);
  EXPECT_EQ(Answerer().PendingAnswers(), 0);

  // TearDown calls this again, so the shut-down has to bear being run twice.
  FinalizeTemplatePal();
  EXPECT_FALSE(CodeTemplateRegistry().OnInteract()) << "the shut-down clears the handler";
}

TEST_F(TemplatePalTest, ATemplatesImageIsItsPngAndTheSizesBesideIt) {
  // The picture is looked for beside the template under the same base name: Observer.pas leads to
  // Observer.png.
  const QString pas = Dir.Write(QStringLiteral("Observer.pas"), "unit Observer;");
  WritePng(Dir.File(QStringLiteral("Observer.png")), Qt::red);
  WritePng(Dir.File(QStringLiteral("Observer32.png")), Qt::red);
  // A picture of another name in the same folder, which must not be loaded for Observer.
  WritePng(Dir.File(QStringLiteral("Other.png")), Qt::blue);
  const int index = TemplateImages().ImageIndex(pas);
  // Index 0 is the default picture, so a greater one shows that the template's own was found.
  EXPECT_GT(index, 0);
  EXPECT_EQ(Images.Loaded, QStringList{"Observer.png"}) << "the data module adds the further sizes itself";
  EXPECT_EQ(TemplateImages().ImageIndex(pas), index) << "loaded once";
  EXPECT_EQ(Images.Loaded.size(), 1);
  // Dir.File only gives a path and writes nothing, so there is no picture of this name and the
  // default index comes back.
  EXPECT_EQ(TemplateImages().ImageIndex(Dir.File(QStringLiteral("NoPicture.pas"))), 0) << "the default picture";
  EXPECT_FALSE(TemplateImages().Icon(index).isNull());
  // Without a source there are no pictures at all: the index is -1, not the default's 0, and the
  // list is null.
  SetTemplateImageSource(nullptr);
  EXPECT_EQ(TemplateImages().ImageIndex(pas), -1);
  EXPECT_EQ(TemplateImages().Images(), nullptr);
}

TEST_F(TemplatePalTest, TheMenuAsQMenuWithImages) {
  const QColor colours[] = {QColor(220, 60, 60), QColor(60, 160, 60), QColor(60, 90, 220)};
  const char* names[] = {"Singleton", "Observer", "Counter"};
  // The first two templates go to the page "Patterns" and the third to none, which gives the menu
  // two pages.
  for (int i = 0; i < 3; ++i) {
    const QString pas = Dir.Write(QString::fromLatin1(names[i]) + ".pas", "unit X;");
    WritePng(Dir.File(QString::fromLatin1(names[i]) + ".png"), colours[i]);
    CodeTemplateRegistry().AddCodeTemplateToReg(pas, QString::fromLatin1(names[i]), i < 2 ? "Patterns" : "");
  }
  // Has no picture beside it. Its item must still carry an icon, the default one.
  CodeTemplateRegistry().AddCodeTemplateToReg(Dir.File("Bare.pas"), "Bare", "Patterns");

  QMenu root;
  // An entry already in the menu; the outline below shows that building the menu clears it first.
  root.addAction(QStringLiteral("stale"));
  ClassTemplateRepository()->BuildClassTemplateMenu(&root, ctmApply, lanPascal);
  EXPECT_EQ(Outline(root), (QStringList{"Patterns: Apply Singleton template, Apply Observer template, Apply Bare template",
                                        "Templates: Apply Counter template"}));
  QMenu* patterns = root.actions()[0]->menu();
  ASSERT_NE(patterns, nullptr);
  for (QAction* action : patterns->actions()) {
    EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    EXPECT_EQ(action->toolTip(), action->text());
  }
  patterns->actions()[1]->trigger();
  EXPECT_EQ(Calls, QStringList{"apply Observer.pas"});

  // The own pop-up, shown as the user sees it.
  TTemplatePopupBuilder builder(nullptr, ctmApply, lanPascal);
  QMenu* popup = builder.Build();
  ASSERT_EQ(popup, builder.Popup());
  // Unlike exec, popup returns at once, so the test can go on and take pictures of the open menu.
  popup->popup(QPoint(40, 40));
  QMenu* sub = popup->actions()[0]->menu();
  popup->setActiveAction(popup->actions()[0]);
  // The submenu is opened by hand at the right edge of the pop-up.
  sub->popup(popup->mapToGlobal(QPoint(popup->width(), 0)));
  QApplication::processEvents();
  // Room for both menus side by side with a margin of 4 pixels around them. With widths of 150 and
  // 200 the sheet is 358 wide, and the submenu is drawn at 154 and ends at 354.
  QPixmap sheet(popup->width() + sub->width() + 8, std::max(popup->height(), sub->height()) + 8);
  sheet.fill(Qt::white);
  {
    // The block ends the painter before the sheet is saved.
    QPainter painter(&sheet);
    painter.drawPixmap(4, 4, popup->grab());
    painter.drawPixmap(4 + popup->width(), 4, sub->grab());
  }
  EXPECT_FALSE(SaveScreenshot(sheet, QStringLiteral("TTemplatePopupBuilder-menu")).isEmpty());
  sub->close();
  popup->close();

  // The unregister menu removes the value it names.
  ClassTemplateRepository()->BuildClassTemplateMenu(&root, ctmUnregister, lanPascal);
  // Page 1 is "Templates", whose only item is Counter.
  root.actions()[1]->menu()->actions()[0]->trigger();
  EXPECT_FALSE(CodeTemplateRegistry().CodeTemplateExists(QStringLiteral("Counter")));
  // Only "Patterns" is left after that, so the rebuilt menu drops the page level and lists its
  // three items in the root.
  ClassTemplateRepository()->BuildClassTemplateMenu(&root, ctmUnregister, lanPascal);
  EXPECT_EQ(Outline(root), (QStringList{"Unregister Singleton template", "Unregister Observer template",
                                        "Unregister Bare template"}));
}

// --- the registration dialog ------------------------------------------------------------------

TEST_F(TemplatePalTest, TheRegistrationDialogRegistersTheChosenFile) {
  CodeTemplateRegistry().AddCodeTemplateToReg("/t/Singleton.pas", "Singleton", "Patterns");
  // Registered without a page, so it adds nothing to the list of pages the form offers.
  CodeTemplateRegistry().AddCodeTemplateToReg("/t/Plain.pas", "Plain", "");
  CodeTemplateRegistry().AddCodeTemplateToReg("/t/Observer.pas", "Observer", "Collections");
  const QString file = Dir.Write(QStringLiteral("TList.pas"), "unit TList;");
  // Queued beforehand, because the notice comes up while RegisterClassTemplate is still running.
  Answerer().Answer(InfoAnswer(QStringLiteral("has been added"), mrOk));
  bool drove = false;
  CreateTemplateDialogProc = [&](TCreateTemplateDialog& Dialog) {
    bool accepted = false;
    // Execute blocks until the dialog closes, so the second function does the user's part
    // meanwhile. It has to end with a click that closes the dialog.
    drove = RunModal([&] { accepted = Dialog.Execute(); },
                     [&](QWidget* Shown) {
                       ASSERT_EQ(Shown, &Dialog);
                       EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Class Template"));
                       TCreateTemplateForm* form = Dialog.TemplateForm();
                       // The pages come in the order of their registration, not sorted.
                       EXPECT_EQ(form->Pages(), (QStringList{"Patterns", "Collections"}));
                       EXPECT_EQ(form->PalettePage(), QStringLiteral("Templates"));
                       EXPECT_TRUE(form->Install());
                       // Stands for a choice in the file dialog; the template's name is taken from
                       // the file, "TList" from TList.pas.
                       Dialog.FileChosen(file);
                       EXPECT_EQ(form->TemplateName(), QStringLiteral("TList"));
                       // The blanks around the page must not reach the registry, or the template
                       // would land on a page other than the existing "Collections".
                       form->PageCombo()->setEditText(QStringLiteral(" Collections "));
                       SaveScreenshot(&Dialog, QStringLiteral("TCreateTemplateDialog"));
                       Dialog.OKBtn()->click();
                     });
    return accepted;
  };
  ClassTemplateRepository()->RegisterClassTemplate(lanPascal);
  EXPECT_TRUE(drove);
  QString fileName, page;
  ASSERT_TRUE(CodeTemplateRegistry().GetCodeTemplateData(QStringLiteral("TList"), fileName, page));
  EXPECT_EQ(fileName, file);
  EXPECT_EQ(page, QStringLiteral("Collections"));
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
}

TEST_F(TemplatePalTest, CancelOrNotAddingToThePaletteRegistersNothing) {
  const QString file = Dir.Write(QStringLiteral("TList.pas"), "unit TList;");
  // The first pass leaves the dialog with Cancel, the second with OK but with the palette box
  // unchecked. No answer is queued, as no message is expected in either.
  for (const bool cancel : {true, false}) {
    CreateTemplateDialogProc = [&](TCreateTemplateDialog& Dialog) {
      bool accepted = false;
      EXPECT_TRUE(RunModal([&] { accepted = Dialog.Execute(); },
                           [&](QWidget*) {
                             Dialog.FileChosen(file);
                             Dialog.TemplateForm()->InstallCheck()->setChecked(false);
                             (cancel ? Dialog.CancelBtn() : Dialog.OKBtn())->click();
                           }));
      return accepted;
    };
    ClassTemplateRepository()->RegisterClassTemplate(lanPascal);
    TStringList names;
    CodeTemplateRegistry().GetRegisteredCodeTemplates(names);
    EXPECT_EQ(names.Count(), 0) << (cancel ? "cancelled" : "not added");
  }
}

TEST_F(TemplatePalTest, TheDialogsFileLineAndFileDialog) {
  TCreateTemplateDialog dialog;
  EXPECT_TRUE(dialog.Install());
  EXPECT_EQ(dialog.PalettePage(), QStringLiteral("Templates"));
  EXPECT_EQ(dialog.Language(), lanPascal);
  dialog.SetFileName(QStringLiteral("/t/Notes.txt"));
  EXPECT_EQ(dialog.FileName(), QString()) << "another extension is cleared";
  // The extension is compared without regard to case, and the name keeps its spelling.
  dialog.SetFileName(QStringLiteral("/t/Unit.PAS"));
  EXPECT_EQ(dialog.FileName(), QStringLiteral("/t/Unit.PAS"));

  dialog.SetInitialDir(Dir.Path());
  QFileDialog files;
  dialog.PrepareFileDialog(files);
  EXPECT_EQ(files.nameFilters(),
            (QStringList{"Pascal Source files (*.pas)", "Interface files (*.int)", "All files (*.*)"}));
  EXPECT_EQ(files.defaultSuffix(), QStringLiteral("pas"));
  // Both sides are made canonical, since a temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(QDir(files.directory()).canonicalPath(), QDir(Dir.Path()).canonicalPath());

  // OK wants a file in an existing folder; a name without extension gets ".pas".
  TCapturedErrors errors;
  bool accepted = true;
  EXPECT_TRUE(RunModal([&] { accepted = dialog.Execute(); },
                       [&](QWidget*) {
                         // The folder does not exist, so OK reports one error and leaves the
                         // dialog open.
                         dialog.FileEdit()->setText(Dir.Path() + QStringLiteral("/missing/folder/T.pas"));
                         dialog.OKBtn()->click();
                         EXPECT_TRUE(dialog.isVisible());
                         EXPECT_EQ(errors.Take().size(), 1);
                         // Only the folder has to exist, not the file: "Fresh" is accepted
                         // although nothing of that name was written, and comes back as
                         // "Fresh.pas".
                         dialog.FileEdit()->setText(Dir.Path() + QStringLiteral("/Fresh"));
                         dialog.OKBtn()->click();
                       }));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dialog.FileName(), Dir.Path() + QStringLiteral("/Fresh.pas"));
}

}  // namespace
}  // namespace kyx::test
