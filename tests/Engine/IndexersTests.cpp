/*
 * Checks how the header of a Pascal template file becomes the five texts of a
 * TIndexerImplementation, and how a TIndexerStore gathers such files from one folder. The header
 * tests write bytes into a temporary folder, load them with LoadIndexerImplementation and compare
 * the five texts in one go through TTexts. The store tests work on the folder that
 * IndexersDirectory names, so their fixture removes that folder before and after a test and
 * brackets the test with setting up and tearing down the source languages.
 */
#include "Engine/Indexers.h"

#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/KvPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <utility>

using namespace kyx;
using kyx::test::TempDir;

namespace {

// The defaulted arguments let a case name just the leading texts it cares about: {"", "g"} expects
// a getter of g and four empty texts, and {} expects five empty ones.
struct TTexts {
  TTexts(QString D = {}, QString G = {}, QString S = {}, QString C = {}, QString X = {})
      : Description(std::move(D)), Getter(std::move(G)), Setter(std::move(S)), Ctor(std::move(C)), Dtor(std::move(X)) {}
  QString Description, Getter, Setter, Ctor, Dtor;
  // Compares member by member. QString treats a null and an empty string as equal, so a text that
  // was not set matches "".
  bool operator==(const TTexts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails; without
// it the message would show raw bytes.
void PrintTo(const TTexts& T, std::ostream* Os) {
  *Os << "description '" << T.Description.toStdString() << "' getter '" << T.Getter.toStdString() << "' setter '"
      << T.Setter.toStdString() << "' ctor '" << T.Ctor.toStdString() << "' dtor '" << T.Dtor.toStdString() << "'";
}

// The order must match the constructor of TTexts. The five values have one type, so swapping two
// of them would still compile.
TTexts TextsOf(const TIndexerImplementation& I) {
  return {I.Description(), I.GetterCode(), I.SetterCode(), I.CtorCode(), I.DtorCode()};
}

QByteArray Utf8(const QString& S) { return S.toUtf8(); }

}  // namespace

// What a template's header sets.
TEST(IndexerImplementation, HeaderLines) {
  struct TCase {
    const char* Name;
    QString Text;
    TTexts Expected;
  };
  // In the setter case, the written text a;\Nb;\L\Nc\\d turns into two CR LF breaks and one
  // backslash: \N alone and the pair \L\N both give one break, and a doubled backslash gives a
  // single one. The description case has the same escapes and keeps them as they stand. For a key
  // given twice the later value wins, and a line that doesn't fit the tag pattern is passed over
  // without ending the header.
  const TCase cases[] = {
      {"all keys", QStringLiteral("//Kv#:description=Object list\n//Kv#:getter=Result := FItems[Index];\n"
                                  "//Kv#:setter=FItems[Index] := Value;\n//Kv#:ctor=FItems := TList.Create;\n"
                                  "//Kv#:dtor=FItems.Free;\nunit x;"),
       {"Object list", "Result := FItems[Index];", "FItems[Index] := Value;", "FItems := TList.Create;",
        "FItems.Free;"}},
      {"tag and key in any case", QStringLiteral("//KV#:DESCRIPTION=Upper\n//kv#:GetTer=g"), {"Upper", "g"}},
      {"further equal signs kept", QStringLiteral("//Kv#:getter=Result := A = B;"), {"", "Result := A = B;"}},
      {"escaped line breaks", QStringLiteral("//Kv#:setter=a;\\Nb;\\L\\Nc\\\\d"), {"", "", "a;\r\nb;\r\nc\\d"}},
      {"description as it stands", QStringLiteral("//Kv#:description=a\\Nb\\\\"), {"a\\Nb\\\\"}},
      {"empty value", QStringLiteral("//Kv#:getter=\n//Kv#:setter=s"), {"", "", "s"}},
      {"brace comment does not end the header",
       QStringLiteral("{ Template }\n(* more *)\n//Kv#:ctor=c { inside }\n//Kv#:dtor=d"), {"", "", "", "c { inside }", "d"}},
      {"a comment after code on the line", QStringLiteral("{ x } //Kv#:getter=g"), {"", "g"}},
      {"the first code token ends the header", QStringLiteral("//Kv#:getter=g\nunit X;\n//Kv#:setter=s"), {"", "g"}},
      {"a key given twice", QStringLiteral("//Kv#:getter=first\n//Kv#:getter=second"), {"", "second"}},
      {"ignored lines",
       QStringLiteral("// Kv#:getter=blank before the tag\n//Kv#getter=no colon\n//Kv#:getter\n//Kv#:other=x\n"
                      "//Kv#:getter =blank in the key\n{Kv#:getter=brace}\n//Kv#:setter=s"),
       {"", "", "s"}},
      {"starts with code", QStringLiteral("unit Indexed;\n//Kv#:getter=g"), {}},
      {"empty file", QString(), {}},
  };
  TempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one file name, so each one replaces the text of the case before it.
    const QString file = dir.Write(QStringLiteral("t.pas"), Utf8(c.Text));
    const auto item = LoadIndexerImplementation(file);
    EXPECT_EQ(TextsOf(*item), c.Expected);
    EXPECT_EQ(item->FileName(), file);
    // A file without a single header key, even the empty one, still counts as assigned. Being
    // unassigned is a state of its own and doesn't follow from empty texts.
    EXPECT_FALSE(item->Unassigned());
  }
}

TEST(IndexerImplementation, ByteOrderMarks) {
  TempDir dir;
  const QString header = QStringLiteral("//Kv#:description=Liste für Objekte");
  QByteArray utf16 = QByteArray("\xFF\xFE", 2);
  // Appends the UTF-16 units as they lie in memory, two bytes each. On a little-endian machine
  // that is the order which the mark FF FE announces.
  utf16.append(reinterpret_cast<const char*>(header.utf16()), header.size() * 2);
  const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + Utf8(header);
  for (const QByteArray& bytes : {utf8, utf16}) {
    const auto item = LoadIndexerImplementation(dir.Write(QStringLiteral("t.pas"), bytes));
    EXPECT_EQ(item->Description(), QStringLiteral("Liste für Objekte"));
  }
}

// Both a missing file and an undecodable one raise, so a caller such as the store has to catch
// this to leave a file out. The second text holds zero bytes, so its length of 6 is given
// explicitly; taken as a C string it would end after the mark.
TEST(IndexerImplementation, UnreadableFilesRaise) {
  TempDir dir;
  EXPECT_THROW(LoadIndexerImplementation(dir.File(QStringLiteral("missing.pas"))), Exception);
  // Big-endian UTF-16 is no encoding a template may have.
  EXPECT_THROW(LoadIndexerImplementation(dir.Write(QStringLiteral("be.pas"), QByteArray("\xFE\xFF\0/\0/", 6))), Exception);
}

TEST(IndexerImplementation, UnassignedAndAssign) {
  TIndexerImplementation source;
  source.SetCtorCode(QStringLiteral("c"));
  source.SetDescription(QStringLiteral("d"));
  source.SetDtorCode(QStringLiteral("x"));
  source.SetFileName(QStringLiteral("f.pas"));
  source.SetGetterCode(QStringLiteral("g"));
  source.SetSetterCode(QStringLiteral("s"));
  EXPECT_TRUE(source.HasCtorCode() && source.HasDtorCode() && source.HasGetter() && source.HasSetter());

  TIndexerImplementation copy;
  // Starts the copy as unassigned, so that the check further down shows Assign clearing the flag.
  copy.SetUnassigned(true);
  copy.Assign(&source);
  EXPECT_EQ(TextsOf(copy), TextsOf(source));
  EXPECT_EQ(copy.FileName(), QStringLiteral("f.pas"));
  EXPECT_FALSE(copy.Unassigned());

  // Assigning null is accepted and acts as a reset: the flag goes up, and the texts and the file
  // name are emptied.
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Unassigned());
  EXPECT_EQ(TextsOf(copy), TTexts());
  EXPECT_TRUE(copy.FileName().isEmpty());
  EXPECT_FALSE(copy.HasCtorCode() || copy.HasDtorCode() || copy.HasGetter() || copy.HasSetter());

