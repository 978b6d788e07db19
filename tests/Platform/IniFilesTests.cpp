// The ini file rewritten: the user's text is kept as it was, and only the keys written change.
#include "Platform/Rtl/IniFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kyx;

namespace {

// One edit of an ini file: Before is the file on disk, Change edits it through TMemIniFile, and
// After is the whole file expected, byte for byte. Notes, blank lines and spacing are therefore
// compared along with the keys.
struct TRewriteCase {
  const char* Name;
  QByteArray Before;
  // Only makes the edits; the loop below calls UpdateFile itself, also for the row that changes
  // nothing.
  std::function<void(TMemIniFile&)> Change;
  QByteArray After;
};

// A rules file as users keep them: notes before the first section, blank lines between groups,
// comments and their own spacing around "=".
const QByteArray RulesFile =
    "; Rules of the creational wizard.\r\n"
    "; Edit with care.\r\n"
    "\r\n"
    "[Rules]\r\n"
    "  Create = TList.Create\r\n"
    "\r\n"
    "; the streams\r\n"
    "Stream=TMemoryStream.Create\r\n"
    "\r\n"
    "[Empty]\r\n"
    "\r\n";

TEST(IniFileRewriteTest, TheUsersTextIsKeptAndOnlyTheKeysWrittenChange) {
  // The rows fix where new text goes. A new key follows the last pair of its section, before the
  // blank line, or comes right under the header of an empty section. A missing section goes to the
  // end with a blank line before it, so a file ending in "x=1" first gets its line end and then an
  // empty line. Deleting a key takes out its line alone, and the blank line and note after it
  // stay.
  const std::vector<TRewriteCase> cases = {
      {"nothing written", RulesFile, [](TMemIniFile&) {}, RulesFile},
      {"the same value written", RulesFile, [](TMemIniFile& F) { F.WriteString("Rules", "Create", "TList.Create"); },
       RulesFile},
      {"a value changed",
       RulesFile,
       [](TMemIniFile& F) { F.WriteString("Rules", "Stream", "TFileStream.Create"); },
       "; Rules of the creational wizard.\r\n; Edit with care.\r\n\r\n[Rules]\r\n  Create = TList.Create\r\n\r\n"
       "; the streams\r\nStream=TFileStream.Create\r\n\r\n[Empty]\r\n\r\n"},
      {"a key added to a section that has pairs",
       RulesFile,
       [](TMemIniFile& F) { F.WriteString("Rules", "Strings", "TStringList.Create"); },
       "; Rules of the creational wizard.\r\n; Edit with care.\r\n\r\n[Rules]\r\n  Create = TList.Create\r\n\r\n"
       "; the streams\r\nStream=TMemoryStream.Create\r\nStrings=TStringList.Create\r\n\r\n[Empty]\r\n\r\n"},
      {"a key added to an empty section",
       RulesFile,
       [](TMemIniFile& F) { F.WriteString("Empty", "A", "1"); },
       "; Rules of the creational wizard.\r\n; Edit with care.\r\n\r\n[Rules]\r\n  Create = TList.Create\r\n\r\n"
       "; the streams\r\nStream=TMemoryStream.Create\r\n\r\n[Empty]\r\nA=1\r\n\r\n"},
      {"a missing section added",
       RulesFile,
       [](TMemIniFile& F) { F.WriteString("New", "B", "2"); },
       RulesFile + "[New]\r\nB=2\r\n\r\n"},
      {"a missing section added after a file without a last blank line",
       "; only a note\r\n[A]\r\nx=1",
       [](TMemIniFile& F) { F.WriteString("New", "B", "2"); },
       "; only a note\r\n[A]\r\nx=1\r\n\r\n[New]\r\nB=2\r\n\r\n"},
      {"a file of notes only gets its first section",
       "; notes only\r\n\r\n",
       [](TMemIniFile& F) { F.WriteString("New", "B", "2"); },
       "; notes only\r\n\r\n[New]\r\nB=2\r\n\r\n"},
      {"a key deleted",
       RulesFile,
       [](TMemIniFile& F) { F.DeleteKey("Rules", "Create"); },
       "; Rules of the creational wizard.\r\n; Edit with care.\r\n\r\n[Rules]\r\n\r\n"
       "; the streams\r\nStream=TMemoryStream.Create\r\n\r\n[Empty]\r\n\r\n"},
      {"a new file is written as before",
       "",
       [](TMemIniFile& F) {
         F.WriteString("A", "x", "1");
         // The outer spaces belong to the value, so it is expected in quotes in the file.
         F.WriteString("B", "y", " padded ");
       },
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=\" padded \"\r\n\r\n"},
  };
  for (const TRewriteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh folder for each row, so no row sees the file of the one before.
    test::TempDir dir;
    const QString name = dir.Write(QStringLiteral("CreationalWizard.txt"), c.Before);
    {
      // The inner block destroys this object before the file is compared, so the check sees the
      // file as it is left behind for good.
      TMemIniFile file(name);
      c.Change(file);
      file.UpdateFile();
    }
    EXPECT_EQ(dir.Read(QStringLiteral("CreationalWizard.txt")), c.After);
    // What is read back is what was written.
    TMemIniFile again(name);
    // Picked by the row's name, so renaming that row must be done here too. The QByteArray makes
    // this a comparison of text, where two plain char pointers would be compared by address.
    if (QByteArray(c.Name) == "a value changed") {
      EXPECT_EQ(again.ReadString("Rules", "Stream", ""), "TFileStream.Create");
      // The line in the file is "  Create = TList.Create", so this also shows that the spaces
      // around the key and "=" are not part of what is read.
      EXPECT_EQ(again.ReadString("Rules", "Create", ""), "TList.Create");
    }
  }
}

}  // namespace
