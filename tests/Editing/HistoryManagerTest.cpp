// The navigation history: adding, limits, navigating, re-locating in the module cache,
// validating and the drop-down menu.
#include "Common/Kyx.ImagesConst.h"
#include "HistoryTestSupport.h"

namespace kyx::test {
namespace {

// Tests cache the fixture text under this name and give it to handmade entries. Some pass it in
// upper case to show that file names are compared without regard to case.
const QString ModuleName = QStringLiteral("/src/bookmarks.pas");

// A history item made by hand.
std::unique_ptr<TKyxHistoryItem> MakeItem(const QString& FileName, const QString& Name,
                                          const QString& Container = QString(), TCodeItemKind Kind = ckMethod) {
  auto item = std::make_unique<TKyxHistoryItem>();
  item->SetFileName(FileName);
  item->SetName(Name);
  item->SetContainer(Container);
  item->SetKind(Kind);
  // Captions print this text behind the name, which is why the menu tests expect "TShape::M14( )"
  // for the container TShape and the name M14.
  item->SetCallParams(QStringLiteral("( )"));
  return item;
}

// The menu as data: one row per entry, and what a click does.
class TRecordingBuilder : public THistoryBuilder {
public:
  struct TEntry {
    QString Caption;
    int Tag = 0;
    int ImageIndex = -1;
    TNotifyEvent OnClick;
    // Set by the overload that takes a container, and so marks the "Clear class history" row. Such
    // a row has no OnClick and keeps Tag 0.
    bool ClassHistory = false;
    QString ContainerName;
    TSourceLanguage* Language = nullptr;
    QString FileName;
  };
  // Records the request to clear one class. The three values kept here are the ones
  // ClearClassHistory takes, so a test can check what a real menu would pass on.
  void AddItem(const QString& Caption, const QString& ContainerName, TSourceLanguage* Language,
               const QString& FileName) override {
    TEntry entry;
    entry.Caption = Caption;
    entry.ClassHistory = true;
    entry.ContainerName = ContainerName;
    entry.Language = Language;
    entry.FileName = FileName;
    Entries.push_back(entry);
  }
  void AddItem(const QString& Caption, int Tag, int ImageIndex, TNotifyEvent OnClick) override {
    TEntry entry;
    entry.Caption = Caption;
    entry.Tag = Tag;
    entry.ImageIndex = ImageIndex;
    entry.OnClick = std::move(OnClick);
    Entries.push_back(entry);
  }
  void AddSeparator() override {
    TEntry entry;
    // A separator takes up a row of its own, so indexes into Entries count it as well.
    entry.Caption = QStringLiteral("-");
    Entries.push_back(entry);
  }
  void Clear() override {
    Entries.clear();
    ++Clears;
  }
  QStringList Captions() const {
    QStringList result;
    for (const TEntry& e : Entries) result << e.Caption;
    return result;
  }
  // Clicks the entry as a menu would: the entry (with its tag) is the sender.
  void Click(int Index) {
    // The sender lives on the stack for the length of the click, so a handler has to read the tag
    // while it runs.
    THistoryMenuEntry sender(Entries[static_cast<size_t>(Index)].Tag);
    // A failing ASSERT leaves Click but not the test that called it. It stands before the call
    // because an empty handler must not be invoked.
    ASSERT_TRUE(bool(Entries[static_cast<size_t>(Index)].OnClick));
    Entries[static_cast<size_t>(Index)].OnClick(&sender);
  }

