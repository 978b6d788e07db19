// The find-identifier commands over the headless text host: the stepping state machine, the
// choice of the identifier, the history, the custom search, the errors, the options.

#include "EditingTestSupport.h"

#include "Editing/IdentifierSearcher.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Windows/Registry.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace kyx {
namespace {

using namespace kyx::test;

// A context that records what the searcher hands it and answers the custom search from a
// script.
class TRecordingContext : public IIdentifierSearchContext {
public:
  bool GetCustomSearchIdent(const QStringList& History, QString& Ident, bool& Forward) override {
    // The list is recorded before the answer is looked at, so a refused prompt is counted too.
    // Without an Answer the call returns false and leaves Ident and Forward as they were.
    Offered.push_back(History);
    if (!Answer) return false;
    Ident = *Answer;
    Forward = AnswerForward;
    return true;
  }
  void ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher) override {
    Shown.push_back(Searcher.CurrentMatch());
  }
  // No test looks at the display of a single match, so the call leaves no trace.
  void ShowSearchMatch(const QString&, int, int, int) override {}

  // An empty optional plays the user who cancels the prompt.
  std::optional<QString> Answer;
  bool AnswerForward = true;
  std::vector<QStringList> Offered;
  std::vector<int> Shown;  // CurrentMatch at each status
};

class IdentifierSearcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetIdentifierSearcher();
    // Beeps become text, so that tests can compare them in silence. The previous procedure is kept
    // because the hook is global.
    FBeepBefore = SetMessageBeepProc([this](unsigned Type) { Beeps << QStringLiteral("beep %1").arg(Type); });
    FToneBefore = SetToneBeepProc([this](unsigned Frequency, unsigned Duration) {
      Beeps << QStringLiteral("tone %1 %2").arg(Frequency).arg(Duration);
    });
  }
  void TearDown() override {
    // Both hooks hold the address of this fixture and must be gone before it is destroyed.
    SetMessageBeepProc(FBeepBefore);
    SetToneBeepProc(FToneBefore);
    StopIdentifierSearcher();
  }

  void Load(const TFixture& F) {
    LoadLines(F, Buffer);
    ApplyMarks(F, Editor);
  }
  void LoadSearchFixture() { Load(ReadFixture(QStringLiteral("identsearch/search.pas"))); }

  // One key press; the beeps and the editor's events are those of this press only.
  void Press(bool Forward, bool Custom = false) {
    Beeps.clear();
    Editor.ClearEvents();
    // A new searcher for each press, as for a real command. The last identifier, the stepping
    // state and the history therefore live outside the searcher, and the tests check that they
    // carry over.
    TIdentifierSearcher searcher(&Editor, lanPascal);
    searcher.FindIdentifier(Forward, Custom);
    // Copied because the searcher ends with the press. When FindIdentifier throws, this line is
    // not reached; the test of the errors therefore makes its own searcher.
    Match = searcher.CurrentMatch();
  }

  QStringList Bookmarks() const {
    QStringList result;
    for (const QString& e : Editor.Events())
      if (e.startsWith(u"DropBookmark")) result << e;
    return result;
  }
  std::optional<TRect> Selection() {
    TRect r;
    // No selection gives an empty optional, which a test can tell from a selection of length zero.
    if (!Editor.GetSelRect(r)) return std::nullopt;
    return r;
  }

  TStringList Buffer;
  // The editor works on Buffer through a pointer, so Buffer must be declared first: it is then
  // built before the editor and destroyed after it.
  TTextEditorInterface Editor{&Buffer};
  QStringList Beeps;
  // A searcher without a match reports -1, so -2 shows that no press has been made yet.
  int Match = -2;

private:
  TMessageBeepProc FBeepBefore;
  TToneBeepProc FToneBefore;
};

// The text that the hook in SetUp writes for a message beep of type 0.
const QString Beep = QStringLiteral("beep 0");

// The selection of Foo (length 3) at a line and column.
TRect Sel(int Line, int Column, int Length = 3) { return TRect{Column, Line, Column + Length, Line}; }

// --- the state table ----------------------------------------------------------------------

