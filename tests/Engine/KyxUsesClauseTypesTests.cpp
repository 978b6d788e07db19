#include "Engine/Kyx.UsesClause.Types.h"

#include "Engine/Kyx.SimpleParser.Lexer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kyx {
namespace {

QString DumpBlock(const TUsesList* Block);

// The entries of a list joined by ", "; a nested list shows as "[...]".
QString DumpList(const TUsesList* List) {
  QStringList Parts;
  for (int I = 0; I < List->Count(); ++I)
    Parts << (List->IsSubList(I) ? QLatin1Char('[') + DumpBlock(List->SubList(I)) + QLatin1Char(']')
                                 : List->Items(I));
  return Parts.join(QStringLiteral(", "));
}

// A conditional block: each branch's opening text and entries, branches joined by " | ",
// and the closing texts.
QString DumpBlock(const TUsesList* Block) {
  QStringList Branches;
  for (const TUsesList* L = Block; L; L = L->ElseList()) {
    EXPECT_EQ(L->Parent(), Block->Parent());
    QString S = L->DirectiveBegin();
    if (L->Count() > 0) S += QLatin1Char(' ') + DumpList(L);
    if (!L->DirectiveEnd().isEmpty()) S += QLatin1Char(' ') + L->DirectiveEnd();
    Branches << S;
  }
  return Branches.join(QStringLiteral(" | "));
}

struct TReadCase {
  const char* Source;
  const char* Interface;
  const char* Implementation;
};

TEST(UsesInfoReader, ReadsClausesIntoLists) {
  const TReadCase Cases[] = {
      {"unit U; interface uses A, B; implementation uses C; end.", "A, B", "C"},
      {"program P;\nuses A, B in 'b.pas' {main};\nbegin end.", "A, B in 'b.pas' {main}", ""},
      {"uses System.SysUtils, Vcl.Forms;", "System.SysUtils, Vcl.Forms", ""},
      {"uses A {keep}, (* drop *) B // drop\n, C;", "A {keep}, B, C", ""},
      {"uses A, {$R *.res} B {$DEFINE X};", "A, B", ""},
      {"uses A, {$IFDEF X} B, C, {$ELSE} D, {$ENDIF} E;",
       "A, [{$IFDEF X} B, C | {$ELSE} D {$ENDIF}], E", ""},
      {"uses {$IFDEF Y} A, {$IFDEF X} B, {$ENDIF} {$ENDIF} C;",
       "[{$IFDEF Y} A, [{$IFDEF X} B {$ENDIF}] {$ENDIF}], C", ""},
      {"uses {$IF A} X, {$ELSEIF B} Y, {$ELSE} Z, {$IFEND} W;",
       "[{$IF A} X | {$ELSEIF B} Y | {$ELSE} Z {$IFEND}], W", ""},
      {"uses {$IFNDEF A} X {$ENDIF} {$IFOPT R+}, Y {$ENDIF};",
       "[{$IFNDEF A} X {$ENDIF}], [{$IFOPT R+} Y {$ENDIF}]", ""},
      // The semicolon inside a block: the clause ends at the block's closing directive.
      {"uses A {$IFDEF X}, B; {$ELSE}; {$ENDIF} var x: Integer;",
       "A, [{$IFDEF X} B | {$ELSE} {$ENDIF}]", ""},
      // Directives that continue or close a block opened before the clause stay as text.
      {"{$IFDEF X} uses A, {$ELSE} uses B, {$ENDIF} C;", "A, [{$ELSE}], B, [{$ENDIF}], C", ""},
      {"uses A, {$ELSEIF X} B {$IFEND};", "A, [{$ELSEIF X}], B, [{$IFEND}]", ""},
      // Text that would extend a unit name where there is none stays verbatim.
      {"uses {first} A, {$IFDEF X} {c} B {$ENDIF} {after};",
       "[{first}], A, [{$IFDEF X} [{c}], B {$ENDIF}], [{after}]", ""},
      {"uses A in 'a', B;", "A in 'a', B", ""},
      {"uses A, B implementation uses C;", "A, B", "C"},
      {"uses A; type T = Integer; uses B;", "A, B", ""},
      // A block left open by the interface clause does not reach into the implementation one.
      {"interface uses A {$IFDEF X}{$IFDEF Y}, B; {$ENDIF}{$ENDIF} implementation uses C; "
       "procedure Foo; begin end;",
       "A, [{$IFDEF X} [{$IFDEF Y} B {$ENDIF}]]", "C"},
      // Reading stops after the implementation clause.
      {"implementation uses C; uses D;", "", "C"},
  };
  for (const TReadCase& C : Cases) {
    TUsesInfoReader Reader;
    Reader.LoadSource(QString::fromLatin1(C.Source));
    EXPECT_EQ(DumpList(Reader.IntfUses()->UsesList()), QString::fromLatin1(C.Interface))
        << C.Source;
    EXPECT_EQ(DumpList(Reader.ImplUses()->UsesList()), QString::fromLatin1(C.Implementation))
        << C.Source;
  }
}

TEST(UsesInfoReader, PositionsOfTheClauses) {
  const QString Source = QStringLiteral(
      "unit U;\ninterface\nuses A, B;\nimplementation\nuses {$IFDEF X} C; {$ENDIF}\nvar");
  TUsesInfoReader Reader;
  Reader.LoadSource(Source);
  const TUsesInfo* Intf = Reader.IntfUses();
  const TUsesInfo* Impl = Reader.ImplUses();
  EXPECT_EQ(Intf->BegOfUses(), Source.indexOf(QStringLiteral("uses A")));
  EXPECT_EQ(Intf->EndOfUses(), Source.indexOf(QStringLiteral("B;")) + 2);
  EXPECT_EQ(Impl->Position(), Source.indexOf(QStringLiteral("implementation")) + 14);
  EXPECT_EQ(Impl->BegOfUses(), Source.indexOf(QStringLiteral("uses {")));
  EXPECT_EQ(Impl->EndOfUses(), Source.indexOf(QStringLiteral("{$ENDIF}")) + 8);
  EXPECT_TRUE(Intf->Exists());
  EXPECT_TRUE(Impl->Exists());
  EXPECT_EQ(Reader.Section(), sImplementation);

  // Reading another text starts afresh, the implementation position included.
  Reader.LoadSource(QStringLiteral("program P; uses Z; begin end."));
  EXPECT_EQ(DumpList(Reader.IntfUses()->UsesList()), QStringLiteral("Z"));
  EXPECT_FALSE(Reader.ImplUses()->Exists());
  EXPECT_EQ(Reader.ImplUses()->Position(), 0);
  EXPECT_EQ(Reader.ImplUses()->EndOfUses(), 0);
}

TEST(UsesInfoReader, ReadsWithTheLexerItIsGiven) {
  const QString Source = QStringLiteral(
      "unit U;\ninterface\nuses A, {$IFDEF X} B, {$ENDIF} C;\nimplementation\nuses D {x}; var V;");
  TUsesInfoReader Own;
  Own.LoadSource(Source);

  TUsesInfoReader Reader;
  TmwPasLex Lexer;
  int Tokens = 0;
  Lexer.OnToken = [&Tokens](TmwBasePasLex* Sender) {
    if (Sender->TokenID() != ptNull) ++Tokens;
  };
  Reader.LoadSource(Source, Lexer);
  for (const TUnitSection Section : {sInterface, sImplementation}) {
    EXPECT_EQ(DumpList(Reader.GetTarget(Section)->UsesList()), DumpList(Own.GetTarget(Section)->UsesList()));
    EXPECT_EQ(Reader.GetTarget(Section)->BegOfUses(), Own.GetTarget(Section)->BegOfUses());
    EXPECT_EQ(Reader.GetTarget(Section)->EndOfUses(), Own.GetTarget(Section)->EndOfUses());
  }
  EXPECT_EQ(DumpList(Reader.ImplUses()->UsesList()), QStringLiteral("D {x}"));
  // The lexer stands where reading stopped: on the semicolon of the implementation clause.
  EXPECT_EQ(Lexer.TokenID(), ptSemiColon);
  EXPECT_EQ(Lexer.RunPos(), Reader.ImplUses()->EndOfUses());
  // Every token up to there went past OnToken, the blanks the reader skips included.
  int Expected = 0;
  TmwBasePasLex Count;
  for (Count.SetOrigin(Source); Count.TokenPos() < Lexer.RunPos(); Count.Next()) ++Expected;
  EXPECT_EQ(Tokens, Expected);
}

TEST(UsesInfoReader, SurvivesBrokenAndEmptyText) {
  const char* Sources[] = {"", "uses", "uses ;", "uses A,", "uses A {$IFDEF X} B",
                           "uses {$ENDIF}{$ENDIF}{$ELSE} A;", "uses 'x' in {c};",
                           "implementation uses"};
  for (const char* Source : Sources) {
    TUsesInfoReader Reader;
    Reader.LoadSource(QString::fromLatin1(Source));
    DumpList(Reader.IntfUses()->UsesList());
    EXPECT_EQ(Reader.IntfUses()->UsesList()->Parent(), nullptr) << Source;
  }
  TUsesInfoReader Reader;
  Reader.LoadSource(QString::fromUtf16(u"uses A\0, B;", 11));  // a 0 does not end the text
  EXPECT_EQ(DumpList(Reader.IntfUses()->UsesList()), QStringLiteral("A, B"));
}

// Records what a writer is shown.
class TRecordingVisitor : public TUsesInfoVisitor {
public:
  void VisitDirective(const QString& Value) override { Seen << QStringLiteral("D:") + Value; }
  void VisitUnitName(QString& UnitName, TClosingMode Mode) override {
    Seen << QStringLiteral("U:%1:%2").arg(UnitName).arg(int(Mode));
    UnitName = UnitName.toLower();
  }
  QStringList Seen;
};

TEST(UsesInfoVisitor, WalksListsInSourceOrder) {
  TUsesInfoReader Reader;
  Reader.LoadSource(QStringLiteral("uses A, {$IFDEF X} B, {$ELSE} C, {$ENDIF} D;"));
  TRecordingVisitor V;
  V.VisitList(Reader.IntfUses()->UsesList(), cmLast);
  EXPECT_EQ(V.Seen, (QStringList{"D:", "U:A:0", "D:{$IFDEF X}", "U:B:0", "D:{$ELSE}", "U:C:0",
                                 "D:{$ENDIF}", "D:", "U:D:1", "D:"}));
  // Names changed by the writer are stored back.
  EXPECT_EQ(DumpList(Reader.IntfUses()->UsesList()),
            QStringLiteral("a, [{$IFDEF X} b | {$ELSE} c {$ENDIF}], d"));

  // A block as the last entry passes the closing mode on to its own last entries.
  Reader.LoadSource(QStringLiteral("uses A, {$IFDEF X} B, {$ELSE} C {$ENDIF};"));
  TRecordingVisitor Last;
  Last.VisitList(Reader.IntfUses()->UsesList(), cmNone);
  EXPECT_EQ(Last.Seen, (QStringList{"D:", "U:A:0", "D:{$IFDEF X}", "U:B:2", "D:{$ELSE}",
                                    "U:C:2", "D:{$ENDIF}", "D:", "D:"}));

  TRecordingVisitor None;
  None.VisitList(nullptr, cmLast);
  EXPECT_TRUE(None.Seen.isEmpty());
}

// Every directive text and unit name, in the order a writer sees them.
QStringList VisitedTexts(TUsesList* List) {
  TRecordingVisitor V;
  V.VisitList(List, cmLast);
  QStringList Texts;
  for (const QString& S : V.Seen)
    if (S != u"D:") Texts << S.section(u':', 1, 1);
  return Texts;
}

TEST(UsesInfoReader, DeepNestingAndLongElseChainsKeepEveryDirective) {
  const int Depth = 3 * TUsesInfoReader::MaxNesting;
  QString Source = QStringLiteral("uses ");
  QStringList Expected;
  for (int I = 0; I < Depth; ++I) {
    Source += QStringLiteral("{$IFDEF X%1} ").arg(I);
    Expected << QStringLiteral("{$IFDEF X%1}").arg(I);
  }
  Source += QStringLiteral("A, {$ELSE} B, ");
  Expected << QStringLiteral("A") << QStringLiteral("{$ELSE}") << QStringLiteral("B");
  for (int I = 0; I < Depth; ++I) {
    Source += QStringLiteral("{$ENDIF} ");
    Expected << QStringLiteral("{$ENDIF}");
  }
  Source += QStringLiteral("C;");
  Expected << QStringLiteral("C");
  TUsesInfoReader Reader;
  Reader.LoadSource(Source);
  EXPECT_EQ(VisitedTexts(Reader.IntfUses()->UsesList()), Expected);
  EXPECT_EQ(Reader.IntfUses()->EndOfUses(), Source.size());

  // Tens of thousands of $ELSEIF branches: read, walked and freed without deep recursion.
  const int Branches = 50000;
  QString Chain = QStringLiteral("uses {$IF A} X, ");
  for (int I = 0; I < Branches; ++I) Chain += QStringLiteral("{$ELSEIF B} Y, ");
  Chain += QStringLiteral("{$IFEND};");
  Reader.LoadSource(Chain);
  EXPECT_EQ(VisitedTexts(Reader.IntfUses()->UsesList()).size(), 2 + 2 * Branches + 1);
}

TEST(UsesList, ElseListsAndVerbatimText) {
  TUsesList Root(nullptr);
  TUsesList* Block = Root.CreateSubList(QStringLiteral("{$IFDEF X}"));
  EXPECT_EQ(Block->Parent(), &Root);
  EXPECT_TRUE(Root.IsSubList(0));
  EXPECT_EQ(Root.SubList(0), Block);
  TUsesList* Else = Block->CreateElseList(QStringLiteral("{$ELSEIF Y}"));
  EXPECT_EQ(Else->Parent(), &Root);
  EXPECT_EQ(Block->CreateElseList(QStringLiteral("{$ELSE}")), Else);  // overwrites the text
  EXPECT_EQ(Else->DirectiveBegin(), QStringLiteral("{$ELSE}"));

  // Nothing to extend: the text becomes verbatim text of its own, the "*" entry stays.
  Root.ExtendLastUnitName(QStringLiteral(" {a}"));
  Root.AddUnitName(QStringLiteral("U"));
  Root.ExtendLastUnitName(QStringLiteral(" in 'u.pas'"));
  EXPECT_EQ(DumpList(&Root), QStringLiteral("[{$IFDEF X} | {$ELSE}], [{a}], U in 'u.pas'"));
  EXPECT_EQ(Root.SubList(2), nullptr);
  TUsesList Empty(nullptr);
  Empty.ExtendLastUnitName(QStringLiteral(" {b}"));
  EXPECT_EQ(DumpList(&Empty), QStringLiteral("[{b}]"));

  Root.Delete(2);
  EXPECT_EQ(Root.Count(), 2);
  Root.SetDirectiveEnd(QStringLiteral("{$ENDIF}"));
  Root.Clear();
  EXPECT_EQ(Root.Count(), 0);
  EXPECT_EQ(Root.ElseList(), nullptr);
  EXPECT_TRUE(Root.DirectiveEnd().isEmpty());
}

TEST(UsesInfo, ClearAndMoveLines) {
  TUsesInfo Info;
  EXPECT_FALSE(Info.Exists());
  Info.UsesList()->AddUnitName(QStringLiteral("A"));
  Info.SetBegOfUses(10);
  Info.SetEndOfUses(20);
  Info.SetPosition(5);
  Info.SetHasCompilerDirective(true);
  Info.MoveLines(-3);
  EXPECT_EQ(Info.BegOfUses(), 7);
  EXPECT_EQ(Info.EndOfUses(), 17);
  EXPECT_EQ(Info.Position(), 5);
  Info.Clear();
  EXPECT_FALSE(Info.Exists());
  EXPECT_EQ(Info.BegOfUses(), 0);
  EXPECT_EQ(Info.EndOfUses(), 0);
  EXPECT_FALSE(Info.HasCompilerDirective());
  EXPECT_EQ(Info.Position(), 5);  // where a new clause would go is kept
}

}  // namespace
}  // namespace kyx