  std::vector<TEntry> Entries;
  int Clears = 0;
};

class HistoryManagerTest : public HistoryTest {
protected:
  // Asks for the manager at each use, so that no reference is held across ResetKyxHistories.
  TKyxHistoryManager& History() { return KyxHistoryManager(); }
  // Names in index order. The oldest entry has index 0 and the newest the last index, which is the
  // reverse of the menu's order.
  QStringList Names() {
    QStringList result;
    for (int i = 0; i < History().Count(); ++i) result << History().Items(i)->Name();
    return result;
  }
};

TEST_F(HistoryManagerTest, TheSameMethodAddedTwiceKeepsOneEntryAtTheNewestPosition) {
  TModuleItem* module = CacheModule(ModuleName, FixtureLines());
  TCodeItem* draw = FindMember(module, "TShape", ckMethod, "Draw");
  TCodeItem* add = FindMember(module, "TList", ckMethod, "Add");
  // Draw becomes entry 0 and Add entry 1. Adding Draw a third time removes entry 0 and appends it
  // anew, so Add moves to index 0 and Draw ends at index 1.
  EXPECT_TRUE(History().AddManualItem(InitCurrentItemCaptureData(ModuleName, draw)));
  EXPECT_TRUE(History().AddManualItem(InitCurrentItemCaptureData(ModuleName, add)));
  // The same declaration under a file name that differs only in case.
  EXPECT_TRUE(History().AddManualItem(InitCurrentItemCaptureData(ModuleName.toUpper(), draw)));
  EXPECT_EQ(Names(), (QStringList{"Add", "Draw"}));
  // The entry that stays is the new one, spelled as in the latest call, and not the old one moved.
  EXPECT_EQ(History().Items(1)->FileName(), ModuleName.toUpper());
  EXPECT_FALSE(History().AddManualItem(InitCurrentItemCaptureData(ModuleName, module))) << "a module is no entry";
  EXPECT_FALSE(History().AddManualItem(InitCurrentItemCaptureData(ModuleName, nullptr)));
}

TEST_F(HistoryManagerTest, TheOldestEntriesGoBeyondTheLimit) {
  KyxHistoryOptions().SetHistoryLimit(10);
  // Eleven names, M0 to M10, go into ten places. The last addition pushes out M0, so index 0 holds
  // M1 and index 9 holds M10.
  for (int i = 0; i < 11; ++i) History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("M%1").arg(i)));
  ASSERT_EQ(History().Count(), 10);
  EXPECT_EQ(History().Items(0)->Name(), QStringLiteral("M1"));
  EXPECT_EQ(History().Items(9)->Name(), QStringLiteral("M10"));
}

TEST_F(HistoryManagerTest, CapturedEntriesRememberTheCursorWithinTheItem) {
  TModuleItem* module = CacheModule(ModuleName, FixtureLines());
  TCodeItem* impl = FindImpl(module, "TShape", "GetItem");
  ASSERT_NE(impl, nullptr);
  TCurrentItemCaptureData data = InitCurrentItemCaptureData(ModuleName, impl);
  // The cursor is given as an absolute line but stored as a distance from the item's line, here 2.
  // The place within the routine then stays right when the routine moves.
  data.LineNumber = impl->LineNr() + 2;
  data.Column = 7;
  std::unique_ptr<TKyxHistoryItem> item = History().CaptureHistoryItem(data);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->LineOffset(), 2);
  EXPECT_EQ(item->Column(), 7);
  // The capture data sets no top line here, and the entry then takes the item's first line.
  EXPECT_EQ(item->TopLine(), impl->StartLine());
  EXPECT_EQ(item->Kind(), ckMethodImpl);

  data.LineNumber = impl->LineNr() - 5;  // before the item
  item = History().CaptureHistoryItem(data);
  // The plain difference would be -5. An offset is not negative, so the entry points to the item's
  // own line.
  EXPECT_EQ(item->LineOffset(), 0);

  // A cursor line beyond the item's end is pulled back when the item is captured again.
  item->SetLineOffset(50);
  item->SetColumn(3);
  // Capturing into an existing entry checks its old offset against the item. The 50 lies beyond
  // the end of the routine and is cut to the distance between its line and its last line.
  item->CaptureCodeItem(impl);
  EXPECT_EQ(item->LineOffset(), impl->EndLine() - impl->LineNr());
  // The column belonged to the line that was given up, so the 3 is not carried over to the new
  // line.
  EXPECT_EQ(item->Column(), 0);
}

