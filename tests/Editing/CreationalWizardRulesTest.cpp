// The creational wizard's rules file and rules: the file made from the built-in lines, the
// user's own lines kept, the code found for a member, and opening the file for editing.
#include "Editing/KyxCreationalWizards.h"

#include "Editing/PascalEditorsTestSupport.h"
#include "Platform/Rtl/IniFiles.h"
#include "World/Kyx.Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// A lookup that reports the kinds it was given and the constructor parameters of a type.
class TTestTypeLookup : public IKyxCreationalWizardTypeLookup {
public:
  // Keys are matched with their exact letter case, and a type that is not listed reads as ckNone,
  // the same answer the null lookup gives.
  QMap<QString, TCodeItemKind> Kinds;
  QMap<QString, QString> CtorParams;

  TCodeItemKind LookupType(TSourceLanguageKind, const QString& TypeName) override {
    return Kinds.value(TypeName, ckNone);
  }
  // Params is always overwritten: a type without an entry gives an empty string, which turns into
  // empty parentheses in the constructed code.
  TCodeItemKind LookupTypeConstruction(TSourceLanguageKind, const QString& TypeName, QString& Params) override {
    Params = CtorParams.value(TypeName);
    return Kinds.value(TypeName, ckNone);
  }
};

// Every test gets an empty shared data folder of its own.
class CreationalRulesTest : public PascalEditorTest {
protected:
  CreationalRulesTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}
  // The base fixture is set up before the wizards and torn down after them, so the wizards live
  // entirely within its lifetime.
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeKyxCreationalWizards();
  }
  void TearDown() override {
    FinalizeKyxCreationalWizards();
    PascalEditorTest::TearDown();
  }

  // A missing or unreadable file also gives empty bytes. Comparing two such results would pass
  // without proving anything, which is why the golden file is first checked for content.
  static QByteArray FileBytes() {
    QFile f(TKyxCreationalWizard::IniFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // This must run before a rules object is made, because its constructor reads the file and writes
  // the built-in lines when there is none. The folder is created here since nothing else may have
  // made it yet.
  static void WriteRules(const QByteArray& Bytes) {
    const QString name = TKyxCreationalWizard::IniFileName();
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
  }
  static QByteArray Golden() {
    QFile f(TestDataDir() + QStringLiteral("/editing/creational/CreationalWizard.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Declared ahead of the two environment overrides, whose values are built from its path during
  // construction.
  TempDir FDir;

private:
  ScopedEnv FHome;
  ScopedEnv FData;
};

TEST_F(CreationalRulesTest, TheFirstRulesObjectWritesTheBuiltInFile) {
  const QString name = TKyxCreationalWizard::IniFileName();
  EXPECT_TRUE(name.startsWith(FDir.Path())) << name.toStdString();
  EXPECT_TRUE(name.endsWith(QStringLiteral("/Torvel Software/Kyx Quillion/15.0/CreationalWizard.txt")))
      << name.toStdString();
  // Asking for the name must not create the file; only the rules object below does that.
  EXPECT_FALSE(QFileInfo::exists(name));
  TPascalCreationalWizard rules;
  const QByteArray golden = Golden();
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(FileBytes(), golden);
  // The lists hold what the file holds, in the file's order.
  EXPECT_EQ(rules.CreationCode().Strings(0), QStringLiteral("Integer=<!membername!> := 0;"));
  // These counts belong to the built-in lines and have to change together with them and with the
  // golden file.
  EXPECT_EQ(rules.CreationCode().Count(), 34);
  EXPECT_EQ(rules.DestructionCode().Count(), 6);
  EXPECT_EQ(rules.DefaultValueCode().Count(), 33);
  EXPECT_EQ(rules.ParamModifiers().Count(), 4);
  // A second object reads the file and writes nothing.
  const QDateTime written = QFileInfo(name).lastModified();
  TPascalCreationalWizard again;
  EXPECT_EQ(FileBytes(), golden);
  // Equal bytes alone would not reveal that the file was rewritten with the same content, so the
  // modification time is compared too.
  EXPECT_EQ(QFileInfo(name).lastModified(), written);
}

TEST_F(CreationalRulesTest, AUsersSectionIsKeptAndAnEmptyOneIsFilledAgain) {
  // The construction section holds one line of the user's, the destruction section was
  // emptied, the other two are missing; a comment and a section of another tool stay.
  const QByteArray user =
      "\xEF\xBB\xBF\r\n"
      "[Object Pascal.construction]\r\n"
      "TList=<!membername!> := TList.Create; // mine\r\n"
      "\r\n"
      "[Object Pascal.destruction]\r\n"
      "\r\n"
      "[Other]\r\n"
      "; a note\r\n"
      "Key=Value\r\n"
      "\r\n";
  WriteRules(user);
  TPascalCreationalWizard rules;
  // A section that has lines is taken as it stands, without adding the built-in ones. Only the
  // user's single line is in the list, not that line plus 34 others.
  EXPECT_EQ(rules.CreationCode().ToStringList(),
            QStringList{QStringLiteral("TList=<!membername!> := TList.Create; // mine")});
  // Everything after the equals sign is the code, so the comment comes through as well; only the
  // macro is replaced.
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FItems"), QStringLiteral("TList")),
            QStringLiteral("FItems := TList.Create; // mine"));
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FCount"), QStringLiteral("Integer")), QString())
      << "the user's section has no Integer and no .default. line";
  // An empty section counts as missing and gets its six built-in lines back.
  EXPECT_EQ(rules.DestructionCode().Count(), 6);

  const QByteArray bytes = FileBytes();
  EXPECT_TRUE(bytes.startsWith(
      "\xEF\xBB\xBF\r\n"
      "[Object Pascal.construction]\r\n"
      "TList=<!membername!> := TList.Create; // mine\r\n"
      "\r\n"
      "[Object Pascal.destruction]\r\n"
      "PChar=StrDispose(<!membername!>);\r\n"))
      << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("[Other]\r\n; a note\r\nKey=Value\r\n\r\n")) << bytes.toStdString();
  // The golden's two last sections follow the user's, as the file writer appends them.
  const QByteArray golden = Golden();
  const qsizetype defaults = golden.indexOf("[Object Pascal.defaultvalues]");
  ASSERT_GE(defaults, 0);
  // The golden text from this heading to its end holds both missing sections, so one comparison
  // proves their content, their order and that nothing follows them.
  EXPECT_TRUE(bytes.endsWith(golden.mid(defaults))) << bytes.toStdString();
}

TEST_F(CreationalRulesTest, AFolderThatCannotBeWrittenRaisesTheIniFilesError) {
  // A file in place of the shared folder: nothing can be written below it.
  const QString folder = QFileInfo(TKyxCreationalWizard::IniFileName()).path();
  // The folder has to go first because a file cannot be created where a directory of that name
  // exists.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  EXPECT_THROW(TPascalCreationalWizard(), EIniFileException);
  // The static functions load the rules themselves, so the same error comes out of them and is not
  // turned into empty code.
  EXPECT_THROW(TKyxCreationalWizard::MemberConstructionCode(lanPascal, QStringLiteral("X"), QStringLiteral("TFoo")),
               EIniFileException);
}

TEST_F(CreationalRulesTest, BuiltInRulesGiveTheCodeOfAMember) {
  struct TCase {
    const char* Rule;
    const char* Type;
    const char* Expected;
  };
  const TCase cases[] = {
      {"construction", "TStrings", "X := TStringList.Create;"},
      {"construction", "TFoo", "X := TFoo.Create();"},
      {"destruction", "TFoo", "FreeAndNil(X);"},
      {"destruction", "PChar", "StrDispose(X);"},
      {"defaultvalue", "Boolean", "X := True;"},
      {"defaultvalue", "LongBool", "X := True;"},
      {"construction", "integer", "X := 0;"},
      {"construction", "STRING", "X := '';"},
      {"construction", "WideChar", "X := #0;"},
      {"construction", "PString", "X := '';"},
      {"construction", "Pointer", "GetMem(X, SizeOf( ));"},
      {"destruction", "Pointer", "FreeMem(X, SizeOf( ));"},
      // A record or an interface is not known to the null lookup: the ".default." line.
      {"construction", "TPoint", "X := TPoint.Create();"},
      {"destruction", "IUnknown", "FreeAndNil(X);"},
      {"defaultvalue", "TObject", "X := ;"},
      {"defaultvalue", "Variant", "X := ;"},
  };
  // A type is looked up by its own name first, in any letter case: "integer" finds the Integer
  // line and gives "X := 0;". TFoo has no line, so the default line gives "X := TFoo.Create();".
  // Where the default-value line has no value to offer, as for TObject, the result is "X := ;".
  for (const TCase& c : cases) {
    const QString type = QString::fromLatin1(c.Type);
    const QString rule = QString::fromLatin1(c.Rule);
    const QString code =
        rule == u"construction"   ? TKyxCreationalWizard::MemberConstructionCode(lanPascal, QStringLiteral("X"), type)
        : rule == u"destruction" ? TKyxCreationalWizard::MemberDestructionCode(lanPascal, QStringLiteral("X"), type)
                                 : TKyxCreationalWizard::MemberDefaultValueCode(lanPascal, QStringLiteral("X"), type);
    EXPECT_EQ(code, QString::fromLatin1(c.Expected)) << c.Rule << " " << c.Type;
  }
  EXPECT_EQ(TKyxCreationalWizard::MemberParamModifier(lanPascal, QStringLiteral("string")), psConst);
  EXPECT_EQ(TKyxCreationalWizard::MemberParamModifier(lanPascal, QStringLiteral("String")), psConst);
  // TFoo has no modifier line of its own and is unknown to the null lookup, so it is passed by
  // value.
  EXPECT_EQ(TKyxCreationalWizard::MemberParamModifier(lanPascal, QStringLiteral("TFoo")), psValue);
}

TEST_F(CreationalRulesTest, ALookupSelectsTheKindLines) {
  auto lookup = std::make_shared<TTestTypeLookup>();
  lookup->Kinds = {{QStringLiteral("TPoint"), ckRecord},
                   {QStringLiteral("IThing"), ckInterface},
                   {QStringLiteral("TThing"), ckClass}};
  lookup->CtorParams = {{QStringLiteral("TThing"), QStringLiteral("nil, 3")}};
  SetKyxCWTypeLookup(lookup);
  TPascalCreationalWizard rules;
  // An empty result here is the rule for records and not a failed search; a failed search would
  // have given FreeAndNil from the default line.
  EXPECT_EQ(rules.GetMemberDestructionCode(QStringLiteral("FPos"), QStringLiteral("TPoint")), QString())
      << "records need nothing";
  EXPECT_EQ(rules.GetParamModifier(QStringLiteral("TPoint")), psConst);
  // The construction section has no ".struct." line: ".default.".
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FPos"), QStringLiteral("TPoint")),
            QStringLiteral("FPos := TPoint.Create();"));
  // The interface line puts a T before the type name, so IThing becomes TIThing.
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FThing"), QStringLiteral("IThing")),
            QStringLiteral("FThing := TIThing.Create();"));
  EXPECT_EQ(rules.GetMemberDestructionCode(QStringLiteral("FThing"), QStringLiteral("IThing")),
            QStringLiteral("FThing := nil;"));
  EXPECT_EQ(rules.GetMemberDefaultValueCode(QStringLiteral("FObj"), QStringLiteral("TThing")),
            QStringLiteral("FObj := nil;"));
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FObj"), QStringLiteral("TThing")),
            QStringLiteral("FObj := TThing.Create(nil, 3);"))
      << "the lookup's constructor parameters";
  // A line that names the type comes before the kind.
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FList"), QStringLiteral("TStrings")),
            QStringLiteral("FList := TStringList.Create;"));
  // The shutdown forgets the lookup: the null lookup again.
  FinalizeKyxCreationalWizards();
  // A count of 1 shows that the global reference was dropped and only the test's own is left.
  // TearDown finalises once more, so a second shutdown has to be harmless.
  EXPECT_EQ(lookup.use_count(), 1);
  EXPECT_EQ(KyxCWTypeLookup().LookupType(lanPascal, QStringLiteral("TPoint")), ckNone);
}

