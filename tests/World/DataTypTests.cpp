/*
 * Checks the mapping between type names and data types, the named type sets, the publish and
 * automation checks, the per-language histories and the lookup of Hungarian prefixes. The prefix
 * tests share a fixture that creates the lookups, writes a rule file into a temporary folder,
 * loads it and asks for the type of a variable name. The type-name hook, the history manager and
 * the lookups live outside the tests, so a test that changes them puts them back or frees them
 * before it ends.
 */
#include "World/DataTyp.h"

#include "World/ConfigStore.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace kyx {
namespace {

// Whole names are matched without regard to case, so "integer" is found while "Int" is not taken
// as its abbreviation. A non-empty text that names no known type becomes dtUser; empty text counts
// as dtVoid.
TEST(DataTypTest, PascalNamesToDataTypes) {
  const std::pair<const char*, TDataType> cases[] = {
      {"STRING", dtString}, {"Int", dtUser},      {"", dtVoid},         {"Void", dtVoid},
      {"TForm", dtUser},    {"integer", dtInteger}, {"Class", dtUser},  {"User defined", dtUser},
      {"Real48", dtReal48}, {"olevariant", dtOLEVariant}, {"PChar", dtPChar}, {"Byte", dtByte}};
  for (const auto& [text, type] : cases) EXPECT_EQ(PascalStrToDataType(QString::fromLatin1(text)), type) << text;
  EXPECT_EQ(StrToDataTypeL(lanUndefined, u"Boolean"), dtBoolean);
}

TEST(DataTypTest, ShownNamesAndSignatures) {
  EXPECT_EQ(PascalDataTypeStr(dtUser), "User defined");
  EXPECT_EQ(PascalDataTypeStr(dtVoid), "");
  EXPECT_EQ(DataTypeStrL(lanPascal, dtString), "string");
  // A name that is no built-in type is signed with "U" plus the name itself, so "TFoo" gives
  // "UTFoo". Empty text gives an empty signature.
  EXPECT_EQ(DataTypeSign(lanPascal, QStringLiteral("TFoo")), "UTFoo");
  EXPECT_EQ(DataTypeSign(lanPascal, QStringLiteral("Integer")), "I");
  EXPECT_EQ(DataTypeSign(lanPascal, QStringLiteral("ShortInt")), "I16");
  EXPECT_EQ(DataTypeSign(lanPascal, QString()), "");
  // The hook receives the type with its table name, and its result is what the caller gets:
  // dtString changes to "String", while dtInteger passes through. It is global, so it must be
  // cleared again or later conversions would still go through it.
  PascalTypeCheckHook = [](TDataType T, const QString& Name) { return T == dtString ? QStringLiteral("String") : Name; };
  EXPECT_EQ(PascalDataTypeStr(dtString), "String");
  EXPECT_EQ(PascalDataTypeStr(dtInteger), "Integer");
  PascalTypeCheckHook = nullptr;
}

TEST(DataTypTest, NamedSets) {
  EXPECT_EQ(OrdinalTypes.Size(), 13);
  // The operator tests for a subset: no Boolean type may be missing from the ordinal types.
  EXPECT_TRUE(BoolTypes <= OrdinalTypes);
  EXPECT_TRUE(FloatTypes.Contains(dtReal48) && !FloatTypes.Contains(dtString));
  EXPECT_EQ(StringTypes.Size(), 10);
  EXPECT_TRUE(DefaultAllowedTypes.Contains(dtUser) && DefaultAllowedTypes.Contains(dtWideChar) &&
              !DefaultAllowedTypes.Contains(dtDouble));
  // This size follows DataTypeCount, so a newly added data type breaks the check unless it also
  // joins PublishedTypes.
  EXPECT_EQ(PublishedTypes.Size(), DataTypeCount - 3);
  EXPECT_EQ(AutomatedTypes.Size(), 14);
}

TEST(DataTypTest, PublishAndAutomationChecks) {
  // FAIL covers the case that nothing is thrown, and the catch block compares the exact text,
  // including its two consecutive spaces. The first argument selects the rule: true checks a field
  // and refuses dtInteger, false checks a property and accepts it.
  try {
    CheckPublishedType(true, dtInteger);
    FAIL() << "fields of Integer are not published";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "Publishing fields  of type Integer is not allowed");
  }
  EXPECT_NO_THROW(CheckPublishedType(true, dtUser));
  EXPECT_NO_THROW(CheckPublishedType(false, dtInteger));
  try {
    CheckPublishedType(false, dtPointer);
    FAIL() << "Pointer properties are not published";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "Publishing  of type Pointer is not allowed");
  }
  EXPECT_NO_THROW(CheckAutomatedType(dtWordBool));
  EXPECT_THROW(CheckAutomatedType(dtBoolean), EKvToolsException);
}

TEST(DataTypTest, TablesPassTheStartUpCheck) { EXPECT_NO_THROW(CheckDataTypes()); }