TEST_F(HistoryManagerTest, AutoItemsFollowTheFilter) {
  TModuleItem* module = CacheModule(ModuleName, FixtureLines());
  History().AddAutoItem(FindMember(module, "TShape", ckMethod, "Draw"), ModuleName);
  EXPECT_EQ(History().Count(), 0) << "the empty filter adds nothing";
  // The filter names implementations, yet it lets the declaration of Draw pass, while the field
  // FItems is turned away.
  KyxHistoryOptions().SetFilter(TCodeItems{ckMethodImpl});
  History().AddAutoItem(FindMember(module, "TShape", ckMethod, "Draw"), ModuleName);
  History().AddAutoItem(FindMember(module, "TShape", ckField, "FItems"), ModuleName);
  ASSERT_EQ(History().Count(), 1);
  // Although the filter asks for implementations, the entry points to the line of the declaration
  // that was handed in.
  EXPECT_EQ(History().Items(0)->LineNumber(), FindMember(module, "TShape", ckMethod, "Draw")->LineNr());
  EXPECT_EQ(History().Items(0)->LineOffset(), 0);
}

TEST_F(HistoryManagerTest, GoingBack) {
  std::vector<QString> shown;
  History().OnNavigate = [&](TKyxHistoryItem* Item) { shown.push_back(Item->Name()); };
  History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("Only")));

  // Right after start-up: one entry and no current item.
  History().GotoPreviousItem();
  EXPECT_EQ(shown, std::vector<QString>{"Only"});

  // With a current item: it is added, and the entry before it is shown.
  TModuleItem* module = CacheModule(ModuleName, FixtureLines());
  TCodeItem* draw = FindMember(module, "TShape", ckMethod, "Draw");
  KyxHistoryOptions().SetAddSampledMethods(false);
  // The manager learns the current position through this handler, which fills in the data it is
  // given. Without a CodeItem there is no current item.
  History().OnCaptureCurrentItem = [&](TCurrentItemCaptureData& Data) {
    Data.CodeItem = draw;
    Data.ModuleName = ModuleName;
  };
  // Draw is appended as entry 1 first, and then entry 0 is shown. Adding before stepping back is
  // what lets the user return to Draw.
  History().GotoPreviousItem();
  EXPECT_EQ(Names(), (QStringList{"Only", "Draw"}));
  EXPECT_EQ(shown.back(), QStringLiteral("Only"));

  // A handler that finds no item adds nothing and goes to the newest entry.
  History().OnCaptureCurrentItem = [](TCurrentItemCaptureData&) {};
  // The handler leaves CodeItem unset, so the count stays 2. There is no current entry to step
  // back from, and index 1, Draw, is the one shown.
  History().GotoPreviousItem();
  EXPECT_EQ(History().Count(), 2);
  EXPECT_EQ(shown.back(), QStringLiteral("Draw"));
}

