#include "Engine/TextPool.h"

#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace kyx;

namespace {

// A text with its own heap block, as the parser builds one.
QString Fresh(const char* Text) { return QString::fromLatin1(Text).toUpper().toLower(); }

TEST(TextPool, EqualTextsShareOneBlockAndOthersDoNot) {
  const QString a = InternText(Fresh("sender"));
  const QString b = InternText(Fresh("sender"));
  const QString c = InternText(Fresh("sendex"));
  EXPECT_EQ(a, QStringLiteral("sender"));
  EXPECT_EQ(a.constData(), b.constData());
  EXPECT_NE(a.constData(), c.constData());
  EXPECT_TRUE(InternText(QString()).isNull());
  EXPECT_FALSE(InternText(QStringLiteral("")).isNull());
}

TEST(TextPool, KeepsNoSpareRoomAndNoBorrowedData) {
  QString grown;
  grown.reserve(200);
  grown += QStringLiteral("TGrownTextOfThePoolTest");
  const QString kept = InternText(grown);
  EXPECT_EQ(kept, grown);
  // The block holds the text and, behind it, the pool's node: not the room the text was grown in.
  EXPECT_NE(kept.constData(), grown.constData());
  EXPECT_LE(kept.capacity() - kept.size(), 24);

  static const char16_t raw[] = u"TRawTextOfThePoolTest";
  const QString borrowed = QString::fromRawData(reinterpret_cast<const QChar*>(raw), 21);
  const QString pooled = InternText(borrowed);
  EXPECT_EQ(pooled, borrowed);
  EXPECT_NE(static_cast<const void*>(pooled.constData()), static_cast<const void*>(raw));
}

TEST(TextPool, LetsGoOfTextsNoOneHoldsAndKeepsTheOthers) {
  const QString held = InternText(Fresh("theheldtextofthepooltest"));
  const qsizetype before = InternedTextCount();
  constexpr int n = 50000;
  for (int i = 0; i < n; ++i) InternText(QStringLiteral("passing%1").arg(i));
  EXPECT_LT(InternedTextCount(), before + n);
  EXPECT_EQ(InternText(Fresh("theheldtextofthepooltest")).constData(), held.constData());
}

TEST(TextPool, ThreadsInterningTheSameTextsGetOneBlockEach) {
  constexpr int nThreads = 4;
  constexpr int nTexts = 2000;
  std::vector<std::vector<QString>> results(nThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < nThreads; ++t)
    threads.emplace_back([&results, t] {
      for (int i = 0; i < nTexts; ++i) results[t].push_back(InternText(QStringLiteral("threadtext%1").arg(i)));
    });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < nTexts; ++i)
    for (int t = 1; t < nThreads; ++t) ASSERT_EQ(results[t][i].constData(), results[0][i].constData()) << i;
}

// A pooled field: equal texts share one node, a null text and an empty one stay apart, copies
// and moves hand the same text on, and a text stays while any field or QString still holds it.
TEST(TextPool, APooledFieldHoldsItsTextAndSharesItWithEqualOnes) {
  TPooledText none;
  EXPECT_TRUE(none.Text().isNull());
  EXPECT_TRUE(none.isEmpty());
  const TPooledText empty(QStringLiteral(""));
  EXPECT_FALSE(empty.Text().isNull());
  EXPECT_TRUE(empty.isEmpty());
  TPooledText nulled(QStringLiteral("x"));
  nulled = QString();
  EXPECT_TRUE(nulled.Text().isNull());

  TPooledText a(Fresh("thepooledfieldtext"));
  const TPooledText b(Fresh("thepooledfieldtext"));
  EXPECT_EQ(a.Text(), QStringLiteral("thepooledfieldtext"));
  EXPECT_EQ(a.Text().constData(), b.Text().constData());
  EXPECT_EQ(InternText(Fresh("thepooledfieldtext")).constData(), a.Text().constData());
  EXPECT_EQ(a.size(), 18);

  TPooledText copy(a);
  TPooledText moved(std::move(copy));
  EXPECT_TRUE(copy.Text().isNull());
  EXPECT_EQ(moved.Text().constData(), a.Text().constData());
  moved = b;
  EXPECT_EQ(moved.Text().constData(), a.Text().constData());
  moved = moved;
  EXPECT_EQ(moved.Text(), QStringLiteral("thepooledfieldtext"));
  a = Fresh("anotherpooledfieldtext");
  EXPECT_EQ(a.Text(), QStringLiteral("anotherpooledfieldtext"));
  EXPECT_EQ(b.Text(), QStringLiteral("thepooledfieldtext"));

  // Texts of fields that are gone are let go; those still held, by a field or only by a QString
  // copied out of one, keep their data.
  QString copiedOut;
  {
    const TPooledText onlyCopied(Fresh("thetextonlyaqstringholds"));
    copiedOut = onlyCopied.Text();
  }
  const qsizetype before = InternedTextCount();
  constexpr int n = 50000;
  for (int i = 0; i < n; ++i) TPooledText passing(QStringLiteral("passingfield%1").arg(i));
  EXPECT_LT(InternedTextCount(), before + n);
  EXPECT_EQ(TPooledText(Fresh("thepooledfieldtext")).Text().constData(), b.Text().constData());
  EXPECT_EQ(TPooledText(Fresh("thetextonlyaqstringholds")).Text().constData(), copiedOut.constData());
  EXPECT_EQ(copiedOut, QStringLiteral("thetextonlyaqstringholds"));
}

