// The shared appearance settings of the difference panes (presets, notification, config store)
// and the highlighter's character classes and token scan.
#include "KvTarvo/KvDiffViewers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ConfigStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kyx;

namespace {

// Every test starts and ends without the settings object.
class DiffViewerSettings : public ::testing::Test {
protected:
  // Finalizing before the test as well as after it gives the test fresh presets even when code
  // outside this fixture has left a changed settings object behind.
  void SetUp() override { FinalizeKvDiffViewers(); }
  void TearDown() override { FinalizeKvDiffViewers(); }
};

// An observer that counts its notifications.
struct TCountingObserver {
  // The observer gets this object as its owner and nothing else here deletes it, so its life ends
  // with the struct. Tests use that to destroy an observer at a chosen moment.
  QObject Owner;
  TDifferencePropertiesObserver* Observer;
  int Count = 0;
  TCountingObserver() : Observer(new TDifferencePropertiesObserver(&Owner)) {
    // The handler holds the address of this struct, so an instance must stay where it was built;
    // tests keep it as a local or behind a unique_ptr. Constructing the observer already registers
    // it, which is why the tests count notifications without calling AddObserver.
    Observer->OnChange = [this](QObject*) { ++Count; };
  }
};

TEST_F(DiffViewerSettings, MadeOnFirstUseWithThePresets) {
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(DiffViewerProperties(), properties);
  EXPECT_EQ(properties->FontCharSet(), 0);
  EXPECT_EQ(properties->FontName(), "Courier New");
  EXPECT_EQ(properties->FontSize(), 10);
  EXPECT_FALSE(properties->ShowSpaces());
  EXPECT_TRUE(properties->ShowTabs());
  EXPECT_EQ(properties->TabWidth(), 2);

  struct TPreset {
    const char* Name;
    TColor Foreground;
    TColor Background;
  };
  // The position in this table is the attribute index used throughout the tests. Colours are
  // 0x00BBGGRR: the background of Changed, 0x00E1E4FF, is red 255, green 228, blue 225.
  const TPreset presets[] = {
      {"Identical", ColorOf(0x00707070), ColorOf(0x00FFFFFF)}, {"Changed", ColorOf(0x002D52A0), ColorOf(0x00E1E4FF)},
      {"Inserted", ColorOf(0x00008000), ColorOf(0x00D2FFD2)},  {"Deleted", ColorOf(0x00E16941), ColorOf(0x00FDE2D7)},
      {"Empty", clGrayText, ColorOf(0x00F5F5F5)},
  };
  // A fatal assertion, because the loop below indexes both the presets and the attributes up to 4.
  ASSERT_EQ(TDifferenceViewerProperties::AttributeCount(), 5);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const TSynHighlighterAttributes* attribute = properties->Attributes(k);
    EXPECT_EQ(attribute->Name(), presets[k].Name);
    EXPECT_EQ(attribute->Foreground(), presets[k].Foreground);
    EXPECT_EQ(attribute->Background(), presets[k].Background);
    EXPECT_TRUE(attribute->Style().IsEmpty());
  }
}

TEST_F(DiffViewerSettings, AttributesTakeTheIndexModulo128AndAssertOutside) {
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  // 131 modulo 128 is 3 and 260 modulo 128 is 4, so both calls must return the very same attribute
  // objects.
  EXPECT_EQ(properties->Attributes(128 + 3), properties->Attributes(3));
  EXPECT_EQ(properties->Attributes(256 + 4), properties->Attributes(4));
  // The range check applies to the reduced index: 133 becomes 5, one past the last attribute, and
  // raises just as a plain 5 does. A negative index raises too.
  for (int index : {5, 7, 127, 128 + 5, -1})
    EXPECT_THROW(properties->Attributes(index), EAssertionFailed) << index;

  // SetDefaultAttribute is static and works on an attribute that belongs to no settings object, so
  // a free-standing one is enough to test its index check.
  TSynHighlighterAttributes scratch(QStringLiteral("Scratch"));
  EXPECT_THROW(TDifferenceViewerProperties::SetDefaultAttribute(scratch, 5), EAssertionFailed);
  EXPECT_THROW(TDifferenceViewerProperties::SetDefaultAttribute(scratch, -1), EAssertionFailed);
}

