// The spell checker: the concatenated-words rule over both engines, the custom dictionary's
// file, the current instance and the class operations, observers, the add-in's checker with
// its stored configuration, and spelling without a main dictionary.
#include "SpellCheckerTestSupport.h"

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"
#include "World/MessageRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace kyx::test {
namespace {

// --- the word check over both engines -------------------------------------------------------------

class SpellWordCheck : public SpellCheckerTest, public ::testing::WithParamInterface<TSpellEngineKind> {
protected:
  // The engine is chosen before the checker is created, so each test body starts with a checker
  // made under the engine of its parameter.
  void SetUp() override {
    SpellCheckerTest::SetUp();
    UseEngine(GetParam());
    Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  }
};

// With the option on, a word is cut before each capital after its first character, and each part
// must be a word by itself. "getXValue" gives "get", "X" and "Value" and fails on "X"; "Doit" has
// no capital beyond the first letter, so it is looked up whole and rejected. With the option off,
// "getValue" is looked up whole and rejected too, although both parts are words.
TEST_P(SpellWordCheck, ConcatenatedWordsAreAcceptedWhenTheirPartsAreWords) {
  const struct {
    const char* Word;
    bool Concatenated;  // the option "Allow concatenated WordsLikeThis"
    bool Accepted;
  } rows[] = {
      {"getValue", false, false},
      {"value", false, true},
      {"Value", false, true},
      {"VALUE", false, true},
      {"getValue", true, true},
      {"WordsLikeThis", true, true},
      {"GetValue", true, true},
      {"DoIt", true, true},
      // No split after the first character.
      {"Doit", true, false},
      {"getvalue", true, false},
      // Split at each capital: "do", "I", "T"; "T" is no word (although "IT" would be).
      {"doIT", true, false},
      {"getA", true, true},
      {"getValu", true, false},
      {"getXValue", true, false},
      {"vaLue", true, false},
      // Upper-case letters beyond ASCII split too.
      {"gr\xC3\xBCn\xC3\x84pfel", true, true},
      {"gr\xC3\xBCn\xC3\x84pfel", false, false},
  };
  // The rows share one checker and set the options anew each time, so a change of options has to
  // take effect on the very next check.
  for (const auto& row : rows) {
    Spell().SetOptions(row.Concatenated ? TKvSpellOptions{soAllowConcatenated} : TKvSpellOptions{});
    EXPECT_EQ(Spell().IsWordAccepted(QString::fromUtf8(row.Word)), row.Accepted)
        << row.Word << (row.Concatenated ? " (concatenated on)" : " (concatenated off)");
  }
}

// Adding a word twice must leave one entry, and the words keep the order in which they were added.
TEST_P(SpellWordCheck, AWordAddedToTheCustomDictionaryStaysAcrossCheckers) {
  const QString kyx = QStringLiteral("Kyx");
  const QString lodz = QStringLiteral("Łódź");
  EXPECT_FALSE(Spell().IsWordAccepted(kyx));
  EXPECT_FALSE(Spell().IsWordAccepted(lodz));
  Spell().AddToCustomDictionary(kyx);
  Spell().AddToCustomDictionary(lodz);
  Spell().AddToCustomDictionary(kyx);
  EXPECT_TRUE(Spell().IsWordAccepted(kyx));
  EXPECT_TRUE(Spell().IsWordAccepted(lodz));
  // The file is UTF-8 with one word and a line feed per entry. The "d" is written as \x64 because
  // a plain "d" after \xB3 would be read as another hexadecimal digit of that escape.
  EXPECT_EQ(ReadAll(CustomFile()), QByteArray("Kyx\n\xC5\x81\xC3\xB3\x64\xC5\xBA\n"));
  EXPECT_EQ(Spell().CustomWords(), (QStringList{kyx, lodz}));
  // The old checker is gone before the new one is made, so the acceptance checked below can come
  // from nothing but the file.
  Checker.reset();
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  EXPECT_TRUE(Spell().IsWordAccepted(kyx));
  EXPECT_TRUE(Spell().IsWordAccepted(lodz));
  // Ignoring lasts only as long as the checker.
  Spell().IgnoreAll(QStringLiteral("brwn"));
  EXPECT_TRUE(Spell().IsWordAccepted(QStringLiteral("brwn")));
  // An ignored word is kept in the checker's memory and not in the custom dictionary file, so a
  // new checker rejects "brwn" again.
  Checker.reset();
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  EXPECT_FALSE(Spell().IsWordAccepted(QStringLiteral("brwn")));
}

// SetCustomWords replaces the whole list: after Kyx and Quillion were added, setting {Quillion}
// drops Kyx. The change has to reach the engine, which had already accepted Kyx, as well as the
// file.
TEST_P(SpellWordCheck, ATakenOutCustomWordIsRejectedAgain) {
  Spell().AddToCustomDictionary(QStringLiteral("Kyx"));
  Spell().AddToCustomDictionary(QStringLiteral("Quillion"));
  Spell().SetCustomWords({QStringLiteral("Quillion")});
  EXPECT_FALSE(Spell().IsWordAccepted(QStringLiteral("Kyx")));
  EXPECT_TRUE(Spell().IsWordAccepted(QStringLiteral("Quillion")));
  EXPECT_EQ(ReadAll(CustomFile()), QByteArray("Quillion\n"));
}

TEST_P(SpellWordCheck, LearnedSuggestionsComeFirst) {
  const QStringList before = Spell().Suggestions(QStringLiteral("ths"));
  // With fewer than two suggestions the last one would also be the first, and the move to the
  // front would prove nothing.
  ASSERT_GE(before.size(), 2);
  const QString last = before.back();
  // Just the chosen word is learned, without the misspelling it was chosen for. It therefore moves
  // to the front wherever it is already among the suggestions, which is what the check with "brwn"
  // at the end delimits.
  Spell().LearnSuggestion(last);
  EXPECT_EQ(Spell().Suggestions(QStringLiteral("ths")).front(), last);
  EXPECT_EQ(ReadAll(LearnedFile()), last.toUtf8() + '\n');
  // A learned word that is no suggestion for a word is not offered for it.
  EXPECT_FALSE(Spell().Suggestions(QStringLiteral("brwn")).contains(last));
}

// The kind's name becomes the suffix of the test name. GoogleTest wants these suffixes unique and
// made of letters and digits, so a new engine kind needs such a name as well.
INSTANTIATE_TEST_SUITE_P(Engines, SpellWordCheck, ::testing::Values(ekHunspell, ekWordList),
                         [](const auto& Info) { return std::string(SpellEngineKindName(Info.param)); });

// Writing fails because the path leads through a regular file. Unlike a folder without write
// permission, this also fails for a user with full rights.
TEST_F(SpellCheckerTest, ACustomDictionaryThatCannotBeWrittenIsReported) {
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  TempDir dir;
  // A file stands where the dictionary's folder should be.
  const QString blocker = dir.Write(QStringLiteral("blocker"), "x");
  Spell().SetCustomDictionaryFile(blocker + QStringLiteral("/custom_sp.adu"));
  // The recorder has to exist before the word is added, since the error message is sent during
  // that call.
  TMessageRecorder<TErrorDialogMessage> errors;
  Spell().AddToCustomDictionary(QStringLiteral("Kyx"));
  EXPECT_EQ(errors.Texts(),
            QStringList{QStringLiteral("Cannot write the custom dictionary %1/custom_sp.adu").arg(blocker)});
  // The word is still accepted for this session.
  EXPECT_TRUE(Spell().IsWordAccepted(QStringLiteral("Kyx")));
}

// --- the instance, the class operations and the observers ---------------------------------------------

bool AnyDialogShown() {
  // Hidden dialogs stay in the list of top-level widgets as long as their objects live, so the
  // type alone is not enough and visibility is tested too.
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(),
                     [](QWidget* W) { return qobject_cast<QDialog*>(W) && W->isVisible(); });
}

