// What an include file declares or implements stays under its include marker, with the lines
// of the file: the marker holds the routines and method implementations too, these are paired
// with their declarations in the unit, and line lookups and line shifts of the unit leave them
// alone. A comment is no prolog of what follows a directive the tokenizer handled itself.
#include "Parser/DelphiExplorerTestSupport.h"

#include "support/TempDir.h"

#include <QFile>

namespace kyx::test {
namespace {

class DelphiIncludeFilesTest : public DelphiExplorerTest {
protected:
  // Parses the file as the module of that name, so that its include files are found beside it.
  TModuleItem* ParseFile(const QString& FileName) {
    QFile file(FileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FileName.toStdString();
    Explorer = TDelphiModuleExplorer::Create();
    Explorer->Module()->SetFileName(FileName);
    Explorer->Refresh(QString::fromUtf8(file.readAll()));
    return Explorer->Module();
  }
  static QString RealCode(const char* Name) { return TestDataDir() + QStringLiteral("/editing-real-code/") + Q(Name); }
};

TEST_F(DelphiIncludeFilesTest, RoutinesOfAnIncludeFileHangUnderItsMarkerWithTheFilesLines) {
  TModuleItem* module = ParseFile(RealCode("incl.pas"));
  EXPECT_EQ(Messages(smtError), QStringList()) << AllMessages();
  TIncludeFileItem* marker = nullptr;
  for (int i = 0; i < module->ChildCount(); ++i) {
    if (auto* include = dynamic_cast<TIncludeFileItem*>(module->Children(i))) marker = include;
    // Nothing of the include file at module level.
    EXPECT_NE(module->Children(i)->Name(), QStringLiteral("Helper2"));
    EXPECT_NE(module->Children(i)->Name(), QStringLiteral("Zero"));
  }
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->LineNr(), 17);  // the directive's line in the unit
  ASSERT_EQ(marker->ChildCount(), 3);
  const struct {
    const char* Name;
    TCodeItemKind Kind;
    int Line;  // of the include file
  } expected[] = {{"Helper", ckProcedure, 1}, {"Zero", ckMethodImpl, 5}, {"Helper2", ckProcedure, 9}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].Name);
    const TCodeItem* item = marker->Children(i);
    EXPECT_EQ(item->Name(), Q(expected[i].Name));
    EXPECT_EQ(item->Kind(), expected[i].Kind);
    EXPECT_EQ(item->LineNr(), expected[i].Line);
    EXPECT_EQ(IncludeFileOf(item), marker);
  }
  // The unit's own implementations stay at module level.
  auto* one = Find<TMethodImplItem>(module, QStringLiteral("One"));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->Parent(), module);
  EXPECT_EQ(IncludeFileOf(one), nullptr);
}

TEST_F(DelphiIncludeFilesTest, DeclarationsOfTheUnitArePairedWithImplementationsInTheIncludeFile) {
  TModuleItem* module = ParseFile(RealCode("incl.pas"));
  auto* baz = Find<TClassItem>(module, QStringLiteral("TBaz"));
  ASSERT_NE(baz, nullptr);
  auto* zero = Find<TMethodItem>(baz, QStringLiteral("Zero"));
  ASSERT_NE(zero, nullptr);
  ASSERT_NE(zero->Impl(), nullptr);
  EXPECT_NE(IncludeFileOf(zero->Impl()), nullptr);
  EXPECT_FALSE(zero->Stub());
  // The interface routine and its implementation in the include file.
  TProcItem* helper = nullptr;
  for (int i = 0; i < module->ChildCount(); ++i)
    if (module->Children(i)->Name() == QStringLiteral("Helper")) helper = dynamic_cast<TProcItem*>(module->Children(i));
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsPublic());
  ASSERT_NE(helper->Impl(), nullptr);
  EXPECT_NE(IncludeFileOf(helper->Impl()), nullptr);
  EXPECT_EQ(Messages(smtWarning), QStringList()) << AllMessages();
}

