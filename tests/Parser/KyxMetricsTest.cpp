// Live metrics: the hints the Pascal metrics handler gives while the Delphi explorer parses,
// their thresholds, texts and places, and the options they follow.
#include "KyxMetricsTestSupport.h"

#include "Engine/ParsingLocks.h"
#include "Platform/Windows/Registry.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <QSet>
#include <atomic>
#include <thread>

namespace kyx::test {
namespace {

// A routine whose text spans exactly Lines lines.
QString RoutineOfLines(int Lines) {
  // The fixed text takes three lines, two before the loop and "end;" after it, so 50 lines need 47
  // calls of Sleep. A number below 3 still gives three lines. The last line has no break, which
  // would otherwise leave the count open to doubt.
  QString text = QStringLiteral("procedure P;\nbegin\n");
  for (int i = 0; i < Lines - 3; ++i) text += QStringLiteral("  Sleep(0);\n");
  return text + QStringLiteral("end;");
}

// A routine with Count nested routines.
QString RoutineWithNested(int Count) {
  // The index makes the names differ, N0 and N1 and so on, so the nested routines are separate
  // declarations and not repeats of one.
  QString text = QStringLiteral("procedure P;\n");
  for (int i = 0; i < Count; ++i) text += QStringLiteral("  procedure N%1;\n  begin\n  end;\n").arg(i);
  return text + QStringLiteral("begin\nend;");
}

// --- thresholds ------------------------------------------------------------------------------

struct TThresholdCase {
  // Ends up as the last part of the test's name, so it must be unique in the table and hold
  // nothing but letters, digits and underscores.
  const char* Name;
  // Only the hints of this metric are compared. The others are switched on as well and may give
  // hints for the same body.
  TKyxMetric Metric;
  QString Body;           // the implementation section
  std::vector<std::string> Expected;  // the texts of the metric's hints
};

// Joins the metrics fixture with a table row, so each row runs as a test of its own with a fresh
// fixture.
class KyxMetricsThresholdTest : public KyxMetricsTest, public ::testing::WithParamInterface<TThresholdCase> {};

TEST_P(KyxMetricsThresholdTest, GivesTheHintsOfTheThreshold) {
  const TThresholdCase& c = GetParam();
  // No option is edited here, so the rows are measured against the default thresholds.
  Parse(UnitWithImplementation(c.Body));
  // On a mismatch the messages of the parse are printed too, which shows whether a parse error or
  // a wrong count is behind it.
  EXPECT_EQ(HintTexts(c.Metric), c.Expected) << AllMessages();
}

// The rows come in pairs around a bound. The defaults are 50 lines, 6 parameters and 3 nested
// routines: 50 lines and 6 parameters already give a hint, while nested routines must exceed their
// bound, so 3 give none and 4 give one. A change of a default or of a comparison shows up here.
const TThresholdCase ThresholdCases[] = {
    {"Routine50Lines", mtLongMethods, RoutineOfLines(50), {"50 lines: P"}},
    {"Routine49Lines", mtLongMethods, RoutineOfLines(49), {}},
    {"SixParams", mtLongParams, Q("procedure P(A, B, C: Integer; var D: string; E, F: Byte);\nbegin\nend;"),
     {"6 params in P"}},
    {"FiveParams", mtLongParams, Q("procedure P(A, B, C: Integer; var D: string; E: Byte);\nbegin\nend;"), {}},
    // The separators of generic arguments, default strings and nested parentheses are no
    // parameters: six written parameters with many such separators stay six, and two stay two.
    {"SixParamsWithGenericsAndDefaults", mtLongParams,
     Q("procedure P(A: TDictionary<string, TPair<Integer, Byte>>; B: array of Integer; C, D: Byte;\n"
       "  E: string = ', ;'; F: Integer = Ord(High(Byte)));\nbegin\nend;"),
     {"6 params in P"}},
    {"GenericsAndDefaultStringCountTwo", mtLongParams,
     Q("procedure P(const D: TDictionary<string, Integer>; const Sep: string = '; ';\n"
       "  const X: TArray<TPair<string, string>> = nil; const Y: string = ''';,''');\nbegin\nend;"),
     {}},
    {"ThreeNested", mtNestedProcs, RoutineWithNested(3), {}},
    {"FourNested", mtNestedProcs, RoutineWithNested(4), {"4 nested procedures in P"}},
    {"TodoLineComment", mtTODOItems, Q("procedure P;\nbegin\n  // TODO: x\nend;"), {"TODO: x (P)"}},
    {"TodoBraceComment", mtTODOItems, Q("procedure P;\nbegin\n  {TODO- x}\nend;"), {"TODO- x (P)"}},
    {"TodoParenthesisComment", mtTODOItems, Q("procedure P;\nbegin\n  (* todo fix *)\nend;"),
     {"todo fix  (P)"}},
    {"TodoAlone", mtTODOItems, Q("procedure P;\nbegin\n  {TODO}\nend;"), {"TODO (P)"}},
    {"TodoOverTwoLines", mtTODOItems, Q("procedure P;\nbegin\n  { TODO: first\n    second }\nend;"),
     {"TODO: first      second  (P)"}},
    {"Todos", mtTODOItems, Q("procedure P;\nbegin\n  // TODOS\nend;"), {}},
    {"Tod", mtTODOItems, Q("procedure P;\nbegin\n  // TOD\nend;"), {}},
    {"TodoInsideText", mtTODOItems, Q("procedure P;\nbegin\n  // later: TODO\nend;"), {}},
    {"NoMagicNumbers", mtMagicNumbers, Q("procedure P;\nbegin\n  X := 0 + 1 + $1 + 0.0 + $0 + 0E5;\nend;"), {}},
    {"MagicNumbers", mtMagicNumbers, Q("procedure P;\nbegin\n  X := 2 + $10 + 1.0 + 1.5 + 1E3;\nend;"),
     {"2 in P", "$10 in P", "1.0 in P", "1.5 in P", "1E3 in P"}},
    {"UnreadableHexIsNoMagicNumber", mtMagicNumbers,
     Q("procedure P;\nbegin\n  X := $FFFFFFFFFFFFFFFFFFFF;\nend;"), {}},
    {"InlineConstantsAreNoMagicNumbers", mtMagicNumbers,
     Q("procedure P;\nbegin\n  const C = 42;\n  X := C + 3;\nend;"), {"3 in P"}},
    {"NumbersOutsideBodiesAreNoMagicNumbers", mtMagicNumbers,
     Q("const C = 42;\nprocedure P(A: Integer = 7);\nvar V: array[0..9] of Byte;\nbegin\nend;"), {}},
};

// The last argument names each test after its row instead of its index, so a failing case can be
// found and run by name.
INSTANTIATE_TEST_SUITE_P(Table, KyxMetricsThresholdTest, ::testing::ValuesIn(ThresholdCases),
                         [](const ::testing::TestParamInfo<TThresholdCase>& I) { return std::string(I.param.Name); });

TEST_F(KyxMetricsTest, LongParamListOfTheExampleCountsTwoParameters) {
  // The comma inside the angle brackets and the semicolon inside the quotes separate nothing. One
  // semicolon is left between the two parameters, hence 2.
  EXPECT_EQ(TKyxMetricsHandler::ParamCount(u"const D: TDictionary<string, Integer>; const Sep: string = '; '"), 2);
  // With the default of 6 a unit with two parameters would give no hint. The bound of 2 makes the
  // count visible in the hint's text.
  EditOptions([](TKyxMetricsOptions& O) { O.SetLongParams(2); });
  Parse(UnitWithImplementation(
      Q("procedure P(const D: TDictionary<string, Integer>; const Sep: string = '; ');\nbegin\nend;")));
  EXPECT_EQ(HintTexts(mtLongParams), THints{"2 params in P"});
}

TEST_F(KyxMetricsTest, ParameterCountsFollowTheSeparatorsOfTheList) {
  // The count is one more than the separators outside brackets and strings, and 0 for a blank
  // list. "A, B: Integer; C: string" has a comma and a semicolon, so 3. The signs "<=" and "<>"
  // open no bracket, and a doubled quote does not end a string.
  const struct {
    const char16_t* Text;
    int Count;
  } cases[] = {
      {u"", 0},
      {u"   ", 0},
      {u"A: Integer", 1},
      {u"A, B: Integer", 2},
      {u"A, B: Integer; C: string", 3},
      {u"A: TFunc<Integer, string, Boolean>", 1},
      {u"A: Boolean = 1 <= 2; B: Boolean = 1 <> 2", 2},
      {u"A: Integer = Max(1, 2); B: set of Byte = [1, 2]", 2},
      {u"A: string = 'it''s, ok;'", 1},
      // An unbalanced "<" in a default expression holds until the group's ";".
      {u"A: Boolean = 1 < 2, B: Integer; C: Byte", 2},
  };
  // In the last row the "<" hides the comma before B, so A and B count as one. The semicolon ends
  // that state and C is the second, which gives 2.
  for (const auto& c : cases)
    EXPECT_EQ(TKyxMetricsHandler::ParamCount(QStringView(c.Text)), c.Count) << QString::fromUtf16(c.Text).toStdString();
}

TEST_F(KyxMetricsTest, RoutineChecksMeasureTheImplementationAndNameTheDeclaration) {
  // The bounds are low enough for one small method to break both. The nested routines have three
  // lines each, below the bound of 4, so they add no hint of their own. The other metrics are off
  // because the whole hint list is compared below.
  EditOptions([](TKyxMetricsOptions& O) {
    O.SetLongMethod(4);
    O.SetNestedProcs(1);
    O.SetDisabledMetrics(AllKyxMetrics - TKyxMetrics{mtLongMethods, mtNestedProcs});
  });
  Parse(Q("unit U;\ninterface\ntype\n  TA = class\n  type\n    TB = class\n      procedure M;\n    end;\n  end;\n"
          "implementation\n"
          "procedure TA.TB.M;\n  procedure N1;\n  begin\n  end;\n  procedure N2;\n  begin\n  end;\nbegin\nend;\n"
          "end.\n"));
  // Placed at the implementation's line (1-based) and indentation; one hint each, for the
  // declaration and its implementation together.
  EXPECT_EQ(Hints(), (THints{"Long methods|11|0|9 lines: TA.TB.M",
                                  "Many nested procedures|11|0|2 nested procedures in TA.TB.M"}));
}

TEST_F(KyxMetricsTest, ForwardRoutinesCountTheParametersOfTheirImplementation) {
  // The bound of 2 would catch P if its forward declaration were counted, as that one has two
  // parameters.
  EditOptions([](TKyxMetricsOptions& O) { O.SetLongParams(2); });
  Parse(UnitWithImplementation(Q("procedure P(A, B: Integer); forward;\nprocedure Q(A: Integer); forward;\n"
                                 "procedure P;\nbegin\nend;\nprocedure Q(A: Integer);\nbegin\nend;")));
  // P's implementation repeats no parameters; Q has one.
  EXPECT_EQ(HintTexts(mtLongParams), THints());
}

// --- options ----------------------------------------------------------------------------------

TEST_F(KyxMetricsTest, OptionsStartWithEveryMetricAndTheDefaultThresholds) {
  const TKyxMetricsOptions& o = Options();
  EXPECT_EQ(o.EnabledMetrics(), AllKyxMetrics);
  EXPECT_TRUE(o.DisabledMetrics().IsEmpty());
  EXPECT_EQ(o.LongLine(), 128);
  EXPECT_EQ(o.LongMethod(), 50);
  EXPECT_EQ(o.LongParams(), 6);
  EXPECT_EQ(o.NestedProcs(), 3);
  EXPECT_TRUE(Options().ForceVisible());
  // One of the twelve, mtUnwiredEventhandlers, has no hints to check, which is why the loops over
  // the metrics further down leave it out or expect nothing for it.
  EXPECT_EQ(AllKyxMetrics.Size(), 12);
}

// Counts the calls of Change.
class TCountingOptions : public TKyxMetricsOptions {
public:
  // The setters call this when a value really changes, so the counter tells a stored change from a
  // call without effect.
  void Change() override { ++Changes; }
  int Changes = 0;
};

TEST_F(KyxMetricsTest, IntegerSettersRaiseValuesBelowOneAndReportOnlyChanges) {
  TCountingOptions o;
  using TSetter = void (TKyxMetricsOptions::*)(int);
  using TGetter = int (TKyxMetricsOptions::*)() const;
  // Pointers to the setter and getter let one loop put the four integer properties through the
  // same steps.
  const struct {
    const char* Name;
    TSetter Set;
    TGetter Get;
  } props[] = {{"LongLine", &TKyxMetricsOptions::SetLongLine, &TKyxMetricsOptions::LongLine},
               {"LongMethod", &TKyxMetricsOptions::SetLongMethod, &TKyxMetricsOptions::LongMethod},
               {"LongParams", &TKyxMetricsOptions::SetLongParams, &TKyxMetricsOptions::LongParams},
               {"NestedProcs", &TKyxMetricsOptions::SetNestedProcs, &TKyxMetricsOptions::NestedProcs}};
  for (const auto& p : props) {
    SCOPED_TRACE(p.Name);
    // One object serves all rows, so the counter restarts for each property.
    o.Changes = 0;
    (o.*p.Set)(0);
    // The value 0 is raised to 1. That differs from the default of the property, whether 128, 50,
    // 6 or 3, so it counts as one change.
    EXPECT_EQ((o.*p.Get)(), 1);
    EXPECT_EQ(o.Changes, 1);
    (o.*p.Set)(-5);  // still 1: no change
    EXPECT_EQ((o.*p.Get)(), 1);
    EXPECT_EQ(o.Changes, 1);
    (o.*p.Set)(7);
    // A value above the bound is stored as it is and reported as the second change.
    EXPECT_EQ((o.*p.Get)(), 7);
    EXPECT_EQ(o.Changes, 2);
  }
}

TEST_F(KyxMetricsTest, LongLineZeroStoresOne) {
  EditOptions([](TKyxMetricsOptions& O) {
    // The setter raises 0 to 1, and the parse below works with that bound.
    O.SetLongLine(0);
    O.SetDisabledMetrics(AllKyxMetrics - mtLongLines);
  });
  EXPECT_EQ(Options().LongLine(), 1);
  Parse(Q("unit U;\ninterface\nimplementation\n\nend.\n"));
  // Every line longer than one column; the empty line is not.
  // The line of a section keyword names its section.
  EXPECT_EQ(Hints(), (THints{"Long lines|1|7|7 columns", "Long lines|2|9|9 columns (interface)",
                             "Long lines|3|14|14 columns (implementation)", "Long lines|5|4|4 columns"}));
}

TEST_F(KyxMetricsTest, DisabledMetricsAreTheComplementOfTheEnabledOnes) {
  TKyxMetricsOptions o;
  // Setting the disabled metrics is the way to choose the enabled ones, which are derived as the
  // rest of the full set.
  o.SetDisabledMetrics(TKyxMetrics{mtLongLines, mtTODOItems});
  EXPECT_EQ(o.EnabledMetrics(), (AllKyxMetrics - TKyxMetrics{mtLongLines, mtTODOItems}));
  EXPECT_FALSE(o.Enabled(mtTODOItems));
  EXPECT_TRUE(o.Enabled(mtMagicNumbers));
  // Bits beyond the twelve metrics are no metrics.
  o.SetDisabledMetrics(TKyxMetrics::FromBits(0xF000u | (1u << mtWithStatements)));
  // The mask 0xF000 sets bits 12 to 15, while the twelve metrics take bits 0 to 11. The setter
  // drops the surplus, so the set compares equal to one holding the single real metric.
  EXPECT_EQ(o.DisabledMetrics(), TKyxMetrics{mtWithStatements});
}

TEST_F(KyxMetricsTest, AssignCopiesThePublishedProperties) {
  // Each value set here differs from its default, so a property that Assign left out would show up
  // as a default in the copy.
  TKyxLiveMetricsOptions source;
  source.SetDisabledMetrics(TKyxMetrics{mtAnonymousMethods});
  source.SetLongLine(80);
  source.SetLongMethod(20);
  source.SetLongParams(4);
  source.SetNestedProcs(2);
  source.SetForceVisible(false);
  // A plain options object can take its values from a live one. ForceVisible is checked on the
  // live copy further down.
  TKyxMetricsOptions copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.DisabledMetrics(), TKyxMetrics{mtAnonymousMethods});
  EXPECT_EQ(copy.LongLine(), 80);
  EXPECT_EQ(copy.LongMethod(), 20);
  EXPECT_EQ(copy.LongParams(), 4);
  EXPECT_EQ(copy.NestedProcs(), 2);
  TKyxLiveMetricsOptions live;
  live.Assign(&source);
  EXPECT_FALSE(live.ForceVisible());
  EXPECT_EQ(live.LongLine(), 80);
  // Anything else is refused as persistent objects refuse it.
  TStringScanFilter filter;
  // The filter is an object of an unrelated class, so there is nothing to copy and the assignment
  // raises instead of doing nothing.
  EXPECT_THROW(copy.Assign(&filter), EConvertError);
}

TEST_F(KyxMetricsTest, RegistryRoundTripUsesThePropertyNames) {
  // Declared before the store, so the folder is removed only after the store has been destroyed.
  TempDir dir;
  // The store is shared by the two registry objects below, so the second reads what the first
  // wrote.
  auto store = CreateRegistryStore(dir.File(Q("registry.kvreg")));
  {
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(Q("Software\\Test\\Metrics"), true));
    EditOptions([](TKyxMetricsOptions& O) {
      O.SetDisabledMetrics(TKyxMetrics{mtLongLines, mtHardCodedStrings});
      O.SetLongMethod(75);
    });
    // Set directly on the live options, since the callback above receives them as
    // TKyxMetricsOptions.
    Options().SetForceVisible(false);
    Options().SaveToRegistry(reg);
    // The stored form is part of what is tested: sets as names in brackets, numbers as decimal
    // text and Booleans as words. Settings already saved depend on these names and forms.
    EXPECT_EQ(reg.ReadString(Q("DisabledMetrics")), Q("[mtLongLines,mtHardCodedStrings]"));
    EXPECT_EQ(reg.ReadString(Q("LongMethod")), Q("75"));
    EXPECT_EQ(reg.ReadString(Q("ForceVisible")), Q("False"));
    // A value below the bound as the user's hand may have written it.
    reg.WriteString(Q("LongParams"), Q("0"));
  }
  // A new object starts with the defaults, so the values that differ from them below must come
  // from the registry.
  TKyxLiveMetricsOptions loaded;
  TRegistry reg(store);
  // The key is opened without leave to create it, so this fails if nothing was saved under that
  // path.
  ASSERT_TRUE(reg.OpenKey(Q("Software\\Test\\Metrics"), false));
  loaded.LoadFromRegistry(reg);
  EXPECT_EQ(loaded.DisabledMetrics(), (TKyxMetrics{mtLongLines, mtHardCodedStrings}));
  EXPECT_EQ(loaded.LongMethod(), 75);
  // The text "0" was written past the setter, yet loading applies the same lower bound and gives
  // 1.
  EXPECT_EQ(loaded.LongParams(), 1);
  EXPECT_EQ(loaded.LongLine(), 128);
  EXPECT_FALSE(loaded.ForceVisible());
  // Loading leaves no update open. An open one would keep the count above zero.
  EXPECT_EQ(loaded.UpdateCount(), 0);
}

