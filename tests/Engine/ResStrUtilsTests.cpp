/*
 * Checks the conversion of string literals in Pascal source into resource strings or constants.
 * The tests follow the path of the data: options and scan filter decide which literals count, a
 * scan collects them into a token list, the list assigns unique identifiers, the conversion
 * rewrites the source text, and the locating functions find where the declarations belong.
 * Options, filter and character map are shared global state, so the fixture removes the settings
 * file and sets the module up anew around each test. Code lines are counted from 0 throughout,
 * while text positions are counted from 1.
 */
#include "Engine/ResStrUtils.h"

#include "CodeModelTestSupport.h"
#include "support/TempDir.h"
#include "World/ConfigStore.h"
#include "World/Editable.h"
#include "World/Kyx.Messaging.h"
#include "World/PropInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <functional>

using namespace kyx;

namespace {

QString ResStr(const char16_t* Text) { return QString::fromUtf16(Text); }

// Lines joined by LineBreak, each line followed by it.
QString Join(std::initializer_list<const char16_t*> Lines, const QString& LineBreak = QStringLiteral("\r\n")) {
  QString result;
  for (const char16_t* line : Lines) result += ResStr(line) + LineBreak;
  return result;
}

// The fixture unit (CR LF line ends).
QString SampleUnit() {
  // The file is opened without the text flag, so its CR LF line ends reach the scanner unchanged
  // on every platform.
  QFile file(test::TestDataDir() + QStringLiteral("/strscan/Sample.pas"));
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

// Counts the error reports of the message bus while it lives.
class TErrorCounter {
public:
  // The handler captures this and appends to Messages, so the counter must stay at its address
  // while it is subscribed.
  TErrorCounter() {
    FId = TErrorDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      Messages << static_cast<TBaseDialogMessage&>(M).MessageText();
    });
  }
  // Without this the bus would go on calling a handler that refers to a destroyed object.
  ~TErrorCounter() { TErrorDialogMessage::Unsubscribe(FId, true); }
  QStringList Messages;

private:
  int FId;
};

// The code model and the resource-string options for each test; every test starts from the
// default character map file.
class ResStrTest : public test::CodeModelTest {
protected:
  // The order matters: the settings file has to be gone before the start-up, since the start-up
  // writes the default character map only when the section has no keys.
  void SetUp() override {
    CodeModelTest::SetUp();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    InitializeResStrUtils();
  }
  void TearDown() override {
    // The options are finalized before the file is removed, and the removal keeps a map changed by
    // one test from reaching the next.
    FinalizeResStrUtils();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    CodeModelTest::TearDown();
  }
  // The options are fetched at each call instead of being kept, because several tests finalize and
  // initialize the module in between.
  static TResStrOptions& Options() { return ResStrOptions(); }
  static TStringScanFilter& Filter() { return ResStrOptions().ScanFilter(); }

  // "literal xMultiplicity @line" for each entry of a scan of Code.
  static QStringList Collect(const QString& Code) {
    // Writes each entry as one string, so that order, text, count and line can be compared at
    // once. The line is that of the first occurrence: a literal found twice, first on the second
    // line of the code, ends in "x2 @1".
    TStringTokenList list;
    CollectResStrings(list, Code);
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
      result << QStringLiteral("%1 x%2 @%3")
                    .arg(list.Items(i)->StringValue())
                    .arg(list.Items(i)->Multiplicity())
                    .arg(list.Items(i)->Line());
    return result;
  }
};

// --- identifiers ---------------------------------------------------------------------

struct TIdentCase {
  const char* Name;
  const char16_t* Literal;
  const char16_t* Expected;
  // Selects the prefix for constants instead of the one for resource strings.
  bool AsConst = false;
  // Runs on options that were just reset to their defaults; an empty function leaves them so.
  std::function<void(TResStrOptions&)> Setup = {};
};

TEST_F(ResStrTest, CreateResStrMakesIdentifiersFromTheLiteralsValue) {
  // The maximum length leaves out the identifier prefix: with 12, "ThisIsAVeryL" is kept and S is
  // put before it. The case setting leaves the prefix alone too, as "Shelloworld" shows. In mixed
  // case only the first letter of a word is raised and the rest is kept, so "hELLO" becomes
  // "HELLO".
  const TIdentCase cases[] = {
      {"words", u"'hello world'", u"SHelloWorld"},
      {"format specifier skipped", u"'Error: %s not found'", u"SErrorNotFound"},
      {"lower-case specifier letter ends the specifier", u"'Value %d of %d'", u"SValueOf"},
      {"character map", u"'Größe'", u"SGroesse"},
      {"only a specifier", u"'%s'", u"S"},
      {"doubled quote is a separator", u"'It''s done'", u"SItSDone"},
      {"decimal character code", u"#72'ello'", u"SHello"},
      {"hexadecimal character code", u"#$48'ello'#$21", u"SHello"},
      {"word keeps its case", u"'hELLO wORLD'", u"SHELLOWORLD"},
      {"maximum length without prefix", u"'this is a very long text'", u"SThisIsAVeryL",
       false, [](TResStrOptions& O) { O.SetMaxIdentLength(12); }},
      {"word separator", u"'hello world'", u"SHello_World", false,
       [](TResStrOptions& O) { O.SetWordConcatStr(QStringLiteral("_")); }},
      {"constant prefix", u"'hello'", u"CHello", true, [](TResStrOptions& O) { O.SetConstPrefix(QStringLiteral("C")); }},
      {"upper case", u"'hello world'", u"SHELLOWORLD", false,
       [](TResStrOptions& O) { O.SetIdentCase(icUppercase); }},
      {"lower case", u"'hello World'", u"Shelloworld", false,
       [](TResStrOptions& O) { O.SetIdentCase(icLowercase); }},
      {"module prefix counts in the length", u"'hello world'", u"SMy_Unit_HelloW", false,
       [](TResStrOptions& O) {
         // The module name and its joining "_" use up 8 of the 14 characters, which leaves 6 for
         // the literal: "My_Unit_" and "HelloW", with the prefix S added on top.
         O.SetPrefixModuleName(true);
         O.SetModulePrefix(QStringLiteral("My_Unit"));
         O.SetMaxIdentLength(14);
       }},
      {"module prefix only when switched on", u"'hello'", u"SHello", false,
       [](TResStrOptions& O) { O.SetModulePrefix(QStringLiteral("My_Unit")); }},
  };
  for (const TIdentCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starting anew for each case keeps the settings of one from leaking into the next. The
    // settings file stays in place, so the default character map is still loaded.
    FinalizeResStrUtils();
    InitializeResStrUtils();
    if (c.Setup) c.Setup(Options());
    EXPECT_EQ(CreateResStr(ResStr(c.Literal), c.AsConst), ResStr(c.Expected));
  }
}

// The length counts characters of the literal's value, not of the finished identifier: 'Größe'
// gives 5 although its identifier "SGroesse" is longer. In 'Value %D of %d' the upper-case D ends
// the specifier, so "of" adds 2 to the 5 of "Value"; with a lower-case d the "of" is swallowed.
TEST_F(ResStrTest, StringIdentLengthCountsIdentifierCharactersWithoutSpecifiers) {
  const struct {
    const char16_t* Literal;
    int Expected;
  } cases[] = {
      {u"'Value %d of %d'", 5},  // a lower-case d does not end the specifier here
      {u"'Value %D of %d'", 7},
      {u"'Größe'", 5},
      {u"'#$41#$42'", 4},  // inside quotes: text
      {u"#$41#$42", 2},
      {u"'%s'", 0},
      {u"'a-b c'", 3},
      {u"''", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Literal).toStdString());
    EXPECT_EQ(Filter().StringIdentLength(ResStr(c.Literal)), c.Expected);
  }
}

