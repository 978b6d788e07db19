// The add-in end to end: the real library loaded into the stand-in IDE, started, driven by keys
// in the editor, ended and unloaded, with its settings and usage log checked on disk; and the
// add-in in kyx-host's window.
//
// CTest hands the modules' folder over in KYX_ADDIN_DIR (the build's folder is the default).
// Each test has registry and XDG folders of its own.
#include "e2e/AddinTestSupport.h"
#include "AddinModule.h"
#include "support/BuildPaths.h"
#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/ToolsAPI/Host/HostIDEServices.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Windows/Registry.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/TestDockableForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QTimer>
#include <QTreeView>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using kyx::kyxhost::TAddinModule;
using kyx::kyxhost::TKyxHostWindow;

const QString ProductRoot = QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0");
// Unit1.pas: CR LF line ends, a final CR LF.
const QByteArray E2EUnitText =
    "unit Unit1;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils;\r\n\r\nimplementation\r\n\r\nend.\r\n";
// The same with its line 3 ("interface") duplicated.
const QByteArray E2EUnitDuplicated =
    "unit Unit1;\r\n\r\ninterface\r\ninterface\r\n\r\nuses\r\n  SysUtils;\r\n\r\nimplementation\r\n\r\nend.\r\n";

// Unit2.pas: a read-only property over a getter of the same visibility, and a method that calls
// the getter by its name.
const QByteArray E2ECounterUnit =
    "unit Unit2;\r\n\r\ninterface\r\n\r\ntype\r\n  TCounter = class\r\n  public\r\n"
    "    function GetCount: Integer;\r\n    procedure Show;\r\n    property Count: Integer read GetCount;\r\n"
    "  end;\r\n\r\nimplementation\r\n\r\nfunction TCounter.GetCount: Integer;\r\nbegin\r\n  Result := 0;\r\n"
    "end;\r\n\r\nprocedure TCounter.Show;\r\nbegin\r\n  WriteLn(GetCount);\r\nend;\r\n\r\nend.\r\n";

// Unit3.pas: three literals in a routine.
const QByteArray E2EStringsUnit =
    "unit Unit3;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nprocedure Run;\r\nbegin\r\n"
    "  Log('first message');\r\n  Log('second message');\r\n  Log('third message');\r\nend;\r\n\r\nend.\r\n";

// Unit3.pas after the module string wizard: the first literal a resourcestring, the second
// excluded, the third a constant. The whole text goes back through the editor writer, which
// keeps the unit's last line end.
const QByteArray E2EStringsConverted =
    "unit Unit3;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n"
    "// START resource string wizard section\r\nconst\r\n  SThirdMessage = 'third message';\r\n"
    "// END resource string wizard section\r\n\r\n"
    "// START resource string wizard section\r\nresourcestring\r\n  SFirstMessage = 'first message';\r\n"
    "// END resource string wizard section\r\n\r\n"
    "procedure Run;\r\nbegin\r\n  Log(SFirstMessage);\r\n  Log('second message');\r\n  Log(SThirdMessage);\r\n"
    "end;\r\n\r\nend.\r\n";

const TOTAShortCut DuplicateKey = (Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_D).toCombined();
const TOTAShortCut UndoLastKey = (Qt::CTRL | Qt::ALT | Qt::Key_Z).toCombined();

class AddinHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseUserFoldersIn(Dir);
    // 1. The sync delays short, so that the test does not wait for the editor to be followed.
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(ProductRoot + QStringLiteral("\\Options"), true));
    Registry.WriteString(QStringLiteral("GeneralSyncDelay"), QStringLiteral("10"));
    Registry.WriteString(QStringLiteral("ModifiedSyncDelay"), QStringLiteral("10"));
  }
  void TearDown() override {
    EndAddin();
    Host.ShutDown();
  }
  // The terminate callback, then the module unmapped when it left nothing in the host (a test
  // failure otherwise: what it left would call into an unmapped module, so it stays mapped).
  void EndAddin() {
    const bool Loaded = Module.Loaded();
    Module.Terminate();
    const QStringList Left = Leftovers();
    if (Loaded && !Left.isEmpty()) {
      ADD_FAILURE() << "the add-in left:\n" << Left.join(QLatin1Char('\n')).toStdString();
      Module.Abandon();
    }
    Module.Unmap();
  }

  // Loads the add-in of Version and checks what its start shows in the host.
  void LoadAddin(int Version) {
    const QString File = AddinModuleFile(Version);
    ASSERT_TRUE(QFile::exists(File)) << File.toStdString();
    QString Error;
    ASSERT_TRUE(Module.Load(File, Host.Services(), Error)) << Error.toStdString();
  }
  QStringList Leftovers() const { return Host.Leftovers(); }
  QStringList KyxMessages() const {
    QStringList Result;
    for (const TToolMessage& Message : Host.Messages())
      if (Message.Group == QStringLiteral("Kyx")) Result << Message.Text;
    return Result;
  }
  int KeyboardBindings() const {
    int Count = 0;
    for (const QString& Line : Host.Leftovers())
      if (Line.startsWith(QStringLiteral("keyboard binding "))) ++Count;
    return Count;
  }
  bool RegistryKeyExists(const QString& Key) const {
    TRegistry Registry;
    return Registry.KeyExists(Key);
  }
  QString RegistryString(const QString& Key, const QString& Name) const {
    TRegistry Registry;
    if (!Registry.OpenKeyReadOnly(Key) || !Registry.ValueExists(Name)) return QString();
    return Registry.ReadString(Name);
  }
  // The first file named Name below the test's folder; empty when none.
  QString FindFile(const QString& Name) const {
    QDirIterator It(Dir.Path(), {Name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return It.hasNext() ? It.next() : QString();
  }
  std::shared_ptr<IOTAEditBuffer> OpenUnit() {
    const QString File = Dir.Write(QStringLiteral("src/Unit1.pas"), E2EUnitText);
    const auto Actions = Supports<IOTAActionServices>(Host.Services());
    EXPECT_TRUE(Actions && Actions->OpenFile(File));
    return Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  }
  // Whether the add-in's pop-up handler sits in the edit window.
  bool PopupHandlerPlaced() const {
    for (const QObject* Child : Host.Ui().EditWindow()->findChildren<QObject*>())
      if (QLatin1String(Child->metaObject()->className()).endsWith(QLatin1String("TEditorPopupMenuHandler")) ||
          Child->objectName().contains(QStringLiteral("TEditorPopupMenuHandler")))
        return true;
    return false;
  }
  QByteArray Bytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const { return QByteArray::fromStdString(Host.BufferBytes(Buffer)); }

  TempDir Dir;
  TToolsAPIHost Host;
  TAddinModule Module;
};

TEST_F(AddinHostTest, TheAddinStartsDuplicatesALineAsOneUndoStepAndUnloadsClean) {
  // 2. The entry.
  LoadAddin(23);
  EXPECT_TRUE(Module.HasTerminateCallback());
  EXPECT_EQ(Host.Wizards().size(), 1) << Host.Wizards().join(QLatin1Char('\n')).toStdString();
  const QStringList Splash = Host.Ui().IDE().SplashStatus();
  EXPECT_TRUE(Splash.contains(QStringLiteral("Kyx loading..."))) << Splash.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Splash.filter(QRegularExpression(QStringLiteral("^Kyx successfully loaded \\(\\d+ ms\\)$"))).size(), 1)
      << Splash.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(Host.Ui().IDE().AboutEntries().size(), 1u);
  // The edition text: the product for this IDE, then the version.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Kyx Quillion for Delphi 12 Athens .*\\d+\\.\\d+"))
                  .match(Host.Ui().IDE().AboutEntries().front().Text)
                  .hasMatch())
      << Host.Ui().IDE().AboutEntries().front().Text.toStdString();

  // 3. The start-up timer: the binding and the report of the new commands.
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  PumpFor(100);
  EXPECT_EQ(KeyboardBindings(), 1);
  const QStringList Report = KyxMessages();
  EXPECT_TRUE(Report.contains(QStringLiteral("Default key bindings assigned to (new) commands:"))) << Report.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Report.contains(QStringLiteral("Shift+Ctrl+Alt+D  ->  Duplicate Lines")));
  EXPECT_TRUE(Report.contains(QStringLiteral("Use Properties|Key bindings tab to change key bindings")));

  // 4. and 5. The unit, the cursor on line 3, the add-in following the editor.
  const auto Buffer = OpenUnit();
  ASSERT_TRUE(Buffer);
  const auto View = Buffer->TopView();
  View->SetCursorPos({1, 3});
  Host.Ui().FocusEditor();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); })) << "no pop-up handler in the edit window";
  PumpFor(50);

  // 6. Duplicate Lines: one undo step.
  THostKeyboard& Keyboard = Host.Ui().Keyboard();
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  EXPECT_EQ(Keyboard.PressKey(DuplicateKey), TKeyDispatch::Handled);
  EXPECT_EQ(Bytes(Buffer), E2EUnitDuplicated);
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);

  // 7. Undo Last Action gives the original bytes and the cursor back; a second one does nothing.
  PumpFor(50);
  EXPECT_EQ(Keyboard.PressKey(UndoLastKey), TKeyDispatch::Handled);
  EXPECT_EQ(Bytes(Buffer), E2EUnitText);
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{1, 3}));
  PumpFor(50);
  QAction* UndoLast = Host.Ui().FindAction(QStringLiteral("KyxUndoLastAction"));
  ASSERT_NE(UndoLast, nullptr);
  EXPECT_FALSE(UndoLast->isEnabled());
  Keyboard.PressKey(UndoLastKey);
  EXPECT_EQ(Bytes(Buffer), E2EUnitText);

  // 8. After typing, Undo Last Action refuses; the host's undo takes both steps back.
  EXPECT_EQ(Keyboard.PressKey(DuplicateKey), TKeyDispatch::Handled);
  EXPECT_EQ(Bytes(Buffer), E2EUnitDuplicated);
  EXPECT_EQ(Keyboard.PressKey(Qt::Key_X), TKeyDispatch::Typed);
  const QByteArray Typed = Bytes(Buffer);
  PumpFor(50);
  Keyboard.PressKey(UndoLastKey);
  EXPECT_EQ(Bytes(Buffer), Typed);
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_EQ(Bytes(Buffer), E2EUnitText);

  // 9. The terminate callback: nothing left in the host, the settings and the usage log written.
  const QString File = Module.FileName();
  EndAddin();
  EXPECT_TRUE(RegistryKeyExists(ProductRoot + QStringLiteral("\\KeyBindingsEx\\BDS 23")));
  EXPECT_TRUE(RegistryKeyExists(ProductRoot + QStringLiteral("\\Options")));
  const QString Usage = FindFile(QStringLiteral("Kyx_BDS23.so.usage"));
  ASSERT_FALSE(Usage.isEmpty());
  QFile UsageFile(Usage);
  ASSERT_TRUE(UsageFile.open(QIODevice::ReadOnly));
  const QString UsageText = QString::fromUtf8(UsageFile.readAll());
  EXPECT_TRUE(UsageText.contains(QStringLiteral("KyxDuplicateLinesAction=0;2"))) << UsageText.toStdString();
  EXPECT_TRUE(UsageText.contains(QStringLiteral("KyxUndoLastAction=0;1"))) << UsageText.toStdString();

  // 10. The module is gone; events after it touch nothing of it.
  EXPECT_FALSE(ModuleMapped(File));
  PumpFor(500);
}

// A form unit for the designer's event editor.
const QByteArray E2EFormText =
    "unit Form1;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Forms, StdCtrls;\r\n\r\ntype\r\n"
    "  TForm1 = class(TForm)\r\n    Button1: TButton;\r\n    procedure FormShow(Sender: TObject);\r\n  end;\r\n\r\n"
    "implementation\r\n\r\nprocedure TForm1.FormShow(Sender: TObject);\r\nbegin\r\nend;\r\n\r\nend.\r\n";

