// Grouping many messages by category: each message once, in its category's order, whatever
// the mix of categories and the groupings before.
#include "Engine/ParseMessages.h"

#include "CodeModelTestSupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QMap>

using namespace kyx;
using kyx::test::CodeModelTest;

namespace {

class MessagesCategorizeTest : public CodeModelTest {
protected:
  void SetUp() override {
    CodeModelTest::SetUp();
    Messages = TCodeItem::NewItem<TMessagesItem>();
  }
  void TearDown() override {
    Messages.reset();
    CodeModelTest::TearDown();
  }
  // Adds N messages "<Round>.<i>" whose categories follow Pattern (one letter a message, '-'
  // for none, the letter's case kept), and notes them in the expected grouping.
  void Add(int Round, const QString& Pattern, int N) {
    for (int i = 0; i < N; ++i) {
      const QChar c = Pattern[i % Pattern.size()];
      const QString text = QStringLiteral("%1.%2").arg(Round).arg(i);
      const QString category = c == u'-' ? QString() : QString(c);
      Messages->AddMessage(text, i + 1, 1, smtInfo)->SetCategory(category);
      if (category.isEmpty())
        Plain << text;
      else
        Grouped[category.toUpper()] << text;
    }
  }
  std::unique_ptr<TMessagesItem> Messages;
  QStringList Plain;
  QMap<QString, QStringList> Grouped;  // by category, ignoring case: sorted as the children are
};

QStringList CategorizedTexts(const TMessagesItem& Item) {
  QStringList texts;
  for (int i = 0; i < Item.MsgCount(); ++i) texts << Item.Messages(i)->Message();
  return texts;
}

TEST_F(MessagesCategorizeTest, ManyMessagesInMixedCategoriesKeepTheirOrderPerCategory) {
  struct TRound {
    const char* Pattern;
    int Count;
  };
  // Rounds added between groupings: interleaved categories, runs of one, case variants, none.
  const TRound rounds[] = {{"ab-Ac", 2000}, {"bbbbbbbb-", 700}, {"---", 30}, {"dCca-B", 1500}};
  int round = 0;
  for (const TRound& r : rounds) {
    Add(++round, QString::fromLatin1(r.Pattern), r.Count);
    Messages->Categorize();
    SCOPED_TRACE(round);
    EXPECT_EQ(CategorizedTexts(*Messages), Plain);
    ASSERT_EQ(Messages->ChildCount(), Grouped.size());
    int i = 0;
    for (auto it = Grouped.cbegin(); it != Grouped.cend(); ++it, ++i) {
      const auto* child = dynamic_cast<const TMessagesItem*>(Messages->Children(i));
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(child->Category().toUpper(), it.key());
      EXPECT_EQ(CategorizedTexts(*child), it.value()) << it.key().toStdString();
      EXPECT_EQ(child->ChildCount(), 0);
    }
  }
}

}  // namespace