// --- the character map -------------------------------------------------------------

TEST_F(ResStrTest, StartUpWritesTheDefaultCharacterMapOnce) {
  // Reads the file that the start-up in SetUp has written, through an ini object of its own rather
  // than through the options.
  TUtf8IniFile ini(TResStrOptions::SharedSettingsFileName());
  // Keys such as "Ä" and "ä" differ only in case and have different replacements, so they must be
  // kept apart.
  ini.SetCaseSensitive(true);
  TStringList lines;
  ini.ReadSectionValues(QStringLiteral("ResStrWizardCharMap"), lines);
  ASSERT_EQ(lines.Count(), 57);
  QString keys;
  for (int i = 0; i < lines.Count(); ++i) keys += lines.Names(i);
  // Joining the names checks the order of the entries as well as their presence.
  EXPECT_EQ(keys, ResStr(u"ÀÁÂÄÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝßàáâãäåæçèéêëìíîïñòóôõöøùúûüýÿ"));
  EXPECT_EQ(lines.Values(ResStr(u"Ä")), QStringLiteral("AE"));
  EXPECT_EQ(lines.Values(ResStr(u"ß")), QStringLiteral("ss"));
  EXPECT_EQ(lines.Values(ResStr(u"ÿ")), QStringLiteral("y"));
  ASSERT_EQ(Options().CharMap()->size(), 57u);

  // A section with any key is left as the user made it.
  ini.EraseSection(QStringLiteral("ResStrWizardCharMap"));
  ini.WriteString(QStringLiteral("ResStrWizardCharMap"), ResStr(u"€"), QStringLiteral("Euro"));
  // The options read the file from disk, so the changed section has to be written before the
  // module is started again.
  ini.UpdateFile();
  FinalizeResStrUtils();
  InitializeResStrUtils();
  // A single key is enough to keep the start-up from adding its 57 defaults, so the map holds just
  // the euro sign.
  ASSERT_EQ(Options().CharMap()->size(), 1u);
  EXPECT_EQ(Options().CharMap()->at(0).Value, QStringLiteral("Euro"));
}

TEST_F(ResStrTest, ReloadCharMapTakesSingleCharacterKeysWithValues) {
  {
    TUtf8IniFile ini(TResStrOptions::SharedSettingsFileName());
    ini.SetCaseSensitive(true);
    const QString section = QStringLiteral("ResStrWizardCharMap");
    // Clears the defaults written at start-up, so that only the five keys below are left to judge.
    ini.EraseSection(section);
    ini.WriteString(section, ResStr(u"€"), QStringLiteral("Euro"));
    ini.WriteString(section, QStringLiteral("ab"), QStringLiteral("X"));  // not one character
    ini.WriteString(section, QStringLiteral("+"), QString());           // no value
    ini.WriteString(section, ResStr(u"ä"), QStringLiteral("ae"));
    ini.WriteString(section, ResStr(u"Ä"), QStringLiteral("Ae"));  // keys are case-sensitive
    ini.UpdateFile();
  }
  // This handle keeps the old map alive. The reload has to put a new map in its place rather than
  // change the old one, or the size checked below would be 3 instead of 57.
  const auto before = Options().CharMap();
  Options().ReloadCharMap();
  // Of the five keys, "ab" is dropped for its length and "+" for its empty value, which leaves the
  // euro sign and the two forms of the umlaut.
  ASSERT_EQ(Options().CharMap()->size(), 3u);
  EXPECT_EQ(before->size(), 57u);  // a map taken before the reload stays as it was
  QString replacement;
  EXPECT_TRUE(Options().CheckCharMap(ResStr(u"ä")[0], replacement));
  EXPECT_EQ(replacement, QStringLiteral("ae"));
  EXPECT_TRUE(Options().CheckCharMap(ResStr(u"Ä")[0], replacement));
  EXPECT_EQ(replacement, QStringLiteral("Ae"));
  EXPECT_FALSE(Options().CheckCharMap(u'+', replacement));
  // The default map had an entry for this letter, so its absence shows that a reload replaces the
  // map and does not merge into it.
  EXPECT_FALSE(Options().CheckCharMap(ResStr(u"ö")[0], replacement));
  // A mapped character that is no letter counts and joins the identifier.
  EXPECT_EQ(Filter().StringIdentLength(ResStr(u"'5 €'")), 2);
  EXPECT_EQ(CreateResStr(ResStr(u"'5 €'"), false), QStringLiteral("S5Euro"));

  // With the file gone a reload yields an empty map. Writing the defaults is left to the start-up;
  // the reload does not bring them back.
  QFile::remove(TResStrOptions::SharedSettingsFileName());
  Options().ReloadCharMap();
  EXPECT_TRUE(Options().CharMap()->empty());
}

TEST_F(ResStrTest, EditResStrCharMapAsksBeforeOpening) {
  QString asked;
  const int id = TConfirmDialogMessage::Subscribe([&asked](TObject*, TMessageBase& M) {
    auto& request = static_cast<TConfirmDialogMessage&>(M);
    asked = request.MessageText();
    // Answering no ends the call after the question, so the test does not go on to open the map
    // for editing.
    request.SetAnswer(false);
  });
  Options().EditResStrCharMap();
  // The handler refers to the local variable asked, so it has to be removed before the test
  // returns.
  TConfirmDialogMessage::Unsubscribe(id, true);
  EXPECT_TRUE(asked.startsWith(QStringLiteral("The Kyx resourcestring wizard allows defining\ra character map")));
  EXPECT_TRUE(asked.endsWith(QStringLiteral("After saving click \"Reload Char Map\".")));
}

// --- the filter ---------------------------------------------------------------------

TEST_F(ResStrTest, FilterDefaultsSkipAssertionsAndTaggedLines) {
  EXPECT_FALSE(Filter().CaseSensitive());
  EXPECT_EQ(Filter().MinStringLength(), 2);
  EXPECT_TRUE(Filter().UseLineFilter());
  EXPECT_FALSE(Filter().UseStringFilter());
  EXPECT_EQ(Filter().RegExOptions(), (TRegExOptions{roIgnoreCase, roMultiLine, roIgnorePatternSpace, roNotEmpty}));

  // The default line filter matches calls of Assert and lines carrying the comment "do not
  // localize". Letter case and a blank after the slashes make no difference, but two blanks
  // between the words do.
  const struct {
    const char16_t* Line;
    bool Excluded;
  } lines[] = {
      {u"  Assert(S <> '', 'never empty');", true},
      {u"  ASSERT(False, 'x');", true},
      {u"  S := 'tagged'; // do not localize", true},
      {u"  S := 'tagged'; //do not localize", true},
      {u"  S := 'tagged'; // do  not localize", false},  // one blank between the words
      {u"  S := 'plain';", false},
      {u"", false},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(QString::fromUtf16(l.Line).toStdString());
    EXPECT_EQ(Filter().IsLineExcluded(ResStr(l.Line)), l.Excluded);
  }
  Filter().SetCaseSensitive(true);
  EXPECT_FALSE(Filter().IsLineExcluded(u"  ASSERT(False, 'x');"));
  EXPECT_FALSE(Filter().IsLineExcluded(u"  Assert(False, 'x');"));  // "assert" in lower case only
  EXPECT_TRUE(Filter().IsLineExcluded(u"  assert(False, 'x');"));
  // Switching the line filter off lets even the line through that matched just before; the
  // expression itself is kept.
  Filter().SetUseLineFilter(false);
  EXPECT_FALSE(Filter().IsLineExcluded(u"  assert(False, 'x');"));
}

