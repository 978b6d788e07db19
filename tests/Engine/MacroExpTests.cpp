// The macro expander: references, parameters, nesting limits, errors and ExpandMacros.
#include "Engine/MacroExp.h"

#include "Platform/Rtl/Classes.h"
#include "World/Containr.h"
#include "World/Dictionaries.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kyx {
namespace {

// Each entry of Macros is one Name=Value line. The result is a single string in which each output
// line ends with CR LF, so a one-line expansion still carries a line break at its end.
QString Expand(const QString& Text, const QStringList& Macros) {
  TStringList list;
  for (const QString& m : Macros) list.Add(m);
  return ExpandMacros(Text, list);
}

// The message of the expansion error Text raises, empty when none.
QString ExpansionError(const QString& Text, const QStringList& Macros) {
  // Only the expansion error is turned into text. An exception of another type leaves this helper
  // and fails the calling test.
  try {
    Expand(Text, Macros);
  } catch (const EMacroExpansionError& E) {
    return E.Message();
  }
  return QString();
}

// A root context whose macros belong to the test, as its callers' do.
struct TRoot {
  // Declared before Expander so that it is destroyed after it: the macros outlive the expander
  // that refers to them.
  std::vector<std::unique_ptr<TMacro>> Owned;
  TMacroExpander Expander{nullptr, u"<!"_qs, u"!>"_qs};
  QStringList Errors;

