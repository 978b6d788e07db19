// The whole add-in end to end in kyx-host's window: the real library loaded with registry and
// XDG folders of the test's own, a fixture project of the test's own opened (a program with
// units, a form unit with its text form file, a detailed map, a ".dof" and a generated
// executable), then the commands of the Kyx menu, the editor's context menu and the tool bar
// run on its units, the tool windows and option pages opened, and the library unloaded clean.
#include "e2e/AddinTestSupport.h"
#include "KyxHostWindow.h"
#include "support/BuildPaths.h"

#include "IDEExplorer/ModuleAnalyzer/ModuleAnalyzerTestSupport.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Windows/Registry.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>

namespace kyx::test::wiring {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using kyx::kyxhost::TKyxHostWindow;

const QString ProductRoot = QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0");

bool PumpUntil(const std::function<bool()>& Done, int Milliseconds = 5000) {
  QElapsedTimer Clock;
  Clock.start();
  while (!Done() && Clock.elapsed() < Milliseconds) {
    QEventLoop Loop;
    QTimer::singleShot(5, &Loop, &QEventLoop::quit);
    Loop.exec();
  }
  return Done();
}

void PumpFor(int Milliseconds) {
  PumpUntil([] { return false; }, Milliseconds);
}

QByteArray ReadAll(const QString& Name) {
  QFile File(Name);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// kyx-host's window with the add-in loaded and the fixture project "Wiring" open.
class AddinWiringFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    UseUserFoldersIn(Dir);
    {
      TRegistry Registry;
      ASSERT_TRUE(Registry.OpenKey(ProductRoot + QStringLiteral("\\Options"), true));
      Registry.WriteString(QStringLiteral("GeneralSyncDelay"), QStringLiteral("10"));
      Registry.WriteString(QStringLiteral("ModifiedSyncDelay"), QStringLiteral("10"));
      Registry.WriteString(QStringLiteral("EntityTrackInterval"), QStringLiteral("10"));
      // The module analyzer analyzes the project without its note first (a user who read it).
      ASSERT_TRUE(Registry.OpenKey(ProductRoot + QStringLiteral("\\FormStore\\TKyxModuleAnalyzerForm"), true));
      Registry.WriteString(QStringLiteral("ShowStartMsg"), QStringLiteral("False"));
    }
    // The project: the fixture's files, and the executable its map belongs to.
    const QString From = TestDataDir() + QStringLiteral("/e2e/Wiring");
    ASSERT_TRUE(QFileInfo(From).isDir()) << From.toStdString();
    QDirIterator Files(From, QDir::Files, QDirIterator::Subdirectories);
    while (Files.hasNext()) {
      const QString File = Files.next();
      Dir.Write(QStringLiteral("Wiring/") + QDir(From).relativeFilePath(File), ReadAll(File));
    }
    Dir.Write(QStringLiteral("Wiring/Wiring.exe"),
              BuildTestExecutable({QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO")}, {1}).Bytes);
    Window = std::make_unique<TKyxHostWindow>(Host, /*Interactive=*/false);
    Window->MainWindow()->resize(1280, 800);
    Window->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
    ASSERT_TRUE(Window->LoadAddin(AddinModuleFile())) << Window->LastError().toStdString();
    Library = Window->AddinFileName();
    PumpUntil([&] { return !KyxMessages().isEmpty(); });
    ASSERT_TRUE(Window->OpenProject(Path(QStringLiteral("Wiring.dpr")))) << Window->LastError().toStdString();
  }
  void TearDown() override {
    // Unloaded: nothing of the add-in left in the host, the module unmapped.
    EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
    EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(u'\n').toStdString();
    EXPECT_FALSE(ModuleMapped(Library));
    PumpFor(100);
    Window.reset();
    Host.ShutDown();
  }
  QString Path(const QString& Name) const { return Dir.File(QStringLiteral("Wiring/") + Name); }
  QStringList KyxMessages() const {
    QStringList Result;
    for (const TToolMessage& Message : Host.Messages())
      if (Message.Group == QStringLiteral("Kyx")) Result << Message.Text;
    return Result;
  }
  bool PopupHandlerPlaced() const {
    for (const QObject* Child : Host.Ui().EditWindow()->findChildren<QObject*>())
      if (QLatin1String(Child->metaObject()->className()).endsWith(QLatin1String("TEditorPopupMenuHandler")) ||
          Child->objectName().contains(QStringLiteral("TEditorPopupMenuHandler")))
        return true;
    return false;
  }
  std::shared_ptr<IOTAEditBuffer> Open(const QString& Unit) {
    EXPECT_TRUE(Window->OpenFile(Path(Unit))) << Window->LastError().toStdString();
    auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
    EXPECT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
    return Buffer;
  }
  QByteArray Bytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const {
    return QByteArray::fromStdString(Host.BufferBytes(Buffer));
  }

  TempDir Dir;
  TToolsAPIHost Host;
  std::unique_ptr<TKyxHostWindow> Window;
  QString Library;
};


// What a command shows: the buffer changed as one undo step, a modal dialog (its class and
// caption), a pop-up menu, a window of its own, a message in the message view, the focus, the
// cursor, the selection, the clipboard, the edit window on another file, the files left open or
// the explorer's member list.
enum TObserved { oBytes, oModal, oPopup, oWindow, oMessage, oFocus, oCursor, oBlock, oClipboard, oTopFile, oOpenFiles, oDesigner, oMember, oDisabled };

struct TCommandRow {
  const char* Action;
  const char* Unit;
  TOTAEditPos Cursor;
  TObserved Kind;
  // oModal: "class|caption"; oPopup, oWindow: the object name; oMessage: the text; oBytes: a
  // text the changed buffer holds (or "" when only the change is checked); oFocus: the object
  // name of the widget that has the focus after it (or of one of its parents); oCursor:
  // "line:column"; oBlock: the start of the selected text; oClipboard: a text it holds;
  // oTopFile: the end of the file name the edit window shows; oOpenFiles: the names of the
  // files open in the editor, sorted, one space apart; oDesigner: what the form designer was
  // last told to do with its child windows; oMember: the start of the explorer's first member
  // row, which was another before the command; oDisabled: "disabled" (a command that never runs
  // here).
  const char* Result;
  // Selected from Cursor to here first, when given.
  TOTAEditPos BlockEnd{0, 0};
  // The clipboard's text before the command, when given.
  const char* Clipboard = nullptr;
  // A command run before, its changes kept for the row's command (and taken back after it).
  const char* First = nullptr;
  // A command run after, whose pop-up menu holds the row's Result among its items.
  const char* Then = nullptr;
};

// The tool windows, each shown by its command; Rows: it lists what the open project or unit
// holds.
struct TWindowCase {
  const char* Command;
  const char* Identifier;
  bool Rows;
};
const TWindowCase WindowCases[] = {
    {"ShowJarnexExplorerAction", "KyxQuillion", true},
    {"KyxShowSourceIndexerAction", "KyxSourceIndexerView", false},
    {"KyxShowEventHandlersAction", "KyxEventHandlerView", true},
    {"KyxLiveDocAction", "KyxLiveDoc", false},
    {"KyxDepgrafAction", "KyxDepgrafAnalyzer", true},
    {"KyxModuleAnalyzerAction", "KyxModuleAnalyzerView", true},
    {"KyxMultiFileStringWizardAction", "KyxMultiFileWizardView", false},
};

// Lines of lib/Shapes.pas: 16 "FSize: Integer;" in TShape's declaration, 67 "Total := GetArea;"
// in the body of TShape.Describe.
constexpr TOTAEditPos InClass{5, 16};
constexpr TOTAEditPos InBody{5, 67};
const char* const Shapes = "lib/Shapes.pas";
// Line 10 of forms/MainFrm.pas: "OKButton: TButton;" in the form's class; line 28 of
// lib/Texts.pas: "Log('first message');".
constexpr TOTAEditPos InForm{5, 10};
constexpr TOTAEditPos InString{10, 28};
const char* const MainFrm = "forms/MainFrm.pas";
const char* const Texts = "lib/Texts.pas";

// Every dialog is cancelled: the buffer then stays as it was.
const TCommandRow CommandRows[] = {
    {"KyxAddClassAction", Shapes, InClass, oModal, "kyx::TClassEditorForm|Edit class"},
    {"KyxAddInterfaceAction", Shapes, InClass, oModal, "kyx::TClassEditorForm|Edit interface"},
    {"KyxAddStructAction", Shapes, InClass, oModal, "kyx::TClassEditorForm|Edit record"},
    {"KyxAddDescendantAction", Shapes, InClass, oModal, "kyx::TClassEditorForm|Edit class"},
    {"KyxAddFieldAction", Shapes, InClass, oModal, "kyx::TFieldEditorForm|Edit TShape field"},
    {"KyxAddMethodAction", Shapes, InClass, oModal, "kyx::TMethodEditorForm|Add TShape method"},
    {"KyxAddPropertyAction", Shapes, InClass, oModal, "kyx::TPropertyEditorForm|Edit TShape property"},
    {"KyxAddIndexerAction", Shapes, InClass, oModal, "kyx::TIndexerEditorForm|Add TShape indexer property"},
    {"KyxAddEventAction", Shapes, InClass, oModal, "kyx::TEventEditorForm|Edit TShape Event"},
    {"KyxAddProcedureAction", Shapes, InBody, oModal, "kyx::TProcedureEditorForm|Edit Procedure"},
    {"KyxAddDelegateAction", Shapes, InClass, oModal, "kyx::TDelegateEditorForm|Edit Delegate"},
    {"KyxPastePrototypeAction", Shapes, InClass, oModal, "kyx::TKyxPastePrototypeForm|Paste Prototype"},
    {"KyxEditEntityAction", Shapes, InClass, oModal, "kyx::TFieldEditorForm|Edit TShape field"},
    {"KyxEditEntityAction", Shapes, InBody, oModal, "kyx::TMethodEditorForm|Edit TShape method"},
    {"KyxCustomIdentSearchAction", Shapes, InBody, oModal, "kyx::TKyxCustomFindIdentForm|Find Identifier"},
    {"KyxMultiLineSurroundAction", Shapes, InBody, oModal, "kyx::TKvMultiLineSurroundTemplateForm|Multi line surround wizard"},
    {"KyxRenameLocalAction", Shapes, InBody, oModal, "kyx::TKyxRenameLocalForm|Rename in Scope"},
    {"KyxRearrangeMembersAction", Shapes, InClass, oModal, "kyx::TKvRearrangeForm|Rearrange Code"},
    {"KyxUseUnitAction", Shapes, InBody, oModal, "kyx::TKyxUseUnitsForm|Use units"},
    {"KyxOpenUnitAction", Shapes, InBody, oModal, "kyx::TKyxUseUnitsForm|Open Unit"},
    {"KyxLocateTypeAction", Shapes, InBody, oModal, "kyx::TSearchTypeForm|Open Module containing Type"},
    {"KyxCreationalWizardAction", Shapes, InClass, oModal, "kyx::TKyxCreationalWizardForm|Creational Wizard"},
    {"KyxImportAssemblyAction", Shapes, InBody, oModal, "kyx::TAssemblyImportForm|Extract Class definitions from Assembly"},
    {"KyxFmtResWordsAction", Shapes, InBody, oModal, "kyx::TReservedWordStyleForm|Format Reserved Words"},
    {"KyxPropertiesAction", Shapes, InBody, oModal, "kyx::TOptionsShellForm|Kyx properties"},
    {"KyxModuleStringWizard", Texts, InString, oModal, "kyx::TKvIdentEditForm|Convert strings"},
    {"KyxPackageClassesReportAction", Shapes, InBody, oModal, "kyx::TTextDestinationForm|Report destination"},
    {"KyxGlobalHistoryAction", Shapes, InBody, oPopup, "GlobalHistoryPopup"},
    {"KyxApplyClassTemplateAction", Shapes, InClass, oPopup, "ClassTemplatePopup"},
    {"KyxPopupmenuAction", Shapes, InBody, oPopup, "KyxPopupMenu"},
    {"KyxFindIdentNextAction", Shapes, InBody, oWindow, "IdentFindMatchForm"},
    {"KyxFindIdentPrevAction", Shapes, InBody, oWindow, "IdentFindMatchForm"},
    {"KyxCutEntityAction", Shapes, InClass, oBytes, ""},
    {"KyxDeleteEntityAction", Shapes, InClass, oBytes, ""},
    {"KyxSelectCutAction", Shapes, InClass, oBytes, ""},
    {"KyxMoveUpAction", Shapes, InClass, oBytes, "    FSize: Integer;\r\n    FName: string;\r\n"},
    {"KyxMoveDownAction", Shapes, InBody, oBytes, ""},
    {"KyxMoveSelectionUpAction", Shapes, InClass, oBytes, "    FSize: Integer;\r\n    FName: string;\r\n"},
    {"KyxMoveSelectionDownAction", Shapes, InClass, oBytes, "    function GetArea: Integer;\r\n    FSize: Integer;\r\n"},
    {"KyxTryFinallyWizardAction", Shapes, InBody, oBytes, "finally"},
    {"KyxDefaultBlockWizardAction", Shapes, InBody, oBytes, ""},
    {"KyxSurroundWidthParenthesesAction", Shapes, InBody, oBytes, "("},
    {"KyxConvertToMethodAction", Shapes, InClass, oBytes, ""},
    {"KyxDefaultSortClassAction", Shapes, InClass, oBytes, ""},
    {"KyxDefaultSortAllClassesAction", Shapes, InClass, oBytes, ""},
    {"KyxSortImplementationLikeInterfaceAction", Shapes, InClass, oBytes, ""},
    {"KyxCommentEntityAction", Shapes, InClass, oBytes, "//"},
    {"KyxDuplicateLinesAction", Shapes, InClass, oBytes, "    FSize: Integer;\r\n    FSize: Integer;\r\n"},
    {"KyxOptimalFillTabsAction", Shapes, InClass, oBytes, "\t"},
    {"KyxRelatedClassesAction", Shapes, InClass, oWindow, "KyxRelatedClassesForm"},
    {"KyxEditorSearchBarAction", Shapes, InBody, oFocus, "MemberSearchEdit"},
    {"KyxConvertToPropertyAction", Shapes, InClass, oModal, "kyx::TFieldToPropertyOptionsForm|Convert Field(s) to Property"},
    {"KyxAcceleratorWizardAction", MainFrm, InForm, oModal, "kyx::TShortCutWizardForm|Corvane shortcut wizard"},
    {"KyxShortcutWizardAction", MainFrm, InForm, oModal, "kyx::TActionShortcutWizardForm|Kyx ActionList Shortcut wizard"},
    {"KyxCodeAlignmentAction", Shapes, {1, 15}, oModal, "kyx::TCodeAlignmentForm|Align Statements", {1, 18}},
    {"KyxConvertConstAction", Texts, InString, oModal, "kyx::TKvResStrScopeForm|Convert to const"},
    {"KyxResourceStringAction", Texts, InString, oModal, "kyx::TKvResStrScopeForm|Convert to resourcestring"},
    {"KyxExtractMethodAction", Shapes, {1, 67}, oModal, "kyx::TMethodEditorForm|Extract TShape method", {1, 70}},
    {"KyxExtractPropertyAction", Shapes, {12, 67}, oModal, "kyx::TPropertyEditorForm|Extract TShape property", {19, 67}},
    {"KyxWithConverterAction", Shapes, {5, 70}, oModal, "kyx::TKyxWithConverterForm|Convert with statement"},
    {"KyxAddLocalVarAction", Shapes, {4, 67}, oModal, "kyx::TKvLocalVarEditorForm|Add local variable"},
    {"KyxAddExplainingVarAction", Shapes, {12, 67}, oModal, "kyx::TKvLocalVarEditorForm|Add Explaining variable", {19, 67}},
    {"KyxAddParamAction", Shapes, {15, 22}, oModal, "kyx::TKvParamWizardForm|Parameter Wizard"},
    {"KyxRenameParamAction", Shapes, {15, 22}, oModal, "kyx::TKvParamWizardForm|Parameter Wizard"},
    {"KyxDelegateFromMethodAction", Shapes, {15, 22}, oModal, "kyx::TDelegateEditorForm|Edit Delegate"},
    {"KyxConvertToFieldAction", Shapes, {14, 17}, oBytes, ""},
    {"KyxAddOperatorsAction", Texts, {5, 11}, oModal, "kyx::TDelphiOperatorsForm|Create Operators"},
    {"KyxAttributesWizardAction", Shapes, InClass, oPopup, ""},
    {"KyxEmbraceWithTemplateAction", Shapes, {1, 67}, oPopup, "", {1, 69}},
    {"KyxCodeToStringWizardAction", Shapes, {1, 67}, oBytes, "'  Total := GetArea;'#13#10 + //0", {1, 70}},
    {"KyxCommentSelectionAction", Shapes, InClass, oBytes, "//  FSize: Integer;"},
    {"KyxReverseAssignmentAction", Shapes, InBody, oBytes, "  GetArea := Total;"},
    {"KyxReverseLinesAction", Shapes, {1, 67}, oBytes, "  Lines.Add(IntToStr(Total));\r\n  Lines.Add(FName);\r\n  Total := GetArea;\r\n", {1, 70}},
    {"KyxSortTextAction", Shapes, {1, 67}, oBytes, "  Lines.Add(FName);\r\n  Lines.Add(IntToStr(Total));\r\n  Total := GetArea;\r\n", {1, 70}},
    {"KyxNormalizeUsesAction", Texts, {5, 6}, oBytes, "uses\r\n  SysUtils, Classes;"},
    {"KyxNormalizeUsesAlternateAction", Shapes, {5, 6}, oBytes, "uses\r\n  Classes,\r\n  SysUtils;"},
    {"KyxNormalizeLocalsAction", Texts, {3, 23}, oBytes, "var\r\n  I"},
    {"KyxNormalizeLocalsModuleAction", Texts, {3, 23}, oBytes, "var\r\n  I"},
    {"KyxExpandTabsAction", Texts, {3, 30}, oBytes, "\r\n  Log('third message');"},
    {"KyxWhiteSpaceWizardAction", Texts, {3, 30}, oBytes, "Log('third message');\r\nend;"},
    {"KyxPasteEntityAction", Shapes, InClass, oBytes, "    FSize: Integer;\r\n    FSize1: Integer;\r\n", {0, 0}, nullptr, "KyxCopyEntityAction"},
    {"KyxSelectPasteAction", Shapes, InBody, oBytes, "  Area := GetArea;", {0, 0}, "Area"},
    {"KyxSelectCopyAction", Shapes, InBody, oBlock, "Total"},
    {"KyxSelectMethodBodyAction", Shapes, InBody, oBlock, "  Total := GetArea;"},
    {"KyxSyncEditAction", Shapes, InBody, oBlock, "procedure TShape.Describe"},
    {"KyxNextEntityAction", Shapes, InClass, oCursor, "17:5"},
    {"KyxPreviousEntityAction", Shapes, InClass, oCursor, "15:5"},
    {"KyxNavigateUpAction", Shapes, InBody, oCursor, "22:15"},
    {"KyxNavigateDownAction", Shapes, InBody, oCursor, "22:15"},
    {"KyxSyncDeclImplAction", Texts, {11, 14}, oBytes, "implementation\r\n\r\nprocedure Show(const Text: string);"},
    {"KyxAddToHistoryAction", Shapes, InBody, oPopup, "Describe", {0, 0}, nullptr, nullptr, "KyxGlobalHistoryAction"},
    // Run, added to the history, then back to the entry before it: TShape.Describe, just added.
    {"KyxHistoryBackAction", Texts, InString, oTopFile, "lib/Shapes.pas"},
    {"KyxUndoLastAction", Shapes, InClass, oBytes, "    FSize: Integer;\r\n    function GetArea", {0, 0}, nullptr, "KyxDuplicateLinesAction"},
    // The source indexer shown, searching the identifier at the cursor ("Total"); searched in
    // the file again, the next match is its first, on line 65.
    {"KyxSourceIndexerAction", Shapes, InBody, oWindow, "KyxSourceIndexerView"},
    {"KyxNextIndexerMatchAction", Shapes, InBody, oCursor, "65:3", {0, 0}, nullptr, "KyxFindInFileAction"},
    // From the first match one further and back again.
    {"KyxPrevIndexerMatchAction", Shapes, InBody, oCursor, "65:3", {0, 0}, nullptr, "KyxNextIndexerMatchAction"},
    // The explorer's search bar takes the focus.
    {"KyxModuleSearchAction", Shapes, InBody, oFocus, "KyxQuillion"},
    {"KyxMemberSearchBarAction", Shapes, InBody, oFocus, "KyxQuillion"},
    {"SyncJarnexExplorerAction", Shapes, InBody, oFocus, "KyxQuillion"},
    {"KyxComponentNameAction", MainFrm, {5, 25}, oBytes, "OKButton"},
    {"KyxFindComponentRefsAction", MainFrm, InForm, oWindow, "KyxSourceIndexerView"},
    // A favourite goes to the top of the explorer's member list (as "Move Favorite Members to
    // top." asks by default).
    {"KyxToggleFavoriteAction", Shapes, InBody, oMember, "Describe", {0, 0}, nullptr, "ShowJarnexExplorerAction"},
    {"KyxHideNonVisualsAction", MainFrm, InForm, oDesigner, "hide TContainer"},
    {"KyxShowNonVisualsAction", MainFrm, InForm, oDesigner, "show TContainer"},
    // The last edit; the other files closed (each
    // changed and changed back by rows above: the save question is answered No).
    {"KyxBackToEditPositionAction", Texts, InString, oTopFile, "forms/MainFrm.pas"},
    {"KyxCloseAllAction", Shapes, InBody, oOpenFiles, "Shapes.pas Wiring.dpr"},
    // C# only: never enabled for Pascal.
    {"KyxDefaultSortMembersAction", Shapes, InClass, oDisabled, "disabled"},
};

class AddinWiringCommandsTest : public AddinWiringFixture {
 protected:
  QMenu* KyxMenu() const {
    for (QAction* Item : Window->MainWindow()->menuBar()->actions())
      if (Item->text() == QStringLiteral("Ky&x") && Item->menu()) return Item->menu();
    return nullptr;
  }
  // The Kyx menu's item of the command Name, and the menus that lead to it (outermost first).
  static QAction* FindItem(QMenu* Menu, const QString& Name, QList<QMenu*>& Path) {
    if (Menu == nullptr) return nullptr;
    Path << Menu;
    for (QAction* Item : Menu->actions()) {
      if (Item->menu()) {
        if (QAction* Found = FindItem(Item->menu(), Name, Path)) return Found;
      } else if (Item->objectName() == Name) {
        return Item;
      }
    }
    Path.removeLast();
    return nullptr;
  }
  // The text of the explorer's first member row ("" when it shows none).
  QString FirstMember() const {
    const THostDockForm* Explorer = Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
    QWidget* List = Explorer ? Explorer->findChild<QWidget*>(QStringLiteral("DetailsList")) : nullptr;
    if (!List) return QString();
    for (const QAbstractItemView* View : List->findChildren<QAbstractItemView*>())
      if (View->isVisible() && View->model() && View->model()->rowCount() > 0)
        return View->model()->index(0, 0).data().toString();
    return QString();
  }
  // The names of the files open in the editor, sorted.
  QString OpenFiles() const {
    QStringList Names;
    const auto Buffers = Supports<IOTAEditorServices>(Host.Services())->GetEditBufferIterator();
    for (std::int32_t I = 0; Buffers && I < Buffers->Count(); ++I)
      if (const auto Buffer = Buffers->EditBuffers(I)) Names << QFileInfo(Buffer->FileName()).fileName();
    Names.sort();
    return Names.join(u' ');
  }

  // The Kyx menu's item of the command Name once the menus leading to it were opened (each
  // updates its items' commands as it shows) and it can run; nullptr when it stays disabled.
  QAction* EnabledItem(const QString& Name) {
    QList<QMenu*> Path;
    QAction* Item = FindItem(KyxMenu(), Name, Path);
    if (!Item) return nullptr;
    const bool Enabled = PumpUntil([&] {
      for (QMenu* Menu : Path) Menu->popup(Window->MainWindow()->mapToGlobal(QPoint(40, 40)));
      for (auto Menu = Path.rbegin(); Menu != Path.rend(); ++Menu) (*Menu)->hide();
      return Item->isEnabled();
    }, 1500);
    // The menus closed: the main window active again and the focus back in the editor, as after
    // a click on the item.
    Activate();
    Host.Ui().FocusEditor();
    PumpUntil([&] { return Host.Ui().EditWindow()->isAncestorOf(QApplication::focusWidget()); }, 1000);
    PumpFor(30);
    return Enabled ? Item : nullptr;
  }
  // The main window active (a window a row showed and hid may have taken that from it).
  void Activate() {
    Window->MainWindow()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window->MainWindow(), 1000));
  }
  // MainFrm's form in the designer, its button selected (once).
  void AttachMainForm(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
    if (Form) return;
    THostFormModel Model;
    Model.Root = {QStringLiteral("MainWindow"), QStringLiteral("TMainWindow"), true, QString()};
    Model.Components = {{QStringLiteral("OKButton"), QStringLiteral("TButton"), true, QStringLiteral("MainWindow")},
                        {QStringLiteral("CancelButton"), QStringLiteral("TButton"), true, QStringLiteral("MainWindow")},
                        {QStringLiteral("Actions"), QStringLiteral("TActionList"), false, QStringLiteral("MainWindow")}};
    Model.ChildWindows = {QStringLiteral("TContainer")};
    Form = Host.Ui().AttachForm(Buffer, Model);
    ASSERT_NE(Form, nullptr);
    Form->SelectComponent(QStringLiteral("OKButton"));
  }

  // Runs Row's command from the Kyx menu as a user does; answers what it showed, in Row's terms
  // ("" when nothing).
  QString Run(const TCommandRow& Row) {
    NotInSync = false;
    const auto Buffer = Open(QLatin1String(Row.Unit));
    if (!Buffer) return QStringLiteral("no buffer");
    if (QLatin1String(Row.Unit) == QLatin1String(MainFrm)) AttachMainForm(Buffer);
    Activate();
    const QByteArray Original = Bytes(Buffer);
    // The editor's clipboard (the add-in, not interactive here, keeps its own).
    if (Row.Clipboard) kyx::Clipboard().SetText(QString::fromUtf8(Row.Clipboard));
    const auto View = Buffer->TopView();
    View->Block()->Reset();
    View->SetCursorPos(Row.Cursor);
    if (Row.BlockEnd.Line != 0) {
      View->Block()->BeginBlock();
      View->SetCursorPos(Row.BlockEnd);
      View->Block()->EndBlock();
    }
    Host.Ui().FocusEditor();
    // The explorer follows the editor before the command runs.
    PumpFor(100);
    if (Row.First) {
      // A command of the Kyx menu, or one the add-in put on another menu of the IDE.
      QAction* First = EnabledItem(QLatin1String(Row.First));
      if (!First) First = Host.Ui().FindAction(QLatin1String(Row.First));
      if (First && !First->isEnabled()) First = nullptr;
      if (!First) return QStringLiteral("%1 disabled").arg(QLatin1String(Row.First));
      First->trigger();
      PumpFor(150);
      View->SetCursorPos(Row.Cursor);
      Host.Ui().FocusEditor();
      PumpFor(100);
    }
    const QByteArray Before = Bytes(Buffer);
    QAction* Item = EnabledItem(QLatin1String(Row.Action));
    if (Row.Kind == oDisabled) return Item ? QStringLiteral("enabled") : QStringLiteral("disabled");
    QList<QMenu*> Path;
    if (!Item) return FindItem(KyxMenu(), QLatin1String(Row.Action), Path) ? QStringLiteral("disabled") : QStringLiteral("not on the Kyx menu");
    const auto Steps = Host.Counter(QStringLiteral("undo steps"));
    const int Messages = int(Host.Messages().size());
    const QString TopBefore = Supports<IOTAEditorServices>(Host.Services())->TopBuffer()->FileName();
    const QString MemberBefore = FirstMember();
    QString Shown;
    QTimer Closer;
    Closer.setInterval(20);
    // With a command after it: the items of the pop-up that one shows.
    QStringList Items;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
      if (QWidget* Popup = QApplication::activePopupWidget()) {
        if (!Row.Then && Shown.isEmpty()) Shown = Popup->objectName();
        if (auto* Menu = qobject_cast<QMenu*>(Popup); Row.Then && Menu)
          for (QAction* Entry : Menu->actions()) Items << Entry->text();
        Popup->close();
      } else if (QWidget* Modal = Row.Then ? nullptr : QApplication::activeModalWidget()) {
        if (Shown.isEmpty()) Shown = QLatin1String(Modal->metaObject()->className()) + u'|' + Modal->windowTitle();
        if (auto* Dialog = qobject_cast<QDialog*>(Modal)) Dialog->reject();
        else Modal->close();
      }
    });
    Closer.start();
    Item->trigger();
    PumpFor(150);
    if (Row.Then) {
      if (QAction* Then = EnabledItem(QLatin1String(Row.Then))) Then->trigger();
      PumpFor(150);
    }
    Closer.stop();
    // Whatever the row left changed (its First, a command that failed its row) is taken back,
    // so that the next row finds the unit as it was.
    const auto Restore = qScopeGuard([&] {
      for (int Step = 0; Step < 5 && Bytes(Buffer) != Original; ++Step)
        if (!Buffer->Undo()) break;
      EXPECT_EQ(Bytes(Buffer), Original) << Row.Action << " left " << Row.Unit << " changed";
    });
    if (Row.Then) {
      for (const QString& Entry : Items)
        if (Entry.contains(QString::fromUtf8(Row.Result))) return QString::fromUtf8(Row.Result);
      return Items.join(u'|');
    }
    const QByteArray After = Bytes(Buffer);
    // What the message view got meanwhile, to tell why a row failed.
    const auto All = Host.Messages();
    QStringList Said;
    for (int M = Messages; M < int(All.size()); ++M) Said << All[M].Text;
    // Refused as not in sync, or (a loaded machine: the add-in had not switched to the unit yet)
    // a command that should change the unit changed nothing, or one that should show a dialog or
    // a pop-up showed none, and said nothing.
    NotInSync = Said.contains(QStringLiteral("Explorer not in sync with modified source. Editing aborted")) ||
                (Row.Kind == oBytes && After == Before && Said.isEmpty()) ||
                ((Row.Kind == oModal || Row.Kind == oPopup) && Shown.isEmpty() && Said.isEmpty());
    if (!Said.isEmpty()) std::cerr << Row.Action << ": " << Said.join(u'\n').toStdString() << '\n';
    const auto Top = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
    const auto TopView = Top ? Top->TopView() : nullptr;
    switch (Row.Kind) {
      case oModal:
      case oPopup:
        if (After != Before) Shown += QStringLiteral(" (and the buffer changed)");
        return Shown;
      case oWindow: {
        if (const THostDockForm* Form = Host.Ui().DockForm(QLatin1String(Row.Result));
            Form != nullptr && PumpUntil([&] { return Form->isVisible(); }, 1000))
          return QLatin1String(Row.Result);
        // The window of that name shown: a window of its own, else one inside the main window.
        const auto ShownWindow = [&]() -> QWidget* {
          for (QWidget* Widget : QApplication::topLevelWidgets())
            if (Widget->isVisible() && Widget->objectName() == QLatin1String(Row.Result)) return Widget;
          for (QWidget* Child : Window->MainWindow()->findChildren<QWidget*>(QLatin1String(Row.Result)))
            if (Child->isVisible()) return Child;
          return nullptr;
        };
        // A window may show a moment later (after a search ran).
        PumpUntil([&] { return ShownWindow() != nullptr; }, 1000);
        QWidget* Found = ShownWindow();
        if (!Found) return Shown;
        if (Found->isWindow()) Found->hide();
        return Found->objectName();
      }
      case oFocus: {
        // The focus may arrive a moment later (a window shown first).
        const auto Focused = [&] {
          for (QWidget* Focus = QApplication::focusWidget(); Focus; Focus = Focus->parentWidget())
            if (Focus->objectName() == QLatin1String(Row.Result)) return true;
          return false;
        };
        if (PumpUntil(Focused, 1000)) return QLatin1String(Row.Result);
        QStringList Chain;
        for (QWidget* Focus = QApplication::focusWidget(); Focus; Focus = Focus->parentWidget())
          Chain << QLatin1String(Focus->metaObject()->className()) + u':' + Focus->objectName();
        return Shown + Chain.join(u'/');
      }
      case oDesigner:
        return Form && !Form->ChildWindowLog().isEmpty() ? Form->ChildWindowLog().constLast() : Shown;
      case oMember: {
        // The list is filtered again once the command is done.
        const auto Moved = [&] { return FirstMember().startsWith(QLatin1String(Row.Result)); };
        if (MemberBefore.startsWith(QLatin1String(Row.Result)))
          return QStringLiteral("the first member was %1 already").arg(MemberBefore);
        if (PumpUntil(Moved, 1000)) return QLatin1String(Row.Result);
        return Shown + QStringLiteral("the first member is ") + FirstMember();
      }
      case oDisabled:
        return QStringLiteral("enabled");
      case oMessage:
        return Said.contains(QLatin1String(Row.Result)) ? QLatin1String(Row.Result) : Shown;
      case oCursor: {
        if (!TopView) return Shown;
        const auto Where = [&] { return QStringLiteral("%1:%2").arg(TopView->CursorPos().Line).arg(TopView->CursorPos().Col); };
        // A search moves the cursor once its matches are in.
        PumpUntil([&] { return Where() == QLatin1String(Row.Result); }, 1000);
        return Where();
      }
      case oBlock: {
        const QString Text = TopView && TopView->Block()->IsValid() ? TopView->Block()->Text() : QString();
        return Text.startsWith(QString::fromUtf8(Row.Result)) && !Text.isEmpty() ? QLatin1String(Row.Result) : Shown + Text;
      }
      case oClipboard: {
        const QString Text = kyx::Clipboard().GetText();
        return Text.contains(QString::fromUtf8(Row.Result)) ? QLatin1String(Row.Result) : Shown + Text;
      }
      case oTopFile:
        if (!Top || Top->FileName() == TopBefore) return Shown + QStringLiteral("the edit window stayed on ") + TopBefore;
        return Top->FileName().endsWith(QLatin1String(Row.Result)) ? QLatin1String(Row.Result) : Top->FileName();
      case oOpenFiles:
        return OpenFiles();
      case oBytes: {
        if (After == Before) return Shown.isEmpty() ? QStringLiteral("the buffer did not change") : Shown;
        QString Result;
        if (Host.Counter(QStringLiteral("undo steps")) != Steps + 1)
          Result = QStringLiteral("not one undo step: %1").arg(Host.Counter(QStringLiteral("undo steps")) - Steps);
        else if (!After.contains(Row.Result))
          Result = QStringLiteral("the buffer lacks the result:\n") + QString::fromUtf8(After);
        else
          Result = QLatin1String(Row.Result);
        // The one undo step gives the unit back as it was.
        if (!Buffer->Undo() || Bytes(Buffer) != Before) Result += QStringLiteral(" (undo does not restore the unit)");
        return Result;
      }
    }
    return Shown;
  }

  std::shared_ptr<THostFormEditor> Form;
  // The last run's command refused because the explorer had not parsed the unit's last change
  // yet (a loaded machine: the row before changed the unit and took the change back), or the
  // add-in had not followed the editor to the unit yet.
  bool NotInSync = false;
};