  // An unassigned source leaves the target unassigned and empty.
  TIndexerImplementation target;
  // Fills the target first. Otherwise the empty texts expected after the next Assign would prove
  // nothing.
  target.Assign(&source);
  target.Assign(&copy);
  EXPECT_TRUE(target.Unassigned());
  EXPECT_EQ(TextsOf(target), TTexts());

  // Setting it back to False keeps the (empty) texts; setting True empties them.
  source.SetUnassigned(false);
  // The source was assigned all along, so setting the flag to false changed nothing and the getter
  // is still there.
  EXPECT_EQ(source.GetterCode(), QStringLiteral("g"));
  source.SetUnassigned(true);
  EXPECT_EQ(TextsOf(source), TTexts());
  EXPECT_TRUE(source.FileName().isEmpty());

  // A persistent object of another class can't be converted, and that raises instead of leaving
  // the target silently as it was.
  TPersistent other;
  EXPECT_THROW(target.Assign(&other), EConvertError);
}

namespace {

// The store reads the templates folder of the test run's private data folder.
class IndexerStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeSourceLanguages();
    Folder = TIndexerStore::IndexersDirectory();
    ASSERT_FALSE(Folder.isEmpty());
    QDir(Folder).removeRecursively();
  }
  void TearDown() override {
    QDir(Folder).removeRecursively();
    FinalizeSourceLanguages();
  }
  // Name may contain a sub-folder, as in sub/d.pas. The folder itself is gone after SetUp, so the
  // path is created before the file is opened.
  void Write(const QString& Name, const QByteArray& Bytes) {
    const QString path = Folder + "/" + Name;
    QDir().mkpath(ExtractFileDir(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
  }

  // Has no slash at its end; the tests put one in when they build a path.
  QString Folder;
};

}  // namespace