TEST_F(AddinHostTest, ADoubleClickedEventGetsItsHandlerFromTheAddinWhichUnloadsClean) {
  LoadAddin(23);
  EXPECT_EQ(Host.Counter(QStringLiteral("property mapper registrations")), 1);
  const QString File = Dir.Write(QStringLiteral("src/Form1.pas"), E2EFormText);
  ASSERT_TRUE(Supports<IOTAActionServices>(Host.Services())->OpenFile(File));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(Buffer);
  THostFormModel Model;
  Model.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  Model.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")}};
  Model.MethodProperties[QStringLiteral("Button1")] = {{QStringLiteral("OnClick"), mvNone, QString()}};
  Model.Methods = {QStringLiteral("FormShow")};
  const auto Form = Host.Ui().AttachForm(Buffer, Model);
  ASSERT_TRUE(Form);
  PumpFor(100);
  {
    THostObjectInspector Inspector(Form);
    EXPECT_EQ(Inspector.ShowProperties(QStringLiteral("Button1")), QStringList{QStringLiteral("OnClick: TKyxMethodProperty")});
    ASSERT_TRUE(Inspector.DoubleClickEvent(QStringLiteral("Button1"), QStringLiteral("OnClick")))
        << Inspector.Log().join(QLatin1Char('\n')).toStdString();
  }
  const QByteArray Text = Bytes(Buffer);
  EXPECT_TRUE(Text.contains("    procedure Button1Click(Sender: TObject);\r\n")) << Text.toStdString();
  EXPECT_TRUE(Text.contains("procedure TForm1.Button1Click(Sender: TObject);\r\nbegin\r\n")) << Text.toStdString();
  EXPECT_TRUE(Form->DesignerLog().contains(QStringLiteral("CreateMethod Button1Click: bound to the unit's method")))
      << Form->DesignerLog().join(QLatin1Char('\n')).toStdString();

  const QString Library = Module.FileName();
  EndAddin();
  EXPECT_TRUE(RegistryKeyExists(ProductRoot + QStringLiteral("\\Pascal\\Win32MethodProperty\\BDS 23")));
  EXPECT_FALSE(ModuleMapped(Library));
  PumpFor(500);
}

TEST_F(AddinHostTest, TheSeattleBuildNamesItsIDEAndSavesUnderItsKeys) {
  LoadAddin(17);
  ASSERT_EQ(Host.Ui().IDE().AboutEntries().size(), 1u);
  EXPECT_TRUE(Host.Ui().IDE().AboutEntries().front().Text.startsWith(QStringLiteral("Kyx Quillion for Delphi 10 Seattle ")))
      << Host.Ui().IDE().AboutEntries().front().Text.toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  PumpFor(100);
  const QString File = Module.FileName();
  EndAddin();
  EXPECT_TRUE(RegistryKeyExists(ProductRoot + QStringLiteral("\\KeyBindingsEx\\BDS 17")));
  EXPECT_FALSE(RegistryKeyExists(ProductRoot + QStringLiteral("\\KeyBindingsEx\\BDS 23")));
  EXPECT_FALSE(RegistryString(QStringLiteral("\\Software\\Embarcadero\\BDS\\17.0\\Quality Insight"),
                              QStringLiteral("Ignore Exception Classes"))
                   .isEmpty());
  EXPECT_FALSE(ModuleMapped(File));
  PumpFor(500);
}

TEST_F(AddinHostTest, TheSnippetFileIsWrittenAtUnloadAndReadBackAtTheNextLoad) {
  const auto StartAndEnd = [&] {
    LoadAddin(23);
    PumpUntil([&] { return !KyxMessages().isEmpty(); });
    PumpFor(100);
    EndAddin();
  };
  const auto ReadAll = [](const QString& Name) {
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  };
  StartAndEnd();
  const QString Snippets = FindFile(QStringLiteral("PascalCodeSnippets.xml"));
  ASSERT_FALSE(Snippets.isEmpty());
  // In the user's data folder (the tests' own, as Qt's test mode places it).
  EXPECT_TRUE(Snippets.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'))
      << Snippets.toStdString();
  const QByteArray Written = ReadAll(Snippets);
  for (const char* Line :
       {"\t<snippet-type name=\"property-getter\">\r\n"
        "\t\t<code-snippet name=\"Read Code\" code=\"Result := &lt;!FieldName!&gt;;\" state=\"predefined\"/>\r\n",
        "\t<snippet-type name=\"property-setter\">\r\n"
        "\t\t<code-snippet name=\"Write Code\" code=\"&lt;!FieldName!&gt; := &lt;!WriteParam!&gt;;\" "
        "state=\"predefined\"/>\r\n",
        "\t<snippet-type name=\"method-implementation\">\r\n"
        "\t\t<code-snippet name=\"Default method body\" code=\"&lt;!DefaultMethodBody!&gt;\" state=\"predefined\"/>\r\n"
        "\t\t<code-snippet name=\"Call inherited / base method\" code=\"&lt;!CallInheritedMethod!&gt;\" "
        "state=\"predefined\"/>\r\n"})
    EXPECT_TRUE(Written.contains(Line)) << Line << "\nin\n" << Written.toStdString();

  // The user's own snippet, first in its type: read at the next load and written back as it was.
  QByteArray Edited = Written;
  const QByteArray Anchor = "\t\t<code-snippet name=\"Default method body\"";
  ASSERT_TRUE(Edited.contains(Anchor));
  Edited.replace(Anchor, "\t\t<code-snippet name=\"Mine\" code=\"inherited;\\Nbeep;\" state=\"custom\"/>\r\n" + Anchor);
  {
    QFile File(Snippets);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Edited);
  }
  StartAndEnd();
  EXPECT_EQ(ReadAll(Snippets), Edited);
}

// The string scanner refuses to run until the add-in saved the string wizards' settings; once it
// was loaded and unloaded, the scanner finds them under the same registry file.
TEST_F(AddinHostTest, TheStringScannerReadsTheSettingsTheAddinSavedAtUnload) {
  const QString Unit = Dir.Write(QStringLiteral("scan/Three.pas"),
                                 "unit Three;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nprocedure Run;\r\nbegin\r\n"
                                 "  Log('first message');\r\n  Log('second message');\r\n  Log('third message');\r\n"
                                 "end;\r\n\r\nend.\r\n");
  const QString Scanner = QString::fromUtf8(test::paths::StrScanExe);
  const TProgramOutput Before = RunProgramIn(Dir, Scanner, {Unit});
  EXPECT_EQ(Before.ExitCode, 255);
  EXPECT_TRUE(Before.Lines.contains(QStringLiteral("No Kyx Quillion string conversion settings found in registry")))
      << Before.Lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(RegistryKeyExists(ProductRoot + QStringLiteral("\\ResStrWizard")));

  LoadAddin(23);
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  PumpFor(100);
  EndAddin();
  // The registered module wizard's settings: the options and the scan filter.
  const QString Key = ProductRoot + QStringLiteral("\\ResStrWizard");
  EXPECT_EQ(RegistryString(Key, QStringLiteral("DefaultStringScope")), QStringLiteral("risModuleImplementation"));
  EXPECT_EQ(RegistryString(Key, QStringLiteral("MinStringLength")), QStringLiteral("2"));

  const TProgramOutput After = RunProgramIn(Dir, Scanner, {Unit});
  EXPECT_EQ(After.ExitCode, 0) << After.Errors.toStdString();
  EXPECT_TRUE(After.Lines.contains(Unit + QStringLiteral("  contains 3 hard coded strings (3 unique strings)")))
      << After.Lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(RunProgramIn(Dir, Scanner, {QStringLiteral("-x"), Unit}).ExitCode, 3);
}

// kyx-host's window with the real add-in.
class AddinHostWindowTest : public AddinHostTest {
 protected:
  void SetUp() override {
    AddinHostTest::SetUp();
    Window = std::make_unique<TKyxHostWindow>(Host, /*Interactive=*/false);
    Window->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
  }
  void TearDown() override {
    // Unmapped: the add-in left nothing that could call into it.
    EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
    Window.reset();
    AddinHostTest::TearDown();
  }
  QAction* KyxMenu() const {
    for (QAction* Item : Window->MainWindow()->menuBar()->actions())
      if (Item->text() == QStringLiteral("Ky&x")) return Item;
    return nullptr;
  }
  std::unique_ptr<TKyxHostWindow> Window;
};

// The visible top-level dialog whose memo holds the text Begin starts with; nullptr when none.
QPlainTextEdit* PreviewMemoStartingWith(const QString& Begin) {
  for (QWidget* Top : QApplication::topLevelWidgets())
    if (Top->isVisible())
      for (QPlainTextEdit* Memo : Top->findChildren<QPlainTextEdit*>(QStringLiteral("Memo")))
        if (Memo->toPlainText().startsWith(Begin)) return Memo;
  return nullptr;
}

TEST_F(AddinHostWindowTest, ThePackageClassesReportAsksForItsDestinationAndWritesTheReport) {
  Host.Ui().IDE().InstallPackage(
      {QStringLiteral("/pkgs/tools.bpl"), QStringLiteral("/pkgs/tools.dcp"), false, 1,
       {TOTAPackageType{ptkClass, QStringLiteral("TGauge"), QStringLiteral("Gauges")},
        TOTAPackageType{ptkOther, QStringLiteral("TGaugeKind"), QStringLiteral("Gauges")}}});
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  QAction* Report = Host.Ui().FindAction(QStringLiteral("KyxPackageClassesReportAction"));
  ASSERT_NE(Report, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Report->isEnabled(); }));
  // The destination dialog; the preview is the destination it offers first.
  QString Caption;
  bool PreviewChosen = false;
  test::RunModal([&] { Report->trigger(); },
                 [&](QWidget* Dialog) {
                   Caption = Dialog->windowTitle();
                   auto* Preview = Dialog->findChild<QRadioButton*>(QStringLiteral("PreviewRadio"));
                   ASSERT_NE(Preview, nullptr);
                   Preview->setChecked(true);
                   PreviewChosen = true;
                   auto* OK = Dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
                   ASSERT_NE(OK, nullptr);
                   OK->click();
                 },
                 QStringLiteral("kyx-host-report-destination"));
  EXPECT_EQ(Caption, QStringLiteral("Report destination"));
  ASSERT_TRUE(PreviewChosen);
  // The report in the preview window: the heading, then one line per class of the package.
  QPlainTextEdit* Memo = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (Memo = PreviewMemoStartingWith(QStringLiteral("Package\tUnit\tclass"))) != nullptr; }))
      << "no preview window with the report";
  EXPECT_EQ(Memo->toPlainText(), QStringLiteral("Package\tUnit\tclass\n/pkgs/tools.bpl\tGauges\tTGauge"));
  test::SaveScreenshot(Memo->window(), QStringLiteral("kyx-host-report-preview"));
  // The preview stays open; the add-in's shut-down frees it with the library.
}

TEST_F(AddinHostWindowTest, ARenameThatAsksForItsScopeShowsTheRenameScopeDialog) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit2.pas"), E2ECounterUnit);
  ASSERT_TRUE(Window->OpenFile(File));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  // On the property's name: converting it into a method renames its getter to the property's name.
  Buffer->TopView()->SetCursorPos({15, 10});
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Convert = Host.Ui().FindAction(QStringLiteral("KyxConvertToMethodAction"));
  ASSERT_NE(Convert, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Convert->isEnabled(); })) << "Convert to Method stays disabled";
  // The editor commands work on the edit view that has the focus.
  Host.Ui().FocusEditor();
  PumpFor(100);
  QString ClassName;
  QString Caption;
  test::RunModal([&] { Convert->trigger(); },
                 [&](QWidget* Dialog) {
                   ClassName = QLatin1String(Dialog->metaObject()->className());
                   Caption = Dialog->windowTitle();
                   // Yes: the calls of the getter in the class's methods take the new name.
                   auto* Yes = Dialog->findChild<QAbstractButton*>(QStringLiteral("YesBtn"));
                   ASSERT_NE(Yes, nullptr);
                   Yes->click();
                 },
                 QStringLiteral("kyx-host-rename-scope"));
  EXPECT_EQ(ClassName, QStringLiteral("kyx::TKyxPascalIRScopeForm"));
  EXPECT_TRUE(Caption.startsWith(QStringLiteral("RedivedErivivo renamed "))) << Caption.toStdString();
  const QString Text = QString::fromUtf8(Bytes(Buffer));
  EXPECT_FALSE(Text.contains(QStringLiteral("GetCount"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("WriteLn(Count);"))) << Text.toStdString();
  EXPECT_FALSE(Text.contains(QStringLiteral("property Count"))) << Text.toStdString();
}

