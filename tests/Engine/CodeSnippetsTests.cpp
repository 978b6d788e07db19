// Code snippet stores: the types and their snippets, the snippet file written byte for byte and
// read back with its merge rules, errors that leave the store as it was, and temporary
// snippets, also when they outlive the stores.
#include "Engine/CodeSnippets.h"

#include "World/Editable.h"
#include "World/KvPaths.h"
#include "World/Kyx.Exceptions.h"
#include "World/MessageRecorder.h"
#include "support/ExceptionMessages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <memory>

namespace kyx::test {
namespace {

// The type's name as it is defined and written to the file. Lookups elsewhere use other letter
// cases of it on purpose.
const QString TryFinally = QStringLiteral("try-finally-wizard");
// The line breaks, the tab and the angle brackets each need their own escape in the XML attribute,
// so this one text exercises them all in the byte-for-byte test.
const QString FinallyCode = QStringLiteral("finally\r\n\t<!FinallyCode!>\r\nend;");

// The file's bytes: the UTF-8 byte-order mark, then the lines, each ended by CR LF.
QByteArray FileBytes(const QStringList& Lines) {
  // The mark is given as raw bytes and added once, before the first line. With no lines the result
  // is just these three bytes.
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : Lines) bytes += line.toUtf8() + "\r\n";
  return bytes;
}

// A snippet file holding the given "snippet-type" elements.
QByteArray SnippetFile(const QStringList& TypeLines, const QString& DocType = QStringLiteral("Kv-code-snippets")) {
  // The header matches what a save writes, so with the default DocType the result passes the load
  // checks. Another DocType makes a file that is well formed but gets rejected.
  QStringList lines{QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<!DOCTYPE %1>").arg(DocType),
                    QStringLiteral("<code-snippets language=\"Pascal\">")};
  // Each element of TypeLines becomes a line of its own and must bring its own tabs. An empty list
  // gives a valid file without types.
  lines << TypeLines << QStringLiteral("</code-snippets>");
  return FileBytes(lines);
}

// "name=state:code" per snippet of the type, in display order.
QStringList Contents(const TCodeSnippetType& Type) {
  // Turning the snippets into plain strings makes a copy that stays usable after the stores are
  // freed, so contents from before and after a reload can be compared.
  QStringList result;
  for (int i = 0; i < Type.Count(); ++i) {
    const TCodeSnippet* s = Type.Snippets(i);
    result << s->Name() + QLatin1Char('=') + CodeSnippetStateText(s->State()) + QLatin1Char(':') + s->Code();
  }
  return result;
}

class CodeSnippetsTest : public ::testing::Test {
protected:
  // The tests work on real files in the application data folders. Leftovers of an interrupted run
  // are removed here as well as in TearDown, because a stray user file would change what a load
  // finds.
  void SetUp() override {
    InitializeEditable();
    InitializeCodeSnippets();
    RemoveFiles();
  }
  // This undoes SetUp in reverse, with the stores going before the editable support they were set
  // up after. It also runs when an ASSERT has ended a test early.
  void TearDown() override {
    FinalizeCodeSnippets();
    RemoveFiles();
    FinalizeEditable();
  }
  static void RemoveFiles() {
    // The result of remove is ignored because most tests create just some of these files, or none.
    // The .bak file is what a save leaves beside an unreadable user file.
    for (const QString& file : {UserFile(), UserFile() + QStringLiteral(".bak"), CommonFile()}) QFile::remove(file);
  }
  // The file name is joined without a separator, so the path has to end in one.
  static QString UserFile() { return KvProductAppDataPath() + QStringLiteral("PascalCodeSnippets.xml"); }
  static QString CommonFile() { return KyxCommonAppDataPath(15) + QStringLiteral("PascalCodeSnippets.xml"); }
  // ASSERT_TRUE needs a function returning void and leaves just this helper, so the calling test
  // goes on after a failed open. The file is opened without text mode, so CR LF reaches the disk
  // unchanged, and it is closed on return, before a store reads it.
  static void WriteFile(const QString& File, const QByteArray& Bytes) {
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
  }
  // A missing file and an empty one both give an empty array. Tests for which the difference
  // matters ask QFileInfo::exists instead.
  static QByteArray ReadFile(const QString& File) {
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The store is looked up on each call, so after FinalizeCodeSnippets and InitializeCodeSnippets
  // this gives the new one. A reference or type pointer kept from before is dangling by then.
  TCodeSnippetStore& Store() { return CodeSnippetStores().SnippetStore(lanPascal); }
  // The try-finally type with its predefined "try" and "finally".
  TCodeSnippetType* DefineTryFinally() {
    // Defining a type twice in one store raises an assertion, so a test may call this helper again
    // only after it has made the stores anew.
    TCodeSnippetType* type = Store().DefineSnippetType(TryFinally);
    type->SetMacros({QStringLiteral("FinallyCode"), QStringLiteral("Indent")});
    type->AddPredefinedSnippet(QStringLiteral("try"), QStringLiteral("try"));
    type->AddPredefinedSnippet(QStringLiteral("finally"), FinallyCode);
    return type;
  }
  // A new snippet starts in the custom state, so no state is set here. InsertSnippet attaches it
  // at the end without emitting SnippetsChanged, which lets tests prepare a type without
  // disturbing their signal counts.
  static TCodeSnippet* AddCustom(TCodeSnippetType* Type, const QString& Name, const QString& Code) {
    auto* snippet = new TCodeSnippet;  // owned by Type
    snippet->SetName(Name);
    snippet->SetCode(Code);
    Type->InsertSnippet(snippet);
    return snippet;
  }
};

// --- types and snippets -------------------------------------------------------------------------

TEST_F(CodeSnippetsTest, TypesAndSnippetsAreFoundWithoutRegardToCase) {
  TCodeSnippetType* type = DefineTryFinally();
  // An undefined language leads to the same store object as Pascal, not to a second store with
  // equal contents.
  EXPECT_EQ(&Store(), &CodeSnippetStores().SnippetStore(lanUndefined)) << "the default language is Pascal";
  EXPECT_EQ(Store().Language(), lanPascal);
  EXPECT_EQ(type->Language(), lanPascal);
  // The macros go in as a list and come back as one text joined by commas. The snippets of the
  // type report the same text.
  EXPECT_EQ(type->Macros(), QStringLiteral("FinallyCode,Indent"));
  EXPECT_EQ(Store().SnippetTypeByName(QStringLiteral("TRY-Finally-Wizard")), type);
  EXPECT_EQ(Store().GetSnippetCode(QStringLiteral("Try-Finally-Wizard"), QStringLiteral("FINALLY")), FinallyCode);
  EXPECT_EQ(Store().GetSnippetNames(TryFinally), (QStringList{QStringLiteral("try"), QStringLiteral("finally")}));
  EXPECT_TRUE(Store().GetSnippetNames(QStringLiteral("no-such-type")).isEmpty());

  // GetSnippet signals a missing snippet with a null pointer, so the test has to stop here before
  // it dereferences one. GetSnippetCode throws instead.
  const TCodeSnippet* snippet = Store().GetSnippet(TryFinally, QStringLiteral("try"));
  ASSERT_NE(snippet, nullptr);
  EXPECT_EQ(snippet->TypeName(), TryFinally);
  EXPECT_EQ(snippet->Macros(), QStringLiteral("FinallyCode,Indent"));
  EXPECT_EQ(snippet->EditorType(), 327);
  EXPECT_EQ(type->EditorType(), 328);

  // The message repeats the names as the caller gave them, and a missing type is reported in the
  // same form as a missing snippet.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { Store().GetSnippetCode(TryFinally, QStringLiteral("catch")); }),
            QStringLiteral("Code snippet try-finally-wizard :: catch not found"));
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { Store().GetSnippetCode(QStringLiteral("none"), QStringLiteral("x")); }),
            QStringLiteral("Code snippet none :: x not found"));
  EXPECT_THROW(Store().DefineSnippetType(QStringLiteral("Try-Finally-Wizard")), EAssertionFailed)
      << "a type is defined once";
  // The refused second definition left no half-made type behind.
  EXPECT_EQ(Store().Count(), 1);
}