TEST_F(HistoryManagerTest, NavigatingRecordsWhereTheUserCameFrom) {
  TModuleItem* module = CacheModule(ModuleName, FixtureLines());
  // The parameter text picks the overload of DoIt whose parameters contain "string"; the name
  // alone would give the first one found.
  TCodeItem* decl = FindMember(module, "TShape", ckMethod, "DoIt", "string");
  History().AddManualItem(InitCurrentItemCaptureData(ModuleName, FindImpl(module, "TShape", "Draw")));
  std::vector<TKyxHistoryItem*> shown;
  History().OnNavigate = [&](TKyxHistoryItem* Item) { shown.push_back(Item); };
  History().OnCaptureCurrentItem = [&](TCurrentItemCaptureData& Data) {
    Data.CodeItem = decl;
    Data.ModuleName = ModuleName;
  };
  // The target is entry 0, and the place the user leaves, DoIt, is appended behind it. Indexes of
  // older entries therefore stay the same during the jump.
  History().Navigate(0);
  ASSERT_EQ(shown.size(), 1u);
  // The handler is given the entry itself and not a copy, so the pointers can be compared.
  EXPECT_EQ(shown[0], History().Items(0));
  ASSERT_EQ(History().Count(), 2);
  EXPECT_EQ(History().Items(1)->Kind(), ckMethodImpl) << "a routine is recorded by its implementation";
  EXPECT_EQ(History().Items(1)->Caption(), QStringLiteral("TShape::DoIt(Value)"));

  // Coming from the target itself (the declaration of the implementation) records nothing.
  History().OnCaptureCurrentItem = [&](TCurrentItemCaptureData& Data) {
    // Entry 0 holds the implementation of Draw while the cursor is on its declaration. Both count
    // as the same place, so the history does not grow.
    Data.CodeItem = FindMember(module, "TShape", ckMethod, "Draw");
    Data.ModuleName = ModuleName;
  };
  History().Navigate(0);
  EXPECT_EQ(History().Count(), 2);

  // Without a navigation handler nothing happens.
  History().OnNavigate = nullptr;
  EXPECT_FALSE(History().CanNavigate());
  History().Navigate(0);
  EXPECT_EQ(History().Count(), 2);
  History().Navigate(7);  // an index outside the history
}

TEST_F(HistoryManagerTest, UpdateRelocatesInTheModuleCache) {
  QStringList lines = FixtureLines();
  CacheModule(ModuleName, lines);
  // The shared pointer keeps the first tree alive. Caching the module again replaces that tree,
  // but draw, which belongs to it, is still read at the end of the test.
  const std::shared_ptr<TModuleItem> module = Cache().GetModuleInfoOnName(ModuleName)->ModulePtr();
  TCodeItem* draw = FindMember(module.get(), "TShape", ckMethod, "Draw");
  TKyxHistoryItem item(ModuleName, draw);
  // Two lines above the item, so that the test can tell whether the distance between top line and
  // item is kept.
  item.SetTopLine(draw->LineNr() - 2);
  const int line = item.LineNumber();

  // Three empty lines at the top move each declaration down by 3 without changing it, so the entry
  // has to be found by what it is and not by where it was.
  lines.insert(0, QString());
  lines.insert(0, QString());
  lines.insert(0, QString());
  CacheModule(ModuleName, lines);
  EXPECT_TRUE(item.UpdateState());
  EXPECT_EQ(item.LineNumber(), line + 3);
  // The top line was line - 2, and the same shift of 3 makes it line + 1.
  EXPECT_EQ(item.TopLine(), line + 1) << "the top line moves with the item";

  // An entry of a module that is not cached stays invalid and keeps its data.
  TKyxHistoryItem other(QStringLiteral("other.pas"), draw);
  other.Update();
  EXPECT_FALSE(other.Valid());
  // This draw comes from the first tree, so its line is the one from before the shift, as it was
  // captured into the entry.
  EXPECT_EQ(other.LineNumber(), draw->LineNr());

  // A top line below the item's line is forgotten.
  item.SetTopLine(item.LineNumber() + 1);
  item.Update();
  // With the top line one below the item, the item would be scrolled out of view. The value -1
  // stands for no top line.
  EXPECT_EQ(item.TopLine(), -1);
}