// The module string wizard in kyx-host opens "Convert strings"; the user excludes one literal and
// makes another a constant with the keys of the list, and Convert changes the unit in one undo
// step. The scanner then reads the settings the add-in saved at unload.
TEST_F(AddinHostWindowTest, TheModuleStringWizardConvertsTheRowsChosenInItsDialog) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit3.pas"), E2EStringsUnit);
  ASSERT_TRUE(Window->OpenFile(File));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  Buffer->TopView()->SetCursorPos({5, 9});
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Wizard = Host.Ui().FindAction(QStringLiteral("KyxModuleStringWizard"));
  ASSERT_NE(Wizard, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Wizard->isEnabled(); })) << "Module String Wizard stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));

  // Whatever modal box follows the dialog is closed, so that no question can hang the test.
  QTimer Closer;
  Closer.setInterval(20);
  QObject::connect(&Closer, &QTimer::timeout, [&] {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal || QLatin1String(Modal->metaObject()->className()) == QLatin1String("kyx::TKvIdentEditForm")) return;
    if (auto* Box = qobject_cast<QDialog*>(Modal)) Box->accept();
  });

  QString Caption;
  QStringList Rows;
  test::RunModal([&] { Wizard->trigger(); },
                 [&](QWidget* Dialog) {
                   Caption = Dialog->windowTitle();
                   EXPECT_EQ(QLatin1String(Dialog->metaObject()->className()), QLatin1String("kyx::TKvIdentEditForm"));
                   auto* List = Dialog->findChild<QTreeView*>();
                   ASSERT_NE(List, nullptr);
                   QAbstractItemModel* Model = List->model();
                   for (int Row = 0; Row < Model->rowCount(); ++Row)
                     Rows << Model->index(Row, 1).data().toString();
                   ASSERT_EQ(Model->rowCount(), 3);
                   List->setFocus();
                   // Del excludes the second literal, C makes the third (now the second row) a constant.
                   List->setCurrentIndex(Model->index(1, 0));
                   QTest::keyClick(List, Qt::Key_Delete);
                   ASSERT_EQ(Model->rowCount(), 2);
                   List->setCurrentIndex(Model->index(1, 0));
                   QTest::keyClick(List, Qt::Key_C);
                   test::SaveScreenshot(Dialog, QStringLiteral("kyx-host-module-string-wizard"));
                   Closer.start();
                   auto* Convert = Dialog->findChild<QPushButton*>(QStringLiteral("ConvertBtn"));
                   ASSERT_NE(Convert, nullptr);
                   Convert->click();
                 });
  PumpFor(100);
  Closer.stop();
  EXPECT_EQ(Caption, QStringLiteral("Convert strings"));
  EXPECT_EQ(Rows, (QStringList{"'first message'", "'second message'", "'third message'"}));
  const QByteArray Converted = Bytes(Buffer);
  // The excluded literal stays; the constant and the resourcestring get sections of their own.
  EXPECT_EQ(Converted.toStdString(), E2EStringsConverted.toStdString());
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);

  // Unloading saves the string wizards' settings, which the scanner then finds.
  EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
  EXPECT_TRUE(RegistryKeyExists(ProductRoot + QStringLiteral("\\ResStrWizard")));
  const QString Saved = Dir.Write(QStringLiteral("scan/Unit3.pas"), Converted);
  const TProgramOutput Scan = RunProgramIn(Dir, QString::fromUtf8(test::paths::StrScanExe), {Saved});
  EXPECT_EQ(Scan.ExitCode, 0) << Scan.Errors.toStdString() << Scan.Lines.join(QLatin1Char('\n')).toStdString();
}

// "String to resourcestring" on a literal asks in "Convert" where the declaration goes.
TEST_F(AddinHostWindowTest, StringToResourcestringAsksForTheScopeInConvert) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit3.pas"), E2EStringsUnit);
  ASSERT_TRUE(Window->OpenFile(File));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  // Column 10 of line 9, inside 'first message'.
  Buffer->TopView()->SetCursorPos({10, 9});
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Wizard = Host.Ui().FindAction(QStringLiteral("KyxResourceStringAction"));
  ASSERT_NE(Wizard, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Wizard->isEnabled(); })) << "String to resourcestring stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  QString ClassName, Caption, Token;
  test::RunModal([&] { Wizard->trigger(); },
                 [&](QWidget* Dialog) {
                   ClassName = QLatin1String(Dialog->metaObject()->className());
                   Caption = Dialog->windowTitle();
                   auto* TokenEdit = Dialog->findChild<QLineEdit*>(QStringLiteral("TokenEdit"));
                   ASSERT_NE(TokenEdit, nullptr);
                   Token = TokenEdit->text();
                   auto* Ident = Dialog->findChild<QLineEdit*>(QStringLiteral("IdentEdit"));
                   ASSERT_NE(Ident, nullptr);
                   Ident->setText(QStringLiteral("SGreeting"));
                   auto* Impl = Dialog->findChild<QRadioButton*>(QStringLiteral("ImplRadio"));
                   ASSERT_NE(Impl, nullptr);
                   Impl->click();
                   auto* OK = Dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
                   ASSERT_NE(OK, nullptr);
                   OK->click();
                 },
                 QStringLiteral("kyx-host-string-to-resourcestring"));
  EXPECT_EQ(ClassName, QStringLiteral("kyx::TKvResStrScopeForm"));
  EXPECT_EQ(Caption, QStringLiteral("Convert to resourcestring"));
  EXPECT_EQ(Token, QStringLiteral("'first message'"));
  const QString Text = QString::fromUtf8(Bytes(Buffer));
  EXPECT_TRUE(Text.contains(QStringLiteral("  Log(SGreeting);"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("resourcestring\r\n  SGreeting = 'first message';"))) << Text.toStdString();
}

TEST_F(AddinHostWindowTest, LocateTypeOnTheKyxMenuShowsTheLocateTypeDialog) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit2.pas"), E2ECounterUnit);
  ASSERT_TRUE(Window->OpenFile(File));
  QAction* Locate = Host.Ui().FindAction(QStringLiteral("KyxLocateTypeAction"));
  ASSERT_NE(Locate, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Locate->isEnabled(); })) << "Locate Type stays disabled";
  QString ClassName;
  QString Caption;
  test::RunModal([&] { Locate->trigger(); },
                 [&](QWidget* Dialog) {
                   ClassName = QLatin1String(Dialog->metaObject()->className());
                   Caption = Dialog->windowTitle();
                   auto* Form = qobject_cast<QDialog*>(Dialog);
                   ASSERT_NE(Form, nullptr);
                   Form->reject();
                 },
                 QStringLiteral("kyx-host-locate-type"));
  EXPECT_EQ(ClassName, QStringLiteral("kyx::TSearchTypeForm"));
  EXPECT_EQ(Caption, QStringLiteral("Open Module containing Type"));
}

const QByteArray E2ERearrangeUnit =
    "unit Unit5;\r\n\r\ninterface\r\n\r\ntype\r\n  TSorted = class\r\n  public\r\n    procedure Zeta;\r\n"
    "    procedure Alpha;\r\n  end;\r\n\r\nimplementation\r\n\r\nprocedure TSorted.Zeta;\r\nbegin\r\nend;\r\n\r\n"
    "procedure TSorted.Alpha;\r\nbegin\r\nend;\r\n\r\nend.\r\n";

// Kyx, Rearrange Members... in a class opens the explorer's "Rearrange Code" dialog; Default
// sorts both lists and closes, and the class is rewritten as one undoable edit.
TEST_F(AddinHostWindowTest, RearrangeMembersOnTheKyxMenuOpensRearrangeCodeAndDefaultIsOneUndoableEdit) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit5.pas"), E2ERearrangeUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Rearrange = Host.Ui().FindAction(QStringLiteral("KyxRearrangeMembersAction"));
  ASSERT_NE(Rearrange, nullptr);
  EXPECT_EQ(Rearrange->text(), QStringLiteral("Rearrange Members..."));
  Buffer->TopView()->SetCursorPos({8, 8});  // on the line declaring Zeta
  ASSERT_TRUE(PumpUntil([&] { return Rearrange->isEnabled(); })) << "Rearrange Members stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  QString ClassName;
  QString Caption;
  const bool Opened = test::RunModal([&] { Rearrange->trigger(); },
                                     [&](QWidget* Dialog) {
                                       ClassName = QLatin1String(Dialog->metaObject()->className());
                                       Caption = Dialog->windowTitle();
                                       auto* Default = Dialog->findChild<QAbstractButton*>(QStringLiteral("DefaultBtn"));
                                       ASSERT_NE(Default, nullptr);
                                       Default->click();
                                     },
                                     QStringLiteral("kyx-host-rearrange"));
  ASSERT_TRUE(Opened) << "no dialog: " << KyxMessages().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(ClassName, QStringLiteral("kyx::TKvRearrangeForm"));
  EXPECT_EQ(Caption, QStringLiteral("Rearrange Code"));
  PumpFor(50);
  const QByteArray Text = Bytes(Buffer);
  EXPECT_LT(Text.indexOf("    procedure Alpha;"), Text.indexOf("    procedure Zeta;")) << Text.toStdString();
  EXPECT_LT(Text.indexOf("procedure TSorted.Alpha;"), Text.indexOf("procedure TSorted.Zeta;")) << Text.toStdString();
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Bytes(Buffer), E2ERearrangeUnit) << Bytes(Buffer).toStdString();
}

TEST_F(AddinHostWindowTest, UseAndOpenUnitOnTheKyxMenuShowTheUseUnitsDialog) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit2.pas"), E2ECounterUnit);
  ASSERT_TRUE(Window->OpenFile(File));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  QAction* Use = Host.Ui().FindAction(QStringLiteral("KyxUseUnitAction"));
  QAction* Open = Host.Ui().FindAction(QStringLiteral("KyxOpenUnitAction"));
  ASSERT_NE(Use, nullptr);
  ASSERT_NE(Open, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Use->isEnabled() && Open->isEnabled(); })) << "Use... or Open Unit... stays disabled";
  Host.Ui().FocusEditor();
  // Above the implementation part: the interface clause is preset, also before the unit was
  // parsed in the background.
  Buffer->TopView()->SetCursorPos({1, 5});
  PumpFor(100);
  QString Caption;
  bool Interface = false;
  test::RunModal([&] { Use->trigger(); },
                 [&](QWidget* Dialog) {
                   Caption = Dialog->windowTitle();
                   auto* Interf = Dialog->findChild<QRadioButton*>(QStringLiteral("InterfaceRadio"));
                   auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("UnitsEdit"));
                   auto* OK = Dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
                   ASSERT_NE(Interf, nullptr);
                   ASSERT_NE(Edit, nullptr);
                   ASSERT_NE(OK, nullptr);
                   Interface = Interf->isChecked();
                   Edit->setText(QStringLiteral("Contnrs"));
                   OK->click();
                 },
                 QStringLiteral("kyx-host-use-units"));
  EXPECT_EQ(Caption, QStringLiteral("Use units"));
  EXPECT_TRUE(Interface);
  const QString Text = QString::fromUtf8(Bytes(Buffer));
  const qsizetype Uses = Text.indexOf(QStringLiteral("Contnrs"));
  EXPECT_GT(Uses, Text.indexOf(QStringLiteral("interface"))) << Text.toStdString();
  EXPECT_LT(Uses, Text.indexOf(QStringLiteral("TCounter = class"))) << Text.toStdString();

  test::RunModal([&] { Open->trigger(); },
                 [&](QWidget* Dialog) {
                   Caption = Dialog->windowTitle();
                   auto* Cancel = Dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
                   ASSERT_NE(Cancel, nullptr);
                   Cancel->click();
                 },
                 QStringLiteral("kyx-host-open-unit"));
  EXPECT_EQ(Caption, QStringLiteral("Open Unit"));
}

// Unit5.pas: Total three times, on lines 8, 11 and 12.
const QByteArray E2EIdentUnit =
    "unit Unit5;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nvar\r\n  Total: Integer;\r\n\r\n"
    "initialization\r\n  Total := 1;\r\n  Inc(Total);\r\nend.\r\n";

// The visible top-level widget of that object name; nullptr when none.
QWidget* VisibleTopLevel(const QString& Name) {
  for (QWidget* Top : QApplication::topLevelWidgets())
    if (Top->isVisible() && Top->objectName() == Name) return Top;
  return nullptr;
}