TEST_F(CodeSnippetsTest, OverrideFlagLeavesCustomSnippetsAlone) {
  TCodeSnippetType* type = DefineTryFinally();
  TCodeSnippet* predefined = type->Snippets(0);
  // For a predefined snippet the flag switches between cssPredefined and cssOverride. For a custom
  // one the same call is ignored, so a custom snippet can't turn into an override by accident.
  predefined->SetIsOverride(true);
  EXPECT_EQ(predefined->State(), cssOverride);
  EXPECT_TRUE(predefined->IsOverride());
  predefined->SetIsOverride(false);
  EXPECT_EQ(predefined->State(), cssPredefined);
  TCodeSnippet* custom = AddCustom(type, QStringLiteral("Mine"), QStringLiteral("Free;"));
  custom->SetIsOverride(true);
  EXPECT_EQ(custom->State(), cssCustom);
  EXPECT_FALSE(custom->IsOverride());

  // Without an owning type there is nowhere to take a type name or macros from, so both come back
  // empty rather than failing.
  TCodeSnippet detached;
  EXPECT_EQ(detached.State(), cssCustom);
  EXPECT_TRUE(detached.TypeName().isEmpty());
  EXPECT_TRUE(detached.Macros().isEmpty());
  EXPECT_NO_THROW(detached.CheckNewName(QString())) << "a detached snippet has no names to check against";
}