TEST_F(IdentifierSearcherTest, StateTableRowByRowOnOneBuffer) {
  // Plain text: Foo at 0 (4,10), 1 (8,10), 2 (10,2), 3 (10,9) in a comment, 4 (10,23) in a
  // string, 5 (11,14).
  LoadSearchFixture();
  struct TStep {
    const char* Name;
    std::optional<TPoint> Cursor;  // X column, Y line; none: where the last press left it
    bool Forward;
    int Match;
    TIdentifierSearcherState State;
    TRect Selection;
    QStringList Beeps;
    QStringList Bookmarks;
  };
  // The rows share one buffer and one search, and each starts from the state, match and cursor the
  // row before has left, so they cannot be reordered. At the last match, index 5, the first press
  // beeps and sets issLast; the next press wraps to index 0. Turning round at the far end does not
  // wrap: issLast at the first match beeps and becomes issFirst.
  const TStep steps[] = {
      {"forward from the occurrence, new search", TPoint{11, 8}, true, 2, issSearching, Sel(10, 2), {},
       {QStringLiteral("DropBookmark 8 10 7")}},
      {"forward, cursor behind the selection", std::nullopt, true, 3, issSearching, Sel(10, 9), {}, {}},
      {"forward into the string", std::nullopt, true, 4, issSearching, Sel(10, 23), {}, {}},
      {"forward to the last", std::nullopt, true, 5, issSearching, Sel(11, 14), {}, {}},
      {"forward at the last, searching", std::nullopt, true, 5, issLast, Sel(11, 14), {Beep}, {}},
      {"forward at the last, issLast: wrap", std::nullopt, true, 0, issSearching, Sel(4, 10), {}, {}},
      {"backward at the first, searching", std::nullopt, false, 0, issFirst, Sel(4, 10), {Beep}, {}},
      {"backward at the first, issFirst: wrap", std::nullopt, false, 5, issSearching, Sel(11, 14), {}, {}},
      {"backward, not at the first", std::nullopt, false, 4, issSearching, Sel(10, 23), {}, {}},
      {"forward at the last again", TPoint{15, 11}, true, 5, issLast, Sel(11, 14), {Beep}, {}},
      {"backward at the first, issLast", TPoint{10, 4}, false, 0, issFirst, Sel(4, 10), {Beep}, {}},
      {"forward at the last, issFirst", TPoint{14, 11}, true, 5, issLast, Sel(11, 14), {Beep}, {}},
      {"backward, not at the first, issLast", std::nullopt, false, 4, issSearching, Sel(10, 23), {}, {}},
      {"forward from the cursor position, a match after it", TPoint{6, 10}, true, 3, issSearching, Sel(10, 9), {},
       {}},
      {"forward from the cursor position, none after it", TPoint{0, 12}, true, 5, issLast, Sel(11, 14), {Beep}, {}},
      {"backward from the cursor position, a match before it", TPoint{0, 7}, false, 0, issSearching, Sel(4, 10), {},
       {}},
      {"backward from the cursor position, none before it", TPoint{0, 3}, false, 0, issFirst, Sel(4, 10), {Beep},
       {}},
      {"a new identifier drops the bookmark", TPoint{3, 12}, false, 1, issSearching, Sel(11, 5), {},
       {QStringLiteral("DropBookmark 12 2 7")}},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Name);
    // SetCursor takes the line first, while TPoint holds the column first; hence Y before X.
    if (s.Cursor) Editor.SetCursor(s.Cursor->Y, s.Cursor->X);
    Press(s.Forward);
    EXPECT_EQ(Match, s.Match);
    EXPECT_EQ(IdentifierSearcherState(), s.State);
    EXPECT_EQ(Selection(), std::optional<TRect>(s.Selection));
    EXPECT_EQ(Beeps, s.Beeps);
    EXPECT_EQ(Bookmarks(), s.Bookmarks);
  }
  int line = -1, column = -1;
  // Bookmark 7 was dropped twice, at (8,10) and at (12,2). The second drop has moved it.
  ASSERT_TRUE(Editor.GetBookmark(7, line, column));
  EXPECT_EQ((TPoint{column, line}), (TPoint{2, 12}));
}

TEST_F(IdentifierSearcherTest, AStepMovesTheCursorScrollsAndSelectsTheMatch) {
  LoadSearchFixture();
  Editor.SetCursor(8, 11);
  Press(true);
  // Scrolling comes before selecting: it places the cursor, which would drop the selection.
  EXPECT_EQ(Editor.Events(), (QStringList{u"DropBookmark 8 10 7"_qs, u"SetCursorPos 10 2"_qs,
                                          u"SetScrollPos 7 10 2"_qs, u"SetSelRect 10 2 10 5"_qs}));
  EXPECT_EQ(Editor.TopLine(), 7);
  EXPECT_EQ(Editor.GetSelText(), u"Foo");
}

