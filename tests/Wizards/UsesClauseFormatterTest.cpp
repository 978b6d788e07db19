// The uses-clause formatter without a host: clause text and settings in, clause lines out.

#include "Wizards/Kyx.UsesClauseFormatter.h"

#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace kyx {
namespace {

// The lines of the pseudo unit the module editor hands to the formatter.
TStringList* PseudoUnit(TStringList& Code, const QStringList& Clause) {
  // The frame makes the bare clause the interface uses clause of a complete unit. Lines are
  // appended without clearing Code, so a caller passes a fresh list for each clause. The returned
  // pointer is the caller's own list, handed back so that the call can stand inside an Execute
  // call.
  Code.Add(QStringLiteral("unit temp;"));
  Code.Add(QStringLiteral("interface"));
  for (const QString& line : Clause) Code.Add(line);
  Code.Add(QStringLiteral("implementation"));
  Code.Add(QStringLiteral("end."));
  return &Code;
}

// Copies the target by index into a list that EXPECT_EQ can compare and print; an empty target
// gives an empty list.
QStringList Lines(const TStrings& Target) {
  QStringList lines;
  for (int i = 0; i < Target.Count(); ++i) lines.append(Target.Strings(i));
  return lines;
}

// Each call makes its own formatter, so the settings of one case cannot reach the next. Configure
// runs before Execute, and an empty function leaves the defaults in place. A refusal is not caught
// here and reaches the calling test as an exception.
QStringList Format(const QStringList& Clause, const std::function<void(TUsesClauseFormatter&)>& Configure) {
  TUsesClauseFormatter formatter;
  if (Configure) Configure(formatter);
  TStringList code;
  TStringList target;
  formatter.Execute(*PseudoUnit(code, Clause), target);
  return Lines(target);
}

// One row of the golden table: the clause lines without the unit frame, the settings to apply, and
// the exact lines that must come out, indentation included.
struct TFormatCase {
  const char* Name;
  QStringList Clause;
  std::function<void(TUsesClauseFormatter&)> Configure;
  QStringList Expected;
};

// Relies on compressed output being the formatter's default, since it sets only the limit and the
// groups. The arguments are captured by copy because the returned function runs after this call
// has ended.
auto Packed(int MaxLineLength, const QString& GroupNames = {}) {
  return [=](TUsesClauseFormatter& F) {
    F.SetMaxLineLength(MaxLineLength);
    F.SetGroupNames(GroupNames);
  };
}

// Writes one unit per line, so no line length is set.
auto Flat(const QString& GroupNames = {}) {
  return [=](TUsesClauseFormatter& F) {
    F.SetCompressed(false);
    F.SetGroupNames(GroupNames);
  };
}

// Shared by the flat and the packed group row. System.SysUtils stands before System.Classes here
// and in both results: groups are put in order, but units within a group keep the order of the
// clause.
const QStringList VclClause = {QStringLiteral("uses Vcl.Forms, System.SysUtils, Winapi.Windows, System.Classes, Foo;")};

TEST(UsesClauseFormatterTest, GoldenTable) {
  // The limit counts the indentation and the closing comma or semicolon. "  Aaaa, Bbbb, Ccccc;" is
  // 2 + 5 + 1 + 5 + 1 + 6 = 20 characters and just fits a limit of 20; with Cccccc it would be 21,
  // so the last name moves down. A name is not split: "  VeryLongUnitName," takes 19 characters
  // under a limit of 10 and stands alone.
  const TFormatCase cases[] = {
      {"empty list gives no lines", {"uses ;"}, Packed(80), {}},
      {"packed lines fill up to the limit", {"uses Aaaa, Bbbb, Cccc, Dddd;"}, Packed(20),
       {"uses", "  Aaaa, Bbbb, Cccc,", "  Dddd;"}},
      {"a line of exactly the limit stays one line", {"uses Aaaa, Bbbb, Ccccc;"}, Packed(20),
       {"uses", "  Aaaa, Bbbb, Ccccc;"}},
      {"one character over the limit wraps", {"uses Aaaa, Bbbb, Cccccc;"}, Packed(20),
       {"uses", "  Aaaa, Bbbb,", "  Cccccc;"}},
      {"a longer single name gets its own line", {"uses A, VeryLongUnitName, B;"}, Packed(10),
       {"uses", "  A,", "  VeryLongUnitName,", "  B;"}},
      {"flat writes one unit per line", {"uses", "  A, B,", "  C;"}, Flat(), {"uses", "  A,", "  B,", "  C;"}},
      {"groups order the units", VclClause, Flat("System;Vcl"),
       {"uses", "  System.SysUtils,", "  System.Classes,", "  Vcl.Forms,", "  Winapi.Windows,", "  Foo;"}},
      {"packed, each group starts a line; ungrouped units share one", VclClause, Packed(80, "System;Vcl"),
       {"uses", "  System.SysUtils, System.Classes,", "  Vcl.Forms,", "  Winapi.Windows, Foo;"}},
      {"the longer entry wins over the earlier one",
       {"uses System.Generics.Collections, Zed, System.Classes;"}, Flat("System;System.Generics"),
       {"uses", "  System.Classes,", "  System.Generics.Collections,", "  Zed;"}},
      {"an inline list splits at commas and blanks", {"uses Beta, Alpha, Zeta;"}, Flat("(Zeta, Alpha)"),
       {"uses", "  Alpha,", "  Zeta,", "  Beta;"}},
      {"a named list and a mask",
       {"uses Vcl.Forms, Classes, Other, SysUtils;"},
       [](TUsesClauseFormatter& F) {
         // The named list must be in Groups for "@Base" to refer to it. Classes and SysUtils come
         // first through that list, Vcl.Forms follows through the mask, and Other, which matches
         // neither, goes last.
         F.SetCompressed(false);
         F.Groups().append(QStringLiteral("Base=Classes,SysUtils"));
         F.SetGroupNames(QStringLiteral("@Base;Vcl.*"));
       },
       {"uses", "  Classes,", "  SysUtils,", "  Vcl.Forms,", "  Other;"}},
      {"an alias and its target are written once", {"uses Windows, Classes, Winapi.Windows;"},
       [](TUsesClauseFormatter& F) {
         // Each pair reads alias=target. Windows becomes Winapi.Windows and then equals the third
         // entry, so one of the two is dropped and the name stays at the first place: three
         // entries give two lines.
         F.SetCompressed(false);
         F.SetUnitAliases(QStringLiteral("WinTypes=Winapi.Windows;Windows=Winapi.Windows"));
       },
       {"uses", "  Winapi.Windows,", "  Classes;"}},
      {"a project module is not aliased", {"uses Windows;"},
       [](TUsesClauseFormatter& F) {
         // The alias would turn Windows into Winapi.Windows, but the module list holds the name.
         // It is spelled "windows" there, so the lookup ignores case, and the output keeps the
         // spelling of the clause.
         F.SetUnitAliases(QStringLiteral("Windows=Winapi.Windows"));
         F.SetModuleUnits({QStringLiteral("windows")});
       },
       {"uses", "  Windows;"}},
      {"a clause ending in a conditional block ends with ; in every branch, flat",
       {"uses", "  A,", "  {$IFDEF X}", "  B;", "  {$ELSE}", "  C, D;", "  {$ENDIF}"}, Flat(),
       {"uses", "  A,", "  {$IFDEF X}", "  B;", "  {$ELSE}", "  C,", "  D;", "  {$ENDIF}"}},
      {"a clause ending in a conditional block ends with ; in every branch, packed",
       {"uses", "  A,", "  {$IFDEF X}", "  B;", "  {$ELSE}", "  C, D;", "  {$ENDIF}"}, Packed(80),
       {"uses", "  A,", "  {$IFDEF X}", "  B;", "  {$ELSE}", "  C, D;", "  {$ENDIF}"}},
      {"a unit never crosses a conditional block",
       {"uses Zed, System.A, {$IFDEF X} Yak, System.B, {$ENDIF} System.C, Foo;"}, Flat("System"),
       {"uses", "  System.A,", "  Zed,", "  {$IFDEF X}", "  System.B,", "  Yak,", "  {$ENDIF}", "  System.C,",
        "  Foo;"}},
      {"paths and brace comments stay with their unit",
       {"uses Zed in 'z\\zed.pas' {Form1}, Alpha {needed}, System.X;"}, Flat("System"),
       {"uses", "  System.X,", "  Zed in 'z\\zed.pas' {Form1},", "  Alpha {needed};"}},
      {"a dotted name broken across lines is one name", {"uses System.", "  SysUtils, Vcl", "  .Forms, A;"}, Flat(),
       {"uses", "  System.SysUtils,", "  Vcl.Forms,", "  A;"}},
      {"a dotted name broken across lines is one name, packed", {"uses Zed, System.", "  SysUtils;"}, Packed(80),
       {"uses", "  Zed, System.SysUtils;"}},
      {"without aliases or scope names duplicates stay", {"uses A, B, A;"}, Flat(),
       {"uses", "  A,", "  B,", "  A;"}},
      {"comments above uses do not count", {"// the units", "(* more *)", "uses A;"}, Packed(80),
       {"uses", "  A;"}},
  };
  for (const TFormatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Order counts in this comparison. In the row with {$IFDEF X}, the parts before, inside and
    // after the block are grouped separately: System.A moves ahead of Zed and System.B ahead of
    // Yak, but System.C stays behind {$ENDIF}, since moving it across would change when it is
    // used.
    EXPECT_EQ(Format(c.Clause, c.Configure), c.Expected);
  }
}

// A refusal has two halves here: the exact message, and a target that has received no line. The
// trailing-block cases are refused because the formatter writes a comma before such a block and a
// semicolon at the end of each branch. With X undefined, A would be left with a comma and no unit
// after it.
TEST(UsesClauseFormatterTest, RefusesClausesItWouldDamage) {
  const struct {
    const char* Name;
    QStringList Clause;
    const char* Message;
  } cases[] = {
      {"a slashes comment", {"uses", "  Windows, // needed for X", "  Classes;"},
       "Uses clause holds comments or directives that formatting would remove"},
      {"a parenthesis comment", {"uses Windows (* x *), Classes;"},
       "Uses clause holds comments or directives that formatting would remove"},
      {"a resource directive", {"uses Windows, {$R *.res} Classes;"},
       "Uses clause holds comments or directives that formatting would remove"},
      {"a trailing block without else", {"uses A {$IFDEF X}, B{$ENDIF};"},
       "Uses clause ends in a conditional block that may hold no unit; formatting would break it"},
      {"a trailing block whose else holds no unit", {"uses A, {$IFDEF X} B; {$ELSE} {$ENDIF}"},
       "Uses clause ends in a conditional block that may hold no unit; formatting would break it"},
      {"a duplicate with a path of its own", {"uses A, B, A in 'a.pas';"},
       "Uses clause names A twice with different paths or comments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUsesClauseFormatter formatter;
    // No clause here names Q, so nothing is renamed. The alias is needed for the last case: as the
    // golden table shows, duplicates simply stay when neither aliases nor scope names are set.
    formatter.SetUnitAliases(QStringLiteral("Q=R"));
    TStringList code;
    // Declared outside the try block so that its count can still be checked after the exception.
    TStringList target;
    try {
      formatter.Execute(*PseudoUnit(code, c.Clause), target);
      ADD_FAILURE() << "formatted: " << Lines(target).join(u'|').toStdString();
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(c.Message));
    }
    EXPECT_EQ(target.Count(), 0);
  }
}

// A question mark stands for exactly one character, so "Sys?em" takes System but not Sysem, while
// a star also matches nothing at all. Sets accept ranges and a leading exclamation mark for
// negation. The backslash is an ordinary character: the mask Win\* matches Win\x.
TEST(UsesClauseFormatterTest, MasksMatchWithoutRegardToCase) {
  const struct {
    const char* Mask;
    const char* Name;
    bool Matches;
  } cases[] = {
      {"Vcl.*", "Vcl.Forms", true},   {"vcl.*", "VCL.Forms", true},  {"Vcl.*", "Vclx.Forms", false},
      {"*.Forms", "Vcl.Forms", true}, {"Sys?em", "System", true},    {"Sys?em", "Sysem", false},
      {"[a-c]*", "Beta", true},       {"[a-c]*", "Delta", false},    {"[!a-c]*", "Delta", true},
      {"[xy]z", "Yz", true},          {"*", "", true},               {"A*B*C", "AxxByyC", true},
      {"A*B*C", "AxxByy", false},     {"Win\\*", "Win\\x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Mask) + " ~ " + c.Name);
    EXPECT_EQ(MatchesNameMask(QString::fromUtf8(c.Mask), QString::fromUtf8(c.Name)), c.Matches);
  }
}

TEST(UsesClauseFormatterTest, BestGroupAndScopeRemoval) {
  TUsesClauseFormatter formatter;
  formatter.SetUnitScopeNames(QStringLiteral("System;System.Win;Vcl"));
  formatter.SetGroupNames(QStringLiteral("Data;<UnitScopeNames>;(Vcl.Forms);Web"));
  // "<UnitScopeNames>" replaces what was found before it, even by nothing; a longer entry
  // after it replaces it in turn.
  EXPECT_EQ(formatter.FindBestGroup(QStringLiteral("Data.DB")), QString());
  EXPECT_EQ(formatter.FindBestGroup(QStringLiteral("Web.HTTP")), QStringLiteral("Web"));
  // Both System and System.Win fit this name, and the longer one wins although it comes later in
  // the list.
  EXPECT_EQ(formatter.FindBestGroup(QStringLiteral("System.Win.Registry")), QStringLiteral("System.Win"));
  // The scope names first give Vcl; the inline list after them is the longer match and replaces
  // it. The result is the entry as written, parentheses included.
  EXPECT_EQ(formatter.FindBestGroup(QStringLiteral("Vcl.Forms")), QStringLiteral("(Vcl.Forms)"));
  EXPECT_EQ(formatter.FindBestGroup(QStringLiteral("Vcl.Graphics")), QStringLiteral("Vcl"));
  EXPECT_EQ(formatter.FindBestGroup(QStringLiteral("Winapi.Windows")), QString());
  QStringList names = {QStringLiteral("System.Win.Registry"), QStringLiteral("vcl.Forms"),
                       QStringLiteral("Winapi.Windows"), QStringLiteral("System")};
  // Works on the list in place and takes off the longest scope that fits, so System.Win.Registry
  // becomes Registry and not Win.Registry. Case is ignored, as vcl.Forms shows. Winapi is not
  // among the scopes and stays, and so does a name that is nothing but a scope, like System.
  formatter.RemoveUnitScopeNames(names);
  EXPECT_EQ(names, (QStringList{"Registry", "Forms", "Winapi.Windows", "System"}));
}

TEST(UsesClauseFormatterTest, ScopeCompletionTakesTheFoundSpellings) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Only .pas and .dcu files count as units, whatever the case of the extension, so Vcl.Menus.txt
  // must not be found.
  for (const char* name : {"System.SysUtils.pas", "Vcl.Forms.dcu", "VCL.Dialogs.PAS", "Vcl.Menus.txt"}) {
    QFile file(QDir(folder.path()).filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // A folder with the name of a unit file; it must not count as a unit either.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Vcl.Grids.pas")));
  TUsesClauseFormatter formatter;
  formatter.SetCompressed(false);
  formatter.SetModuleUnits({QStringLiteral("Forms")});
  formatter.SetUnitScopeNames(QStringLiteral("System;Vcl"));
  // A Windows-style search path with an entry that does not exist.
  formatter.SetSearchPath(QStringLiteral("C:\\missing;") + QString(folder.path()).replace(u'/', u'\\'));
  EXPECT_EQ(formatter.FoundUnits(), (QStringList{"System.SysUtils", "VCL.Dialogs", "Vcl.Forms"}));
  TStringList code;
  TStringList target;
  // SysUtils is completed to System.SysUtils, which makes the last entry a duplicate, so six
  // entries give five lines. Dialogs takes the spelling VCL from the file name. Forms is a project
  // module and stays short; Menus and Grids stay because no unit file was found for them.
  formatter.Execute(*PseudoUnit(code, {"uses SysUtils, Forms, Dialogs, Menus, Grids, System.SysUtils;"}), target);
  EXPECT_EQ(Lines(target), (QStringList{"uses", "  System.SysUtils,", "  Forms,", "  VCL.Dialogs,", "  Menus,",
                                        "  Grids;"}));
  // These pairs run the other way from SetUnitAliases: the full name stands left and the short one
  // right. Forms is missing because the project module hides Vcl.Forms.
  EXPECT_EQ(formatter.ScopeAliases(), QStringLiteral("System.SysUtils=SysUtils;VCL.Dialogs=Dialogs"));

  // Without the project module, Forms is completed too.
  formatter.SetModuleUnits({});
  // A fresh code list is needed because PseudoUnit appends. The target is reused on purpose of the
  // comparison below, which holds only if Execute replaces its earlier lines.
  TStringList other;
  formatter.Execute(*PseudoUnit(other, {"uses Forms;"}), target);
  EXPECT_EQ(Lines(target), (QStringList{"uses", "  Vcl.Forms;"}));
}

}  // namespace
}  // namespace kyx
