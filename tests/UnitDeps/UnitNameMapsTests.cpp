#include "UnitDeps/UnitNameMaps.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace kyx {
namespace {

// Names that SameText takes for one name hash alike, so a map finds each through any spelling.
TEST(UnitNameMaps, NamesEqualWithoutRegardToCaseHashAlike) {
  const std::vector<std::pair<QString, QString>> equal{
      {"SysUtils", "SYSUTILS"},
      {"System.Generics.Collections", "system.generics.COLLECTIONS"},
      {QString::fromUtf8("Ünit"), QString::fromUtf8("üNIT")},
      {QString::fromUtf8("\u212aelvin"), "kELVIN"},  // the Kelvin sign folds to "k"
      {QString::fromUtf8("\U0001D400x"), QString::fromUtf8("\U0001D400X")},
  };
  for (const auto& [a, b] : equal) {
    ASSERT_TRUE(SameText(a, b)) << a.toStdString();
    EXPECT_EQ(UnitNameHash(a), UnitNameHash(b)) << a.toStdString() << " / " << b.toStdString();
    EXPECT_EQ(TUnitNameHash()(a), UnitNameHash(a));
  }
  EXPECT_NE(UnitNameHash(u"Unit1"), UnitNameHash(u"Unit2"));
  EXPECT_NE(UnitNameHash(u"ab"), UnitNameHash(u"ba"));
}

// The hash of a name with more text after it, from the name's hash, is the hash of the whole,
// whatever the pieces hold.
TEST(UnitNameMaps, HashOfMoreTextIsTheHashOfTheWhole) {
  const std::vector<std::pair<QString, QString>> pieces{
      {"", ""},
      {"", "Unit.pas"},
      {"Unit", ""},
      {"Unit1", ".pas"},
      {"SYSTEM.", "SysUtils.PAS"},
      {QString::fromUtf8("Ünit"), QString::fromUtf8("K.pas")},
      {QString::fromUtf8("𝐀"), QString::fromUtf8("𝐁.pas")},
  };
  for (const auto& [head, more] : pieces)
    EXPECT_EQ(UnitNameHashMore(UnitNameHash(head), more), UnitNameHash(head + more))
        << head.toStdString() << " + " << more.toStdString();
}

// The index finds every name it holds through any spelling, and no other name, however many
// names it holds; a name added again keeps its first value.
TEST(UnitNameMaps, IndexFindsEachNameThroughAnySpellingAsItGrows) {
  QStringList names;
  for (int i = 0; i < 5000; ++i) names << QStringLiteral("Unit%1").arg(i * 7);
  names << QString::fromUtf8("Ünit") << QStringLiteral("A.B.C") << QString();
  TUnitNameIndex<int> index;
  for (int i = 0; i < names.size(); ++i) {
    EXPECT_EQ(index.Add(names[i], UnitNameHash(names[i]), i), i);
    if (i % 500 == 0) {
      // Everything added so far stays findable while the index grows.
      for (int k = 0; k <= i; ++k) {
        const int* found = index.Find(names[k].toUpper(), UnitNameHash(names[k].toUpper()));
        ASSERT_NE(found, nullptr) << names[k].toStdString();
        EXPECT_EQ(*found, k);
      }
    }
  }
  EXPECT_EQ(index.Size(), size_t(names.size()));
  EXPECT_EQ(index.Add(QStringLiteral("UNIT7"), 99), 1);  // kept as added first
  EXPECT_EQ(index.Size(), size_t(names.size()));
  for (const QString& other : {QStringLiteral("Unit1"), QStringLiteral("Unit70000"), QStringLiteral("A.B"),
                               QString::fromUtf8("Ünit2"), QStringLiteral("Unit7 ")})
    EXPECT_EQ(index.Find(other), nullptr) << other.toStdString();
  ASSERT_NE(index.Find(QString::fromUtf8("üNIT")), nullptr);
  EXPECT_EQ(*index.Find(QString::fromUtf8("üNIT")), names.size() - 3);
  ASSERT_NE(index.Find(QString()), nullptr);

  // Entries keep the order they came in.
  ASSERT_EQ(index.Entries().size(), size_t(names.size()));
  EXPECT_EQ(index.Entries()[3].Name, names[3]);
  EXPECT_EQ(index.Entries()[3].Value, 3);

  index.Clear();
  EXPECT_TRUE(index.IsEmpty());
  EXPECT_EQ(index.Find(QStringLiteral("Unit0")), nullptr);
  index.Add(QStringLiteral("Unit0"), 5);
  EXPECT_EQ(*index.Find(QStringLiteral("UNIT0")), 5);
}

// An index that owns its names keeps them after the caller's strings are gone.
TEST(UnitNameMaps, IndexOfOwnedNamesKeepsItsOwnCopies) {
  TUnitNameIndex<QString, QString> aliases;
  {
    QString name = QStringLiteral("WinTypes");
    aliases.Add(name, QStringLiteral("Windows"));
    name.fill(u'x');
  }
  aliases.Reserve(1000);
  const QString* value = aliases.Find(u"WINTYPES");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, QStringLiteral("Windows"));
  EXPECT_EQ(aliases.Find(u"xxxxxxxx"), nullptr);
}

}  // namespace
}  // namespace kyx