TEST_F(CreationalRulesTest, UserRulesExpandTheirMacrosWithoutRegardToCase) {
  WriteRules(
      "[object pascal.CONSTRUCTION]\r\n"
      "tcounter=<!MemberName!> := <!TYPENAME!>.Create(<!CtorParams!>);   \r\n"
      "TEmpty=\r\n"
      ".DEFAULT.=<!membername!>.Init;\r\n"
      "[Object Pascal.parameter-modifiers]\r\n"
      "TCounter=var\r\n"
      "TBig=Const\r\n"
      ".default.=out\r\n");
  TPascalCreationalWizard rules;
  // The null lookup knows no constructor parameters, so the last macro becomes nothing and leaves
  // "()". Section, key and macro names are all spelled here in a different case from the built-in
  // file.
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FCount"), QStringLiteral("TCounter")),
            QStringLiteral("FCount := TCounter.Create();"))
      << "trailing blanks removed";
  EXPECT_EQ(rules.GetMemberConstructionCode(QStringLiteral("FEmpty"), QStringLiteral("TEmpty")),
            QStringLiteral("FEmpty.Init;"))
      << "an empty line of the type falls to the kind keys";
  EXPECT_EQ(rules.GetParamModifier(QStringLiteral("TCounter")), psVar);
  // TBig has a line, so the search stops there; the unknown word "Const" gives psValue and does
  // not fall through to the default line's "out", which TOther gets.
  EXPECT_EQ(rules.GetParamModifier(QStringLiteral("TBig")), psValue) << "specifier keywords match exactly";
  EXPECT_EQ(rules.GetParamModifier(QStringLiteral("TOther")), psOut);
}

