// The uses-clause presets: the section of the shared settings file (defaults, parsing), the
// presets menu model, the units question, and "Use..." through the module editor.

#include "Editing/EditingHooks.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Platform/Windows/ShellApi.h"
#include "Wizards/UsesClauseSrv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kyx {
namespace {

using namespace kyx::test;

// Checks the preset server against settings files written byte for byte. ServerOver finalizes the
// running server, writes the file and has a new server made over it; the tests then look at the
// parsed presets, the menu model, the callback for added units and the file itself. The server is
// one shared instance with one file name, so the fixture drops both before and after each test.
// ReadBytes gives empty bytes for a file that cannot be opened.
QByteArray ReadBytes(const QString& FileName) {
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first, since opening a file does not. The assertion leaves only this helper
// when it fails; the caller goes on.
void WriteBytes(const QString& FileName, const QByteArray& Bytes) {
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(Bytes);
}

class UsesClauseSrvTest : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    // Finalized before the file is removed, so that no server from an earlier test outlives its
    // settings.
    FinalizeUsesClauseServer();
    QFile::remove(TUsesClauseServer::IniFileName());
  }
  void TearDown() override {
    FinalizeUsesClauseServer();
    QFile::remove(TUsesClauseServer::IniFileName());
    PascalEditorTest::TearDown();
  }

  // The server made afresh over a file of these bytes.
  TUsesClauseServer& ServerOver(const QByteArray& Bytes) {
    // The order matters: a server that is still alive would be returned by UsesClauseServer with
    // the presets it already holds, and the new bytes would go unread.
    FinalizeUsesClauseServer();
    WriteBytes(TUsesClauseServer::IniFileName(), Bytes);
    return UsesClauseServer();
  }
};

// Starts with a UTF-8 byte order mark and has a key outside ASCII, so a change of encoding or line
// ends while the defaults are added would show in the byte comparison.
const QByteArray CharMapFile = "\xEF\xBB\xBF\r\n[ResStrWizardCharMap]\r\n\xC3\xA4=ae\r\n%=Pct\r\n\r\n";

TEST_F(UsesClauseSrvTest, TheDefaultsAreAppendedAndTheOtherSectionStays) {
  TUsesClauseServer& server = ServerOver(CharMapFile);
  // Nothing but the creation of the server has happened yet, so creating it is what writes the
  // default section. The old bytes must come first and unchanged.
  EXPECT_EQ(ReadBytes(TUsesClauseServer::IniFileName()),
            CharMapFile + "[UsesClausePresets]\r\n"
                          "Forms=public=Windows,Messages,SysUtils,Classes,Graphics,Controls,Forms,Dialogs\r\n"
                          "Component=public=Windows,Messages,SysUtils,Classes\r\n\r\n");
  ASSERT_EQ(server.Count(), 2);
  EXPECT_EQ(server.Names(1), QStringLiteral("Component"));
  EXPECT_EQ(server.Values(1), QStringLiteral("Windows,Messages,SysUtils,Classes"));
  EXPECT_TRUE(server.IsPublic(1));
}

