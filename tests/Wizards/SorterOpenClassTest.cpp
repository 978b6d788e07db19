// The sorters and a class whose text stops before its "end": its range misses its last member,
// so a sort would move members into another visibility section. The sorters refuse it before
// they write; the same class with its "end" is sorted and still compiles.
#include "Wizards/KyxSorters.h"

#include "Editing/EditingHooks.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/ClassItems.h"
#include "World/Kyx.Exceptions.h"
#include "support/FpcCompile.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace sorter_open_class {

// Compared as a whole string, so any rewording of the sorters' message fails both tests.
const QString Refused =
    QStringLiteral("Cannot change TOpen: its declaration has no \"end\", so where it ends is not known");

// Both forms differ in one line only, so a different outcome can come from nothing but the missing
// "end". The members stand in two sections, FA under private, Stop and Run under public, and the
// method bodies come in the opposite order to their declarations.
QStringList OpenUnit(bool Closed) {
  QStringList unit = {QStringLiteral("unit openend;"),    QStringLiteral("interface"),
                      QStringLiteral("type"),             QStringLiteral("  TOpen = class"),
                      QStringLiteral("  private"),        QStringLiteral("    FA: Integer;"),
                      QStringLiteral("  public"),         QStringLiteral("    procedure Stop;"),
                      QStringLiteral("    procedure Run;")};
  // Left out, "implementation" directly follows "procedure Run;" and no line closes the class.
  if (Closed) unit << QStringLiteral("  end;");
  unit << QStringLiteral("implementation") << QStringLiteral("procedure TOpen.Run;") << QStringLiteral("begin")
       << QStringLiteral("end;") << QStringLiteral("procedure TOpen.Stop;") << QStringLiteral("begin")
       << QStringLiteral("end;") << QStringLiteral("end.");
  return unit;
}

// Swaps in place from both ends towards the middle: of three entries, 0 and 2 change places and 1
// stays. With an empty list j starts at -1 and the loop is not entered. The second list is left as
// it came.
bool Reversed(TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
  for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
  Options = TRearrangeOptions{reInterface};
  return true;
}

class SorterOpenClassTest : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    InitializeKyxSorters();
  }
  // Undoes SetUp in reverse order, so the sorters are finalized while the base fixture is still
  // up.
  void TearDown() override {
    FinalizeKyxSorters();
    JarnexMemberEditorTest::TearDown();
  }
  // Null both when no item has that name and when the item found is not a class.
  TClassItem* Open() const { return dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TOpen"))); }
};

// Calls the two sorter hooks directly, without Rearrange, in all four combinations of sorter and
// class form.
TEST_F(SorterOpenClassTest, BothSortersRefuseAClassWithoutItsEnd) {
  for (const bool reformatting : {false, true}) {
    SCOPED_TRACE(reformatting ? "reformatting sorter" : "plain sorter");
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(closed ? "with its end" : "without its end");
      const QStringList unit = OpenUnit(closed);
      LinkText(unit);
      TClassItem* c = Open();
      ASSERT_NE(c, nullptr);
      TList members;
      // Keeps declaration order and takes fields and methods only, here FA, Stop, Run.
      for (int i = 0; i < c->ChildCount(); ++i)
        if (TCodeItems{ckField, ckMethod}.Contains(c->Children(i)->Kind())) members.Add(c->Children(i));
      const auto& sorter = reformatting ? EditingHooks().ReformattingPascalSorter : EditingHooks().PascalSorter;
      ASSERT_TRUE(sorter);
      QString text;
      QString refusal;
      {
        // The inner scope ends the batch before the buffer is compared below. The exception is
        // caught inside it, so the batch also closes normally after a refusal.
        TModuleEditBatch batch(*CurrentLink()->Editor());
        try {
          sorter(c, members, text, CurrentLink()->Editor());
        } catch (const EKvToolsException& E) {
          refusal = E.Message();
        }
      }
      EXPECT_EQ(refusal, closed ? QString() : Refused);
      // The body of the whole class holds its three members.
      if (closed) {
        for (const char* member : {"FA: Integer;", "procedure Stop;", "procedure Run;"})
          EXPECT_TRUE(text.contains(QString::fromUtf8(member))) << member << "\n" << text.toStdString();
      }
      // Holds for the closed class too: the sorter hands its result back in text and leaves the
      // buffer alone.
      EXPECT_TRUE(SameLines(unit, *CurrentLink()->Buffer()));
    }
  }
}

TEST_F(SorterOpenClassTest, RearrangingAClassWithoutItsEndChangesNothing) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "with its end" : "without its end");
    const QStringList unit = OpenUnit(closed);
    LinkText(unit);
    QString refusal;
    try {
      Jarnex().Rearrange(Open(), Reversed);
    } catch (const EKvToolsException& E) {
      refusal = E.Message();
    }
    const QStringList lines = CurrentLink()->Buffer()->ToStringList();
    if (!closed) {
      EXPECT_EQ(refusal, Refused);
      EXPECT_TRUE(SameLines(unit, lines));
      // The order checks below would fail here, as the unchanged unit still has Stop before Run.
      continue;
    }
    EXPECT_EQ(refusal, QString());
    // Reversed: Run before Stop, both still public.
    const qsizetype run = lines.indexOf(QStringLiteral("    procedure Run;"));
    const qsizetype stop = lines.indexOf(QStringLiteral("    procedure Stop;"));
    const qsizetype pub = lines.indexOf(QStringLiteral("  public"));
    // indexOf matches whole lines and gives -1 for a missing one. With pub at least 0, run > pub
    // and stop > run also prove that both declarations were found.
    ASSERT_GE(pub, 0) << lines.join(u'\n').toStdString();
    EXPECT_GT(run, pub);
    EXPECT_GT(stop, run);
    if (FpcAvailable()) {
      const TFpcResult r = FpcCompile(lines, QStringLiteral("openend.pas"));
      EXPECT_TRUE(r.Compiled) << r.Output.toStdString();
    }
  }
}

}  // namespace sorter_open_class
}  // namespace kyx::test
