// The dialog presets: the presets file in the shared data folder (made from the built-in
// default, read, refused, rewritten by "Create preset..."), the menu a presets button drops
// down and what its items do.
#include "IDEExplorer/Editors/DlgPresetStores.h"

#include "Editing/TextHost/Scripting.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "World/Dictionaries.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"
#include "support/ExceptionMessages.h"
#include "support/ShellOpenRecorder.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace dlgpresets {

// The tests run TDialogPresetHandler against a real presets file and judge it by what it leaves
// behind. SetUp removes the file and makes a recording target. RunMenu then passes that target to
// Execute, and a timer works the menu while it is open. Afterwards a test reads the target's
// Applied list, the bytes of the file or the answerer's messages. An answer for the name prompt
// has to be queued before RunMenu, because the prompt comes up during that call. This constant is
// compared byte for byte, so its tabs and CRLF line ends count.
const QByteArray DefaultPresets =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
    "<!DOCTYPE kv-dialog-presets>\r\n"
    "<presets>\r\n"
    "\t<preset-target type=\"method-dialog\" language=\"pascal\">\r\n"
    "\t\t<preset description=\"TNotifyEvent handler\" parameters=\"Sender: TObject\" methodkind=\"procedure\" "
    "returntype=\"\" />\r\n"
    "\t</preset-target>\r\n"
    "</presets>\r\n";

// A dialog that records what it is asked.
class TRecordingTarget : public IDialogPresetTarget {
public:
  // Each call adds one string, so the size of Applied is the number of times a preset was applied.
  void ApplyPresets(const TDictionary& Attributes) override { Applied << Attributes.Text(); }
  void GetAvailableAttributes(TDictionary& Attributes) override {
    // Settings is a list of pairs rather than a map because order matters: the tests expect the
    // names in hints and in the written preset in this same order.
    for (const auto& [name, value] : Settings) Attributes.AddNameValue(name, value);
  }
  TSourceLanguageKind Language() override { return Lang; }
  QWidget* PopupControl() override { return Control; }
  QString PresetType() override { return Type; }

  TSourceLanguageKind Lang = lanPascal;
  QString Type = QStringLiteral("method-dialog");
  // Stays null except where a test needs a control for the menu to drop from.
  QWidget* Control = nullptr;
  std::vector<std::pair<QString, QString>> Settings{{QStringLiteral("parameters"), QStringLiteral("A: Integer")},
                                                    {QStringLiteral("methodkind"), QStringLiteral("function")}};
  QStringList Applied;
};

class DialogPresetsTest : public ::testing::Test {
protected:
  // The shared data folder is the test program's own; each test starts without a file.
  void SetUp() override {
    // A file left over from an earlier run would be read in place of a freshly made default.
    QFile::remove(FileName());
    Target = std::make_shared<TRecordingTarget>();
  }
  void TearDown() override {
    // Ends the scripted answerer together with the test's file instead of leaving it to the
    // fixture's destructor.
    Answerer.reset();
    QFile::remove(FileName());
  }