TEST_F(KyxMetricsTest, AnUpdateHoldsTheParsingLockAgainstOtherThreads) {
  // Written by the other thread and read by this one while both run, so it must be atomic.
  std::atomic<bool> entered{false};
  std::thread other;
  {
    // The object takes the parsing lock for as long as it lives and raises the update count. The
    // inner block decides when the lock is released.
    TKyxMetricsOptionsUpdate update(Options());
    EXPECT_EQ(Options().UpdateCount(), 1);
    other = std::thread([&] {
      TParsingLockGuard lock;
      entered = true;
    });
    // Gives the other thread time to start and reach the lock, where it has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An expectation, not an assertion: an early return here would destroy a thread that has not
    // been joined, and that ends the program.
    EXPECT_FALSE(entered.load());
  }
  // The join must follow the block above. Inside it, this thread would wait for the other one
  // while holding the lock that one needs.
  other.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(Options().UpdateCount(), 0);
}

TEST_F(KyxMetricsTest, AParseWorksOnTheCopyTakenWhenItStarted) {
  EditOptions([](TKyxMetricsOptions& O) { O.SetLongParams(2); });
  Parse(UnitWithImplementation(Q("procedure P(A, B: Integer);\nbegin\nend;")));
  EXPECT_EQ(HintTexts(mtLongParams), THints{"2 params in P"});
  // The cast is needed to reach the handler's own copy of the options. The pointer is used again
  // after the Refresh below, which keeps the same handler.
  const auto* handler = dynamic_cast<TKyxMetricsHandler*>(Explorer->MetricsHandler());
  ASSERT_NE(handler, nullptr);
  // Raising the bound to 3 changes the shared options, but the handler keeps the 2 it copied when
  // the last parse began.
  EditOptions([](TKyxMetricsOptions& O) { O.SetLongParams(3); });
  EXPECT_EQ(handler->Options().LongParams(), 2);
  // Refresh parses again with the same explorer, and its start is the moment when the new options
  // are copied.
  Explorer->Refresh(UnitWithImplementation(Q("procedure P(A, B: Integer);\nbegin\nend;")));
  EXPECT_EQ(handler->Options().LongParams(), 3);
  EXPECT_EQ(HintTexts(mtLongParams), THints());
}