TEST_F(CodeSnippetsTest, NewNamesMustBeNamedAndUnique) {
  TCodeSnippetType* type = DefineTryFinally();
  TCodeSnippet* mine = AddCustom(type, QStringLiteral("Mine"), QStringLiteral("Free;"));
  // Names of nothing but blanks, tabs or line breaks count as unnamed, and other snippets' names
  // clash in any letter case. The snippet being renamed is left out of the comparison, which is
  // why "MINE" is fine for "Mine".
  const struct {
    const char* Name;
    const char* Error;
  } cases[] = {
      {"", "Unnamed code snippet not allowed"},
      {" \t\r\n", "Unnamed code snippet not allowed"},
      {"FINALLY", "A code snippet named \"FINALLY\" already exists"},
      {"Try", "A code snippet named \"Try\" already exists"},
      {"MINE", "<nothing raised>"},  // its own name in another case
      {"Theirs", "<nothing raised>"},
  };
  // CheckNewName just checks, so the snippet keeps its name "Mine" through all cases and their
  // order doesn't matter.
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { mine->CheckNewName(QString::fromUtf8(c.Name)); }),
              QString::fromUtf8(c.Error))
        << c.Name;

  // The check comes before the change: a refused rename throws and the old name stays.
  EXPECT_THROW(type->RenameSnippet(mine, QStringLiteral("finally")), EKvToolsException);
  EXPECT_EQ(mine->Name(), QStringLiteral("Mine"));
  type->RenameSnippet(mine, QStringLiteral("Theirs"));
  EXPECT_EQ(mine->Name(), QStringLiteral("Theirs"));
}

TEST_F(CodeSnippetsTest, EveryChangeOfTheListTellsTheStore) {
  TCodeSnippetType* type = DefineTryFinally();
  QStringList heard;
  // The listener is the connection's context object. It is declared after the list, so it is
  // destroyed first and the connection ends while the captured list still exists.
  QObject listener;
  QObject::connect(&Store(), &TCodeSnippetStore::SnippetsChanged, &listener, [&](const QString& T) { heard << T; });
  TCodeSnippet* mine = AddCustom(type, QStringLiteral("Mine"), QStringLiteral("Free;"));
  EXPECT_TRUE(heard.isEmpty()) << "attaching alone tells nobody";

  // The steps build on each other, so their order is part of the test. From try, finally, Mine,
  // except, moving index 2 to 0 puts Mine first. Duplicating index 2 then appends a copy of
  // "finally" with an empty name, seen as the trailing bar. Deleting index 3 removes "except" and
  // leaves two unnamed snippets at the end.
  const struct {
    const char* Operation;
    std::function<void()> Run;
    const char* Expected;
  } steps[] = {
      {"add predefined", [&] { type->AddPredefinedSnippet(QStringLiteral("except"), QStringLiteral("except")); },
       "try|finally|Mine|except"},
      {"move", [&] { type->MoveSnippet(2, 0); }, "Mine|try|finally|except"},
      {"rename", [&] { type->RenameSnippet(mine, QStringLiteral("Ours")); }, "Ours|try|finally|except"},
      {"edit", [&] { EXPECT_TRUE(type->EditSnippet(mine)); }, "Ours|try|finally|except"},
      {"duplicate", [&] { EXPECT_NE(type->DuplicateSnippet(*type->Snippets(2)), nullptr); },
       "Ours|try|finally|except|"},
      {"add custom", [&] { EXPECT_NE(type->AddCustomSnippet(), nullptr); }, "Ours|try|finally|except||"},
      {"delete", [&] { type->DeleteSnippet(type->Snippets(3)); }, "Ours|try|finally||"},
  };
  int expectedHeard = 0;
  for (const auto& step : steps) {
    step.Run();
    // Each operation must emit exactly one signal. The counter catches a silent change as well as
    // a doubled notification, and the step's name tells which one it was.
    EXPECT_EQ(heard.size(), ++expectedHeard) << step.Operation;
    EXPECT_EQ(Store().GetSnippetNames(TryFinally).join(u'|'), QString::fromUtf8(step.Expected)) << step.Operation;
  }
  // The filter keeps the signals whose text contains the type name. Equal sizes mean that each
  // signal named the type that changed.
  EXPECT_EQ(heard.filter(TryFinally).size(), heard.size());
  // The duplicate took the source's code and starts as a custom snippet.
  EXPECT_EQ(type->Snippets(3)->Code(), FinallyCode);
  // The duplicate was added at index 4 and moved to 3 when "except" was deleted. Its source is
  // predefined, so the custom state was not copied along with the code.
  EXPECT_EQ(type->Snippets(3)->State(), cssCustom);
}