TEST_F(UsesClauseSrvTest, PresetValuesNameTheirClause) {
  TUsesClauseServer& server = ServerOver(
      "[UsesClausePresets]\r\n"
      "Plain=A,B\r\n"
      "Hidden=PRIVATE=A,B\r\n"
      "Blank=   \r\n"
      "Public=public=C\r\n"
      "Other=shared=D, E\r\n"
      "lower=x\r\n"
      "Lower=y\r\n");
  // Seven lines give six presets in file order: Blank holds only spaces and is dropped. A value
  // without a prefix is public, PRIVATE is read without regard to case, and the unknown word
  // "shared" is cut off and counts as public. Names that differ only in case remain two presets.
  const struct {
    const char* Name;
    const char* Modules;
    bool IsPublic;
  } expected[] = {
      {"Plain", "A,B", true}, {"Hidden", "A,B", false}, {"Public", "C", true},
      {"Other", "D, E", true}, {"lower", "x", true},     {"Lower", "y", true},
  };
  // Must stop the test on a difference, because the loop runs to the server's count and indexes
  // the table with it.
  ASSERT_EQ(server.Count(), int(std::size(expected)));
  for (int i = 0; i < server.Count(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(server.Names(i), QString::fromUtf8(expected[i].Name));
    EXPECT_EQ(server.Values(i), QString::fromUtf8(expected[i].Modules));
    EXPECT_EQ(server.IsPublic(i), expected[i].IsPublic);
  }
}

TEST_F(UsesClauseSrvTest, DeletingEveryPresetBringsTheDefaultsBackAtTheNextCreation) {
  ServerOver("[UsesClausePresets]\r\nMine=A\r\n");
  EXPECT_EQ(UsesClauseServer().Count(), 1);
  // A preset without units does not count, so this section is as good as empty and the two
  // defaults take its place.
  TUsesClauseServer& server = ServerOver("[UsesClausePresets]\r\nEmpty=\r\n");
  ASSERT_EQ(server.Count(), 2);
  EXPECT_EQ(server.Names(0), QStringLiteral("Forms"));
}

TEST_F(UsesClauseSrvTest, TheMenuListsThePresetsAndOpensTheFile) {
  TUsesClauseServer& server = ServerOver("[UsesClausePresets]\r\nPub=A,B\r\nImpl=private=C\r\n");
  QStringList opened;
  // The replacement records the target and opens nothing. It refers to a local list, so the
  // previous procedure is put back once the clicks are done.
  const TShellOpenProc previous = SetShellOpenProc([&opened](const QString& Target) {
    opened << Target;
    return SE_OK;
  });
  std::vector<std::pair<QString, bool>> added;
  server.SetOnAddUses([&added](const QString& Modules, bool IsPublic) { added.emplace_back(Modules, IsPublic); });
  const TUsesMenu menu = server.BuildSubMenu();
  ASSERT_EQ(menu.Items.size(), 4u);
  // Items and actions run in parallel, one index for both: two presets, a separator and the edit
  // entry make four. The separator has its own action slot, which keeps the edit action at index
  // 3.
  ASSERT_EQ(menu.Actions.size(), 4u);
  EXPECT_EQ(menu.Items[0].Caption, QStringLiteral("Pub"));
  EXPECT_EQ(menu.Items[0].Hint, QStringLiteral("@Add to interface uses|A,B"));
  EXPECT_EQ(menu.Items[1].Hint, QStringLiteral("@Add to implementation uses|C"));
  EXPECT_FALSE(menu.Actions[1].IsPublic);
  EXPECT_TRUE(menu.Items[2].Caption.isEmpty()) << "a separator";
  EXPECT_EQ(menu.Items[3].Caption, QStringLiteral("Edit presets..."));
  EXPECT_EQ(menu.Items[3].Hint, QStringLiteral("@Edit Presets|Edit Uses Clause wizard presets."));
  menu.Actions[1].Click();
  menu.Actions[3].Click();
  SetShellOpenProc(previous);
  EXPECT_EQ(added, (std::vector<std::pair<QString, bool>>{{QStringLiteral("C"), false}}));
  EXPECT_EQ(opened, QStringList{TUsesClauseServer::IniFileName()});
}

TEST_F(UsesClauseSrvTest, AnEmptyPresetAsksForTheUnitsAndACancelAddsNothing) {
  TUsesClauseServer& server = ServerOver("[UsesClausePresets]\r\nAsk=private=   ,\r\n");
  std::vector<std::pair<QString, bool>> added;
  server.SetOnAddUses([&added](const QString& Modules, bool IsPublic) { added.emplace_back(Modules, IsPublic); });
  TScriptedAnswerer& answerer = Answerer();
  // The answers are used up in order: the first question is cancelled, the second gets the units.
  // The cancelled click must leave the list of added units empty.
  answerer.Input(std::nullopt);
  answerer.Input(QStringLiteral("Classes, Contnrs"));
  server.MenuItemClick(QStringLiteral("  "), false);
  EXPECT_TRUE(added.empty());
  server.MenuItemClick(QString(), false);
  EXPECT_EQ(added, (std::vector<std::pair<QString, bool>>{{QStringLiteral("Classes, Contnrs"), false}}));
  EXPECT_EQ(answerer.Messages(), (QStringList{"Input: Add Uses clause", "Input: Add Uses clause"}));
  EXPECT_TRUE(answerer.Failures().isEmpty()) << answerer.Failures().join(u'\n').toStdString();
  // A non-empty list goes straight on; an installed dialog replaces the input box.
  server.MenuItemClick(QStringLiteral(" D "), true);
  // The hook receives both values by reference and may change them. The click passes true, the
  // hook turns it round, and so E arrives with false.
  server.SetAddUsesDialogHook([](QString& Modules, bool& IsPublic) {
    Modules = QStringLiteral("E");
    IsPublic = !IsPublic;
    return true;
  });
  server.MenuItemClick(QString(), true);
  // One entry came from the input box, one from the trimmed " D " and one from the hook; the
  // cancelled click adds none.
  EXPECT_EQ(added.size(), 3u);
  EXPECT_EQ(added.at(1), (std::pair<QString, bool>{QStringLiteral("D"), true}));
  EXPECT_EQ(added.at(2), (std::pair<QString, bool>{QStringLiteral("E"), false}));
  EXPECT_EQ(answerer.Messages().size(), 2) << "the hook asks instead of the input box";
}

// With no one to answer, the query must report a cancel and leave the caller's text as it was.
TEST(UsesClauseInputQueryTest, AnInputQueryWithoutListenerIsCancelled) {
  QString text = QStringLiteral("Kept");
  EXPECT_FALSE(TInputQueryMessage::Execute(nullptr, QStringLiteral("Caption"), QStringLiteral("Prompt"), text));
  EXPECT_EQ(text, QStringLiteral("Kept"));
}

TEST_F(UsesClauseSrvTest, UseAddsTheAnsweredUnitsToTheClauseTheCursorChooses) {
  TGoldenCase use;
  use.Name = QStringLiteral("use");
  use.Script = [](TScriptedAnswerer& Answerer) { Answerer.Input(QStringLiteral("Classes, Contnrs")); };
  use.Command = [](TTextModuleLink& Link) {
    InitializeUsesClauseServer();
    Link.EditorInterface()->SetCursor(9, 0);
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).UseModule(nullptr);
  };
  use.Verify = [this](TTextModuleLink&) {
    // The whole message list is compared, so a second question would fail the test as well.
    EXPECT_EQ(Answerer().Messages(), QStringList{QStringLiteral("Input: Add Uses clause")});
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("usesformat/use.pas"), use));
}

}  // namespace
}  // namespace kyx