// A syntax highlighter attached to a document is a child object of that document, so searching the
// children finds it without knowing its concrete class.
bool HasHighlighter(QPlainTextEdit& Edit) {
  return !Edit.document()->findChildren<QSyntaxHighlighter*>().isEmpty();
}

// Destroying a checker that is not the current one must leave the instance alone, so the first
// goes while the second is current. Once the second is destroyed as well, the instance is null
// again.
TEST_F(SpellCheckerTest, TheMostRecentlyCreatedCheckerIsTheInstanceUntilItIsDestroyed) {
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), nullptr);
  auto first = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), first.get());
  auto second = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), second.get());
  first.reset();
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), second.get());
  second.reset();
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), nullptr);
}

TEST_F(SpellCheckerTest, TheClassOperationsDoNothingWithoutAnInstance) {
  QPlainTextEdit edit(QStringLiteral("The quick brwn fox"));
  TKvCustomSpellChecker::AddSpellCheckerControl(&edit);
  EXPECT_FALSE(HasHighlighter(edit));
  TKvCustomSpellChecker::StopSpellCheck();
  TKvCustomSpellChecker::RemoveSpellCheckerControl(&edit);
  // Had a dialog been shown, the queued call would close it again.
  bool shown = false;
  // A zero timer also fires inside the event loop of a modal dialog. If the options did open, the
  // call below would block there, and this lambda would record the dialog and close it, so the
  // test fails instead of hanging.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  TKvCustomSpellChecker::ShowSpellingOptions();
  // With no dialog opened, the timer is still pending here. It is run now because its lambda
  // refers to a local variable of this test.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_FALSE(AnyDialogShown());
  // With an instance the same operations act.
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  TKvCustomSpellChecker::AddSpellCheckerControl(&edit);
  EXPECT_TRUE(HasHighlighter(edit));
  EXPECT_TRUE(Spell().HasControl(&edit));
  TKvCustomSpellChecker::RemoveSpellCheckerControl(&edit);
  EXPECT_FALSE(HasHighlighter(edit));
  EXPECT_FALSE(Spell().HasControl(&edit));
}