  TRoot() {
    // The handler captures this, so a TRoot has to stay where it was built. A copy would still
    // report into the first one's Errors.
    Expander.OnError = [this](TMacroExpander*, const QString& Msg) { Errors << Msg; };
  }
  TMacro* Phrase(const QString& Name, const QString& Text) {
    // Ownership is taken only once AddPhrase has returned. If it throws, Owned is left as it was.
    Owned.emplace_back(Expander.AddPhrase(Name, Text));
    return Owned.back().get();
  }
  TMacro* WithParams(const QString& Name, const QStringList& Params, const QString& Text) {
    TMacro* m = Phrase(Name, Text);
    // The order in Params is the order in which arguments are matched: the first argument of a
    // reference fills the first name added here.
    for (const QString& p : Params) m->Parameters()->Add(p);
    return m;
  }
  QStringList Run(const QString& Line) {
    // Output collects lines over successive SetInput calls, so it is emptied first and the result
    // holds this line's text alone.
    Expander.Output()->Clear();
    Expander.SetInput(Line);
    return Expander.Output()->ToStringList();
  }
  // An empty result means that no expansion error came. The output of a successful run is dropped.
  QString Fails(const QString& Line) {
    try {
      Run(Line);
    } catch (const EMacroExpansionError& E) {
      return E.Message();
    }
    return QString();
  }
};

// --- ExpandMacros --------------------------------------------------------------------------

TEST(MacroExpTest, ExpandMacrosReplacesReferencesLineByLine) {
  struct TCase {
    const char* Name;
    QString Text;
    QStringList Macros;
    QString Expected;
  };
  // Two cases worth tracing. In "  <!x!>;" with the value A, B, C, the two leading blanks are
  // repeated before each value line and the semicolon follows the last one. In the empty value
  // case the line holding only blanks and <!e!> disappears, but the line that was already empty in
  // the input stays.
  const TCase cases[] = {
      {"plain reference", u"a <!x!> b"_qs, {u"x=1"_qs}, u"a 1 b\r\n"_qs},
      {"name without regard to case", u"<!X!>"_qs, {u"x=1"_qs}, u"1\r\n"_qs},
      {"blanks inside the tags", u"<! x !>|<!x!>"_qs, {u"x=1"_qs}, u"1|1\r\n"_qs},
      {"multi-line value indented", u"  <!x!>;"_qs, {u"x=A\r\nB\nC"_qs}, u"  A\r\n  B\r\n  C;\r\n"_qs},
      {"undefined reference kept", u"<!y!> and <!y(1)!>"_qs, {u"x=1"_qs}, u"<!y!> and <!y(1)!>\r\n"_qs},
      {"undefined inside a value kept", u"[<!x!>]"_qs, {u"x=<!y!>"_qs}, u"[<!y!>]\r\n"_qs},
      {"nested value", u"<!x!>"_qs, {u"x=(<!y!>)"_qs, u"y=2"_qs}, u"(2)\r\n"_qs},
      {"empty value drops the line", u"a\r\n  <!e!>  \r\n\r\nb"_qs, {u"e="_qs}, u"a\r\n\r\nb\r\n"_qs},
      {"no end tag after the start", u"a <!x a"_qs, {u"x=1"_qs}, u"a <!x a\r\n"_qs},
      {"two names", u"<!x y!>"_qs, {u"x=1"_qs}, u"<!x y!>\r\n"_qs},
      {"open list at the line's end", u"<!x("_qs, {u"x=1"_qs}, u"<!x(\r\n"_qs},
      {"no name", u"<!!> <!x!>"_qs, {u"x=1"_qs}, u"<!!> 1\r\n"_qs},
      {"entry without = skipped, = in a value kept", u"<!x!>"_qs, {u"novalue"_qs, u" x =a=b"_qs}, u"a=b\r\n"_qs},
      {"inserted text is not scanned again", u"<!x!>!>"_qs, {u"x=<!y"_qs, u"y=1"_qs}, u"<!y!>\r\n"_qs},
      {"line breaks of every kind", u"a\rb\nc\r\n"_qs, {}, u"a\r\nb\r\nc\r\n"_qs},
      {"empty text", QString(), {u"x=1"_qs}, QString()},
      {"every line dropped", u"<!e!>"_qs, {u"e="_qs}, QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Expand(c.Text, c.Macros), c.Expected);
  }
}

TEST(MacroExpTest, ExpandMacrosErrors) {
  // x has no parameters, so even one argument is too many.
  EXPECT_EQ(ExpansionError(u"<!x(1)!>"_qs, {u"x=1"_qs}),
            u"Error expanding line\r<!x(1)!>\rToo many parameters (1) for macro x"_qs);
  // The message quotes the line being expanded when the error came: the inner <!x!> from the
  // value, not the outer <!X!>.
  EXPECT_EQ(ExpansionError(u"<!X!>"_qs, {u"x=<!x!>"_qs}), u"Error expanding line\r<!x!>\rCyclic references in macro x"_qs);
  // Two macros of one name: the second is refused.
  TStringList list;
  // The names differ only in case, which is enough to clash. The refusal is the container's error,
  // so ExpansionError could not be used here.
  list.Add(u"x=1"_qs);
  list.Add(u"X=2"_qs);
  EXPECT_THROW(ExpandMacros(u"<!x!>"_qs, list), EContainerError);
}

// --- parameters --------------------------------------------------------------------------

TEST(MacroExpTest, ArgumentsFillTheParameters) {
  struct TCase {
    QString Line;
    QStringList Expected;
  };
  // Commas split arguments only outside quotes and brackets, so 'p,q' and f(a, b) each stay whole,
  // quotes included. The empty place in (1,,2) is skipped and does not count as an argument. A
  // bare x is plain text, while <!x!> is expanded. The two-line argument A, B gives the lines "A"
  // and "B-3.", as the text after the reference joins the last line.
  const TCase cases[] = {
      {u"<!m(1, 2)!>"_qs, {u"1-2"_qs}},
      {u"<!m('p,q', [r,s])!>"_qs, {u"'p,q'-[r,s]"_qs}},
      {u"<!m(1,,2)!>"_qs, {u"1-2"_qs}},
      {u"<!m (f(a, b), c)!>"_qs, {u"f(a, b)-c"_qs}},
      {u"<!m(<!x!>, x)!>"_qs, {u"outer-x"_qs}},
      {u"<!m(<!two!>, 3)!>."_qs, {u"A"_qs, u"B-3."_qs}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line.toStdString());
    TRoot r;
    r.WithParams(u"m"_qs, {u"a"_qs, u"b"_qs}, u"<!a!>-<!b!>"_qs);
    r.Phrase(u"x"_qs, u"outer"_qs);
    r.Phrase(u"two"_qs, u"A\nB"_qs);
    EXPECT_EQ(r.Run(c.Line), c.Expected);
  }
}

TEST(MacroExpTest, ParametersShadowOuterMacrosAndArgumentsSeeOnlyTheCallers) {
  TRoot r;
  r.Phrase(u"a"_qs, u"outer-a"_qs);
  // Inside m the name a means the parameter, although the root defines a macro a as well.
  r.WithParams(u"m"_qs, {u"a"_qs, u"b"_qs}, u"<!a!>/<!b!>"_qs);
  // The second argument refers to a: it sees the caller's a, not the first parameter.
  EXPECT_EQ(r.Run(u"<!m(inner, <!a!>)!>"_qs), QStringList{u"inner/outer-a"_qs});
}

TEST(MacroExpTest, ArgumentErrorsAreFatal) {
  struct TCase {
    QString Line;
    QString Message;
  };
  // The number in brackets is the count of arguments read, and the macro is named as the reference
  // spells it: <!M()!> reports M although the macro is m. The last case puts m into its own
  // argument list, which already counts as a cycle.
  const TCase cases[] = {
      {u"<!m(1)!>"_qs, u"Not enough parameters (1) for macro m"_qs},
      {u"<!M()!>"_qs, u"Not enough parameters (0) for macro M"_qs},
      {u"<!m(1,2,3)!>"_qs, u"Too many parameters (3) for macro m"_qs},
      {u"<!m(1, [2)!>"_qs, u"Syntax error in parameter list for macro m"_qs},
      {u"<!m('1, 2)!>"_qs, u"Syntax error in parameter list for macro m"_qs},
      {u"<!m(1, (2)!>"_qs, u"Syntax error in parameter list for macro m"_qs},
      {u"<!m(<!m(1,2)!>, 2)!>"_qs, u"Cyclic references in macro m"_qs},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line.toStdString());
    TRoot r;
    r.WithParams(u"m"_qs, {u"a"_qs, u"b"_qs}, u"<!a!>-<!b!>"_qs);
    const QString message = r.Fails(c.Line);
    // Only the end is compared, because the line quoted before the reason changes from case to
    // case.
    EXPECT_TRUE(message.endsWith(u'\r' + c.Message)) << message.toStdString();
    // Stops the test here on an empty list, since last() below needs at least one entry.
    ASSERT_FALSE(r.Errors.isEmpty());
    // The handler gets its own one-line wording of the same error, with a prefix and the line at
    // the end, whereas the exception separates its parts with CR.
    EXPECT_TRUE(r.Errors.last().startsWith(u"Error expanding: "_qs + c.Message + u" in line "_qs));
  }
}

