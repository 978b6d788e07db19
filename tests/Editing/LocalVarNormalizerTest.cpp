// The local variable normaliser: split, combined, sorted and aligned var sections, comments kept
// with their variables, sections with compiler directives, and the sorted place of a new local.
#include "Editing/JarnexTestSupport.h"
#include "Editing/LocalVarNormalizers.h"
#include "Editing/ModuleEditors.h"
#include "Engine/SortingOpts.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace local_var_normalizer {

const QString NormalizerLocals = QStringLiteral("extract/locals.pas");

class LocalVarNormalizerTest : public JarnexMemberEditorTest {
protected:
  // Sets the sorting options of a case (reset before each test by ResetEditingOptions).
  static void NormalizerModes(TLocalVarNormalizeMode Mode, TLocalVarSortMode Sort, bool Align = false) {
    SortingOptions(lanPascal)->SetVarNormalizeMode(Mode);
    SortingOptions(lanPascal)->SetVarSortMode(Sort);
    SortingOptions(lanPascal)->SetAlignVarsInColumns(Align);
  }
  // Normalises the routine whose heading holds Heading.
  static void NormalizeRoutine(TTextModuleLink& L, const QString& Heading) {
    PutCursor(L, Heading);
    Jarnex(L).NormalizeLocalVarsAtCursor();
  }
};

TEST_F(LocalVarNormalizerTest, SectionsTakeTheNormalFormOfTheOptions) {
  struct TCase {
    const char* Name;
    const char* Routine;
    TLocalVarNormalizeMode Mode;
    TLocalVarSortMode Sort;
    bool Align;
  };
  const TCase cases[] = {
      // "A, B: Integer;" becomes two lines.
      {"split", "procedure Split;", vnmSplitVars, vsmUnsorted, false},
      // B: Integer; S: string; A: Integer; gives "A, B: Integer;" and "S: string;".
      {"combine", "procedure Combine;", vnmCombineVars, vsmVarName, false},
      // Names of lengths 5 and 1 get their colons in one column.
      {"align", "procedure Align;", vnmSplitVars, vsmUnsorted, true},
      // Sorted by type: string after Integer.
      {"bytype", "procedure Combine;", vnmSplitVars, vsmTypeName, false},
      // Comments above a variable and behind its code stay with it; a split declaration keeps
      // its comment on its first name.
      {"comments", "procedure Commented;", vnmSplitVars, vsmVarName, false},
      // Combined variables bring their comments to the combined line, in order.
      {"comments_combined", "procedure Commented;", vnmCombineVars, vsmVarName, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(c.Name);
    golden.Command = [&c](TTextModuleLink& L) {
      NormalizerModes(c.Mode, c.Sort, c.Align);
      NormalizeRoutine(L, QString::fromUtf8(c.Routine));
    };
    EXPECT_TRUE(RunGolden(NormalizerLocals, golden));
  }
}

TEST_F(LocalVarNormalizerTest, BothModesAtTheirFirstValuesChangeNothing) {
  TTextModuleLink& link = Link(NormalizerLocals);
  const QStringList before = link.Buffer()->ToStringList();
  NormalizerModes(vnmUnchangedVars, vsmUnsorted, true);
  EXPECT_FALSE(TLocalVarNormalizer::IsActive());
  NormalizeRoutine(link, QStringLiteral("procedure Split;"));
  Answerer().Answer(QStringLiteral("Normalize local vars in entire unit?"), mrOk);
  Jarnex(link).NormalizeLocalVarsInModule();
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  EXPECT_EQ(Answerer().Messages().size(), 1) << "no question about the directives either";
}

TEST_F(LocalVarNormalizerTest, ASectionWithDirectivesAnsweredNoStaysAndTheQuestionShowsTheNewSection) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("unchanged");
  golden.Script = [](TScriptedAnswerer& A) { A.Answer(QStringLiteral("var section contains compiler defines"), mrNo); };
  golden.Command = [](TTextModuleLink& L) {
    NormalizerModes(vnmSplitVars, vsmVarName);
    NormalizeRoutine(L, QStringLiteral("procedure Defines;"));
  };
  golden.Verify = [this](TTextModuleLink&) {
    ASSERT_EQ(Answerer().Messages().size(), 1);
    EXPECT_EQ(Answerer().Messages()[0],
              QStringLiteral("Question: var section contains compiler defines.\rNormalize section and erase defines?"
                             "\r\rvar\r\n  A: Integer;"))
        << "the variable of the inactive branch is not part of the new section";
  };
  // The fixture itself is the expected text.
  TTextModuleLink& link = Link(NormalizerLocals);
  const QStringList before = link.Buffer()->ToStringList();
  golden.Script(Answerer());
  golden.Command(link);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  golden.Verify(link);
}