TEST_F(AddinWiringCommandsTest, EachCommandOfTheTableShowsItsResultOnTheFixtureProject) {
  Host.SetSaveAnswer(TToolsAPIHost::TSaveAnswer::Discard);
  for (const TCommandRow& Row : CommandRows) {
    SCOPED_TRACE(Row.Action);
    QString Got = Run(Row);
    // As a user would, once the explorer caught up: the command again.
    for (int Again = 0; Again < 3 && NotInSync; ++Again) {
      PumpFor(500);
      Got = Run(Row);
    }
    EXPECT_EQ(Got, QString::fromUtf8(Row.Result)) << "at line " << Row.Cursor.Line;
    EXPECT_TRUE(Host.TakeFailures().isEmpty());
  }
}


// Every action of the Kyx category is on the Kyx menu.
TEST_F(AddinWiringCommandsTest, EveryKyxCommandIsOnTheKyxMenu) {
  ASSERT_NE(KyxMenu(), nullptr) << "no Kyx menu on the menu bar";
  int Commands = 0;
  for (int I = 0; I < Host.Ui().ActionCount(); ++I)
    if (QAction* A = Host.Ui().Action(I); A && Host.Ui().ActionCategory(A) == u"Kyx") {
      ++Commands;
      QList<QMenu*> Path;
      EXPECT_NE(FindItem(KyxMenu(), A->objectName(), Path), nullptr) << A->objectName().toStdString();
    }
  EXPECT_EQ(Commands, 115) << "the 98 editor tool commands and the 17 of the data module";
}