TEST_F(AddinHostWindowTest, FindNextOccurenceShowsTheOccurrenceInTheContextWindowOrTheHint) {
  struct TCase {
    const char* Style;
    const char* Window;
  };
  for (const TCase& Case : {TCase{"sfsContext", "IdentFindMatchForm"}, TCase{"sfsHint", "KyxHintWindow"}}) {
    SCOPED_TRACE(Case.Style);
    {
      TRegistry Registry;
      ASSERT_TRUE(Registry.OpenKey(ProductRoot + QStringLiteral("\\IdentifierSearch"), true));
      Registry.WriteString(QStringLiteral("FeedbackStyle"), QLatin1String(Case.Style));
    }
    ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
    PumpUntil([&] { return !KyxMessages().isEmpty(); });
    ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit5.pas"), E2EIdentUnit)));
    const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
    QAction* FindNext = Host.Ui().FindAction(QStringLiteral("KyxFindIdentNextAction"));
    ASSERT_NE(FindNext, nullptr);
    // On the declaration of Total (line 8, column 3).
    Buffer->TopView()->SetCursorPos(TOTAEditPos{3, 8});
    ASSERT_TRUE(PumpUntil([&] { return FindNext->isEnabled(); })) << "Find next occurence stays disabled";
    Host.Ui().FocusEditor();
    PumpFor(100);
    QWidget* Editor = Host.Ui().EditWindow()->EditControl();
    ASSERT_EQ(QApplication::focusWidget(), Editor);
    const QString Texts[] = {QStringLiteral("2 of 3"), QStringLiteral("3 of 3")};
    for (const QString& Text : Texts) {
      QTest::keyClick(Editor, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
      QWidget* Shown = nullptr;
      ASSERT_TRUE(PumpUntil([&] { return (Shown = VisibleTopLevel(QLatin1String(Case.Window))) != nullptr; }))
          << "no " << Case.Window;
      if (QLatin1String(Case.Style) == QLatin1String("sfsContext")) {
        auto* Occurences = Shown->findChild<QLabel*>(QStringLiteral("OccurencesLbl"));
        ASSERT_NE(Occurences, nullptr);
        EXPECT_EQ(Occurences->text(), Text);
        EXPECT_FALSE(Shown->isActiveWindow()) << "the window does not take the focus";
        EXPECT_EQ(QApplication::focusWidget(), Editor);
      } else {
        EXPECT_EQ(Shown->property("HintText").toString(),
                  QStringLiteral("@Find identifier|Search: Total\nOccurence %1").arg(Text));
      }
      if (&Text == &Texts[1]) {
        // The feedback window is a window of its own: drawn over the main window where it floats.
        QWidget* Main = Window->MainWindow();
        QPixmap Picture = Main->grab();
        QPainter Painter(&Picture);
        Painter.drawPixmap(Main->mapFromGlobal(Shown->pos()), Shown->grab());
        Painter.end();
        test::SaveScreenshot(Picture, QStringLiteral("kyx-host-find-identifier-%1").arg(QLatin1String(Case.Style)));
      }
    }
    if (QLatin1String(Case.Style) == QLatin1String("sfsContext")) {
      // The add-in's shut-down frees the window; the next load starts afresh.
      EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
      EXPECT_EQ(VisibleTopLevel(QLatin1String(Case.Window)), nullptr);
    }
  }
}

TEST_F(AddinHostWindowTest, ARealKeyEventInTheEditorDuplicatesTheLineOnceAsOneUndoStep) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit1.pas"), E2EUnitText);
  ASSERT_TRUE(Window->OpenFile(File));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  Buffer->TopView()->SetCursorPos({1, 3});
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  PumpFor(50);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  ASSERT_EQ(QApplication::focusWidget(), Editor);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  QTest::keyClick(Editor, Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(Bytes(Buffer), E2EUnitDuplicated);
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  // Ctrl+Z in the editor is the host's undo.
  QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Bytes(Buffer), E2EUnitText);
}

// The keys of the two indexer match commands: the start-up report, the Kyx menu and the
// editor agree on Shift+Alt+F8 and Shift+Alt+F7; in the editor each key runs its command, which
// brings the Source Indexer forward to step through its matches.
TEST_F(AddinHostWindowTest, TheIndexerMatchKeysAreTheReportedOnesOnTheMenuAndRunTheirCommandsInTheEditor) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QStringList Report = KyxMessages();
  EXPECT_TRUE(Report.contains(QStringLiteral("Shift+Alt+F8  ->  Next Indexer Match"))) << Report.join(u'\n').toStdString();
  EXPECT_TRUE(Report.contains(QStringLiteral("Shift+Alt+F7  ->  Previous Indexer Match")));
  QAction* Kyx = KyxMenu();
  ASSERT_NE(Kyx, nullptr);
  ASSERT_NE(Kyx->menu(), nullptr);
  QHash<QString, QKeySequence> Shown;
  const std::function<void(QMenu*)> Walk = [&](QMenu* Menu) {
    for (QAction* Item : Menu->actions()) {
      if (Item->menu() != nullptr) Walk(Item->menu());
      else if (!Item->isSeparator()) Shown.insert(Item->objectName(), Item->shortcut());
    }
  };
  Walk(Kyx->menu());
  const struct {
    const char* Command;
    const char* Key;
  } MenuKeys[] = {
      {"KyxNextIndexerMatchAction", "Shift+Alt+F8"},
      {"KyxPrevIndexerMatchAction", "Shift+Alt+F7"},
      {"KyxDuplicateLinesAction", "Shift+Ctrl+Alt+D"},
      {"KyxAddClassAction", ""},
  };
  for (const auto& Row : MenuKeys) {
    ASSERT_TRUE(Shown.contains(QLatin1String(Row.Command))) << Row.Command;
    EXPECT_EQ(Shown.value(QLatin1String(Row.Command)), QKeySequence(QLatin1String(Row.Key), QKeySequence::PortableText))
        << Row.Command << " shows " << Shown.value(QLatin1String(Row.Command)).toString().toStdString();
  }

  // In the editor both keys reach the add-in's binding, which runs the command: it brings the
  // Source Indexer forward to step through its matches (this unit has no index: none to show).
  const QByteArray Text =
      "unit Unit5;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nprocedure P;\r\nvar\r\n  Counter: Integer;\r\n"
      "begin\r\n  Counter := 1;\r\n  WriteLn(Counter);\r\nend;\r\n\r\nend.\r\n";
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit5.pas"), Text)));
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  PumpFor(50);
  auto* Editor = Host.Ui().EditWindow()->EditControl();
  for (const Qt::Key Key : {Qt::Key_F8, Qt::Key_F7}) {
    Host.Ui().FocusEditor();
    PumpFor(50);
    ASSERT_EQ(QApplication::focusWidget(), Editor);
    Host.ClearJournal();
    QTest::keyClick(Editor, Key, Qt::ShiftModifier | Qt::AltModifier);
    PumpFor(200);
    const QString Sent = QKeySequence(Qt::SHIFT | Qt::ALT | Key).toString(QKeySequence::PortableText);
    THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxSourceIndexerView"));
    ASSERT_NE(Form, nullptr) << Sent.toStdString();
    EXPECT_TRUE(Form->isVisible()) << Sent.toStdString();
    EXPECT_TRUE(Host.Journal().contains(QStringLiteral("Dock OnShow KyxSourceIndexerView")))
        << Sent.toStdString() << "\n" << Host.Journal().join(u'\n').toStdString();
    Form->hide();
    PumpFor(50);
  }
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-indexer-match-keys"));
}

TEST_F(AddinHostWindowTest, AClickOnLine12ThenShiftCtrlAltDDuplicatesLine12) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  QByteArray Text = "unit Unit3;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nprocedure P;\r\nbegin\r\n";
  for (int N = 9; N <= 16; ++N) Text += QStringLiteral("  WriteLn(%1);\r\n").arg(N).toLatin1();
  Text += "end;\r\n\r\nend.\r\n";
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit3.pas"), Text)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  PumpFor(50);
  auto* Editor = Host.Ui().EditWindow()->EditControl();
  ASSERT_EQ(QApplication::focusWidget(), Editor);
  // The user clicks into line 12 ("  WriteLn(12);") and presses the command's key.
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, Qt::NoModifier, Editor->PointOf({5, 12}));
  ASSERT_EQ(Buffer->TopView()->CursorPos().Line, 12);
  QTest::keyClick(Editor, Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  QByteArray Expected = Text;
  Expected.replace("  WriteLn(12);\r\n", "  WriteLn(12);\r\n  WriteLn(12);\r\n");
  EXPECT_EQ(Bytes(Buffer), Expected);
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-duplicated-line"));
}

TEST_F(AddinHostWindowTest, ScreenshotsWithAUnitOpenAndTheKyxMenuDroppedDown) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(QStringLiteral("../samples/addin/Unit1.pas")));
  Supports<IOTAEditorServices>(Host.Services())->TopBuffer()->TopView()->SetCursorPos({5, 20});
  PumpUntil([&] { return PopupHandlerPlaced(); });
  PumpFor(300);
  Window->Refresh();
  QMainWindow* Main = Window->MainWindow();
  SaveScreenshot(Main, QStringLiteral("kyx-host-unit"));
  // The "Ky&x" menu dropped down: the window with the menu drawn where it opened.
  QAction* Kyx = KyxMenu();
  ASSERT_NE(Kyx, nullptr) << "no Ky&x menu on the menu bar";
  ASSERT_NE(Kyx->menu(), nullptr);
  Main->menuBar()->setActiveAction(Kyx);
  QMenu* Menu = Kyx->menu();
  ASSERT_TRUE(PumpUntil([&] { return Menu->isVisible(); }));
  PumpFor(100);
  QPixmap Picture = Main->grab();
  {
    QPainter Painter(&Picture);
    Painter.drawPixmap(Main->mapFromGlobal(Menu->pos()), Menu->grab());
  }
  SaveScreenshot(Picture, QStringLiteral("kyx-host-menu"));
  Menu->hide();
}

// The add-in's strip above the code of every edit window of kyx-host: the entity insight bar
// showing the method the user clicked into, the standard tools with the member search bar; View,
// New Edit Window gets a strip of its own; F12 (Toggle Form/Unit) on a unit with a form hides
// the strip while the designer shows and brings the Object Inspector forward; unloading takes
// the strips out again.
TEST_F(AddinHostWindowTest, EveryEditWindowShowsTheStripAndF12HidesItWithTheForm) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit1.pas"), [] {
    QFile Sample(QStringLiteral("../samples/addin/Unit1.pas"));
    return Sample.open(QIODevice::ReadOnly) ? Sample.readAll() : QByteArray();
  }());
  ASSERT_TRUE(Window->OpenFile(File));
  Window->MainWindow()->resize(1180, 600);
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  THostEditWindow* Main = Host.Ui().EditWindow();
  const auto StripOf = [](QWidget* EditWindow) { return EditWindow->findChild<QWidget*>(QStringLiteral("EditorToolsFrame")); };
  ASSERT_TRUE(PumpUntil([&] { return StripOf(Main) != nullptr; })) << "no strip in the edit window";
  QWidget* Strip = StripOf(Main);
  QWidget* Bar = Strip->findChild<QWidget*>(QStringLiteral("tlbEntityInsight"));
  QWidget* Tools = Strip->findChild<QWidget*>(QStringLiteral("tlbStandardTools"));
  ASSERT_NE(Bar, nullptr);
  ASSERT_NE(Tools, nullptr);
  EXPECT_NE(Tools->findChild<QWidget*>(QStringLiteral("SearchBar")), nullptr);
  // The event loop as a program runs it, going idle between events (the strip follows the
  // window's view when the loop is about to wait).
  const auto IdleUntil = [](const std::function<bool()>& Done) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < 5000) {
      QEventLoop Loop;
      QTimer::singleShot(10, &Loop, &QEventLoop::quit);
      Loop.exec();
    }
    return Done();
  };
  // A click into TShape.Describe's body: the bar shows the method.
  Buffer->TopView()->SetTopPos({1, 50});
  PumpFor(50);
  QTest::mouseClick(Main->EditControl()->viewport(), Qt::LeftButton, {}, Main->EditControl()->PointOf({5, 60}));
  EXPECT_EQ(Buffer->TopView()->CursorPos().Line, 60);
  const auto BarShows = [&](const QString& Text) {
    for (const QComboBox* Box : Bar->findChildren<QComboBox*>())
      if (Box->currentText() == Text) return true;
    return false;
  };
  EXPECT_TRUE(IdleUntil([&] { return BarShows(QStringLiteral("TShape.Describe")); }));
  Window->Refresh();
  EXPECT_TRUE(Strip->isVisible());
  EXPECT_TRUE(Tools->isVisible());
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-decorated"));

  // View, New Edit Window: its own strip, once.
  QWidget* Second = Window->NewEditWindow();
  ASSERT_NE(Second, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return StripOf(Second) != nullptr; })) << "no strip in the new edit window";
  EXPECT_EQ(Second->findChildren<QObject*>(QStringLiteral("TEditorDecoratorInstances"), Qt::FindDirectChildrenOnly).size(), 1);
  Host.Ui().CloseEditWindow(static_cast<THostEditWindow*>(Second));

  // F12 on a unit with a form: the designer, the Object Inspector, no strip; F12 again: code
  // and the strip.
  THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  Host.Ui().AttachForm(Buffer, Form);
  Host.Ui().FocusEditor(Main);
  PumpFor(400);  // the add-in hooks Toggle Form/Unit 250 ms after its start
  QTest::keyClick(Main->EditControl(), Qt::Key_F12);
  EXPECT_EQ(Main->Page(), TEditorPage::FormDesigner);
  EXPECT_TRUE(PumpUntil([&] { return Host.Counter(QStringLiteral("object inspector shown")) == 1; }));
  EXPECT_TRUE(IdleUntil([&] { return !Strip->isVisible(); }));
  Host.Ui().FocusEditor(Main);
  QTest::keyClick(Window->MainWindow(), Qt::Key_F12);
  EXPECT_EQ(Main->Page(), TEditorPage::Editor);
  EXPECT_TRUE(IdleUntil([&] { return Strip->isVisible(); }));
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ViewToggleFormCommand")), 2);

  const QPointer<QWidget> Gone = Strip;
  EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
  EXPECT_TRUE(Gone.isNull());
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

