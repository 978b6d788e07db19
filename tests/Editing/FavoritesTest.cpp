// The favorites store: capturing and restoring marks across re-parses, and its file.
#include "HistoryTestSupport.h"
#include "support/TempDir.h"

#include <QDate>
#include <QFile>

namespace kyx::test {
namespace {

// Gives each test a favorites file that is absent at the start and a unit that exists on disk. The
// unit has to be a real file because loading and saving leave out modules whose file is gone; a
// made-up path only does for tests that stay in memory.
class FavoritesTest : public HistoryTest {
protected:
  void SetUp() override {
    HistoryTest::SetUp();
    QFile::remove(TKyxFavoritesStore::FavoritesFileName());
    ModuleFile = Temp.Path() + QStringLiteral("/bookmarks.pas");
    QFile file(ModuleFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FixtureLines().join(u'\n').toUtf8());
  }
  void TearDown() override {
    QFile::remove(TKyxFavoritesStore::FavoritesFileName());
    HistoryTest::TearDown();
  }
  TKyxFavoritesStore& Store() { return KyxFavoritesStore(); }
  // Walks the tree depth first, an item before its children, so the result lists the marks in tree
  // order and not in the order they were made. An item without a container keeps the dot: the
  // class TOwner gives ".TOwner", a method of a nested class "TOuter:TList.Count".
  static QStringList Favorites(TCodeItem* Root) {
    QStringList result;
    if (Root->IsFavorite()) result << TKyxCodeItemBookMark::GetContainerName(Root) + u'.' + Root->Name();
    for (int i = 0; i < Root->ChildCount(); ++i) result << Favorites(Root->Children(i));
    return result;
  }
  static void WriteText(const QString& FileName, const QString& Text) {
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text.toUtf8());
  }
  static QString ReadText(const QString& FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll().mid(3));  // after the byte order mark
  }
  // The parameters come as date and module, but %1 is the module and %2 the date. Both go into one
  // arg call, which replaces them in a single pass, so a percent sign in the path is not taken for
  // a placeholder. The doctype has to be spelled "favorties": the reader turns down
  // "kyx.favorites".
  QString FavoritesDocument(const QString& Date, const QString& Module) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\r\n<!DOCTYPE kyx.favorties>\r\n<favorites>\r\n"
               "<module name=\"%1\" date=\"%2\"><favorite name=\"Draw\" container=\"TShape\" params=\"( )\" "
               "line=\"24\" type=\"ckMethod\"/></module>\r\n</favorites>\r\n")
        .arg(Module, Date);
  }

  TempDir Temp;
  QString ModuleFile;
};