TEST_F(ResStrTest, StringFilterExcludesGuidsOnlyWhenUsed) {
  // The filter is given the literal with its quotes, as it stands in the source, so an expression
  // can refer to the quotes too.
  const QString guid = QStringLiteral("'{1B3E5A70-9C2D-4E6F-8A1B-0C2D4E6F8A1B}'");
  EXPECT_FALSE(Filter().IsStringExcluded(guid));
  Filter().SetUseStringFilter(true);
  EXPECT_TRUE(Filter().IsStringExcluded(guid));
  EXPECT_FALSE(Filter().IsStringExcluded(u"'a plain text'"));
  // Too few identifier characters exclude a literal whatever the filters say.
  Filter().SetMinStringLength(4);
  EXPECT_TRUE(Filter().IsStringExcluded(u"'a-b-c'"));
  EXPECT_FALSE(Filter().IsStringExcluded(u"'ab-cd'"));
}

// The running count of change events shows which calls are reported. Clamped values, accepted
// expressions and refused ones each add one event; setting the current value again or passing a
// blank expression adds none.
TEST_F(ResStrTest, FilterSettersKeepValidValuesAndReportChanges) {
  int changes = 0;
  Filter().OnScanFilterChange = [&changes](TObject*) { ++changes; };
  TErrorCounter errors;

  Filter().SetMinStringLength(0);
  // Values are limited to 1 to 9. The start value is 2, so 0 becomes 1 and 10 becomes 9, and each
  // is a real change.
  EXPECT_EQ(Filter().MinStringLength(), 1);
  Filter().SetMinStringLength(10);
  EXPECT_EQ(Filter().MinStringLength(), 9);
  Filter().SetMinStringLength(9);  // no change
  EXPECT_EQ(changes, 2);

  // Kept for comparison, since a refused expression must leave the previous one in force.
  const QString before = Filter().LineFilter();
  Filter().SetLineFilter(QStringLiteral("  \r\n "));  // blank: ignored
  EXPECT_EQ(changes, 2);
  Filter().SetLineFilter(QStringLiteral("(unclosed"));  // refused, reported once, still an event
  EXPECT_EQ(Filter().LineFilter(), before);
  EXPECT_EQ(changes, 3);
  ASSERT_EQ(errors.Messages.size(), 1);
  EXPECT_TRUE(errors.Messages[0].contains(QStringLiteral("LineFilter")));
  EXPECT_TRUE(Filter().IsLineExcluded(u"Assert(x)"));  // the old expression still works

  Filter().SetLineFilter(QStringLiteral("debug"));
  EXPECT_EQ(Filter().LineFilter(), QStringLiteral("debug"));
  EXPECT_EQ(changes, 4);
  // The filter ignores case by default, so "debug" matches "DebugLog"; the assertion is no longer
  // matched because the new expression replaces the default instead of adding to it.
  EXPECT_TRUE(Filter().IsLineExcluded(u"DebugLog('x')"));
  EXPECT_FALSE(Filter().IsLineExcluded(u"Assert(x)"));

  Filter().SetStringFilter(QStringLiteral("[z-a]"));
  EXPECT_EQ(errors.Messages.size(), 2);
  EXPECT_TRUE(errors.Messages[1].contains(QStringLiteral("StringFilter")));
  Filter().SetUseStringFilter(true);
  Filter().SetUseStringFilter(true);
  Filter().SetCaseSensitive(true);
  // Since the fourth event come the refused string filter, the first switch of UseStringFilter and
  // the change of CaseSensitive. The second, equal switch is not counted.
  EXPECT_EQ(changes, 7);
  // The filter outlives this function, so the handler with its reference to the local counter has
  // to be taken off first.
  Filter().OnScanFilterChange = nullptr;
}

TEST_F(ResStrTest, FilterAssignCopiesThePublishedProperties) {
  TStringScanFilter source;
  // Each value set on the source differs from the default, so a property that Assign missed would
  // show up in the copy.
  source.SetCaseSensitive(true);
  source.SetLineFilter(QStringLiteral("trace"));
  source.SetMinStringLength(5);
  source.SetStringFilter(QStringLiteral("^'x"));
  source.SetUseLineFilter(false);
  source.SetUseStringFilter(true);
  TStringScanFilter copy;
  copy.Assign(&source);
  EXPECT_TRUE(copy.CaseSensitive());
  EXPECT_EQ(copy.LineFilter(), QStringLiteral("trace"));
  EXPECT_EQ(copy.MinStringLength(), 5);
  EXPECT_EQ(copy.StringFilter(), QStringLiteral("^'x"));
  EXPECT_FALSE(copy.UseLineFilter());
  EXPECT_TRUE(copy.UseStringFilter());
  // Shows that the copied expression is ready for use and not just copied as text. The literal has
  // 9 identifier characters, well above the minimum of 5, so only the string filter can exclude
  // it.
  EXPECT_TRUE(copy.IsStringExcluded(u"'xylophone'"));

  TStringList other;
  // An object of an unrelated class cannot be copied from; it is refused with an exception rather
  // than ignored.
  EXPECT_THROW(copy.Assign(&other), EConvertError);
}

// --- the options --------------------------------------------------------------------

