// The "Usage report" option page: the rows from the usage log, the sort orders of each column,
// Reset writing the zero counts and the reset moment, and Send handing one message to the mail
// program only after an OK.
#include "IDEExplorer/Options/UsageReportFrm.h"

#include "Common/ProductInfo.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/KvHintImages.h"
#include "IDEExplorer/Options/KyxAboutFrm.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"
#include "Platform/Vcl/Dialogs.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Email.h"
#include "World/Kyx.Messaging.Dialogs.h"
#include "World/VersRes.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <memory>
#include <vector>

namespace kyx {
namespace {

struct TOperation {
  const char* Group;
  const char* Name;
  const char* Description;
  // Number of times the operation is logged under each of the two counters. DefineLog makes that
  // many LogOperation calls, with 0 for Generic and 1 for Pascal.
  int Generic;
  int Pascal;
};

// Captions in case-blind order: "Editor::align", "Editor::Copy", "Editor::Paste",
// "Explorer::Find", "Explorer::Open". Copy and Paste share a total.
const TOperation SortFixture[] = {
    {"Editor", "EdCopy", "Copy", 3, 2},     {"Editor", "EdPaste", "Paste", 0, 5}, {"Explorer", "ExFind", "Find", 7, 0},
    {"Editor", "EdAlign", "align", 1, 1},   {"Explorer", "ExOpen", "Open", 0, 0},
};

// A message box the page asked for.
struct TShownMessage {
  QString Text;
  TMsgDlgType DlgType;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn DefaultButton;
};

class UsageReportPage : public ::testing::Test {
protected:
  // The old log files are removed before the logger starts, so counts begin at zero. The version
  // record, the mail hand-over and the message boxes are then replaced by functions of this
  // fixture, so a test depends on no installed product and sends no mail.
  void SetUp() override {
    RemoveLogFiles();
    UsageLoggerStartUp();
    SetVersionInfoSource([](const QString&, TVersionInfoBlock& Block) {
      Block.HasFixedInfo = true;
      // Each field packs two 16-bit numbers. 15 and 1 here and 4 and 2812 in the next one give the
      // "15.1.4 build 2812" expected in the mail subject.
      Block.FileVersionMS = (15u << 16) | 1u;
      Block.FileVersionLS = (4u << 16) | 2812u;
      Block.FileFlagsMask = 0x3F;
      // Language and code page together form the key 040904B0 used in the string path below. The
      // two have to agree, or the description is not found.
      Block.Translations = {{0x0409, 0x04B0}};
      Block.Strings.insert(QStringLiteral("\\StringFileInfo\\040904B0\\FileDescription"), QStringLiteral("Kyx Add-in"));
      return true;
    });
    SetMailHandOver([this](const TMailMessage& Message, uint32_t SendFlags) {
      Sent.push_back(Message);
      Flags.push_back(SendFlags);
      // Read at the moment of the call, so a test may set HandOverResult after SetUp to simulate a
      // failure.
      return HandOverResult;
    });
    InitializeDialogMessagingHandler([this](const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int,
                                            TMsgDlgBtn DefaultButton) {
      Shown.push_back({Msg, DlgType, Buttons, DefaultButton});
      // Only a confirmation gets the test's Answer. Other boxes, such as the error after a failed
      // hand-over, are closed with mrOk. All are recorded in the order they were asked for.
      return DlgType == mtConfirmation ? Answer : mrOk;
    });
  }
  void TearDown() override {
    // The page goes first, while the logger and the handlers it uses still exist. The functions
    // capture this fixture, so they have to be taken out before it is destroyed.
    Page.reset();
    FinalizeDialogMessagingHandler();
    SetMailHandOver({});
    SetVersionInfoSource({});
    UsageLoggerShutDown();
    RemoveLogFiles();
  }
  // The log and its reset time are two files, the second named after the first. Removing only one
  // would let an old reset moment or old counts into the next test.
  static void RemoveLogFiles() {
    QFile::remove(TUsageLogger::LogFileName());
    QFile::remove(TUsageLogger::ResetTimeFileName(TUsageLogger::LogFileName()));
  }
  template <std::size_t N>
  static void DefineLog(const TOperation (&Operations)[N]) {
    for (const TOperation& op : Operations) {
      UsageLogger()->DefineOperation(QString::fromUtf8(op.Group), QString::fromUtf8(op.Name),
                                     QString::fromUtf8(op.Description));
      for (int i = 0; i < op.Generic; ++i) UsageLogger()->LogOperation(QString::fromUtf8(op.Name), 0);
      for (int i = 0; i < op.Pascal; ++i) UsageLogger()->LogOperation(QString::fromUtf8(op.Name), 1);
    }
  }
  void CreatePage() {
    // Each call replaces the page with a new one, which also puts the sorting back to its starting
    // state: column 1, not reversed.
    Page.reset(TBaseFrame::Create<TKyxUsageReportForm>());
    Page->Initialize();
    Page->LoadSettings();
  }
  // The descriptions of the rows, top to bottom.
  QStringList Order() const {
    QStringList order;
    for (int i = 0; i < Page->ListView()->Items().Count(); ++i) {
      const QString caption = Page->ListView()->Items()[i]->Caption();
      // Cuts off the group at the first double colon, so Editor::Copy becomes Copy. The fixture's
      // descriptions are unique, so the short names still identify the rows.
      order << caption.mid(caption.indexOf(QStringLiteral("::")) + 2);
    }
    return order;
  }
  // The row's four texts.
  QStringList Row(int Index) const {
    const TListItem* item = Page->ListView()->Items()[Index];
    // Operation caption, total, generic count and Pascal count, in the order of the columns.
    return QStringList{item->Caption()} + item->SubItems().List();
  }