TEST_F(FavoritesTest, AMarkFollowsItsMethodAcrossAnEditAbove) {
  QStringList lines = FixtureLines();
  TModuleItem* module = Parse(lines.join(u'\n'));
  ASSERT_TRUE(TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TShape", ckMethod, "Draw"), true));
  TKyxFavoritesStore::MakeItemFavorite(FindItem(module, ckClass, "TOwner"), true);
  TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TList", ckMethod, "Count"), true);
  EXPECT_FALSE(TKyxFavoritesStore::MakeItemFavorite(nullptr, true));
  Store().CaptureModuleFavorites(ModuleFile, module);
  ASSERT_EQ(Store().Count(), 1);
  EXPECT_EQ(Store().ModuleFavorites(0)->Count(), 3);

  // Both new lines go in above Draw, so the line number captured for it is out of date and the
  // restore has to find the method by more than its line.
  lines.insert(LineOf(lines, QStringLiteral("  TShape = class")), QStringLiteral("  TAbove = class end;"));
  lines.insert(2, QString());
  module = Parse(lines.join(u'\n'));
  EXPECT_TRUE(Favorites(module).isEmpty());
  Store().RestoreModuleFavorites(ModuleFile, module);
  EXPECT_EQ(Favorites(module), (QStringList{"TOuter:TList.Count", "TShape.Draw", ".TOwner"}));
  // The restore also writes back into the store: the entry's line number for Draw must be the one
  // in the new tree, not the one captured.
  TModuleFavorites* entry = Store().ModuleFavorites(0);
  for (int i = 0; i < entry->Count(); ++i)
    if (entry->Items(i)->Name() == u"Draw") {
      EXPECT_EQ(entry->Items(i)->LineNumber(), FindMember(module, "TShape", ckMethod, "Draw")->LineNr());
    }
}

TEST_F(FavoritesTest, AFavoriteThatIsGoneIsDroppedAtTheNextRestore) {
  QStringList lines = FixtureLines();
  TModuleItem* module = Parse(lines.join(u'\n'));
  TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TShape", ckMethod, "Draw"), true);
  TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TOwner", ckMethod, "Destroy", "Force"), true);
  Store().CaptureModuleFavorites(ModuleFile, module);
  // Both Destroy declarations go, not only the marked one with Force, so the mark cannot pass to
  // an overload that stays behind. The blank line inserted at the top shifts Draw as well, which
  // shows that a favorite is dropped for being gone and not for having moved.
  lines.removeAt(LineOf(lines, QStringLiteral("procedure Destroy(Force: Boolean); overload;")));
  lines.removeAt(LineOf(lines, QStringLiteral("destructor Destroy; overload; override;")));
  lines.insert(0, QString());
  module = Parse(lines.join(u'\n'));
  Store().RestoreModuleFavorites(ModuleFile, module);
  EXPECT_EQ(Favorites(module), QStringList{"TShape.Draw"});
  EXPECT_EQ(Store().ModuleFavorites(0)->Count(), 1);
}

TEST_F(FavoritesTest, FileNamesThatDifferInCaseShareOneEntry) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TShape", ckMethod, "Draw"), true);
  Store().CaptureModuleFavorites(QStringLiteral("/src/Unit.pas"), module);
  // These paths need not exist, as nothing here is loaded or saved. Asking with other letter case
  // finds the captured entry with its one favorite, and the entry keeps the spelling it was first
  // given.
  TModuleFavorites* entry = Store().AssureModuleFavorites(QStringLiteral("/SRC/UNIT.PAS"));
  EXPECT_EQ(Store().Count(), 1);
  EXPECT_EQ(entry->Count(), 1);
  Store().AssureModuleFavorites(QStringLiteral("/src/b.pas"));
  Store().AssureModuleFavorites(QStringLiteral("/src/A.pas"));
  ASSERT_EQ(Store().Count(), 3);
  EXPECT_EQ(Store().ModuleFavorites(0)->FileName(), QStringLiteral("/src/A.pas")) << "sorted by file name";
  // Last place shows that the order ignores case: A, b, Unit. Compared by character code, "Unit"
  // would come before "b" and stand at index 1.
  EXPECT_EQ(Store().ModuleFavorites(2)->FileName(), QStringLiteral("/src/Unit.pas"));
  // Of the three calls only the first takes an entry out, 3 to 2: it matches in spite of the case,
  // while an empty name and an unknown one do nothing.
  Store().ClearModuleFavorites(QStringLiteral("/src/UNIT.pas"));
  Store().ClearModuleFavorites(QString());
  Store().ClearModuleFavorites(QStringLiteral("/nowhere.pas"));
  EXPECT_EQ(Store().Count(), 2);
  Store().ClearAllFavorites();
  EXPECT_EQ(Store().Count(), 0);
}

// Pins the saved text character for character, with its tabs, CRLF line ends and attribute order,
// so a change of format shows up here.
TEST_F(FavoritesTest, OneModuleWithTwoFavoritesIsWrittenExactly) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TShape", ckMethod, "DoIt", "string"), true);
  TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TShape", ckProperty, "Items"), true);
  Store().CaptureModuleFavorites(ModuleFile, module);
  Store().SaveFavorites();
  const QString date = QDate::currentDate().toString(QStringLiteral("dd:MM:yyyy"));
  const QString expected = QStringLiteral(
                               "<?xml version=\"1.0\"?>\r\n"
                               "<!DOCTYPE kyx.favorties>\r\n"
                               "<favorites>\r\n"
                               "\t<module name=\"%1\" date=\"%2\">\r\n"
                               "\t\t<favorite name=\"DoIt\" container=\"TShape\" signature=\"+S\" params=\"(Value)\" "
                               "line=\"23\" type=\"ckMethod\"/>\r\n"
                               "\t\t<favorite name=\"Items\" container=\"TShape\" signature=\"+I\" params=\"[Index]\" "
                               "line=\"25\" type=\"ckProperty\"/>\r\n"
                               "\t</module>\r\n"
                               "</favorites>\r\n")
                               .arg(ModuleFile, date);
  const QString text = ReadText(TKyxFavoritesStore::FavoritesFileName());
  EXPECT_EQ(text, expected);

  // Read back: the same file again.
  ResetKyxHistories();
  KyxFavoritesStore().LoadFavorites();
  ASSERT_EQ(KyxFavoritesStore().Count(), 1);
  TModuleFavorites* entry = KyxFavoritesStore().ModuleFavorites(0);
  ASSERT_EQ(entry->Count(), 2);
  EXPECT_EQ(entry->Items(0)->Caption(), QStringLiteral("TShape::DoIt(Value)"));
  EXPECT_EQ(entry->Items(1)->Kind(), ckProperty);
  // Only the date is written, so the time of day is lost and the comparison leaves it out.
  EXPECT_EQ(entry->TimeStamp().date(), QDate::currentDate());
  KyxFavoritesStore().SaveFavorites();
  EXPECT_EQ(ReadText(TKyxFavoritesStore::FavoritesFileName()), text);
}