// The dialog of a snippet, cancelled or failing.
class TRefusingSnippetEditor : public TKvEditor {
public:
  using TKvEditor::TKvEditor;
  // This ties the editor class to snippets, so that once registered it is the one run for them.
  static uint16_t EditorType() { return etCodeSnippet; }
  // Returning false stands for a cancelled dialog. The exception stands for a dialog that breaks
  // while it is open.
  bool Execute() override {
    if (Raise) throw EKvToolsException(QStringLiteral("broken dialog"));
    return false;
  }
  // The class is registered, not an object, so the test has no instance to configure. A static
  // flag reaches whichever instance gets created, and it has to be reset because it outlasts the
  // test.
  static inline bool Raise = false;
};

TEST_F(CodeSnippetsTest, ACancelledOrFailingDialogAddsNothing) {
  TCodeSnippetType* type = DefineTryFinally();
  // The registration has to be undone before the test ends, or later tests that add or edit
  // snippets would get the refusing dialog.
  EditorFactory->RegisterEditor(EditorClassOf<TRefusingSnippetEditor>());
  int heard = 0;
  QObject listener;
  QObject::connect(&Store(), &TCodeSnippetStore::SnippetsChanged, &listener, [&] { ++heard; });
  // Both ways of failing look the same to the caller: a null result, with the exception not passed
  // on. The snippet prepared for the dialog must not stay in the list.
  for (bool raise : {false, true}) {
    TRefusingSnippetEditor::Raise = raise;
    EXPECT_EQ(type->AddCustomSnippet(), nullptr) << raise;
    EXPECT_EQ(type->DuplicateSnippet(*type->Snippets(0)), nullptr) << raise;
  }
  // EditSnippet is checked with a cancelled dialog alone, so the flag goes back to false first.
  TRefusingSnippetEditor::Raise = false;
  EXPECT_FALSE(type->EditSnippet(type->Snippets(0)));
  EditorFactory->UnregisterEditor(EditorClassOf<TRefusingSnippetEditor>());
  EXPECT_EQ(Store().GetSnippetNames(TryFinally), (QStringList{QStringLiteral("try"), QStringLiteral("finally")}));
  // Nothing was added or changed, so no listener may be told, not even about an addition that was
  // taken back.
  EXPECT_EQ(heard, 0);
}

// --- the file -----------------------------------------------------------------------------------

TEST_F(CodeSnippetsTest, TheFileIsWrittenByteForByte) {
  TCodeSnippetType* type = DefineTryFinally();
  AddCustom(type, QStringLiteral("Mine"), QStringLiteral("Free;"));
  // A type without snippets is still written, as a single self-closing element.
  Store().DefineSnippetType(QStringLiteral("unused-type"));
  Store().Save();
  // In the code attribute a line break becomes \N, the tab becomes a character reference and the
  // angle brackets become entities. The comparison also fixes attribute order, indentation, the
  // byte-order mark and the line break after the last tag, so any change of format shows up here.
  EXPECT_EQ(ReadFile(UserFile()),
            FileBytes({QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<!DOCTYPE Kv-code-snippets>"),
                       QStringLiteral("<code-snippets language=\"Pascal\">"),
                       QStringLiteral("\t<snippet-type name=\"try-finally-wizard\">"),
                       QStringLiteral("\t\t<code-snippet name=\"try\" code=\"try\" state=\"predefined\"/>"),
                       QStringLiteral("\t\t<code-snippet name=\"finally\" "
                                      "code=\"finally\\N&#x9;&lt;!FinallyCode!&gt;\\Nend;\" state=\"predefined\"/>"),
                       QStringLiteral("\t\t<code-snippet name=\"Mine\" code=\"Free;\" state=\"custom\"/>"),
                       QStringLiteral("\t</snippet-type>"), QStringLiteral("\t<snippet-type name=\"unused-type\"/>"),
                       QStringLiteral("</code-snippets>")}));
}

TEST_F(CodeSnippetsTest, AStoreWithoutTypesNeitherWritesNorReads) {
  // A save with no types defined leaves the disk alone instead of writing an empty document.
  Store().Save();
  EXPECT_FALSE(QFileInfo::exists(UserFile()));
  WriteFile(UserFile(), "not a snippet file");
  // Reading these bytes would have to produce an error message. An empty recorder therefore shows
  // that the load ended before it opened the file.
  test::TMessageRecorder<TErrorDialogMessage> errors;
  Store().LoadCustomSnippets();
  EXPECT_TRUE(errors.Texts().isEmpty());
}

