// Names of new members: a field declaration that names several fields at once ("FCount, FTotal:
// Integer;") takes every one of its names, so a new member never gets one of them, and the name
// checks of the entity dialogs refuse them. The accessors of a helper's new property use its
// class state field. Results are judged by Free Pascal.
#include "support/FpcCompile.h"
#include "Editing/RealCodeFixture.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Editing/TextHost/Scripting.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kyx::test {
namespace member_names {

// Runs the module editor on small Pascal units and checks the names and code it produces for new
// members. Each test links a unit's text, then adds a member or asks an item whether a name may be
// used. A script registered in TEditorScripts takes the place of the entity dialog: it sees the
// item with its proposed name, may change it, and its result decides whether the member is
// written. The tests then read the text back, and where a member was written they also compile the
// unit.
class MemberNamesTest : public RealCodeFixture {
protected:
  QString Text() const { return Lines().join(u'\n'); }
};

// Holds two declarations with two names each, one of instance fields and one of class fields.
// Reset assigns both FCount and FTotal, so the unit stops compiling if an added member damages
// that declaration. One test also inserts a line by index, so moving lines here shifts its
// insertion point.
const QStringList CounterUnit = {
    QStringLiteral("unit counter;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TCounter = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FCount, FTotal: Integer;"),
    QStringLiteral("    class var FRuns, FFails: Integer;"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Reset;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure TCounter.Reset;"),
    QStringLiteral("begin"),
    QStringLiteral("  FCount := 0;"),
    QStringLiteral("  FTotal := 0;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

// --- the name a new member is given ----------------------------------------------------------------

TEST_F(MemberNamesTest, ANewMemberNamedAtTheCursorTakesNoNameOfAMultiNameField) {
  // Each row adds one kind of member with the caret on an existing field name and expects that
  // name with 1 appended. With the caret on "FTotal:", a method becomes "procedure FTotal1;".
  const struct {
    const char* Name;
    TCodeItemKind Kind;
    uint16_t EditorType;
    // The comma or colon belongs to the text searched for: "FCount," and "FTotal:" occur only in
    // the declaration, while the bare names also occur in the body of Reset.
    const char* Cursor;  // the word the caret stands on
    const char* Proposed;
    // The whole declaration expected in the text, or nullptr for a property, where just the start
    // up to the colon is checked because the rest depends on its type and accessors.
    const char* Declaration;
  } cases[] = {
      {"method on the first name", ckMethod, etMethodItem, "FCount,", "FCount1", "procedure FCount1;"},
      {"method on the second name", ckMethod, etMethodItem, "FTotal:", "FTotal1", "procedure FTotal1;"},
      {"method on a class field", ckMethod, etMethodItem, "FFails", "FFails1", "procedure FFails1;"},
      {"field on the second name", ckField, etFieldItem, "FTotal:", "FTotal1", "FTotal1: Integer;"},
      {"field on the first name", ckField, etFieldItem, "FCount,", "FCount1", "FCount1: Integer;"},
      {"property on the second name", ckProperty, etPropertyItem, "FTotal:", "FTotal1", nullptr},
      {"property on a class field", ckProperty, etPropertyItem, "FRuns", "FRuns1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(CounterUnit);
    PutCursor(*CurrentLink(), QString::fromUtf8(c.Cursor));
    QString proposed;
    // Records the name before anything can change it, then accepts the item so that it is written.
    // The editor type must fit the kind being added, or this script is not the one that sees the
    // item.
    TEditorScripts::Add(c.EditorType, [&proposed](TEditable& Part) {
      proposed = dynamic_cast<TCodeItem&>(Part).Name();
      return true;
    });
    // An empty result means the addition was not refused.
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->AddMemberAtCurLine(c.Kind); }), QString());
    EXPECT_EQ(proposed, QString::fromUtf8(c.Proposed));
    if (c.Declaration) {
      EXPECT_GE(LineOf(Lines(), QString::fromUtf8(c.Declaration)), 0) << Text().toStdString();
    } else {
      EXPECT_TRUE(Text().contains(QStringLiteral("property ") + proposed + u':')) << Text().toStdString();
    }
    // The fields' declarations are as they were.
    EXPECT_GE(LineOf(Lines(), QStringLiteral("FCount, FTotal: Integer;")), 0);
    EXPECT_TRUE(Compiles(QStringLiteral("counter.pas")));
  }
}

TEST_F(MemberNamesTest, AGivenNameThatAMultiNameFieldHoldsBecomesFree) {
  // AddMember with a proposed name, as the explorer passes one.
  for (const char* name : {"FCount", "FTotal", "ftotal", "FRuns", "FFails"}) {
    SCOPED_TRACE(name);
    LinkText(CounterUnit);
    // All three kinds work on the text linked once above. That holds only because each addition is
    // cancelled, so no earlier kind leaves a name behind that would push the next proposal to
    // another number.
    for (const TCodeItemKind kind : {ckField, ckMethod, ckProperty}) {
      QString proposed;
      for (const uint16_t type : {etFieldItem, etMethodItem, etPropertyItem})
        TEditorScripts::Add(type, [&proposed](TEditable& Part) {
          proposed = dynamic_cast<TCodeItem&>(Part).Name();
          return false;  // cancelled: nothing is written
        });
      CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TCounter")), kind, QString::fromUtf8(name));
      // Compared without regard to case, so for "ftotal" both "ftotal1" and "FTotal1" would pass;
      // what counts is the appended 1.
      EXPECT_TRUE(SameText(proposed, QString::fromUtf8(name) + u'1')) << proposed.toStdString();
      // Scripts were registered for three types but just one kind was added. The others must go
      // before the next round, because they refer to the variable proposed of this round.
      TEditorScripts::Clear();
    }
    EXPECT_TRUE(SameLines(CounterUnit, Lines()));
  }
}

// --- the name checks of the entity dialogs --------------------------------------------------------

TEST_F(MemberNamesTest, TheNameChecksSeeEveryNameOfAMultiNameField) {
  LinkText(CounterUnit);
  TClassItem* c = ClassNamed(QStringLiteral("TCounter"));
  ASSERT_NE(c, nullptr);
  // Returns the concrete type, unlike the two makers below, so the table rows convert it to a
  // TCodeItem pointer themselves. The item knows its class through the parent reference, which is
  // where the name check finds the existing members.
  const auto field = [c] {
    auto f = std::make_unique<TFieldItem>();
    f->SetParentRef(c);
    return f;
  };
  const auto method = [c] {
    auto m = std::make_unique<TMethodItem>();
    m->SetParentRef(c);
    return std::unique_ptr<TCodeItem>(std::move(m));
  };
  const auto property = [c] {
    auto p = std::make_unique<TPropertyItem>();
    p->SetParentRef(c);
    return std::unique_ptr<TCodeItem>(std::move(p));
  };
  // An empty OldName stands for a new item. Otherwise the names in OldName are the item's own and
  // may stay: from "FCount, FTotal" to "FCount, FRuns", FCount passes and FRuns is refused because
  // the other declaration holds it. The message quotes the name as it was typed, so "fcount" is
  // reported in lower case, and for a list it names just the clashing entry.
  const struct {
    const char* Name;
    std::function<std::unique_ptr<TCodeItem>()> Make;
    const char* OldName;
    const char* NewName;
    const char* Refusal;  // nullptr: accepted
  } cases[] = {
      {"new field named like the second name", [&] { return std::unique_ptr<TCodeItem>(field()); }, "", "FTotal",
       "\"FTotal\" already exists"},
      {"new field named like the first name", [&] { return std::unique_ptr<TCodeItem>(field()); }, "", "fcount",
       "\"fcount\" already exists"},
      {"new field list holding a taken name", [&] { return std::unique_ptr<TCodeItem>(field()); }, "", "FSum, FFails",
       "\"FFails\" already exists"},
      {"new field list naming a field twice", [&] { return std::unique_ptr<TCodeItem>(field()); }, "", "FSum, FSum",
       "\"FSum\" already exists"},
      {"new field with a free name", [&] { return std::unique_ptr<TCodeItem>(field()); }, "", "FSum", nullptr},
      {"the declaration keeps its names and adds one", [&] { return std::unique_ptr<TCodeItem>(field()); },
       "FCount, FTotal", "FCount, FTotal, FSum", nullptr},
      {"the declaration drops a name", [&] { return std::unique_ptr<TCodeItem>(field()); }, "FCount, FTotal",
       "FTotal", nullptr},
      {"the declaration takes a name of another", [&] { return std::unique_ptr<TCodeItem>(field()); },
       "FCount, FTotal", "FCount, FRuns", "\"FRuns\" already exists"},
      {"a field renamed to a name of the list", [&] { return std::unique_ptr<TCodeItem>(field()); }, "FOther",
       "FTotal", "\"FTotal\" already exists"},
      {"new method", method, "", "FTotal", "\"FTotal\" already exists"},
      {"new method on a class field's name", method, "", "FRuns", "\"FRuns\" already exists"},
      {"new method with a free name", method, "", "Total", nullptr},
      {"new property", property, "", "FCount", "\"FCount\" already exists"},
      {"new property with a free name", property, "", "Count", nullptr},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.Name);
    const std::unique_ptr<TCodeItem> item = tc.Make();
    QString refusal;
    // A refusal arrives as an exception, so refusal stays empty when the name is accepted. An
    // exception of another type is not caught here and fails the test.
    try {
      item->CheckNewName(QString::fromUtf8(tc.OldName), QString::fromUtf8(tc.NewName));
    } catch (const EKvToolsException& E) {
      refusal = E.Message();
    }
    EXPECT_EQ(refusal, tc.Refusal ? QString::fromUtf8(tc.Refusal) : QString());
  }
  // The lookup by name finds the declaration that holds the name.
  for (const char* name : {"FCount", "FTotal", "FRuns", "FFails"}) {
    int index = -1;
    ASSERT_TRUE(c->FindChildOnName(QString::fromUtf8(name), index)) << name;
    EXPECT_EQ(c->Children(index)->Kind(), ckField);
    // The child's name is the whole list, such as "FCount, FTotal", hence contains and not
    // equality.
    EXPECT_TRUE(c->Children(index)->Name().contains(QString::fromUtf8(name)));
  }
  int index = -1;
  // "FCoun" is the start of a held name and "Total" the end of one. Both must miss, which a plain
  // substring search in the list would get wrong.
  EXPECT_FALSE(c->FindChildOnName(QStringLiteral("FCoun"), index));
  EXPECT_FALSE(c->FindChildOnName(QStringLiteral("Total"), index));
}

TEST_F(MemberNamesTest, APropertyReadingOneNameOfAMultiNameFieldFindsItsStateField) {
  // "read FTotal" names the second field of the declaration: the property's links see it.
  QStringList unit = CounterUnit;
  // Index 9 is the "end;" of the class, so the property lands after Reset in the public section.
  unit.insert(9, QStringLiteral("    property Total: Integer read FTotal write FTotal;"));
  LinkText(unit);
  auto* p = dynamic_cast<TPropertyItem*>(Member(QStringLiteral("TCounter"), QStringLiteral("Total")));
  ASSERT_NE(p, nullptr);
  // The links are read after this analysis, which ties the property to the members it reads and
  // writes.
  ClassNamed(QStringLiteral("TCounter"))->AnalyzePropLinks();
  const auto* links = dynamic_cast<const TPropertyLinks*>(p->Links());
  ASSERT_NE(links, nullptr);
  ASSERT_NE(links->ReadMember(), nullptr);
  // The link leads to the declaration as one item, so its name is the full list although the
  // property names FTotal alone.
  EXPECT_EQ(links->ReadMember()->Name(), QStringLiteral("FCount, FTotal"));
  ASSERT_NE(links->WriteMember(), nullptr);
  EXPECT_EQ(links->WriteMember()->Name(), QStringLiteral("FCount, FTotal"));
}

// --- accessors of a helper's property ----------------------------------------------------------------

TEST_F(MemberNamesTest, AHelpersAccessorsUseItsClassStateField) {
  const struct {
    const char* Name;
    QStringList Unit;
    const char* UnitFile;
    const char* Class;
  } cases[] = {
      {"class helper", RealCodeLines(QStringLiteral("helper.pas")), "helper.pas", "TListHelper"},
      {"record helper",
       {QStringLiteral("unit rechelp;"), QStringLiteral("interface"), QStringLiteral("type"),
        QStringLiteral("  TPoint2 = record"), QStringLiteral("    X, Y: Integer;"), QStringLiteral("  end;"),
        QStringLiteral("  TPoint2Helper = record helper for TPoint2"), QStringLiteral("  public"),
        QStringLiteral("    function Sum: Integer;"), QStringLiteral("  end;"), QStringLiteral("implementation"),
        QStringLiteral("function TPoint2Helper.Sum: Integer;"), QStringLiteral("begin"),
        QStringLiteral("  Result := X + Y;"), QStringLiteral("end;"), QStringLiteral("end.")},
       "rechelp.pas",
       "TPoint2Helper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Preferences(lanPascal)->SetPropStateField(true);
    LinkText(c.Unit);
    // Sets just the name and the type, so GetLevel, SetLevel and FLevel all have to be derived
    // from "Level".
    TEditorScripts::Add(etPropertyItem, [](TEditable& Part) {
      auto& p = dynamic_cast<TPropertyItem&>(Part);
      p.SetName(QStringLiteral("Level"));
      p.SetDataName(QStringLiteral("Double"));
      return true;
    });
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->AddMember(ClassNamed(QString::fromUtf8(c.Class)), ckProperty, QString()); }),
              QString());
    const QStringList lines = Lines();
    EXPECT_GE(LineOf(lines, QStringLiteral("property Level: Double read GetLevel write SetLevel;")), 0)
        << Text().toStdString();
    const int field = LineOf(lines, QStringLiteral("FLevel: Double;"));
    // At least 1, not 0, because the line above the field is read next.
    ASSERT_GE(field, 1) << Text().toStdString();
    EXPECT_EQ(lines[field - 1].trimmed(), QStringLiteral("class var"));
    // The getter returns the field, the setter assigns it: each body holds its one statement.
    const int getter = LineOf(lines, QStringLiteral("function ") + QString::fromUtf8(c.Class) + QStringLiteral(".GetLevel: Double;"));
    // The body is checked by offset: begin follows the heading and the statement follows begin.
    // value() gives an empty string past the end of the list, so a body cut short fails the
    // comparison instead of reading out of range.
    ASSERT_GE(getter, 0) << Text().toStdString();
    EXPECT_EQ(lines.value(getter + 1).trimmed(), QStringLiteral("begin"));
    EXPECT_EQ(lines.value(getter + 2).trimmed(), QStringLiteral("Result := FLevel;"));
    int setter = -1;
    // Searches by the start of the heading, leaving the form of the parameter open, and stops at
    // the first match.
    for (int i = 0; i < lines.size() && setter < 0; ++i)
      if (lines[i].startsWith(QStringLiteral("procedure ") + QString::fromUtf8(c.Class) + QStringLiteral(".SetLevel(")))
        setter = i;
    ASSERT_GE(setter, 0) << Text().toStdString();
    EXPECT_EQ(lines.value(setter + 2).trimmed(), QStringLiteral("FLevel := Value;"));
    // This is what the getter would contain if it were written without a field name.
    EXPECT_FALSE(Text().contains(QStringLiteral("Result := ;")));
    EXPECT_TRUE(Compiles(QString::fromUtf8(c.UnitFile)));
    TEditorScripts::Clear();
  }
}

}  // namespace member_names
}  // namespace kyx::test