TEST(MacroExpTest, AMissingEndTagAfterTheListIsReportedWithoutStopping) {
  TRoot r;
  r.WithParams(u"m"_qs, {u"p"_qs}, u"[<!p!>]"_qs);
  // After the list (a) an x stands where the end tag should be. The value [a] is still inserted,
  // the blank is swallowed and x!> stays as plain text.
  EXPECT_EQ(r.Run(u"<!m(a) x!>"_qs), QStringList{u"[a]x!>"_qs});
  EXPECT_EQ(r.Errors, QStringList{u"Error expanding: No end tag or illegal end tag !> found in line <!m(a) x!>"_qs});
}

// --- nesting -----------------------------------------------------------------------------

TEST(MacroExpTest, SixteenLevelsWorkAndTheSeventeenthFails) {
  for (int count : {16, 17}) {
    SCOPED_TRACE(count);
    TRoot r;
    // Builds a chain in which each macro refers to the next: for 16 these are m0 to m14, and the
    // m15 added below holds the text that ends it.
    for (int i = 0; i < count - 1; ++i)
      r.Phrase(QStringLiteral("m%1").arg(i), QStringLiteral("<!m%1!>").arg(i + 1));
    r.Phrase(QStringLiteral("m%1").arg(count - 1), u"end"_qs);
    if (count == 16) {
      EXPECT_EQ(r.Run(u"<!m0!>"_qs), QStringList{u"end"_qs});
    } else {
      // m0 is the first level, so m16 is the seventeenth. The error names the reference that would
      // have opened it.
      EXPECT_EQ(r.Fails(u"<!m0!>"_qs), u"Error expanding line\r<!m16!>\rToo many levels (16) in macro m16"_qs);
    }
  }
}