TEST_F(CodeSnippetsTest, UserSnippetsSurviveASaveAndALoad) {
  TCodeSnippetType* type = DefineTryFinally();
  // The literal backslashes before "t" and "n" must come back as they are and not be taken for
  // escapes, although line breaks are themselves written with a backslash. The empty line checks
  // that two breaks in a row are both kept.
  AddCustom(type, QStringLiteral("Path"), QStringLiteral("S := 'C:\\temp\\n';\r\n\r\nWriteLn(S);"));
  // Empty code has to survive as well, without the snippet being dropped.
  AddCustom(type, QStringLiteral("Empty"), QString());
  type->Snippets(1)->SetCode(QStringLiteral("finally\r\n  Free;\r\nend;"));
  type->Snippets(1)->SetIsOverride(true);
  // With four snippets this moves "Empty" from the end to the front, giving Empty, try, finally,
  // Path. The load must restore this order and not the order of definition.
  type->MoveSnippet(3, 0);
  const QStringList saved = Contents(*type);
  Store().Save();

  // New stores hold nothing from before, so whatever the comparison finds comes from the file or
  // from the definitions made again below. The old type pointer is invalid from here on.
  FinalizeCodeSnippets();
  InitializeCodeSnippets();
  // Types must be defined before loading, because the load skips types that the store doesn't
  // know.
  TCodeSnippetType* fresh = DefineTryFinally();
  test::TMessageRecorder<TErrorDialogMessage> errors;
  Store().LoadCustomSnippets();
  EXPECT_TRUE(errors.Texts().isEmpty()) << errors.Texts().join(u'|').toStdString();
  EXPECT_EQ(Contents(*fresh), saved);
}

// One load of a file over the try-finally type (predefined "try" and "finally", then the
// custom "Mine" when Mine is set).
struct TLoadCase {
  const char* Name;
  // Set when the type should already hold the custom snippet before the file is read.
  bool Mine;
  // The lines between the root element's tags, including the opening and closing tags of the type.
  QStringList TypeLines;
  // What Contents gives after the load, so names, states, code and order are all compared.
  QStringList Expected;
};

TEST_F(CodeSnippetsTest, LoadingMergesTheFileIntoTheDefinedTypes) {
  // Builds one snippet element. With a null Code the attribute is left out altogether, which is
  // how a predefined snippet can be listed for its place alone.
  const auto Entry = [](const char* Name, const char* State, const char* Code = nullptr) {
    QString line = QStringLiteral("\t\t<code-snippet name=\"%1\"").arg(QString::fromUtf8(Name));
    if (Code) line += QStringLiteral(" code=\"%1\"").arg(QString::fromUtf8(Code));
    return line + QStringLiteral(" state=\"%1\"/>").arg(QString::fromUtf8(State));
  };
  const QString open = QStringLiteral("\t<snippet-type name=\"try-finally-wizard\">");
  const QString close = QStringLiteral("\t</snippet-type>");
  const QString finallyEntry = QStringLiteral("finally=predefined:") + FinallyCode;
  // Snippets take the order of their entries, and those without an entry go in front. In the
  // override case just "try" is listed, so the result is finally, try. An entry can also move a
  // snippet while its code is ignored, as with "weird": "try" goes behind "finally" but keeps the
  // code "try", not "Y".
  const TLoadCase cases[] = {
      {"a custom entry named like a predefined snippet only moves it",
       false,
       {open, Entry("finally", "custom", "X"), Entry("try", "predefined"), close},
       {finallyEntry, QStringLiteral("try=predefined:try")}},
      {"an override of a custom snippet changes nothing",
       true,
       {open, Entry("Mine", "override", "Changed;"), close},
       {QStringLiteral("try=predefined:try"), finallyEntry, QStringLiteral("Mine=custom:Free;")}},
      {"an override of a predefined snippet sets its code and state",
       false,
       {open, Entry("try", "override", "try\\N  // guarded"), close},
       {finallyEntry, QStringLiteral("try=override:try\r\n  // guarded")}},
      {"custom entries are added at their places, in any letter case of the state",
       false,
       {open, Entry("try", "predefined"), Entry("Lock", "CUSTOM", "Lock;"), Entry("finally", "predefined"), close},
       {QStringLiteral("try=predefined:try"), QStringLiteral("Lock=custom:Lock;"), finallyEntry}},
      {"an unknown state reads as predefined and adds nothing",
       false,
       {open, Entry("Other", "borrowed", "X"), Entry("try", "weird", "Y"), close},
       {finallyEntry, QStringLiteral("try=predefined:try")}},
      {"a nameless custom entry adds nothing",
       false,
       {open, Entry("", "custom", "X"), close},
       {QStringLiteral("try=predefined:try"), finallyEntry}},
      {"an unknown snippet type is skipped with its snippets",
       false,
       {QStringLiteral("\t<snippet-type name=\"gone-type\">"), Entry("Old", "custom", "Old;"), close},
       {QStringLiteral("try=predefined:try"), finallyEntry}},
      {"snippets the file does not mention come first, in definition order",
       true,
       {open, Entry("Mine", "custom", "Free;"), close},
       {QStringLiteral("try=predefined:try"), finallyEntry, QStringLiteral("Mine=custom:Free;")}},
  };
  for (const TLoadCase& c : cases) {
    // Each case starts from new stores, since a merge changes codes, states and order that the
    // next case would otherwise inherit. It also allows the type to be defined again.
    FinalizeCodeSnippets();
    InitializeCodeSnippets();
    TCodeSnippetType* type = DefineTryFinally();
    if (c.Mine) AddCustom(type, QStringLiteral("Mine"), QStringLiteral("Free;"));
    WriteFile(UserFile(), SnippetFile(c.TypeLines));
    test::TMessageRecorder<TErrorDialogMessage> errors;
    Store().LoadCustomSnippets();
    // Odd entries are passed over without a message. An error is expected for a file that is
    // unusable as a whole, not for single entries.
    EXPECT_TRUE(errors.Texts().isEmpty()) << c.Name;
    EXPECT_EQ(Contents(*type), c.Expected) << c.Name;
  }
}