TEST_F(ResStrTest, OptionDefaultsAndSetterRules) {
  TResStrOptions& o = Options();
  EXPECT_EQ(o.DefaultConversion(), stResourceString);
  EXPECT_EQ(o.IdentPrefix(), QStringLiteral("S"));
  EXPECT_EQ(o.ModuleConcatStr(), QStringLiteral("_"));
  EXPECT_FALSE(o.PrefixModuleName());
  EXPECT_EQ(o.MaxIdentLength(), 32);
  EXPECT_EQ(o.ConstPrefix(), QStringLiteral("S"));
  EXPECT_TRUE(o.MarkSection());
  EXPECT_EQ(o.UnlocalizedComment(), QStringLiteral(" // do not localize"));
  EXPECT_EQ(o.CustomMarkComment(), QStringLiteral(" // TODO : check string"));
  EXPECT_EQ(o.DefaultStringScope(), risModuleImplementation);
  EXPECT_EQ(o.ScrollOffset(), 2);
  EXPECT_EQ(o.IdentCase(), icMixedcase);
  EXPECT_TRUE(o.WordConcatStr().isEmpty());
  EXPECT_EQ(o.WrapWidth(), 256);

  // A prefix has to be able to begin an identifier, and "1x" begins with a digit. An unsuitable
  // value is dropped without an exception and the former one stays; an empty prefix is allowed.
  o.SetIdentPrefix(QStringLiteral("1x"));
  EXPECT_EQ(o.IdentPrefix(), QStringLiteral("S"));
  o.SetIdentPrefix(QStringLiteral("Res"));
  EXPECT_EQ(o.IdentPrefix(), QStringLiteral("Res"));
  o.SetIdentPrefix(QString());
  EXPECT_TRUE(o.IdentPrefix().isEmpty());
  o.SetConstPrefix(QStringLiteral("a b"));
  EXPECT_EQ(o.ConstPrefix(), QStringLiteral("S"));
  // A joining text ends up inside an identifier, so characters such as "-" and "." are turned down
  // while "_" and "__" are accepted.
  o.SetModuleConcatStr(QStringLiteral("-"));
  EXPECT_EQ(o.ModuleConcatStr(), QStringLiteral("_"));
  o.SetModuleConcatStr(QStringLiteral("__"));
  EXPECT_EQ(o.ModuleConcatStr(), QStringLiteral("__"));
  o.SetWordConcatStr(QStringLiteral("."));
  EXPECT_TRUE(o.WordConcatStr().isEmpty());
  o.SetWordConcatStr(QStringLiteral("_"));
  EXPECT_EQ(o.WordConcatStr(), QStringLiteral("_"));

  // Numbers out of range are moved to the nearest limit instead of being refused: the identifier
  // length to 12 or 512, the scroll offset to 0 or 20, and the wrap width up to at least 24. The
  // value 25 shows that a width just above the limit is kept.
  const struct {
    void (TResStrOptions::*Set)(int);
    int (TResStrOptions::*Get)() const;
    int Value;
    int Expected;
  } numbers[] = {
      {&TResStrOptions::SetMaxIdentLength, &TResStrOptions::MaxIdentLength, 5, 12},
      {&TResStrOptions::SetMaxIdentLength, &TResStrOptions::MaxIdentLength, 1000, 512},
      {&TResStrOptions::SetScrollOffset, &TResStrOptions::ScrollOffset, -1, 0},
      {&TResStrOptions::SetScrollOffset, &TResStrOptions::ScrollOffset, 25, 20},
      {&TResStrOptions::SetWrapWidth, &TResStrOptions::WrapWidth, 10, 24},
      {&TResStrOptions::SetWrapWidth, &TResStrOptions::WrapWidth, 25, 25},
  };
  for (const auto& n : numbers) {
    (o.*n.Set)(n.Value);
    EXPECT_EQ((o.*n.Get)(), n.Expected) << n.Value;
  }
}

TEST_F(ResStrTest, OptionsAndFilterRoundTripThroughOneRegistryKey) {
  test::TempDir dir;
  // The registry store is a file in a temporary directory, so the test leaves the user's real
  // settings alone.
  TRegistry reg(CreateRegistryStore(dir.File(QStringLiteral("reg.kvreg"))));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Test\\ResStrWizard"), true));
  Options().SetDefaultConversion(stCustomMark);
  Options().SetDefaultStringScope(risFile);
  Options().SetIdentCase(icLowercase);
  Options().SetMaxIdentLength(40);
  Options().SetWordConcatStr(QStringLiteral("_"));
  // The filter's values go into the same key as the options, so one save and one load cover both
  // objects.
  Filter().SetMinStringLength(4);
  Filter().SetCaseSensitive(true);
  Filter().SetStringFilter(QStringLiteral("^'x"));
  Options().SaveToRegistry(reg);
  // Enumerations are stored by name, and numbers and booleans as text too, so all of them can be
  // read back as strings.
  EXPECT_EQ(reg.ReadString(QStringLiteral("DefaultConversion")), QStringLiteral("stCustomMark"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("DefaultStringScope")), QStringLiteral("risFile"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("CaseSensitive")), QStringLiteral("True"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("MinStringLength")), QStringLiteral("4"));

  // Starting anew drops the values set above; what is checked after the load can then only come
  // from the registry. The default minimum of 2 confirms that the reset worked.
  FinalizeResStrUtils();
  InitializeResStrUtils();
  ASSERT_EQ(Filter().MinStringLength(), 2);
  Options().LoadFromRegistry(reg);
  EXPECT_EQ(Options().DefaultConversion(), stCustomMark);
  EXPECT_EQ(Options().DefaultStringScope(), risFile);
  EXPECT_EQ(Options().IdentCase(), icLowercase);
  EXPECT_EQ(Options().MaxIdentLength(), 40);
  EXPECT_EQ(Options().WordConcatStr(), QStringLiteral("_"));
  EXPECT_EQ(Filter().MinStringLength(), 4);
  EXPECT_TRUE(Filter().CaseSensitive());
  EXPECT_EQ(Filter().StringFilter(), QStringLiteral("^'x"));
}

TEST_F(ResStrTest, AnInvalidExpressionInTheRegistryIsReportedOnceAndTheDefaultKept) {
  test::TempDir dir;
  TRegistry reg(CreateRegistryStore(dir.File(QStringLiteral("reg.kvreg"))));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Test\\ResStrWizard"), true));
  // The bad expression is written straight into the registry, since the setter of the filter would
  // have refused it.
  reg.WriteString(QStringLiteral("LineFilter"), QStringLiteral("(unclosed"));
  reg.WriteString(QStringLiteral("MinStringLength"), QStringLiteral("3"));
  const QString before = Filter().LineFilter();
  TErrorCounter errors;
  Options().LoadFromRegistry(reg);
  EXPECT_EQ(errors.Messages.size(), 1);
  EXPECT_EQ(Filter().LineFilter(), before);
  // The refused line filter does not stop the load: the other value of the key still arrives.
  EXPECT_EQ(Filter().MinStringLength(), 3);
}

// --- the list ------------------------------------------------------------------------

TEST_F(ResStrTest, TokenListCountsOccurrencesAndFindsEntries) {
  // Has to come before the literals are added, because an entry takes the default conversion at
  // the moment it is made.
  Options().SetDefaultConversion(stConst);
  TStringTokenList list;
  // Literals are compared exactly, so 'Hello' and 'hello' are two entries. The third call finds
  // the first entry again: its count rises to 2 and its line stays 4, that of the first
  // occurrence.
  list.AddStringToken(QStringLiteral("'Hello'"), 4);
  list.AddStringToken(QStringLiteral("'hello'"), 5);
  list.AddStringToken(QStringLiteral("'Hello'"), 9);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->Multiplicity(), 2);
  EXPECT_EQ(list.Items(0)->Line(), 4);
  EXPECT_EQ(list.Items(0)->Conversion(), stConst);
  // Counts occurrences and not entries: 2 for the first text plus 1 for the second.
  EXPECT_EQ(list.TotalStringCount(), 3);
  int index = -1;
  EXPECT_TRUE(list.FindStringToken(u"'hello'", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.FindStringToken(u"'HELLO'", index));

  list.Items(1)->SetIdentifier(QStringLiteral("SHello_1"));
  // Identifiers, unlike literals, are looked up without regard to case, because Pascal treats
  // names that differ only in case as the same.
  EXPECT_TRUE(list.FindIdentifier(u"shello_1", index));
  EXPECT_EQ(index, 1);

  QString value;
  // The entries' properties can also be read by name as text, with an enumeration given by its
  // name.
  ASSERT_TRUE(GetPropValue(list.Items(0), QStringLiteral("Conversion"), value));
  EXPECT_EQ(value, QStringLiteral("stConst"));
  ASSERT_TRUE(GetPropValue(list.Items(0), QStringLiteral("StringValue"), value));
  EXPECT_EQ(value, QStringLiteral("'Hello'"));
}