// Macros that each name the next one several times multiply the text level by level: the
// expansion stops at its size budget instead of exhausting memory, while a long chain of single
// references and a large but bounded fan-out still expand.
TEST(MacroExpTest, FanOutStopsAtTheExpansionBudget) {
  // Makes Levels macros that each repeat the next one References times, plus one for the leaf. A
  // full expansion holds References to the power of Levels copies of Leaf.
  const auto chain = [](int Levels, int References, const QString& Leaf) {
    TStringList macros;
    for (int i = 0; i < Levels; ++i)
      macros.Add(QStringLiteral("m%1=").arg(i) + QStringLiteral("<!m%1!>").arg(i + 1).repeated(References));
    macros.Add(QStringLiteral("m%1=").arg(Levels) + Leaf);
    return ExpandMacros(u"<!m0!>"_qs, macros);
  };
  try {
    // Only nine levels deep, so the nesting limit is not what stops it, but a full expansion would
    // be 10^8 characters.
    chain(8, 10, u"x"_qs);
    ADD_FAILURE() << "no error";
  } catch (const EMacroExpansionError& E) {
    // The macro's number is left open, as it depends on where in the chain the budget runs out.
    EXPECT_TRUE(E.Message().contains(u"\rExpansion too large in macro m"_qs)) << E.Message().toStdString();
  }
  // 2^15 copies of the leaf over sixteen levels: large, but within the budget.
  EXPECT_EQ(chain(15, 2, u"a"_qs), u"a"_qs.repeated(1 << 15) + u"\r\n"_qs);
  // The macros m0 to m15 make sixteen levels, the deepest chain that is allowed.
  EXPECT_EQ(chain(15, 1, u"end"_qs), u"end\r\n"_qs);
  // The budget belongs to one expansion: the next starts afresh.
  EXPECT_EQ(chain(4, 10, u"x"_qs).size(), 10000 + 2);
}

TEST(MacroExpTest, ALongLineIsCutInTheMessage) {
  TRoot r;
  r.WithParams(u"m"_qs, {u"a"_qs, u"b"_qs}, u"<!a!>-<!b!>"_qs);
  // The reference takes 8 characters and the dots 62, together 70. The message keeps the first 59
  // and adds three dots.
  const QString line = u"<!m(1)!>"_qs + QString(62, u'.');
  ASSERT_EQ(line.size(), 70);
  EXPECT_EQ(r.Fails(line), u"Error expanding line\r"_qs + line.left(59) + u"...\rNot enough parameters (1) for macro m"_qs);
  // Here 8 and 55 make 63 characters, and a line of that length is still quoted whole.
  const QString shortLine = u"<!m(1)!>"_qs + QString(55, u'.');
  ASSERT_EQ(shortLine.size(), 63);
  EXPECT_EQ(r.Fails(shortLine), u"Error expanding line\r"_qs + shortLine + u"\rNot enough parameters (1) for macro m"_qs);
}

TEST(MacroExpTest, OutputFinishedBeforeAnErrorStays) {
  TRoot r;
  r.Phrase(u"ok"_qs, u"fine"_qs);
  r.Phrase(u"bad"_qs, u"<!bad!>"_qs);
  // SetInput is called directly because Run would clear the output that this test wants to find
  // again.
  r.Expander.SetInput(u"<!ok!>"_qs);
  EXPECT_THROW(r.Expander.SetInput(u"<!bad!>"_qs), EMacroExpansionError);
  EXPECT_EQ(r.Expander.Output()->ToStringList(), QStringList{u"fine"_qs});
}