  QString FileName() const { return TDialogPresetStore::PresetsFileName(); }
  void WriteFile(const QByteArray& Bytes) const {
    // QFile::open can create a file but not its folder, so the default presets are made first;
    // Truncate then drops their bytes. The ASSERT below leaves only this helper, not the calling
    // test.
    TDialogPresetStore::CreateDefaultPresets();
    QFile file(FileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
  }
  QByteArray ReadFile() const {
    QFile file(FileName());
    // The marker keeps a missing file apart from an empty one, which reads as "" and is a case of
    // its own in the refusal test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // The menu's captions ("-" for a separator).
  static QStringList Captions(QMenu* Menu) {
    QStringList captions;
    for (QAction* action : Menu->actions()) captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
  }
  // Runs Execute and drives the menu once it is open: Choice names the item to choose (empty:
  // close it without a choice). Returns the captions the menu showed.
  QStringList RunMenu(const QString& Choice, const QString& ScreenshotName = {}) {
    QStringList shown;
    bool opened = false;
    auto* timer = new QTimer;
    // Execute does not return while the menu is open, so the menu has to be worked from inside its
    // event loop. The timer looks for it every 10 ms.
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // No popup is up yet; the next tick tries again. If none ever comes, opened stays false and
      // the check after Execute fails.
      if (!menu) return;
      // Stopped before anything else: taking the screenshot or choosing an item may run events,
      // and another tick would then work the menu a second time.
      timer->stop();
      opened = true;
      // Read now, because the menu may be gone once an item was chosen or it was closed.
      shown = Captions(menu);
      if (!ScreenshotName.isEmpty()) SaveScreenshot(menu, ScreenshotName);
      for (QAction* action : menu->actions())
        if (!Choice.isEmpty() && action->text() == Choice) {
          // Makes the item current so that Return triggers it, the same way a user would by
          // keyboard.
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
      // Reached with an empty Choice, and also when no caption equals Choice. In both cases
      // Execute ends without an item chosen, and RunMenu still returns the captions.
      menu->close();
    });
    timer->start();
    TDialogPresetHandler::Execute(Target);
    delete timer;
    EXPECT_TRUE(opened) << "the menu was shown";
    return shown;
  }

  // Shared with the handler, and kept here so that the test can still read Applied after the run.
  std::shared_ptr<TRecordingTarget> Target;
  std::unique_ptr<TScriptedAnswerer> Answerer = std::make_unique<TScriptedAnswerer>();
};

TEST_F(DialogPresetsTest, AMissingFileIsTheDefaultByteForByteAndAClosedMenuChangesNothing) {
  // Guards the premise: with a file already there, the byte comparison below would not show that
  // the default was made.
  ASSERT_FALSE(QFile::exists(FileName()));
  EXPECT_TRUE(FileName().endsWith(QStringLiteral("/Torvel Software/Kyx Quillion/15.0/DialogPresets.xml")))
      << FileName().toStdString();
  QPushButton button(QStringLiteral("&Presets"));
  button.show();
  Target->Control = &button;
  const QStringList shown = RunMenu(QString(), QStringLiteral("TDialogPresetHandler-menu"));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("TNotifyEvent handler"), QStringLiteral("-"),
                                QStringLiteral("Create preset..."), QStringLiteral("Edit Presets File")}));
  EXPECT_EQ(ReadFile(), DefaultPresets);
  // Checked apart from the text, so that an accidental edit of DefaultPresets itself is noticed
  // too.
  EXPECT_EQ(ReadFile().size(), 306);
  EXPECT_TRUE(Target->Applied.isEmpty());
}

TEST_F(DialogPresetsTest, ChoosingAPresetAppliesItsAttributesAndWritesNothing) {
  // The file is missing at this point, so the run first makes the default and then applies its
  // only preset.
  RunMenu(QStringLiteral("TNotifyEvent handler"));
  ASSERT_EQ(Target->Applied.size(), 1);
  // The reader drops an attribute whose quoted value is empty.
  EXPECT_EQ(Target->Applied[0], QStringLiteral("description=TNotifyEvent handler\r\nparameters=Sender: "
                                               "TObject\r\nmethodkind=procedure\r\n"));
  // The default made by the run is still untouched, so applying a preset does not rewrite the
  // file.
  EXPECT_EQ(ReadFile(), DefaultPresets);
}

TEST_F(DialogPresetsTest, TheMenuListsTheFirstMatchingTargetsPresets) {
  struct TCase {
    const char* Name;
    const char* Body;
    QStringList Captions;
  };
  // These three entries end every menu. With no matching target they are the whole menu, which
  // then starts with the separator.
  const QStringList tail{QStringLiteral("-"), QStringLiteral("Create preset..."), QStringLiteral("Edit Presets File")};
  const TCase cases[] = {
      {"no target for the dialog",
       "<preset-target type=\"property-dialog\" language=\"pascal\"><preset description=\"P\"/></preset-target>",
       tail},
      {"two targets of the same type and language",
       "<preset-target type=\"method-dialog\" language=\"pascal\"><preset description=\"First\"/></preset-target>"
       "<preset-target type=\"method-dialog\" language=\"pascal\"><preset description=\"Second\"/></preset-target>",
       QStringList{QStringLiteral("First")} + tail},
      {"other letter case",
       "<Preset-Target TYPE=\"Method-Dialog\" language=\"PASCAL\"><PRESET description=\"Loud\"/></Preset-Target>",
       QStringList{QStringLiteral("Loud")} + tail},
      {"delphi is no language",
       "<preset-target type=\"method-dialog\" language=\"delphi\"><preset description=\"D\"/></preset-target>", tail},
      {"missing and empty descriptions",
       "<preset-target type=\"method-dialog\" language=\"pascal\"><preset parameters=\"X: Integer\"/>"
       "<preset description=\"\"/><note/><preset description=\"Named\"/></preset-target>",
       QStringList{QString::fromUtf16(SUnnamedPreset), QString::fromUtf16(SUnnamedPreset), QStringLiteral("Named")} +
           tail},
  };
  // The menu is built but not shown, so no timer is needed. In the last case the target has four
  // children: the note is skipped, the two presets with a missing or empty description get the
  // placeholder, and "Named" follows, which makes six captions with the tail.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The document type is needed around each body; without it the file would be refused before
    // any target is looked at.
    WriteFile(QByteArray("<!DOCTYPE kv-dialog-presets>\r\n<presets>") + c.Body + "</presets>\r\n");
    TDialogPresetHandler handler(Target);
    handler.BuildPopupMenu();
    EXPECT_EQ(Captions(handler.Popup()), c.Captions);
  }
  // The cases above compare the constant with itself; this pins the actual text.
  EXPECT_EQ(QString::fromUtf16(SUnnamedPreset), QStringLiteral("«unnamed preset»"));
}