// The editor's context menu holds the command sub-menu: every command of the Kyx menu once, and
// its item runs the command on the unit (Duplicate Lines: one undo step).
TEST_F(AddinWiringCommandsTest, TheEditorContextMenuHoldsTheKyxCommandsAndRunsThem) {
  const auto Buffer = Open(QLatin1String(Shapes));
  ASSERT_TRUE(Buffer);
  Buffer->TopView()->SetCursorPos(InClass);
  Host.Ui().FocusEditor();
  PumpFor(200);
  THostPopupMenu* Local = Host.Ui().EditWindow()->LocalMenu();
  ASSERT_NE(Local, nullptr);
  Local->popup(Host.Ui().EditWindow()->mapToGlobal(QPoint(200, 200)));
  ASSERT_TRUE(PumpUntil([&] { return Local->isVisible(); }));
  QMenu* Commands = nullptr;
  for (QAction* Item : Local->actions())
    if (Item->menu() && Item->text().remove(u'&') == u"Kyx Commands") Commands = Item->menu();
  Local->close();
  ASSERT_NE(Commands, nullptr) << "no Kyx Commands in the editor's context menu";
  QStringList Shown;
  QAction* Duplicate = nullptr;
  const std::function<void(QMenu*)> Walk = [&](QMenu* Menu) {
    for (QAction* Item : Menu->actions()) {
      if (Item->menu()) Walk(Item->menu());
      else if (!Item->isSeparator()) Shown << Item->text();
      if (Item->text() == u"Duplicate Lines") Duplicate = Item;
    }
  };
  Walk(Commands);
  QStringList Expected;
  for (int I = 0; I < Host.Ui().ActionCount(); ++I)
    if (QAction* A = Host.Ui().Action(I); A && Host.Ui().ActionCategory(A) == u"Kyx" && A->isVisible()) Expected << A->text();
  Shown.sort();
  Expected.sort();
  EXPECT_EQ(Shown, Expected);
  ASSERT_NE(Duplicate, nullptr);
  const QByteArray Before = Bytes(Buffer);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  Duplicate->trigger();
  PumpFor(100);
  const QByteArray After = Bytes(Buffer);
  EXPECT_TRUE(After.contains("    FSize: Integer;\r\n    FSize: Integer;\r\n")) << After.toStdString();
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Bytes(Buffer), Before);
}