TEST_F(DiffViewerSettings, SetDefaultAttributeRestoresThePreset) {
  TSynHighlighterAttributes* changed = DiffViewerProperties()->Attributes(1);
  changed->SetBackground(clBlack);
  changed->SetForeground(clWhite);
  changed->SetStyle({fsBold, fsUnderline});
  TDifferenceViewerProperties::SetDefaultAttribute(*changed, 1);
  EXPECT_EQ(changed->Background(), ColorOf(0x00E1E4FF));
  EXPECT_EQ(changed->Foreground(), ColorOf(0x002D52A0));
  EXPECT_TRUE(changed->Style().IsEmpty());
}

TEST_F(DiffViewerSettings, NotificationTable) {
  using TAction = std::function<void(TDifferenceViewerProperties&)>;
  struct TCase {
    const char* Name;
    TAction Action;
    int Expected;
  };
  // Each action runs on fresh presets, so whether a setter changes anything depends on the preset:
  // font size 10, Courier New, tabs shown, spaces hidden, character set 0.
  const TCase cases[] = {
      {"one property", [](auto& P) { P.SetFontSize(12); }, 1},
      {"two properties inside an update",
       [](auto& P) {
         P.BeginUpdate();
         P.SetFontSize(12);
         P.SetShowSpaces(true);
         P.EndUpdate();
       },
       1},
      {"nested updates",
       [](auto& P) {
         P.BeginUpdate();
         P.BeginUpdate();
         P.SetFontName(QStringLiteral("Monospace"));
         // This closes the inner update while the outer one is still open, so the change made
         // before it and the one after it are reported together, once.
         P.EndUpdate();
         P.SetShowTabs(false);
         P.EndUpdate();
       },
       1},
      {"an update without a change", [](auto& P) { P.BeginUpdate(); P.EndUpdate(); }, 0},
      {"equal values", [](auto& P) {
         // These calls pass the values already in place, including the preset background of
         // Inserted, so a setter has to compare before it notifies.
         P.SetFontSize(10);
         P.SetFontName(QStringLiteral("Courier New"));
         P.SetShowTabs(true);
         P.SetShowSpaces(false);
         P.SetFontCharSet(0);
         P.Attributes(2)->SetBackground(ColorOf(0x00D2FFD2));
       }, 0},
      {"an attribute's colour", [](auto& P) { P.Attributes(2)->SetBackground(clYellow); }, 1},
      {"an attribute's style", [](auto& P) { P.Attributes(1)->SetStyle({fsBold}); }, 1},
      {"each setter", [](auto& P) {
         // Outside an update each real change notifies by itself: five setters, each given
         // something other than its preset, make five notifications.
         P.SetFontCharSet(1);
         P.SetFontName(QStringLiteral("Monospace"));
         P.SetFontSize(9);
         P.SetShowSpaces(true);
         P.SetShowTabs(false);
       }, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // This has to come before the observers are made, because they register with the settings
    // object that exists at that moment. It also stops one case's changes from turning the next
    // case's setter into a call without effect.
    FinalizeKvDiffViewers();
    TCountingObserver first, second;
    c.Action(*DiffViewerProperties());
    EXPECT_EQ(first.Count, c.Expected);
    EXPECT_EQ(second.Count, c.Expected);
  }
}

TEST_F(DiffViewerSettings, NestedUpdatesNotifyOnlyAtTheOutermostEnd) {
  TCountingObserver counter;
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  properties->BeginUpdate();
  properties->BeginUpdate();
  properties->SetFontSize(14);
  properties->EndUpdate();
  EXPECT_EQ(counter.Count, 0);
  properties->EndUpdate();
  EXPECT_EQ(counter.Count, 1);
  // Both updates are closed by now, so a further EndUpdate has no BeginUpdate to match and must
  // raise instead of taking the nesting count below zero.
  EXPECT_THROW(properties->EndUpdate(), EAssertionFailed);
}

TEST_F(DiffViewerSettings, ObserversAreToldInRegistrationOrder) {
  std::vector<int> calls;
  QObject owner;
  std::vector<TDifferencePropertiesObserver*> observers;
  for (int k = 0; k < 3; ++k) {
    observers.push_back(new TDifferencePropertiesObserver(&owner));
    // The index is captured by value, since k changes with the loop, while calls is captured by
    // reference and is declared before owner so that it outlives the observers.
    observers.back()->OnChange = [&calls, k](QObject* Sender) {
      EXPECT_EQ(Sender, DiffViewerProperties());
      calls.push_back(k);
    };
  }
  // Changed notifies directly, without any property having a new value.
  DiffViewerProperties()->Changed();
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
}

TEST_F(DiffViewerSettings, RegisteringAnObserverTwiceRaises) {
  TCountingObserver counter;
  // The constructor of the counter has registered this observer, so this is the second
  // registration.
  EXPECT_THROW(DiffViewerProperties()->AddObserver(counter.Observer), EAssertionFailed);
  DiffViewerProperties()->Changed();
  // The refused call must leave a single entry in the list; a duplicate entry would make the count
  // 2.
  EXPECT_EQ(counter.Count, 1);
}

TEST_F(DiffViewerSettings, AnObserverDestroyedFirstGetsNothingMore) {
  TCountingObserver staying;
  auto going = std::make_unique<TCountingObserver>();
  // 11 differs from the preset 10, and 12 below differs from 11, so each call is a real change and
  // the staying observer ends with two.
  DiffViewerProperties()->SetFontSize(11);
  EXPECT_EQ(going->Count, 1);
  going.reset();  // a notification of the freed observer would be a use after free
  DiffViewerProperties()->SetFontSize(12);
  EXPECT_EQ(staying.Count, 2);
}

TEST_F(DiffViewerSettings, AnObserverRemovedDuringANotificationIsNotCalled) {
  QObject owner;
  auto* first = new TDifferencePropertiesObserver(&owner);
  auto* second = new TDifferencePropertiesObserver(&owner);
  int secondCalls = 0;
  second->OnChange = [&](QObject*) { ++secondCalls; };
  // The first observer is registered earlier and therefore runs first, deleting the second in the
  // middle of the notification. Walking a copy of the list taken at the start would go on to call
  // the freed observer.
  first->OnChange = [&](QObject*) { delete second; };
  DiffViewerProperties()->Changed();
  EXPECT_EQ(secondCalls, 0);
}

TEST_F(DiffViewerSettings, AnObserverOutlivingTheSettingsObjectGoesQuietly) {
  auto counter = std::make_unique<TCountingObserver>();
  FinalizeKvDiffViewers();
  counter.reset();  // must not make the settings object again nor touch the freed one
  // Constructing this observer brings a new settings object into being, and the notification below
  // shows that the new one works normally.
  TCountingObserver fresh;
  DiffViewerProperties()->Changed();
  EXPECT_EQ(fresh.Count, 1);
}

// --- the config store -----------------------------------------------------------------------

TEST_F(DiffViewerSettings, WriteThenReadGivesEqualValues) {
  test::TempDir dir;
  const QString file = dir.File(QStringLiteral("viewer.ini"));
  {
    // A separate object, not the shared one, so the values read later can have reached the shared
    // object through the file alone. Nearly all values set here differ from the presets, so a
    // value that was not restored shows up.
    TDifferenceViewerProperties written;
    written.SetFontCharSet(238);
    written.SetFontName(QStringLiteral("DejaVu Sans Mono"));
    written.SetFontSize(13);
    written.SetShowSpaces(true);
    written.SetShowTabs(false);
    written.Attributes(0)->SetForeground(clBlack);
    written.Attributes(1)->SetStyle({fsBold, fsItalic});
    written.Attributes(2)->SetBackground(ColorOf(0x00123456));
    written.Attributes(3)->SetStyle({fsUnderline, fsStrikeOut});
    written.Attributes(4)->SetBackground(clWindow);
    auto store = TConfigStore::CreateFile(file);
    written.WriteToConfig(*store, QStringLiteral("Viewer"));
    store->Flush();
  }
  auto store = TConfigStore::CreateFile(file);
  // Each attribute has its own section, named by the given path, a backslash and the attribute's
  // name. A style is stored as a bracketed list of names, and an empty style is written as []
  // instead of being left out.
  EXPECT_EQ(store->ReadString(QStringLiteral("Viewer\\Changed"), QStringLiteral("Style"), {}), "[fsBold,fsItalic]");
  EXPECT_EQ(store->ReadString(QStringLiteral("Viewer\\Identical"), QStringLiteral("Style"), {}), "[]");
  EXPECT_EQ(store->ReadString(QStringLiteral("Viewer\\Inserted"), QStringLiteral("Background"), {}),
            QString::number(0x00123456));
  EXPECT_EQ(store->ReadString(QStringLiteral("Viewer"), QStringLiteral("FontName"), {}), "DejaVu Sans Mono");

  TCountingObserver counter;
  TDifferenceViewerProperties* read = DiffViewerProperties();
  read->ReadFromConfig(*store, QStringLiteral("Viewer"));
  // Many values change during the read, yet the observer hears of them once, as with changes made
  // inside an update.
  EXPECT_EQ(counter.Count, 1);
  EXPECT_EQ(read->FontCharSet(), 238);
  EXPECT_EQ(read->FontName(), "DejaVu Sans Mono");
  EXPECT_EQ(read->FontSize(), 13);
  EXPECT_TRUE(read->ShowSpaces());
  EXPECT_FALSE(read->ShowTabs());
  EXPECT_EQ(read->Attributes(0)->Foreground(), clBlack);
  EXPECT_EQ(read->Attributes(1)->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(read->Attributes(2)->Background(), ColorOf(0x00123456));
  EXPECT_EQ(read->Attributes(3)->Style(), (TFontStyles{fsUnderline, fsStrikeOut}));
  EXPECT_EQ(read->Attributes(4)->Background(), clWindow);
  EXPECT_EQ(read->Attributes(4)->Foreground(), clGrayText);
}

TEST_F(DiffViewerSettings, ReadingNotifiesOnceAndKeepsDefaultsOfMissingValues) {
  test::TempDir dir;
  auto store = TConfigStore::CreateFile(dir.File(QStringLiteral("viewer.ini")));
  // Three values are stored in three different sections; every other key is missing, and the
  // section of Changed does not exist at all.
  store->WriteString(QStringLiteral("Viewer"), QStringLiteral("FontSize"), QStringLiteral("16"));
  store->WriteString(QStringLiteral("Viewer\\Deleted"), QStringLiteral("Foreground"), QString::number(0x000000FF));
  store->WriteString(QStringLiteral("Viewer\\Empty"), QStringLiteral("Style"), QStringLiteral("[fsItalic]"));

  TCountingObserver counter;
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  properties->ReadFromConfig(*store, QStringLiteral("Viewer"));
  EXPECT_EQ(counter.Count, 1);
  EXPECT_EQ(properties->FontSize(), 16);
  EXPECT_EQ(properties->FontName(), "Courier New");
  EXPECT_TRUE(properties->ShowTabs());
  // The stored decimal 255 is 0x000000FF, which is pure red, while the background of the same
  // attribute has no key and keeps its preset.
  EXPECT_EQ(properties->Attributes(3)->Foreground(), clRed);
  EXPECT_EQ(properties->Attributes(3)->Background(), ColorOf(0x00FDE2D7));
  EXPECT_EQ(properties->Attributes(4)->Style(), TFontStyles{fsItalic});
  EXPECT_EQ(properties->Attributes(4)->Foreground(), clGrayText);
  EXPECT_EQ(properties->Attributes(1)->Background(), ColorOf(0x00E1E4FF));

  // An empty store changes nothing and tells nobody.
  test::TempDir empty;
  auto nothing = TConfigStore::CreateFile(empty.File(QStringLiteral("none.ini")));
  properties->ReadFromConfig(*nothing, QStringLiteral("Viewer"));
  EXPECT_EQ(counter.Count, 1);
  // A missing key keeps the current value, not the preset: the size stays at the 16 read earlier
  // and does not fall back to 10.
  EXPECT_EQ(properties->FontSize(), 16);
}

// --- the highlighter's character classes and token scan --------------------------------------

TEST(DiffHighlighterScan, CharacterClasses) {
  struct TCase {
    char16_t C;
    bool Ident, White, WordBreak;
  };
  // In each row Ident and WordBreak are opposites, and a white character is also a word break. The
  // full stop, #127 and » break words without being white.
  const TCase cases[] = {
      {u'_', true, false, false},     {u'a', true, false, false},     {u'Z', true, false, false},
      {u'7', true, false, false},     {u'.', false, false, true},     {u' ', false, true, true},
      {u'\t', false, true, true},     {u'\0', false, true, true},     {u'\x7f', false, false, true},
      {u'\u00e9', true, false, false},  // é: a letter beyond ASCII
      {u'\u0416', true, false, false},  // Ж
      {u'\u0663', true, false, false},  // Arabic-Indic digit three
      {u'\u00a0', false, true, true},   // no-break space
      {u'\u3000', false, true, true},   // ideographic space
      {u'\u00bb', false, false, true},  // »
  };
  for (const TCase& c : cases) {
    // The code is traced as a number because several of these characters, such as #0 and the tab,
    // would not be readable in a failure message.
    SCOPED_TRACE(int(c.C));
    EXPECT_EQ(TKvUnicodeCustomHighlighter::IsIdentChar(QChar(c.C)), c.Ident);
    EXPECT_EQ(TKvUnicodeCustomHighlighter::IsWhiteChar(QChar(c.C)), c.White);
    EXPECT_EQ(TKvUnicodeCustomHighlighter::IsWordBreakChar(QChar(c.C)), c.WordBreak);
  }
}

TEST(DiffHighlighterScan, TokenTable) {
  struct TCase {
    const char16_t* Line;
    int Pos;
    TDiffTokenKind Kind;
    int Length;
  };
  // A text token runs up to the next space or control character, so punctuation and letters beyond
  // ASCII stay in it: x:=y;//é is one token of 8. Blanks join into a run, but the run stops before
  // a line break, so a tab before \r\n has length 1. A \r\n pair is one token of 2, while a lone
  // \r or \n stands by itself. A no-break space counts as text here, although IsWhiteChar accepts
  // it. A position at or past the end gives an end-of-line token of length 0.
  const TCase cases[] = {
      {u"", 0, dtkEndOfLine, 0},
      {u"abc", 3, dtkEndOfLine, 0},
      {u"abc", 7, dtkEndOfLine, 0},
      {u"abc def", 0, dtkText, 3},
      {u"abc def", 3, dtkBlank, 1},
      {u"a \t\x01\x1f b", 1, dtkBlank, 5},
      {u"x:=y;//\u00e9", 0, dtkText, 8},
      {u"\r\nz", 0, dtkBlank, 2},
      {u"\r z", 0, dtkBlank, 1},
      {u"\n\n", 0, dtkBlank, 1},
      {u"\t\r\n", 0, dtkBlank, 1},
      {u" \n", 0, dtkBlank, 1},
      {u"a\rb", 1, dtkBlank, 1},
      {u"\u00a0\u00a0x", 0, dtkText, 3},
  };
  for (const TCase& c : cases) {
    // Without a length, fromUtf16 stops at the first zero, so lines that contain #0 cannot come
    // from this table and are built separately below.
    const QString line = QString::fromUtf16(c.Line);
    SCOPED_TRACE(line.toUtf8().toStdString() + " @" + std::to_string(c.Pos));
    EXPECT_EQ(TKvDifferenceHighlighter::ScanToken(line, c.Pos), (TDiffToken{c.Kind, c.Length}));
  }
  // A #0 inside the text is a blank of its own: the scan goes on past it.
  const QString withNull = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
  EXPECT_EQ(TKvDifferenceHighlighter::ScanToken(withNull, 2), (TDiffToken{dtkBlank, 1}));
  // The text token ends before the #0, with length 2 and not 5.
  EXPECT_EQ(TKvDifferenceHighlighter::ScanToken(withNull, 0), (TDiffToken{dtkText, 2}));
}

TEST(DiffHighlighterScan, TokensCoverEveryLine) {
  // The last line has 7 characters and splits into a, #0, \n, \r, \r\n and b: six tokens with
  // lengths 1, 1, 1, 1, 2 and 1. The empty line gives the end-of-line token at once.
  const QString lines[] = {QStringLiteral("  begin\t\tx := 1; \r\n"), QStringLiteral("\x01\x02 end."), QString(),
                           QStringLiteral("a") + QChar(0) + QStringLiteral("\n\r\r\nb")};
  for (const QString& line : lines) {
    qsizetype pos = 0;
    int tokens = 0;
    for (;;) {
      const TDiffToken token = TKvDifferenceHighlighter::ScanToken(line, pos);
      if (token.Kind == dtkEndOfLine) break;
      // A token of length 0 that is not the end of the line would leave pos unchanged and the loop
      // would scan the same place again.
      ASSERT_GT(token.Length, 0);
      pos += token.Length;
      // Each token covers at least one character, so there can be no more tokens than characters;
      // this bounds the loop if the end is never reported.
      ASSERT_LE(++tokens, line.size());
    }
    // The lengths must add up to exactly the line's size, so the scan neither stops early nor runs
    // past the end.
    EXPECT_EQ(pos, line.size());
  }
}

}  // namespace