// "Corvane Quillion" shows the explorer docked beside the editor, on the unit in the editor:
// its classes in the tree, the class at the cursor selected with its members in the list.
// Shift+Ctrl+Alt+E (Locate Editor Position) then selects the member at the cursor.
TEST_F(AddinHostWindowTest, CorvaneQuillionShowsTheExplorerDockedBesideTheSampleUnit) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(QStringLiteral("../samples/addin/Unit1.pas")));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  // The cursor in "procedure Describe(Lines: TStrings);" of TShape.
  Buffer->TopView()->SetCursorPos({7, 20});
  PumpUntil([&] { return PopupHandlerPlaced(); });
  PumpFor(300);
  QAction* Item = nullptr;
  for (QMenu* Menu : Window->MainWindow()->findChildren<QMenu*>())
    for (QAction* A : Menu->actions())
      if (A->text() == QStringLiteral("Corvane Quillion") && A->menu() == nullptr && A->objectName() == u"KyxShowExplorerItem")
        Item = A;
  ASSERT_NE(Item, nullptr) << "no menu item Corvane Quillion";
  Item->trigger();
  ASSERT_TRUE(PumpUntil([&] {
    const THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
    return Form != nullptr && Form->isVisible();
  }));
  PumpFor(500);
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
  ASSERT_NE(Form, nullptr);
  EXPECT_TRUE(Window->MainWindow()->isAncestorOf(Form)) << "the explorer is docked in the main window";
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kyx      "));
  auto* Tree = Form->findChild<QTreeWidget*>(QStringLiteral("ContentsTree"));
  ASSERT_NE(Tree, nullptr);
  QStringList Nodes;
  const std::function<void(QTreeWidgetItem*)> Walk = [&](QTreeWidgetItem* Node) {
    Nodes << Node->text(0);
    for (int I = 0; I < Node->childCount(); ++I) Walk(Node->child(I));
  };
  for (int I = 0; I < Tree->topLevelItemCount(); ++I) Walk(Tree->topLevelItem(I));
  for (const char* Class : {"TShape", "TCircle", "TRectangle"})
    EXPECT_TRUE(Nodes.contains(QLatin1String(Class))) << Class << " in " << Nodes.join(u'|').toStdString();
  ASSERT_NE(Tree->currentItem(), nullptr);
  EXPECT_EQ(Tree->currentItem()->text(0), QStringLiteral("TShape"));
  // The member list shows TShape's members.
  QWidget* Details = Form->findChild<QWidget*>(QStringLiteral("DetailsList"));
  ASSERT_NE(Details, nullptr);
  QStringList Rows;
  for (QAbstractItemView* View : Details->findChildren<QAbstractItemView*>())
    if (View->model() != nullptr)
      for (int Row = 0; Row < View->model()->rowCount(); ++Row) Rows << View->model()->index(Row, 0).data().toString();
  EXPECT_TRUE(Rows.join(u'|').contains(QStringLiteral("Describe"))) << Rows.join(u'|').toStdString();
  // Back in the editor, Shift+Ctrl+Alt+E locates the cursor's member: the member list takes
  // the focus with Describe selected.
  Host.Ui().FocusEditor();
  PumpFor(100);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  ASSERT_EQ(QApplication::focusWidget(), Editor);
  QTest::keyClick(Editor, Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  PumpFor(300);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(Details == QApplication::focusWidget() || Details->isAncestorOf(QApplication::focusWidget()))
      << QApplication::focusWidget()->objectName().toStdString();
  Window->Refresh();
  PumpFor(100);
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-explorer"));
}

// Unit4.pas: a routine declared in the interface and a method of a class, each with a parameter
// and a body.
const QByteArray E2EParamUnit =
    "unit Unit4;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\ntype\r\n  TLister = class\r\n  public\r\n"
    "    procedure Show(Items: TStrings);\r\n  end;\r\n\r\nfunction Count(Items: TStrings): Integer;\r\n\r\n"
    "implementation\r\n\r\nfunction Count(Items: TStrings): Integer;\r\nvar\r\n  Title: string;\r\nbegin\r\n"
    "  Title := 'Items';\r\n  Result := Items.Count;\r\nend;\r\n\r\nprocedure TLister.Show(Items: TStrings);\r\n"
    "var\r\n  Index: Integer;\r\nbegin\r\n  Index := Items.Count;\r\nend;\r\n\r\nend.\r\n";

// Shift+Alt+P in the editor, the cursor on an identifier in a routine's body, opens the add-in's
// "Parameter Wizard"; its OK writes the new parameter into both headings as one undo step.
TEST_F(AddinHostWindowTest, ShiftAltPInABodyOpensTheParameterWizardAndOKIsOneUndoableEdit) {
  struct TCase {
    TOTAEditPos Cursor;
    QByteArray OldHeading;
    QByteArray NewHeading;
  };
  const TCase Cases[] = {
      // On "Title" in the body of a routine declared in the interface.
      {{4, 22}, "function Count(Items: TStrings): Integer;", "function Count(Items: TStrings; Title: string): Integer;"},
      // On "Index" in the body of a method.
      {{4, 30}, "procedure Show(Items: TStrings);", "procedure Show(Items: TStrings; Index: Integer);"},
  };
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit4.pas"), E2EParamUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* AddParam = Host.Ui().FindAction(QStringLiteral("KyxAddParamAction"));
  ASSERT_NE(AddParam, nullptr);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.OldHeading.toStdString());
    Buffer->TopView()->SetCursorPos(Case.Cursor);
    ASSERT_TRUE(PumpUntil([&] { return AddParam->isEnabled(); })) << "Add Parameter stays disabled";
    Host.Ui().FocusEditor();
    PumpFor(100);
    QWidget* Editor = Host.Ui().EditWindow()->EditControl();
    ASSERT_EQ(QApplication::focusWidget(), Editor);
    const auto Steps = Host.Counter(QStringLiteral("undo steps"));
    QString Caption;
    QString Shown;
    const bool Opened = test::RunModal(
        [&] { QTest::keyClick(Editor, Qt::Key_P, Qt::ShiftModifier | Qt::AltModifier); },
        [&](QWidget* Dialog) {
          Caption = Dialog->windowTitle();
          for (const QLabel* Label : Dialog->findChildren<QLabel*>()) Shown += Label->text() + QLatin1Char('\n');
          auto* OK = Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
          ASSERT_NE(OK, nullptr);
          OK->click();
        },
        QStringLiteral("kyx-host-parameter-wizard"));
    ASSERT_TRUE(Opened) << "no dialog";
    ASSERT_EQ(Caption, QStringLiteral("Parameter Wizard")) << Shown.toStdString();
    PumpFor(50);
    const QByteArray Text = Bytes(Buffer);
    EXPECT_EQ(Text.count(Case.NewHeading.mid(Case.NewHeading.indexOf(' ') + 1)), 2) << Text.toStdString();
    EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
    // Ctrl+Z in the editor takes the whole edit back.
    Host.Ui().FocusEditor();
    QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(Buffer), E2EParamUnit) << Bytes(Buffer).toStdString();
  }
}

// Copy Entity on an interface's method, then Paste Entity in a class: the interface wizard shows
// its map, and OK corrects the class's method and makes the class implement the interface, as
// one undoable edit.
TEST_F(AddinHostWindowTest, PastingAnInterfacesMemberIntoAClassRunsTheInterfaceWizard) {
  const QByteArray Unit =
      "unit Shapes;\r\n\r\ninterface\r\n\r\ntype\r\n  IShape = interface\r\n    procedure Draw(Canvas: TObject);\r\n"
      "  end;\r\n\r\n  TCircle = class(TInterfacedObject)\r\n  public\r\n    procedure Draw(C: Integer);\r\n  end;\r\n\r\n"
      "implementation\r\n\r\nprocedure TCircle.Draw(C: Integer);\r\nbegin\r\nend;\r\n\r\nend.\r\n";
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Shapes.pas"), Unit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Copy = Host.Ui().FindAction(QStringLiteral("KyxCopyEntityAction"));
  QAction* Paste = Host.Ui().FindAction(QStringLiteral("KyxPasteEntityAction"));
  ASSERT_TRUE(Copy && Paste);
  // On "Draw" of the interface; the editor commands work on the edit view that has the focus.
  Buffer->TopView()->SetCursorPos({16, 7});
  ASSERT_TRUE(PumpUntil([&] { return Copy->isEnabled(); })) << "Copy Entity stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  Copy->trigger();
  PumpFor(50);
  // In the class.
  Buffer->TopView()->SetCursorPos({5, 11});
  ASSERT_TRUE(PumpUntil([&] { return Paste->isEnabled(); })) << "Paste Entity stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  QString Caption;
  const bool Opened = test::RunModal([&] { Paste->trigger(); },
                                     [&](QWidget* Dialog) {
                                       Caption = Dialog->windowTitle();
                                       auto* OK = Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
                                       ASSERT_NE(OK, nullptr);
                                       OK->click();
                                     },
                                     QStringLiteral("kyx-host-interface-wizard"));
  ASSERT_TRUE(Opened) << "no dialog: " << Bytes(Buffer).toStdString();
  EXPECT_EQ(Caption, QStringLiteral("Kyx :: Interface Wizard"));
  PumpFor(50);
  const QByteArray Text = Bytes(Buffer);
  EXPECT_TRUE(Text.contains("  TCircle = class(TInterfacedObject, IShape)")) << Text.toStdString();
  EXPECT_TRUE(Text.contains("procedure TCircle.Draw(Canvas: TObject);")) << Text.toStdString();
  EXPECT_EQ(Text.count("Draw("), 3) << "corrected in place, nothing pasted twice: " << Text.toStdString();
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
}