  std::unique_ptr<TKyxUsageReportForm> Page;
  std::vector<TMailMessage> Sent;
  std::vector<uint32_t> Flags;
  int HandOverResult = SUCCESS_SUCCESS;
  std::vector<TShownMessage> Shown;
  TModalResult Answer = mrOk;
};

TEST_F(UsageReportPage, TheClassAndTheControls) {
  EXPECT_EQ(TKyxUsageReportForm::Class()->Description(), "Usage report");
  EXPECT_EQ(TKyxUsageReportForm::Class()->OptionsID(), "UsageReport");
  EXPECT_TRUE(TKyxUsageReportForm::Class()->OptionsParent().isEmpty());
  CreatePage();
  EXPECT_EQ(Page->ResetBtn()->text(), "Reset");
  EXPECT_EQ(Page->SendBtn()->text(), "Send...");
  const QString hint = Page->HintImage()->toolTip();
  EXPECT_TRUE(hint.startsWith("@Send Usage Report|Sending in your usage data helps optimizing \\N\\LCorvane Quillion"))
      << hint.toStdString();
  EXPECT_TRUE(hint.endsWith("address will not be stored nor associated with the data.")) << hint.toStdString();
  // The doubled backslashes make \N\L literal text in the hint, so markers are counted here and
  // not line break characters.
  EXPECT_EQ(hint.count(QStringLiteral("\\N\\L")), 8);

  const struct {
    const char* Caption;
    int Width;
    Qt::Alignment Alignment;
  } columns[] = {{"Operation", 250, Qt::AlignLeft},
                 {"Total", 60, Qt::AlignRight},
                 {"Generic", 60, Qt::AlignRight},
                 {"Pascal", 60, Qt::AlignRight}};
  ASSERT_EQ(Page->ListView()->Columns().Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const TListColumn* column = Page->ListView()->Columns()[i];
    EXPECT_EQ(column->Caption(), columns[i].Caption);
    EXPECT_EQ(column->Width(), columns[i].Width) << i;
    EXPECT_EQ(column->Alignment(), columns[i].Alignment) << i;
  }
  EXPECT_TRUE(Page->ListView()->ReadOnly());
  EXPECT_TRUE(Page->ListView()->RowSelect());
}

TEST_F(UsageReportPage, InitializeInsistsOnTheFourColumns) {
  Page.reset(TBaseFrame::Create<TKyxUsageReportForm>());
  // A fifth column added before Initialize must trip its assertion. Rows are filled and sorted by
  // column position, so a changed layout has to stop the page at once.
  Page->ListView()->Columns().Add()->SetCaption(QStringLiteral("Extra"));
  EXPECT_THROW(Page->Initialize(), EAssertionFailed);
}

TEST_F(UsageReportPage, RowsCarryGroupDescriptionAndCounts) {
  DefineLog(SortFixture);
  UsageLogger()->DefineOperation(QString(), QStringLiteral("Loaded"), QString());
  UsageLogger()->LogOperation(QStringLiteral("Loaded"), 1);
  CreatePage();
  ASSERT_EQ(Page->ListView()->Items().Count(), 6);
  // Rows start out with the highest total first. Copy (3 + 2) and Paste (0 + 5) both have 5, and
  // the caption decides between them. Open with 0 comes last.
  EXPECT_EQ(Row(0), QStringList({"Explorer::Find", "7", "7", "0"}));
  EXPECT_EQ(Row(1), QStringList({"Editor::Copy", "5", "3", "2"}));
  EXPECT_EQ(Row(2), QStringList({"Editor::Paste", "5", "0", "5"}));
  EXPECT_EQ(Row(3), QStringList({"Editor::align", "2", "1", "1"}));
  // An operation made while loading has no group; its name is its description.
  EXPECT_EQ(Row(4), QStringList({"::Loaded", "1", "0", "1"}));
  EXPECT_EQ(Page->SortColumn(), 1);
  // Descending false is the first order of a column. For the counts that means highest first, so
  // the flag stands for a reversed order and not for falling numbers.
  EXPECT_FALSE(Page->Descending());

  // Loading again replaces the rows.
  UsageLogger()->LogOperation(QStringLiteral("ExOpen"), 0);
  Page->LoadSettings();
  ASSERT_EQ(Page->ListView()->Items().Count(), 6);
  // Still six rows, so the old ones were dropped. Open now has a total of 1 like ::Loaded and
  // stays behind it by caption.
  EXPECT_EQ(Row(5), QStringList({"Explorer::Open", "1", "1", "0"}));
}

TEST_F(UsageReportPage, SortOrders) {
  DefineLog(SortFixture);
  // Clicks are applied to a new page that is already sorted on Total, so a single click on column
  // 1 reverses it. Reversing affects only the counts: "Generic reversed" starts with Paste before
  // Open, both 0 and still in caption order. Columns 7 and -1 do not exist and leave the order
  // alone.
  const struct {
    const char* Name;
    std::vector<int> Clicks;
    QStringList Order;
  } cases[] = {
      {"most used first", {}, {"Find", "Copy", "Paste", "align", "Open"}},
      {"Total again: least used first, ties still by caption", {1}, {"Open", "align", "Copy", "Paste", "Find"}},
      {"Total three times", {1, 1}, {"Find", "Copy", "Paste", "align", "Open"}},
      {"Generic", {2}, {"Find", "Copy", "align", "Paste", "Open"}},
      {"Generic reversed", {2, 2}, {"Paste", "Open", "align", "Copy", "Find"}},
      {"Pascal", {3}, {"Paste", "Copy", "align", "Find", "Open"}},
      {"another column sorts without reversal", {1, 3}, {"Paste", "Copy", "align", "Find", "Open"}},
      {"captions ignoring case", {0}, {"align", "Copy", "Paste", "Find", "Open"}},
      {"captions reversed", {0, 0}, {"Open", "Find", "Paste", "Copy", "align"}},
      {"no such column", {7, -1}, {"Find", "Copy", "Paste", "align", "Open"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CreatePage();
    // A click on the current sort column toggles the reversal, and a click on another column
    // starts unreversed. In {1, 3} the first click reverses Total, and column 3 then still begins
    // with its highest count.
    for (int column : c.Clicks) Page->SortOnColumn(column);
    EXPECT_EQ(Order(), c.Order);
  }
}

TEST_F(UsageReportPage, AHeaderClickSorts) {
  DefineLog(SortFixture);
  CreatePage();
  // Calls the handler the list view uses for a header click, so this covers the wiring that
  // SortOnColumn alone would miss. The list view's own SortColumn has to follow the page's.
  Page->ListView()->OnColumnClick(Page->ListView(), 0);
  EXPECT_EQ(Page->SortColumn(), 0);
  EXPECT_EQ(Order(), QStringList({"align", "Copy", "Paste", "Find", "Open"}));
  EXPECT_EQ(Page->ListView()->SortColumn(), 0);
}

TEST_F(UsageReportPage, ATextThatIsNotANumberCountsAsZero) {
  DefineLog(SortFixture);
  CreatePage();
  Page->ListView()->Items()[0]->SubItems().SetStrings(0, QStringLiteral("many"));  // Find's total
  // Column 1 is already the sort column, so clicking it directly would reverse the order. Going
  // through column 2 first gives an unreversed sort on Total, in which Find counts as 0 and ties
  // with Open by caption.
  Page->SortOnColumn(2);
  Page->SortOnColumn(1);
  EXPECT_EQ(Order(), QStringList({"Copy", "Paste", "align", "Find", "Open"}));
}

TEST_F(UsageReportPage, ResetZeroesTheCountsAndWritesTheLogAndItsResetTime) {
  DefineLog(SortFixture);
  CreatePage();
  const QString file = TUsageLogger::LogFileName();
  // Defining and logging operations writes nothing to disk, so the files found after the click
  // come from Reset.
  ASSERT_FALSE(QFile::exists(file));
  // The lower bound is taken a millisecond early, leaving room for a reset moment that loses a
  // fraction when it is stored.
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
  Page->ResetBtn()->click();

  // The rows stay in the list with zero counts. Reset clears counters and does not forget the
  // operations.
  for (int i = 0; i < Page->ListView()->Items().Count(); ++i)
    EXPECT_EQ(Row(i).mid(1), QStringList({"0", "0", "0"})) << Row(i).first().toStdString();
  EXPECT_EQ(Page->ListView()->Items().Count(), 5);
  EXPECT_EQ(Page->ResetLbl()->text(),
            "Last reset on " + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
  EXPECT_GE(UsageLogger()->ResetTime(), before);

  QFile log(file);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // One line for each operation, as name=generic;pascal with CRLF, in the order of definition and
  // not in the sort order of the page. The operation's name is used, not its caption.
  EXPECT_EQ(log.readAll(), QByteArray("EdCopy=0;0\r\nEdPaste=0;0\r\nExFind=0;0\r\nEdAlign=0;0\r\nExOpen=0;0\r\n"));
  ASSERT_TRUE(QFile::exists(TUsageLogger::ResetTimeFileName(file)));
  // A second logger reads the files back. Equal reset times show that writing and reading keep the
  // moment exactly, milliseconds included.
  TUsageLogger reread;
  reread.Load();
  EXPECT_EQ(reread.ResetTime(), UsageLogger()->ResetTime());
}

TEST_F(UsageReportPage, TheResetLabelShowsTheLogsResetDate) {
  DefineLog(SortFixture);
  // Save writes the counts, the reset file is then overwritten with a known moment, and Load reads
  // both. Saving after the write could replace the moment the label is checked against.
  UsageLogger()->Save();
  QFile reset(TUsageLogger::ResetTimeFileName(TUsageLogger::LogFileName()));
  ASSERT_TRUE(reset.open(QIODevice::WriteOnly));
  reset.write("2003-02-01T10:00:00.000");
  reset.close();
  UsageLogger()->Load();
  CreatePage();
  EXPECT_EQ(Page->ResetLbl()->text(), "Last reset on " + QLocale().toString(QDate(2003, 2, 1), QLocale::ShortFormat));
  EXPECT_EQ(Row(0), QStringList({"Explorer::Find", "7", "7", "0"})) << "the counts were read back";
}

TEST_F(UsageReportPage, CancelSendsNothing) {
  DefineLog(SortFixture);
  CreatePage();
  // Has to be set before the click, because the handler answers while the click is still being
  // processed.
  Answer = mrCancel;
  Page->SendBtn()->click();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "Send the usage data by e-mail to torvelsoftware.example?");
  EXPECT_EQ(Shown[0].DlgType, mtConfirmation);
  EXPECT_EQ(Shown[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
  // Cancel is the default button, so pressing Enter without reading does not send anything.
  EXPECT_EQ(Shown[0].DefaultButton, mbCancel);
  EXPECT_TRUE(Sent.empty());
}

TEST_F(UsageReportPage, WithNobodyToAskNothingIsSent) {
  DefineLog(SortFixture);
  CreatePage();
  // Without a handler no answer can come back. The page must treat that as a refusal, so consent
  // is never assumed.
  FinalizeDialogMessagingHandler();
  Page->SendUsage();
  EXPECT_TRUE(Sent.empty());
}

TEST_F(UsageReportPage, OKHandsOverOneMessageShownBeforeSending) {
  DefineLog(SortFixture);
  CreatePage();
  Page->SendBtn()->click();
  ASSERT_EQ(Sent.size(), 1u);
  const TMailMessage& mail = Sent[0];
  // The subject is built from the version record of SetUp: the file description, then 15.1.4 and
  // build 2812.
  EXPECT_EQ(mail.Subject, "Kyx Add-in Version 15.1.4 build 2812 usage data");
  ASSERT_EQ(mail.Recips.size(), 1u);
  EXPECT_EQ(mail.Recips[0].Address, KyxSupportMailAddress.toString());
  EXPECT_EQ(mail.Recips[0].RecipClass, MAPI_TO);
  // The body has the same lines as the log file, in the order of definition, so the sorting of the
  // page does not affect what is sent.
  EXPECT_EQ(mail.NoteText.toUtf8(),
            QByteArray("EdCopy=3;2\r\nEdPaste=0;5\r\nExFind=7;0\r\nEdAlign=1;1\r\nExOpen=0;0\r\n"));
  EXPECT_TRUE(mail.Files.empty());
  // Only this bit is tested and other flags are left open. It asks the mail program to show the
  // message first, so the user can still read or drop it.
  EXPECT_EQ(Flags[0] & MAPI_DIALOG, MAPI_DIALOG);
  EXPECT_EQ(Shown.size(), 1u) << "only the confirmation";
  // Sending changes no counter.
  EXPECT_EQ(Row(0), QStringList({"Explorer::Find", "7", "7", "0"}));
}

TEST_F(UsageReportPage, ASubjectWithoutAVersionRecord) {
  // Replaces the source of SetUp with one that finds no record. The subject then falls back to a
  // short text without product description and version.
  SetVersionInfoSource([](const QString&, TVersionInfoBlock&) { return false; });
  EXPECT_EQ(UsageReportSubject(), "Kyx usage data");
}

TEST_F(UsageReportPage, AFailedHandOverShowsItsErrorAndThePageStaysUsable) {
  DefineLog(SortFixture);
  CreatePage();
  HandOverResult = MAPI_E_FAILURE;
  Page->SendBtn()->click();
  ASSERT_EQ(Sent.size(), 1u);
  ASSERT_EQ(Shown.size(), 2u);
  // MAPI_E_FAILURE has the value 2, which the message shows as a number. The confirmation is entry
  // 0 of Shown, so the error is entry 1.
  EXPECT_EQ(Shown[1].Text, "Sending failed with error 2");
  EXPECT_EQ(Shown[1].DlgType, mtError);

  // Sorting and Reset are tried after the failure to show that it leaves neither the rows nor the
  // page's state damaged.
  Page->SortOnColumn(0);
  EXPECT_EQ(Order(), QStringList({"align", "Copy", "Paste", "Find", "Open"}));
  Page->ResetBtn()->click();
  EXPECT_EQ(Row(0).mid(1), QStringList({"0", "0", "0"}));
}

TEST_F(UsageReportPage, ShownInTheOptionsDialog) {
  const TOperation dozen[] = {
      {"Editor", "EdCopy", "Copy", 31, 120},          {"Editor", "EdPaste", "Paste", 12, 96},
      {"Editor", "EdSurround", "Surround with begin..end", 0, 41},
      {"Explorer Main", "ExFind", "Find declaration", 4, 230},
      {"Explorer Main", "ExRefresh", "Refresh", 2, 18}, {"Explorer Main", "ExCollapse", "Collapse all", 0, 7},
      {"Editor", "EdRename", "Rename identifier", 0, 64}, {"Editor", "EdAlign", "Align assignments", 1, 9},
      {"Source Indexer", "SiSearch", "Search in index", 0, 52}, {"Source Indexer", "SiRebuild", "Rebuild index", 0, 3},
      {"Unit Dependencies", "UdShow", "Show unit graph", 0, 11}, {"Editor", "EdComment", "Toggle comment", 5, 88},
  };
  DefineLog(dozen);
  // As after a start-up with a usage file: the log has been written and read, with its reset time.
  UsageLogger()->Save();
  UsageLogger()->Load();
  // The page's place in the tree: a top-level page after those registered before it.
  EnvOptionsRegistry().RegisterFrame(TKyxAboutForm::Class());
  {
    // The dialog lives in its own block, so it is gone before the registry is changed and a second
    // dialog is opened below.
    test::TShownOptionsDialog shown(TKyxUsageReportForm::Class(), QStringLiteral("UsageReport"), QSize(720, 480));
    auto* page = shown.Page<TKyxUsageReportForm>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ListView()->Items().Count(), 12);
    // Find declaration has the highest total, 4 + 230 = 234, ahead of Copy with 31 + 120 = 151,
    // and so heads the list.
    EXPECT_EQ(page->ListView()->Items()[0]->Caption(), "Explorer Main::Find declaration");
    EXPECT_EQ(page->ResetLbl()->text(),
              "Last reset on " + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    TTreeViewEx* tree = shown.Dialog()->TreeView();
    // About was registered first and comes first. Both pages have no parent, so they appear as
    // top-level items.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(static_cast<TTreeNode*>(tree->topLevelItem(0))->Text(), "About");
    EXPECT_EQ(static_cast<TTreeNode*>(tree->topLevelItem(1))->Text(), "Usage report");
    EXPECT_EQ(tree->Selected()->Text(), "Usage report");
    test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxUsageReportForm"));
    // Closing with OK applies the page. Applying must neither ask nor send, which the check after
    // the block confirms.
    shown.Close(mrOk);
  }
  EXPECT_TRUE(Sent.empty()) << "showing and applying the page sends nothing";

  // Opening the dialog at the page by its identifier.
  EnvOptionsRegistry().RegisterFrame(TKyxUsageReportForm::Class());
  // Execute runs its own modal dialog, so the checks happen in the second callable. The identifier
  // has to select the registered page as the current one, and reject closes the dialog so that
  // Execute can return.
  const bool shown = test::RunModal([] { EnvOptionsRegistry().Execute(QStringLiteral("UsageReport")); },
                                    [](QWidget* Dialog) {
                                      auto* form = qobject_cast<TOptionsShellForm*>(Dialog);
                                      ASSERT_NE(form, nullptr);
                                      EXPECT_NE(qobject_cast<TKyxUsageReportForm*>(form->CurrentOptionsForm()),
                                                nullptr);
                                      form->reject();
                                    });
  EXPECT_TRUE(shown);
  // Both frames registered by hand are taken out again, because the registry is shared with the
  // other tests.
  EnvOptionsRegistry().UnregisterFrame(TKyxUsageReportForm::Class());
  EnvOptionsRegistry().UnregisterFrame(TKyxAboutForm::Class());
}

}  // namespace
}  // namespace kyx