TEST_F(HistoryManagerTest, AnEntryThatCannotBeRelocatedStaysUntilAValidation) {
  QStringList lines = FixtureLines();
  TModuleItem* module = CacheModule(ModuleName, lines);
  History().AddManualItem(InitCurrentItemCaptureData(ModuleName, FindMember(module, "TList", ckMethod, "Count")));
  History().AddManualItem(InitCurrentItemCaptureData(ModuleName, FindMember(module, "TShape", ckMethod, "Draw")));
  History().AddHistoryItem(MakeItem(QStringLiteral("gone.pas"), QStringLiteral("Gone")));
  // Two equal entries, as a navigation appends them.
  lines[LineOf(lines, QStringLiteral("function Count: Integer;"))] = QStringLiteral("        property X: Integer read F;");
  // Count is gone from the class now, while Draw keeps its line because one line took the place of
  // another. The pointer module belongs to the earlier tree and is not used from here on.
  CacheModule(ModuleName, lines);

  std::vector<QString> shown;
  History().OnNavigate = [&](TKyxHistoryItem* Item) { shown.push_back(Item->Name()); };
  KyxHistoryOptions().SetAddSampledMethods(false);
  // Navigating tries to find Count again and fails. The entry is marked invalid but stays in the
  // list, and the user is still taken to the place it remembers.
  History().Navigate(0);
  EXPECT_EQ(shown, std::vector<QString>{"Count"}) << "navigated to by its stored position";
  EXPECT_FALSE(History().Items(0)->Valid());
  EXPECT_EQ(History().Count(), 3);

  // Validation drops Count, which is no longer declared, and Gone, whose module was not cached.
  // Draw is found and stays.
  History().ValidateHistory();
  EXPECT_EQ(Names(), QStringList{"Draw"});
}

TEST_F(HistoryManagerTest, ValidationKeepsTheNewestOfEqualEntries) {
  TModuleItem* module = CacheModule(ModuleName, FixtureLines());
  TCodeItem* draw = FindMember(module, "TShape", ckMethod, "Draw");
  TCodeItem* add = FindMember(module, "TList", ckMethod, "Add");
  // The entry is made from the implementation because that is the form in which a navigation
  // records a routine. The two Draw entries are then equal.
  History().AddManualItem(InitCurrentItemCaptureData(ModuleName, draw->LinkedImplementation()));
  History().AddManualItem(InitCurrentItemCaptureData(ModuleName, add));
  // Going to Add from Draw appends Draw's implementation again, without removing the older
  // entry.
  History().OnNavigate = [](TKyxHistoryItem*) {};
  History().OnCaptureCurrentItem = [&](TCurrentItemCaptureData& Data) {
    Data.CodeItem = draw;
    Data.ModuleName = ModuleName;
    // The column tells the two Draw entries apart later; the first was added without one.
    Data.Column = 9;
  };
  // The jump goes to Add at index 1 and appends Draw at index 2. Unlike AddManualItem, it leaves
  // the equal entry at index 0 alone.
  History().Navigate(1);
  ASSERT_EQ(Names(), (QStringList{"Draw", "Add", "Draw"}));
  History().ValidateHistory();
  EXPECT_EQ(Names(), (QStringList{"Add", "Draw"}));
  EXPECT_EQ(History().Items(1)->Column(), 9) << "the newest stays";

  // The front is the newest end of the list: Add moves from index 0 to the last index, not the
  // other way round.
  History().BringToFront(History().Items(0));
  EXPECT_EQ(Names(), (QStringList{"Draw", "Add"}));
}

TEST_F(HistoryManagerTest, ClearingTheHistoryOfOneClass) {
  History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("A"), QStringLiteral("TShape")));
  History().AddHistoryItem(MakeItem(ModuleName.toUpper(), QStringLiteral("B"), QStringLiteral("tshape")));
  History().AddHistoryItem(MakeItem(QStringLiteral("other.pas"), QStringLiteral("C"), QStringLiteral("TShape")));
  History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("D"), QStringLiteral("TOwner")));
  // A and B go, since file and class names are compared without regard to case for Pascal. C has
  // the right class in another file and D the right file with another class, so both stay.
  History().ClearClassHistory(QStringLiteral("TShape"), ModuleName, PascalLanguage);
  EXPECT_EQ(Names(), (QStringList{"C", "D"}));
  // The handler needs nothing from its sender, so null will do.
  History().ClearHistoryClick(nullptr);
  EXPECT_EQ(History().Count(), 0);
}

