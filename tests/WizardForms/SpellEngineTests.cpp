// The spell checker's engines and files: Hunspell over the fixture dictionaries (UTF-8 and
// ISO8859-1), the word-list engine, the search for the main dictionary, the word-list files, the
// option set text and the words a text is split into.
#include "WizardForms/KvSpellEngines.h"

#include "SpellCheckerTestSupport.h"
#include "WizardForms/KvLiveSpell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace kyx::test {
namespace {

// --- Hunspell ----------------------------------------------------------------------------------

TEST(HunspellEngine, ChecksAndSuggestsWithTheFixtureDictionary) {
  // The suggestions below are tested with contains, not for equality, because Hunspell may offer
  // further words and chooses their order itself.
  THunspellEngine engine(SpellingData("en_US.aff"), SpellingData("en_US.dic"));
  ASSERT_TRUE(engine.IsAvailable());
  EXPECT_EQ(engine.Encoding(), QStringLiteral("UTF-8"));
  EXPECT_TRUE(engine.Check(QStringLiteral("brown")));
  EXPECT_TRUE(engine.Check(QStringLiteral("grün")));
  EXPECT_TRUE(engine.Check(QStringLiteral("Äpfel")));
  EXPECT_FALSE(engine.Check(QStringLiteral("brwn")));
  // An empty word is rejected and does not count as a correct one.
  EXPECT_FALSE(engine.Check(QString()));
  EXPECT_TRUE(engine.Suggest(QStringLiteral("brwn")).contains(QStringLiteral("brown")));
  EXPECT_TRUE(engine.Suggest(QStringLiteral("grun")).contains(QStringLiteral("grün")));
  engine.AddToCustom(QStringLiteral("Kyx"));
  EXPECT_TRUE(engine.Check(QStringLiteral("Kyx")));
  // Ignoring has the same effect on Check as adding a custom word. The engine does not keep the
  // two apart; storing custom words is left to the checker above it.
  engine.Ignore(QStringLiteral("brwn"));
  EXPECT_TRUE(engine.Check(QStringLiteral("brwn")));
}

// "é" is one byte in ISO8859-1 and two in UTF-8, so words have to be converted on the way into
// Hunspell and suggestions on the way back. Passing UTF-8 bytes to this dictionary would make
// "café" an unknown word.
TEST(HunspellEngine, WordsPassInTheDictionarysOwnEncoding) {
  THunspellEngine engine(SpellingData("latin1/en_US.aff"), SpellingData("latin1/en_US.dic"));
  ASSERT_TRUE(engine.IsAvailable());
  EXPECT_EQ(engine.Encoding(), QStringLiteral("ISO8859-1"));
  EXPECT_TRUE(engine.Check(QStringLiteral("café")));
  EXPECT_FALSE(engine.Check(QStringLiteral("cafe")));
  EXPECT_TRUE(engine.Suggest(QStringLiteral("cafe")).contains(QStringLiteral("café")));
  // A word the encoding cannot hold is no word of the dictionary (and no "?" look-alike).
  EXPECT_FALSE(engine.Check(QStringLiteral("caf\u03A9")));
  EXPECT_TRUE(engine.Suggest(QStringLiteral("caf\u03A9")).isEmpty());
  // Added words take the same conversion as checked ones, otherwise "thé" would be stored in one
  // form and looked up in another.
  engine.AddToCustom(QStringLiteral("thé"));
  EXPECT_TRUE(engine.Check(QStringLiteral("thé")));
}

// The .aff file exists and the .dic file does not, and one missing file is enough to make the
// engine unavailable. Adding a word is then accepted without an error but has no effect.
TEST(HunspellEngine, WithoutTheDictionaryFilesItAcceptsNothing) {
  TempDir dir;
  dir.Write(QStringLiteral("en_US.aff"), "SET UTF-8\n");
  THunspellEngine engine(dir.File(QStringLiteral("en_US.aff")), dir.File(QStringLiteral("en_US.dic")));
  EXPECT_FALSE(engine.IsAvailable());
  EXPECT_FALSE(engine.Check(QStringLiteral("a")));
  EXPECT_TRUE(engine.Suggest(QStringLiteral("a")).isEmpty());
  engine.AddToCustom(QStringLiteral("a"));
  EXPECT_FALSE(engine.Check(QStringLiteral("a")));
}

// --- the word list -------------------------------------------------------------------------------

TEST(WordListSpellEngine, AcceptsListedWordsWithAnInitialCapitalOrInCapitals) {
  // The case of a listed word may be raised but not lowered. "value" also allows "Value" and
  // "VALUE", while "Kyx" allows "KYX" but not "kyx". Mixed forms such as "vAlue" match none of
  // these and fail.
  TWordListSpellEngine engine({QStringLiteral("value"), QStringLiteral("Kyx"), QStringLiteral("I")});
  const struct {
    const char* Word;
    bool Accepted;
  } rows[] = {
      {"value", true}, {"Value", true}, {"VALUE", true}, {"vAlue", false}, {"valu", false},
      {"Kyx", true},   {"KYX", true},   {"kyx", false},  {"I", true},      {"i", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(engine.Check(QString::fromUtf8(row.Word)), row.Accepted) << row.Word;
}

// Each case is one kind of edit: "brwn" lacks a letter, "teh" has two neighbours swapped, "foxx"
// has one letter too many and "box" one wrong letter. "zebra" is further than one edit from all
// three words and gets no suggestion.
TEST(WordListSpellEngine, SuggestsTheWordsOneEditAway) {
  TWordListSpellEngine engine({QStringLiteral("brown"), QStringLiteral("the"), QStringLiteral("fox")});
  EXPECT_EQ(engine.Suggest(QStringLiteral("brwn")), QStringList{QStringLiteral("brown")});
  EXPECT_EQ(engine.Suggest(QStringLiteral("teh")), QStringList{QStringLiteral("the")});
  EXPECT_EQ(engine.Suggest(QStringLiteral("foxx")), QStringList{QStringLiteral("fox")});
  EXPECT_EQ(engine.Suggest(QStringLiteral("box")), QStringList{QStringLiteral("fox")});
  EXPECT_TRUE(engine.Suggest(QStringLiteral("zebra")).isEmpty());
  // A custom word is accepted by the next Check without building the engine again.
  engine.AddToCustom(QStringLiteral("zebra"));
  EXPECT_TRUE(engine.Check(QStringLiteral("zebra")));
}

// --- the main dictionary's folder ------------------------------------------------------------------

TEST(SpellDictionary, TheFirstFolderWithBothFilesHoldsIt) {
  // The search has to pass over a folder that does not exist and one that holds just the .aff
  // file, and then stop at the first complete pair although a second one follows.
  TempDir dir;
  dir.Write(QStringLiteral("affonly/en_US.aff"), "SET UTF-8\n");
  dir.Write(QStringLiteral("first/en_US.aff"), "SET UTF-8\n");
  dir.Write(QStringLiteral("first/en_US.dic"), "0\n");
  dir.Write(QStringLiteral("second/en_US.aff"), "SET UTF-8\n");
  dir.Write(QStringLiteral("second/en_US.dic"), "0\n");
  // This pair lies directly above the folders searched. It is what "../en_US" would reach from
  // "second" if the name were joined to the folder unchecked.
  dir.Write(QStringLiteral("en_US.aff"), "SET UTF-8\n");
  dir.Write(QStringLiteral("en_US.dic"), "0\n");
  const QStringList folders = {dir.File(QStringLiteral("missing")), dir.File(QStringLiteral("affonly")),
                               dir.File(QStringLiteral("first")), dir.File(QStringLiteral("second"))};
  // The result is the full path of the .aff file, or an empty string when no folder has both
  // files.
  EXPECT_EQ(FindSpellDictionary(folders, QStringLiteral("en_US")), dir.File(QStringLiteral("first/en_US.aff")));
  EXPECT_EQ(FindSpellDictionary(folders, QStringLiteral("de_DE")), QString());
  EXPECT_EQ(FindSpellDictionary({}, QStringLiteral("en_US")), QString());
  // A name that is not a plain file name never reaches another folder.
  for (const char* name : {"../en_US", "first/en_US", "", ".."})
    EXPECT_EQ(FindSpellDictionary({dir.File(QStringLiteral("second"))}, QString::fromLatin1(name)), QString()) << name;
}

TEST(SpellDictionary, TestsReplaceTheFoldersSearched) {
  const QStringList defaults = SpellDictionaryFolders();
  ASSERT_EQ(defaults.size(), 2);
  EXPECT_EQ(defaults.back(), QStringLiteral("/usr/share/hunspell/"));
  // The given list replaces both default folders and is not added to them.
  SetSpellDictionaryFolders(QStringList{QStringLiteral("/nowhere")});
  EXPECT_EQ(SpellDictionaryFolders(), QStringList{QStringLiteral("/nowhere")});
  // The replaced list outlives the test that set it, so it has to be reset; nullopt brings back
  // the defaults.
  SetSpellDictionaryFolders(std::nullopt);
  EXPECT_EQ(SpellDictionaryFolders(), defaults);
}

// --- word-list files ---------------------------------------------------------------------------------

TEST(SpellWordListFile, ReadsOneWordALineInUtf8AndWritesItBack) {
  TempDir dir;
  // The input mixes the irregular cases: a carriage return, blanks around a word, an empty line, a
  // duplicate and a last line without a line end. They reduce to three words in the order of their
  // first appearance.
  const QString file = dir.Write(QStringLiteral("custom_sp.adu"), "Kyx\r\n  \xC5\x81\xC3\xB3\x64\xC5\xBA \n\nKyx\nQuillion");
  EXPECT_EQ(ReadSpellWordList(file), (QStringList{QStringLiteral("Kyx"), QStringLiteral("Łódź"), QStringLiteral("Quillion")}));
  // Neither "new" nor "folder" exists yet, so the writer has to create the whole path before the
  // file.
  const QString written = dir.File(QStringLiteral("new/folder/learning_sp.adl"));
  ASSERT_TRUE(WriteSpellWordList(written, {QStringLiteral("Łódź"), QStringLiteral("brown")}));
  EXPECT_EQ(dir.Read(QStringLiteral("new/folder/learning_sp.adl")), QByteArray("\xC5\x81\xC3\xB3\x64\xC5\xBA\nbrown\n"));
  // A missing file reads as an empty list and not as an error, which is the normal state before a
  // first word is added.
  EXPECT_TRUE(ReadSpellWordList(dir.File(QStringLiteral("missing.adu"))).isEmpty());
}

// --- option sets and words -------------------------------------------------------------------------

TEST(SpellOptionsText, NamesTheOptionsInBrackets) {
  EXPECT_EQ(SpellOptionsToText({soAllowConcatenated}), QStringLiteral("[AllowConcatenated]"));
  EXPECT_EQ(SpellOptionsToText({}), QStringLiteral("[]"));
  const TKvSpellOptions on{soAllowConcatenated};
  // The second argument is the default that an empty text returns. A bracketed text replaces it
  // entirely, so "[]" switches an option off that was on by default. Names are compared without
  // regard to case or blanks, and unknown ones are skipped.
  EXPECT_EQ(SpellOptionsFromText(QStringLiteral("[AllowConcatenated]"), {}), on);
  EXPECT_EQ(SpellOptionsFromText(QStringLiteral(" [ allowconcatenated , Unknown ] "), {}), on);
  EXPECT_EQ(SpellOptionsFromText(QStringLiteral("[]"), on), TKvSpellOptions());
  EXPECT_EQ(SpellOptionsFromText(QStringLiteral("AllowConcatenated"), {}), TKvSpellOptions());
  EXPECT_EQ(SpellOptionsFromText(QString(), on), on);
}

// A range is a start and a length in UTF-16 units. "Win32" is dropped whole because it contains
// digits, not cut to "Win", while underscores separate words: "_param_list_" gives "param" at 1
// and "list" at 7. "getValue" stays one range here, since splitting at capitals belongs to the
// check of a word.
TEST(SpellWordRanges, SplitsTextIntoTheWordsToCheck) {
  const struct {
    const char* Text;
    QList<TSpellWordRange> Words;
  } rows[] = {
      {"Hello, world", {{0, 5}, {7, 5}}},
      {"don't stop", {{0, 5}, {6, 4}}},
      {"'quoted' words", {{1, 6}, {9, 5}}},
      {"don\xE2\x80\x99t", {{0, 5}}},
      {"Win32 api", {{6, 3}}},
      {"_param_list_", {{1, 5}, {7, 4}}},
      {"gr\xC3\xBCn\xC3\x84pfel getValue", {{0, 9}, {10, 8}}},
      // A letter outside the basic plane counts as one letter of two units.
      {"\xF0\x9D\x90\x80" "bc d", {{0, 4}, {5, 1}}},
      {"", {}},
      {" 42 ", {}},
      // The markup of the documentation templates is skipped: tags, attribute names and values.
      {"<summary>Paints it</summary>", {{9, 6}, {16, 2}}},
      {"<param name='AValue'>The valeu</param>", {{21, 3}, {25, 5}}},
      {"<see cref=\"TFoo.Bar\"/> here", {{23, 4}}},
      {"<para>", {}},
      // A "<" that opens no tag is text.
      {"a < b and c<d", {{0, 1}, {4, 1}, {6, 3}, {10, 1}, {12, 1}}},
      {"x <y", {{0, 1}, {3, 1}}},
  };
  // Ranges after a tag still count from the start of the whole text: "<summary>" takes units 0 to
  // 8, so "Paints" begins at 9. The words can thus be marked in place without converting
  // positions.
  for (const auto& row : rows) EXPECT_EQ(SpellWordRanges(QString::fromUtf8(row.Text)), row.Words) << row.Text;
}

}  // namespace
}  // namespace kyx::test