TEST_F(IdentifierSearcherTest, OneOccurrenceForwardBeepsWrapsAndBeepsAgain) {
  LoadSearchFixture();
  Editor.SetCursor(4, 15);  // on Lone
  struct TPress {
    TIdentifierSearcherState State;
    int Beeps;
  };
  // The single match, index 0, is both the first and the last. Each second press wraps from it to
  // itself: it is silent and puts the state back to issSearching, so the press after it warns
  // again.
  for (const TPress& p : {TPress{issLast, 1}, TPress{issSearching, 0}, TPress{issLast, 1}}) {
    Press(true);
    EXPECT_EQ(Match, 0);
    EXPECT_EQ(IdentifierSearcherState(), p.State);
    EXPECT_EQ(Beeps.size(), p.Beeps);
    EXPECT_EQ(Selection(), std::optional<TRect>(Sel(4, 14, 4)));
  }
}

TEST_F(IdentifierSearcherTest, ThreeOccurrencesBackwardFromTheSecond) {
  LoadSearchFixture();
  Editor.SetCursor(11, 6);  // on the second Bar of (10,15), (11,5), (12,2)
  // The cursor is on index 1, so the step goes to index 0 without a warning. The next press beeps
  // there and the third wraps to index 2.
  Press(false);
  EXPECT_EQ(Match, 0);
  EXPECT_EQ(Selection(), std::optional<TRect>(Sel(10, 15)));
  EXPECT_EQ(IdentifierSearcherState(), issSearching);
  EXPECT_TRUE(Beeps.isEmpty());
  Press(false);
  EXPECT_EQ(Match, 0);
  EXPECT_EQ(IdentifierSearcherState(), issFirst);
  EXPECT_EQ(Beeps, QStringList{Beep});
  Press(false);
  EXPECT_EQ(Match, 2);
  EXPECT_EQ(Selection(), std::optional<TRect>(Sel(12, 2)));
  EXPECT_EQ(IdentifierSearcherState(), issSearching);
  EXPECT_TRUE(Beeps.isEmpty());
}

TEST_F(IdentifierSearcherTest, AnEmptyMatchListSelectsNothingButStillWarns) {
  LoadSearchFixture();
  Editor.SetCursor(8, 11);
  Press(true);  // Foo is the last identifier now
  // The text changes behind the searcher's back: Foo is still the identifier it remembers but no
  // longer occurs.
  for (int i = 0; i < Buffer.Count(); ++i) Buffer.Put(i, Buffer.Get(i).replace(QStringLiteral("Foo"), QStringLiteral("Baz")));
  // There is no identifier at this position, so both presses below fall back to the remembered
  // Foo.
  Editor.SetCursor(3, 0);
  Editor.ClearSelection();
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    Press(forward);
    EXPECT_EQ(Match, -1);
    // With no match, both ends are reached at once, and the direction of the press decides which
    // one is reported.
    EXPECT_EQ(IdentifierSearcherState(), forward ? issLast : issFirst);
    EXPECT_EQ(Beeps, QStringList{Beep});
    EXPECT_FALSE(Selection());
    // Without a match there is no place to go to, so the cursor stays where the test has put it.
    EXPECT_EQ(Editor.CursorPosition(), (TPoint{0, 3}));
  }
}

TEST_F(IdentifierSearcherTest, SpeakerBeepAsksForTheTone) {
  LoadSearchFixture();
  IdentifierSearchOptions().SetSpeakerBeep(true);
  Editor.SetCursor(4, 15);
  // Lone occurs once, so the first press is already at the last match and warns. The two numbers
  // are the frequency and the duration handed to the tone procedure.
  Press(true);
  EXPECT_EQ(Beeps, QStringList{QStringLiteral("tone 440 140")});
}

// --- choosing the identifier --------------------------------------------------------------