TEST_F(DialogPresetsTest, TheHintsShowTheAttributes) {
  TDialogPresetHandler handler(Target);
  handler.BuildPopupMenu();
  const QList<QAction*> actions = handler.Popup()->actions();
  // One preset, the separator and the two fixed items. An ASSERT, because actions[0] is used next.
  ASSERT_EQ(actions.size(), 4);
  // The description is left out, since it is already the caption, and no line end follows the last
  // attribute.
  EXPECT_EQ(actions[0]->toolTip(),
            QStringLiteral("@Attributes|parameters=Sender: TObject\r\nmethodkind=procedure"));
  // This hint is made from the target's current settings and not from the file.
  EXPECT_EQ(handler.CreatePresetAction()->toolTip(),
            QStringLiteral("@Create Preset|Create new preset using the current settings.\r\rparameters=A: "
                           "Integer\r\nmethodkind=function"));
  EXPECT_EQ(handler.EditPresetsFileAction()->toolTip(),
            QStringLiteral("@View presets file|Open presets file in notepad for editing"));
}

TEST_F(DialogPresetsTest, CreateAppendsThePresetToItsTargetAndKeepsTheRest) {
  // Queued before the menu runs, as choosing the item asks for the name at once.
  Answerer->Input(QStringLiteral("Mine"));
  RunMenu(QStringLiteral("Create preset..."));
  EXPECT_EQ(Answerer->Messages(), QStringList{QStringLiteral("Input: New preset")});
  // UTF-8 with a byte order mark, and the writer's declaration.
  const QByteArray bytes = ReadFile();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE kv-dialog-presets>\r\n"))
      << bytes.left(80).toStdString();
  // The default declares ISO-8859-1, so this shows that the old declaration was replaced and not
  // kept next to the new encoding.
  EXPECT_FALSE(bytes.contains("ISO-8859-1"));
  TXMLDocument doc;
  TXMLFiler::LoadFromFile(FileName(), doc);
  TXMLElement* target = doc.GetRootElement()->Children(0);
  // Guards Children(1) below. The new preset comes after the existing one, with the description
  // first and then the settings in the target's order.
  ASSERT_EQ(target->ChildCount(), 2);
  EXPECT_EQ(target->Children(0)->Attributes().Text(),
            QStringLiteral("description=TNotifyEvent handler\r\nparameters=Sender: TObject\r\nmethodkind=procedure\r\n"));
  EXPECT_EQ(target->Children(1)->Attributes().Text(),
            QStringLiteral("description=Mine\r\nparameters=A: Integer\r\nmethodkind=function\r\n"));
}

TEST_F(DialogPresetsTest, CreateWithoutATargetAddsTargetAndPresetInOneWrite) {
  // The root has one child that is no preset target, to show that creating a preset leaves foreign
  // elements alone.
  WriteFile("<!DOCTYPE kv-dialog-presets>\r\n<presets><other keep=\"1\"/></presets>\r\n");
  Target->Type = QStringLiteral("property-dialog");
  Target->Settings = {{QStringLiteral("visibility"), QStringLiteral("public")}};
  Answerer->Input(QStringLiteral("Plain"));
  const QStringList shown = RunMenu(QStringLiteral("Create preset..."));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("-"), QStringLiteral("Create preset..."), QStringLiteral("Edit Presets File")}));
  TXMLDocument doc;
  TXMLFiler::LoadFromFile(FileName(), doc);
  TXMLElement* root = doc.GetRootElement();
  // The unrelated child plus one new target. A single menu run has to produce both the target and
  // its preset.
  ASSERT_EQ(root->ChildCount(), 2);
  EXPECT_EQ(root->Children(0)->Name(), QStringLiteral("other")) << "other children stay";
  TXMLElement* target = root->Children(1);
  EXPECT_EQ(target->Name(), QStringLiteral("preset-target"));
  EXPECT_EQ(target->Attributes().Text(), QStringLiteral("type=property-dialog\r\nlanguage=pascal\r\n"));
  ASSERT_EQ(target->ChildCount(), 1);
  EXPECT_EQ(target->Children(0)->Attributes().Text(), QStringLiteral("description=Plain\r\nvisibility=public\r\n"));
}