// Loads one favorite under different stamps and limits. With 30 days, a stamp 31 days old is
// dropped and one 29 days old stays; the day between is not pinned down here. A stamp that makes
// no date counts as the time of loading, so its module stays instead of being lost.
TEST_F(FavoritesTest, ModulesExpireAndImpossibleDatesCountAsNow) {
  struct TExpiryCase {
    const char* Name;
    int ExpirationDays;
    QString Date;
    bool Kept;
  };
  const QDate today = QDate::currentDate();
  // A stamp means midnight of its day, so with 0 days even today's has run out. Empty parts are
  // skipped before the date is read: "::01::01:2001" leaves 01, 01 and 2001, which is 1 January
  // 2001, a valid date and long expired.
  const TExpiryCase cases[] = {
      {"stamped 31 days ago", 30, today.addDays(-31).toString(QStringLiteral("dd:MM:yyyy")), false},
      {"stamped 29 days ago", 30, today.addDays(-29).toString(QStringLiteral("dd:MM:yyyy")), true},
      {"stamped today", 30, today.toString(QStringLiteral("dd:MM:yyyy")), true},
      {"stamped today, no expiry days", 0, today.toString(QStringLiteral("dd:MM:yyyy")), false},
      {"an impossible date", 30, QStringLiteral("31:02:2024"), true},
      {"two parts", 30, QStringLiteral("01:2024"), true},
      {"no number", 30, QStringLiteral("aa:02:2024"), true},
      {"empty parts dropped", 30, QStringLiteral("::01::01:2001"), false},
  };
  for (const TExpiryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetKyxHistories();
    KyxHistoryOptions().SetExpirationDays(c.ExpirationDays);
    WriteText(TKyxFavoritesStore::FavoritesFileName(), FavoritesDocument(c.Date, ModuleFile));
    KyxFavoritesStore().LoadFavorites();
    EXPECT_EQ(KyxFavoritesStore().Count(), c.Kept ? 1 : 0);
  }
  EXPECT_EQ(StrToTimeStamp(QStringLiteral("05:03:2021")), QDateTime(QDate(2021, 3, 5), QTime(0, 0)));
  const QDateTime before = QDateTime::currentDateTime();
  // "Now" is read inside the call, so it can only be bounded from below by a time taken just
  // before.
  EXPECT_GE(StrToTimeStamp(QStringLiteral("31:02:2024")), before);
  EXPECT_TRUE(HandledErrors.isEmpty());
}

TEST_F(FavoritesTest, ReadingKeepsOnlyModulesThatExistAndHoldFavorites) {
  const QString date = QDate::currentDate().toString(QStringLiteral("dd:MM:yyyy"));
  // The doctype is matched without regard to case. Of the three modules, the second names a file
  // that is not there and the third holds no favorite; the third also repeats the first one's name
  // in capitals and must not empty or replace the entry already read. The unknown elements are
  // passed over.
  WriteText(TKyxFavoritesStore::FavoritesFileName(),
            QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE KYX.Favorties>\r\n<favorites>\r\n"
                           "<module name=\"%1\" date=\"%2\"><favorite name=\"X\" line=\"1\" type=\"ckBogus\"/>"
                           "<other/><favorite name=\"Draw\" container=\"TShape\" line=\"24\" type=\"ckMethod\"/></module>\r\n"
                           "<module name=\"%3\" date=\"%2\"><favorite name=\"Draw\" line=\"24\" type=\"ckMethod\"/></module>\r\n"
                           "<module name=\"%4\" date=\"%2\"></module>\r\n"
                           "<stray/>\r\n</favorites>\r\n")
                .arg(ModuleFile, date, Temp.Path() + QStringLiteral("/gone.pas"), ModuleFile.toUpper()));
  Store().LoadFavorites();
  ASSERT_EQ(Store().Count(), 1);
  TModuleFavorites* entry = Store().ModuleFavorites(0);
  ASSERT_EQ(entry->Count(), 2);
  EXPECT_EQ(entry->Items(0)->Kind(), ckNone) << "an unknown kind";
  EXPECT_TRUE(entry->Items(0)->Container().isEmpty()) << "a missing attribute reads as empty";
  EXPECT_EQ(entry->Items(0)->Language(), lanPascal);
  // A favorite of unknown kind is kept by the load; it takes Compact to bring the two down to one.
  entry->Compact();
  EXPECT_EQ(entry->Count(), 1);
  EXPECT_TRUE(HandledErrors.isEmpty());
}