TEST(IdentifierSearcherExtractTest, ExtractIdentAtPos) {
  struct TCase {
    const char* Name;
    QString Line;
    int CurPos;
    bool Result;
    QString Ident;
    int NewPos;
  };
  // Positions count from 1. In "  Foo; Bar" the identifier covers 3 to 5. Position 6, directly
  // behind it, still belongs to it, while 7 does not. On success the position moves back to the
  // first character, so 4 and 6 both become 3.
  const TCase cases[] = {
      {"on the identifier", QStringLiteral("  Foo; Bar"), 4, true, QStringLiteral("Foo"), 3},
      {"on its first character", QStringLiteral("  Foo; Bar"), 3, true, QStringLiteral("Foo"), 3},
      {"directly behind it", QStringLiteral("  Foo; Bar"), 6, true, QStringLiteral("Foo"), 3},
      {"two characters behind", QStringLiteral("  Foo; Bar"), 7, false, QString(), 7},
      {"CurPos below 1", QStringLiteral("Foo;"), -3, true, QStringLiteral("Foo"), 1},
      {"CurPos below 1 before a blank", QStringLiteral(" Foo"), 0, false, QString(), 1},
      {"beyond the line, identifier last", QStringLiteral("x := Foo"), 40, true, QStringLiteral("Foo"), 6},
      {"beyond the line, semicolon last", QStringLiteral("x := Foo;"), 40, false, QString(), 9},
      {"an empty line", QString(), 1, false, QString(), 1},
      {"letters beyond ASCII", QStringLiteral(u"x := Größe_2é;"), 9, true, QStringLiteral(u"Größe_2é"), 6},
      {"digits and underscore", QStringLiteral("a _9b c"), 4, true, QStringLiteral("_9b"), 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A copy, because the call changes the position it is given and the table is constant.
    int pos = c.CurPos;
    QString ident = QStringLiteral("unchanged");
    EXPECT_EQ(TIdentifierSearcher::ExtractIdentAtPos(c.Line, pos, ident), c.Result);
    if (c.Result) {
      EXPECT_EQ(ident, c.Ident);
      EXPECT_EQ(pos, c.NewPos);
    } else if (c.CurPos >= 1 && c.CurPos <= c.Line.size()) {
      // A failed call that started within the line leaves the position alone: 7 stays 7. Rows that
      // start outside the line, such as 0 or 40, are not compared.
      EXPECT_EQ(pos, c.NewPos);
    }
  }
}

TEST_F(IdentifierSearcherTest, CursorBehindTheIdentifierAndTwoBehind) {
  LoadSearchFixture();
  Editor.SetCursor(10, 5);  // between Foo and ';'
  Press(true);
  EXPECT_EQ(LastSearchedIdent(), u"Foo");
  // The place directly behind Foo counts as being on it. The step starts from that occurrence,
  // index 2, and ends at index 3.
  EXPECT_EQ(Match, 3);  // stepped from the occurrence at (10,2)
  Editor.SetCursor(10, 6);  // after "Foo; ": no identifier, Foo again from the cursor
  Press(false);
  // No identifier is at the cursor, so the remembered one is searched backward from column 6. The
  // nearest is the Foo at (10,2), index 2; a step from that occurrence would have given index 1.
  EXPECT_EQ(Match, 2);
  EXPECT_EQ(Selection(), std::optional<TRect>(Sel(10, 2)));
}

TEST_F(IdentifierSearcherTest, LettersBeyondAsciiAreFoundAndStepped) {
  Load(ParseFixture(QStringLiteral(u"x := Größe_2;\nif Größe_2 > 0 then")));
  Editor.SetCursor(0, 7);
  Press(true);
  EXPECT_EQ(LastSearchedIdent(), QStringLiteral(u"Größe_2"));
  EXPECT_EQ(Match, 1);
  // Umlauts, digit and underscore are part of one identifier of seven characters, so the selection
  // covers columns 3 to 10.
  EXPECT_EQ(Selection(), std::optional<TRect>(Sel(1, 3, 7)));
}

TEST_F(IdentifierSearcherTest, CursorBeyondTheEndOfTheLineTakesTheLineLength) {
  Load(ParseFixture(QStringLiteral("Foo := Foo\nFoo;")));
  // The line has 10 characters, so column 25 is taken as column 10. That is directly behind the
  // second Foo, and the bookmark lands on its start at column 7.
  Editor.SetCursor(0, 25);
  Press(true);
  EXPECT_EQ(LastSearchedIdent(), u"Foo");
  // The second Foo is index 1, and the step leads to index 2 on the next line.
  EXPECT_EQ(Match, 2);
  EXPECT_EQ(Bookmarks(), QStringList{QStringLiteral("DropBookmark 0 7 7")});
}

TEST_F(IdentifierSearcherTest, CaseInsensitiveKeepsTheStateAndTheBookmark) {
  struct TCase {
    bool CaseSensitive;
    int Match;
    TIdentifierSearcherState State;
    QStringList Beeps;
    QStringList Bookmarks;
  };
  const TCase cases[] = {
      {false, 0, issSearching, {}, {}},
      {true, 0, issLast, {Beep}, {QStringLiteral("DropBookmark 1 0 7")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CaseSensitive);
    // Puts back the state and the options, since the second case must not start from the first
    // one's search.
    ResetIdentifierSearcher();
    IdentifierSearchOptions().SetCaseSensitive(c.CaseSensitive);
    Load(ParseFixture(QStringLiteral("FOO := 1;\nfoo := 2;\n\n")));
    Editor.SetCursor(0, 1);
    Press(true);
    Editor.SetCursor(2, 0);  // the blank last line: FOO again from the cursor, none after it
    Press(true);
    // The case rests on this state: a kept issLast and a new search lead to different results in
    // the next press.
    ASSERT_EQ(IdentifierSearcherState(), issLast);
    Editor.SetCursor(1, 3);  // behind foo
    // When case is ignored, foo is the same identifier as FOO. The state issLast is kept, so the
    // press at the last match wraps to index 0 in silence. When case counts, foo is a new search
    // with a bookmark and a single match, so the press beeps.
    Press(true);
    EXPECT_EQ(Match, c.Match);
    EXPECT_EQ(IdentifierSearcherState(), c.State);
    EXPECT_EQ(Beeps, c.Beeps);
    EXPECT_EQ(Bookmarks(), c.Bookmarks);
    // The newest spelling is remembered in both cases, even where the search itself goes on as
    // before.
    EXPECT_EQ(LastSearchedIdent(), u"foo");
  }
}

TEST_F(IdentifierSearcherTest, NegativeInitialBookmarkDropsNone) {
  IdentifierSearchOptions().SetInitialBookmark(-1);
  LoadSearchFixture();
  // The three places lie on Foo, Bar and Lone. Each press thus starts a new search, which would
  // drop a bookmark with the default setting.
  for (TPoint p : {TPoint{11, 8}, TPoint{3, 12}, TPoint{15, 4}}) {
    Editor.SetCursor(p.Y, p.X);
    Press(true);
    EXPECT_TRUE(Bookmarks().isEmpty());
  }
}

TEST_F(IdentifierSearcherTest, HistoryKeepsThirtyAndMovesARepeatToTheTop) {
  TFixture f;
  for (int i = 0; i <= 31; ++i) f.Lines << QStringLiteral("x Id%1").arg(i);
  f.Lines << QStringLiteral("x ID5");
  Load(f);
  // Each line has an identifier of its own, starting at column 2, so column 3 is on it. The 32
  // searches exceed the 30 places by two, so Id0 and Id1 fall out and Id2 is the oldest left.
  for (int i = 0; i <= 31; ++i) {
    Editor.SetCursor(i, 3);
    Press(true);
  }
  QStringList history = IdentifierSearchHistory();
  ASSERT_EQ(history.size(), SearchHistoryCapacity);
  EXPECT_EQ(history.first(), u"Id31");
  EXPECT_EQ(history.last(), u"Id2");
  Editor.SetCursor(32, 3);
  // ID5 differs from Id5 in case alone and takes its place: the old spelling is gone, the new one
  // is at the top, and the number of entries stays the same.
  Press(true);
  history = IdentifierSearchHistory();
  EXPECT_EQ(history.size(), SearchHistoryCapacity);
  EXPECT_EQ(history.first(), u"ID5");
  EXPECT_EQ(history.count(QStringLiteral("Id5")), 0);
  EXPECT_EQ(history[1], u"Id31");
}

// --- the custom search ----------------------------------------------------------------------

TEST_F(IdentifierSearcherTest, CustomListIsTheHistoryThenTheOtherIdentifiersSorted) {
  auto context = std::make_shared<TRecordingContext>();
  SetIdentifierSearchContext(context);
  Load(ParseFixture(QStringLiteral("b a c a { zeta }\nb 12 'str';\n")));
  Editor.SetCursor(0, 5);  // on c
  Press(true);
  context->Answer = QStringLiteral("a");
  // The press below asks for forward, but the direction from the prompt wins.
  context->AnswerForward = false;
  Editor.SetCursor(1, 3);
  Press(true, true);
  // The list holds the history first, here c, and then the other identifiers of the text in order,
  // without repeating c. The words in the comment and in the string are not offered, while the
  // number 12 is.
  ASSERT_EQ(context->Offered.size(), 1u);
  EXPECT_EQ(context->Offered[0], (QStringList{u"c"_qs, u"12"_qs, u"a"_qs, u"b"_qs}));
  // Backward from (1,3): the last a before it.
  EXPECT_EQ(Selection(), std::optional<TRect>(Sel(0, 6, 1)));
  EXPECT_EQ(LastSearchedIdent(), u"a");
  EXPECT_EQ(IdentifierSearcherState(), issSearching);
  // The chosen identifier goes to the top of the history after the prompt, which is why the
  // offered list did not start with a.
  EXPECT_EQ(IdentifierSearchHistory(), (QStringList{u"a"_qs, u"c"_qs}));
  // One status for each press: c is the single match, index 0, and the last a is index 1.
  EXPECT_EQ(context->Shown, (std::vector<int>{0, 1}));
}

TEST_F(IdentifierSearcherTest, CursorAtTheStartAsksTheContextFirst) {
  auto context = std::make_shared<TRecordingContext>();
  SetIdentifierSearchContext(context);
  Load(ParseFixture(QStringLiteral("Foo Bar Foo")));
  Editor.SetCursor(0, 0);
  context->Answer = QStringLiteral("Bar");
  // No custom search was asked for, yet the prompt appears because the cursor is at the very start
  // of the text.
  Press(true);
  EXPECT_EQ(context->Offered.size(), 1u);
  EXPECT_EQ(LastSearchedIdent(), u"Bar");
  EXPECT_EQ(Selection(), std::optional<TRect>(Sel(0, 4)));
  // The search for Bar did not start from an occurrence under the cursor, and no place is marked.
  EXPECT_TRUE(Bookmarks().isEmpty());
}

TEST_F(IdentifierSearcherTest, TheNullContextLetsTheCommandGoOn) {
  Load(ParseFixture(QStringLiteral("Foo Bar Foo")));
  Editor.SetCursor(0, 0);
  // The null context declines the prompt. The command then takes Foo at the cursor, marks its
  // start and steps to the second Foo at column 8.
  Press(true);
  EXPECT_EQ(LastSearchedIdent(), u"Foo");
  EXPECT_EQ(Selection(), std::optional<TRect>(Sel(0, 8)));
  EXPECT_EQ(Bookmarks(), QStringList{QStringLiteral("DropBookmark 0 0 7")});

  TNullIdentifierSearchContext null;
  QString ident = QStringLiteral("x");
  bool forward = true;
  EXPECT_FALSE(null.GetCustomSearchIdent({u"a"_qs}, ident, forward));
  // The null context empties the identifier when it declines, so an old value cannot be mistaken
  // for an answer.
  EXPECT_TRUE(ident.isEmpty());
}

TEST_F(IdentifierSearcherTest, ContextIsNullUntilOneIsInstalled) {
  const auto first = IdentifierSearchContext();
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::dynamic_pointer_cast<TNullIdentifierSearchContext>(first));
  auto own = std::make_shared<TRecordingContext>();
  SetIdentifierSearchContext(own);
  EXPECT_EQ(IdentifierSearchContext(), own);
  // Passing null puts the null context back, so a caller gets an object it can use without a
  // check.
  SetIdentifierSearchContext(nullptr);
  EXPECT_TRUE(std::dynamic_pointer_cast<TNullIdentifierSearchContext>(IdentifierSearchContext()));
}

// --- errors ---------------------------------------------------------------------------------

TEST_F(IdentifierSearcherTest, ErrorsLeaveCursorSelectionAndCurrentMatchAlone) {
  struct TCase {
    const char* Name;
    bool PlainText;
    TPoint Cursor;
    QString Message;
  };
  const TCase cases[] = {
      {"nothing at the cursor, nothing searched before", true, TPoint{0, 3},
       QStringLiteral("No identifier found at cursor position.")},
      {"an identifier in a comment", false, TPoint{3, 1},
       QStringLiteral("Error: Parser could not locate identifier \"Hidden\" at cursor position 2:3")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without a reset, an identifier from an earlier search would be taken instead, and the first
    // case would not throw.
    ResetIdentifierSearcher();
    IdentifierSearchOptions().SetPlainText(c.PlainText);
    LoadSearchFixture();
    Editor.SetSelRect(Sel(10, 2));
    Editor.SetCursor(c.Cursor.Y, c.Cursor.X);
    // Made here and not through Press, because the match has to be read from the searcher after
    // the exception.
    TIdentifierSearcher searcher(&Editor, lanPascal);
    try {
      searcher.FindIdentifier(true, false);
      ADD_FAILURE() << "no exception";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), c.Message);
    }
    EXPECT_EQ(searcher.CurrentMatch(), -1);
    EXPECT_EQ(Editor.CursorPosition(), c.Cursor);
    EXPECT_EQ(Selection(), std::optional<TRect>(Sel(10, 2)));
  }
}