TEST_F(HistoryManagerTest, LastEditPosition) {
  // The object is there before any edit has taken place; ValidFileRef tells whether it holds a
  // position yet.
  TKyxLastEditingPosition* position = History().LastEditPosition();
  EXPECT_FALSE(position->ValidFileRef());
  std::vector<TKyxHistoryItem*> shown;
  History().OnNavigate = [&](TKyxHistoryItem* Item) { shown.push_back(Item); };
  History().GotoLastEditPosition();
  EXPECT_TRUE(shown.empty());
  position->SetName(QStringLiteral("Old"));
  position->CaptureFilePos(ModuleName, 10, 14);
  EXPECT_TRUE(position->ValidFileRef());
  EXPECT_TRUE(position->Name().isEmpty());
  EXPECT_EQ(position->Kind(), ckNone);
  History().GotoLastEditPosition();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], position);
  EXPECT_EQ(position->LineNumber(), 14) << "never re-located";
  EXPECT_EQ(position->TopLine(), 10);
}

// --- the drop-down menu ---

TEST_F(HistoryManagerTest, TheMenuListsTheNewestFirstWithAccelerators) {
  // These entries are made by hand and their modules are not in the cache. Automatic validation
  // would drop them before the menu is built.
  KyxHistoryOptions().SetAutoValidate(false);
  // One less than the 15 entries below, so the oldest, M0, is missing from the menu.
  KyxHistoryOptions().SetDropDownCount(14);
  for (int i = 0; i < 15; ++i) History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("M%1").arg(i), "TShape"));
  // An offset within the routine shows up as "[+2]". The next line moves M13 to a file other than
  // the menu's, which adds the file name without its path.
  History().Items(14)->SetLineOffset(2);
  History().Items(13)->SetFileName(QStringLiteral("/src/sub/Other.pas"));
  TRecordingBuilder builder;
  builder.Entries.resize(3);  // a menu that held entries before
  History().RebuildMenu(builder, nullptr, ModuleName, false);
  // A rebuild has to empty the menu itself, and do so once; otherwise the three old rows would
  // stand before the new ones.
  EXPECT_EQ(builder.Clears, 1);
  EXPECT_EQ(builder.Captions(), (QStringList{"&0 TShape::M14( ) [+2]",
                                             "&1 TShape::M13( )  (Other.pas)",
                                             "&2 TShape::M12( )",
                                             "&3 TShape::M11( )",
                                             "&4 TShape::M10( )",
                                             "&5 TShape::M9( )",
                                             "&6 TShape::M8( )",
                                             "&7 TShape::M7( )",
                                             "&8 TShape::M6( )",
                                             "&9 TShape::M5( )",
                                             "&A TShape::M4( )",
                                             "&B TShape::M3( )",
                                             "&C TShape::M2( )",
                                             "&D TShape::M1( )",
                                             "-",
                                             "Clear history",
                                             "Validate history"}));
  // The tag is the index in the history and not the row in the menu: the first row shows the
  // newest of 15 entries, index 14.
  EXPECT_EQ(builder.Entries[0].Tag, 14);
  EXPECT_EQ(builder.Entries[0].ImageIndex, CodeItemModelImageIndex(ckMethod));

  std::vector<QString> shown;
  History().OnNavigate = [&](TKyxHistoryItem* Item) { shown.push_back(Item->Name()); };
  KyxHistoryOptions().SetAddSampledMethods(false);
  // Row 2 carries tag 12, and the click turns that back into entry M12.
  builder.Click(2);
  EXPECT_EQ(shown, std::vector<QString>{"M12"});
  // The menu has 17 rows: 14 entries, the separator and two commands. Row 17 - 2 = 15 is "Clear
  // history".
  builder.Click(static_cast<int>(builder.Entries.size()) - 2);  // "Clear history"
  EXPECT_EQ(History().Count(), 0);
}

