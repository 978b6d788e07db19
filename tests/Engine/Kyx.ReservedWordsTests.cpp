/*
 * Checks the mapping between identifiers and TReservedWord values in both directions, and the
 * narrower look-up for main words. A look-up returns whether it succeeded and writes its output
 * argument only on success. Several tests therefore preset that argument, to see that it was set
 * or left alone.
 */
#include "Engine/Kyx.ReservedWords.h"

#include <gtest/gtest.h>

using namespace kyx;

TEST(ReservedWords, FindsWordsWithoutRegardToAsciiCase) {
  struct TCase {
    const char16_t* Ident;
    TReservedWord Word;
  } cases[] = {{u"Begin", rwBegin},         {u"RESOURCESTRING", rwResourceString},
               {u"threadvar", rwThreadVar}, {u"dispId", rwDispID},
               {u"ALIGN", rwAlign},         {u"dispinterface", rwDispInterface}};
  for (const TCase& c : cases) {
    // None of the cases expects rwAsm, so a look-up that returned true without writing the word
    // would be caught.
    TReservedWord w = rwAsm;
    EXPECT_TRUE(IsReservedWord(c.Ident, w)) << QString::fromUtf16(c.Ident).toStdString();
    EXPECT_EQ(w, c.Word);
  }
}

TEST(ReservedWords, EveryRecognisedWordRoundTrips) {
  int found = 0;
  // Relies on the enumeration running without gaps from 0 to ReservedWordCount - 1.
  for (int i = 0; i < ReservedWordCount; ++i) {
    const auto word = static_cast<TReservedWord>(i);
    const QString text = ReservedWordText(word);
    ASSERT_FALSE(text.isEmpty());
    TReservedWord w;
    // The stored texts are upper case, so the lowered form also tests that case is ignored. Words
    // of the .NET set have a text but are not recognised.
    const bool isWord = IsReservedWord(text.toLower(), w);
    EXPECT_EQ(isWord, !DotNetReservedWords.Contains(word)) << text.toStdString();
    if (isWord) {
      EXPECT_EQ(w, word);
      ++found;
    }
  }
  // Pins the size of the recognised set; adding or dropping a word means changing this number.
  EXPECT_EQ(found, 69);
  EXPECT_EQ(ReservedWordText(rwResourceString), QStringLiteral("RESOURCESTRING"));
  EXPECT_EQ(ReservedWordText(rwDispID), QStringLiteral("DISPID"));
}

// Case folding covers ASCII letters only. Full Unicode folding would turn some of these spellings
// into CLASS or BEGIN and accept them.
TEST(ReservedWords, OtherIdentifiersAreNotReserved) {
  const char16_t* cases[] = {
      u"unsafe", u"add", u"remove",  // .NET words stay unrecognised
      u"if", u"while", u"with",      // statement words are not in the set
      u"&begin",                     // an escaped identifier keeps its &
      u"", u"b", u"beginx", u"implementationx",
      u"cla\u017Fs",                 // long s: its Unicode upper case would be S
      u"begın",                      // dotless i: its Unicode upper case would be I
      u"ＢＥＧＩＮ",                 // full-width letters
  };
  for (const char16_t* ident : cases) {
    TReservedWord w = rwAlign;
    EXPECT_FALSE(IsReservedWord(ident, w)) << QString::fromUtf16(ident).toStdString();
    EXPECT_EQ(w, rwAlign);
  }
}

TEST(ReservedWords, MainWords) {
  TReservedWord w = rwAlign;
  EXPECT_TRUE(IsMainResWord(u"uses", w));
  EXPECT_EQ(w, rwUses);
  EXPECT_TRUE(IsMainResWord(u"Begin", w));
  EXPECT_EQ(w, rwBegin);
  // Resets the value that the successful look-up of Begin left behind, so that the last check can
  // tell whether the failed ones wrote to it.
  w = rwAlign;
  TReservedWord any;
  EXPECT_TRUE(IsReservedWord(u"private", any));
  EXPECT_FALSE(IsMainResWord(u"private", w));
  EXPECT_FALSE(IsMainResWord(u"nothing", w));
  EXPECT_EQ(w, rwAlign);  // untouched when False
}