TEST_F(DelphiIncludeFilesTest, LineLookupsAndLineShiftsOfTheUnitLeaveTheIncludeFileAlone) {
  TModuleItem* module = ParseFile(RealCode("incl.pas"));
  TIncludeFileItem* marker = nullptr;
  for (int i = 0; i < module->ChildCount() && !marker; ++i) marker = dynamic_cast<TIncludeFileItem*>(module->Children(i));
  ASSERT_NE(marker, nullptr);
  // Every line of the unit answers an item of the unit, never one of the include file.
  for (int line = 0; line < 32; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(IncludeFileOf(module->ItemAtLineColumn(line, 2)), nullptr);
    EXPECT_EQ(IncludeFileOf(module->ItemAtLine(line)), nullptr);
  }
  EXPECT_EQ(module->ItemAtLine(marker->LineNr()), marker);
  // Lines inserted into and deleted from the unit above the directive move the marker only.
  TCodeItem* helper2 = marker->Children(2);
  module->CodeLinesInserted(nullptr, 2, 3);
  EXPECT_EQ(marker->LineNr(), 20);
  EXPECT_EQ(helper2->LineNr(), 9);
  EXPECT_EQ(helper2->EndLine(), 14);
  module->CodeLinesDeleted(nullptr, 2, 3);
  EXPECT_EQ(marker->LineNr(), 17);
  EXPECT_EQ(helper2->LineNr(), 9);
}

TEST_F(DelphiIncludeFilesTest, RoutinesOfAnIncludeFileReadInTheInterfaceArePublic) {
  TempDir dir;
  dir.Write(QStringLiteral("decls.inc"), "procedure Inc1;\nfunction Inc2: Integer;\n");
  dir.Write(QStringLiteral("impls.inc"), "procedure Inc1;\nbegin\nend;\n\nfunction Inc2: Integer;\nbegin\n  Result := 0;\nend;\n");
  const QString unit = dir.Write(QStringLiteral("u.pas"),
                                 "unit u;\ninterface\n{$I decls.inc}\nimplementation\n{$I impls.inc}\nend.\n");
  ParseFile(unit);
  EXPECT_EQ(Messages(), QStringList()) << AllMessages();
  const auto procs = All<TProcItem>(Module());
  ASSERT_EQ(procs.size(), 4u);
  for (TProcItem* proc : procs) {
    SCOPED_TRACE(proc->Name().toStdString() + " line " + std::to_string(proc->LineNr()));
    EXPECT_NE(IncludeFileOf(proc), nullptr);
    EXPECT_TRUE(proc->Decl() || proc->Impl()) << "paired";
  }
}

TEST_F(DelphiIncludeFilesTest, TypesAfterRoutinesOfAnIncludeFileStayUnderItsMarker) {
  TempDir dir;
  dir.Write(QStringLiteral("impls.inc"),
            "procedure P;\nbegin\nend;\n\ntype\n  TCallback = procedure(X: Integer);\n  TRec = record\n    A: Integer;\n"
            "  end;\n");
  const QString unit = dir.Write(QStringLiteral("u.pas"), "unit u;\ninterface\nimplementation\n{$I impls.inc}\nend.\n");
  ParseFile(unit);
  EXPECT_EQ(Messages(), QStringList()) << AllMessages();
  for (const char* name : {"P", "TCallback", "TRec"}) {
    SCOPED_TRACE(name);
    TCodeItem* item = Find<TCodeItem>(Module(), Q(name));
    ASSERT_NE(item, nullptr);
    EXPECT_NE(IncludeFileOf(item), nullptr);
  }
}

TEST_F(DelphiIncludeFilesTest, ACommentAboveAHandledDirectiveIsNoProlog) {
  // The comment above the condition is no prolog of the implementation below it, whatever is
  // defined: the condition, or the inactive code it passes over, stands between them.
  const QString unit = Q("unit u;\n{$define ON}\ninterface\ntype\n  T = class\n    procedure A;\n    procedure B;\n  end;\n"
                         "implementation\n\n{ T }\n\n{$ifdef OFF}\nprocedure T.A;\nbegin\nend;\n{$endif}\n\n"
                         "{$ifdef ON}\nprocedure T.B;\nbegin\nend;\n{$endif}\n\n// A's own comment\nprocedure T.A;\n"
                         "begin\nend;\n\nend.\n");
  Parse(unit);
  auto* b = Find<TMethodImplItem>(Module(), QStringLiteral("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->LineNr(), 19);
  EXPECT_FALSE(b->HasProlog()) << "prolog line " << b->PrologLine();
  auto* a = Find<TMethodImplItem>(Module(), QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LineNr(), 25);
  EXPECT_EQ(a->PrologLine(), 24);
}

}  // namespace
}  // namespace kyx::test