TEST(DataTypTest, LanguageNames) {
  EXPECT_EQ(SourceLanguageName(lanUndefined), "Default language");
  EXPECT_EQ(StrToSourceLanguage(u"object pascal"), lanPascal);
  EXPECT_EQ(StrToSourceLanguage(u"Default language"), lanUndefined);
  EXPECT_EQ(ResolveUndefinedLanguage(lanUndefined), lanPascal);
}

TEST(DataTypTest, TypeAndVariableHistories) {
  FinalizeHistoryManager();  // start from an empty manager
  // 130 names go into a history that holds 128, so two drop out and the newest, T129, stands at
  // index 0. They are added under lanUndefined and read under lanPascal, because the undefined
  // language resolves to Pascal.
  for (int i = 0; i < 130; ++i) AddToTypeNameHistory(u'T' + QString::number(i), lanUndefined);
  EXPECT_EQ(TypeNameHistory(lanPascal).Count(), 128);
  EXPECT_EQ(TypeNameHistory(lanPascal)[0], "T129");
  // Addresses are compared, not contents: the history found by its name must be the very object
  // that TypeNameHistory returns.
  EXPECT_EQ(&HistoryManager().GetHistory(QStringLiteral("PascalTypeNames")), &TypeNameHistory(lanPascal));
  AddToLocalVarLookup(QStringLiteral("i"), QStringLiteral("Integer"), lanPascal);
  // Adding a variable again replaces its type instead of adding a second entry, so one line
  // remains for "i".
  AddToLocalVarLookup(QStringLiteral("i"), QStringLiteral("Cardinal"), lanPascal);
  EXPECT_EQ(LocalVarLookUp(lanPascal).ToStringList(), QStringList{"i=Cardinal"});
  FinalizeHistoryManager();
}

// --- Hungarian prefixes --------------------------------------------------------------------------

class HungarianTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitHungarianLooksups();  // the lookups exist (the shared folder lies in the test's home)
    FFile = FDir.File(QStringLiteral("HungarianTypeLookup.txt"));
  }
  void TearDown() override { FreeHungarianLooksups(); }
  // Each load replaces the rules of the one before, which lets a test call this repeatedly. The
  // replacement parameters are not reset in the same way.
  void Load(const QByteArray& Text) {
    FDir.Write(QStringLiteral("HungarianTypeLookup.txt"), Text);
    LoadHungarianLooksups(FFile);
  }
  QString TypeOf(const QString& VarName) {
    // The lookup leaves the type untouched when no prefix fits, so this marker survives and shows
    // that nothing was found.
    QString type = QStringLiteral("(none)");
    HungarianTypeLookup(lanPascal, VarName, type);
    return type;
  }
  test::TempDir FDir;
  QString FFile;
};

// The first fitting rule wins, not the longest prefix. With "s" ahead of "sz", "szName" is a
// string; with the order reversed it is a PChar.
TEST_F(HungarianTest, FileOrderDecidesBetweenOverlappingPrefixes) {
  Load("[Object Pascal]\r\ns=string\r\nsz=PChar\r\n");
  EXPECT_EQ(TypeOf(QStringLiteral("szName")), "string");
  Load("[Object Pascal]\r\nsz=PChar\r\ns=string\r\n");
  EXPECT_EQ(TypeOf(QStringLiteral("szName")), "PChar");
  EXPECT_EQ(TypeOf(QStringLiteral("sName")), "string");
  EXPECT_EQ(TypeOf(QStringLiteral("SName")), "(none)");  // prefixes are case-sensitive
}

TEST_F(HungarianTest, EmptyPrefixMatchesEveryNameThatReachesIt) {
  // The rule without a prefix fits any name, so it works as a fallback only at the end. Placed
  // first, it would hide "i=Integer".
  Load("[Object Pascal]\r\ni=Integer\r\n=Variant\r\n");
  EXPECT_EQ(TypeOf(QStringLiteral("iCount")), "Integer");
  EXPECT_EQ(TypeOf(QStringLiteral("Anything")), "Variant");
}

TEST_F(HungarianTest, OnlyTheLanguagesSectionCounts) {
  // Blanks inside the section brackets are ignored, and a line without an equals sign is dropped.
  // A rule loses its outer blanks but keeps those around the equals sign, hence "b = Boolean".
  Load("[Other]\r\nx=Byte\r\n[ Object Pascal ]\r\nno equals\r\n  b = Boolean\r\n[Object Pascal.Params]\r\n"
       "ReplacePrefix=True\r\nReplaceWith=A\r\n");
  EXPECT_EQ(HungarianLookups(lanPascal).ToStringList(), QStringList{"b = Boolean"});
  EXPECT_EQ(TypeOf(QStringLiteral("xName")), "(none)");
}