TEST_F(DialogPresetsTest, ANonAsciiDescriptionSurvivesCreateAndANewRead) {
  // The check mark has no place in ISO-8859-1, the encoding the default file declares, so the name
  // survives only if the file is rewritten in another encoding.
  const QString name = QStringLiteral("Ärger über Größe ✓");
  Answerer->Input(name);
  RunMenu(QStringLiteral("Create preset..."));
  // A new handler takes its captions from the file, not from anything the creating run still held.
  TDialogPresetHandler handler(Target);
  handler.BuildPopupMenu();
  // Index 0 is the default's preset and 1 the new one. value() gives an empty string if there is
  // no such entry, so a missing preset fails the comparison instead of ending the program.
  EXPECT_EQ(Captions(handler.Popup()).value(1), name);
}

TEST_F(DialogPresetsTest, CancelledOrEmptyNames) {
  // Cancel: nothing written.
  Answerer->Input(std::nullopt);
  RunMenu(QStringLiteral("Create preset..."));
  EXPECT_EQ(ReadFile(), DefaultPresets);
  // An empty name: a preset without description.
  Answerer->Input(QString());
  RunMenu(QStringLiteral("Create preset..."));
  TDialogPresetHandler handler(Target);
  handler.BuildPopupMenu();
  EXPECT_EQ(Captions(handler.Popup()).value(1), QString::fromUtf16(SUnnamedPreset));
}

TEST_F(DialogPresetsTest, EditPresetsFileHandsThePathToTheShell) {
  // Has to exist before the menu runs, so that the open request is recorded.
  TShellOpenRecorder shell;
  RunMenu(QStringLiteral("Edit Presets File"));
  EXPECT_EQ(shell.Targets(), QStringList{FileName()});
  EXPECT_EQ(ReadFile(), DefaultPresets);
}

TEST_F(DialogPresetsTest, AFileThatIsNoPresetsFileIsRefusedAndLeftAsItIs) {
  struct TCase {
    const char* Name;
    QByteArray Bytes;
  };
  const TCase cases[] = {
      {"another root", "<!DOCTYPE kv-dialog-presets>\r\n<templates/>\r\n"},
      {"another document type", "<!DOCTYPE kv-other>\r\n<presets/>\r\n"},
      {"no document type", "<presets/>\r\n"},
      {"empty", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(c.Bytes);
    // Execute is called directly here: RunMenu expects a menu to appear, and these files must fail
    // before one does.
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { TDialogPresetHandler::Execute(Target); }),
              QStringLiteral("\"%1\" is not a valid presets file").arg(FileName()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu";
    // Even the empty file stays as it is. Only a missing file is replaced by the default.
    EXPECT_EQ(ReadFile(), c.Bytes);
  }
  // XML the reader cannot read: its own error, and no menu either.
  WriteFile("<!DOCTYPE kv-dialog-presets>\r\n<presets><preset-target></presets>\r\n");
  // It names the file.
  EXPECT_TRUE(MessageOf<EKvXMLException>([&] { TDialogPresetHandler::Execute(Target); })
                  .startsWith(QStringLiteral("Cannot read file \"%1\". Error ").arg(FileName())));
  EXPECT_TRUE(Target->Applied.isEmpty());
}

TEST_F(DialogPresetsTest, AFileThatCannotBeMadeOrReadEndsTheRunWithoutMenu) {
  // A folder in the file's place: neither the default copy nor the read can use it.
  ASSERT_TRUE(QDir().mkpath(FileName()));
  EXPECT_THROW(TDialogPresetHandler::Execute(Target), Exception);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(QFileInfo(FileName()).isDir());
  EXPECT_TRUE(Target->Applied.isEmpty());
  // QFile::remove in TearDown does not remove a folder, and one left here would block the file for
  // the tests that follow.
  QDir().rmdir(FileName());
}

TEST_F(DialogPresetsTest, TheLanguageNames) {
  EXPECT_EQ(PresetLanguageNames(), (QStringList{QString(), QStringLiteral("pascal")}));
  EXPECT_EQ(StrToPresetLanguage(QStringLiteral("PasCal")), lanPascal);
  // Matches the menu case above: a target with an unknown language belongs to no dialog and does
  // not fall back to Pascal.
  EXPECT_EQ(StrToPresetLanguage(QStringLiteral("delphi")), lanUndefined);
  EXPECT_EQ(StrToPresetLanguage(QString()), lanUndefined);
}

}  // namespace dlgpresets
}  // namespace kyx::test