TEST_F(CodeSnippetsTest, AnUnknownTypeIsGoneAfterTheNextSave) {
  DefineTryFinally();
  WriteFile(UserFile(), SnippetFile({QStringLiteral("\t<snippet-type name=\"gone-type\">"),
                                     QStringLiteral("\t\t<code-snippet name=\"Old\" code=\"Old;\" state=\"custom\"/>"),
                                     QStringLiteral("\t</snippet-type>")}));
  // The load drops the unknown type silently, and the save writes the file anew from what the
  // store holds. The snippet "Old" is therefore lost from the file at that point.
  Store().LoadCustomSnippets();
  Store().Save();
  const QByteArray bytes = ReadFile(UserFile());
  EXPECT_FALSE(bytes.contains("gone-type"));
  EXPECT_TRUE(bytes.contains("try-finally-wizard"));
}

TEST_F(CodeSnippetsTest, UnmentionedSnippetsKeepTheirDefinitionOrderOverRepeatedLoads) {
  // Snippets a newer version adds are not in the user's file: all of them have order 0.
  TCodeSnippetType* type = Store().DefineSnippetType(TryFinally);
  QStringList defined;
  // Forty snippets with equal order make the test sensitive to an unstable sort, which can look
  // stable on a handful of elements.
  for (int i = 0; i < 40; ++i) {
    defined << QStringLiteral("New %1").arg(i);
    type->AddPredefinedSnippet(defined.last(), QStringLiteral("code %1").arg(i));
  }
  AddCustom(type, QStringLiteral("Mine"), QStringLiteral("Free;"));
  WriteFile(UserFile(), SnippetFile({QStringLiteral("\t<snippet-type name=\"try-finally-wizard\">"),
                                     QStringLiteral("\t\t<code-snippet name=\"Mine\" code=\"Free;\" state=\"custom\"/>"),
                                     QStringLiteral("\t</snippet-type>")}));
  const QStringList expected = QStringList(defined) << QStringLiteral("Mine");
  // Each load sorts the result of the one before, so a small disturbance would add up. The later
  // loads also find "Mine" already present and must not add it a second time.
  for (int load = 0; load < 3; ++load) {
    Store().LoadCustomSnippets();
    EXPECT_EQ(Store().GetSnippetNames(TryFinally), expected) << "load " << load;
  }
}