// Records the events of observers as "<name> <event> <control's object name>".
struct TObserverEvents {
  // All observers made by one log write into the same list, so the order of the lines is the order
  // in which the observers were called.
  QStringList Lines;
  // The observer registers itself with the current checker as it is constructed, so a checker must
  // exist first if events are expected. The callbacks hold a pointer to this log, so no change may
  // be reported once the log is gone; the name is captured as a copy.
  TSpellCheckerObserver* Observe(const QString& Name, QObject* Owner) {
    auto* observer = new TSpellCheckerObserver(Owner);
    observer->OnBeforeChange = [this, Name](QWidget* Control) {
      Lines << Name + QStringLiteral(" before-change ") + Control->objectName();
    };
    observer->OnBeginEdit = [this, Name](QWidget* Control) {
      Lines << Name + QStringLiteral(" begin-edit ") + Control->objectName();
    };
    return observer;
  }
};

// The observer named "second" is made before the one named "first", so that the registration order
// differs from the order of the names and neither sorting nor reversing the list could pass.
TEST_F(SpellCheckerTest, ObserversHearTheChangesInRegistrationOrder) {
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  QObject owner;
  TObserverEvents log;
  TSpellCheckerObserver* second = log.Observe(QStringLiteral("second"), &owner);
  TSpellCheckerObserver* first = log.Observe(QStringLiteral("first"), &owner);
  EXPECT_EQ(first->SpellChecker(), Checker.get());
  // Registering again adds nothing.
  Checker->Register(second);
  EXPECT_EQ(Checker->Observers(), (QList<TSpellCheckerObserver*>{second, first}));
  QPlainTextEdit edit(QStringLiteral("brwn"));
  edit.setObjectName(QStringLiteral("Memo"));
  // The range is a start and a length: {0, 4} covers "brwn". Replacing a word reports
  // before-change once to each observer and reports no begin-edit.
  Spell().ReplaceWord(&edit, {0, 4}, QStringLiteral("brown"));
  EXPECT_EQ(log.Lines, (QStringList{"second before-change Memo", "first before-change Memo"}));
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("brown"));
  // A destroyed observer hears nothing more.
  delete second;
  EXPECT_EQ(Checker->Observers(), QList<TSpellCheckerObserver*>{first});
  log.Lines.clear();
  // The text is now "brown", so the range takes five characters.
  Spell().ReplaceWord(&edit, {0, 5}, QStringLiteral("fox"));
  EXPECT_EQ(log.Lines, QStringList{"first before-change Memo"});
}

