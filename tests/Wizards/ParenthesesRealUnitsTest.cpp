// The parentheses wizard and "Surround with Parentheses" on Free Pascal and Lazarus units: at
// sampled cursor positions in routine bodies the selection stays inside the body, and the
// command adds exactly one pair of parentheses around it (white space aside), nothing else.

#include "Editing/EditingHooks.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"
#include "Wizards/KyxParenthesesWizards.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace kyx {
namespace {

using namespace kyx::test;

const char* const RealUnits[] = {
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/fpexprpars.pp",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/avl_tree.pp",
    "/usr/lib/lazarus/2.2.6/lcl/graphutil.pp",
};

// Every routine implementation with a body, in tree order.
void CollectBodies(TCodeItem* Item, std::vector<TProcItem*>& Bodies) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (auto* proc = dynamic_cast<TProcItem*>(child); proc && !proc->Impl() && proc->BodyEndLine() > proc->BeginLine())
      Bodies.push_back(proc);
    CollectBodies(child, Bodies);
  }
}

class ParenthesesRealUnitsTest : public PascalEditorTest {};

TEST_F(ParenthesesRealUnitsTest, SelectionsStayInTheBodyAndTheCommandAddsOnePair) {
  int units = 0;
  for (const char* path : RealUnits) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++units;
    SCOPED_TRACE(path);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n"));
    QStringList text;
    for (const QString& line : lines) text << (line.endsWith(u'\r') ? line.chopped(1) : line);
    const QString name = QFileInfo(file.fileName()).fileName();

    TTextModuleLink& link = LinkText(text, name);
    std::vector<TProcItem*> bodies;
    CollectBodies(link.Module().get(), bodies);
    ASSERT_FALSE(bodies.empty());
    // Cursor positions: the first character after the indentation of every third body line,
    // and two characters further.
    std::vector<TPoint> positions;
    for (TProcItem* body : bodies)
      for (int line = body->BeginLine() + 1; line < body->BodyEndLine(); line += 3) {
        const QString& s = text[line];
        int column = 0;
        while (column < s.size() && s[column].unicode() <= 32) ++column;
        if (column >= s.size()) continue;
        positions.push_back(TPoint{column, line});
        if (column + 2 < s.size()) positions.push_back(TPoint{column + 2, line});
      }
    int selected = 0;
    std::vector<std::pair<TPoint, TRect>> surroundCases;
    for (const TPoint& cursor : positions) {
      link.EditorInterface()->ClearSelection();
      link.EditorInterface()->SetCursor(cursor.Y, cursor.X);
      TPascalParenthesesWizard::AdjustSelection(*link.Editor());
      TRect selection;
      if (!link.EditorInterface()->GetSelRect(selection)) continue;
      ++selected;
      const auto* routine = dynamic_cast<TProcItem*>(link.Module()->LineColumnToItem(cursor.Y, cursor.X));
      ASSERT_NE(routine, nullptr);
      EXPECT_TRUE(selection.Top < selection.Bottom || (selection.Top == selection.Bottom && selection.Left < selection.Right));
      EXPECT_GE(selection.Top, routine->BeginLine()) << cursor.Y << ":" << cursor.X;
      EXPECT_LE(selection.Bottom, routine->BodyEndLine()) << cursor.Y << ":" << cursor.X;
      if (selected % 40 == 1) surroundCases.emplace_back(cursor, selection);
    }
    EXPECT_GT(selected, 0);

    // The command on a fresh link per case: the text gains "(" and ")" at the selection's ends.
    EditingHooks().ParenthesesSelectionWizard = [](TModuleEditor& Editor) {
      TPascalParenthesesWizard::AdjustSelection(Editor);
    };
    for (const auto& [cursor, selection] : surroundCases) {
      SCOPED_TRACE(QStringLiteral("%1:%2").arg(cursor.Y).arg(cursor.X).toStdString());
      TTextModuleLink& fresh = LinkText(text, name);
      fresh.EditorInterface()->SetCursor(cursor.Y, cursor.X);
      fresh.Editor()->SurroundWith(nullptr, QStringLiteral("ParenthesesWizard"));
      QStringList expected = text;
      expected[selection.Bottom].insert(selection.Right, u')');
      expected[selection.Top].insert(selection.Left, u'(');
      EXPECT_TRUE(TWhiteSpaceTokenizer::IsEqual(expected.join(u'\n'), fresh.Buffer()->Text()));
      EXPECT_EQ(fresh.Buffer()->Count(), text.size());
    }
  }
  if (units == 0) GTEST_SKIP() << "no Free Pascal or Lazarus sources installed";
}

}  // namespace
}  // namespace kyx
