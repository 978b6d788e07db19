// The documentation parser over real units and include files of Free Pascal and Lazarus: every
// declaration with a prolog has its documentation rewritten, and nothing else of the unit may
// change (no directive, attribute, code or other comment lost or doubled, the declarations the
// same when parsed again).
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/Tokenizers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/DelphiExplorerTestSupport.h"
#include "Platform/Rtl/Classes.h"
#include "World/ClassEx.h"
#include "Wizards/KyxDocHandlers.h"

#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace kyx::test {
namespace doc_parser_corpus {

// The tokens of Lines as "kind text", comments apart.
struct TPrologTokens {
  QStringList Other;
  QStringList Comments;
  // Where each comment starts: 0-based line and column.
  std::vector<std::pair<int, int>> CommentStarts;
};

TPrologTokens Tokens(const TStrings& Lines) {
  TPrologTokens result;
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&Lines);
  tokenizer->SetCommentMode(cmCopy);
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetExtractCommentData(true);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind == tkComment) {
      result.Comments << tokenizer->Token();
      result.CommentStarts.emplace_back(tokenizer->CommentData().StartLine - 1, tokenizer->CommentData().StartPos - 1);
    } else
      result.Other << ToString(kind) + u' ' + tokenizer->Token();
  }
  return result;
}

// Every item below Item with its kind, name and nesting, in tree order.
void Outline(const TCodeItem* Item, int Depth, QStringList& Lines) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    const TCodeItem* child = Item->Children(i);
    Lines << QString(Depth, u' ') + QString::number(child->Kind()) + u' ' + child->Name();
    Outline(child, Depth + 1, Lines);
  }
}

void CollectWithProlog(TCodeItem* Item, std::vector<TCodeItem*>& Items) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (child->HasProlog()) Items.push_back(child);
    CollectWithProlog(child, Items);
  }
}

class KyxDocParserCorpus : public DelphiExplorerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KyxDocParserCorpus, RewritingEveryDocumentationChangesNothingElse) {
  const QString fileName = QString::fromUtf8(GetParam());
  if (!QFileInfo::exists(fileName)) GTEST_SKIP() << "not installed: " << GetParam();
  TKyxDocProfile& profile = KyxDocOptions()->Profiles(lanPascal);
  profile.SetOneLinerMode(olmBeforeDoc);
  profile.SetPickupAnyComment(true);
  const QString code = LoadStringFromFile(fileName);
  TStringList unit;
  unit.SetText(code);
  TModuleItem* module = Parse(code);
  ASSERT_NE(module, nullptr);
  QStringList outline;
  Outline(module, 0, outline);

  std::vector<TCodeItem*> items;
  CollectWithProlog(module, items);
  // From the bottom up, one item per declaration line, so that rewritten prologs never move the
  // lines still to come.
  std::sort(items.begin(), items.end(), [](TCodeItem* A, TCodeItem* B) { return A->LineNr() > B->LineNr(); });
  std::set<int> done;
  int rewritten = 0;
  for (TCodeItem* item : items) {
    if (!done.insert(item->LineNr()).second || item->StartLine() < 0 || item->LineNr() > unit.Count()) continue;
    const int first = item->StartLine();
    TStringList prolog;
    for (int line = first; line < item->LineNr(); ++line) prolog.Add(unit.Strings(line));
    const QString where = fileName + QStringLiteral(":") + QString::number(first + 1);
    SCOPED_TRACE(where.toStdString());

    TKyxDocParser parser;
    parser.ExtractRelativeDocs(item, &prolog, false, 2);
    TKyxDocItem* doc = parser.DocumentationRef();
    ASSERT_NE(doc, nullptr);
    // The comments of the documentation block go; every other comment stays.
    std::set<std::pair<int, int>> starts;
    if (!doc->CreateNew())
      for (const TDocCommentSpan& span : doc->Spans()) starts.insert({span.StartLine, span.StartColumn});
    const TPrologTokens before = Tokens(prolog);
    doc->Documentation().Clear();
    doc->Documentation().Add(QStringLiteral("Rewritten documentation of ") + item->Name() + u'.');
    doc->SetModified(true);
    ASSERT_TRUE(parser.CommitDocumentation(item, &prolog, 2));
    const TPrologTokens after = Tokens(prolog);
    EXPECT_EQ(after.Other, before.Other);
    QStringList kept;
    for (qsizetype i = 0; i < before.Comments.size(); ++i)
      if (!starts.count(before.CommentStarts[i])) kept << before.Comments[i];
    EXPECT_EQ(before.Comments.size() - kept.size(), static_cast<qsizetype>(starts.size()));
    QStringList now = after.Comments;
    const qsizetype added = now.indexOf(QStringLiteral("/// Rewritten documentation of ") + item->Name() + u'.');
    EXPECT_GE(added, 0);
    if (added >= 0) now.removeAt(added);
    // The new documentation may stand above comments that stood above the old one.
    now.sort();
    kept.sort();
    EXPECT_EQ(now, kept);

    // Read again, the prolog holds the new text as its documentation.
    TKyxDocParser again;
    auto probe = TCodeItem::NewItem<TCodeItem>();
    probe->SetLineNr(prolog.Count());
    probe->SetPrologLine(0);
    again.ExtractRelativeDocs(probe.get(), &prolog, false, 2);
    // (A "///" comment that stood above the old block joins the new one.)
    EXPECT_TRUE(again.DocumentationRef()->Documentation().Text().startsWith(QStringLiteral("Rewritten documentation of ") +
                                                                          item->Name() + u'.'))
        << again.DocumentationRef()->Documentation().Text().toStdString();

    for (int line = item->LineNr() - 1; line >= first; --line) unit.Delete(line);
    for (int line = 0; line < prolog.Count(); ++line) unit.Insert(first + line, prolog.Strings(line));
    ++rewritten;
  }
  EXPECT_GT(rewritten, 0);
  // The declarations are the same when the rewritten unit is parsed again.
  TModuleItem* reparsed = Parse(unit.Text());
  QStringList outlineAfter;
  Outline(reparsed, 0, outlineAfter);
  EXPECT_EQ(outlineAfter, outline);
}

INSTANTIATE_TEST_SUITE_P(Units, KyxDocParserCorpus,
                         ::testing::Values("/usr/lib/lazarus/2.2.6/lcl/controls.pp",
                                           "/usr/lib/lazarus/2.2.6/lcl/include/control.inc",
                                           "/usr/lib/lazarus/2.2.6/components/lazutils/lazutf8.pas",
                                           "/usr/lib/lazarus/2.2.6/components/lazcontrols/lvlgraphctrl.pas",
                                           "/usr/lib/lazarus/2.2.6/components/lazdebuggergdbmi/cmdlinedebugger.pp",
                                           "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/contnrs.pp",
                                           "/usr/share/fpcsrc/3.2.2/rtl/objpas/classes/classesh.inc"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           QString name = QFileInfo(QString::fromUtf8(Info.param)).fileName();
                           name.replace(u'.', u'_');
                           return name.toStdString();
                         });

}  // namespace doc_parser_corpus
}  // namespace kyx::test