TEST_F(IdentifierSearcherTest, OccurrenceInACommentWithRealOnesOnlyBeforeItSearchesFromTheCursor) {
  // Pascal tokens only: Foo at 0 (4,10), 1 (8,10), 2 (10,2), 3 (11,14); the comment's Foo at
  // (10,9) and the string's at (10,23) are no matches.
  IdentifierSearchOptions().SetPlainText(false);
  struct TCase {
    TPoint Cursor;
    bool Forward;
    int Match;
    TRect Selection;
  };
  // The cursor is on a Foo that is not a match itself, but Foo does occur in the code, so there is
  // no error. The search goes from the cursor: forward from (10,10) to index 3, backward to index
  // 2. Backward from the string at column 24 also skips the Foo in the comment.
  const TCase cases[] = {
      {TPoint{10, 10}, true, 3, Sel(11, 14)},
      {TPoint{10, 10}, false, 2, Sel(10, 2)},
      {TPoint{24, 10}, false, 2, Sel(10, 2)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cursor.X);
    LoadSearchFixture();
    Editor.SetCursor(c.Cursor.Y, c.Cursor.X);
    Press(c.Forward);
    EXPECT_EQ(Match, c.Match);
    EXPECT_EQ(Selection(), std::optional<TRect>(c.Selection));
    EXPECT_EQ(IdentifierSearcherState(), issSearching);
    EXPECT_TRUE(Beeps.isEmpty());
  }
}