TEST_F(CodeSnippetsTest, ABadFileIsReportedAndTheStoreKeepsWhatItHad) {
  const struct {
    const char* Name;
    QByteArray Bytes;
    const char* Reason;  // the message after the file name's line; empty: any message
  } cases[] = {
      {"another document type", SnippetFile({}, QStringLiteral("embrace_snippets")),
       "Invalid Custom Code Snippet Definitions in file %1"},
      {"another root element",
       FileBytes({QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<!DOCTYPE Kv-code-snippets>"),
                  QStringLiteral("<snippets/>")}),
       "Invalid Custom Code Snippet Definitions in file %1"},
      {"broken XML", QByteArray("<?xml version=\"1.0\"?>\r\n<code-snippets>\r\n<snippet-type name=\"x\">\r\n"), ""},
  };
  // Each case needs stores that have not yet seen an unreadable file, because a failed load
  // affects what the next save does.
  for (const auto& c : cases) {
    FinalizeCodeSnippets();
    InitializeCodeSnippets();
    TCodeSnippetType* type = DefineTryFinally();
    AddCustom(type, QStringLiteral("Mine"), QStringLiteral("Free;"));
    const QStringList before = Contents(*type);
    WriteFile(UserFile(), c.Bytes);
    test::TMessageRecorder<TErrorDialogMessage> errors;
    Store().LoadCustomSnippets();
    // This has to stop the test when there is no message, since the lines below read the first
    // one.
    ASSERT_EQ(errors.Texts().size(), 1) << c.Name;
    // The message is a line naming the file, followed by the reason on the next line. The reason
    // is what remains after this prefix.
    const QString prefix = QStringLiteral("Error loading code snippets from ") + UserFile() + QStringLiteral("\r\n");
    EXPECT_TRUE(errors.Texts()[0].startsWith(prefix)) << c.Name << ": " << errors.Texts()[0].toStdString();
    // The reason for broken XML isn't fixed by the test, so there it is enough that some text
    // follows the prefix.
    if (*c.Reason)
      EXPECT_EQ(errors.Texts()[0].mid(prefix.size()), QString::fromUtf8(c.Reason).arg(UserFile())) << c.Name;
    else
      EXPECT_GT(errors.Texts()[0].size(), prefix.size()) << c.Name;
    EXPECT_EQ(Contents(*type), before) << c.Name;

    // The next save keeps what the user wrote in the unreadable file beside it.
    Store().Save();
    // The backup must equal the unreadable file byte for byte, while the user file itself now
    // holds the store's snippets.
    EXPECT_EQ(ReadFile(UserFile() + QStringLiteral(".bak")), c.Bytes) << c.Name;
    EXPECT_TRUE(ReadFile(UserFile()).contains("Mine")) << c.Name;
    // The first save replaced the bad file with a good one. Removing the backup shows that the
    // second save doesn't make another, so the failed load has an effect on one save and not on
    // all later ones.
    QFile::remove(UserFile() + QStringLiteral(".bak"));
    Store().Save();
    EXPECT_FALSE(QFileInfo::exists(UserFile() + QStringLiteral(".bak"))) << "only an unreadable file is kept";
  }
}

TEST_F(CodeSnippetsTest, AMissingUserFileIsCopiedFromTheAllUsersFolder) {
  TCodeSnippetType* type = DefineTryFinally();
  const QByteArray shared =
      SnippetFile({QStringLiteral("\t<snippet-type name=\"try-finally-wizard\">"),
                   QStringLiteral("\t\t<code-snippet name=\"Shared\" code=\"Shared;\" state=\"custom\"/>"),
                   QStringLiteral("\t</snippet-type>")});
  WriteFile(CommonFile(), shared);
  // The copy is made just when the user has no file, so without this precondition the test would
  // not reach that path.
  ASSERT_FALSE(QFileInfo::exists(UserFile()));
  Store().LoadCustomSnippets();
  // The shared file is copied as it is, not written anew from the loaded snippets, and the load
  // then reads its contents.
  EXPECT_EQ(ReadFile(UserFile()), shared);
  EXPECT_EQ(Store().GetSnippetCode(TryFinally, QStringLiteral("Shared")), QStringLiteral("Shared;"));

  // A file the user has is never replaced by the shared one.
  WriteFile(CommonFile(), SnippetFile({}));
  // The shared file now holds no types. Had it replaced the user's file, the byte comparison below
  // would fail.
  Store().LoadCustomSnippets();
  EXPECT_EQ(ReadFile(UserFile()), shared);
  EXPECT_NE(type->SnippetByName(QStringLiteral("Shared")), nullptr);
}

TEST_F(CodeSnippetsTest, NoFileAnywhereLoadsNothingAndSaysNothing) {
  TCodeSnippetType* type = DefineTryFinally();
  test::TMessageRecorder<TErrorDialogMessage> errors;
  Store().LoadCustomSnippets();
  EXPECT_TRUE(errors.Texts().isEmpty());
  // The two predefined snippets remain, and the load creates no file of its own.
  EXPECT_EQ(type->Count(), 2);
  EXPECT_FALSE(QFileInfo::exists(UserFile()));
}

// --- temporary snippets ---------------------------------------------------------------------------

