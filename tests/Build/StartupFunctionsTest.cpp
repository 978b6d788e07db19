// The start-up functions of the source tree: every Init*, Register*, Install* and Finalize*
// function that a header of src/ declares at namespace scope is called by the start-up or
// shut-down routine of some deliverable, or the table below says why not. A new start-up function
// that no deliverable calls fails here. And no program but the add-in links the add-in's code.
#include "Layering.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kyx::test {
namespace {

// --- reading C++ text ---------------------------------------------------------------------------

// Text with comments, string and character literals (their contents) and preprocessor lines
// blanked out; line breaks stay, so positions keep their lines.
QString CodeOnly(const QString& Text) {
  QString Out;
  Out.reserve(Text.size());
  const qsizetype N = Text.size();
  bool LineStart = true;
  for (qsizetype I = 0; I < N;) {
    const QChar C = Text[I];
    if (C == u'/' && I + 1 < N && Text[I + 1] == u'/') {
      while (I < N && Text[I] != u'\n') ++I;
      continue;
    }
    if (C == u'/' && I + 1 < N && Text[I + 1] == u'*') {
      I += 2;
      while (I < N && !(Text[I] == u'*' && I + 1 < N && Text[I + 1] == u'/')) {
        if (Text[I] == u'\n') Out += u'\n';
        ++I;
      }
      I += 2;
      Out += u' ';
      continue;
    }
    if (C == u'"' || C == u'\'') {
      // A raw string R"(...)" ends at its own delimiter.
      if (C == u'"' && I > 0 && Text[I - 1] == u'R') {
        const qsizetype Open = Text.indexOf(u'(', I);
        const QString Delimiter = u')' + Text.mid(I + 1, Open - I - 1) + u'"';
        const qsizetype End = Text.indexOf(Delimiter, Open);
        I = End < 0 ? N : End + Delimiter.size();
        Out += QStringLiteral("\"\"");
        continue;
      }
      qsizetype J = I + 1;
      while (J < N && Text[J] != C && Text[J] != u'\n') J += Text[J] == u'\\' ? 2 : 1;
      Out += C;
      Out += C;
      I = J + 1;
      continue;
    }
    if (C == u'#' && LineStart) {
      // A preprocessor line, with its continuations.
      while (I < N && Text[I] != u'\n') I += Text[I] == u'\\' ? 2 : 1;
      continue;
    }
    if (C == u'\n') LineStart = true;
    else if (!C.isSpace()) LineStart = false;
    Out += C;
    ++I;
  }
  return Out;
}

const QRegularExpression& StartupName() {
  static const QRegularExpression Re(QStringLiteral("^(Init|Register|Install|Finalize)[A-Za-z0-9_]*$"));
  return Re;
}

// The functions named Init*, Register*, Install* or Finalize* that a header declares (or defines)
// at namespace scope, outside any class and any function body. Members are reached through their
// class and are not start-up functions.
QStringList NamespaceScopeStartupFunctions(const QString& HeaderText) {
  const QString Code = CodeOnly(HeaderText);
  // "namespace x {", any other "{", "}", or a name followed by "(".
  static const QRegularExpression Token(
      QStringLiteral("\\bnamespace\\b\\s*[A-Za-z0-9_:]*\\s*\\{|\\bextern\\s*\"\"\\s*\\{|\\{|\\}|\\b([A-Za-z_][A-Za-z0-9_]*)\\s*\\("));
  QStringList Found;
  QList<bool> Scopes;  // true: a namespace (or a linkage block)
  for (auto It = Token.globalMatch(Code); It.hasNext();) {
    const QRegularExpressionMatch M = It.next();
    const QString Text = M.captured(0);
    if (M.captured(1).isEmpty()) {
      if (Text.endsWith(u'}')) {
        if (!Scopes.isEmpty()) Scopes.removeLast();
      } else {
        Scopes.append(Text.size() > 1);
      }
      continue;
    }
    const QString Name = M.captured(1);
    if (!StartupName().match(Name).hasMatch()) continue;
    if (Scopes.contains(false)) continue;
    // A qualified name or a member access is a call or a definition of something else.
    const QString Before = Code.left(M.capturedStart(1)).trimmed();
    if (Before.endsWith(QLatin1String("::")) || Before.endsWith(u'.') || Before.endsWith(QLatin1String("->"))) continue;
    if (!Found.contains(Name)) Found << Name;
  }
  return Found;
}

// Whether Code (comments blanked) calls Name or takes its address.
bool References(const QString& Code, const QString& Name) {
  const QRegularExpression Re(QStringLiteral("(&\\s*%1\\b)|(\\b%1\\s*\\()").arg(Name));
  return Re.match(Code).hasMatch();
}

// The bodies of the functions named Name that Code defines, one after the other.
QString BodiesOf(const QString& Code, const QString& Name) {
  QString Bodies;
  const QRegularExpression Head(QStringLiteral("\\b%1\\s*\\(").arg(Name));
  for (auto It = Head.globalMatch(Code); It.hasNext();) {
    const QRegularExpressionMatch M = It.next();
    qsizetype I = M.capturedEnd(0);
    for (int Depth = 1; I < Code.size() && Depth > 0; ++I) {
      if (Code[I] == u'(') ++Depth;
      else if (Code[I] == u')') --Depth;
    }
    while (I < Code.size() && (Code[I].isSpace() || Code.mid(I, 5) == QLatin1String("const") ||
                               Code.mid(I, 8) == QLatin1String("noexcept"))) {
      if (Code[I].isSpace()) ++I;
      else I += Code.mid(I, 5) == QLatin1String("const") ? 5 : 8;
    }
    if (I >= Code.size() || Code[I] != u'{') continue;
    const qsizetype Start = I;
    for (int Depth = 0; I < Code.size(); ++I) {
      if (Code[I] == u'{') ++Depth;
      else if (Code[I] == u'}' && --Depth == 0) break;
    }
    Bodies += Code.mid(Start, I - Start + 1);
  }
  return Bodies;
}

QString ReadFile(const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(File.readAll());
}

QString SourcePath(const QString& Relative) { return QString::fromUtf8(test::paths::SourceDir) + QLatin1Char('/') + Relative; }

// --- the deliverables' start-up routines ---------------------------------------------------------

struct TDeliverable {
  const char* Name;
  // The files of its start-up and shut-down routine, relative to the source tree.
  std::vector<const char*> Files;
};

const std::vector<TDeliverable>& Deliverables() {
  static const std::vector<TDeliverable> List = {
      // The library's units, its main block and entry, the wizard it creates and the command data
      // module whose creation is the rest of the start-up sequence.
      {"Kyx_BDS",
       {"programs/Kyx_BDS/Kyx_BDS.cpp", "programs/Kyx_BDS/Addin/Kyx_BDS.cpp", "programs/Kyx_BDS/Addin/KyxLibrary.cpp",
        "programs/Kyx_BDS/Addin/KyxInitialize.cpp", "src/IDEExplorer/DelphiIDE/JarnexExpert.cpp",
        "src/IDEExplorer/DelphiIDE/KyxBDSExperts.cpp", "src/IDEExplorer/DelphiIDE/JarnexDM.Startup.cpp"}},
      {"Kyx_Tarvo", {"programs/Kyx_Tarvo/Kyx_Tarvo.cpp", "src/KvTarvo/Kyx_Tarvo.cpp"}},
      {"Depgraf", {"programs/Depgraf/Depgraf.cpp", "programs/Depgraf/App/Depgraf.Startup.cpp"}},
      {"kyx-host", {"programs/kyx-host/main.cpp"}},
      {"Qvt_UDA", {"programs/Qvt_UDA/Qvt_UDA.cpp"}},
      {"KyxStrScan", {"programs/KyxStrScan/KyxStrScan.cpp"}},
  };
  return List;
}

// --- what no deliverable calls, and why ----------------------------------------------------------

struct TUncalled {
  const char* Name;
  // The start-up function that calls it (checked: that one is called, and its body calls this
  // one); nullptr when no start-up reaches it.
  const char* CalledBy;
  const char* Reason;
};

const std::vector<TUncalled>& Uncalled() {
  static const std::vector<TUncalled> List = {
      // Parts of another unit's start-up or shut-down.
      {"InitializeDialogMessagingHandler", "InitializeFormsDialogs", "installs the answers the forms layer gives"},
      {"FinalizeDialogMessagingHandler", "FinalizeFormsDialogs", "takes the forms layer's answers out again"},
      {"InitHungarianLooksups", "InitializeDataTyp", "part of the data types' start-up"},
      {"InitLanguageReservedWords", "InitializeDelphiExplorers", "part of the Delphi explorers' start-up"},
      {"RegisterAboutFrm", "InitializeDiffOptionPages", "one of the viewer's option pages"},
      {"RegisterDiffOpFrm", "InitializeDiffOptionPages", "one of the viewer's option pages"},
      {"FinalizeColorBtns", "FinalizeDiffOptionPages", "the colour buttons' custom colours go with the pages"},
      {"RegisterCursorResources", "RegisterShutterCursors", "loads named cursors; the cursor units call it"},
      {"InstallTopModuleTracker", "TopModuleTrackerStartUp", "the command data module installs the tracker"},
      {"InitializeCodeSnippets", "KyxWizardSubsystemStartUp", "the wizard subsystem makes the snippet stores it serves"},
      {"FinalizeCodeSnippets", "KyxWizardSubsystemShutDown", "the wizard subsystem frees the snippet stores"},
      {"FinalizeToolbarStorage", "KyxDecorationSubsystemShutDown", "the decoration subsystem frees the tool bar layouts"},
      {"InitializeResStrScopeForm", "InitializeStringWizardForms", "the string wizards' dialogs install the scope dialog"},
      {"FinalizeResStrScopeForm", "FinalizeStringWizardForms", "the string wizards' dialogs take the scope dialog out"},
      // Not start-up functions: they fill a value for their caller or register through an API.
      {"InitCRCTable", nullptr, "computes the CRC table at compile time"},
      {"InitCurrentItemCaptureData", nullptr, "fills a record for its caller"},
      {"InitEditorInterfaceOptions", nullptr, "fills a record for its caller"},
      {"InitLocalVarData", nullptr, "fills a record for its caller"},
      {"InitResStrScopeData", nullptr, "fills a record for its caller"},
      {"InitSurroundTemplateData", nullptr, "fills a record for its caller"},
      {"InitCreationalWizardCombos", nullptr, "fills the creational wizard's choice lists for its dialog"},
      {"InitializeKyxAction", nullptr, "sets up one action while the actions are made"},
      {"InitializeKyxActionDef", nullptr, "sets up one action while the actions are made"},
      {"InitGlobalDelegates", nullptr, "writes the default delegates file when loading finds none"},
      {"InitPreferences", nullptr,
       "the preference slots start empty; the add-in's shut-down frees them (FreePreferences); tests reset them"},
      {"RegisterEnumType", nullptr, "the type information's registry, called by the units that declare the types"},
      {"RegisterSetType", nullptr, "the type information's registry, called by the units that declare the types"},
      {"RegisterModuleEditorOptions", nullptr, "the module editors' registry, called by the editors' start-up"},
      {"RegisterModuleEditorWizard", nullptr, "the module editors' registry, called by the editors' start-up"},
      {"RegisterIDEExpert", nullptr, "the installer's entry of a library in an IDE's expert list"},
      {"RegisterJarnexExpert", nullptr, "the installer's entry of a library in an IDE's expert list"},
      // Test support.
      {"RegisterBindingsFrm", nullptr,
       "test support: the add-in registers the page with its other option pages (TKyxInitialize)"},
      {"RegisterScriptedEditors", nullptr, "test support: the headless text host's scripted dialogs"},
      {"InstallScriptedFieldToPropertyOptions", nullptr, "test support: the headless text host's scripted dialogs"},
  };
  return List;
}

// --- the scanner on sample texts ---------------------------------------------------------------------

TEST(StartupFunctionScanner, FindsNamespaceScopeFunctionsOnly) {
  const QString Header = QStringLiteral(R"cpp(// InitInComment();
#pragma once
#define InstallMacro() 1
namespace kyx {
/* RegisterInBlockComment(); */
class TUnit {
public:
  void InitMember();
  static void RegisterClassMember();
  void Inline() { InitCalledInBody(); }
};
inline const char* Text = "InitInString()";
void InitializeUnit();
void FinalizeUnit();
TStore* InstallStore(std::unique_ptr<TStore> Store);
inline void RegisterInline() { kyx::InitQualified(); Obj.InitMember(); }
namespace inner {
void RegisterNested(int Value);
}  // namespace inner
template <class E>
void RegisterTemplate(const TInfo* Info) {
  RegisterTemplate(QMetaType::fromType<E>(), Info);
}
void InitializeUnit();
void Initialize();
void Installer();
}  // namespace kyx
)cpp");
  EXPECT_EQ(NamespaceScopeStartupFunctions(Header),
            (QStringList{"InitializeUnit", "FinalizeUnit", "InstallStore", "RegisterInline", "RegisterNested",
                         "RegisterTemplate", "Initialize", "Installer"}));
}

TEST(StartupFunctionScanner, ReferencesAreCallsOrAddressesOutsideComments) {
  const QString Code = CodeOnly(QStringLiteral(R"cpp(
// InitInComment();
const std::vector<TUnit> Units = {{"A", &InitializeA, &FinalizeA}, {"B", [] { InstallB(); }, nullptr}};
void Other() { const char* s = "RegisterInString()"; InitializeAWord = 1; }
void Caller() {
  if (x) { InitCallee(); }
}
)cpp"));
  for (const char* Name : {"InitializeA", "FinalizeA", "InstallB", "Caller"})
    EXPECT_TRUE(References(Code, QLatin1String(Name))) << Name;
  for (const char* Name : {"InitInComment", "RegisterInString", "InitializeAWord", "Initialize"})
    EXPECT_FALSE(References(Code, QLatin1String(Name))) << Name;
  EXPECT_TRUE(References(BodiesOf(Code, QStringLiteral("Caller")), QStringLiteral("InitCallee")));
  EXPECT_FALSE(References(BodiesOf(Code, QStringLiteral("Other")), QStringLiteral("InitCallee")));
}

// --- the source tree ---------------------------------------------------------------------------------

class StartupFunctions : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    QDirIterator Headers(SourcePath(QStringLiteral("src")), {QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (Headers.hasNext()) {
      const QString Path = Headers.next();
      for (const QString& Name : NamespaceScopeStartupFunctions(ReadFile(Path)))
        if (!Declared.contains(Name)) Declared.insert(Name, QDir(SourcePath({})).relativeFilePath(Path));
    }
    QDirIterator Sources(SourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (Sources.hasNext()) SourceCode += CodeOnly(ReadFile(Sources.next()));
    for (const TDeliverable& Deliverable : Deliverables()) {
      QString Code;
      for (const char* File : Deliverable.Files) {
        const QString Text = ReadFile(SourcePath(QLatin1String(File)));
        EXPECT_FALSE(Text.isEmpty()) << "no start-up file " << File;
        Code += CodeOnly(Text);
      }
      StartupCode.insert(QLatin1String(Deliverable.Name), Code);
    }
  }

  // The deliverables whose start-up or shut-down calls Name.
  static QStringList Callers(const QString& Name) {
    QStringList Result;
    for (auto It = StartupCode.cbegin(); It != StartupCode.cend(); ++It)
      if (References(It.value(), Name)) Result << It.key();
    return Result;
  }

  static const TUncalled* UncalledEntry(const QString& Name) {
    for (const TUncalled& Entry : Uncalled())
      if (Name == QLatin1String(Entry.Name)) return &Entry;
    return nullptr;
  }

  // Whether a deliverable's start-up reaches Name: it calls it, or it reaches the function that
  // the table names as its caller and whose body calls it.
  static bool Reached(const QString& Name, int Depth = 0) {
    if (!Callers(Name).isEmpty()) return true;
    const TUncalled* Entry = UncalledEntry(Name);
    if (!Entry || !Entry->CalledBy || Depth > 8) return false;
    const QString Caller = QLatin1String(Entry->CalledBy);
    return References(BodiesOf(SourceCode, Caller), Name) && Reached(Caller, Depth + 1);
  }

  static inline QMap<QString, QString> Declared;     // name -> header
  static inline QString SourceCode;                  // every .cpp of src/
  static inline QMap<QString, QString> StartupCode;  // deliverable -> its start-up code
};

TEST_F(StartupFunctions, TheScanFindsTheKnownStartupFunctions) {
  for (const char* Name : {"InitTextOutput", "InitializeKyxPascalIRScopeForm", "RegisterShutterCursors",
                           "RegisterIntfCursors", "InstallMouseCaptureQuery", "RegisterDropDownEdits",
                           "InstallWidgetFocusService", "FinalizeDefocusTrackers", "FinalizeKvHelpSystem",
                           "FinalizeBMPManager"})
    EXPECT_TRUE(Declared.contains(QLatin1String(Name))) << Name;
}

TEST_F(StartupFunctions, EveryOneIsCalledByADeliverableOrTheTableSaysWhyNot) {
  QStringList Problems;
  for (auto It = Declared.cbegin(); It != Declared.cend(); ++It) {
    const QString& Name = It.key();
    const QStringList By = Callers(Name);
    const TUncalled* Entry = UncalledEntry(Name);
    if (!By.isEmpty() && Entry && !Entry->CalledBy)
      Problems << QStringLiteral("%1 (%2) is called by %3: take it out of the table of uncalled functions")
                      .arg(Name, It.value(), By.join(QLatin1String(", ")));
    else if (By.isEmpty() && !Entry)
      Problems << QStringLiteral("%1 (%2) is called by no deliverable's start-up or shut-down, and the table does not "
                                 "say why")
                      .arg(Name, It.value());
    else if (By.isEmpty() && Entry->CalledBy && !Reached(Name))
      Problems << QStringLiteral("%1 (%2): no deliverable reaches it through %3")
                      .arg(Name, It.value(), QLatin1String(Entry->CalledBy));
  }
  EXPECT_TRUE(Problems.isEmpty()) << Problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(StartupFunctions, TheTableNamesOnlyDeclaredFunctionsWithAReason) {
  QSet<QString> Seen;
  for (const TUncalled& Entry : Uncalled()) {
    const QString Name = QLatin1String(Entry.Name);
    EXPECT_TRUE(Declared.contains(Name)) << Entry.Name << " is declared in no header of src/ any more";
    EXPECT_FALSE(QString::fromUtf8(Entry.Reason).trimmed().isEmpty()) << Entry.Name;
    EXPECT_FALSE(Seen.contains(Name)) << Entry.Name << " twice";
    Seen.insert(Name);
  }
}

// --- what the programs link ----------------------------------------------------------------------------

TEST(ProgramLinks, NoProgramButTheAddinLinksTheAddinsCode) {
  TLayering Layering;
  QString Error;
  const QString Table = ReadFile(QString::fromUtf8(test::paths::LayeringTable));
  ASSERT_FALSE(Table.isEmpty()) << "no layering table at " << test::paths::LayeringTable;
  ASSERT_TRUE(Layering.Parse(Table, Error)) << Error.toStdString();
  ASSERT_NE(Layering.Find(QStringLiteral("kyx_addin")), nullptr);
  ASSERT_NE(Layering.Find(QStringLiteral("kyx_depgraf_app")), nullptr);
  int Programs = 0;
  for (const TLayer& Layer : Layering.Layers()) {
    if (!Layer.Folder.startsWith(QLatin1String("programs/")) || Layer.Folder.startsWith(QLatin1String("programs/Kyx_BDS")))
      continue;
    ++Programs;
    const QStringList Reach = Layering.Reach(Layer);
    EXPECT_FALSE(Reach.contains(QStringLiteral("kyx_addin"))) << Layer.Name.toStdString();
    // The add-in's side of the IDE (its images among it) stays out of the window programs.
    EXPECT_FALSE(Reach.contains(QStringLiteral("kyx_delphiide"))) << Layer.Name.toStdString();
  }
  EXPECT_GE(Programs, 5);
}

}  // namespace
}  // namespace kyx::test