TEST_F(ResStrTest, AssignIdentifiersMakesThemUniqueAndStable) {
  Options().SetConstPrefix(QStringLiteral("C"));
  TStringTokenList list;
  // The first four literals all lead to the name "SHello" in some letter case. They clash because
  // the comparison ignores case, so the third gets the number 2 but keeps its own capitals:
  // "SHELLO_2".
  for (const char16_t* literal : {u"'Hello'", u"'hello!'", u"'HELLO'", u"'Hello'#13", u"'world'"})
    list.AddStringToken(ResStr(literal), 0);
  // The conversion has to be set before the identifiers are assigned, since it decides between the
  // prefixes C and S.
  list.Items(4)->SetConversion(stConst);
  list.AssignIdentifiers();
  const QStringList expected = {QStringLiteral("SHello"), QStringLiteral("SHello_1"), QStringLiteral("SHELLO_2"),
                                QStringLiteral("SHello_3"), QStringLiteral("CWorld")};
  QStringList made;
  for (int i = 0; i < list.Count(); ++i) made << list.Items(i)->Identifier();
  EXPECT_EQ(made, expected);
  // The identifiers already held must not count as taken, or each entry would clash with its own
  // former name and be numbered upwards.
  list.AssignIdentifiers();  // again: the same identifiers, not a new round of numbers
  made.clear();
  for (int i = 0; i < list.Count(); ++i) made << list.Items(i)->Identifier();
  EXPECT_EQ(made, expected);
}

// Many literals of few bases, in upper and lower case, some of whose own words end in the
// numbers that others of the same base need: the identifiers are those of a plain search of
// every identifier made before, the rule the list keeps.
TEST_F(ResStrTest, AssignIdentifiersOfManyLiteralsEqualASearchOfAllEarlierOnes) {
  // Words joined by "_": the literal "go 1" makes "SGo_1", the number that the second "Go"
  // would take.
  Options().SetWordConcatStr(QStringLiteral("_"));
  TStringTokenList list;
  const QStringList words = {QStringLiteral("Go"), QStringLiteral("GO"), QStringLiteral("go 1"),
                             QStringLiteral("Go 2"), QStringLiteral("Stop"), QStringLiteral("stop 1 1")};
  // Each of the 6 words comes in 100 rounds. The round sets 1 to 7 exclamation marks and 0 to 14
  // dots: the last one, round 99, has 2 marks and 14 dots. No two rounds share both numbers, so
  // all 600 texts differ.
  for (int i = 0; i < 600; ++i) {
    // Distinct texts: the punctuation differs, the identifier's words do not.
    const QString literal = u'\'' + words[i % words.size()] + QString(i / words.size() % 7 + 1, u'!') +
                            QString(i / words.size() / 7, u'.') + u'\'';
    list.AddStringToken(literal, i);
  }
  ASSERT_EQ(list.Count(), 600);
  // Constants and resource strings share the default prefix S, so this entry competes with the
  // others for the same names.
  list.Items(7)->SetConversion(stConst);
  // Makes sure that the literal really yields the name that clashes with a numbered one; otherwise
  // the test would no longer cover that case.
  ASSERT_EQ(CreateResStr(u"'go 1'", false), QStringLiteral("SGo_1"));
  list.AssignIdentifiers();
  QStringList expected;
  for (int i = 0; i < list.Count(); ++i) {
    const TStringTokenData* item = list.Items(i);
    const QString base = CreateResStr(item->StringValue(), item->Conversion() == stConst);
    QString ident = base;
    // Compares without regard to case, as the list does, so "SGO" is taken once "SGo" exists.
    const auto taken = [&expected](const QString& Ident) {
      return std::any_of(expected.begin(), expected.end(), [&Ident](const QString& E) { return SameText(E, Ident); });
    };
    // The plain name is tried first, then the numbers from 1 upwards until one is free. A number
    // can be skipped because a literal such as 'go 1' already owns the name.
    for (int n = 1; taken(ident); ++n) ident = base + u'_' + QString::number(n);
    expected << ident;
  }
  QStringList made;
  for (int i = 0; i < list.Count(); ++i) made << list.Items(i)->Identifier();
  EXPECT_EQ(made, expected);
}

// --- collecting ------------------------------------------------------------------------

TEST_F(ResStrTest, CollectResStringsFollowsTheWizardsRules) {
  // Everything from the interface's "const" parameter up to the routine's "begin" is left
  // out, and so are the assertion, the tagged line and the literals that are too short.
  EXPECT_EQ(Collect(SampleUnit()), (QStringList{
                                       QStringLiteral("'Hello world' x2 @29"),
                                       QStringLiteral("'Value %d of %d' x1 @31"),
                                       QStringLiteral("'It''s ' x1 @36"),
                                       QStringLiteral("#$48'ex'#13#10 x1 @36"),
                                       ResStr(u"'Größe' x1 @37"),
                                   }));
}

// A scan into a list that holds entries already counts the literals it finds there into
// them, the first entry of a text when the list holds it twice, and appends the others.
TEST_F(ResStrTest, CollectResStringsCountsIntoTheEntriesOfTheList) {
  TStringTokenList list;
  list.AddStringToken(QStringLiteral("'Beta text'"), 90);
  // Add puts the entry in without looking for an equal text, which AddStringToken would have
  // counted into the first entry. This is how the list comes to hold the same text twice.
  list.Add(new TStringTokenData(QStringLiteral("'Beta text'"), 91, stResourceString));
  CollectResStrings(list, Join({u"unit U;", u"implementation", u"procedure P;", u"begin",
                                u"  A('Alpha text'); B('Beta text');", u"  A('Alpha text');", u"end;", u"end."}));
  ASSERT_EQ(list.Count(), 3);
  // The scanned 'Beta text' raises only the first of the two equal entries from 1 to 2. 'Alpha
  // text' is new, so it goes to the end with the line of its first occurrence.
  EXPECT_EQ(list.Items(0)->Multiplicity(), 2);
  EXPECT_EQ(list.Items(1)->Multiplicity(), 1);
  EXPECT_EQ(list.Items(2)->StringValue(), QStringLiteral("'Alpha text'"));
  EXPECT_EQ(list.Items(2)->Multiplicity(), 2);
  EXPECT_EQ(list.Items(2)->Line(), 4);
}

TEST_F(ResStrTest, CollectResStringsSkipsSectionsUpToTheNextBegin) {
  const QString code = Join({
      u"unit U;",
      u"interface",
      u"resourcestring",
      u"  SOld = 'old resource';",
      u"implementation",
      u"const",
      u"  CText = 'constant text';",
      u"var",
      u"  V: string = 'typed var';",
      u"procedure P(const A: string = 'default text');",
      u"begin",
      u"  Use('first collected');",
      u"end;",
      u"procedure Q;",
      u"CONST",
      u"  L = 'local constant';",
      u"BEGIN",
      u"  Use('second collected');",
      u"end;",
      u"end.",
  });
  EXPECT_EQ(Collect(code), (QStringList{QStringLiteral("'first collected' x1 @11"),
                                        QStringLiteral("'second collected' x1 @17")}));
}

