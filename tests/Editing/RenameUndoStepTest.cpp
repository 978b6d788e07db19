// A rename is one command: its scope questions come before its first write, and the whole
// rename is one batch, so that undoing the last operation gives back the text it started from.
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace rename_undo_step {

const QStringList CounterUnit = {
    QStringLiteral("unit counter;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TCounter = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FCount: Integer;"),
    QStringLiteral("    function GetTotal: Integer;"),
    QStringLiteral("    procedure SetTotal(Value: Integer);"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Bump; // Bump counts one"),
    QStringLiteral("    procedure Reset;"),
    QStringLiteral("    property Total: Integer read GetTotal write SetTotal;"),
    QStringLiteral("  end;"),
    QStringLiteral("procedure Tick(C: TCounter);"),
    QStringLiteral("procedure Lonely;"),
    QStringLiteral("implementation"),
    QStringLiteral("function TCounter.GetTotal: Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := FCount;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TCounter.SetTotal(Value: Integer);"),
    QStringLiteral("begin"),
    QStringLiteral("  FCount := Value;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TCounter.Bump;"),
    QStringLiteral("begin"),
    QStringLiteral("  SetTotal(GetTotal + 1);"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TCounter.Reset;"),
    QStringLiteral("begin"),
    QStringLiteral("  FCount := 0;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure Tick(C: TCounter);"),
    QStringLiteral("begin"),
    QStringLiteral("  C.Bump;"),
    QStringLiteral("  C.Total := C.Total + 1;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure Lonely;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral("initialization"),
    QStringLiteral("  Tick(nil);"),
    QStringLiteral("end."),
};

class RenameUndoStepTest : public JarnexMemberEditorTest {
protected:
  using JarnexMemberEditorTest::Member;
  TCodeItem* Member(const QString& Class, const QString& Name) const { return Member(*CurrentLink(), Class, Name); }
};

TEST_F(RenameUndoStepTest, TheScopeQuestionsComeBeforeTheFirstWriteAndUndoTakesBackTheWholeRename) {
  const struct {
    const char* Name;
    const char* Class;  // empty: a routine of the unit
    const char* Member;
    const char* NewName;
    QStringList Questions;  // the former names asked about, in order
  } cases[] = {
      {"a method called elsewhere (the heading's comment names it too)", "TCounter", "Bump", "Step", {"Bump"}},
      {"a property with its access methods", "TCounter", "Total", "Amount", {"GetTotal", "SetTotal", "Total"}},
      {"a routine of the unit", "", "Tick", "Advance", {"Tick"}},
      // Nothing but the headings names them: no question.
      {"a method used nowhere", "TCounter", "Reset", "Clear", {}},
      {"a routine used nowhere", "", "Lonely", "Alone", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(CounterUnit);
    // Each question finds the buffer as the rename found it, and answers Yes for the module.
    QStringList asked;
    for (int i = 0; i < c.Questions.size(); ++i)
      TEditorScripts::Add(etRenameScopeData, [this, &asked](TEditable& Part) {
        auto& data = dynamic_cast<TRenameScopeData&>(Part);
        asked << data.FormerName();
        EXPECT_TRUE(SameLines(CounterUnit, *CurrentLink()->Buffer())) << "asked after a write: " << data.FormerName().toStdString();
        data.SetRenameScope(mrsModule);
        return true;
      });
    TCodeItem* item = *c.Class ? Member(QString::fromUtf8(c.Class), QString::fromUtf8(c.Member))
                               : FindItem(QString::fromUtf8(c.Member));
    ASSERT_NE(item, nullptr);
    const QString oldName = QString::fromUtf8(c.Member);
    CurrentLink()->Editor()->RenameItem(item, oldName, QString::fromUtf8(c.NewName));
    EXPECT_EQ(asked, c.Questions);
    const QString text = CurrentLink()->Buffer()->Text();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(oldName)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.NewName)));
    // Undoing the last operation takes back the headings and the uses alike.
    ASSERT_TRUE(CurrentLink()->Synchronizer()->CanUndoLastOperation());
    CurrentLink()->Editor()->UndoLastOperation();
    EXPECT_TRUE(SameLines(CounterUnit, *CurrentLink()->Buffer()));
  }
}

TEST_F(RenameUndoStepTest, AnsweringNoLeavesTheUsesAndARefusedRenameAsksNothing) {
  LinkText(CounterUnit);
  TEditorScripts::Add(etRenameScopeData, [](TEditable&) { return false; });
  CurrentLink()->Editor()->RenameItem(Member(QStringLiteral("TCounter"), QStringLiteral("Bump")), QStringLiteral("Bump"),
                                      QStringLiteral("Step"));
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  EXPECT_TRUE(lines.contains(QStringLiteral("    procedure Step; // Bump counts one")));
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure TCounter.Step;")));
  EXPECT_TRUE(lines.contains(QStringLiteral("  C.Bump;")));
  // An operator is refused before anything is asked or written.
  const QStringList withOperator = {
      QStringLiteral("unit ops;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TVec = record"),
      QStringLiteral("    X: Integer;"),
      QStringLiteral("    class operator Add(const A, B: TVec): TVec;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("class operator TVec.Add(const A, B: TVec): TVec;"),
      QStringLiteral("begin"),
      QStringLiteral("  Result.X := A.X + B.X;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(withOperator);
  bool asked = false;
  TEditorScripts::Add(etRenameScopeData, [&asked](TEditable&) {
    asked = true;
    return true;
  });
  EXPECT_THROW(CurrentLink()->Editor()->RenameItem(Member(QStringLiteral("TVec"), QStringLiteral("Add")), QStringLiteral("Add"),
                                                   QStringLiteral("Plus")),
               EKvToolsException);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(SameLines(withOperator, *CurrentLink()->Buffer()));
  TEditorScripts::Clear();
}

}  // namespace rename_undo_step
}  // namespace kyx::test