TEST_F(HistoryManagerTest, AMenuKeptBeyondAResetClicksIntoTheNewHistory) {
  KyxHistoryOptions().SetAutoValidate(false);
  History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("Old")));
  TRecordingBuilder builder;
  History().RebuildMenu(builder, nullptr, ModuleName, false);
  ResetKyxHistories();
  std::vector<QString> shown;
  // The handler is set again after the reset, on the manager that the old menu's clicks are going
  // to reach.
  KyxHistoryManager().OnNavigate = [&](TKyxHistoryItem* Item) { shown.push_back(Item->Name()); };
  builder.Click(0);  // no entry 0 any more: nothing happens
  EXPECT_TRUE(shown.empty());
  KyxHistoryManager().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("New")));
  // The row still carries tag 0. It is looked up at the time of the click, so it now finds the
  // entry added after the reset.
  builder.Click(0);
  EXPECT_EQ(shown, std::vector<QString>{"New"});
}

TEST_F(HistoryManagerTest, AcceleratorsStopAfterZ) {
  KyxHistoryOptions().SetAutoValidate(false);
  KyxHistoryOptions().SetDropDownCount(40);
  // 38 entries meet 36 accelerators, ten digits and 26 letters. Row n shows M(37 - n), so row 35
  // is M2 with Z, and rows 36 and 37 have no accelerator.
  for (int i = 0; i < 38; ++i) History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("M%1").arg(i)));
  TRecordingBuilder builder;
  History().RebuildMenu(builder, nullptr, ModuleName, false);
  const QStringList captions = builder.Captions();
  EXPECT_EQ(captions[35], QStringLiteral("&Z M2( )"));
  EXPECT_EQ(captions[36], QStringLiteral("M1( )"));
  EXPECT_EQ(captions[37], QStringLiteral("M0( )"));
  EXPECT_EQ(captions[38], QStringLiteral("-"));
}

TEST_F(HistoryManagerTest, WithAutomaticValidationTheMenuHoldsOnlyValidEntriesAndNoValidateEntry) {
  TModuleItem* module = CacheModule(ModuleName, FixtureLines());
  History().AddManualItem(InitCurrentItemCaptureData(ModuleName, FindMember(module, "TShape", ckMethod, "Draw")));
  History().AddHistoryItem(MakeItem(QStringLiteral("gone.pas"), QStringLiteral("Gone")));
  TRecordingBuilder builder;
  History().RebuildMenu(builder, nullptr, ModuleName, false);
  // Gone was dropped while the menu was built. With validation done by itself, the command for it
  // is left out.
  EXPECT_EQ(builder.Captions(), (QStringList{"&0 TShape::Draw( )", "-", "Clear history"}));
}

TEST_F(HistoryManagerTest, TheContainerFilterListsOneClassOfOneFile) {
  KyxHistoryOptions().SetAutoValidate(false);
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("Add"), QStringLiteral("TOuter:TList")));
  History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("Draw"), QStringLiteral("TShape")));
  // Same class and method as the first entry but in another file, so the filter must leave it out.
  History().AddHistoryItem(MakeItem(QStringLiteral("x.pas"), QStringLiteral("Add"), QStringLiteral("TOuter:TList")));
  History().AddHistoryItem(MakeItem(ModuleName, QStringLiteral("GlobalRun"), QString(), ckProcedure));
  TRecordingBuilder builder;

  // The filter compares the full container path, "TOuter:TList", although the item passed is just
  // the inner class.
  History().RebuildMenu(builder, FindItem(module, ckClass, "TList"), ModuleName, true);
  EXPECT_EQ(builder.Captions(), (QStringList{"&0 TOuter:TList::Add( )", "-", "Clear class history", "Validate history"}));
  // The reference points into the builder's rows and is valid until the next RebuildMenu clears
  // them.
  const TRecordingBuilder::TEntry& clear = builder.Entries[2];
  EXPECT_TRUE(clear.ClassHistory);
  EXPECT_EQ(clear.ContainerName, QStringLiteral("TOuter:TList"));
  EXPECT_EQ(clear.FileName, ModuleName);
  EXPECT_EQ(clear.Language, PascalLanguage);

  // With the module itself as the container, the routines that belong to no class are listed.
  History().RebuildMenu(builder, module, ModuleName, true);
  EXPECT_EQ(builder.Captions(), (QStringList{"&0 GlobalRun( )", "-", "Clear class history", "Validate history"}));

  // With the filter on, a null container matches nothing, not even GlobalRun. With the filter off,
  // null is how the other tests ask for the whole history.
  History().RebuildMenu(builder, nullptr, ModuleName, true);
  EXPECT_EQ(builder.Captions(), QStringList{"no history available yet"});
  // The placeholder is there to be read, so it comes without a handler.
  EXPECT_FALSE(bool(builder.Entries[0].OnClick));
}