TEST_F(CreationalRulesTest, BadRulesGiveAnErrorAndNoCrash) {
  // Bytes that are no UTF-8 read as Windows-1252; a broken macro is the expander's error.
  WriteRules("[Object Pascal.construction]\r\nTFoo=<!membername(!> \xFF\r\n");
  TPascalCreationalWizard rules;
  // The rules object is built without an error, because macros are expanded only when code is
  // asked for. The destruction section is not affected by the bad line and still answers from its
  // built-in lines.
  EXPECT_ANY_THROW(rules.GetMemberConstructionCode(QStringLiteral("X"), QStringLiteral("TFoo")));
  EXPECT_EQ(rules.GetMemberDestructionCode(QStringLiteral("X"), QStringLiteral("TFoo")),
            QStringLiteral("FreeAndNil(X);"));
}

TEST_F(CreationalRulesTest, CustomizingOpensTheFileAfterMakingIt) {
  // The recorder has to exist before the call, so that the request to open the file is recorded.
  // Its default answer lets the call succeed.
  TShellOpenRecorder shell;
  TKyxCreationalWizard::EditWizardWordList();
  EXPECT_EQ(shell.Targets(), QStringList{TKyxCreationalWizard::IniFileName()});
  EXPECT_EQ(FileBytes(), Golden());
  // The shell's answer that no program is associated with the file must reach the caller as an
  // exception.
  shell.SetAnswer(SE_ERR_NOASSOC);
  EXPECT_THROW(TKyxCreationalWizard::EditWizardWordList(), EKvToolsException);
}

TEST_F(CreationalRulesTest, OnlyPascalHasRules) {
  // The object returned by CreateWizard lives until the end of this statement, long enough for the
  // cast and the comparison.
  EXPECT_NE(dynamic_cast<TPascalCreationalWizard*>(TKyxCreationalWizard::CreateWizard(lanPascal).get()), nullptr);
  EXPECT_ANY_THROW(TKyxCreationalWizard::CreateWizard(lanUndefined));
}

}  // namespace
}  // namespace kyx::test