TEST_F(CodeSnippetsTest, BackgroundSnippetsTakeFreeNamesAndGoWithTheirLastReference) {
  DefineTryFinally();
  auto first = CreateBackgroundSnippet(lanPascal, QStringLiteral("A;  \r\n\r\n"), QStringLiteral("X"), TryFinally);
  // The undefined language means Pascal here too, so both snippets land in the same type. "X" is
  // taken by then, and the second one gets a number in brackets.
  auto second = CreateBackgroundSnippet(lanUndefined, QStringLiteral("B;"), QStringLiteral("X"), TryFinally);
  EXPECT_EQ(first->SnippetName(), QStringLiteral("X"));
  EXPECT_EQ(second->SnippetName(), QStringLiteral("X (1)"));
  EXPECT_EQ(Store().GetSnippetCode(TryFinally, QStringLiteral("X")), QStringLiteral("A;")) << "trailing blanks go";
  EXPECT_EQ(Store().GetSnippet(TryFinally, QStringLiteral("X"))->State(), cssPredefined);

  // New code is trimmed at the end just as it is on creation, including a mix of tabs, blanks and
  // line breaks.
  second->UpdateCode(QStringLiteral("C;\t \r\n"));
  EXPECT_EQ(Store().GetSnippetCode(TryFinally, QStringLiteral("X (1)")), QStringLiteral("C;"));

  // The references share one background snippet. The stored snippet goes when the last of them is
  // released, whichever that is.
  auto copy = first;
  first.reset();
  EXPECT_NE(Store().GetSnippet(TryFinally, QStringLiteral("X")), nullptr) << "a reference is left";
  copy.reset();
  EXPECT_EQ(Store().GetSnippet(TryFinally, QStringLiteral("X")), nullptr);

  // The name "X (1)" is still in use, but the search for a free name starts with the plain one and
  // finds it unused.
  auto third = CreateBackgroundSnippet(lanPascal, QStringLiteral("D;"), QStringLiteral("X"), TryFinally);
  EXPECT_EQ(third->SnippetName(), QStringLiteral("X")) << "the plain name is free again";

  // A type that nobody defined is defined for the snippet.
  auto other = CreateBackgroundSnippet(lanPascal, QStringLiteral("E;"), QStringLiteral("Y"), QStringLiteral("indexer"));
  EXPECT_TRUE(Store().ContainsSnippetType(QStringLiteral("indexer")));
  // Releasing the second one removes "X (1)" from the list. The remaining "X" belongs to the
  // third, and "Y" is in another type.
  second.reset();
  EXPECT_EQ(Store().GetSnippetNames(TryFinally),
            (QStringList{QStringLiteral("try"), QStringLiteral("finally"), QStringLiteral("X")}));
}

TEST_F(CodeSnippetsTest, ABackgroundSnippetThatOutlivesTheStoresLeavesQuietly) {
  auto snippet = CreateBackgroundSnippet(lanPascal, QStringLiteral("A;"), QStringLiteral("X"), TryFinally);
  // The stores are freed while the reference is still held, so its release must notice that and
  // leave the old store's memory alone.
  FinalizeCodeSnippets();
  snippet.reset();  // under the address sanitizer: no use of the freed store
  InitializeCodeSnippets();
  auto later = CreateBackgroundSnippet(lanPascal, QStringLiteral("A;"), QStringLiteral("X"), TryFinally);
  // This time new stores exist when the reference is used. It isn't enough to ask whether any
  // stores exist: the snippet has to know that its own is gone.
  FinalizeCodeSnippets();
  InitializeCodeSnippets();
  EXPECT_THROW(later->UpdateCode(QStringLiteral("B;")), EAssertionFailed) << "its store is gone";
  // Updating a snippet whose store is gone is an error, but releasing it must be silent, since
  // references may be dropped at any time.
  later.reset();
  EXPECT_FALSE(Store().ContainsSnippetType(TryFinally)) << "nothing reached the new stores";
}

TEST(CodeSnippetStores, AreMadeAndFreedExplicitly) {
  // This test has no fixture and sets up its own state. Freeing stores that don't exist has to be
  // harmless, as it is for the TearDown of the other tests.
  FinalizeCodeSnippets();
  EXPECT_FALSE(CodeSnippetStoresExist());
  EXPECT_THROW(CodeSnippetStores(), EAssertionFailed);
  InitializeCodeSnippets();
  EXPECT_TRUE(CodeSnippetStoresExist());
  // ExistingStore just looks and returns null, whereas SnippetStore creates what is missing.
  // Calling them in the other order would hide the difference.
  EXPECT_EQ(CodeSnippetStores().ExistingStore(lanPascal), nullptr) << "a store is made on first request";
  TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanUndefined);
  EXPECT_EQ(CodeSnippetStores().ExistingStore(lanPascal), &store);
  EXPECT_EQ(store.Language(), lanPascal);
  EXPECT_EQ(store.FileName(), KvProductAppDataPath() + QStringLiteral("PascalCodeSnippets.xml"));
  // The stores are freed so that the next test finds none. The reference above is dangling
  // afterwards.
  FinalizeCodeSnippets();
}

}  // namespace
}  // namespace kyx::test