// The decorations of two edit windows: each its strip, whose bar follows the method at the
// cursor; the member search bar of the strip finds a member and moves the editor there; with the
// focus out of the editor the cursor indicator marks the cursor's line; Find Identifier Next
// moves to the next use and shows its feedback beside it.
TEST_F(AddinWiringCommandsTest, TwoEditWindowsShowTheStripTheCursorIndicatorTheMemberSearchAndTheSearchFeedback) {
  const auto Buffer = Open(QLatin1String(Shapes));
  ASSERT_TRUE(Buffer);
  THostEditWindow* Main = Host.Ui().EditWindow();
  const auto StripOf = [](QWidget* EditWindow) { return EditWindow->findChild<QWidget*>(QStringLiteral("EditorToolsFrame")); };
  const auto BarShows = [&](QWidget* EditWindow, const QString& Text) {
    QWidget* Strip = StripOf(EditWindow);
    QWidget* Bar = Strip ? Strip->findChild<QWidget*>(QStringLiteral("tlbEntityInsight")) : nullptr;
    if (!Bar || !Bar->isVisible()) return false;
    for (const QComboBox* Box : Bar->findChildren<QComboBox*>())
      if (Box->currentText() == Text) return true;
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] { return StripOf(Main) != nullptr; })) << "no strip in the edit window";
  Buffer->TopView()->SetTopPos({1, 55});
  QTest::mouseClick(Main->EditControl()->viewport(), Qt::LeftButton, {}, Main->EditControl()->PointOf(InBody));
  EXPECT_EQ(Buffer->TopView()->CursorPos().Line, InBody.Line);
  EXPECT_TRUE(PumpUntil([&] { return BarShows(Main, QStringLiteral("TShape.Describe")); }));

  // A second edit window, on lib/Texts.pas: a strip of its own, following its own cursor.
  const auto TextsBuffer = Open(QLatin1String(Texts));
  ASSERT_TRUE(TextsBuffer);
  THostEditWindow* Second = Host.Ui().OpenEditWindow(TextsBuffer);
  ASSERT_NE(Second, nullptr);
  Second->resize(560, 480);
  Second->move(Window->MainWindow()->geometry().right() + 10, Window->MainWindow()->geometry().top());
  Second->show();
  ASSERT_TRUE(PumpUntil([&] { return StripOf(Second) != nullptr; })) << "no strip in the second edit window";
  EXPECT_NE(StripOf(Second), StripOf(Main));
  Host.Ui().FocusEditor(Second);
  PumpFor(100);
  QTest::mouseClick(Second->EditControl()->viewport(), Qt::LeftButton, {},
                    Second->EditControl()->PointOf({5, 20}));
  EXPECT_TRUE(PumpUntil([&] { return BarShows(Second, QStringLiteral("Show")); }));
  // The first window back on lib/Shapes.pas, its bar on the method there.
  ASSERT_TRUE(Open(QLatin1String(Shapes)));
  Buffer->TopView()->SetCursorPos(InBody);
  Host.Ui().FocusEditor(Main);
  EXPECT_TRUE(PumpUntil([&] { return BarShows(Main, QStringLiteral("TShape.Describe")); }));

  // The member search bar of the first window: "Alph" and Enter, the editor on TShape.Alpha.
  Activate();
  Host.Ui().FocusEditor(Main);
  PumpFor(100);
  auto* Search = StripOf(Main)->findChild<QWidget*>(QStringLiteral("MemberSearchEdit"));
  ASSERT_NE(Search, nullptr);
  Search->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return Search->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == Search; }));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Alph"));
  PumpFor(200);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(PumpUntil([&] { return Buffer->TopView()->CursorPos().Line == 59 || Buffer->TopView()->CursorPos().Line == 60; }))
      << "the editor at line " << Buffer->TopView()->CursorPos().Line << ", not on TShape.Alpha";

  // The cursor on "Total"; the focus in the member search bar: the indicator marks the line.
  Buffer->TopView()->SetCursorPos(InBody);
  Search->setFocus();
  // The marker follows the view when the event loop goes idle: its middle on the cursor's line.
  const auto IndicatorOffset = [&] {
    QWidget* Indicator = Main->findChild<QWidget*>(QStringLiteral("KyxCursorIndicator"));
    if (Indicator == nullptr || !Indicator->isVisible()) return -1;
    const int IndicatorY = Indicator->mapTo(Main, QPoint(0, Indicator->height() / 2)).y();
    const QPoint Line = Main->EditControl()->PointOf(Buffer->TopView()->CursorPos());
    return std::abs(IndicatorY - Main->EditControl()->viewport()->mapTo(Main, Line).y());
  };
  const int LineHeight = Main->EditControl()->fontMetrics().height();
  EXPECT_TRUE(PumpUntil([&] { return IndicatorOffset() >= 0 && IndicatorOffset() <= LineHeight / 2; }))
      << "the cursor indicator " << (IndicatorOffset() < 0 ? "is not shown" : "is not on the cursor's line")
      << " while the focus is out of the editor";

  // Find Identifier Next from the Kyx menu: the next "Total", and the feedback beside it.
  Host.Ui().FocusEditor(Main);
  PumpFor(100);
  QAction* Next = EnabledItem(QStringLiteral("KyxFindIdentNextAction"));
  ASSERT_NE(Next, nullptr);
  Next->trigger();
  EXPECT_TRUE(PumpUntil([&] { return Buffer->TopView()->CursorPos().Line == 69; }))
      << "the editor at line " << Buffer->TopView()->CursorPos().Line;
  QWidget* Feedback = nullptr;
  EXPECT_TRUE(PumpUntil([&] {
    for (QWidget* Top : QApplication::topLevelWidgets())
      if (Top->isVisible() && Top->objectName() == u"IdentFindMatchForm") Feedback = Top;
    return Feedback != nullptr;
  })) << "no identifier search feedback";

  // Both windows in one picture, the feedback where it shows.
  Window->Refresh();
  const QPixmap First = Window->MainWindow()->grab();
  const QPixmap Other = Second->grab();
  QPixmap Both(First.width() + Other.width() + 8, std::max(First.height(), Other.height()));
  Both.fill(Qt::darkGray);
  {
    QPainter Painter(&Both);
    Painter.drawPixmap(0, 0, First);
    Painter.drawPixmap(First.width() + 8, 0, Other);
    if (Feedback) {
      const QPoint At = Window->MainWindow()->mapFromGlobal(Feedback->mapToGlobal(QPoint(0, 0)));
      Painter.drawPixmap(At, Feedback->grab());
    }
  }
  SaveScreenshot(Both, QStringLiteral("kyx-host-e2e-decorated"));
  if (Feedback) Feedback->hide();
  Host.Ui().CloseEditWindow(Second);
  EXPECT_TRUE(Host.TakeFailures().isEmpty());
}