// --- undefined macros, aliases, switches ---------------------------------------------------

TEST(MacroExpTest, UndefinedMacrosAreRemovedReportedOrFatal) {
  TRoot r;
  // The argument list goes together with the reference. The blanks on both sides stay, hence two
  // of them between a and b.
  EXPECT_EQ(r.Run(u"a <!y(1, 2)!> b"_qs), QStringList{u"a  b"_qs});
  EXPECT_EQ(r.Errors, QStringList{u"Error expanding: Undefined macro y in line a <!y(1, 2)!> b"_qs});
  // The same undefined name now raises the error instead of being removed and reported.
  r.Expander.SetIgnoreUndefinedMacros(false);
  EXPECT_EQ(r.Fails(u"<!y!>"_qs), u"Error expanding line\r<!y!>\rUndefined macro y"_qs);
  // Passing through wins over the switch above, which is still off: the reference is kept and
  // nothing is raised.
  r.Expander.SetThroughputUndefined(true);
  EXPECT_EQ(r.Run(u"<!y!>"_qs), QStringList{u"<!y!>"_qs});
  EXPECT_EQ(r.Fails(u"<!y(1!>"_qs), QString());  // passed through: no list is read
}

TEST(MacroExpTest, AChildAsksItsRootAndTheNearestHandler) {
  TRoot r;
  TMacroExpander child(&r.Expander, u"<!"_qs, u"!>"_qs);
  TMacroExpander grandChild(&child, u"<!"_qs, u"!>"_qs);
  // The root has depth 0, so a child of its child has 2.
  EXPECT_EQ(grandChild.ExpansionDepth(), 2);
  EXPECT_FALSE(grandChild.ThroughputUndefined());
  r.Expander.SetThroughputUndefined(true);
  child.SetThroughputUndefined(false);  // only the root's value counts
  EXPECT_TRUE(grandChild.ThroughputUndefined());
  r.Expander.SetThroughputUndefined(false);
  // Neither child has a handler of its own, so the report climbs to the one on the root.
  grandChild.SetInput(u"<!nothing!>x"_qs);
  EXPECT_EQ(grandChild.Output()->ToStringList(), QStringList{u"x"_qs});
  EXPECT_EQ(r.Errors, QStringList{u"Error expanding: Undefined macro nothing in line <!nothing!>x"_qs});
  // A child finds its ancestors' macros.
  r.Phrase(u"up"_qs, u"found"_qs);
  TMacro* found = nullptr;
  // A hit is handed out through the second argument and also remembered as CurMacro. A miss
  // further down resets both to null.
  EXPECT_TRUE(grandChild.FindMacro(u"UP"_qs, found));
  EXPECT_EQ(found, r.Owned.back().get());
  EXPECT_EQ(grandChild.CurMacro(), found);
  EXPECT_FALSE(grandChild.FindMacro(u"none"_qs, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(grandChild.CurMacro(), nullptr);
}

TEST(MacroExpTest, AliasesNameAMacroOnce) {
  TRoot r;
  r.Phrase(u"target"_qs, u"T"_qs);
  r.Expander.Aliases()->AddNameValue(u"alias"_qs, u"target"_qs);
  r.Expander.Aliases()->AddNameValue(u"second"_qs, u"alias"_qs);
  // The aliases and the target belong to the root, while the references are expanded in a child,
  // so both have to be found through the parent.
  TMacroExpander child(&r.Expander, u"<!"_qs, u"!>"_qs);
  child.SetInput(u"<!alias!>/<!second!>"_qs);
  // An alias never names another alias: the second reference is undefined and removed.
  EXPECT_EQ(child.Output()->ToStringList(), QStringList{u"T/"_qs});
}

TEST(MacroExpTest, ExpandingOffCopiesLines) {
  TRoot r;
  // With expanding on, an empty value would drop the whole line. Here the line comes back with its
  // blanks.
  r.Phrase(u"x"_qs, u""_qs);
  r.Expander.SetExpanding(false);
  EXPECT_EQ(r.Run(u"  <!x!>  "_qs), QStringList{u"  <!x!>  "_qs});
  // Positions count from 1: the tag follows two characters, so it is at 3.
  EXPECT_EQ(r.Expander.StartTagPos(u"ab<!x"_qs), 3);
  // The start tag alone decides. No name or end tag is needed, but the tag's characters must be
  // adjacent.
  EXPECT_TRUE(r.Expander.NeedsExpanding(u"<!"_qs));
  EXPECT_FALSE(r.Expander.NeedsExpanding(u"< !"_qs));
}

TEST(MacroExpTest, OtherTags) {
  // A local macro that the root expander only refers to. It is declared before the expander and so
  // destroyed after it.
  TMacro m(u"n"_qs);
  m.Lines()->Add(u"v"_qs);
  TMacroExpander e(nullptr, u"{{"_qs, u"END"_qs);
  EXPECT_EQ(e.AddMacro(&m), &m);
  EXPECT_EQ(e.Macros(0), &m);
  e.SetInput(u"a{{n END b"_qs);
  // The end tag after the name is compared without regard to case, once the line holds it.
  e.SetInput(u"a{{n end b END"_qs);
  e.SetInput(u"{{n end"_qs);     // the line does not hold the end tag: no reference
  e.SetInput(u"{{nEND"_qs);      // the name runs to the line's end
  // Nothing clears the output between the four inputs, so their lines add up in order.
  EXPECT_EQ(e.Output()->ToStringList(), (QStringList{u"av b"_qs, u"av b END"_qs, u"{{n end"_qs, u"{{nEND"_qs}));
}

TEST(MacroExpTest, TagsAreValidated) {
  struct TCase {
    QString Start;
    QString End;
    QString Message;
  };
  // The message repeats the end tag, so for an empty one it ends in a blank.
  const TCase cases[] = {
      {QString(), u"!>"_qs, u"Empty StartTag"_qs},
      {u"<!"_qs, QString(), u"Illegal EndTag "_qs},
      {u"<!"_qs, u"(x"_qs, u"Illegal EndTag (x"_qs},
  };
  for (const TCase& c : cases) {
    try {
      TMacroExpander e(nullptr, c.Start, c.End);
      ADD_FAILURE() << "no error for " << c.Message.toStdString();
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), c.Message);
    }
  }
}

