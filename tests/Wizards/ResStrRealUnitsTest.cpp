// The module string wizard on Free Pascal and Lazarus units (conditional blocks, include files,
// many literals), every literal accepted: apart from the one inserted block of declarations each
// line is the original one with literals replaced by the identifiers the list gave them, the
// block lies outside every conditional compilation block, declares each identifier once with its
// own literal, and the unit still parses into the same routines.

#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/ResStrUtils.h"
#include "Engine/Tokenizers.h"
#include "Wizards/ResStrWizards.h"
#include "World/Kyx.Exceptions.h"
#include "support/FpcCompile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <functional>

namespace kyx {
namespace {

using namespace kyx::test;

const char* const ResStrRealUnits[] = {
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/gettext.pp",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/custapp.pp",
    "/usr/lib/lazarus/2.2.6/lcl/extdlgs.pas",
    "/usr/lib/lazarus/2.2.6/components/lazutils/lazfileutils.pas",
};

int RsCountRoutines(const TCodeItem* Item) {
  int count = 0;
  for (int i = 0; i < Item->ChildCount(); ++i) {
    const TCodeItem* child = Item->Children(i);
    if (dynamic_cast<const TProcItem*>(child)) ++count;
    count += RsCountRoutines(child);
  }
  return count;
}

struct TRsToken {
  TTokenKind Kind;
  QString Text;
};

std::vector<TRsToken> RsTokens(const QString& Line) {
  std::vector<TRsToken> tokens;
  auto tokenizer = TPascalTokenizer::Create(Line);
  tokenizer->SetUseErrorToken(true);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
    tokens.push_back({kind, tokenizer->Token()});
  return tokens;
}

// The depth of conditional compilation blocks in front of line Index.
int RsConditionalDepth(const QStringList& Lines, int Index) {
  QStringList before = Lines.mid(0, Index);
  auto tokenizer = TPascalTokenizer::Create(before.join(u'\n'));
  tokenizer->SetUseErrorToken(true);
  int depth = 0;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind != tkDirective) continue;
    const QString text = tokenizer->Token().toUpper();
    if (text.startsWith(QStringLiteral("{$IF")) || text.startsWith(QStringLiteral("(*$IF"))) {
      if (!text.startsWith(QStringLiteral("{$IFEND")) && !text.startsWith(QStringLiteral("(*$IFEND"))) ++depth;
      else --depth;
    } else if (text.startsWith(QStringLiteral("{$ENDIF")) || text.startsWith(QStringLiteral("(*$ENDIF"))) {
      --depth;
    }
  }
  return depth;
}

class ResStrRealUnitsTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    InitializeResStrUtils();
    InitializeResStrWizards();
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TPascalModuleEditor>(Module, Synchronizer);
    };
  }
  void TearDown() override {
    FinalizeResStrWizards();
    FinalizeResStrUtils();
    ModuleEditorTest::TearDown();
  }
};