// The standard tools of the strip: each shown button stands for a command of the Kyx menu and
// shows whether it can run at the cursor; clicked, it runs it: Sync Declaration/Implementation
// on the declaration of Show, Undo last operation after Duplicate Lines.
TEST_F(AddinWiringCommandsTest, TheStripsStandardToolsRunTheirCommands) {
  const auto Buffer = Open(QLatin1String(Texts));
  ASSERT_TRUE(Buffer);
  THostEditWindow* Main = Host.Ui().EditWindow();
  QWidget* Tools = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    Tools = Main->findChild<QWidget*>(QStringLiteral("tlbStandardTools"));
    return Tools != nullptr && Tools->isVisible();
  })) << "no standard tools in the strip";
  QMap<QString, QToolButton*> Buttons;
  for (QToolButton* Button : Tools->findChildren<QToolButton*>())
    if (Button->isVisible() && Button->defaultAction() && Button->objectName().startsWith(u"Kyx")) {
      QList<QMenu*> Path;
      EXPECT_EQ(Button->defaultAction()->objectName(), Button->objectName());
      EXPECT_NE(FindItem(KyxMenu(), Button->objectName(), Path), nullptr) << Button->objectName().toStdString() << " is not on the Kyx menu";
      Buttons[Button->objectName()] = Button;
    }
  QToolButton* Sync = Buttons.value(QStringLiteral("KyxSyncDeclImplAction"));
  QToolButton* Undo = Buttons.value(QStringLiteral("KyxUndoLastAction"));
  ASSERT_NE(Sync, nullptr);
  ASSERT_NE(Undo, nullptr);

  // In the uses clause no routine: Sync disabled; on the declaration of Show: enabled, and a
  // click brings the implementation's header in line, as one undo step.
  Buffer->TopView()->SetCursorPos({5, 6});
  Host.Ui().FocusEditor();
  EXPECT_TRUE(PumpUntil([&] { return !Sync->isEnabled(); })) << "Sync enabled in the uses clause";
  Buffer->TopView()->SetCursorPos({11, 14});
  Host.Ui().FocusEditor();
  ASSERT_TRUE(PumpUntil([&] { return Sync->isEnabled(); })) << "Sync disabled on the declaration of Show";
  const QByteArray Before = Bytes(Buffer);
  const auto Steps = Host.Counter(QStringLiteral("undo steps"));
  QTest::mouseClick(Sync, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([&] { return Bytes(Buffer).contains("implementation\r\n\r\nprocedure Show(const Text: string);"); }))
      << Bytes(Buffer).toStdString();
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Bytes(Buffer), Before);

  // Undo last operation: disabled with nothing to take back; after Duplicate Lines from the
  // menu enabled, and its click gives the unit back.
  PumpFor(100);
  EXPECT_TRUE(PumpUntil([&] { return !Undo->isEnabled(); })) << "Undo last operation enabled with nothing to undo";
  Buffer->TopView()->SetCursorPos({5, 20});
  Host.Ui().FocusEditor();
  PumpFor(100);
  QAction* Duplicate = EnabledItem(QStringLiteral("KyxDuplicateLinesAction"));
  ASSERT_NE(Duplicate, nullptr);
  Duplicate->trigger();
  ASSERT_TRUE(PumpUntil([&] { return Bytes(Buffer) != Before; }));
  ASSERT_TRUE(PumpUntil([&] { return Undo->isEnabled(); })) << "Undo last operation disabled after Duplicate Lines";
  QTest::mouseClick(Undo, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([&] { return Bytes(Buffer) == Before; })) << Bytes(Buffer).toStdString();
  SaveScreenshot(Tools, QStringLiteral("kyx-host-e2e-standard-tools"));
  EXPECT_TRUE(Host.TakeFailures().isEmpty());
}