TEST_F(IndexerStoreTest, IndexersDirectory) {
  EXPECT_TRUE(Folder.endsWith(QStringLiteral("/Indexers")));
  EXPECT_TRUE(Folder.startsWith(GetCorvaneSharedDir(15)));
}

// Nothing is written here, and SetUp has removed the folder, so the store is built on a folder
// that doesn't exist. That is no error, but index 0 is then already out of range.
TEST_F(IndexerStoreTest, MissingFolderGivesAnEmptyStore) {
  const TIndexerStore store(PascalLanguage);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.Language(), PascalLanguage);
  EXPECT_THROW(store.Implementations(0), EListError);
}

TEST_F(IndexerStoreTest, LoadsThePasFilesOfTheFolderInNameOrder) {
  // Written before A.PAS, so the order expected below can't come from the order of creation. Of
  // the seven files just two are kept: the extension is matched without regard to case, and
  // sub-folders are not searched.
  Write(QStringLiteral("b.pas"), "//Kv#:description=B\n//Kv#:getter=Result := FB[Index];\nunit b;");
  Write(QStringLiteral("A.PAS"), "unit A;");
  Write(QStringLiteral("c.txt"), "//Kv#:description=not a template");
  Write(QStringLiteral("c.pas.bak"), "//Kv#:description=not a template");
  Write(QStringLiteral("sub/d.pas"), "//Kv#:description=in a sub-folder");
  Write(QStringLiteral("be.pas"), QByteArray("\xFE\xFF\0/\0/", 6));  // unreadable: left out
  Write(QStringLiteral("open.pas"), "{ never closed\n");  // cannot be tokenized: left out
  TIndexerStore store(PascalLanguage);
  QStringList names, descriptions;
  for (int i = 0; i < store.Count(); ++i) {
    names << ExtractFileName(store.Implementations(i)->FileName());
    descriptions << store.Implementations(i)->Description();
  }
  EXPECT_EQ(names, (QStringList{"A.PAS", "b.pas"}));
  // A.PAS has no header line, yet it is listed, with an empty description.
  EXPECT_EQ(descriptions, (QStringList{"", "B"}));
  EXPECT_EQ(store.Implementations(0)->FileName(), Folder + "/A.PAS");
  EXPECT_EQ(store.Implementations(1)->GetterCode(), QStringLiteral("Result := FB[Index];"));

  // Loading again starts from an empty list.
  QFile::remove(Folder + "/A.PAS");
  store.LoadImplementations();
  // Stops the test here if the count is wrong, as the next line reads index 0.
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Implementations(0)->Description(), QStringLiteral("B"));
}