TEST_F(IdentifierSearcherTest, WithoutACursorNothingHappens) {
  auto context = std::make_shared<TRecordingContext>();
  SetIdentifierSearchContext(context);
  LoadSearchFixture();
  Editor.ClearCursor();
  // A custom search is asked for on purpose: the missing cursor must stop the command before the
  // prompt, the bookmark and the status.
  Press(true, true);
  EXPECT_EQ(Match, -1);
  EXPECT_TRUE(Editor.Events().isEmpty());
  EXPECT_TRUE(context->Offered.empty());
  EXPECT_TRUE(context->Shown.empty());
  EXPECT_TRUE(LastSearchedIdent().isEmpty());
}

TEST(IdentifierSearcherLifeTest, TheSearcherNeedsTheUnitStarted) {
  // Stops first, so that the case does not depend on what ran before it in the same process.
  StopIdentifierSearcher();
  EXPECT_FALSE(IdentifierSearcherStarted());
  TStringList buffer;
  TTextEditorInterface editor(&buffer);
  // The constructor checks that the shared state exists, so a missing start shows up there and not
  // in the middle of a search.
  EXPECT_THROW(TIdentifierSearcher(&editor, lanPascal), EAssertionFailed);
  StartIdentifierSearcher();
  IdentifierSearchOptions().SetContextSize(4);
  StartIdentifierSearcher();  // again: keeps what is there
  EXPECT_EQ(IdentifierSearchOptions().ContextSize(), 4);
  // Unlike a second start, a reset throws away what is there: the context size goes from 4 back to
  // the default 2, and history and state start afresh.
  ResetIdentifierSearcher();
  EXPECT_EQ(IdentifierSearchOptions().ContextSize(), 2);
  EXPECT_TRUE(IdentifierSearchHistory().isEmpty());
  EXPECT_EQ(IdentifierSearcherState(), issSearching);
  StopIdentifierSearcher();
}