TEST_F(HistoryManagerTest, AnEmptyHistoryHasNoHistoryYet) {
  TRecordingBuilder builder;
  // An empty history gives the placeholder alone, without the separator and the commands that act
  // on entries.
  History().RebuildMenu(builder, nullptr, ModuleName, false);
  EXPECT_EQ(builder.Captions(), QStringList{"no history available yet"});
}

// The worker of the module cache re-parses the module while the main thread re-locates an
// entry in it again and again (run under ThreadSanitizer by the test script).
TEST_F(HistoryManagerTest, RelocationWhileTheWorkerReparsesTheSameModule) {
  ModCacheReparseDelay = 0;
  // Has to be the first use of the cache in this case. Cache creates the singleton once and
  // ignores WithThread afterwards, so an earlier plain call would leave it without a worker.
  TTextModuleCache& cache = Cache(true);
  QStringList lines = FixtureLines();
  // Routines enough that a parse takes a while, so re-locations meet the worker at work.
  const int end = static_cast<int>(lines.lastIndexOf(QStringLiteral("end.")));
  // Each list element holds a whole routine; the join below turns it into separate lines. They go
  // in ahead of the closing "end.", behind the declaration of TShape.
  for (int i = 0; i < 400; ++i)
    lines.insert(end, QStringLiteral("procedure Filler%1(A: Integer; const B: string);\nvar X: Integer;\nbegin\n  X := A;\nend;\n").arg(i));
  TModuleInfo* info = cache.AddParsed(ModuleName, lines.join(u'\n'));
  TKyxHistoryItem item(ModuleName, FindMember(info->Module(), "TShape", ckMethod, "Draw"));
  const int line = item.LineNumber();
  // Holding the first tree keeps its address in use, so the comparison at the end cannot be fooled
  // by a new tree placed at the same address.
  std::shared_ptr<TModuleItem> first = info->ModulePtr();
  int duringParse = 0;
  for (int round = 1; round <= 5; ++round) {
    // One more empty line in each round puts Draw at line + round, so an entry located in an older
    // tree cannot meet the condition.
    lines.insert(0, QString());
    cache.SetText(ModuleName, lines.join(u'\n'));
    // The new text is in place before the module is marked, so the parse that follows reads the
    // text of this round.
    info->MarkModified();
    const bool swapped = RunEventsUntil([&] {
      if (info->State() == msParsing) ++duringParse;
      item.Update();  // under the cache lock, while the worker may be parsing
      // The three conditions together say that the new tree has been swapped in and the entry
      // found in it. Until then Update works on the tree that is still in place.
      return info->State() == msSynchronized && item.Valid() && item.LineNumber() == line + round;
    });
    ASSERT_TRUE(swapped) << "round " << round;
  }
  EXPECT_NE(info->ModulePtr(), first);
  // How often a poll meets the worker parsing depends on timing, so the number is reported and not
  // checked.
  RecordProperty("RelocationsDuringAParse", duringParse);
  // The delay is global and outlives this case, so it must not stay at 0.
  ModCacheReparseDelay = 5000;
}

}  // namespace
}  // namespace kyx::test
