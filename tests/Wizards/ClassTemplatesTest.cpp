// Class templates: the registry of templates under the product's "\Templates" key, preparing a
// template's text (its declared parameters asked, its macros expanded), and applying the sample
// template to a class through the module editor.

#include "Editing/EditingHooks.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ClassItems.h"
#include "Engine/MacroExp.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "Wizards/CTemplateReg.h"
#include "Wizards/SurroundHandler.h"
#include "Wizards/TemplateImport.h"
#include "World/Kyx.Exceptions.h"
#include "support/ExceptionMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace kyx {
namespace {

using namespace kyx::test;

// Every test starts with no templates registered, no interaction handler and a parameters
// question that records the rows it is given and answers from Answers (or cancels).
class ClassTemplatesTest : public JarnexMemberEditorTest {
protected:
  // Clears the templates key and replaces the two places where a user would be asked: the
  // parameters question and the registry's interaction handler. Tests steer both through Answers,
  // Cancel and DeclineConfirmation, and read what was asked from Asked and Interactions. The key
  // is cleared here as well as in TearDown, so values left by an interrupted run cannot count as
  // registered templates.
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    ClearTemplates();
    TemplateParametersProc = [this](TStrings& Macros) {
      // Recorded before Cancel is looked at, so a cancelled question still shows up in Asked.
      Asked << Macros.ToStringList();
      if (Cancel) return false;
      // Rows arrive as name=description and leave as name=value. With Answers holding F for
      // Prefix, "Prefix=Field prefix" becomes "Prefix=F"; a name without an answer gets itself as
      // its value.
      for (int i = 0; i < Macros.Count(); ++i) {
        const QString name = Macros.Names(i);
        Macros.Put(i, name + u'=' + Answers.value(name, name));
      }
      return true;
    };
    CodeTemplateRegistry().SetOnInteract([this](const QString& Msg, TCodeTemplateInteraction Kind, bool& Cancelled) {
      Interactions << QStringLiteral("%1: %2").arg(Kind == intConfirmation ? "confirm" : "info", Msg);
      // Only a confirmation can be declined; information messages always leave Cancelled false.
      Cancelled = Kind == intConfirmation && DeclineConfirmation;
    });
  }
  void TearDown() override {
    // Runs after every test, including those that never called InitializeTemplateImport.
    FinalizeTemplateImport();
    FinalizeCodeTemplateRegistry();
    // The replaced function captured this fixture, so the default has to be back before the
    // fixture is destroyed.
    TemplateParametersProc = AcceptTemplateParameters;
    ClearTemplates();
    JarnexMemberEditorTest::TearDown();
  }

  // Removes the whole key, so values written past the registry class by WriteRaw go too.
  static void ClearTemplates() {
    TRegistry reg;
    reg.DeleteKey(TCodeTemplateRegistry::RegPath());
  }
  // Reads past the registry class, to check the stored form itself. The two markers keep a missing
  // key and a missing value apart from a stored empty string.
  static QString RawValue(const QString& Name) {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(TCodeTemplateRegistry::RegPath())) return QStringLiteral("<no key>");
    if (!reg.ValueExists(Name)) return QStringLiteral("<no value>");
    return reg.ReadString(Name);
  }
  // Stores data exactly as given, which lets a test set up values that registration would not
  // write. The key is created if it is not there yet.
  static void WriteRaw(const QString& Name, const QString& Data) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TCodeTemplateRegistry::RegPath(), true));
    reg.WriteString(Name, Data);
  }
  // Prepares Lines written as a template file with Context.
  QStringList Prepare(const QStringList& Lines, const QStringList& Context) {
    // Each call overwrites the same T.pas in the test's temporary folder.
    const QString file = FDir.Write(QStringLiteral("T.pas"), Lines.join(u'\n').toUtf8());
    TStringList code;
    // A line already in the list shows that preparing replaces the content instead of appending to
    // it.
    code.Add(QStringLiteral("left over"));
    TStringList context;
    for (const QString& entry : Context) context.Add(entry);
    PrepareTemplateImportEx(file, code, context);
    return code.ToStringList();
  }

  TempDir FDir;
  // One entry per question, each holding the rows of that question; an empty list means nothing
  // was asked.
  QList<QStringList> Asked;
  // Keyed by parameter name; names absent here are answered with themselves.
  QMap<QString, QString> Answers;
  bool Cancel = false;
  QStringList Interactions;
  bool DeclineConfirmation = false;
};