// Member Search Bar and Module Search run while the explorer has not been shown yet: the explorer
// shows, docked, and its search edit has the focus (and keeps it once the window system's
// activations have passed).
class AddinWiringFirstShowTest : public AddinWiringCommandsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AddinWiringFirstShowTest, TheSearchCommandFocusesTheExplorersSearchEdit) {
  const auto Buffer = Open(QLatin1String(Shapes));
  ASSERT_TRUE(Buffer);
  ASSERT_EQ(Host.Ui().DockForm(QStringLiteral("KyxQuillion")), nullptr) << "the explorer was shown before";
  Buffer->TopView()->SetCursorPos(InBody);
  Host.Ui().FocusEditor();
  PumpFor(100);
  QAction* Item = EnabledItem(QLatin1String(GetParam()));
  ASSERT_NE(Item, nullptr);
  Item->trigger();
  const auto InSearchEdit = [] {
    const QWidget* Focus = QApplication::focusWidget();
    return Focus && Focus->objectName() == u"MemberSearchEdit";
  };
  EXPECT_TRUE(PumpUntil(InSearchEdit, 2000));
  PumpFor(300);
  const QWidget* Focus = QApplication::focusWidget();
  EXPECT_TRUE(InSearchEdit()) << (Focus ? Focus->objectName().toStdString() : std::string("no focus"));
  const THostDockForm* Explorer = Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
  ASSERT_NE(Explorer, nullptr);
  EXPECT_FALSE(Explorer->isWindow()) << "the explorer is not docked";
  EXPECT_TRUE(Window->MainWindow()->isActiveWindow());
}