TEST_F(HungarianTest, PrefixReplacement) {
  Load("[Object Pascal]\r\ns=string\r\n[Object Pascal.Params]\r\nReplacePrefix=True\r\nReplaceWith=A\r\n");
  QString name = QStringLiteral("sName"), type;
  // The name is changed in place: the matched prefix "s" is cut off and "A" put before the rest,
  // giving "AName". With false as the last argument the type is still found but the name stays.
  EXPECT_TRUE(HungarianTypeLookupEx(lanPascal, name, type, true));
  EXPECT_EQ(name, "AName");
  EXPECT_EQ(type, "string");
  name = QStringLiteral("sName");
  EXPECT_TRUE(HungarianTypeLookupEx(lanPascal, name, type, false));
  EXPECT_EQ(name, "sName");
  name = QStringLiteral("xName");
  type = QStringLiteral("kept");
  EXPECT_FALSE(HungarianTypeLookupEx(lanPascal, name, type, true));
  EXPECT_EQ(name, "xName");
  EXPECT_EQ(type, "kept");
}

TEST_F(HungarianTest, ParamsAreCompletedAndTheFileTakesTheIniFormat) {
  // "Z" differs from the default "A", so the checks can tell a value kept in memory from one
  // written to the file.
  HungarianLookups(lanPascal).ReplaceWith = QStringLiteral("Z");
  Load("[Object Pascal]\r\nsz=PChar\r\n[Object Pascal.Params]\r\nReplacePrefix=perhaps\r\n");
  EXPECT_FALSE(HungarianLookups(lanPascal).ReplacePrefix);  // no Boolean: the flag stays
  EXPECT_EQ(HungarianLookups(lanPascal).ReplaceWith, "Z");  // a missing value is written, not taken
  TUtf8IniFile ini(FFile);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Object Pascal.Params"), QStringLiteral("ReplaceWith"), QString()), "A");
  EXPECT_EQ(ini.ReadString(QStringLiteral("Object Pascal.Params"), QStringLiteral("ReplacePrefix"), QString()),
            "perhaps");
  // Completing the parameters rewrites the file with a UTF-8 mark and an empty line before the
  // first section.
  EXPECT_TRUE(FDir.Read(QStringLiteral("HungarianTypeLookup.txt")).startsWith("\xEF\xBB\xBF\r\n[Object Pascal]\r\n"));
  Load("[Object Pascal.Params]\r\n");
  TUtf8IniFile again(FFile);
  EXPECT_EQ(again.ReadString(QStringLiteral("Object Pascal.Params"), QStringLiteral("ReplacePrefix"), QString()),
            "False");
}

TEST_F(HungarianTest, MissingFileIsCreatedWithDefaultsAndFindsNothing) {
  const QString shared = HungarianTypesFileName();
  EXPECT_TRUE(shared.endsWith(QStringLiteral("/HungarianTypeLookup.txt")));
  // The shared file must be gone before the lookups are freed and built again, since it is this
  // second initialization that has to create it.
  QFile::remove(shared);
  FreeHungarianLooksups();
  InitHungarianLooksups();
  EXPECT_TRUE(QFile::exists(shared));
  EXPECT_EQ(HungarianLookups(lanPascal).Count(), 0);
  EXPECT_FALSE(HungarianLookups(lanPascal).ReplacePrefix);
  EXPECT_EQ(TypeOf(QStringLiteral("szName")), "(none)");

  CreateDefaultHungarianLookup(FFile);
  EXPECT_EQ(FDir.Read(QStringLiteral("HungarianTypeLookup.txt")),
            QByteArray("[Object Pascal]\r\n[Object Pascal.Params]\r\nReplacePrefix=False\r\nReplaceWith=A\r\n\r\n"));
}

TEST_F(HungarianTest, UndecodableFileRaises) {
  // The length is given because the text holds a zero byte, at which the array would otherwise
  // end. The first two bytes are the UTF-16 big-endian mark.
  FDir.Write(QStringLiteral("HungarianTypeLookup.txt"), QByteArray("\xFE\xFF\x00[", 4));
  EXPECT_THROW(LoadHungarianLooksups(FFile), EUnsupportedTextEncoding);
}

TEST_F(HungarianTest, EditingAsksAndReloadsOnConfirmation) {
  QFile::remove(HungarianTypesFileName());
  {
    QFile f(HungarianTypesFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Object Pascal]\r\nn=Integer\r\n");
  }
  bool answer = false;
  QString asked;
  // The subscriber answers in place of a user. It refers to local variables, so it has to be
  // unsubscribed before the test returns.
  const int id = TConfirmDialogMessage::Subscribe([&](TObject*, TMessageBase& M) {
    auto& m = static_cast<TConfirmDialogMessage&>(M);
    asked = m.MessageText();
    m.SetAnswer(answer);
  });
  EditHungarianTypeLookup();
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Hungarian Type Prefixes should be defined like:")));
  EXPECT_EQ(TypeOf(QStringLiteral("nCount")), "(none)");  // declined: not reloaded
  answer = true;
  EditHungarianTypeLookup();
  EXPECT_EQ(TypeOf(QStringLiteral("nCount")), "Integer");
  TConfirmDialogMessage::Unsubscribe(id, true);
}

}  // namespace
}  // namespace kyx