TEST_F(ResStrRealUnitsTest, TheModuleWizardChangesTheLiteralsAndAddsOneBlockOutsideConditionals) {
  int units = 0;
  for (const char* path : ResStrRealUnits) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++units;
    SCOPED_TRACE(path);
    QStringList original;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n")))
      original << (line.endsWith(u'\r') ? line.chopped(1) : line);
    if (!original.isEmpty() && original.last().isEmpty()) original.removeLast();
    TTextModuleLink& link = LinkText(original, QFileInfo(file.fileName()).fileName());
    const int routines = RsCountRoutines(link.Module().get());

    // The list as the dialog shows it: literal -> identifier.
    QMap<QString, QString> identifiers;
    TEditorScripts::Add(TStringIdentTypesWrapper::StringIdentTypesEditorType, [&identifiers](TEditable& Part) {
      auto& wrapper = dynamic_cast<TStringIdentTypesWrapper&>(Part);
      for (int i = 0; i < wrapper.Items->Count(); ++i)
        identifiers.insert(wrapper.Items->Items(i)->StringValue(), wrapper.Items->Items(i)->Identifier());
      return true;
    });
    link.Editor()->RunWizard(ModuleResStrWizardName);
    ASSERT_FALSE(identifiers.isEmpty());
    const QStringList result = link.Buffer()->ToStringList();

    // The block: blank line, start marker, keyword, entries, end marker.
    const qsizetype start = result.indexOf(ResStrSectionStartMarker.toString());
    ASSERT_GT(start, 0);
    const qsizetype end = result.indexOf(ResStrSectionEndMarker.toString(), start);
    ASSERT_GT(end, start);
    EXPECT_EQ(result.indexOf(ResStrSectionStartMarker.toString(), start + 1), -1) << "one block only";
    EXPECT_TRUE(result[start - 1].isEmpty());
    EXPECT_EQ(result[start + 1], QStringLiteral("resourcestring"));
    EXPECT_EQ(RsConditionalDepth(result, static_cast<int>(start)), 0);
    QMap<QString, QString> declared;  // identifier -> literal
    QString pending;
    for (qsizetype i = start + 2; i < end; ++i) {
      // A continuation line of a wrapped literal starts with the quote that reopens it.
      QString entry = pending.isEmpty() ? result[i].trimmed() : pending + result[i].trimmed().mid(1);
      if (entry.endsWith(QStringLiteral("' +"))) {
        pending = entry.chopped(3);  // the closing quote and the plus of a wrapped literal
        continue;
      }
      pending.clear();
      const qsizetype eq = entry.indexOf(QStringLiteral(" = "));
      ASSERT_GT(eq, 0) << entry.toStdString();
      const QString identifier = entry.left(eq);
      EXPECT_FALSE(declared.contains(identifier)) << identifier.toStdString();
      QString literal = entry.mid(eq + 3);
      literal.chop(1);  // ";"
      declared.insert(identifier, literal);
    }
    EXPECT_EQ(declared.size(), identifiers.size());
    for (auto it = identifiers.cbegin(); it != identifiers.cend(); ++it)
      EXPECT_EQ(declared.value(it.value()), it.key()) << it.value().toStdString();

    // Every other line: the original with literals replaced by their identifiers.
    QStringList rest = result.mid(0, start - 1) + result.mid(end + 1);
    ASSERT_EQ(rest.size(), original.size());
    int replaced = 0;
    for (int i = 0; i < original.size(); ++i) {
      if (rest[i] == original[i]) continue;
      const std::vector<TRsToken> before = RsTokens(original[i]);
      const std::vector<TRsToken> after = RsTokens(rest[i]);
      ASSERT_EQ(before.size(), after.size()) << original[i].toStdString() << "\n" << rest[i].toStdString();
      for (size_t t = 0; t < before.size(); ++t) {
        if (before[t].Text == after[t].Text) continue;
        EXPECT_EQ(before[t].Kind, tkString) << original[i].toStdString();
        EXPECT_EQ(after[t].Text, identifiers.value(before[t].Text)) << original[i].toStdString();
        EXPECT_TRUE(declared.contains(after[t].Text)) << after[t].Text.toStdString();
        ++replaced;
      }
    }
    EXPECT_GT(replaced, 0);
    const QString summary = Answerer().Messages().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Info: %1 strings were converted").arg(replaced))) << summary.toStdString();

    // The unit still parses into the same routines.
    link.Reparse();
    EXPECT_EQ(RsCountRoutines(link.Module().get()), routines);
  }
  if (units == 0) GTEST_SKIP() << "the Free Pascal and Lazarus sources are not installed";
}