INSTANTIATE_TEST_SUITE_P(Commands, AddinWiringFirstShowTest,
                         ::testing::Values("KyxMemberSearchBarAction", "KyxModuleSearchAction"));

// Every command of the Kyx menu is run by a row of the table (as its command, or as the one run
// before or after it) or by the windows' test.
TEST_F(AddinWiringCommandsTest, EveryKyxCommandHasARow) {
  QSet<QString> Covered;
  for (const TCommandRow& Row : CommandRows)
    for (const char* Name : {Row.Action, Row.First, Row.Then})
      if (Name) Covered << QLatin1String(Name);
  for (const TWindowCase& Case : WindowCases) Covered << QLatin1String(Case.Command);
  QStringList Missing;
  for (int I = 0; I < Host.Ui().ActionCount(); ++I)
    if (QAction* A = Host.Ui().Action(I); A && Host.Ui().ActionCategory(A) == u"Kyx" && !Covered.contains(A->objectName()))
      Missing << A->objectName();
  EXPECT_TRUE(Missing.isEmpty()) << "commands without a row: " << Missing.join(u' ').toStdString();
}

using AddinWiringWindowsTest = AddinWiringFixture;

// Each tool window shown by its command, docked in the main window.
TEST_F(AddinWiringWindowsTest, EachToolWindowOpensDockedByItsCommand) {
  const auto Buffer = Open(QStringLiteral("forms/MainFrm.pas"));
  ASSERT_TRUE(Buffer);
  // The form of MainFrm.dfm in the designer, for the event handler view.
  THostFormModel Model;
  Model.Root = {QStringLiteral("MainWindow"), QStringLiteral("TMainWindow"), true, QString()};
  Model.Components = {{QStringLiteral("OKButton"), QStringLiteral("TButton"), true, QStringLiteral("MainWindow")},
                      {QStringLiteral("CancelButton"), QStringLiteral("TButton"), true, QStringLiteral("MainWindow")}};
  Model.MethodProperties[QStringLiteral("MainWindow")] = {{QStringLiteral("OnShow"), mvRootMethod, QStringLiteral("FormShow")}};
  Model.MethodProperties[QStringLiteral("OKButton")] = {{QStringLiteral("OnClick"), mvNone, QString()}};
  Model.Methods = {QStringLiteral("FormShow")};
  ASSERT_TRUE(Host.Ui().AttachForm(Buffer, Model));
  Buffer->TopView()->SetCursorPos({5, 14});
  Host.Ui().FocusEditor();
  PumpFor(200);
  // Rows: the window lists what the open project or unit holds (the source indexer lists
  // nothing before a search, the documentation and the string wizard show no list).
  for (const TWindowCase& Case : WindowCases) {
    SCOPED_TRACE(Case.Command);
    QAction* Action = Host.Ui().FindAction(QLatin1String(Case.Command));
    ASSERT_NE(Action, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Action->isEnabled(); }));
    // Whatever modal box a window asks first is closed.
    QTimer Closer;
    Closer.setInterval(20);
    QObject::connect(&Closer, &QTimer::timeout, [&] {
      if (auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) Box->reject();
    });
    Closer.start();
    Action->trigger();
    const QString Identifier = QLatin1String(Case.Identifier);
    ASSERT_TRUE(PumpUntil([&] {
      const THostDockForm* Form = Host.Ui().DockForm(Identifier);
      return Form != nullptr && Form->isVisible();
    })) << "no window " << Case.Identifier;
    THostDockForm* Form = Host.Ui().DockForm(Identifier);
    // Filled: the explorer with the unit's classes, the lists with their rows.
    EXPECT_TRUE(!Case.Rows || PumpUntil([&] {
      for (const QAbstractItemView* View : Form->findChildren<QAbstractItemView*>())
        if (View->isVisible() && View->model() && View->model()->rowCount() > 0) return true;
      return false;
    })) << Case.Identifier << " shows no rows";
    PumpFor(300);
    Closer.stop();
    EXPECT_TRUE(Window->MainWindow()->isAncestorOf(Form)) << Case.Identifier << " is not docked in the main window";
    Window->Refresh();
    SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-e2e-") + Identifier);
    EXPECT_TRUE(Host.TakeFailures().isEmpty()) << Case.Identifier;
  }
}