// An observer binds to the checker that is current when it is constructed. One made earlier stays
// unbound, and a checker created afterwards does not pick it up.
TEST_F(SpellCheckerTest, AnObserverMadeWithoutAnInstanceRegistersNothing) {
  QObject owner;
  TObserverEvents log;
  TSpellCheckerObserver* early = log.Observe(QStringLiteral("early"), &owner);
  EXPECT_EQ(early->SpellChecker(), nullptr);
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  EXPECT_TRUE(Checker->Observers().isEmpty());
  QPlainTextEdit edit(QStringLiteral("brwn"));
  edit.setObjectName(QStringLiteral("Memo"));
  Spell().ReplaceWord(&edit, {0, 4}, QStringLiteral("brown"));
  EXPECT_TRUE(log.Lines.isEmpty());
}

// Here the checker dies first. It has to clear the pointer its observers hold, or the observer's
// destructor would later unregister from a destroyed object.
TEST_F(SpellCheckerTest, AnObserverOutlivingItsCheckerUnregistersFromNothing) {
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  auto observer = std::make_unique<TSpellCheckerObserver>();
  Checker.reset();
  EXPECT_EQ(observer->SpellChecker(), nullptr);
  // A new checker never hears of the old observer.
  Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  // The old observer is destroyed while another checker is current, which shows that it does not
  // turn to the current instance when it unregisters.
  observer.reset();
  EXPECT_TRUE(Checker->Observers().isEmpty());
}

// --- the add-in's checker ------------------------------------------------------------------------

class KyxSpellCheckerTest : public SpellCheckerTest {
protected:
  // Creation is a separate step and not part of the set-up, because the checker reads its
  // configuration and its folders when it is made. A test stores values or changes the folders
  // first and calls this afterwards.
  void Make() { Checker = TKvCustomSpellChecker::Create<TKyxSpellChecker>(); }
  // The key is created if it is missing. A failed assertion leaves this helper alone, and the
  // calling test goes on.
  static void Store(const QString& Name, const QString& Value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TKyxSpellChecker::ConfigurationKey(), true));
    reg.WriteString(Name, Value);
  }
};

TEST_F(KyxSpellCheckerTest, IsTheGlobalCheckerWithTheProductsConfigurationKey) {
  EXPECT_EQ(KyxSpellChecker, nullptr);
  Make();
  EXPECT_EQ(KyxSpellChecker, Checker.get());
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), Checker.get());
  EXPECT_EQ(TKyxSpellChecker::ConfigurationKey(), JarnexBaseRegistryKey(15) + QStringLiteral("\\Spelling"));
  EXPECT_EQ(Spell().ConfigurationKey(), TKyxSpellChecker::ConfigurationKey());
  // The defaults: concatenated words allowed, the dictionary en_US of the folders searched.
  EXPECT_EQ(Spell().Options(), TKvSpellOptions{soAllowConcatenated});
  EXPECT_EQ(Spell().UserOptionCaption(), QStringLiteral("Allow concatenated WordsLikeThis"));
  EXPECT_EQ(Spell().MainDictionary(), QStringLiteral("en_US"));
  // The main dictionary is identified by the path of its .aff file, not by the .dic file beside
  // it.
  EXPECT_EQ(Spell().MainDictionaryFile(), SpellingData(QStringLiteral("en_US.aff")));
  EXPECT_EQ(Spell().CustomDictionaryFile(), CustomFile());
  EXPECT_EQ(Spell().LearnedSuggestionsFile(), LearnedFile());
  EXPECT_TRUE(Checker->IsSpellingAvailable());
  EXPECT_TRUE(Spell().IsWordAccepted(QStringLiteral("getValue")));
  // Nothing is stored by making the checker.
  TRegistry reg;
  // The defaults checked above therefore come from the code, and a user's later choice is what
  // first creates the key.
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\") + TKyxSpellChecker::ConfigurationKey()));
  Checker.reset();
  EXPECT_EQ(KyxSpellChecker, nullptr);
}