// Parameter Wizard... on the kyx menu, the cursor on a parameter in a method's body or on the
// method's heading line, opens the dialog on that routine's parameters.
TEST_F(AddinHostWindowTest, ParameterWizardAtTheCursorOpensOnTheRoutineInABodyOrOnItsHeading) {
  const TOTAEditPos Cursors[] = {{13, 30}, {20, 26}};  // "Items" in Show's body; "Show" in its heading
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit4.pas"), E2EParamUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Wizard = Host.Ui().FindAction(QStringLiteral("KyxRenameParamAction"));
  ASSERT_NE(Wizard, nullptr);
  for (const TOTAEditPos& Cursor : Cursors) {
    SCOPED_TRACE(Cursor.Line);
    Buffer->TopView()->SetCursorPos(Cursor);
    ASSERT_TRUE(PumpUntil([&] { return Wizard->isEnabled(); })) << "Parameter Wizard... stays disabled";
    Host.Ui().FocusEditor();
    PumpFor(100);
    QString Caption;
    QString Name;
    ASSERT_TRUE(test::RunModal([&] { Wizard->trigger(); },
                               [&](QWidget* Dialog) {
                                 Caption = Dialog->windowTitle();
                                 if (auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("ParamDropDownEdit")))
                                   Name = Edit->text();
                                 qobject_cast<QDialog*>(Dialog)->reject();
                               }));
    EXPECT_EQ(Caption, QStringLiteral("Parameter Wizard"));
    if (Cursor.Line == 30) {
      EXPECT_EQ(Name, QStringLiteral("Items"));
    }
    EXPECT_EQ(Bytes(Buffer), E2EParamUnit);
  }
}

// Ctrl+Alt+M in a class opens the add-in's "Edit Method" dialog for a new method; the name typed
// and OK write declaration and body as one undoable edit, which Ctrl+Alt+Z takes back.
TEST_F(AddinHostWindowTest, CtrlAltMInAClassOpensTheMethodDialogAndOKIsOneUndoableEdit) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit4.pas"), E2EParamUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* AddMethod = Host.Ui().FindAction(QStringLiteral("KyxAddMethodAction"));
  ASSERT_NE(AddMethod, nullptr);
  Buffer->TopView()->SetCursorPos({5, 11});  // on the line declaring Show in TLister
  ASSERT_TRUE(PumpUntil([&] { return AddMethod->isEnabled(); })) << "Add Method stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  ASSERT_EQ(QApplication::focusWidget(), Editor);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  QString Caption;
  const bool Opened = test::RunModal(
      [&] { QTest::keyClick(Editor, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier); },
      [&](QWidget* Dialog) {
        Caption = Dialog->windowTitle();
        auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("NameEdit"));
        ASSERT_NE(Name, nullptr);
        Name->selectAll();
        QTest::keyClicks(Name, QStringLiteral("Refresh"));
        auto* OK = Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
        ASSERT_NE(OK, nullptr);
        OK->click();
      },
      QStringLiteral("kyx-host-add-method"));
  ASSERT_TRUE(Opened) << "no dialog";
  EXPECT_EQ(Caption, QStringLiteral("Add TLister method"));
  PumpFor(50);
  const QByteArray Text = Bytes(Buffer);
  EXPECT_TRUE(Text.contains("    procedure Refresh;\r\n")) << Text.toStdString();
  EXPECT_TRUE(Text.contains("procedure TLister.Refresh;\r\n")) << Text.toStdString();
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  Host.Ui().FocusEditor();
  QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  PumpFor(50);
  EXPECT_EQ(Bytes(Buffer), E2EParamUnit) << Bytes(Buffer).toStdString();

  // Ctrl+E on the method opens the same dialog to edit it; Cancel leaves the unit alone.
  Buffer->TopView()->SetCursorPos({16, 11});  // on "Show"
  Host.Ui().FocusEditor();
  PumpFor(100);
  Caption.clear();
  EXPECT_TRUE(test::RunModal([&] { QTest::keyClick(Editor, Qt::Key_E, Qt::ControlModifier); },
                             [&](QWidget* Dialog) {
                               Caption = Dialog->windowTitle();
                               qobject_cast<QDialog*>(Dialog)->reject();
                             }));
  EXPECT_EQ(Caption, QStringLiteral("Edit TLister method"));
  EXPECT_EQ(Bytes(Buffer), E2EParamUnit);
}

// Ctrl+Alt+P and Ctrl+Alt+F in a class open the add-in's property and field dialogs; the name and
// type typed and OK write the member as one undoable edit.
TEST_F(AddinHostWindowTest, CtrlAltPAndCtrlAltFInAClassOpenTheirDialogsAndOKIsOneUndoableEdit) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit4.pas"), E2EParamUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  struct TCase {
    Qt::Key Key;
    const char* Action;
    const char* Caption;
    const char* Name;
    QByteArray Written;
  };
  const TCase Cases[] = {
      {Qt::Key_P, "KyxAddPropertyAction", "Edit TLister property", "Total", "    property Total: Integer"},
      {Qt::Key_F, "KyxAddFieldAction", "Edit TLister field", "FTotal", "    FTotal: Integer;\r\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Action);
    QAction* Add = Host.Ui().FindAction(QString::fromLatin1(Case.Action));
    ASSERT_NE(Add, nullptr);
    Buffer->TopView()->SetCursorPos({5, 11});  // on the line declaring Show in TLister
    ASSERT_TRUE(PumpUntil([&] { return Add->isEnabled(); })) << "the command stays disabled";
    Host.Ui().FocusEditor();
    PumpFor(100);
    QWidget* Editor = Host.Ui().EditWindow()->EditControl();
    ASSERT_EQ(QApplication::focusWidget(), Editor);
    const auto Steps = Host.Counter(QStringLiteral("undo steps"));
    QString Caption;
    const bool Opened = test::RunModal(
        [&] { QTest::keyClick(Editor, Case.Key, Qt::ControlModifier | Qt::AltModifier); },
        [&](QWidget* Dialog) {
          Caption = Dialog->windowTitle();
          auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("NameEdit"));
          auto* Type = Dialog->findChild<QLineEdit*>(QStringLiteral("FTypeSelector"));
          ASSERT_NE(Name, nullptr);
          ASSERT_NE(Type, nullptr);
          Name->setText(QString::fromLatin1(Case.Name));
          Type->setText(QStringLiteral("Integer"));
          auto* OK = Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
          ASSERT_NE(OK, nullptr);
          OK->click();
        });
    ASSERT_TRUE(Opened) << "no dialog";
    EXPECT_EQ(Caption, QString::fromLatin1(Case.Caption));
    PumpFor(50);
    const QByteArray Text = Bytes(Buffer);
    EXPECT_TRUE(Text.contains(Case.Written)) << Text.toStdString();
    EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
    Host.Ui().FocusEditor();
    QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    PumpFor(50);
    EXPECT_EQ(Bytes(Buffer), E2EParamUnit) << Bytes(Buffer).toStdString();
  }
}

// kyx-host's desktop: loaded once the add-in has started (its tool windows are registered then),
// written again when the add-in is unloaded (at quit too). The tool window is the test's own,
// standing in for one of the add-in's.
TEST_F(AddinHostWindowTest, TheDesktopIsLoadedAfterTheAddinStartedAndWrittenWhenItIsUnloaded) {
  const QString Desktop = Dir.File(QStringLiteral("config/kyx-host.dst"));
  Window->SetDesktopFileName(Desktop);
  const auto Services = Supports<INTAServices>(Host.Services());
  const auto Dockable = std::make_shared<TTestDockableForm>();
  Services->RegisterDockableForm(Dockable);
  // A desktop of an earlier session that shows the tool window; closed since.
  qobject_cast<IKyxDockForm*>(Services->CreateDockableForm(Dockable))->ShowForm();
  ASSERT_TRUE(Window->SaveDesktop());
  Host.Ui().DestroyDockForm(QStringLiteral("KyxHostTestWindow"));
  ASSERT_EQ(Host.Ui().DockForm(QStringLiteral("KyxHostTestWindow")), nullptr);

  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxHostTestWindow"));
  ASSERT_NE(Form, nullptr) << "the desktop was not loaded after the add-in started";
  EXPECT_TRUE(PumpUntil([&] { return Form->isVisible() && FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr; }));

  // The unload writes the desktop anew.
  Services->UnregisterDockableForm(Dockable);
  ASSERT_TRUE(QFile::remove(Desktop));
  EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
  EXPECT_TRUE(QFileInfo(Desktop).isFile());
}

// Unit5.pas: a class in the interface and a method body that uses an undeclared N.
const QByteArray E2EEntityUnit =
    "unit Unit5;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\ntype\r\n  TLister = class\r\n  public\r\n"
    "    procedure Show(Items: TStrings);\r\n  end;\r\n\r\nimplementation\r\n\r\nprocedure TLister.Show(Items: TStrings);\r\n"
    "begin\r\n  N := Items.Count;\r\nend;\r\n\r\nend.\r\n";

// Ctrl+Alt+D opens "Edit Delegate" and Ctrl+L "Add local variable", the add-in's real dialogs;
// each OK changes the buffer as one undoable edit.
TEST_F(AddinHostWindowTest, CtrlAltDAndCtrlLOpenTheRealDialogsAndOKIsOneUndoableEdit) {
  struct TCase {
    const char* Name;
    TOTAEditPos Cursor;
    Qt::KeyboardModifiers Modifiers;
    Qt::Key Key;
    const char* Action;
    const char* Caption;
    const char* Written;
  };
  const TCase Cases[] = {
      {"local var", {3, 18}, Qt::ControlModifier, Qt::Key_L, "KyxAddLocalVarAction", "Add local variable", "  N: Integer;"},
      {"delegate", {3, 9}, Qt::ControlModifier | Qt::AltModifier, Qt::Key_D, "KyxAddDelegateAction", "Edit Delegate",
       "= procedure(Sender: TObject) of object;"},
  };
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit5.pas"), E2EEntityUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Buffer->TopView()->SetCursorPos(Case.Cursor);
    QAction* Command = Host.Ui().FindAction(QString::fromLatin1(Case.Action));
    ASSERT_NE(Command, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Command->isEnabled(); })) << "the command stays disabled";
    PumpFor(300);
    Host.Ui().FocusEditor();
    PumpFor(100);
    QWidget* Editor = Host.Ui().EditWindow()->EditControl();
    ASSERT_EQ(QApplication::focusWidget(), Editor);
    const auto Steps = Host.Counter(QStringLiteral("undo steps"));
    QString Caption;
    const bool Opened = test::RunModal([&] { QTest::keyClick(Editor, Case.Key, Case.Modifiers); },
                                       [&](QWidget* Dialog) {
                                         Caption = Dialog->windowTitle();
                                         auto* OK = Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
                                         ASSERT_NE(OK, nullptr);
                                         OK->click();
                                       });
    ASSERT_TRUE(Opened) << "no dialog: " << KyxMessages().join(u'|').toStdString();
    EXPECT_EQ(Caption, QString::fromLatin1(Case.Caption));
    PumpFor(50);
    const QByteArray Text = Bytes(Buffer);
    EXPECT_TRUE(Text.contains(Case.Written)) << Text.toStdString();
    EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
    Host.Ui().FocusEditor();
    QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(Buffer), E2EEntityUnit) << Bytes(Buffer).toStdString();
  }
}


}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// Ctrl+Alt+I in a class opens the indexer dialog, whose template hint names the templates
// folder; with a template put there, OK writes the property, its getter and the template's
// constructor code as one undoable edit.
TEST_F(AddinHostWindowTest, CtrlAltIOpensTheIndexerDialogAndOKWithATemplateIsOneUndoableEdit) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit5.pas"), E2EEntityUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  Buffer->TopView()->SetCursorPos({11, 9});
  QAction* Command = Host.Ui().FindAction(QStringLiteral("KyxAddIndexerAction"));
  ASSERT_NE(Command, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Command->isEnabled(); })) << "the command stays disabled";
  PumpFor(300);
  const auto PressCtrlAltI = [&](const std::function<void(QWidget*)>& Drive) {
    Host.Ui().FocusEditor();
    PumpFor(100);
    QWidget* Editor = Host.Ui().EditWindow()->EditControl();
    return test::RunModal([&] { QTest::keyClick(Editor, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier); }, Drive);
  };
  // The first opening: no template yet; the hint names the folder.
  QString Folder;
  ASSERT_TRUE(PressCtrlAltI([&](QWidget* Dialog) {
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Add TLister indexer property"));
    auto* Templates = Dialog->findChild<QComboBox*>(QStringLiteral("ImplementationCombo"));
    ASSERT_NE(Templates, nullptr);
    EXPECT_EQ(Templates->count(), 1);
    Folder = Templates->toolTip().section(QLatin1Char('\n'), 1);
    Dialog->findChild<QAbstractButton*>(QStringLiteral("CancelBtn"))->click();
  })) << "no dialog: " << KyxMessages().join(u'|').toStdString();
  EXPECT_EQ(Bytes(Buffer), E2EEntityUnit) << "Cancel wrote nothing";
  ASSERT_FALSE(Folder.isEmpty());
  QDir().mkpath(Folder);
  QFile Template(Folder + QStringLiteral("/StringList.pas"));
  ASSERT_TRUE(Template.open(QIODevice::WriteOnly));
  // The template's unit brings the field its code uses.
  Template.write("//Kv#:description=String list\n//Kv#:getter=begin\\N  Result := FItems[Index];\\Nend;\n"
                 "//Kv#:ctor=FItems := TStringList.Create;\nunit StringList;\n\ninterface\n\ntype\n"
                 "  TTemplate = class\n  private\n    FItems: TStrings;\n  end;\n\nimplementation\n\nend.\n");
  Template.close();

  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  ASSERT_TRUE(PressCtrlAltI([&](QWidget* Dialog) {
    auto* Templates = Dialog->findChild<QComboBox*>(QStringLiteral("ImplementationCombo"));
    ASSERT_NE(Templates, nullptr);
    ASSERT_EQ(Templates->count(), 2);
    Templates->setCurrentIndex(1);
    Q_EMIT Templates->activated(1);
    auto* Type = Dialog->findChild<QLineEdit*>(QStringLiteral("FTypeSelector"));
    ASSERT_NE(Type, nullptr);
    Type->setText(QStringLiteral("string"));
    Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->click();
  }));
  PumpFor(50);
  const QByteArray Text = Bytes(Buffer);
  for (const char* Written : {"    FItems: TStrings;", "property Items[Index: Integer]: string read GetItems; default;",
                              "function TLister.GetItems(Index: Integer): string;", "  Result := FItems[Index];",
                              "constructor TLister.Create;", "  FItems := TStringList.Create;"})
    EXPECT_TRUE(Text.contains(Written)) << Written << "\n" << Text.toStdString();
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  Host.Ui().FocusEditor();
  QTest::keyClick(Host.Ui().EditWindow()->EditControl(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Bytes(Buffer), E2EEntityUnit) << Bytes(Buffer).toStdString();
}