TEST_F(LocalVarNormalizerTest, DirectivesAnsweredYesAreErasedAndCancelStopsTheUnit) {
  TGoldenCase yes;
  yes.Name = QStringLiteral("defines");
  yes.Script = [](TScriptedAnswerer& A) { A.Answer(QStringLiteral("compiler defines"), mrYes); };
  yes.Command = [](TTextModuleLink& L) {
    NormalizerModes(vnmSplitVars, vsmVarName);
    NormalizeRoutine(L, QStringLiteral("procedure Defines;"));
  };
  EXPECT_TRUE(RunGolden(NormalizerLocals, yes));

  // Over the whole unit the routines after Defines were already normalised (the last one
  // first) when Cancel stops the operation: the batch is rolled back, the unit is as it was.
  TGoldenCase cancel;
  cancel.Name = QStringLiteral("cancel");
  cancel.Script = [](TScriptedAnswerer& A) {
    A.Answer(QStringLiteral("Normalize local vars in entire unit?"), mrOk);
    A.Answer(QStringLiteral("compiler defines"), mrCancel);
  };
  cancel.Command = [](TTextModuleLink& L) {
    NormalizerModes(vnmSplitVars, vsmVarName);
    // The silent abort; what the batch wrote before it is undone.
    EXPECT_THROW(Jarnex(L).NormalizeLocalVarsInModule(), EAbort);
  };
  EXPECT_TRUE(RunGolden(NormalizerLocals, cancel));
}

TEST_F(LocalVarNormalizerTest, TheWholeUnitIsNormalisedAfterItsQuestion) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("module");
  golden.Script = [](TScriptedAnswerer& A) {
    A.Answer(QStringLiteral("Normalize local vars in entire unit?"), mrOk);
    A.Answer(QStringLiteral("compiler defines"), mrNo);
  };
  golden.Command = [](TTextModuleLink& L) {
    NormalizerModes(vnmCombineVars, vsmVarName, true);
    Jarnex(L).NormalizeLocalVarsInModule();
  };
  EXPECT_TRUE(RunGolden(NormalizerLocals, golden));

  // Cancel on the unit question changes nothing.
  TTextModuleLink& link = Link(NormalizerLocals);
  const QStringList before = link.Buffer()->ToStringList();
  Answerer().Answer(QStringLiteral("Normalize local vars in entire unit?"), mrCancel);
  Jarnex(link).NormalizeLocalVarsInModule();
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

TEST_F(LocalVarNormalizerTest, ASectionSharingItsLinesWithOtherCodeIsLeftAlone) {
  // Rewriting these lines would take the heading or the "begin" with them.
  const QStringList lines{QStringLiteral("unit OneLine;"), QStringLiteral("interface"), QStringLiteral("implementation"),
                          QStringLiteral("procedure Heading; var B, A: Integer;"), QStringLiteral("begin"),
                          QStringLiteral("  A := B;"), QStringLiteral("end;"), QStringLiteral("procedure Body;"),
                          QStringLiteral("var"), QStringLiteral("  B, A: Integer; begin"), QStringLiteral("  A := B;"),
                          QStringLiteral("end;"), QStringLiteral("end.")};
  TTextModuleLink& link = LinkText(lines);
  NormalizerModes(vnmSplitVars, vsmVarName);
  for (const char* routine : {"procedure Heading;", "procedure Body;"}) {
    PutCursor(link, QString::fromUtf8(routine));
    Jarnex(link).NormalizeLocalVarsAtCursor();
  }
  EXPECT_EQ(link.Buffer()->ToStringList(), lines);
}

