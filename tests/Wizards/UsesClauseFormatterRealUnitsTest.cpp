// The uses-clause formatter on Free Pascal and Lazarus units, many with conditional blocks inside
// their interface uses clause. A unit either is refused with a message, or every unit entry (with
// its path and brace comments) and every directive survives, the directives keep their order, the
// clause stays well-formed with all conditions off and all on, and formatting the result again
// changes nothing.

#include "Wizards/Kyx.UsesClauseFormatter.h"

#include "Engine/Kyx.SimpleParser.Lexer.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <vector>

namespace kyx {
namespace {

enum class TOutcome { Formatted, Refused };

const struct {
  const char* Path;
  TOutcome Outcome;
} RealUnits[] = {
    {"/usr/share/fpcsrc/3.2.2/packages/fppkg/src/pkgglobals.pp", TOutcome::Formatted},
    {"/usr/share/fpcsrc/3.2.2/packages/fcl-passrc/src/pparser.pp", TOutcome::Formatted},
    {"/usr/share/fpcsrc/3.2.2/packages/pastojs/src/fppas2js.pp", TOutcome::Formatted},
    {"/usr/lib/lazarus/2.2.6/components/opengl/glgtkglxcontext.pas", TOutcome::Formatted},
    {"/usr/lib/lazarus/2.2.6/components/PascalScript/Source/uROPSServerLink.pas", TOutcome::Formatted},
    {"/usr/lib/lazarus/2.2.6/components/lazdebuggers/lazdebuggerfp/fpdebugdebuggerworkthreads.pas",
     TOutcome::Formatted},
    // "// LazUtils" and "// LCL" inside the clause.
    {"/usr/lib/lazarus/2.2.6/lcl/lclproc.pas", TOutcome::Refused},
    // The clause ends in blocks without an else: "SysUtils {$IFDEF VER130}, Windows {$ENDIF};".
    {"/usr/lib/lazarus/2.2.6/components/PascalScript/Source/uPSUtils.pas", TOutcome::Refused},
    {"/usr/lib/lazarus/2.2.6/components/PascalScript/Source/uPSRuntime.pas", TOutcome::Refused},
};

struct TClauseContent {
  QStringList Entries;     // sorted
  QStringList Directives;  // in order
};

class TCollector : public TUsesInfoVisitor {
public:
  TClauseContent Content;
  void VisitDirective(const QString& Value) override {
    if (!Value.isEmpty()) Content.Directives.append(Value);
  }
  void VisitUnitName(QString& UnitName, TClosingMode) override { Content.Entries.append(UnitName); }
};

TClauseContent ReadClause(const QString& Text) {
  TUsesInfoReader reader;
  reader.LoadSource(Text);
  TCollector collector;
  collector.VisitList(reader.IntfUses()->UsesList(), cmLast);
  collector.Content.Entries.sort();
  return collector.Content;
}

// The active tokens of the interface uses clause with every condition off (AllOn false) or on
// (each block's first branch), reduced to "N" per unit name, "," and ";": a well-formed clause
// reads "N,N,...,N;".
QString ActiveShape(const QString& Text, bool AllOn) {
  TmwPasLex lexer;
  lexer.SetOrigin(Text);
  if (lexer.IsSpace()) lexer.NextNoSpace();
  bool inUses = false;
  // Per open block: whether its enclosing text is active, and whether a branch was taken.
  std::vector<std::pair<bool, bool>> blocks;
  bool active = true;
  QString shape;
  bool lastWasName = false;
  for (; lexer.TokenID() != ptNull; lexer.NextNoSpace()) {
    const TptTokenKind id = lexer.TokenID();
    if (!inUses) {
      if (id == ptUses) inUses = true;
      continue;
    }
    switch (id) {
      case ptIfDirect:
      case ptIfDefDirect:
      case ptIfNDefDirect:
      case ptIfOptDirect:
        blocks.emplace_back(active, active && AllOn);
        active = active && AllOn;
        continue;
      case ptElseDirect:
      case ptElseIfDirect:
        if (!blocks.empty()) {
          active = blocks.back().first && !blocks.back().second;
          blocks.back().second = true;
        }
        continue;
      case ptEndIfDirect:
      case ptIfEndDirect:
        if (!blocks.empty()) {
          active = blocks.back().first;
          blocks.pop_back();
        }
        continue;
      default:
        break;
    }
    if (!active || id == ptBorComment || id == ptAnsiComment || id == ptSlashesComment || id == ptCRLFCo ||
        lexer.IsCompilerDirective())
      continue;
    if (id == ptIdentifier) {
      if (!lastWasName) shape += u'N';
      lastWasName = true;
      continue;
    }
    if (id == ptPoint) continue;  // inside a dotted name
    lastWasName = false;
    if (id == ptIn || id == ptStringConst) continue;
    shape += lexer.TokenView();
    if (id == ptSemiColon) break;
  }
  return shape;
}

QString FormatText(const QString& Text, QStringList* Lines) {
  TStringList source;
  source.SetText(Text);
  TStringList target;
  TUsesClauseFormatter formatter;
  formatter.SetMaxLineLength(60);
  formatter.SetGroupNames(QStringLiteral("Laz*;Fp*;<UnitScopeNames>;(Classes, SysUtils)"));
  formatter.SetUnitScopeNames(QStringLiteral("System;uPS"));
  formatter.Execute(source, target);
  Lines->clear();
  for (int i = 0; i < target.Count(); ++i) Lines->append(target.Strings(i));
  return QStringLiteral("unit temp;\ninterface\n") + Lines->join(u'\n') + QStringLiteral("\nimplementation\nend.\n");
}

TEST(UsesClauseFormatterRealUnitsTest, FormatsOrRefusesWithoutLosingAnything) {
  const QRegularExpression wellFormed(QStringLiteral("^N(,N)*;$"));
  int checked = 0;
  for (const auto& unit : RealUnits) {
    SCOPED_TRACE(unit.Path);
    QFile file(QString::fromUtf8(unit.Path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    ++checked;
    QStringList lines;
    QString formatted;
    try {
      formatted = FormatText(text, &lines);
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(unit.Outcome, TOutcome::Refused) << E.Message().toStdString();
      EXPECT_TRUE(lines.isEmpty());
      continue;
    }
    ASSERT_EQ(unit.Outcome, TOutcome::Formatted) << lines.join(u'\n').toStdString();
    ASSERT_FALSE(lines.isEmpty());
    const TClauseContent before = ReadClause(text);
    const TClauseContent after = ReadClause(formatted);
    EXPECT_EQ(after.Entries, before.Entries);
    EXPECT_EQ(after.Directives, before.Directives);
    EXPECT_FALSE(before.Directives.isEmpty());
    for (const bool allOn : {false, true}) {
      if (!wellFormed.match(ActiveShape(text, allOn)).hasMatch()) continue;
      EXPECT_TRUE(wellFormed.match(ActiveShape(formatted, allOn)).hasMatch())
          << (allOn ? "all on: " : "all off: ") << ActiveShape(formatted, allOn).toStdString() << "\n"
          << lines.join(u'\n').toStdString();
    }
    for (const QString& line : lines) EXPECT_LE(line.size(), 60) << line.toStdString();
    QStringList again;
    FormatText(formatted, &again);
    EXPECT_EQ(again, lines);
  }
  if (checked == 0) GTEST_SKIP() << "the Free Pascal and Lazarus sources are not installed";
}

}  // namespace
}  // namespace kyx
