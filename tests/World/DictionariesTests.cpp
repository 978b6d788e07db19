/*
 * Checks a list of name=value lines: adding entries, reading them as Boolean or integer, and
 * changing or removing them by name or index. Names may occur more than once, and lookups ignore
 * case until case sensitivity is switched on. Each test builds its own dictionary, and the steps
 * within a test depend on the entries left by earlier ones.
 */
#include "World/Dictionaries.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

TEST(Dictionaries, AddingEntries) {
  TDictionary d;
  EXPECT_EQ(d.AddNameValue(QStringLiteral("A"), QStringLiteral("1")), 0);
  EXPECT_EQ(d.AddNameValue(QStringLiteral("A"), QStringLiteral("2")), 1);  // no check for the name
  // An empty value adds nothing and returns -1; otherwise the result is the index of the new
  // entry.
  EXPECT_EQ(d.AddValue(QStringLiteral("Empty"), QString()), -1);
  EXPECT_EQ(d.Count(), 2);
  // Only the first equals sign separates name from value, so the value is "x=y" and "x" is not a
  // name.
  EXPECT_EQ(d.AddValue(QStringLiteral("B"), QStringLiteral("x=y")), 2);
  EXPECT_EQ(d.AddBoolean(QStringLiteral("Flag"), true), 3);
  EXPECT_EQ(d.AddInteger(QStringLiteral("N"), -42), 4);
  EXPECT_EQ(d.Text(), "A=1\r\nA=2\r\nB=x=y\r\nFlag=True\r\nN=-42\r\n");
  EXPECT_EQ(d.Values(QStringLiteral("b")), "x=y");  // names without regard to case
  EXPECT_TRUE(d.ContainsName(QStringLiteral("flag")));
  EXPECT_FALSE(d.ContainsName(QStringLiteral("x")));
}

TEST(Dictionaries, TypedReads) {
  TDictionary d;
  d.SetText(u"Yes=True\nNo=false\nNum=12\nZero=0\nWord=maybe\nEmpty=\nHex=$1F\n");
  EXPECT_TRUE(d.AsBooleanDef(QStringLiteral("Yes"), false));
  EXPECT_FALSE(d.AsBooleanDef(QStringLiteral("No"), true));
  EXPECT_TRUE(d.AsBooleanDef(QStringLiteral("Num"), false));   // a number: non-zero is True
  EXPECT_FALSE(d.AsBooleanDef(QStringLiteral("Zero"), true));
  EXPECT_TRUE(d.AsBooleanDef(QStringLiteral("Word"), true));   // no Boolean: the default
  EXPECT_FALSE(d.AsBooleanDef(QStringLiteral("Word"), false));
  EXPECT_TRUE(d.AsBooleanDef(QStringLiteral("Empty"), true));
  EXPECT_TRUE(d.AsBooleanDef(QStringLiteral("Missing"), true));

  EXPECT_EQ(d.AsIntegerDef(QStringLiteral("Num"), 7), 12);
  // The dollar sign marks a hexadecimal number: $1F is 16 + 15 = 31.
  EXPECT_EQ(d.AsIntegerDef(QStringLiteral("Hex"), 7), 31);
  EXPECT_EQ(d.AsIntegerDef(QStringLiteral("Word"), 7), 7);
  EXPECT_EQ(d.AsIntegerDef(QStringLiteral("Empty"), 7), 7);
  EXPECT_EQ(d.AsIntegerDef(QStringLiteral("Missing"), 7), 7);

  EXPECT_EQ(d.AsInteger(QStringLiteral("num")), 12);
  // The read without a default raises in the cases where AsIntegerDef falls back to its default.
  for (const char* name : {"Word", "Empty", "Missing"})
    EXPECT_THROW(d.GetAsInteger(QString::fromLatin1(name)), EConvertError) << name;
}

TEST(Dictionaries, ForceAndDelete) {
  TDictionary d;
  d.SetText(u"A=1\nB=2\nA=3\n");
  // Only the first entry of that name changes, and it keeps its spelling "A"; the later "A=3"
  // stays.
  EXPECT_EQ(d.ForceValue(QStringLiteral("a"), QStringLiteral("9")), 0);
  EXPECT_EQ(d.ForceValue(QStringLiteral("C"), QStringLiteral("4")), 3);  // a new name is appended
  EXPECT_EQ(d.Text(), "A=9\r\nB=2\r\nA=3\r\nC=4\r\n");

  EXPECT_EQ(d.ForceValue(QStringLiteral("B"), QString()), -1);  // empty removes the entry
  EXPECT_EQ(d.Text(), "A=9\r\nA=3\r\nC=4\r\n");

  // Going by index reaches the second "A", which a search by name would not. An empty value
  // removes the entry here too.
  d.ForceValueAtIndex(1, QStringLiteral("5"));
  EXPECT_EQ(d.Get(1), "A=5");
  d.ForceValueAtIndex(1, QString());
  EXPECT_EQ(d.Text(), "A=9\r\nC=4\r\n");

  d.DeleteValue(QStringLiteral("a"));
  d.DeleteValue(QStringLiteral("missing"));
  EXPECT_EQ(d.Text(), "C=4\r\n");

  // From here "c" no longer finds "C=4", so forcing "c" appends a second entry at index 1.
  d.SetCaseSensitive(true);
  EXPECT_FALSE(d.ContainsName(QStringLiteral("c")));
  EXPECT_EQ(d.ForceValue(QStringLiteral("c"), QStringLiteral("1")), 1);
  EXPECT_EQ(d.ForceValue(QStringLiteral("New"), QString()), 2);  // a new name is appended even when empty
  EXPECT_EQ(d.Get(2), "New=");
}

}  // namespace
}  // namespace kyx