TEST_F(AddinHostWindowTest, PropertiesOnTheKyxMenuReachesTheUsageReportPage) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  QAction* Properties = Host.Ui().FindAction(QStringLiteral("KyxPropertiesAction"));
  ASSERT_NE(Properties, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Properties->isEnabled(); })) << "Properties stays disabled";
  int Rows = -1;
  QString Label;
  const bool Shown = test::RunModal([&] { Properties->trigger(); }, [&](QWidget* Dialog) {
    // The dialog lives in the add-in's library: it is found through Qt's own classes.
    auto* Tree = Dialog->findChild<QTreeWidget*>();
    ASSERT_NE(Tree, nullptr);
    const QList<QTreeWidgetItem*> Items = Tree->findItems(QStringLiteral("Usage report"), Qt::MatchExactly);
    ASSERT_EQ(Items.size(), 1);
    Tree->setCurrentItem(Items.first());
    QApplication::processEvents();
    QWidget* Page = Dialog->findChild<QWidget*>(QStringLiteral("KyxUsageReportForm"));
    ASSERT_NE(Page, nullptr);
    if (auto* View = Page->findChild<QTreeView*>()) Rows = View->model()->rowCount();
    if (auto* Reset = Page->findChild<QLabel*>(QStringLiteral("ResetLbl"))) Label = Reset->text();
    test::SaveScreenshot(Dialog, QStringLiteral("kyx-host-usage-report"));
    Dialog->close();
  });
  EXPECT_TRUE(Shown);
  EXPECT_GT(Rows, 10) << "one row per operation of the add-in";
  EXPECT_TRUE(Label.startsWith(QStringLiteral("Last reset on "))) << Label.toStdString();
}

// Until the explorer is shown in the host, "Key bindings" > "Explorer Shortcuts" offers no list
// to edit, only the note that the explorer must be visible.
TEST_F(AddinHostWindowTest, PropertiesOnTheKyxMenuReachesTheExplorerShortcutsPage) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  QAction* Properties = Host.Ui().FindAction(QStringLiteral("KyxPropertiesAction"));
  ASSERT_NE(Properties, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Properties->isEnabled(); })) << "Properties stays disabled";
  QStringList Items;
  QString Parent;
  const bool Shown = test::RunModal([&] { Properties->trigger(); }, [&](QWidget* Dialog) {
    auto* Tree = Dialog->findChild<QTreeWidget*>();
    ASSERT_NE(Tree, nullptr);
    const QList<QTreeWidgetItem*> Found =
        Tree->findItems(QStringLiteral("Explorer Shortcuts"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(Found.size(), 1);
    if (Found.first()->parent()) Parent = Found.first()->parent()->text(0);
    Tree->setCurrentItem(Found.first());
    QApplication::processEvents();
    QWidget* Page = Dialog->findChild<QWidget*>(QStringLiteral("KyxExplorerShortcutsForm"));
    ASSERT_NE(Page, nullptr);
    if (auto* Combo = Page->findChild<QComboBox*>(QStringLiteral("ActionsCombo")))
      for (int I = 0; I < Combo->count(); ++I) Items << Combo->itemText(I);
    Dialog->close();
  });
  EXPECT_TRUE(Shown);
  EXPECT_EQ(Parent, QStringLiteral("Key bindings"));
  EXPECT_EQ(Items, QStringList{QStringLiteral("Explorer must be visible to modify shortcuts.")});
}

// "Apply Class Template" in a class of the top unit: the registered templates show as a menu,
// the sample template's declared counter name is asked in "Code Template Parameters", and its
// members go into the class as one undo step of the host, which one host undo takes back.
TEST_F(AddinHostWindowTest, ApplyClassTemplateShowsThePopupAndTheSampleIsOneUndoStep) {
  const QString Sample = QFileInfo(QStringLiteral("../samples/addin/templates/Counter.pas")).absoluteFilePath();
  ASSERT_TRUE(QFile::exists(Sample)) << Sample.toStdString();
  {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(ProductRoot + QStringLiteral("\\Templates"), true));
    Registry.WriteString(QStringLiteral("Counter"), u'"' + Sample + QStringLiteral("\",Samples"));
  }
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString File = Dir.Write(QStringLiteral("src/Unit2.pas"), E2ECounterUnit);
  ASSERT_TRUE(Window->OpenFile(File));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  // Line 8, in the class: "    function GetCount: Integer;".
  Buffer->TopView()->SetCursorPos({6, 8});
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Apply = Host.Ui().FindAction(QStringLiteral("KyxApplyClassTemplateAction"));
  ASSERT_NE(Apply, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Apply->isEnabled(); })) << "Apply Class Template stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  const QByteArray Before = Bytes(Buffer);
  const int Steps = Host.Counter(QStringLiteral("undo steps"));

  // First the menu, then the parameters dialog; anything still open after five seconds is closed.
  QStringList MenuItems;
  QString DialogTitle;
  bool MenuSeen = false;
  bool DialogSeen = false;
  QElapsedTimer Clock;
  Clock.start();
  QTimer Poll;
  Poll.setInterval(10);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    if (Clock.elapsed() > 5000) {
      Poll.stop();
      if (QWidget* Open = QApplication::activePopupWidget()) Open->close();
      if (QWidget* Open = QApplication::activeModalWidget()) Open->close();
      return;
    }
    if (!MenuSeen) {
      auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!Menu) return;
      MenuSeen = true;
      QAction* Counter = nullptr;
      for (QAction* Item : Menu->actions()) {
        MenuItems << Item->text();
        if (Item->text() == QStringLiteral("Apply Counter template")) Counter = Item;
      }
      SaveScreenshot(Menu, QStringLiteral("kyx-host-class-template-menu"));
      if (!Counter) {
        Menu->close();
        return;
      }
      Menu->setActiveAction(Counter);
      QTest::keyClick(Menu, Qt::Key_Return);
      return;
    }
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal || DialogSeen) return;
    DialogSeen = true;
    Poll.stop();
    DialogTitle = Modal->windowTitle();
    SaveScreenshot(Modal, QStringLiteral("kyx-host-class-template-parameters"));
    auto* OK = Modal->findChild<QPushButton*>(QStringLiteral("OKBtn"));
    if (OK)
      OK->click();
    else
      Modal->close();
  });
  Poll.start();
  Apply->trigger();
  Poll.stop();

  EXPECT_EQ(MenuItems, QStringList{QStringLiteral("Apply Counter template")});
  EXPECT_TRUE(DialogSeen);
  EXPECT_EQ(DialogTitle, QStringLiteral("Code Template Parameters"));
  const QString Text = QString::fromUtf8(Bytes(Buffer));
  for (const char* Expected : {"    FCounter: Integer;\r\n", "    procedure IncrementCounter;\r\n",
                               "    property Counter: Integer read FCounter;\r\n",
                               "procedure TCounter.IncrementCounter;\r\nbegin\r\n  Inc(FCounter);\r\nend;\r\n",
                               "procedure TCounter.ResetCounter;\r\nbegin\r\n  FCounter := 0;\r\nend;\r\n"})
    EXPECT_TRUE(Text.contains(QLatin1String(Expected))) << Expected << "\n" << Text.toStdString();
  EXPECT_FALSE(Text.contains(QStringLiteral("<!"))) << Text.toStdString();
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_EQ(Bytes(Buffer), Before);
}

// Unit6.pas declares TBase; Unit7.pas its descendant TDerived.
const QByteArray E2EBaseUnit =
    "unit Unit6;\r\n\r\ninterface\r\n\r\ntype\r\n  TBase = class(TObject)\r\n  public\r\n    procedure Run;\r\n"
    "  end;\r\n\r\nimplementation\r\n\r\nprocedure TBase.Run;\r\nbegin\r\nend;\r\n\r\nend.\r\n";
const QByteArray E2EDerivedUnit =
    "unit Unit7;\r\n\r\ninterface\r\n\r\nuses\r\n  Unit6;\r\n\r\ntype\r\n  TDerived = class(TBase)\r\n"
    "  public\r\n    procedure Walk;\r\n  end;\r\n\r\nimplementation\r\n\r\nprocedure TDerived.Walk;\r\nbegin\r\n"
    "end;\r\n\r\nend.\r\n";

// "Show Related Classes" on a class opens the related-classes pop-up at the mouse, with the
// ancestor (not parsed yet: grey) and the siblings; choosing the class itself among the
// siblings puts the editor on its declaration and closes the pop-up.
TEST_F(AddinHostWindowTest, ShowRelatedClassesOpensThePopupAtTheMouseAndChoosingNavigates) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const QString Base = Dir.Write(QStringLiteral("src/Unit6.pas"), E2EBaseUnit);
  const QString Derived = Dir.Write(QStringLiteral("src/Unit7.pas"), E2EDerivedUnit);
  ASSERT_TRUE(Window->OpenFile(Base));
  ASSERT_TRUE(Window->OpenFile(Derived));
  const auto Editors = Supports<IOTAEditorServices>(Host.Services());
  const auto Buffer = Editors->TopBuffer();
  ASSERT_TRUE(Buffer->FileName().endsWith(QStringLiteral("Unit7.pas"))) << Buffer->FileName().toStdString();
  // Line 11, in TDerived: "    procedure Walk;".
  Buffer->TopView()->SetCursorPos({7, 11});
  QAction* Related = Host.Ui().FindAction(QStringLiteral("KyxRelatedClassesAction"));
  ASSERT_NE(Related, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Related->isEnabled(); })) << "Show Related Classes stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  const auto FindPopup = [] {
    QWidget* Found = nullptr;
    for (QWidget* Top : QApplication::topLevelWidgets())
      if (Top->isVisible() && QLatin1String(Top->metaObject()->className()) == QLatin1String("kyx::TKyxRelatedClassesForm"))
        Found = Top;
    return Found;
  };
  const QPoint Mouse = QCursor::pos();
  QWidget* Popup = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    if (!FindPopup()) Related->trigger();
    return (Popup = FindPopup()) != nullptr;
  })) << "no related-classes pop-up";
  EXPECT_EQ(Popup->x(), Mouse.x());
  SaveScreenshot(Popup, QStringLiteral("kyx-host-related-classes"));
  auto* Tree = Popup->findChild<QTreeWidget*>(QStringLiteral("TreeView"));
  ASSERT_NE(Tree, nullptr);
  ASSERT_EQ(Tree->topLevelItemCount(), 2);
  EXPECT_EQ(Tree->topLevelItem(0)->text(0), QStringLiteral("ancestor"));
  ASSERT_EQ(Tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(Tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("TBase"));
  QTreeWidgetItem* Siblings = Tree->topLevelItem(1);
  EXPECT_EQ(Siblings->text(0), QStringLiteral("siblings"));
  ASSERT_EQ(Siblings->childCount(), 1);
  EXPECT_EQ(Siblings->child(0)->text(0), QStringLiteral("TDerived"));
  Tree->setCurrentItem(Siblings->child(0));
  QPointer<QWidget> Open(Popup);
  QTest::keyClick(Tree, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return !Open; })) << "the pop-up stays";
  // Line 9 holds "  TDerived = class(TBase)".
  EXPECT_TRUE(Editors->TopBuffer()->FileName().endsWith(QStringLiteral("Unit7.pas")));
  EXPECT_EQ(Editors->TopBuffer()->TopView()->CursorPos().Line, 9);
}