// A pooled text's block holds the pool's node behind the characters: a copy that is changed
// (grown in place, cut, written to) gets a block of its own and leaves the pooled text, its node
// and every other holder's text as they were.
TEST(TextPool, ChangingACopyOfAPooledTextLeavesThePooledTextAlone) {
  struct TCase {
    const char* Name;
    std::function<void(QString&)> Change;
  };
  const TCase cases[] = {
      {"append", [](QString& S) { S += QStringLiteral("XYZ"); }},
      {"append one", [](QString& S) { S += u'!'; }},
      {"resize", [](QString& S) { S.resize(S.size() + 3, u'#'); }},
      {"truncate", [](QString& S) { S.truncate(2); }},
      {"write", [](QString& S) { S[0] = u'Q'; }},
      {"replace", [](QString& S) { S.replace(0, 3, QStringLiteral("abcdefgh")); }},
      {"squeeze", [](QString& S) { S.squeeze(); S += QStringLiteral("more"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPooledText field(Fresh("thetextofthechangedcopy"));
    const QString held = field.Text();
    QString copy = field.Text();
    c.Change(copy);
    EXPECT_EQ(field.Text(), QStringLiteral("thetextofthechangedcopy"));
    EXPECT_EQ(held, QStringLiteral("thetextofthechangedcopy"));
    EXPECT_NE(copy.constData(), field.Text().constData());
    // The node is intact: the next field of the same text finds it and its count holds.
    const TPooledText again(Fresh("thetextofthechangedcopy"));
    EXPECT_EQ(again.Text().constData(), field.Text().constData());
  }
}

// Fields made, copied and dropped on several threads at once while the pool lets texts go: each
// text stays the text it was made from (the thread checker watches the counts).
TEST(TextPool, ThreadsMakingCopyingAndDroppingFieldsKeepTheirTexts) {
  constexpr int nThreads = 4;
  constexpr int nRounds = 20000;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  const TPooledText shared(Fresh("thesharedfieldofthethreadtest"));
  for (int t = 0; t < nThreads; ++t)
    threads.emplace_back([&wrong, &shared, t] {
      std::vector<TPooledText> kept;
      for (int i = 0; i < nRounds; ++i) {
        const QString text = QStringLiteral("field%1").arg(i % 3000 + (i % 2) * t * 100000);
        TPooledText field(text);
        TPooledText copy = field;
        TPooledText common = shared;
        if (i % 7 == 0) kept.push_back(std::move(copy));
        if (field.Text() != text || common.Text() != QStringLiteral("thesharedfieldofthethreadtest")) ++wrong;
        if (kept.size() > 64) kept.erase(kept.begin(), kept.begin() + 32);
      }
      for (const TPooledText& k : kept)
        if (!k.Text().startsWith(QStringLiteral("field"))) ++wrong;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The model's names and type texts go through the pool: equal texts of two items share data.
TEST(TextPool, ItemsShareTheirNamesAndTypeTexts) {
  TFieldItem f1, f2;
  f1.SetName(Fresh("count"));
  f2.SetName(Fresh("count"));
  f1.SetDataName(Fresh("integer"));
  f2.SetDataName(Fresh("integer"));
  f1.SetRefTypeName(Fresh("tlist"));
  f2.SetRefTypeName(Fresh("tlist"));
  EXPECT_EQ(f1.Name().constData(), f2.Name().constData());
  EXPECT_EQ(f1.DataName().constData(), f2.DataName().constData());
  EXPECT_EQ(f1.RefTypeName().constData(), f2.RefTypeName().constData());

  TMethodItem m1, m2;
  m1.SetParameters(Fresh("sender: tobject"));
  m2.SetParameters(Fresh("sender: tobject"));
  EXPECT_EQ(m1.Parameters().constData(), m2.Parameters().constData());

  TClassItem c1, c2;
  c1.SetAncestor(Fresh("tcomponent"));
  c2.SetAncestor(Fresh("tcomponent"));
  EXPECT_EQ(c1.Ancestor().constData(), c2.Ancestor().constData());
}

}  // namespace