TEST(MacroExpTest, ArbitraryLinesEndInOutputOrAnExpansionError) {
  // Lines made of tag pieces, names, brackets, quotes and commas in a fixed pseudo-random
  // order: every line is expanded or fails with the expansion error, nothing else.
  const QStringList pieces{u"<!"_qs, u"!>"_qs, u"("_qs, u")"_qs, u"["_qs, u"]"_qs, u"'"_qs, u","_qs,
                           u" "_qs,  u"m"_qs,  u"x"_qs, u"a"_qs, u"\t"_qs, u"<"_qs, u"!"_qs};
  // The sequence is the same in each run and on each platform, because unsigned arithmetic wraps
  // by definition. A failing line can therefore be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t Limit) {
    seed = seed * 1103515245u + 12345u;
    // Uses the upper bits, as the low bits of such a generator repeat after a short period.
    return (seed >> 16) % Limit;
  };
  int expanded = 0, failed = 0;
  for (int n = 0; n < 3000; ++n) {
    TRoot r;
    r.WithParams(u"m"_qs, {u"a"_qs, u"b"_qs}, u"<!a!>-<!b!>"_qs);
    r.Phrase(u"x"_qs, u"X\nY"_qs);
    // The phrase a shares its name with m's first parameter, so the random lines also reach
    // shadowing and a nested two-line value.
    r.Phrase(u"a"_qs, u"<!x!>"_qs);
    QString line;
    const uint32_t length = 1 + next(24);
    for (uint32_t i = 0; i < length; ++i) line += pieces[static_cast<int>(next(pieces.size()))];
    try {
      r.Run(line);
      ++expanded;
    } catch (const EMacroExpansionError&) {
      ++failed;
    }
  }
  // Both counts must be positive, otherwise the loop would have exercised only one of the two
  // outcomes.
  EXPECT_GT(expanded, 0);
  EXPECT_GT(failed, 0);
}