// The string at the cursor, at the first literals of the units' routine bodies: the literal's line
// gets the identifier in its place, the declaration goes in once, outside conditional blocks, and
// every other line stays.
TEST_F(ResStrRealUnitsTest, TheStringAtTheCursorIsReplacedAndDeclaredOnce) {
  int tried = 0;
  for (const char* path : ResStrRealUnits) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    SCOPED_TRACE(path);
    QStringList original;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n")))
      original << (line.endsWith(u'\r') ? line.chopped(1) : line);
    if (!original.isEmpty() && original.last().isEmpty()) original.removeLast();
    // The first three lines of routine bodies that hold a literal.
    TTextModuleLink& probe = LinkText(original, QFileInfo(file.fileName()).fileName());
    std::vector<int> literalLines;
    std::function<void(TCodeItem*)> walk = [&](TCodeItem* Item) {
      for (int i = 0; i < Item->ChildCount() && literalLines.size() < 3; ++i) {
        TCodeItem* child = Item->Children(i);
        if (auto* proc = dynamic_cast<TProcItem*>(child); proc && !proc->Impl())
          for (int line = proc->BeginLine() + 1; line < proc->BodyEndLine() && literalLines.size() < 3; ++line)
            for (const TRsToken& token : RsTokens(original[line]))
              if (token.Kind == tkString && token.Text.size() > 3) {
                literalLines.push_back(line);
                break;
              }
        walk(child);
      }
    };
    walk(probe.Module().get());
    for (int line : literalLines) {
      SCOPED_TRACE(line);
      TTextModuleLink& link = LinkText(original, QFileInfo(file.fileName()).fileName());
      const qsizetype column = original[line].indexOf(u'\'');
      link.EditorInterface()->SetCursor(line, static_cast<int>(column));
      link.Editor()->RunWizard(CurTokenResStrWizardName);
      ++tried;
      const QStringList result = link.Buffer()->ToStringList();
      // Lines were only added (the declaration, maybe a keyword and a blank line) in front of the
      // literal's line or behind it.
      ASSERT_GT(result.size(), original.size());
      const int added = static_cast<int>(result.size() - original.size());
      int first = 0;
      while (first < original.size() && result[first] == original[first]) ++first;
      ASSERT_LT(first, original.size());
      QStringList rest = result;
      int changed = -1;
      if (first == line) {
        // The literal's line first, the declaration further down.
        changed = line;
        int insert = line + 1;
        while (insert < original.size() && result[insert] == original[insert]) ++insert;
        rest = result.mid(0, insert) + result.mid(insert + added);
      } else {
        rest = result.mid(0, first) + result.mid(first + added);
        changed = line;
        EXPECT_EQ(RsConditionalDepth(result, first), 0);
      }
      ASSERT_EQ(rest.size(), original.size());
      for (int i = 0; i < original.size(); ++i) {
        if (i != changed) {
          EXPECT_EQ(rest[i], original[i]) << i;
        }
      }
      EXPECT_NE(rest[changed], original[changed]);
      // The identifier stands where the literal stood, declared once.
      const std::vector<TRsToken> before = RsTokens(original[changed]);
      const std::vector<TRsToken> after = RsTokens(rest[changed]);
      ASSERT_EQ(before.size(), after.size());
      QString identifier;
      QString literal;
      for (size_t t = 0; t < before.size(); ++t)
        if (before[t].Text != after[t].Text) {
          literal = before[t].Text;
          identifier = after[t].Text;
        }
      ASSERT_FALSE(identifier.isEmpty());
      EXPECT_EQ(result.filter(QRegularExpression(QStringLiteral("^\\s*") + QRegularExpression::escape(identifier) +
                                                 QStringLiteral(" = ")))
                    .size(),
                1);
    }
  }
  if (tried == 0) GTEST_SKIP() << "the Free Pascal and Lazarus sources are not installed";
}

// Free Pascal units that compile on their own, every literal the module wizard offers
// accepted: the unit compiles before and after (when fpc is installed).
TEST_F(ResStrRealUnitsTest, UnitsWithEveryLiteralConvertedStillCompile) {
  if (!FpcAvailable()) GTEST_SKIP() << "fpc is not installed";
  const char* const units[] = {
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/streamex.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/inifiles.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/contnrs.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/fpexprpars.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-json/src/fpjson.pp",
  };
  int converted = 0;
  for (const char* path : units) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    SCOPED_TRACE(path);
    QStringList original;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n")))
      original << (line.endsWith(u'\r') ? line.chopped(1) : line);
    const QFileInfo info(file.fileName());
    const QStringList folder{QStringLiteral("-Fi") + info.absolutePath()};
    const TFpcResult before = CompileWithFpc(info.completeBaseName(), original, folder);
    ASSERT_TRUE(before.Compiled) << before.Output.toStdString();
    TTextModuleLink& link = LinkText(original, info.fileName());
    int offered = 0;
    TEditorScripts::Add(TStringIdentTypesWrapper::StringIdentTypesEditorType, [&offered](TEditable& Part) {
      offered = dynamic_cast<TStringIdentTypesWrapper&>(Part).Items->Count();
      return true;
    });
    try {
      link.Editor()->RunWizard(ModuleResStrWizardName);
    } catch (const EAbort&) {
      // Nothing to convert.
    }
    if (offered == 0) continue;
    ++converted;
    const TFpcResult after = CompileWithFpc(info.completeBaseName(), link.Buffer()->ToStringList(), folder);
    EXPECT_TRUE(after.Compiled) << after.Output.toStdString();
  }
  if (converted == 0) GTEST_SKIP() << "no Free Pascal sources with literals installed";
}

}  // namespace
}  // namespace kyx