// Unit5.pas: a routine whose body holds a with statement over a block.
const QByteArray E2EWithUnit =
    "unit Unit5;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\ntype\r\n  TPoint2 = class\r\n    X, Y: Integer;\r\n"
    "  end;\r\n\r\nprocedure Move(P: TPoint2);\r\nbegin\r\n  with P do\r\n  begin\r\n    X := 1;\r\n    Y := 2;\r\n"
    "  end;\r\nend;\r\n\r\nend.\r\n";

// Shift+Alt+W in the editor on a with statement opens "Convert with statement"; its OK removes
// the with clause and the block as one undo step, and Ctrl+Z takes it back.
TEST_F(AddinHostWindowTest, ShiftAltWOnAWithStatementConvertsItAsOneUndoableEdit) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Unit5.pas"), E2EWithUnit)));
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Convert = Host.Ui().FindAction(QStringLiteral("KyxWithConverterAction"));
  ASSERT_NE(Convert, nullptr);
  EXPECT_EQ(Convert->text(), QStringLiteral("Convert with statement"));
  Buffer->TopView()->SetCursorPos({3, 14});
  ASSERT_TRUE(PumpUntil([&] { return Convert->isEnabled(); })) << "Convert with statement stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  ASSERT_EQ(QApplication::focusWidget(), Editor);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  QString Caption;
  QString Preview;
  const bool Opened = test::RunModal(
      [&] { QTest::keyClick(Editor, Qt::Key_W, Qt::ShiftModifier | Qt::AltModifier); },
      [&](QWidget* Dialog) {
        Caption = Dialog->windowTitle();
        if (auto* Text = Dialog->findChild<QTextEdit*>(QStringLiteral("Preview"))) Preview = Text->toPlainText();
        auto* OK = Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
        ASSERT_NE(OK, nullptr);
        OK->click();
      },
      QStringLiteral("kyx-host-with-converter"));
  ASSERT_TRUE(Opened) << "no dialog";
  EXPECT_EQ(Caption, QStringLiteral("Convert with statement"));
  EXPECT_TRUE(Preview.contains(QStringLiteral("begin\n  X := 1;\n  Y := 2;\nend;"))) << Preview.toStdString();
  PumpFor(50);
  QByteArray Expected = E2EWithUnit;
  Expected.replace("  with P do\r\n  begin\r\n    X := 1;\r\n    Y := 2;\r\n  end;\r\n", "  X := 1;\r\n  Y := 2;\r\n");
  EXPECT_EQ(Bytes(Buffer), Expected);
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  Host.Ui().FocusEditor();
  QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Bytes(Buffer), E2EWithUnit);
}

// The texts of a dialog's list view (the report view of the child named Name): one line per row,
// its columns joined by "|".
QStringList ListRows(QWidget* Dialog, const QString& Name) {
  QStringList Rows;
  QWidget* List = Dialog->findChild<QWidget*>(Name);
  QTreeView* View = List ? List->findChild<QTreeView*>() : nullptr;
  if (!View || !View->model()) return Rows;
  const QAbstractItemModel* Model = View->model();
  for (int Row = 0; Row < Model->rowCount(); ++Row) {
    QStringList Columns;
    for (int Column = 0; Column < Model->columnCount(); ++Column)
      Columns << Model->data(Model->index(Row, Column)).toString();
    Rows << Columns.join(u'|');
  }
  return Rows;
}

// The sample form unit: the Kyx menu's accelerator key wizard lists the keys of the form read
// from its .dfm, and the action list shortcut wizard shows its action list; Cancel changes
// nothing in the form.
TEST_F(AddinHostWindowTest, TheSampleFormsWizardsShowItsKeysAndItsActionList) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  // The sample's unit and form, as a user opens them.
  const auto Sample = [](const char* Name) {
    QFile File(QStringLiteral("../samples/addin/") + QLatin1String(Name));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  };
  Dir.Write(QStringLiteral("src/ShortcutsForm.dfm"), Sample("ShortcutsForm.dfm"));
  ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/ShortcutsForm.pas"), Sample("ShortcutsForm.pas"))));
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  QAction* Accelerators = Host.Ui().FindAction(QStringLiteral("KyxAcceleratorWizardAction"));
  ASSERT_NE(Accelerators, nullptr);
  EXPECT_EQ(Accelerators->text(), QStringLiteral("Accelerator Key wizard..."));
  ASSERT_TRUE(PumpUntil([&] { return Accelerators->isEnabled(); }));
  // The commands work on the top unit while its editor has the focus.
  Host.Ui().FocusEditor();
  PumpFor(100);
  QStringList Rows;
  QString Free;
  int Roots = 0;
  ASSERT_TRUE(test::RunModal(
      [&] { Accelerators->trigger(); },
      [&](QWidget* Dialog) {
        Rows = ListRows(Dialog, QStringLiteral("ListView"));
        if (auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("FreeEdit"))) Free = Edit->text();
        if (auto* Combo = Dialog->findChild<QComboBox*>(QStringLiteral("RootCombo"))) Roots = Combo->count();
        Dialog->close();
      },
      QStringLiteral("kyx-host-accelerator-wizard")))
      << "no accelerator window" << [&] {
           QStringList All;
           for (const TToolMessage& Message : Host.Messages()) All << Message.Group + ": " + Message.Text;
           return (All + Host.Failures()).join(u'\n').toStdString();
         }();
  EXPECT_EQ(Rows.size(), 8) << Rows.join(u'\n').toStdString();
  EXPECT_TRUE(Rows.contains(QStringLiteral("O|&Options|OptionsButton|TButton"))) << Rows.join(u'\n').toStdString();
  EXPECT_EQ(Free, QStringLiteral("BCFHIJKLMPQRSTUVWXYZ013456789"));
  EXPECT_EQ(Roots, 3);

  QAction* Shortcuts = Host.Ui().FindAction(QStringLiteral("KyxShortcutWizardAction"));
  ASSERT_NE(Shortcuts, nullptr);
  QString Caption;
  QStringList Lists;
  QStringList Actions;
  ASSERT_TRUE(test::RunModal(
      [&] { Shortcuts->trigger(); },
      [&](QWidget* Dialog) {
        Caption = Dialog->windowTitle();
        if (auto* Combo = Dialog->findChild<QComboBox*>(QStringLiteral("ListCombo")))
          for (int I = 0; I < Combo->count(); ++I) Lists << Combo->itemText(I);
        Actions = ListRows(Dialog, QStringLiteral("KeyBindingsFrame"));
        auto* Cancel = Dialog->findChild<QAbstractButton*>(QStringLiteral("CancelBtn"));
        ASSERT_NE(Cancel, nullptr);
        Cancel->click();
      },
      QStringLiteral("kyx-host-action-shortcut-wizard")))
      << "no action shortcut dialog";
  EXPECT_EQ(Caption, QStringLiteral("Kyx ActionList Shortcut wizard"));
  EXPECT_EQ(Lists, QStringList{QStringLiteral("ShortcutsDemoForm.MainActions")});
  EXPECT_EQ(Actions, (QStringList{QStringLiteral("Save|Ctrl+S"), QStringLiteral("Open...|Ctrl+O"), QStringLiteral("Help|F1")}));
}

// The sample project beside the sample unit, opened as a user opens it (File, Open Project...):
// its two units are the project's modules, its source is the top unit, and the multi-file string
// wizard's Add Project Files lists both units.
TEST_F(AddinHostWindowTest, TheSampleProjectOpensWithItsTwoUnitsAsModules) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  const auto Copy = [&](const char* Name) {
    QFile File(QStringLiteral("../samples/addin/") + QLatin1String(Name));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
    return Dir.Write(QStringLiteral("sample/") + QLatin1String(Name), File.readAll());
  };
  for (const char* Name : {"Unit1.pas", "ShortcutsForm.pas", "ShortcutsForm.dfm"}) Copy(Name);
  const QString Source = Copy("SampleApp.dpr");
  ASSERT_TRUE(Window->OpenProject(Source)) << Window->LastError().toStdString();

  const auto Group = Supports<IOTAModuleServices>(Host.Services())->MainProjectGroup();
  const auto Project = Group ? Group->ActiveProject() : nullptr;
  ASSERT_NE(Project, nullptr);
  QStringList Modules;
  for (int I = 0; I < Project->GetModuleCount(); ++I) Modules << QFileInfo(Project->GetModule(I)->FileName()).fileName();
  EXPECT_EQ(Modules, (QStringList{QStringLiteral("Unit1.pas"), QStringLiteral("ShortcutsForm.pas")}));
  EXPECT_EQ(QFileInfo(Supports<IOTAEditorServices>(Host.Services())->TopBuffer()->FileName()).fileName(),
            QStringLiteral("SampleApp.dpr"));

  QAction* Wizard = Host.Ui().FindAction(QStringLiteral("KyxMultiFileStringWizardAction"));
  ASSERT_NE(Wizard, nullptr);
  Wizard->trigger();
  // The wizard's window, docked, and its tool bar's Add Project Files.
  QWidget* Form = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (QWidget* Top : QApplication::topLevelWidgets())
      if (auto* Found = Top->findChild<QWidget*>(QStringLiteral("KyxMultiFileWizardView")); Found && Found->isVisible())
        Form = Found;
    return Form != nullptr;
  })) << "no multi-file string wizard window";
  QAction* AddProjectFiles = nullptr;
  for (QAction* Action : Form->findChildren<QAction*>())
    if (Action->text().remove(u'&') == QStringLiteral("Add Project Files")) AddProjectFiles = Action;
  ASSERT_NE(AddProjectFiles, nullptr);
  AddProjectFiles->trigger();
  PumpFor(100);
  QStringList Listed;
  for (const QString& Row : ListRows(Form, QStringLiteral("ListView"))) Listed << QFileInfo(Row.section(u'|', 0, 0)).fileName();
  EXPECT_EQ(Listed, (QStringList{QStringLiteral("Unit1.pas"), QStringLiteral("ShortcutsForm.pas")}));
  test::SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-sample-project"));
}

// A second unit opened after the first was on top gets its class commands as the first did.
TEST_F(AddinHostWindowTest, ASecondUnitOpenedGetsItsClassCommands) {
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
  PumpUntil([&] { return !KyxMessages().isEmpty(); });
  QAction* Convert = Host.Ui().FindAction(QStringLiteral("KyxConvertToMethodAction"));
  ASSERT_NE(Convert, nullptr);
  for (const QString& Name : {QStringLiteral("src/UnitA.pas"), QStringLiteral("src/UnitB.pas")}) {
    SCOPED_TRACE(Name.toStdString());
    ASSERT_TRUE(Window->OpenFile(Dir.Write(Name, E2ECounterUnit)));
    const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
    ASSERT_TRUE(Buffer->FileName().endsWith(Name.mid(4)));
    Buffer->TopView()->SetCursorPos({15, 10});
    EXPECT_TRUE(PumpUntil([&] { return Convert->isEnabled(); })) << "Convert to Method stays disabled";
    Buffer->TopView()->SetCursorPos({1, 1});
  }
}

}  // namespace
}  // namespace kyx::test