// Each case must report exactly one error. A wrong doctype or root rejects the whole document,
// while a line number that is no number only costs what comes from that favorite on.
TEST_F(FavoritesTest, AForeignOrBrokenFileIsReported) {
  struct TBadCase {
    const char* Name;
    QString Text;
    int Kept;
  };
  const QString date = QDate::currentDate().toString(QStringLiteral("dd:MM:yyyy"));
  const TBadCase cases[] = {
      {"the history's document", QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE kyx.history>\r\n<favorites/>\r\n"), 0},
      {"the corrected spelling", QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE kyx.favorites>\r\n<favorites/>\r\n"), 0},
      {"another root", QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE kyx.favorties>\r\n<history/>\r\n"), 0},
      {"a bad line after one module",
       QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE kyx.favorties>\r\n<favorites>\r\n"
                      "<module name=\"%1\" date=\"%2\"><favorite name=\"A\" line=\"1\" type=\"ckMethod\"/>"
                      "<favorite name=\"B\" line=\"b\" type=\"ckMethod\"/></module>\r\n</favorites>\r\n")
           .arg(ModuleFile, date),
       1},
  };
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetKyxHistories();
    HandledErrors.clear();
    WriteText(TKyxFavoritesStore::FavoritesFileName(), c.Text);
    KyxFavoritesStore().LoadFavorites();
    EXPECT_EQ(KyxFavoritesStore().Count(), c.Kept);
    ASSERT_EQ(HandledErrors.size(), 1);
    if (c.Kept == 0) {
      EXPECT_EQ(HandledErrors[0],
                TKyxFavoritesStore::FavoritesFileName() + QStringLiteral(" is not a valid favorites document"));
    }
  }
  // Looks at the store as the last case left it, so the case with the bad line has to stay at the
  // end of the table. Favorite A was read before line="b" failed.
  ASSERT_EQ(KyxFavoritesStore().ModuleFavorites(0)->Count(), 1) << "what was read before the error stays";
}

TEST_F(FavoritesTest, SavingLeavesOutGoneModulesAndEmptyEntries) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  TKyxFavoritesStore::MakeItemFavorite(FindMember(module, "TShape", ckMethod, "Draw"), true);
  const QString gone = Temp.Path() + QStringLiteral("/gone.pas");
  WriteText(gone, QStringLiteral("unit gone;"));
  Store().CaptureModuleFavorites(ModuleFile, module);
  Store().CaptureModuleFavorites(gone, module);
  // Restoring is what makes the empty entry: an unknown file name gets one with no favorites. With
  // the two captures that makes three, since the empty name adds none.
  Store().RestoreModuleFavorites(Temp.Path() + QStringLiteral("/unknown.pas"), module);  // an empty entry
  Store().CaptureModuleFavorites(QString(), module);                                       // nothing
  ASSERT_EQ(Store().Count(), 3);
  QFile::remove(gone);
  Store().SaveFavorites();
  // The save prunes the store itself and not only the file it writes.
  ASSERT_EQ(Store().Count(), 1);
  EXPECT_EQ(Store().ModuleFavorites(0)->FileName(), ModuleFile);
  const QString text = ReadText(TKyxFavoritesStore::FavoritesFileName());
  EXPECT_TRUE(text.contains(ModuleFile));
  EXPECT_FALSE(text.contains(QStringLiteral("gone.pas")));
  EXPECT_FALSE(text.contains(QStringLiteral("unknown.pas")));

  // With nothing left the file goes.
  Store().ClearAllFavorites();
  // An empty store leaves no file behind, not a document without modules.
  Store().SaveFavorites();
  EXPECT_FALSE(QFile::exists(TKyxFavoritesStore::FavoritesFileName()));
}

TEST_F(FavoritesTest, RestoringAnUnknownModuleMakesAnEmptyEntryStampedNow) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  const QDateTime before = QDateTime::currentDateTime();
  Store().RestoreModuleFavorites(ModuleFile, module);
  ASSERT_EQ(Store().Count(), 1);
  EXPECT_EQ(Store().ModuleFavorites(0)->Count(), 0);
  EXPECT_GE(Store().ModuleFavorites(0)->TimeStamp(), before);
  EXPECT_TRUE(Favorites(module).isEmpty());
  // An empty file name must not make a second entry.
  Store().RestoreModuleFavorites(QString(), module);
  EXPECT_EQ(Store().Count(), 1);
}

}  // namespace
}  // namespace kyx::test