TEST_F(LocalVarNormalizerTest, DeclarationsTheModelCannotRebuildKeepTheirSectionAsItStands) {
  // An initial value, a variable placed over another, attributes, a comment between name and
  // colon: rebuilding from name and type would lose them or change the meaning. The last section is rebuilt, its types whole.
  const QStringList unit{
      QStringLiteral("unit Probe;"), QStringLiteral("interface"), QStringLiteral("implementation"),
      QStringLiteral("procedure P1;"), QStringLiteral("var"), QStringLiteral("  Z: Integer = 5;"),
      QStringLiteral("  Q: Pointer;"), QStringLiteral("begin"), QStringLiteral("end;"),
      QStringLiteral("procedure P2;"), QStringLiteral("var"), QStringLiteral("  Q: Pointer;"),
      QStringLiteral("  P: Pointer absolute Q;"), QStringLiteral("begin"), QStringLiteral("end;"),
      QStringLiteral("procedure P6;"), QStringLiteral("var"), QStringLiteral("  Y: {inline} Integer;"),
      QStringLiteral("  X: Integer;"), QStringLiteral("begin"), QStringLiteral("end;"),
      QStringLiteral("procedure P7;"), QStringLiteral("var"), QStringLiteral("  Y {note}: Integer;"),
      QStringLiteral("  X: Integer;"), QStringLiteral("begin"), QStringLiteral("end;"),
      QStringLiteral("procedure P3;"), QStringLiteral("var"), QStringLiteral("  [Weak] W: TObject;"),
      QStringLiteral("  V: Integer;"), QStringLiteral("begin"), QStringLiteral("end;"),
      QStringLiteral("procedure P4;"), QStringLiteral("var"), QStringLiteral("  [Weak]"),
      QStringLiteral("  W: TObject;"), QStringLiteral("  V: Integer;"), QStringLiteral("begin"),
      QStringLiteral("end;"), QStringLiteral("procedure P5;"), QStringLiteral("var"), QStringLiteral("  R: record"),
      QStringLiteral("    A, B: Integer;"), QStringLiteral("  end;"), QStringLiteral("  H, G: TProc<Integer, string>;"),
      QStringLiteral("begin"), QStringLiteral("end;"), QStringLiteral("end.")};
  TTextModuleLink& link = LinkText(unit);
  NormalizerModes(vnmSplitVars, vsmVarName);
  Answerer().Answer(QStringLiteral("Normalize local vars in entire unit?"), mrOk);
  Jarnex(link).NormalizeLocalVarsInModule();
  QStringList expected = unit.mid(0, 41);
  // The comment inside a declaration is part of its type: it moves with it.
  expected[17] = QStringLiteral("  X: Integer;");
  expected[18] = QStringLiteral("  Y: {inline} Integer;");
  expected << QStringLiteral("var") << QStringLiteral("  G: TProc<Integer, string>;")
           << QStringLiteral("  H: TProc<Integer, string>;") << QStringLiteral("  R: record A, B: Integer; end;")
           << QStringLiteral("begin") << QStringLiteral("end;") << QStringLiteral("end.");
  EXPECT_EQ(link.Buffer()->ToStringList(), expected);
}

TEST_F(LocalVarNormalizerTest, NothingSelectedRaises) {
  TTextModuleLink& link = Link(NormalizerLocals);
  TList none;
  try {
    Jarnex(link).NormalizeLocalVars(&none);
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("No methods selected to normalize local vars"));
  }
}

TEST_F(LocalVarNormalizerTest, ANewLocalGoesToItsSortedPlace) {
  struct TCase {
    const char* Name;
    TLocalVarSortMode Sort;
  };
  // By name C goes between A and D; unsorted it goes last, as the Pascal editor places it.
  for (const TCase& c : {TCase{"sorted", vsmVarName}, TCase{"unsorted", vsmUnsorted}}) {
    SCOPED_TRACE(c.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(c.Name);
    golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
    golden.Script = [](TScriptedAnswerer&) {
      TEditorScripts::AddLocalVar([](TLocalVarData& Data) {
        Data.Name = QStringLiteral("C");
        Data.DataName = QStringLiteral("Integer");
        return true;
      });
    };
    golden.Command = [&c](TTextModuleLink& L) {
      SortingOptions(lanPascal)->SetVarSortMode(c.Sort);
      PutCursor(L, QStringLiteral("C := A + D;"));
      Jarnex(L).AddLocalVar();
    };
    EXPECT_TRUE(RunGolden(NormalizerLocals, golden));
  }
}

TEST_F(LocalVarNormalizerTest, CombiningKeepsEveryPrologAndCommentInOrder) {
  std::vector<TLocalVarNormalizer::TNormalVar> vars(3);
  vars[0] = {QStringLiteral("Z"), QStringLiteral("Integer"), {QStringLiteral("// z")}, {QStringLiteral("// zz")}, {}};
  vars[1] = {QStringLiteral("S"), QStringLiteral("string"), {}, {}, {}};
  vars[2] = {QStringLiteral("a"), QStringLiteral("integer"), {QStringLiteral("// a")}, {QStringLiteral("{ aa }")}, {}};
  TLocalVarNormalizer::CombineVars(vars);
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[0].Name, QStringLiteral("a, Z")) << "names in text order without case";
  EXPECT_EQ(TLocalVarNormalizer::BuildVarSection(vars, true, QString()),
            (QStringList{QStringLiteral("var"), QStringLiteral("// z"), QStringLiteral("// a"),
                         QStringLiteral("a, Z: Integer; // zz { aa }"), QStringLiteral("S   : string;")}));
}

}  // namespace local_var_normalizer
}  // namespace kyx::test