TEST_F(ResStrTest, CollectResStringsAppliesTheMinimumAndTheSettings) {
  // With the default minimum of 2, 'a' has too few characters, and '%s' and '%d%d' have none once
  // their specifiers are skipped. 'x y' just passes, since the blank does not count. The
  // identifier in braces is kept because the string filter is off by default.
  const QString code = Join({
      u"begin",
      u"  A('a'); B('%s'); C('ab'); D('%d%d'); E('x y');",
      u"  F('{1B3E5A70-9C2D-4E6F-8A1B-0C2D4E6F8A1B}');",
      u"end.",
  });
  EXPECT_EQ(Collect(code), (QStringList{QStringLiteral("'ab' x1 @1"), QStringLiteral("'x y' x1 @1"),
                                        QStringLiteral("'{1B3E5A70-9C2D-4E6F-8A1B-0C2D4E6F8A1B}' x1 @2")}));
  // The two settings exclude different literals: the string filter takes out the one in braces,
  // the minimum of 3 the other two.
  Filter().SetUseStringFilter(true);
  Filter().SetMinStringLength(3);
  EXPECT_EQ(Collect(code), QStringList{});
  // Without a prefix an identifier of one character is too short.
  Filter().SetMinStringLength(1);
  Options().SetIdentPrefix(QString());
  EXPECT_EQ(Collect(code), (QStringList{QStringLiteral("'ab' x1 @1"), QStringLiteral("'x y' x1 @1")}));
}

TEST_F(ResStrTest, CollectResStringsReadsLfAndCrLfTextsAlike) {
  const std::initializer_list<const char16_t*> lines = {u"begin", u"  X('one');", u"", u"  Y('two'); Z('one');", u"end."};
  const QStringList crlf = Collect(Join(lines));
  EXPECT_EQ(crlf, (QStringList{QStringLiteral("'one' x2 @1"), QStringLiteral("'two' x1 @3")}));
  // Equal results for both texts show that line numbers do not depend on the length of the line
  // break.
  EXPECT_EQ(Collect(Join(lines, QStringLiteral("\n"))), crlf);
}

TEST_F(ResStrTest, AMalformedLiteralEndsTheScanWithAConversionError) {
  TStringTokenList list;
  // A literal must end on its own line. The missing quote is met only after 'fine' has been added,
  // so the list is already partly filled when the exception leaves the scan.
  EXPECT_THROW(CollectResStrings(list, Join({u"begin", u"  X('fine');", u"  Y('not closed);", u"end."})),
               EConvertError);
  EXPECT_EQ(list.Count(), 1);  // what was found before stays
  // Inside an ignored stretch nothing is read, a broken literal neither.
  TStringTokenList quiet;
  EXPECT_NO_THROW(CollectResStrings(quiet, Join({u"const", u"  X = 'not closed;", u"begin", u"end."})));
  EXPECT_EQ(quiet.Count(), 0);
}

// --- converting -----------------------------------------------------------------------

TEST_F(ResStrTest, ConvertToResStringsReplacesAndMarksKeepingLineEnds) {
  // The same text is converted with both line breaks, because the result has to keep the one it
  // came with.
  for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
    SCOPED_TRACE(lineBreak == u"\n" ? "LF" : "CR LF");
    const std::initializer_list<const char16_t*> before = {
        u"const",
        u"  C = 'Hello world';",
        u"begin",
        u"  A('Hello world'); B('Hello world');",
        u"  C('keep me');",
        u"  D('mark me'); E('custom'); F('mark me');",
        u"  Assert(X, 'Hello world');",
        u"end.",
    };
    QString code = Join(before, lineBreak);
    TStringTokenList list;
    CollectResStrings(list, code);
    // Four different texts remain. The constant declaration and the assertion hold 'Hello world'
    // as well, but neither is scanned, so that entry counts only the two calls.
    ASSERT_EQ(list.Count(), 4);
    list.AssignIdentifiers();
    list.Items(1)->SetIdentifier(QString());  // 'keep me': without an identifier nothing is replaced
    list.Items(2)->SetConversion(stUnlocalized);
    list.Items(3)->SetConversion(stCustomMark);
    // Both counters start at 1 to show that the conversion adds to them and does not reset them: 2
    // replaced literals and 2 marks bring each to 3.
    int converted = 1, marked = 1;
    EXPECT_TRUE(ConvertToResStrings(list, code, converted, marked));
    EXPECT_EQ(converted, 3);
    EXPECT_EQ(marked, 3);  // one custom-marked and one unlocalized line
    // 'mark me' occurs twice on its line but its comment is appended only once. The assertion and
    // the constant keep their literal although an entry with the same text is converted elsewhere,
    // as the conversion follows the rules of the scan.
    EXPECT_EQ(code, Join({
                            u"const",
                            u"  C = 'Hello world';",
                            u"begin",
                            u"  A(SHelloWorld); B(SHelloWorld);",
                            u"  C('keep me');",
                            u"  D('mark me'); E('custom'); F('mark me'); // TODO : check string // do not localize",
                            u"  Assert(X, 'Hello world');",
                            u"end.",
                        },
                        lineBreak));
  }
}