// Unit Dependencies, New: the project options dialog starts from the open project's options
// (kyx-host gives a project the IDE's defaults), and OK takes them.
TEST_F(AddinWiringWindowsTest, UnitDependenciesNewStartsFromTheProjectsOptions) {
  QAction* Show = Host.Ui().FindAction(QStringLiteral("KyxDepgrafAction"));
  ASSERT_NE(Show, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Show->isEnabled(); }));
  Show->trigger();
  THostDockForm* Form = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    Form = Host.Ui().DockForm(QStringLiteral("KyxDepgrafAnalyzer"));
    return Form != nullptr && Form->isVisible();
  }));
  QAction* New = nullptr;
  for (QAction* Each : Form->findChildren<QAction*>(QStringLiteral("actNew"))) New = Each;
  ASSERT_NE(New, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return New->isEnabled(); }));
  QString Alignment;
  QString EnumSize;
  QStringList Boxes;
  bool Accepted = false;
  QTimer Closer;
  Closer.setInterval(20);
  QObject::connect(&Closer, &QTimer::timeout, [&] {
    auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!Dialog) return;
    if (Dialog->objectName() == u"DependencyOptionsForm" && !Accepted) {
      if (auto* Combo = Dialog->findChild<QComboBox*>(QStringLiteral("AlignmentCombo"))) Alignment = Combo->currentText();
      if (auto* Combo = Dialog->findChild<QComboBox*>(QStringLiteral("EnumSizeCombo"))) EnumSize = Combo->currentText();
      SaveScreenshot(Dialog, QStringLiteral("kyx-host-e2e-depgraf-new-options"));
      Accepted = true;
      Dialog->accept();
    } else {
      // Anything asked after OK (an error box) is reported.
      for (const QLabel* Label : Dialog->findChildren<QLabel*>())
        if (!Label->text().isEmpty()) Boxes << Label->text();
      Dialog->reject();
    }
  });
  Closer.start();
  New->trigger();
  EXPECT_TRUE(PumpUntil([&] { return Accepted; }, 3000)) << "no project options dialog";
  PumpFor(500);
  Closer.stop();
  EXPECT_FALSE(Alignment.isEmpty()) << "no record field alignment chosen";
  EXPECT_FALSE(EnumSize.isEmpty()) << "no minimum enumeration size chosen";
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(Host.TakeFailures().isEmpty());
}

using AddinWiringOptionsTest = AddinWiringFixture;

// The option pages of "Properties...", in the order of its tree.
const char* const OptionPages[] = {
    "TKyxAboutForm", "TKyxProjectOptionsFrame", "TKyxDelphiGeneralOptionsForm", "TKyxDisplayOptionsForm",
    "TKyxSearchOptionsForm", "TKyxDocOptionsForm", "TKyxMetricsOptionsForm", "TKyxCursorIndicatorOptionsForm",
    "TKyxPascalOptionsForm", "TKyxPascalEditingOptionsForm", "TKyxRedivedErivivoOptionsForm", "TKyxPascalPrefsForm",
    "TKyxSortOptionsFrame", "TPascalCodeSnippetsForm", "TKyxMethodPropertyOptionsForm", "TKyxBindingsForm",
    "TKyxIndexerShortcutsForm", "TKyxExplorerShortcutsForm", "TKyxHistoryOptionsForm", "TKyxExcludedModulesForm",
    "TResStrOptionsForm", "TKvStringScanOptionsForm", "TKyxUsageReportForm", "TKyxDelphiRegistrationForm",
    "TKyxDebugOptionsFrame",
};

// Each page of "Properties..." shown, then applied.
TEST_F(AddinWiringOptionsTest, EachOptionPageOpensThroughPropertiesAndIsApplied) {
  QAction* Properties = Host.Ui().FindAction(QStringLiteral("KyxPropertiesAction"));
  ASSERT_NE(Properties, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Properties->isEnabled(); }));
  QStringList Pages;
  QStringList Questions;
  const bool Shown = test::RunModal([&] { Properties->trigger(); }, [&](QWidget* Dialog) {
    auto* Tree = Dialog->findChild<QTreeWidget*>();
    auto* PageControl = Dialog->findChild<QWidget*>(QStringLiteral("PageControl"));
    ASSERT_NE(Tree, nullptr);
    ASSERT_NE(PageControl, nullptr);
    Dialog->resize(900, 640);
    // A question a page or Apply asks is answered No (or closed).
    QTimer Closer;
    Closer.setInterval(20);
    QObject::connect(&Closer, &QTimer::timeout, [&] {
      QWidget* Modal = QApplication::activeModalWidget();
      if (Modal == nullptr || Modal == Dialog) return;
      QString Text = Modal->windowTitle();
      for (const QLabel* Label : Modal->findChildren<QLabel*>())
        if (!Label->text().isEmpty()) Text += u'|' + Label->text();
      Questions << Text;
      if (auto* Box = qobject_cast<QDialog*>(Modal)) Box->reject();
      else Modal->close();
    });
    Closer.start();
    QList<QTreeWidgetItem*> Items;
    for (QTreeWidgetItemIterator It(Tree); *It; ++It) Items << *It;
    for (QTreeWidgetItem* Item : Items) {
      Tree->setCurrentItem(Item);
      QApplication::processEvents();
      for (QWidget* Page : PageControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!Page->isVisible() || Page->objectName() == u"GroupNote") continue;
        QString Class = QLatin1String(Page->metaObject()->className());
        Class.remove(QStringLiteral("kyx::"));
        if (Pages.contains(Class)) continue;
        Pages << Class;
        test::SaveScreenshot(Dialog, QStringLiteral("kyx-host-e2e-options-") + Class);
      }
    }
    auto* Apply = Dialog->findChild<QPushButton*>(QStringLiteral("ApplyBtn"));
    if (!Apply)
      for (QPushButton* Button : Dialog->findChildren<QPushButton*>())
        if (Button->text().remove(u'&') == u"Apply") Apply = Button;
    ASSERT_NE(Apply, nullptr);
    Apply->click();
    QApplication::processEvents();
    Dialog->close();
  });
  ASSERT_TRUE(Shown);
  QStringList Expected;
  for (const char* Page : OptionPages) Expected << QLatin1String(Page);
  EXPECT_EQ(Pages, Expected) << Pages.join(u'\n').toStdString();
  EXPECT_EQ(std::size(OptionPages), 25u);
  // Apply of the registration page says when it takes effect.
  EXPECT_EQ(Questions, QStringList{QStringLiteral("Information|Changes are effective after restarting Delphi IDEs")})
      << Questions.join(u'\n').toStdString();
  EXPECT_TRUE(Host.TakeFailures().isEmpty());
}

}  // namespace
}  // namespace kyx::test::wiring
