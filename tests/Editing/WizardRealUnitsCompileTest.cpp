// The try-finally wizard, the resource-string wizard and Format Uses Clause on units of the Free
// Pascal and Lazarus sources that hold include files and conditional blocks, judged by the
// compiler: each result still compiles, or the command refuses and the text stays as it was.
#include "support/FpcCompile.h"
#include "Editing/PascalEditors.h"
#include "Editing/RealCodeFixture.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ResStrUtils.h"
#include "Wizards/Kyx.UsesClauseFormatter.h"
#include "Wizards/ResStrWizards.h"
#include "Wizards/TryFinallyWizards.h"
#include "World/Kyx.Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace kyx::test {
namespace wizard_real_units {

const QString FpcBase = QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/fcl-base/src");
const QString LazUtils = QStringLiteral("/usr/lib/lazarus/2.2.6/components/lazutils");

struct TRealUnit {
  QString Path;
  QStringList Args;  // the folders of its include files and units
};

const TRealUnit RealUnits[] = {
    // Include files for the platform parts, {$ifdef} blocks in the uses clauses.
    {FpcBase + QStringLiteral("/eventlog.pp"), {QStringLiteral("-Fi") + FpcBase, QStringLiteral("-Fi") + FpcBase + QStringLiteral("/unix")}},
    {FpcBase + QStringLiteral("/inifiles.pp"), {QStringLiteral("-Fi") + FpcBase}},
    {FpcBase + QStringLiteral("/custapp.pp"), {QStringLiteral("-Fi") + FpcBase, QStringLiteral("-Fi") + FpcBase + QStringLiteral("/unix")}},
    {FpcBase + QStringLiteral("/fpexprpars.pp"), {QStringLiteral("-Fi") + FpcBase}},
    {QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/fcl-process/src/process.pp"),
     {QStringLiteral("-Fi/usr/share/fpcsrc/3.2.2/packages/fcl-process/src"),
      QStringLiteral("-Fi/usr/share/fpcsrc/3.2.2/packages/fcl-process/src/unix")}},
    {LazUtils + QStringLiteral("/lazfileutils.pas"), {QStringLiteral("-Fi") + LazUtils, QStringLiteral("-Fu") + LazUtils}},
    {LazUtils + QStringLiteral("/lazutf8.pas"), {QStringLiteral("-Fi") + LazUtils, QStringLiteral("-Fu") + LazUtils}},
    {LazUtils + QStringLiteral("/fileutil.pas"), {QStringLiteral("-Fi") + LazUtils, QStringLiteral("-Fu") + LazUtils}},
};

class WizardRealUnitsCompileTest : public RealCodeFixture {
protected:
  WizardRealUnitsCompileTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}
  void SetUp() override {
    RealCodeFixture::SetUp();
    if (!FpcAvailable()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: the results cannot be compiled";
    InitializeTryFinallyWizards();
    InitializeResStrUtils();
    InitializeResStrWizards();
    InitializeUsesClauseFormatter();
  }
  void TearDown() override {
    FinalizeUsesClauseFormatter();
    ResStrScopeDialogProc = AcceptResStrScope;
    FinalizeResStrWizards();
    FinalizeResStrUtils();
    FinalizeTryFinallyWizards();
    RealCodeFixture::TearDown();
  }

  static QStringList ReadUnit(const QString& Path) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
      lines << (line.endsWith(u'\r') ? line.chopped(1) : line);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  // Links the unit afresh; False when it is not installed or does not compile as it stands.
  bool LinkUnit(const TRealUnit& Unit) {
    FOriginal = ReadUnit(Unit.Path);
    if (FOriginal.isEmpty()) return false;
    FFile = QFileInfo(Unit.Path).fileName();
    FArgs = QStringList{QStringLiteral("-Mobjfpc")} + Unit.Args;
    FPath = Unit.Path;
    LinkText(FOriginal, FPath);
    return true;
  }
  void Relink() { LinkText(FOriginal, FPath); }

  ::testing::AssertionResult Compiles() const {
    const TFpcResult r = FpcCompile(Lines(), FFile, {}, FArgs);
    if (r.Compiled) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.Output.toStdString();
  }

  // Runs Command on the linked unit: it either refuses, leaving the text as it was, or leaves a
  // unit that compiles. Counts the commands that changed the text.
  void ExpectCompilesOrRefuses(const std::function<void()>& Command) {
    const QStringList before = Lines();
    QString refusal;
    try {
      Command();
    } catch (const EKvToolsException& E) {
      refusal = E.Message();
    } catch (const EAbort&) {
      refusal = QStringLiteral("(cancelled)");
    }
    if (!refusal.isEmpty()) {
      EXPECT_EQ(Lines(), before) << "refused with \"" << refusal.toStdString() << "\" but changed the text";
      ++FRefused;
      return;
    }
    if (Lines() == before) return;
    ++FChanged;
    EXPECT_TRUE(Compiles());
  }

  TempDir FDir;
  QStringList FOriginal;
  QString FFile;
  QString FPath;
  QStringList FArgs;
  int FChanged = 0;
  int FRefused = 0;

private:
  ScopedEnv FHome;
  ScopedEnv FData;
};

// The 0-based lines of statements that a try-finally may wrap: each below a line that
// constructs an object or allocates memory, at most Count of them.
QList<int> TryFinallySites(const QStringList& Text, int Count) {
  static const QRegularExpression above(
      QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*\\s*:=\\s*T[A-Za-z0-9_]+\\.Create\\b|GetMem\\s*\\()"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression statement(
      QStringLiteral("^\\s*(?!(end|else|until|try|finally|except|begin)\\b)[A-Za-z_].*;\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  QList<int> sites;
  for (int i = 0; i + 1 < Text.size() && sites.size() < Count; ++i)
    if (above.match(Text[i]).hasMatch() && statement.match(Text[i + 1]).hasMatch()) sites << i + 1;
  return sites;
}

// The literals given to constructors, as in exceptions ("raise E.Create('...')",
// "CreateFmt('...', [...])"): the line and the literal's column.
QList<QPair<int, int>> RaisedLiterals(const QStringList& Text, int Count) {
  static const QRegularExpression raised(QStringLiteral("\\bCreate(Fmt)?\\s*\\(\\s*('[^']{4,}')\\s*[,)]"),
                                         QRegularExpression::CaseInsensitiveOption);
  QList<QPair<int, int>> literals;
  for (int i = 0; i < Text.size() && literals.size() < Count; ++i) {
    const QRegularExpressionMatch m = raised.match(Text[i]);
    if (m.hasMatch()) literals << qMakePair(i, static_cast<int>(m.capturedStart(2)));
  }
  return literals;
}

TEST_F(WizardRealUnitsCompileTest, EachWizardLeavesAUnitThatCompilesOrRefuses) {
  int units = 0;
  for (const TRealUnit& unit : RealUnits) {
    SCOPED_TRACE(unit.Path.toStdString());
    if (!LinkUnit(unit)) continue;
    if (!Compiles()) {
      ADD_FAILURE() << "does not compile as it stands";
      continue;
    }
    ++units;

    // Try-finally below constructions and allocations.
    for (const int line : TryFinallySites(FOriginal, 3)) {
      SCOPED_TRACE("try-finally at line " + std::to_string(line + 1));
      Relink();
      CurrentLink()->EditorInterface()->SetSelRect(TRect{0, line, 0, line + 1});
      ExpectCompilesOrRefuses([&] { CurrentLink()->Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard")); });
    }

    // A raised literal becomes a resource string of the interface or the implementation.
    for (const auto& [line, column] : RaisedLiterals(FOriginal, 2))
      for (const TIdentifierScope scope : {risModuleImplementation, risModuleInterface}) {
        SCOPED_TRACE("resource string at line " + std::to_string(line + 1) + (scope == risModuleInterface ? " (interface)" : ""));
        Relink();
        ResStrScopeDialogProc = [scope](TResStrScopeData& Data) {
          Data.Scope = scope;
          return true;
        };
        CurrentLink()->EditorInterface()->SetCursor(line, column + 1);
        ExpectCompilesOrRefuses([&] { CurrentLink()->Editor()->RunWizard(CurTokenResStrWizardName); });
      }

    // Every literal the module wizard lists becomes a resource string of the implementation.
    {
      SCOPED_TRACE("module wizard");
      Relink();
      ExpectCompilesOrRefuses([&] { CurrentLink()->Editor()->RunWizard(ModuleResStrWizardName); });
    }

    // Each uses clause formatted, then formatted again without a change.
    for (int line = 0; line < FOriginal.size(); ++line) {
      if (!FOriginal[line].trimmed().startsWith(QStringLiteral("uses"), Qt::CaseInsensitive)) continue;
      SCOPED_TRACE("uses clause at line " + std::to_string(line + 1));
      Relink();
      auto format = [&] {
        CurrentLink()->EditorInterface()->SetCursor(line, 2);
        dynamic_cast<TPascalModuleEditor&>(*CurrentLink()->Editor()).NormalizeUsesClauseAtCursor(false);
      };
      const int changedBefore = FChanged;
      ExpectCompilesOrRefuses(format);
      if (FChanged == changedBefore) continue;
      const QStringList once = Lines();
      const int refusedBefore = FRefused;
      ExpectCompilesOrRefuses(format);
      EXPECT_EQ(FRefused, refusedBefore) << "its own output was refused";
      EXPECT_EQ(Lines(), once) << "formatted again, the clause changed";
    }
  }
  if (units == 0) GTEST_SKIP() << "none of the units is installed";
  // The commands did change real code, not only refuse.
  EXPECT_GT(FChanged, 0);
  std::cout << "[ wizards  ] " << units << " units: " << FChanged << " changes compiled, " << FRefused << " refusals\n";
}

}  // namespace wizard_real_units
}  // namespace kyx::test