// --- options --------------------------------------------------------------------------------

TEST(IdentifierSearchOptionsTest, DefaultsAndClamps) {
  // An options object can be made on its own; the search unit need not be started for it.
  TIdentifierSearchOptions o;
  EXPECT_EQ(o.AutoHideTime(), 5000);
  EXPECT_TRUE(o.AutoPositionWindow());
  EXPECT_FALSE(o.CaseSensitive());
  EXPECT_EQ(o.ContextSize(), 2);
  EXPECT_EQ(o.FeedbackAnchor(), wapTopLeft);
  EXPECT_EQ(o.FeedbackOpacity(), 225);
  EXPECT_EQ(o.FeedbackStyle(), sfsContext);
  EXPECT_EQ(o.HintEOFColor(), 0x0000A0FF);
  EXPECT_EQ(o.InitialBookmark(), 7);
  EXPECT_TRUE(o.PlainText());
  EXPECT_FALSE(o.SpeakerBeep());
  EXPECT_EQ(o.WindowEOFColor(), 0x000000CC);

  // Setter and getter are held as member pointers, so one loop can run the rows of different
  // options.
  struct TClamp {
    void (TIdentifierSearchOptions::*Set)(int);
    int (TIdentifierSearchOptions::*Get)() const;
    int Given;
    int Kept;
  };
  // Values outside the range move to its nearest end: 499 becomes 500 and 100001 becomes 100000
  // for the hide time, while the context size stays within 0 to 5 and the opacity within 0 to 255.
  // The bookmark keeps -1, which means that none is dropped.
  const TClamp clamps[] = {
      {&TIdentifierSearchOptions::SetAutoHideTime, &TIdentifierSearchOptions::AutoHideTime, 499, 500},
      {&TIdentifierSearchOptions::SetAutoHideTime, &TIdentifierSearchOptions::AutoHideTime, 100001, 100000},
      {&TIdentifierSearchOptions::SetAutoHideTime, &TIdentifierSearchOptions::AutoHideTime, 750, 750},
      {&TIdentifierSearchOptions::SetContextSize, &TIdentifierSearchOptions::ContextSize, -1, 0},
      {&TIdentifierSearchOptions::SetContextSize, &TIdentifierSearchOptions::ContextSize, 6, 5},
      {&TIdentifierSearchOptions::SetContextSize, &TIdentifierSearchOptions::ContextSize, 0, 0},
      {&TIdentifierSearchOptions::SetFeedbackOpacity, &TIdentifierSearchOptions::FeedbackOpacity, -5, 0},
      {&TIdentifierSearchOptions::SetFeedbackOpacity, &TIdentifierSearchOptions::FeedbackOpacity, 256, 255},
      {&TIdentifierSearchOptions::SetInitialBookmark, &TIdentifierSearchOptions::InitialBookmark, -1, -1},
  };
  for (const TClamp& c : clamps) {
    SCOPED_TRACE(c.Given);
    (o.*c.Set)(c.Given);
    EXPECT_EQ((o.*c.Get)(), c.Kept);
  }
}