// --- the whole set ---------------------------------------------------------------------------

QString ReadText(const QString& FileName) {
  QFile f(FileName);
  // A file that cannot be opened gives a null string, so callers must check for empty text or for
  // a result that shows real code was parsed.
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

QString ReadFixture(const QString& Name) { return ReadText(TestDataDir() + QStringLiteral("/metrics/") + Name); }

// Thresholds that keep the fixture short.
void UseSmallThresholds(TKyxMetricsOptions& O) {
  // These bounds must fit the fixture and its list of expected hints. Changing one means checking
  // AllMetrics.hints again.
  O.SetLongMethod(10);
  O.SetLongLine(60);
  O.SetLongParams(4);
  O.SetNestedProcs(2);
}

TEST_F(KyxMetricsTest, AUnitWithEveryMetricGivesTheGoldenHints) {
  const QString code = ReadFixture(Q("AllMetrics.pas"));
  // Without the fixture the text would be empty, and the comparison below would fail for a reason
  // hard to see.
  ASSERT_FALSE(code.isEmpty());
  THints expected;
  // Each line of the file is one hint in the form category, line, column and text, parted by bars.
  // Empty parts are skipped, so a final line break adds no expected hint.
  for (const QString& line : ReadFixture(Q("AllMetrics.hints")).split(u'\n', Qt::SkipEmptyParts))
    expected.push_back(line.toStdString());
  EditOptions(UseSmallThresholds);
  Parse(code);
  // The fixture must parse without errors, so that no hint is lost or moved by error recovery.
  EXPECT_EQ(AllMessages(smtError), "");
  EXPECT_EQ(Hints(), expected);
  // Every category of the handler is there.
  QSet<QString> categories;
  // The part before the first bar is the category.
  for (const std::string& h : Hints()) categories.insert(QString::fromStdString(h).section(u'|', 0, 0));
  for (int m = mtLongMethods; m <= mtAnonymousMethods; ++m) {
    if (m == mtUnwiredEventhandlers) continue;
    EXPECT_TRUE(categories.contains(KyxMetricCategory(TKyxMetric(m)))) << m;
  }
}

TEST_F(KyxMetricsTest, WithEveryMetricDisabledAParseAddsNoHint) {
  EditOptions([](TKyxMetricsOptions& O) {
    UseSmallThresholds(O);
    O.SetDisabledMetrics(AllKyxMetrics);
  });
  Parse(ReadFixture(Q("AllMetrics.pas")));
  // Shows that the unit was really parsed. An unread fixture would also give no hints.
  EXPECT_GT(Module()->ChildCount(), 3);
  EXPECT_EQ(Hints(), THints());
}

TEST_F(KyxMetricsTest, EachMetricAloneGivesOnlyItsOwnHints) {
  EditOptions(UseSmallThresholds);
  const QString code = ReadFixture(Q("AllMetrics.pas"));
  Parse(code);
  // The hints with every metric on are the reference from which each single metric's share is
  // taken.
  const THints all = Hints();
  for (int m = mtLongMethods; m <= mtAnonymousMethods; ++m) {
    SCOPED_TRACE(m);
    EnableOnly(TKyxMetric(m));
    Parse(code);
    THints expected;
    const std::string category = KyxMetricCategory(TKyxMetric(m)).toStdString();
    // The bar after the category keeps one that merely begins with the same words from matching. A
    // metric without a category keeps an empty list, so it must give no hints.
    for (const std::string& h : all)
      if (!category.empty() && h.starts_with(category + '|')) expected.push_back(h);
    EXPECT_EQ(Hints(), expected);
  }
}

TEST_F(KyxMetricsTest, TheNextParseStartsWithoutTheHintsOfTheLastOne) {
  Parse(UnitWithImplementation(Q("procedure P;\nbegin\n  X := 5;\nend;")));
  // The same explorer parses twice. The hint for 5 must be gone, and adding to the old list would
  // show both numbers.
  Explorer->Refresh(UnitWithImplementation(Q("procedure P;\nbegin\n  X := 6;\nend;")));
  EXPECT_EQ(HintTexts(mtMagicNumbers), THints{"6 in P"});
}

// --- single checks --------------------------------------------------------------------------

TEST_F(KyxMetricsTest, WithStatementsAreCutBeforeTheirDo) {
  EnableOnly(mtWithStatements);
  Parse(UnitWithImplementation(Q("procedure P;\nbegin\n"
                                 "  with A.DoIt, B['do'] do begin end;\n"
                                 "  WITH Form,\n    Button do;\n"
                                 "  with X {do} do Y := 1;\n"
                                 "end;")));
  EXPECT_EQ(Hints(), (THints{"with statements|6|3|with A.DoIt, B['do'] (P)",
                                  "with statements|7|3|WITH Form, (P)",
                                  "with statements|9|3|with X {do} (P)"}));
}

TEST_F(KyxMetricsTest, HardCodedStringsFollowTheResourceStringScanFilter) {
  EnableOnly(mtHardCodedStrings);
  const QString code = UnitWithImplementation(
      Q("procedure P;\nbegin\n"
        "  S := 'plain text';\n"
        "  S := 'x';\n"
        "  Assert(S <> 'in an assertion');\n"
        "  S := 'tagged'; // do not localize\n"
        "  S := '{12345678-1234-1234-1234-123456789ABC}';\n"
        "  S := '%d';\n"
        "end;"));
  // With the default filter the assertion and the line marked "do not localize" are passed over,
  // and 'x' and '%d' give nothing. The text in braces is still reported.
  Parse(code);
  EXPECT_EQ(HintTexts(mtHardCodedStrings),
            (THints{"'plain text' in P", "'{12345678-1234-1234-1234-123456789ABC}' in P"}));
  // The string filter switched on, a longer minimum, no line filter: the next parse follows.
  {
    // The filter is changed between Lock and Unlock, so nothing between them may leave the block
    // early.
    TStringScanFilter::Lock();
    TStringScanFilter& filter = ResStrOptions().ScanFilter();
    filter.SetUseStringFilter(true);
    filter.SetUseLineFilter(false);
    filter.SetMinStringLength(7);
    TStringScanFilter::Unlock();
  }
  // The filter is read anew for this parse. The assertion's text now appears because the line
  // filter is off, the text in braces falls to the string filter, and 'tagged' with its six
  // characters is below the minimum of seven.
  Explorer->Refresh(code);
  EXPECT_EQ(HintTexts(mtHardCodedStrings),
            (THints{"'plain text' in P", "'in an assertion' in P"}));
}

TEST_F(KyxMetricsTest, WithoutTheResourceStringOptionsTheDefaultFilterApplies) {
  // Takes the shared resource string options away, so the handler has to fall back on the filter's
  // defaults, which still pass over the assertion.
  FinalizeResStrUtils();
  EnableOnly(mtHardCodedStrings);
  Parse(UnitWithImplementation(Q("procedure P;\nbegin\n  S := 'plain text';\n  Assert(S <> 'in an assertion');\n"
                                 "end;")));
  EXPECT_EQ(HintTexts(mtHardCodedStrings), THints{"'plain text' in P"});
  // Puts the shared options back for the tests that run later in the same process.
  InitializeResStrUtils();
}

TEST_F(KyxMetricsTest, StringsOfAssemblerBlocksAreNoHardCodedStrings) {
  EnableOnly(mtHardCodedStrings);
  // Covers both forms: a routine whose whole body is assembler, and an assembler block inside a
  // Pascal body. The string after the inner block shows that checking resumes once the block ends.
  Parse(UnitWithImplementation(Q("procedure P;\nasm\n  db 'assembler text'\nend;\n"
                                 "procedure Q;\nbegin\n  asm\n    db 'inline text'\n  end;\n  S := 'pascal text';\nend;")));
  EXPECT_EQ(HintTexts(mtHardCodedStrings), THints{"'pascal text' in Q"});
}

TEST_F(KyxMetricsTest, EmptyClassSectionsAreFoundFromTheLastMemberUp) {
  EnableOnly(mtClassInterface);
  Parse(UnitWith(Q("type\n"
                   "  TA = class\n"                 // 4
                   "  private\n"                    // 5: only an empty var section below
                   "    var\n"                      // 6
                   "  protected\n"                  // 7: a field below: not empty
                   "    class var\n"                // 8
                   "      F: Integer;\n"            // 9
                   "  public\n"                     // 10: a type section with a type below
                   "    type\n"                     // 11
                   "      TE = (eA, eB);\n"         // 12
                   "    type\n"                     // 13: followed by a method: empty
                   "    procedure M;\n"             // 14
                   "  published\n"                  // 15: nothing up to the end
                   "  end;\n"
                   "  TR = record\n"                // 17
                   "  const\n"                      // 18: a constant is a field
                   "    C = 1;\n"                   // 19
                   "  strict private\n"             // 20
                   "  end;\n")));
  EXPECT_EQ(Hints(), (THints{"Void class sections|15|2|void published visibility",
                                  "Void class sections|13|4|void type section",
                                  "Void class sections|6|4|void var section",
                                  "Void class sections|5|2|void private visibility",
                                  "Void class sections|20|2|void strict private visibility"}))
      << AllMessages();
}

TEST_F(KyxMetricsTest, AnonymousMethodsGiveOneHintPerLine) {
  EnableOnly(mtAnonymousMethods);
  Parse(UnitWithImplementation(Q("procedure P;\nbegin\n"
                                 "  Run(procedure begin end, function: Integer begin Result := 0; end);\n"
                                 "  Run(procedure\n    begin\n    end);\n"
                                 "end;")));
  EXPECT_EQ(Hints(), (THints{"Anonymous methods|6|0|Anonymous method", "Anonymous methods|6|0|Anonymous method",
                                  "Anonymous methods|7|0|Anonymous method"}));
}

TEST_F(KyxMetricsTest, WrappedDeclarationsLeaveTypesAndUsesClausesAlone) {
  EnableOnly(mtWrappedDeclaration);
  // The uses clause and the class heading also run over several lines, yet give no hint. F fits on
  // one line and gives none either.
  Parse(Q("unit U;\ninterface\nuses\n  SysUtils,\n  Classes;\ntype\n"
          "  TA = class(TObject,\n    IInterface)\n"
          "    property P: Integer\n      read F;\n"
          "    F: Integer;\n"
          "  end;\n"
          "function F(A: Integer;\n  B: Integer): Integer;\n"
          "implementation\nend.\n"));
  // The text says "Procedure" for functions too.
  EXPECT_EQ(HintTexts(mtWrappedDeclaration),
            (THints{"Wrapped: Property P", "Wrapped: Procedure F"}));
}

TEST_F(KyxMetricsTest, ItemNamesStopBelowTheModule) {
  Parse(Q("unit U;\ninterface\ntype\n  TA = class\n  type\n    TB = class\n      procedure M;\n    end;\n  end;\n"
          "implementation\nprocedure TA.TB.M;\n  procedure N;\n  begin\n  end;\nbegin\nend;\n"
          "procedure G;\nbegin\nend;\nend.\n"));
  auto* decl = Find<TMethodItem>(Q("M"));
  ASSERT_NE(decl, nullptr);
  // The implementation is dereferenced below, so the test stops here if the parser did not link it
  // to its declaration.
  ASSERT_NE(decl->Impl(), nullptr);
  // The name holds the enclosing types but not the unit U. Declaration and implementation must
  // give the same name, as hints for either one use it.
  EXPECT_EQ(TKyxMetricsHandler::ItemName(decl), Q("TA.TB.M"));
  EXPECT_EQ(TKyxMetricsHandler::ItemName(decl->Impl()), Q("TA.TB.M"));
  // A nested routine is named through the implementation that contains it.
  EXPECT_EQ(TKyxMetricsHandler::ItemName(Find<TProcData>(Q("N"))), Q("TA.TB.M.N"));
  EXPECT_EQ(TKyxMetricsHandler::ItemName(Find<TProcData>(Q("G"))), Q("G"));
  EXPECT_EQ(TKyxMetricsHandler::ItemName(Find<TClassItem>(Q("TB"))), Q("TA.TB"));
}

TEST_F(KyxMetricsTest, CommentsAndTokensOfIncludedFilesGiveNoHints) {
  TempDir dir;
  dir.Write(Q("body.inc"), "  // TODO: included\n  X := 77;\n");
  const QString unit = dir.Write(Q("U.pas"), "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n"
                                             "  {$I body.inc}\n  // TODO: own\nend;\nend.\n");
  Explorer = TDelphiModuleExplorer::Create();
  // The file name must be set before Refresh, so that the include directive is resolved from the
  // unit's folder.
  Explorer->Module()->SetFileName(unit);
  Explorer->Refresh(ReadText(unit));
  EXPECT_EQ(Hints(), THints{"TODO|7|3|TODO: own (P)"}) << AllMessages();
}

TEST_F(KyxMetricsTest, DeclarationsOfIncludedFilesGiveNoHintsAtTheModulesLines) {
  TempDir dir;
  // The type section of the included file continues at the unit's level, with that file's
  // lines: line 3 of the unit is "type" and line 5 "  // own", nothing of the file.
  dir.Write(Q("decls.inc"), "type\n  TRec = record\n    A: Integer;\n  private\n  end;\n"
                            "function Wrapped(A: Integer;\n  B: Integer): Integer;\n");
  const QString unit = dir.Write(Q("U.pas"), "unit U;\ninterface\n{$I decls.inc}\nprocedure Own(A,\n"
                                             "  B: Integer);\nimplementation\nprocedure Own(A,\n  B: Integer);\n"
                                             "begin\nend;\nend.\n");
  // Switches on one metric, and the next statement takes a second one out of the disabled set. The
  // included file has something for both: an empty private section and a function heading over two
  // lines.
  EnableOnly(mtWrappedDeclaration);
  EditOptions([](TKyxMetricsOptions& O) { O.SetDisabledMetrics(O.DisabledMetrics() - mtClassInterface); });
  Explorer = TDelphiModuleExplorer::Create();
  Explorer->Module()->SetFileName(unit);
  Explorer->Refresh(ReadText(unit));
  // Proves that the included file was read, as otherwise the missing hints would mean nothing.
  ASSERT_NE(Find<TClassItem>(Q("TRec")), nullptr) << AllMessages();
  EXPECT_EQ(Hints(), (THints{"Wrapped declarations|4|0|Wrapped: Procedure Own",
                             "Wrapped declarations|7|0|Wrapped: Procedure Own"}));
}

TEST_F(KyxMetricsTest, ProgramsWithoutTheLiveMetricsKeepTheNullHandler) {
  Parse(UnitWithImplementation(Q("procedure P;\nbegin\n  X := 5;\nend;")));
  // The counterpart to the check below: while the live metrics are set up, an explorer gets a real
  // handler.
  EXPECT_FALSE(Explorer->MetricsHandler()->IsNull());
  // Removes the shared options. The next Parse then finds none and its explorer keeps the null
  // handler.
  FinalizeKyxMetrics();
  EXPECT_EQ(KyxMetricsOptions(), nullptr);
  Parse(UnitWithImplementation(Q("procedure P;\nbegin\n  X := 5;\nend;")));
  EXPECT_TRUE(Explorer->MetricsHandler()->IsNull());
  // The null handler still returns a list, an empty one, so callers can count hints without asking
  // which handler they have.
  EXPECT_EQ(Explorer->MetricsHandler()->MetricsHints()->MsgCount(), 0);
  // Restores the shared state for later tests. The checks above are expectations that do not
  // return early, so this line is reached even if one of them fails.
  InitializeKyxMetrics();
}

}  // namespace
}  // namespace kyx::test