// --- the registry ------------------------------------------------------------------------------

TEST(CodeTemplateCommaText, QuotesWhatTheReaderWouldSplit) {
  // Items holding a blank, a comma, a quote or a tab are put in quotes, and inner quotes are
  // doubled: say "hi".pas is stored as "say ""hi"".pas". An empty item is written as a pair of
  // quotes, since it would otherwise leave no trace for the reader.
  struct Case {
    QStringList Items;
    QString Text;
  };
  const Case cases[] = {
      {{"C:/T/TList.pas", "Templates"}, "C:/T/TList.pas,Templates"},
      {{"/tmp/My Templates/TList.pas", "Templates"}, "\"/tmp/My Templates/TList.pas\",Templates"},
      {{"a,b.pas", "My Page"}, "\"a,b.pas\",\"My Page\""},
      {{"say \"hi\".pas", ""}, "\"say \"\"hi\"\".pas\",\"\""},
      {{"tab\there.pas", "P"}, "\"tab\there.pas\",P"},
      {{""}, "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeTemplateCommaText(c.Items), c.Text);
    // The text is read back with the string list's own comma-text reader, so writer and reader are
    // held to the same rules.
    TStringList back;
    back.SetCommaText(c.Text);
    EXPECT_EQ(back.ToStringList(), c.Items) << c.Text.toStdString();
  }
}

// Walks one key through its life: absent, filled by the registry, filled with raw values, then
// partly emptied. Later checks count on the values written before them, and the lists expect the
// order of writing.
TEST_F(ClassTemplatesTest, RegistrationsRoundTripThroughTheTemplatesKey) {
  TCodeTemplateRegistry& reg = CodeTemplateRegistry();
  TStringList names;
  reg.GetRegisteredCodeTemplates(names);
  EXPECT_EQ(names.Count(), 0) << "no key: no templates";
  QString file, page;
  EXPECT_FALSE(reg.GetCodeTemplateData(QStringLiteral("TList"), file, page));

  // The blank in the folder name forces quotes around the path in the stored value.
  const QString listFile = FDir.File(QStringLiteral("My Templates/TList.pas"));
  reg.AddCodeTemplateToReg(listFile, QStringLiteral("TList"), QStringLiteral("Templates"));
  EXPECT_EQ(RawValue(QStringLiteral("TList")), u'"' + listFile + QStringLiteral("\",Templates"));
  // Looked up in lower case although it was registered as TList: names match without regard to
  // case.
  ASSERT_TRUE(reg.GetCodeTemplateData(QStringLiteral("tlist"), file, page));
  EXPECT_EQ(file, listFile);
  EXPECT_EQ(page, QStringLiteral("Templates"));
  EXPECT_TRUE(reg.CodeTemplateExists(QStringLiteral("TList")));

  // One item: an empty page; blanks around the items go.
  WriteRaw(QStringLiteral("Single"), QStringLiteral("Single.pas"));
  WriteRaw(QStringLiteral("Padded"), QStringLiteral("\"  Padded.pas \",\" Extra \""));
  ASSERT_TRUE(reg.GetCodeTemplateData(QStringLiteral("Single"), file, page));
  EXPECT_EQ(file, QStringLiteral("Single.pas"));
  // page still held "Templates" from the lookup before, so this also shows that a missing second
  // item overwrites the caller's variable.
  EXPECT_EQ(page, QString());
  ASSERT_TRUE(reg.GetCodeTemplateData(QStringLiteral("Padded"), file, page));
  EXPECT_EQ(file, QStringLiteral("Padded.pas"));
  EXPECT_EQ(page, QStringLiteral("Extra"));

  // An empty value and a value of another kind hide their templates.
  WriteRaw(QStringLiteral("Empty"), QString());
  {
    TRegistry raw;
    // Opened without the permission to create, as the key must exist by now. The block ends the
    // handle's life before the registry reads the value.
    ASSERT_TRUE(raw.OpenKey(TCodeTemplateRegistry::RegPath(), false));
    raw.WriteInteger(QStringLiteral("Number"), 7);
  }
  EXPECT_FALSE(reg.GetCodeTemplateData(QStringLiteral("Empty"), file, page));
  EXPECT_FALSE(reg.GetCodeTemplateData(QStringLiteral("Number"), file, page));

  reg.GetRegisteredCodeTemplates(names);
  // Listing goes by value names alone: Empty and Number appear here although GetCodeTemplateData
  // has just refused both.
  EXPECT_EQ(names.ToStringList(), (QStringList{"TList", "Single", "Padded", "Empty", "Number"}));
  TStringList pages;
  reg.GetCodeTemplatePages(pages);
  // The empty page comes from Single, and the pages follow the order of the templates.
  EXPECT_EQ(pages.ToStringList(), (QStringList{"Templates", "", "Extra"}));

  reg.UnregisterCodeTemplate(QStringLiteral("Single"));
  // Removing an unknown name must pass without an exception.
  reg.UnregisterCodeTemplate(QStringLiteral("Never registered"));
  EXPECT_FALSE(reg.CodeTemplateExists(QStringLiteral("Single")));
  EXPECT_TRUE(reg.CodeTemplateExists(QStringLiteral("Padded")));
}

// Follows the name and the messages of RegisterCodeTemplate: a blank name falls back to the file's
// base name, a given one is trimmed, and the message depends on whether a bitmap of the file's
// name lies beside it.
TEST_F(ClassTemplatesTest, RegisteringNamesTheTemplateAndTellsTheUser) {
  TCodeTemplateRegistry& reg = CodeTemplateRegistry();
  const QString file = FDir.Write(QStringLiteral("Observer.pas"), "unit Observer;");
  reg.RegisterCodeTemplate(file, QStringLiteral("  "), QStringLiteral("Patterns"));
  // The path is expected without quotes, which holds as long as the temporary folder's path has no
  // blank or comma.
  EXPECT_EQ(RawValue(QStringLiteral("Observer")), file + QStringLiteral(",Patterns"));
  // No bitmap beside the file: three lines.
  const QString bitmap = FDir.File(QStringLiteral("Observer.bmp"));
  EXPECT_EQ(Interactions, QStringList{"info: Template Observer has been added to the palette\r"
                                      "To replace the default image, create bitmap\r" + bitmap});

  // With the bitmap: one line.
  Interactions.clear();
  // Two bytes are no usable image; the shorter message depends on the file being there, not on its
  // content.
  FDir.Write(QStringLiteral("Observer.bmp"), "BM");
  reg.RegisterCodeTemplate(file, QStringLiteral(" Watcher "), QString());
  EXPECT_EQ(Interactions, QStringList{"info: Template Watcher has been added to the palette"});
  // The bitmap is looked for under the file's name, Observer, though the template is called
  // Watcher. The empty page is stored as a quoted empty item.
  EXPECT_EQ(RawValue(QStringLiteral("Watcher")), file + QStringLiteral(",\"\""));

  // Neither name nor file.
  EXPECT_EQ(MessageOf<EKyxException>([&] { reg.RegisterCodeTemplate(QString(), QString(), QStringLiteral("P")); }),
            QStringLiteral("Undefined Template is not registered"));
}

TEST_F(ClassTemplatesTest, ReplacingATemplateIsConfirmed) {
  TCodeTemplateRegistry& reg = CodeTemplateRegistry();
  // Adds the entry directly, without a question or a message, so Interactions starts empty.
  reg.AddCodeTemplateToReg(QStringLiteral("old.pas"), QStringLiteral("Singleton"), QStringLiteral("Wizards"));
  const QString file = FDir.Write(QStringLiteral("Singleton.pas"), "unit Singleton;");

  DeclineConfirmation = true;
  // Declining ends in EAbort instead of a return value, so callers have to expect the exception.
  // The lower-case name still finds Singleton, and the question shows the name as it was typed.
  EXPECT_THROW(reg.RegisterCodeTemplate(file, QStringLiteral("singleton"), QStringLiteral("Mine")), EAbort);
  EXPECT_EQ(Interactions, QStringList{"confirm: A template named singleton already exists. Replace?"});
  EXPECT_EQ(RawValue(QStringLiteral("Singleton")), QStringLiteral("old.pas,Wizards")) << "declined: unchanged";

  Interactions.clear();
  DeclineConfirmation = false;
  reg.RegisterCodeTemplate(file, QStringLiteral("Singleton"), QStringLiteral("Mine"));
  // The confirmation and the message that the template was added; the size is asserted because the
  // next line indexes the list.
  ASSERT_EQ(Interactions.size(), 2);
  EXPECT_EQ(Interactions[0], QStringLiteral("confirm: A template named Singleton already exists. Replace?"));
  EXPECT_EQ(RawValue(QStringLiteral("Singleton")), file + QStringLiteral(",Mine"));
  TStringList names;
  reg.GetRegisteredCodeTemplates(names);
  // Replacing overwrites the value and leaves no second entry.
  EXPECT_EQ(names.Count(), 1);
}

// The extension decides, in either case. The last row has .pas in a folder name, which must not
// count for Foo.inc, and an undefined language accepts a .pas file as well.
TEST(CodeTemplateRegistryLanguage, OnlyPasFilesAreObjectPascalTemplates) {
  struct Case {
    const char* FileName;
    TSourceLanguageKind Language;
    bool Fits;
  };
  const Case cases[] = {
      {"Foo.pas", lanPascal, true},  {"Foo.PAS", lanPascal, true},      {"Foo.txt", lanPascal, false},
      {"Foo.pas", lanUndefined, true}, {"Foo.int", lanPascal, false}, {"Foo", lanPascal, false},
      {"/a.pas/Foo.inc", lanPascal, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TCodeTemplateRegistry::IsTemplateForSourceLanguage(c.FileName, c.Language), c.Fits) << c.FileName;
}

// --- preparing a template's text -----------------------------------------------------------------

TEST_F(ClassTemplatesTest, TemplateImportTable) {
  // Each row gives the template's lines, the context and the answers, then the expected text and
  // questions. A DEFINEMACRO:name=description line declares a parameter, with or without a comment
  // sign before it, and stays in the result. An empty Asked means that the question must not come
  // up at all.
  struct Case {
    const char* Name;
    QStringList Lines;
    QStringList Context;
    QMap<QString, QString> Answers;
    QStringList Expected;
    QList<QStringList> Asked;
  };
  // In the second row the line holding only the macro expands to nothing and is dropped, while the
  // X line merely loses the macro. In the third, Kind keeps its first position but takes its last
  // description, so the question lists Kind=second before Size=size. In the fifth, the answer
  // TAsked beats the context's TContext, although the context spells the name in lower case.
  const Case cases[] = {
      {"a declared parameter is asked and filled in",
       {"// DEFINEMACRO:Prefix=Field prefix", "<!Prefix!>Count: Integer;"},
       {},
       {{"Prefix", "F"}},
       {"// DEFINEMACRO:Prefix=Field prefix", "FCount: Integer;"},
       {{"Prefix=Field prefix"}}},
      {"an empty description declares nothing",
       {"// DEFINEMACRO:Prefix=", "  X<!Prefix!>: Integer;", "<!Prefix!>", "end;"},
       {},
       {},
       {"// DEFINEMACRO:Prefix=", "  X: Integer;", "end;"},
       {}},
      {"a later declaration replaces the description",
       {"DEFINEMACRO:Kind=first", "DEFINEMACRO:Size=size", "DEFINEMACRO:Kind=second", "<!Kind!>:<!Size!>"},
       {},
       {{"Kind", "K"}, {"Size", "9"}},
       {"DEFINEMACRO:Kind=first", "DEFINEMACRO:Size=size", "DEFINEMACRO:Kind=second", "K:9"},
       {{"Kind=second", "Size=size"}}},
      {"the class name alone asks nothing",
       {"  <!ClassName!> = class", "    function Clone: <!ClassName!>; // <!ClassName!>"},
       {"ClassName=TFoo"},
       {},
       {"  TFoo = class", "    function Clone: TFoo; // TFoo"},
       {}},
      {"a declared name wins over a context entry in another case",
       {"DEFINEMACRO:ClassName=The class", "<!ClassName!>/<!Other!>"},
       {"classname=TContext", "Other=O", "Empty="},
       {{"ClassName", "TAsked"}},
       {"DEFINEMACRO:ClassName=The class", "TAsked/O"},
       {{"ClassName=The class"}}},
      {"context entries differing in case keep the first value",
       {"<!Unit!>"},
       {"Unit=A", "UNIT=B"},
       {},
       {"A"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Asked grows with every question, so without this a row would also see the questions of the
    // rows before it.
    Asked.clear();
    Answers = c.Answers;
    EXPECT_EQ(Prepare(c.Lines, c.Context), c.Expected);
    // Meaningful only after Prepare, which is what fills Asked.
    EXPECT_EQ(Asked, c.Asked);
  }
}

// Three failures at different stages: the cancelled question, the file that cannot be read and the
// macro that cannot be expanded. Each must raise before the caller's list is touched, so the line
// "kept" has to survive them all.
TEST_F(ClassTemplatesTest, TemplateImportErrorsLeaveTheCodeAlone) {
  const QString file = FDir.Write(QStringLiteral("T.pas"), "// DEFINEMACRO:Prefix=Field prefix\n<!Prefix!>X: Integer;\n");
  TStringList code;
  code.Add(QStringLiteral("kept"));
  TStringList context;

  Cancel = true;
  EXPECT_THROW(PrepareTemplateImportEx(file, code, context), EAbort);
  EXPECT_EQ(code.ToStringList(), QStringList{"kept"});

  Cancel = false;
  const QString missing = FDir.File(QStringLiteral("Missing.pas"));
  EXPECT_TRUE(MessageOf<Exception>([&] { PrepareTemplateImport(missing, code, QStringLiteral("TFoo")); }).contains(missing))
      << "the message names the file";
  EXPECT_EQ(code.ToStringList(), QStringList{"kept"});

  // ClassName takes no arguments, so the call with (1) fails during expansion, when the file has
  // already been read.
  const QString withArgs = FDir.Write(QStringLiteral("Args.pas"), "<!ClassName(1)!>\n");
  EXPECT_THROW(PrepareTemplateImport(withArgs, code, QStringLiteral("TFoo")), EMacroExpansionError);
  EXPECT_EQ(code.ToStringList(), QStringList{"kept"});
}

TEST_F(ClassTemplatesTest, StartUpInstallsTheEditingHooks) {
  // Removes the hooks first, so the two checks below do not depend on what ran earlier.
  FinalizeTemplateImport();
  EXPECT_FALSE(EditingHooks().PrepareTemplateImport);
  EXPECT_FALSE(EditingHooks().PrepareTemplateImportEx);
  InitializeTemplateImport();
  ASSERT_TRUE(EditingHooks().PrepareTemplateImport);
  ASSERT_TRUE(EditingHooks().PrepareTemplateImportEx);
  const QString file = FDir.Write(QStringLiteral("T.pas"), "<!ClassName!>:<!Extra!>\n");
  TStringList code;
  // The hooks take the code list last, while the functions of the same names called directly take
  // it second.
  EditingHooks().PrepareTemplateImport(file, QStringLiteral("TBar"), code);
  // Extra is defined nowhere here and expands to nothing, leaving "TBar:".
  EXPECT_EQ(code.ToStringList(), QStringList{"TBar:"});
  TStringList context;
  context.Add(QStringLiteral("Extra=E"));
  EditingHooks().PrepareTemplateImportEx(file, context, code);
  // The context form supplies no class name by itself, so ClassName is now the empty part. The
  // line from the first call is replaced.
  EXPECT_EQ(code.ToStringList(), QStringList{":E"});
}

// --- applying the sample template through the module editor ---------------------------------------

QString SampleTemplate() {
  // Uses the sample that lies outside the test data, so editing that file can change what the
  // tests below expect.
  return QDir(TestDataDir()).absoluteFilePath(QStringLiteral("../../samples/addin/templates/Counter.pas"));
}

TEST_F(ClassTemplatesTest, TheSampleTemplatePastesItsMembersIntoTheClass) {
  InitializeTemplateImport();
  // The answer becomes part of each member's name: Clicks gives FClicks, IncrementClicks and
  // ResetClicks.
  Answers[QStringLiteral("Counter")] = QStringLiteral("Clicks");
  TTextModuleLink& link = LinkText({"unit Shop;", "", "interface", "", "type", "  TFoo = class", "  private",
                                    "    FName: string;", "  end;", "", "implementation", "", "end."},
                                   QStringLiteral("Shop.pas"));
  // The cast gives null both for a missing item and for one that is not a class, hence the
  // assertion before it is used.
  auto* foo = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
  ASSERT_NE(foo, nullptr);
  link.Editor()->ApplyCodeTemplate(foo, SampleTemplate(), nullptr);
  EXPECT_EQ(Asked, (QList<QStringList>{{"Counter=Name of the counter"}}));
  // The field joins the existing private section ahead of FName, the missing public section is
  // created, and the method bodies go before the final end in the order of their declarations.
  const QStringList expected{"unit Shop;",
                             "",
                             "interface",
                             "",
                             "type",
                             "  TFoo = class",
                             "  private",
                             "    FClicks: Integer;",
                             "    FName: string;",
                             "  public",
                             "    procedure IncrementClicks;",
                             "    procedure ResetClicks;",
                             "    property Clicks: Integer read FClicks;",
                             "  end;",
                             "",
                             "implementation",
                             "",
                             "procedure TFoo.IncrementClicks;",
                             "begin",
                             "  Inc(FClicks);",
                             "end;",
                             "",
                             "procedure TFoo.ResetClicks;",
                             "begin",
                             "  FClicks := 0;",
                             "end;",
                             "",
                             "end."};
  EXPECT_EQ(link.Buffer()->ToStringList(), expected) << link.Buffer()->Text().toStdString();
}

// Neither a cancelled question nor a missing template file may leave a half-applied change, so the
// text is compared after each of them.
TEST_F(ClassTemplatesTest, ACancelledSampleLeavesTheUnitUnchanged) {
  InitializeTemplateImport();
  Cancel = true;
  TTextModuleLink& link = LinkText({"unit Shop;", "", "interface", "", "type", "  TFoo = class", "  end;", "",
                                    "implementation", "", "end."},
                                   QStringLiteral("Shop.pas"));
  // Taken from the buffer rather than from the literal lines, so the comparison includes the line
  // breaks.
  const QString before = link.Buffer()->Text();
  auto* foo = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
  ASSERT_NE(foo, nullptr);
  EXPECT_THROW(link.Editor()->ApplyCodeTemplate(foo, SampleTemplate(), nullptr), EAbort);
  EXPECT_EQ(link.Buffer()->Text(), before);
  EXPECT_THROW(link.Editor()->ApplyCodeTemplate(foo, FDir.File(QStringLiteral("Missing.pas")), nullptr), Exception);
  EXPECT_EQ(link.Buffer()->Text(), before);
}


// Whether Small is Big with lines inserted only: every line of Small in order, none changed.
bool OnlyInserted(const QStringList& Small, const QStringList& Big) {
  // Matches each line at its earliest place in Big and moves on. For {a, b} in {a, x, b}, a is
  // found at 0, x is skipped and b is found at 2: true. In {b, a}, a is found at 1 and nothing is
  // left for b: false. An empty Small is true.
  qsizetype at = 0;
  for (const QString& line : Small) {
    while (at < Big.size() && Big[at] != line) ++at;
    if (at == Big.size()) return false;
    // Steps past the matched line, so a line that occurs twice in Small needs two places in Big.
    ++at;
  }
  return true;
}

// Free Pascal and Lazarus units whose classes hold conditional blocks and include directives:
// the sample is applied to every class with a body. Applied, the unit keeps every line it had
// and gains the counter's members; refused, it stays byte for byte as it was.
TEST_F(ClassTemplatesTest, TheSampleOnRealUnitsOnlyAddsMembersOrChangesNothing) {
  // Installed sources, not fixtures: those that are absent are passed over, and the test is
  // skipped if none is there.
  const char* const units[] = {
      "/usr/lib/lazarus/2.2.6/components/lazutils/lazclasses.pas",
      "/usr/lib/lazarus/2.2.6/lcl/lclclasses.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/streamex.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/fptimer.pp",
  };
  InitializeTemplateImport();
  // A name these units are not expected to contain, so finding it afterwards points to the
  // template.
  Answers[QStringLiteral("Counter")] = QStringLiteral("KyxProbe");
  // Counted apart, so that no installed unit means a skip, while units without a single successful
  // application mean a failure.
  int found = 0;
  int applied = 0;
  for (const char* path : units) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++found;
    SCOPED_TRACE(path);
    QStringList text;
    // Carriage returns are cut off, so the lines can be compared with the buffer's lines whatever
    // line ends the file uses.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n")))
      text << (line.endsWith(u'\r') ? line.chopped(1) : line);
    const QString name = QFileInfo(file.fileName()).absoluteFilePath();
    // Only names are carried out of the first link. Every class is then looked up again in a link
    // of its own, made from the original text, so one application neither builds on another nor
    // uses an item of an earlier module.
    QStringList classNames;
    {
      TTextModuleLink& link = LinkText(text, name);
      TModuleItem* module = link.Module().get();
      // Looks at the module's direct children only; classes nested in other classes are not tried.
      for (int i = 0; i < module->ChildCount(); ++i)
        if (module->Children(i)->Kind() == ckClass) classNames << module->Children(i)->Name();
    }
    for (const QString& className : classNames) {
      SCOPED_TRACE(className.toStdString());
      TTextModuleLink& link = LinkText(text, name);
      auto* item = dynamic_cast<TClassItem*>(FindItem(className));
      // Stubs have no body to receive members, and a name that does not lead to a class item is
      // passed over too.
      if (!item || item->Stub()) continue;
      const QString before = link.Buffer()->Text();
      try {
        link.Editor()->ApplyCodeTemplate(item, SampleTemplate(), nullptr);
      } catch (const EKvToolsException& E) {
        // Only this family of exceptions counts as a refusal, and it must leave the text
        // untouched; an exception of another type fails the test.
        EXPECT_EQ(link.Buffer()->Text(), before) << E.Message().toStdString();
        continue;
      }
      // Reached only when the template was applied, so refusals do not count.
      ++applied;
      const QStringList after = link.Buffer()->ToStringList();
      EXPECT_TRUE(OnlyInserted(text, after)) << link.Buffer()->Text().toStdString();
      // The header must carry the name of the class being tried, which ties the new body to that
      // class.
      EXPECT_TRUE(after.contains(QStringLiteral("procedure %1.IncrementKyxProbe;").arg(className)));
      const QString joined = after.join(u'\n');
      EXPECT_TRUE(joined.contains(QStringLiteral("FKyxProbe: Integer;")));
      // An opening macro mark left in the text would mean that part of the template was not
      // expanded.
      EXPECT_FALSE(joined.contains(QStringLiteral("<!")));
    }
  }
  // Skipping returns from the test, so the check on applied runs only when at least one unit was
  // opened.
  if (found == 0) GTEST_SKIP() << "no Free Pascal or Lazarus sources installed";
  EXPECT_GT(applied, 0);
}

}  // namespace
}  // namespace kyx