TEST(IdentifierSearchOptionsTest, RoundTripThroughTheRegistryUnderTheArea) {
  TempDir dir;
  // The store is a file in the temporary directory. The directory is declared before the registry
  // and is therefore destroyed after it.
  TRegistry reg(CreateRegistryStore(dir.File(QStringLiteral("registry.kvreg"))));
  const QString root = QStringLiteral("Software\\Torvel Software\\Kyx\\17.0");
  // Each value set below differs from its default, so an option that is not saved or not loaded
  // shows up in the comparison.
  TIdentifierSearchOptions saved;
  saved.SetAutoHideTime(1234);
  saved.SetAutoPositionWindow(false);
  saved.SetCaseSensitive(true);
  saved.SetContextSize(0);
  saved.SetFeedbackAnchor(wapBottomRight);
  saved.SetFeedbackOpacity(128);
  saved.SetFeedbackStyle(sfsHint);
  saved.SetHintEOFColor(0x00123456);
  saved.SetInitialBookmark(-1);
  saved.SetPlainText(false);
  saved.SetSpeakerBeep(true);
  saved.SetWindowEOFColor(0x00654321);
  SaveIdentifierSearchOptions(saved, reg, root);

  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\IdentifierSearch")));
  // Enumerations are stored by name. Their order may change without harm to saved settings, but a
  // renamed value would no longer match.
  EXPECT_EQ(reg.ReadString(QStringLiteral("FeedbackAnchor")), u"wapBottomRight");
  EXPECT_EQ(reg.ReadString(QStringLiteral("FeedbackStyle")), u"sfsHint");
  // Colours are stored as decimal text: 0x00123456 is written as 1193046.
  EXPECT_EQ(reg.ReadString(QStringLiteral("HintEOFColor")), QString::number(0x00123456));
  EXPECT_EQ(reg.ReadString(QStringLiteral("SpeakerBeep")), u"True");
  // Numbers are saved as strings too, so a reader must not expect an integer value here.
  EXPECT_EQ(reg.GetDataType(QStringLiteral("AutoHideTime")), rdString);
  reg.CloseKey();

  TIdentifierSearchOptions loaded;
  LoadIdentifierSearchOptions(loaded, reg, root);
  EXPECT_EQ(loaded.AutoHideTime(), 1234);
  EXPECT_FALSE(loaded.AutoPositionWindow());
  EXPECT_TRUE(loaded.CaseSensitive());
  EXPECT_EQ(loaded.ContextSize(), 0);
  EXPECT_EQ(loaded.FeedbackAnchor(), wapBottomRight);
  EXPECT_EQ(loaded.FeedbackOpacity(), 128);
  EXPECT_EQ(loaded.FeedbackStyle(), sfsHint);
  EXPECT_EQ(loaded.HintEOFColor(), 0x00123456);
  EXPECT_EQ(loaded.InitialBookmark(), -1);
  EXPECT_FALSE(loaded.PlainText());
  EXPECT_TRUE(loaded.SpeakerBeep());
  EXPECT_EQ(loaded.WindowEOFColor(), 0x00654321);

  // A missing area leaves the defaults; a value out of range is clamped on loading.
  TIdentifierSearchOptions untouched;
  LoadIdentifierSearchOptions(untouched, reg, QStringLiteral("Software\\Nowhere"));
  EXPECT_EQ(untouched.AutoHideTime(), 5000);
  // The key exists from the save above, so it is opened for writing without permission to create
  // it. The test then fails here if the area has another name.
  ASSERT_TRUE(reg.OpenKey(root + QStringLiteral("\\IdentifierSearch"), false));
  reg.WriteString(QStringLiteral("ContextSize"), QStringLiteral("9"));
  reg.CloseKey();
  LoadIdentifierSearchOptions(untouched, reg, root);
  // The stored 9 bypassed the setter and its clamp, so the limit of 5 has to hold on loading as
  // well.
  EXPECT_EQ(untouched.ContextSize(), 5);
}

}  // namespace
}  // namespace kyx