// Literals where only a true constant or a literal is allowed stay literals: in the scan and so
// in the conversion. The unit compiles with fpc before and after the conversion of the rest.
TEST_F(ResStrTest, LiteralsThatCannotBeResourceStringsAreNeitherCollectedNorConverted) {
  // Brings together the places where Pascal wants a constant expression: attributes, the file name
  // of a unit, external names, default and initial values, case labels and literals joined by
  // control characters. The calls named "collected" lie among them, partly on the same line, to
  // show that skipping ends where it should.
  const QString code = Join({
      u"unit Places;",
      u"{$mode objfpc}{$H+}",
      u"interface",
      u"uses",
      u"  PlacesFoo in 'placesfoo.pas';",
      // Free Pascal 3.2 knows no attributes: they are read, not compiled.
      u"type",
      u"{$IFDEF KYX_ATTRIBUTES}",
      u"  TTestAttribute = class(TCustomAttribute)",
      u"    constructor Create(const S: string);",
      u"  end;",
      u"  [TTest('class attribute')]",
      u"{$ENDIF}",
      u"  TThing = class",
      u"  public",
      u"{$IFDEF KYX_ATTRIBUTES}",
      u"    [TTest('member attribute')]",
      u"{$ENDIF}",
      u"    procedure X;",
      u"  end;",
      u"function Ext(A: Integer): Integer; cdecl; external 'libc.so.6' name 'abs';",
      u"procedure P(const A: string = 'default value'; B: Char = 'x');",
      u"var",
      u"  V: string = 'initial value';",
      u"implementation",
      u"{$IFDEF KYX_ATTRIBUTES}",
      u"constructor TTestAttribute.Create(const S: string);",
      u"begin",
      u"end;",
      u"{$ENDIF}",
      u"procedure TThing.X;",
      u"begin",
      u"end;",
      u"procedure P(const A: string; B: Char);",
      u"begin",
      u"  WriteLn('first collected');",
      u"  WriteLn('ab'^M'cd', 'ef'^J^M'gh');",
      u"  case A of",
      u"    'label one', 'label two': WriteLn('second collected');",
      u"    'range a'..'range b': begin WriteLn('third collected'); end;",
      u"  else",
      u"    WriteLn('fourth collected');",
      u"  end;",
      u"  if [B] = ['y'] then WriteLn('fifth collected');",
      u"end;",
      u"end.",
  });
  QStringList literals;
  // Cuts each entry before its count and line, since only the texts matter here. No literal of the
  // unit contains a blank followed by x, so the cut cannot fall inside a text.
  for (const QString& entry : Collect(code)) literals << entry.section(QStringLiteral(" x"), 0, 0);
  EXPECT_EQ(literals, (QStringList{"'first collected'", "'second collected'", "'third collected'",
                                   "'fourth collected'", "'fifth collected'"}));

  TStringTokenList list;
  CollectResStrings(list, code);
  list.AssignIdentifiers();
  QString converted = code;
  int count = 0, marked = 0;
  EXPECT_TRUE(ConvertToResStrings(list, converted, count, marked));
  EXPECT_EQ(count, 5);
  // The literals joined by ^M would also fall out of any check that looks at collected entries
  // only, so the converted text itself is searched for them.
  EXPECT_TRUE(converted.contains(QStringLiteral("'ab'^M'cd'"))) << converted.toStdString();
  EXPECT_TRUE(converted.contains(QStringLiteral("'label one', 'label two':")));
  const QString exe = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  // The compiler is optional. Without it the test ends here, after the checks on the text.
  if (exe.isEmpty()) return;
  // The declarations the module wizard adds, below "implementation".
  QStringList declarations{"resourcestring"};
  for (int i = 0; i < list.Count(); ++i)
    declarations << QStringLiteral("  %1 = %2;").arg(list.Items(i)->Identifier(), list.Items(i)->StringValue());
  // The converted text refers to identifiers that nothing declares yet, so it could not compile
  // without this section. The search text occurs once in the unit, so the declarations are
  // inserted at a single place.
  converted.replace(QStringLiteral("implementation\r\n"),
                    QStringLiteral("implementation\r\n") + declarations.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  // Compiling the original as well shows that a failure of the converted text comes from the
  // conversion and not from the sample.
  for (const QString& text : {code, converted}) {
    const TempDir dir;
    // The sample's uses clause names this unit by file, so it has to exist beside the source.
    dir.Write(QStringLiteral("placesfoo.pas"), "unit PlacesFoo;\ninterface\nimplementation\nend.\n");
    const QString source = dir.Write(QStringLiteral("places.pas"), text.toUtf8());
    // The directory for the compiled units is made beforehand, since it is passed to the compiler
    // as an existing place for its output.
    QDir().mkpath(dir.File(QStringLiteral("out")));
    QProcess fpc;
    fpc.setWorkingDirectory(dir.Path());
    // Merges both output channels, so the message of a failed check carries everything the
    // compiler wrote.
    fpc.setProcessChannelMode(QProcess::MergedChannels);
    fpc.start(exe, {QStringLiteral("-FU") + dir.File(QStringLiteral("out")), source});
    // Gives the compiler up to two minutes; running out of time ends the test.
    ASSERT_TRUE(fpc.waitForFinished(120000));
    EXPECT_EQ(fpc.exitCode(), 0) << fpc.readAll().toStdString() << text.toStdString();
  }
}

TEST_F(ResStrTest, ConvertToResStringsWithNothingToDoLeavesTheText) {
  const QString original = Join({u"begin", u"  A('Hello world');", u"end."}, QStringLiteral("\n"));
  QString code = original;
  TStringTokenList list;
  // The list holds a text that does not occur in the code, so the scan of the conversion finds
  // nothing to replace although the list is not empty.
  list.AddStringToken(QStringLiteral("'other'"), 0);
  list.AssignIdentifiers();
  int converted = 0, marked = 0;
  EXPECT_FALSE(ConvertToResStrings(list, code, converted, marked));
  EXPECT_EQ(code, original);
  EXPECT_EQ(converted + marked, 0);
}

// --- locating sections -------------------------------------------------------------------

// The text just before a 1-based position "behind a token".
QString Before(const QString& Code, int Position, int Length) { return Code.mid(Position - 1 - Length, Length); }

TEST_F(ResStrTest, LocateIntfSectionPosFindsAnEarlySectionOrTheUsesClause) {
  const QString sample = SampleUnit();
  bool found = false;
  int pos = -1;
  // With true as the fourth argument the result is a line, with false a position in the text. Both
  // describe the place behind the section keyword or the clause that was found.
  ASSERT_TRUE(LocateIntfSectionPos(sample, found, stResourceString, true, pos));
  EXPECT_TRUE(found);
  EXPECT_EQ(pos, 11);
  ASSERT_TRUE(LocateIntfSectionPos(sample, found, stResourceString, false, pos));
  EXPECT_EQ(Before(sample, pos, 14), QStringLiteral("resourcestring"));
  ASSERT_TRUE(LocateIntfSectionPos(sample, found, stConst, true, pos));
  EXPECT_TRUE(found);
  EXPECT_EQ(pos, 8);

  const struct {
    const char* Name;
    std::initializer_list<const char16_t*> Lines;
    bool Result;
    bool Found;
    int Line;
  } cases[] = {
      {"no unit", {u"program P;", u"begin", u"end."}, false, false, -1},
      {"no interface", {u"unit U;", u"implementation", u"end."}, false, false, -1},
      {"interface only", {u"unit U;", u"{ comment }", u"interface", u"type", u"  T = Integer;", u"implementation", u"end."},
       true, false, 3},
      {"uses over lines", {u"unit U;", u"interface", u"uses", u"  A,", u"  B;", u"const", u"  X = 1;", u"implementation"},
       true, false, 5},
      {"section after a type block is too late",
       {u"unit U;", u"interface", u"uses A;", u"type T = Integer;", u"resourcestring", u"  S = 'x';"}, true, false, 3},
      {"namespace", {u"namespace N;", u"interface", u"resourcestring", u"  S = 'x';"}, true, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts with the opposite of most expected values, so a case passes only if the function
    // writes the flag, even when it returns false. The position, in contrast, stays at -1 on
    // failure.
    found = true;
    pos = -1;
    EXPECT_EQ(LocateIntfSectionPos(Join(c.Lines), found, stResourceString, true, pos), c.Result);
    EXPECT_EQ(found, c.Found);
    EXPECT_EQ(pos, c.Line);
  }
}

TEST_F(ResStrTest, SectionOffsetsAreRightForLfAndCrLfTexts) {
  // A position computed with a fixed length for the line break would be off by one character for
  // each line before it in one of the two texts.
  for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
    const QString code = Join({u"unit U;", u"interface", u"uses", u"  A, B;", u"type", u"implementation", u"uses C;",
                               u"procedure P;", u"begin", u"end;", u"end."},
                              lineBreak);
    bool found = true;
    int pos = 0;
    ASSERT_TRUE(LocateIntfSectionPos(code, found, stConst, false, pos));
    EXPECT_EQ(Before(code, pos, 6), QStringLiteral(" A, B;"));
    pos = LocateSectionPos(code, found, stConst, false);
    EXPECT_FALSE(found);
    EXPECT_EQ(Before(code, pos, 7), QStringLiteral("uses C;"));
    EXPECT_EQ(LocateSectionPos(code, found, stConst, true), 7);
  }
}

TEST_F(ResStrTest, LocateSectionPosFindsTheCodePartsSection) {
  const QString sample = SampleUnit();
  bool found = true;
  // The routine comes before the routine's own const section: the implementation uses clause.
  EXPECT_EQ(LocateSectionPos(sample, found, stConst, true), 22);
  EXPECT_FALSE(found);

  const struct {
    const char* Name;
    std::initializer_list<const char16_t*> Lines;
    TSectionType Type;
    bool Found;
    int Line;
  } cases[] = {
      {"existing section",
       {u"unit U;", u"interface", u"implementation", u"uses A;", u"resourcestring", u"  S = 'x';", u"procedure P;"},
       stResourceString, true, 5},
      {"interface section does not count",
       {u"unit U;", u"interface", u"const X = 1;", u"implementation", u"procedure P;", u"const Y = 2;"}, stConst, false, 4},
      {"program", {u"program P;", u"uses A;", u"begin", u"end."}, stConst, false, 2},
      {"program without uses", {u"program P;", u"begin", u"end."}, stConst, false, 1},
      {"library hint directive is no code part",
       {u"unit U;", u"interface", u"procedure P; library;", u"implementation", u"procedure P;", u"begin end;"}, stConst,
       false, 4},
      {"no code part, uses", {u"unit U;", u"interface", u"uses A,", u"  B;"}, stConst, false, 4},
      {"no code part", {u"unit U;", u"interface"}, stConst, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Presets the opposite of the expected flag, so a function that left it untouched would fail.
    found = !c.Found;
    EXPECT_EQ(LocateSectionPos(Join(c.Lines), found, c.Type, true), c.Line);
    EXPECT_EQ(found, c.Found);
  }
}

TEST_F(ResStrTest, OnlyResourceStringAndConstSectionsCanBeLocated) {
  bool found;
  int pos = 0;
  // Only the two conversions that declare something have a section of their own. The others merely
  // mark a line, so asking for their section counts as a programming error and not as "not found".
  EXPECT_THROW(LocateIntfSectionPos(QStringLiteral("unit U; interface"), found, stUnlocalized, true, pos),
               EAssertionFailed);
  EXPECT_THROW(LocateSectionPos(QStringLiteral("unit U;"), found, stCustomMark, true), EAssertionFailed);
  EXPECT_EQ(SectionTypeToCodeSectionKind(stConst), cskConst);
  EXPECT_EQ(SectionTypeToCodeSectionKind(stResourceString), cskResourceString);
  EXPECT_THROW(SectionTypeToCodeSectionKind(stUnlocalized), EAssertionFailed);
}

// --- scopes ---------------------------------------------------------------------------

TEST_F(ResStrTest, LimitToAvailableScopesMovesUpToTheNextAvailable) {
  // The search goes in one direction only. From risModuleInterface it meets risLocal before
  // risFile, so risFile is chosen only when risLocal is not available. From risFile there is
  // nothing further, so an available risModuleInterface is not taken, and an empty set likewise
  // gives back the scope asked for.
  const struct {
    TIdentifierScope Scope;
    TIdentifierScopes Available;
    TIdentifierScope Expected;
  } cases[] = {
      {risLocal, {risLocal, risFile}, risLocal},
      {risModuleInterface, {risLocal, risFile}, risLocal},
      {risModuleInterface, {risFile}, risFile},
      {risFile, {risModuleInterface}, risFile},  // none above: the scope itself
      {risModuleImplementation, {}, risModuleImplementation},
  };
  for (const auto& c : cases) EXPECT_EQ(LimitToAvailableScopes(c.Scope, c.Available), c.Expected);
  EXPECT_EQ(LimitToAvailableStringScopes(risLocal), risLocal);
}

TEST_F(ResStrTest, InitResStrScopeDataTakesTheDefaultsOfTheOptions) {
  Options().SetDefaultStringFile(QStringLiteral("/src/Strings.pas"));
  Options().SetDefaultStringScope(risFile);
  TResStrScopeData data;
  // This and the enabled scope are leftovers on purpose: the call has to overwrite the target with
  // stResourceString and empty the set.
  data.Target = stConst;
  data.EnabledScopes = {risLocal};
  InitResStrScopeData(data, tkString, QStringLiteral("'x'"), QStringLiteral("SX"));
  EXPECT_EQ(data.Target, stResourceString);
  EXPECT_TRUE(data.EnabledScopes.IsEmpty());
  EXPECT_EQ(data.TokenKind, tkString);
  EXPECT_EQ(data.Token, QStringLiteral("'x'"));
  EXPECT_EQ(data.Identifier, QStringLiteral("SX"));
  EXPECT_EQ(data.FileName, QStringLiteral("/src/Strings.pas"));
  EXPECT_EQ(data.Scope, risFile);
}

// --- the module string dialog ------------------------------------------------------------

// A module string dialog that answers as it is told.
class TFakeStringDialog : public TKvEditor {
public:
  // The cast relies on the editor being registered for the type returned by EditorType, so that
  // the part passed in is the wrapper.
  explicit TFakeStringDialog(TEditable* Part) : TKvEditor(Part), FWrapper(static_cast<TStringIdentTypesWrapper*>(Part)) {}
  static uint16_t EditorType() { return TStringIdentTypesWrapper::StringIdentTypesEditorType; }
  // Reads the first entry, so the list must not be empty. It records the identifier as the dialog
  // would show it, which proves that the names were assigned before the dialog opened.
  bool Execute() override {
    SeenIdentifier = FWrapper->Items->Items(0)->Identifier();
    FWrapper->Result = NextResult;
    return Accept;
  }
  // These are static because the editor is created from its registered class and the test never
  // gets hold of the object. They keep their values between calls, so a test sets what it depends
  // on.
  static inline bool Accept = true;
  static inline uint8_t NextResult = 0;
  static inline QString SeenIdentifier;

private:
  TStringIdentTypesWrapper* FWrapper;
};

TEST_F(ResStrTest, EditStringIdentTypesAssignsIdentifiersAndHonoursTheDialog) {
  // Has to come before the registration, which needs the editor factory.
  InitializeEditable();
  EditorFactory->RegisterEditor(EditorClassOf<TFakeStringDialog>());
  TStringTokenList list;
  list.AddStringToken(QStringLiteral("'hello there'"), 0);
  TFakeStringDialog::Accept = true;
  TFakeStringDialog::NextResult = 1;
  // The value that the dialog stores in the wrapper comes back as the result of the call.
  EXPECT_EQ(EditStringIdentTypes(list, nullptr), 1);
  EXPECT_EQ(TFakeStringDialog::SeenIdentifier, QStringLiteral("SHelloThere"));
  TFakeStringDialog::Accept = false;
  // A cancelled dialog is reported by EAbort and not by a special result, so a caller cannot
  // mistake it for a choice.
  EXPECT_THROW(EditStringIdentTypes(list, nullptr), EAbort);
  // The editor is taken out while the factory still exists, in the reverse order of the set-up.
  EditorFactory->UnregisterEditor(EditorClassOf<TFakeStringDialog>());
  FinalizeEditable();
}

}  // namespace