// --- macros ------------------------------------------------------------------------------

TEST(MacroExpTest, ADuplicateNameIsRefusedAndTheNewMacroDestroyed) {
  TRoot r;
  r.Phrase(u"Name"_qs, u"1"_qs);
  // Called on the expander and not through Phrase: the call throws before a pointer comes back, so
  // the test has nothing to free.
  EXPECT_THROW(r.Expander.AddPhrase(u"nAME"_qs, u"2"_qs), EContainerError);
  EXPECT_EQ(r.Expander.MacroCount(), 1);
  // A child owns its macros; a refused one is freed all the same (no leak under ASan).
  TMacroExpander child(&r.Expander, u"<!"_qs, u"!>"_qs);
  // The returned pointer is ignored on purpose, because the child is the owner here.
  child.AddPhrase(u"own"_qs, u"x"_qs);
  EXPECT_THROW(child.AddPhrase(u"OWN"_qs, u"y"_qs), EContainerError);
  EXPECT_EQ(child.MacroCount(), 1);
}

TEST(MacroExpTest, MacroNamesAreTrimmedValidatedAndAnnounced) {
  TMacro m(u"  name  "_qs);
  EXPECT_EQ(m.Name(), u"name"_qs);
  EXPECT_EQ(m.ItemDescription(), u"name"_qs);
  QStringList log;
  m.OnNameChange = [&](TObject*) { log << u"renamed "_qs + m.Name(); };
  // The validator refuses by throwing. It runs before the name is stored, so a refused macro keeps
  // its old one.
  m.OnValidateRename = [&](TMacro*, const QString& NewName) {
    if (NewName == u"bad"_qs) throw EKvToolsException(u"refused"_qs);
  };
  m.OnChange = [&](TObject*) { log << u"changed"_qs; };
  m.SetName(u"name"_qs);  // unchanged: nothing
  m.SetName(u" other"_qs);
  EXPECT_THROW(m.SetName(u"bad"_qs), EKvToolsException);
  EXPECT_EQ(m.Name(), u"other"_qs);
  try {
    m.SetName(u"   "_qs);
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), u"Empty macro identifiers not allowed"_qs);
  }
  // Edits of the text and of the parameters each raise OnChange, while a rename raises only
  // OnNameChange. That gives one "renamed" and two "changed" entries.
  m.Lines()->Add(u"x"_qs);
  m.Parameters()->Add(u"p"_qs);
  EXPECT_EQ(log, (QStringList{u"renamed other"_qs, u"changed"_qs, u"changed"_qs}));
  TMacro empty{QString()};  // an empty name given at creation is kept silently
  EXPECT_TRUE(empty.Name().isEmpty());
  // Keys compare without regard to case.
  TMacro upper(u"OTHER"_qs);
  EXPECT_EQ(TMacro::Compare(TMacro::KeyOf(&m), TMacro::KeyOf(&upper)), 0);
  EXPECT_TRUE(TMacro::IsSortable());
}

TEST(MacroExpTest, IsValidMacroIdent) {
  // Unlike a Pascal identifier, a macro name may start with a digit.
  for (const QString& name : {u"a"_qs, u"9lives"_qs, u"Class_Name"_qs, u"_"_qs}) EXPECT_TRUE(IsValidMacroIdent(name));
  // Letters outside ASCII are refused too, as is the empty name.
  for (const QString& name : {QString(), u"a b"_qs, u"a-b"_qs, u"\u00e4"_qs, u"x!"_qs}) EXPECT_FALSE(IsValidMacroIdent(name));
}

}  // namespace
}  // namespace kyx