// "[]" is a stored empty set and not the same as a missing value: the missing value gives the
// default with concatenated words allowed, while "[]" turns them off and "getValue" is rejected.
TEST_F(KyxSpellCheckerTest, ReadsItsStoredConfiguration) {
  Store(QStringLiteral("Options"), QStringLiteral("[]"));
  Make();
  EXPECT_EQ(Spell().Options(), TKvSpellOptions());
  EXPECT_FALSE(Spell().IsWordAccepted(QStringLiteral("getValue")));
  Checker.reset();
  Store(QStringLiteral("Options"), QStringLiteral("[AllowConcatenated]"));
  Store(QStringLiteral("Dictionary"), QStringLiteral("de_DE"));
  Make();
  EXPECT_EQ(Spell().Options(), TKvSpellOptions{soAllowConcatenated});
  EXPECT_EQ(Spell().MainDictionary(), QStringLiteral("de_DE"));
  // The stored name is kept although no de_DE dictionary is found, and the checker does not fall
  // back to en_US.
  EXPECT_FALSE(Checker->IsSpellingAvailable());
}

TEST_F(KyxSpellCheckerTest, WithoutAMainDictionaryACheckEndsSilentlyWithOneLogLine) {
  TempDir empty;
  // The folders are replaced before the checker is made, so its search for en_US ends in an empty
  // folder.
  SetSpellDictionaryFolders(QStringList{empty.Path()});
  Make();
  EXPECT_FALSE(Checker->IsSpellingAvailable());
  EXPECT_FALSE(Spell().IsWordAccepted(QStringLiteral("brown")));
  QStringList lines;
  SetDebugLogHook([&](const QString& Msg) { lines << Msg; });
  TMessageRecorder<TInfoDialogMessage> infos;
  TMessageRecorder<TErrorDialogMessage> errors;
  QLineEdit edit(QStringLiteral("brwn"));
  Checker->StartSequenceCheck();
  // The check ends with EAbort, the exception for a silent end, so the sequence started above is
  // still open and is closed by the next line.
  EXPECT_THROW(Checker->CheckWinControl(&edit), EAbort);
  Checker->StopSequenceCheck();
  // The hook refers to the local list and is taken out before that list is counted. Log lines of
  // the later calls cannot change the expected count of one.
  SetDebugLogHook({});
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Spelling is not available: no dictionary en_US")))
      << lines.front().toStdString();
  EXPECT_TRUE(lines.front().contains(empty.Path()));
  EXPECT_TRUE(infos.Texts().isEmpty());
  EXPECT_TRUE(errors.Texts().isEmpty());
  EXPECT_EQ(Spell().CheckDialog(), nullptr);
  EXPECT_EQ(edit.text(), QStringLiteral("brwn"));
  // The options too end silently.
  EXPECT_THROW(TKvCustomSpellChecker::ShowSpellingOptions(), EAbort);
  // Live checking underlines nothing.
  QPlainTextEdit memo(QStringLiteral("brwn"));
  TKvCustomSpellChecker::AddSpellCheckerControl(&memo);
  // Highlighting can be put off to the event loop, so pending events are handled before looking. A
  // highlighter leaves its underlines in the formats of the block's layout; an empty list means
  // that "brwn" was not marked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(memo.document()->firstBlock().layout()->formats().isEmpty());
}

}  // namespace
}  // namespace kyx::test
