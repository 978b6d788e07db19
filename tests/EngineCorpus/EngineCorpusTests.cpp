// The identifier search and the directory scanner over the Free Pascal sources.
#include "Engine/DirectoryScanner.h"
#include "Engine/IdentifierSearchMatches.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

using namespace kyx;
namespace fs = std::filesystem;

namespace {

const char* const FpcSource = "/usr/share/fpcsrc";
// A subfolder of the tree above. The identifier search runs over this part only, the directory
// scanner over the whole tree.
const char* const FpcRtl = "/usr/share/fpcsrc/3.2.2/rtl";

// Feeds the search from memory: the source text is whatever the test put into Text, so the search
// and the expected tokens work on the same string.
class TFileTextMatches : public TIdentifierSearchMatches {
public:
  QString Text;

protected:
  QString LoadFileSource() override { return Text; }
};

struct TToken {
  int Start;  // zero-based column
  QString Text;
};

// The identifier and number tokens of Code by zero-based line, read as the search reads them.
std::map<int, std::vector<TToken>> SearchTokens(TSourceLanguageKind Language, const QString& Code) {
  std::map<int, std::vector<TToken>> result;
  const auto tokenizer = CreateIdentifierSearchTokenizer(Language, Code);
  for (TTokenKind k = tokenizer->ReadToken(); k != tkNone; k = tokenizer->ReadToken())
    if (k == tkIdent || k == tkNumber) result[tokenizer->LineNr() - 1].push_back({tokenizer->TokenStartPos() - 1, tokenizer->Token()});
  return result;
}

std::vector<QString> RegularFiles(const char* Root) {
  std::vector<QString> files;
  for (const auto& entry : fs::recursive_directory_iterator(Root))
    if (entry.is_regular_file()) files.push_back(QFile::decodeName(entry.path().c_str()));
  // Directory iteration has no fixed order; sorting makes runs go through the files in the same
  // sequence.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Every file of the run-time library searched for a word it holds, in both languages and all
// modes: no failure, every column on a token the comparer accepts, and every accepted token
// found.
TEST(IdentifierSearchCorpus, EveryColumnIsAnAcceptedToken) {
  ASSERT_TRUE(fs::is_directory(FpcRtl)) << "install fpc-source-3.2.2 (scripts/install-deps.sh)";
  const std::vector<QString> files = RegularFiles(FpcRtl);
  // Keeps the test from passing over a folder that exists but holds next to nothing.
  ASSERT_GT(files.size(), 1000u);
  int searches = 0;
  for (const QString& file : files) {
    QString code;
    ASSERT_NO_THROW(code = LoadStringFromFile(file)) << file.toStdString();
    for (TSourceLanguageKind language : {lanPascal, lanUndefined}) {
      // Read anew for each language, since the tokens, and with them the chosen word, may differ.
      const auto tokens = SearchTokens(language, code);
      // The word: the file's middle token.
      std::vector<const TToken*> all;
      // The map is ordered by line, so the pointers follow the order of the file. They point into
      // tokens, which must not change while they are in use.
      for (const auto& [line, lineTokens] : tokens)
        for (const TToken& t : lineTokens) all.push_back(&t);
      if (all.empty()) continue;
      const QString word = all[all.size() / 2]->Text;
      for (TIdentifierMatchMode mode : {iimExact, iimStartsWidth, iimContains, iimEndsWith}) {
        for (bool caseSensitive : {false, true}) {
          SCOPED_TRACE(QStringLiteral("%1 language %2 mode %3 case %4 word %5")
                           .arg(file).arg(int(language)).arg(int(mode)).arg(caseSensitive).arg(word).toStdString());
          ++searches;
          TFileTextMatches matches;
          // Text and settings are complete before Count is called, the first call that asks for a
          // result.
          matches.Text = code;
          matches.SetLanguage(language);
          matches.SetMatchMode(mode);
          matches.SetCaseSensitive(caseSensitive);
          matches.SetSearchText(word);
          int lines = 0;
          ASSERT_NO_THROW(lines = matches.Count());
          const TIdentifierSearchComparer comparer(word, mode, caseSensitive);
          // Counts what the comparer accepts among all tokens, without using the search. This is
          // the number of columns the search has to report.
          int accepted = 0;
          for (const auto& [line, lineTokens] : tokens)
            for (const TToken& t : lineTokens) {
              int offset = 0;
              if (comparer.IsMatch(t.Text, offset)) ++accepted;
            }
          int columns = 0;
          for (int i = 0; i < lines; ++i) {
            const TIdentifierSearchMatch* m = matches.Items(i);
            const auto lineTokens = tokens.find(m->LineNumber());
            // Has to be fatal, because the iterator is dereferenced below.
            ASSERT_NE(lineTokens, tokens.end()) << "line " << m->LineNumber();
            for (int c = 0; c < m->ColumnCount(); ++c) {
              ++columns;
              const int column = m->Columns(c);
              // A column marks where the match begins and not where the token does. For "Ln" in a
              // token WriteLn that starts at 4, the offset is 5 and the column has to be 9.
              const bool onToken = std::any_of(lineTokens->second.begin(), lineTokens->second.end(), [&](const TToken& t) {
                int offset = 0;
                return t.Start <= column && comparer.IsMatch(t.Text, offset) && t.Start + offset == column;
              });
              EXPECT_TRUE(onToken) << "line " << m->LineNumber() << " column " << column;
            }
          }
          // The check above only judges columns that were reported. Comparing the totals also
          // catches an accepted token the search left out.
          EXPECT_EQ(columns, accepted);
          // The word was taken from these very tokens, so at least its own token has to match in
          // each mode.
          EXPECT_GT(accepted, 0);
        }
      }
    }
  }
  // Four modes times two case settings make 8 searches, for each of two languages and at least a
  // thousand files. Files without tokens are skipped and add nothing, so this bound also notices
  // if too many fall away.
  EXPECT_GT(searches, 8 * 2 * 1000);
}

// The scanner finds exactly the ".pas" files (any case) outside dot-folders that an
// independent listing finds, each once.
TEST(DirectoryScannerCorpus, FindsEveryPasFile) {
  ASSERT_TRUE(fs::is_directory(FpcSource)) << "install fpc-source-3.2.2 (scripts/install-deps.sh)";
  std::vector<QString> expected;
  // The iterator is kept by hand because only it can stop the descent into a folder.
  for (auto it = fs::recursive_directory_iterator(FpcSource); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    const QString name = QFile::decodeName(path.filename().c_str());
    if (it->is_directory()) {
      // Leaves out everything below a dot-folder, not just the files directly in it.
      if (name.startsWith(u'.')) it.disable_recursion_pending();
      continue;
    }
    // The extension is lower-cased before the comparison, so a file ending in .PAS is expected as
    // well.
    if (it->is_regular_file() && LowerCase(ExtractFileExt(name)) == u".pas")
      expected.push_back(QFile::decodeName(path.c_str()));
  }
  ASSERT_GT(expected.size(), 2000u);

  std::vector<QString> found;
  TDirectoryScanner scanner;
  scanner.SetExtFilter(QStringLiteral(".pas"));
  scanner.OnEmitFile = [&found](const QString& Path, int Attr, bool&) {
    // The callback must be given files only, never a folder whose name happens to end in .pas.
    EXPECT_EQ(Attr & faDirectory, 0);
    found.push_back(Path);
  };
  scanner.ScanDirectory(QString::fromLatin1(FpcSource));
  // A set drops repeats, so its size equals that of the list only if no path came twice.
  EXPECT_EQ(std::set<QString>(found.begin(), found.end()).size(), found.size()) << "a file reported twice";
  // The listing and the scanner may walk the tree in different orders, so both lists are sorted
  // before they are compared.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}
