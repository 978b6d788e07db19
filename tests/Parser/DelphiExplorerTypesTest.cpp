// Type declarations of the Delphi grammar: class-like types with directives, heritage, helper
// targets, GUIDs and I/O meta data, generics, nested types, procedural types, forward and
// metaclass declarations, types kept as text and record variant parts.
#include "DelphiExplorerTestSupport.h"

#include <QRegularExpression>

using namespace kyx;
using namespace kyx::test;

namespace {

// Feeds short Delphi sources to the module explorer and compares the resulting items and messages
// with the text. A test builds its source, parses it, then fetches items by item class and name
// from the module tree or from a given parent. That tree reflects the latest parse, so tests that
// parse repeatedly fetch their items again each time, and a language mode has to be set before the
// parse it should affect. Many sources end with a plain extra type, which shows that the parser
// stopped at the right place. Item lines count from 0, while columns and the lines in message
// texts count from 1.
class DelphiExplorerTypesTest : public DelphiExplorerTest {
protected:
  TClassItem* ParseClass(const QString& Declarations, const QString& Name) {
    Parse(UnitWith(QStringLiteral("type\n") + Declarations));
    return Find<TClassItem>(Name);
  }
};

// TFoo appears twice on purpose: the forward declaration becomes a type kept as text and the full
// declaration a class item. The item class passed to the lookup therefore decides which of the two
// is found.
TEST_F(DelphiExplorerTypesTest, ForwardAndMetaclassDeclarations) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TFoo = class;\n"
                                "  IBar = Interface;\n"
                                "  TFooClass = class of TFoo;\n"
                                "  TFoo = class\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  auto types = All<TUnhandledTypeItem>(Module());
  // Three, not four: the full TFoo at the end is a class item and is not counted here. Asserting
  // the size also guards the indexing below, because a failed ASSERT leaves the test.
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0]->UnhandledTypeKind(), utkForwardDefinition);
  EXPECT_EQ(types[0]->TypeDef(), QStringLiteral("TFoo = class;"));
  EXPECT_EQ(types[0]->LineNr(), 3);
  EXPECT_EQ(types[0]->ItemStartPos(), 3);
  EXPECT_EQ(types[1]->TypeDef(), QStringLiteral("IBar = Interface;"));
  EXPECT_EQ(types[2]->UnhandledTypeKind(), utkMetaClass);
  EXPECT_EQ(types[2]->TypeDef(), QStringLiteral("TFooClass = class of TFoo;"));
  EXPECT_NE(Find<TClassItem>(QStringLiteral("TFoo")), nullptr);
}

// The same parentheses mean different things by class kind. For a class the first name is the
// ancestor and the rest are interfaces; for an interface or a helper the single name is the
// ancestor, and a helper's target comes from the part after "for".
TEST_F(DelphiExplorerTypesTest, HeritageByClassKind) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TFoo = class(TBase, IOne, ITwo)\n"
                                "  end;\n"
                                "  IFoo = interface(IBase)\n"
                                "  end;\n"
                                "  THelp = class helper (TBaseHelper) for TFoo\n"
                                "  end;\n"
                                "  TR = record helper for Integer\n"
                                "  end;\n"
                                "  TAH = record helper for TArray<Integer>\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  TClassItem* foo = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(foo->ClassKind(), clClass);
  EXPECT_EQ(foo->Ancestor(), QStringLiteral("TBase"));
  EXPECT_EQ(foo->Interfaces(), QStringLiteral("IOne, ITwo"));
  // True here because the class has a body closed by "end"; the short forms ending at a semicolon,
  // such as "EMine = class(Exception);" further down, expect false.
  EXPECT_TRUE(foo->Normalized());
  TClassItem* ifoo = Find<TClassItem>(QStringLiteral("IFoo"));
  ASSERT_NE(ifoo, nullptr);
  EXPECT_EQ(ifoo->ClassKind(), clInterface);
  EXPECT_EQ(ifoo->Ancestor(), QStringLiteral("IBase"));
  TClassItem* help = Find<TClassItem>(QStringLiteral("THelp"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->ClassKind(), clHelper);
  EXPECT_EQ(help->Ancestor(), QStringLiteral("TBaseHelper"));
  EXPECT_EQ(help->HelperTarget(), QStringLiteral("TFoo"));
  TClassItem* rec = Find<TClassItem>(QStringLiteral("TR"));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->ClassKind(), clRecordHelper);
  EXPECT_EQ(rec->HelperTarget(), QStringLiteral("Integer"));
  // The target is a whole type reference, so its generic arguments have to be kept and not cut off
  // at "<".
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TAH"))->HelperTarget(), QStringLiteral("TArray<Integer>"));
}

// Each case breaks a different heritage rule: a record or dispinterface with a parent list, an
// interface or old-style object with two parents, and a class helper using "of" where "for"
// belongs. The class item must still exist, flagged as badly formed, so that the rest of the unit
// is not lost.
TEST_F(DelphiExplorerTypesTest, HeritageErrorsMarkTheClassBadFormat) {
  struct TCase {
    const char* Decl;
    const char* Name;
  } cases[] = {
      {"TRec = record(IOne)\n  end;", "TRec"},
      {"TDisp = dispinterface(IBase)\n  end;", "TDisp"},
      {"IFoo = interface(IA, IB)\n  end;", "IFoo"},
      {"TObj = object(TA, TB)\n  end;", "TObj"},
      {"TH = class helper of TFoo\n  end;", "TH"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Decl);
    // TAfter is on its own line behind the faulty declaration; finding it below proves that the
    // parser recovered at the end of that class and did not swallow what follows.
    TClassItem* item = ParseClass(QStringLiteral("  ") + QString::fromLatin1(c.Decl) + QStringLiteral("\n  TAfter = Integer;"),
                                  QString::fromLatin1(c.Name));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->BadFormat());
    EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token")));
    // The declaration after it is still read.
    EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TAfter")), nullptr);
  }
}

// Brackets after an interface header are ambiguous. A quoted string or a bare constant name is
// taken as the GUID, while a name with arguments, as in "[SomeAttr(1)]", counts as an attribute
// and leaves the GUID empty.
TEST_F(DelphiExplorerTypesTest, InterfaceGuidOrAttribute) {
  TClassItem* i = ParseClass(QStringLiteral("  IFoo = interface(IBase) ['{00000000-0000-0000-0000-000000000000}']\n"
                                            "    procedure Run;\n  end;"),
                             QStringLiteral("IFoo"));
  ASSERT_NE(i, nullptr);
  // The GUID is stored as source text, so both the quotes and the braces belong to the expected
  // value.
  EXPECT_EQ(i->GUID(), QStringLiteral("'{00000000-0000-0000-0000-000000000000}'"));
  EXPECT_NE(Find<TMethodItem>(i, QStringLiteral("Run")), nullptr);
  EXPECT_EQ(AllMessages(), "");

  i = ParseClass(QStringLiteral("  IBar = interface\n    [SomeAttr(1)]\n    procedure Run;\n  end;"), QStringLiteral("IBar"));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->GUID(), QString());
  EXPECT_TRUE(i->ContainsAttributes());
  EXPECT_NE(Find<TMethodItem>(i, QStringLiteral("Run")), nullptr);
  // Limited to errors, unlike the check on the first interface, so messages of other kinds would
  // not fail the test here.
  EXPECT_EQ(AllMessages(smtError), "");

  i = ParseClass(QStringLiteral("  IConst = interface [SID_IConst]\n  end;"), QStringLiteral("IConst"));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->GUID(), QStringLiteral("SID_IConst"));
}

// The meta data comment belongs to the class but not to its header: the header still ends at the
// closing parenthesis. The stored text is the comment without its braces.
TEST_F(DelphiExplorerTypesTest, IOMetaDataCommentAfterTheHeritage) {
  TClassItem* c = ParseClass(QStringLiteral("  TFoo = class(TBase) {IOMETADATA some data}\n  end;"), QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->IOMetaData(), QStringLiteral("IOMETADATA some data"));
  EXPECT_EQ(c->HeaderEndLine(), 3);
  EXPECT_EQ(c->HeaderEndPos(), 21);  // the ")"
  // The marker is matched with its case: the lower-case spelling is an ordinary comment and leaves
  // the meta data empty.
  c = ParseClass(QStringLiteral("  TFoo = class(TBase) {iometadata x}\n  end;"), QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->IOMetaData(), QString());
}

// "abstract" and "sealed" stand between "class" and the heritage, so they must be consumed before
// the parentheses can be read as the ancestor list.
TEST_F(DelphiExplorerTypesTest, ClassDirectives) {
  TClassItem* c = ParseClass(QStringLiteral("  TFoo = class abstract(TBase)\n  end;"), QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Directive(cldAbstract));
  EXPECT_EQ(c->Ancestor(), QStringLiteral("TBase"));
  c = ParseClass(QStringLiteral("  TFoo = class sealed\n  end;"), QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Directive(cldSealed));
  EXPECT_FALSE(c->Directive(cldAbstract));

  // In Delphi 7 mode "abstract" is not a class directive. It is left unconsumed, so the "(TBase)"
  // behind it is not read as heritage either and the ancestor stays empty.
  SetMode(dlmDelphi7Win32);
  c = ParseClass(QStringLiteral("  TFoo = class abstract(TBase)\n  end;"), QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->Directive(cldAbstract));
  EXPECT_EQ(c->Ancestor(), QString());
}

TEST_F(DelphiExplorerTypesTest, HintDirectivesAfterTheEndOfAClass) {
  TClassItem* c = ParseClass(QStringLiteral("  TOld = class\n  end deprecated 'use TNew';\n  TNext = class\n  end;"),
                             QStringLiteral("TOld"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  EXPECT_TRUE(c->HintDirectives().Contains(hdDeprecated));
  // The deprecation text keeps its source quotes, as the GUID does.
  EXPECT_EQ(c->DeprecatedInfo(), QStringLiteral("'use TNew'"));
  EXPECT_EQ(c->EndLine(), 4);
  EXPECT_NE(Find<TClassItem>(QStringLiteral("TNext")), nullptr);
}

// Without a body, a hint directive follows the heritage directly and the semicolon after it closes
// the class. The cases cover each directive alone, two combined, a comment between the directive
// and its text, and a directive on the next line.
TEST_F(DelphiExplorerTypesTest, HintDirectivesOfAClassInShortForm) {
  // The expected values are the raw source text, quotes included; an empty string means that the
  // declaration has no deprecation text or no ancestor.
  struct TCase {
    const char* Declaration;
    THintDirectives Hints;
    const char* DeprecatedInfo;
    const char* Ancestor;
  };
  const TCase cases[] = {
      {"TOld = class(TBase) deprecated 'use TNew';", THintDirectives{hdDeprecated}, "'use TNew'", "TBase"},
      {"TOld = class(TBase) deprecated;", THintDirectives{hdDeprecated}, "", "TBase"},
      {"TOld = class(TBase) platform;", THintDirectives{hdPlatform}, "", "TBase"},
      {"TOld = class(TBase) library;", THintDirectives{hdLibrary}, "", "TBase"},
      {"TOld = class(TBase) experimental;", THintDirectives{hdExperimental}, "", "TBase"},
      {"TOld = class(TBase) platform deprecated 'gone'; // legacy", THintDirectives{hdPlatform, hdDeprecated},
       "'gone'", "TBase"},
      {"TOld = class deprecated {why} 'use TNew';", THintDirectives{hdDeprecated}, "'use TNew'", ""},
      {"EOld = class(Exception)\n    deprecated 'use ENew';", THintDirectives{hdDeprecated}, "'use ENew'", "Exception"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Declaration);
    const QString declaration = QString::fromUtf8(c.Declaration);
    Parse(UnitWith(QStringLiteral("type\n  ") + declaration + QStringLiteral("\n  TNext = class\n  end;")));
    // A comment inside a declaration is only remarked on.
    EXPECT_EQ(AllMessages(smtError), "");
    EXPECT_EQ(AllMessages(smtWarning), "");
    // The class name is cut from the declaration, so every case needs a name of exactly four
    // characters, such as TOld or EOld.
    auto* old = Find<TClassItem>(declaration.mid(0, 4));
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->Normalized());
    EXPECT_FALSE(old->BadFormat());
    EXPECT_EQ(old->HintDirectives(), c.Hints);
    EXPECT_EQ(old->DeprecatedInfo(), QString::fromUtf8(c.DeprecatedInfo));
    EXPECT_EQ(old->Ancestor(), QString::fromUtf8(c.Ancestor));
    EXPECT_EQ(old->ChildCount(), 0);
    const int lastLine = 3 + static_cast<int>(declaration.count(u'\n'));
    EXPECT_EQ(old->HeaderEndLine(), lastLine);
    EXPECT_EQ(old->EndLine(), lastLine);
    // The short form ended at its ";": the next class is a sibling, not a member.
    auto* next = Find<TClassItem>(QStringLiteral("TNext"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Parent(), Module());
    EXPECT_EQ(next->LineNr(), lastLine + 1);
  }
}

// Counterpart of the short form: the same words name a field when a colon or comma follows, so the
// parser has to look past the word, and past a comment behind it, before treating it as a
// directive. Here the class does have a body and no hint directive may be recorded.
TEST_F(DelphiExplorerTypesTest, AFieldNamedLikeAHintDirectiveOpensTheClassBody) {
  for (const char* body : {"platform: Integer;", "library, Other: Integer;", "deprecated {note} : string;"}) {
    SCOPED_TRACE(body);
    TClassItem* c = ParseClass(QStringLiteral("  TFoo = class(TBase) ") + QString::fromUtf8(body) +
                                   QStringLiteral("\n  end;"),
                               QStringLiteral("TFoo"));
    ASSERT_NE(c, nullptr);
    // A comment inside a declaration is only remarked on.
    EXPECT_EQ(AllMessages(smtError), "");
    EXPECT_EQ(AllMessages(smtWarning), "");
    EXPECT_TRUE(c->Normalized());
    EXPECT_EQ(c->HintDirectives(), THintDirectives());
    // One child even for "library, Other: Integer;": names declared together share a single field
    // item.
    ASSERT_EQ(c->ChildCount(), 1);
    auto* field = dynamic_cast<TFieldItem*>(c->Children(0));
    ASSERT_NE(field, nullptr);
    // The expected name is everything before the first colon or opening brace, with the spaces in
    // front of it dropped: "library, Other: Integer;" gives "library, Other", and "deprecated
    // {note} : string;" gives "deprecated".
    EXPECT_EQ(field->Name(), QString::fromUtf8(body).section(QRegularExpression(QStringLiteral("\\s*[:{]")), 0, 0));
    EXPECT_EQ(c->EndLine(), 4);
  }
}

// "packed" leads to different results by what follows it: a record item with the packed flag set,
// an array kept as text with the word included, or an error when an interface follows.
TEST_F(DelphiExplorerTypesTest, PackedTypes) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TRec = packed record\n    A: Byte;\n  end;\n"
                                "  TArr = packed array[0..3] of Byte;\n"
                                "  IPack = packed interface\n  end;")));
  TClassItem* rec = Find<TClassItem>(QStringLiteral("TRec"));
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->IsPacked());
  EXPECT_EQ(rec->ClassKind(), clRecord);
  EXPECT_NE(Find<TFieldItem>(rec, QStringLiteral("A")), nullptr);
  TUnhandledTypeItem* arr = Find<TUnhandledTypeItem>(QStringLiteral("TArr"));
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->TypeDef(), QStringLiteral("TArr = packed array[0..3] of Byte;"));
  // "packed" on an interface is reported; the interface is still read.
  EXPECT_EQ(AllMessages(smtError), "Unexpected token \"packed\" in line 8 col 18");
  EXPECT_NE(Find<TClassItem>(QStringLiteral("IPack")), nullptr);
}

// An array type written directly in a variable declaration has no name of its own, so it must not
// add a type item to the module, even though "packed array" is kept as one in a type section.
TEST_F(DelphiExplorerTypesTest, PackedArrayOfAVariableIsNoType) {
  Parse(QStringLiteral("program P;\nvar\n  Buf: packed array[0..3] of Byte;\nbegin\nend."));
  EXPECT_EQ(All<TUnhandledTypeItem>(Module()).size(), 0u);
  EXPECT_EQ(AllMessages(), "");
}

// The item name includes the parameter list as written, constraints too, so lookups have to use
// the full spelling.
TEST_F(DelphiExplorerTypesTest, GenericTypesCarryTheirParameters) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TList<T> = class\n  end;\n"
                                "  TPair<K, V: class> = record\n  end;\n"
                                "  TFunc<T> = reference to function(const A: T): Boolean;\n"
                                "  TAlias<T> = array of T;")));
  EXPECT_EQ(AllMessages(), "");
  TClassItem* list = Find<TClassItem>(QStringLiteral("TList<T>"));
  ASSERT_NE(list, nullptr);
  // The reference name drops parameter names and constraints and keeps just the commas, which
  // preserves the parameter count: "TList<T>" becomes "TList<>" and "TPair<K, V: class>" becomes
  // "TPair<,>".
  EXPECT_EQ(list->RefTypeName(), QStringLiteral("TList<>"));
  EXPECT_EQ(list->ItemStartPos(), 3);
  TClassItem* pair = Find<TClassItem>(QStringLiteral("TPair<K, V: class>"));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->RefTypeName(), QStringLiteral("TPair<,>"));
  TDelegateItem* func = Find<TDelegateItem>(QStringLiteral("TFunc<T>"));
  ASSERT_NE(func, nullptr);
  EXPECT_EQ(func->DelegateKind(), ckMethodReference);
  EXPECT_EQ(func->Parameters(), QStringLiteral("const A: T"));
  EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TAlias<T>")), nullptr);
}

TEST_F(DelphiExplorerTypesTest, GenericsBeforeDelphi2009AreBadFormat) {
  // The mode must be set before parsing, since it decides whether "<" after a type name is
  // accepted. In this mode it is an unexpected token and no class item carries the generic name.
  SetMode(dlmDelphi10Win32);
  Parse(UnitWith(QStringLiteral("type\n  TList<T> = class\n  end;\n  TAfter = Integer;")));
  EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token \"<\"")));
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TList<T>")), nullptr);
}

// Two ways of losing track of nesting are covered: the "end" of TInner must not close TOuter, and
// EMine, which has no "end" at all, must not take TLast in as a member.
TEST_F(DelphiExplorerTypesTest, NestedTypesAndClassesWithoutBody) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TOuter = class\n"
                                "  public type\n"
                                "    TInner = class(TObject)\n"
                                "      procedure InnerRun;\n"
                                "    end;\n"
                                "    TKind = (kA, kB);\n"
                                "  public\n"
                                "    procedure OuterRun;\n"
                                "  end;\n"
                                "  EMine = class(Exception);\n"
                                "  TLast = class\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  TClassItem* outer = Find<TClassItem>(QStringLiteral("TOuter"));
  ASSERT_NE(outer, nullptr);
  TClassItem* inner = Find<TClassItem>(outer, QStringLiteral("TInner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Parent(), outer);
  EXPECT_NE(Find<TMethodItem>(inner, QStringLiteral("InnerRun")), nullptr);
  EXPECT_EQ(Find<TUnhandledTypeItem>(outer, QStringLiteral("TKind"))->Parent(), outer);
  TMethodItem* run = Find<TMethodItem>(QStringLiteral("OuterRun"));
  ASSERT_NE(run, nullptr);
  // OuterRun comes after the nested type section, so this parent shows that the "public" line led
  // back to the members of TOuter.
  EXPECT_EQ(run->Parent(), outer);
  EXPECT_EQ(run->Visibility(), scPublic);
  TClassItem* e = Find<TClassItem>(QStringLiteral("EMine"));
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->Normalized());
  EXPECT_EQ(e->Parent(), Module());
  TClassItem* last = Find<TClassItem>(QStringLiteral("TLast"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Parent(), e->Parent());
}

// The spelling decides the kind: "of object" gives a delegate, "reference to" a method reference,
// and neither of them a plain function pointer.
TEST_F(DelphiExplorerTypesTest, ProceduralTypes) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TProc = procedure(A: Integer) of object;\n"
                                "  TFuncPtr = function(const S: string): Boolean; stdcall;\n"
                                "  TRef = reference to function: Integer;\n"
                                "  TPlain = procedure;\n"
                                "  TNext = Integer;")));
  EXPECT_EQ(AllMessages(), "");
  TDelegateItem* proc = Find<TDelegateItem>(QStringLiteral("TProc"));
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->DelegateKind(), ckDelegate);
  EXPECT_EQ(proc->MethodKind(), mkProcedure);
  EXPECT_EQ(proc->Parameters(), QStringLiteral("A: Integer"));
  EXPECT_EQ(proc->LineNr(), 3);
  EXPECT_EQ(proc->ItemStartPos(), 3);
  TDelegateItem* ptr = Find<TDelegateItem>(QStringLiteral("TFuncPtr"));
  ASSERT_NE(ptr, nullptr);
  EXPECT_EQ(ptr->DelegateKind(), ckFunctionPointer);
  EXPECT_EQ(ptr->DataName(), QStringLiteral("Boolean"));
  // The calling convention follows a semicolon, so that first semicolon must not end the type
  // declaration.
  EXPECT_EQ(ptr->CallConvention(), ccStdCall);
  TDelegateItem* ref = Find<TDelegateItem>(QStringLiteral("TRef"));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->DelegateKind(), ckMethodReference);
  EXPECT_EQ(ref->MethodKind(), mkFunction);
  EXPECT_EQ(ref->DataName(), QStringLiteral("Integer"));
  EXPECT_EQ(Find<TDelegateItem>(QStringLiteral("TPlain"))->DelegateKind(), ckFunctionPointer);
  EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TNext")), nullptr);
  // The type was declared as TProc; the delegate list has to find it by the lower-case spelling.
  EXPECT_TRUE(Explorer->Delegates().Contains(QStringLiteral("tproc")));
}

TEST_F(DelphiExplorerTypesTest, ProceduralTypeErrors) {
  Parse(UnitWith(QStringLiteral("type\n  TP = procedure; cdecl; stdcall;\n  TF = function;\n  TNext = Integer;")));
  TDelegateItem* p = Find<TDelegateItem>(QStringLiteral("TP"));
  ASSERT_NE(p, nullptr);
  // With two conventions given, the later one wins and the repetition draws a warning rather than
  // an error. Column 26 in the warning is where "stdcall" starts.
  EXPECT_EQ(p->CallConvention(), ccStdCall);
  EXPECT_EQ(AllMessages(smtWarning), "Calling convention redefined in line 4 col 26");
  // A function type needs a result type: no item, an error, and the next type is read.
  EXPECT_EQ(Find<TDelegateItem>(QStringLiteral("TF")), nullptr);
  EXPECT_EQ(Messages(smtError).size(), 1);
  EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TNext")), nullptr);
}

// Hint directives mix with calling conventions in either order, and the semicolon before a hint is
// optional: "Integer platform; stdcall;" must yield both the hint and the convention.
TEST_F(DelphiExplorerTypesTest, ProceduralTypesWithHintDirectives) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TOld = procedure(S: PChar); cdecl; deprecated 'use TNew';\n"
                                "  TPlat = function: Integer platform; stdcall;\n"
                                "  TNext = Integer;")));
  EXPECT_EQ(AllMessages(), "");
  TDelegateItem* old = Find<TDelegateItem>(QStringLiteral("TOld"));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->CallConvention(), ccCDecl);
  EXPECT_TRUE(old->HintDirectives().Contains(hdDeprecated));
  EXPECT_EQ(old->DeprecatedInfo(), QStringLiteral("'use TNew'"));
  TDelegateItem* plat = Find<TDelegateItem>(QStringLiteral("TPlat"));
  ASSERT_NE(plat, nullptr);
  EXPECT_TRUE(plat->HintDirectives().Contains(hdPlatform));
  EXPECT_EQ(plat->CallConvention(), ccStdCall);
  EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TNext")), nullptr);
}

// "reference" is not reserved: without a "to" behind it, it is an ordinary type name, alone or as
// a qualifier, and the declaration is kept as text.
TEST_F(DelphiExplorerTypesTest, ReferenceAsAnOrdinaryTypeName) {
  Parse(UnitWith(QStringLiteral("type\n  TX = reference;\n  TY = reference.Sub;")));
  EXPECT_EQ(Find<TUnhandledTypeItem>(QStringLiteral("TX"))->TypeDef(), QStringLiteral("TX = reference;"));
  EXPECT_EQ(Find<TUnhandledTypeItem>(QStringLiteral("TY"))->TypeDef(), QStringLiteral("TY = reference.Sub;"));
}

// These declarations get no structured item, just their text up to the closing semicolon. Line
// breaks and indentation collapse into one space, so "of\n    Integer" is stored as "of Integer".
// The semicolons inside the inline record of TRecs must not end the declaration early.
TEST_F(DelphiExplorerTypesTest, TypesKeptAsText) {
  struct TCase {
    const char* Decl;
    const char* Def;
  } cases[] = {
      {"TColors = (Red, Green);", "TColors = (Red, Green);"},
      {"TS = set of TColors;", "TS = set of TColors;"},
      {"TA = array[0..9] of\n    Integer;", "TA = array[0..9] of Integer;"},
      {"TRange = 1..10;", "TRange = 1..10;"},
      {"TNeg = -5..5;", "TNeg = -5..5;"},
      {"PInt = ^Integer;", "PInt = ^Integer;"},
      {"TStr = string[20];", "TStr = string[20];"},
      {"TChars = 'a'..'z';", "TChars = 'a'..'z';"},
      {"TF = file of Byte;", "TF = file of Byte;"},
      {"TMy = type Integer;", "TMy = type Integer;"},
      {"TL = TList<Integer>;", "TL = TList<Integer>;"},
      {"TRecs = array of record A: Integer; end;", "TRecs = array of record A: Integer; end;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Decl);
    Parse(UnitWith(QStringLiteral("type\n  ") + QString::fromLatin1(c.Decl)));
    auto types = All<TUnhandledTypeItem>(Module());
    // Exactly one item per case also shows that the type parsed in the previous round is gone.
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0]->UnhandledTypeKind(), utkUnknown);
    EXPECT_EQ(types[0]->TypeDef(), QString::fromLatin1(c.Def));
    EXPECT_EQ(AllMessages(), "");
  }
}

// The bad spot differs by case: a missing "=", a missing type, a reserved word as the type, and
// one as the element type of an array. The message has to quote that very token, and TGood must
// still be read afterwards.
TEST_F(DelphiExplorerTypesTest, MalformedTypesAreReportedAndSkipped) {
  struct TCase {
    const char* Decl;
    const char* Token;
  } cases[] = {
      {"TBad Integer;", "Integer"},
      {"TBad = ;", ";"},
      {"TBad = begin;", "begin"},
      // A procedural element type ("array of procedure;") is valid; another main word is not.
      {"TBad = array of begin;", "begin"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Decl);
    Parse(UnitWith(QStringLiteral("type\n  ") + QString::fromLatin1(c.Decl) + QStringLiteral("\n  TGood = class\n  end;")));
    // The message list is streamed into the assertion so that a failure shows what was reported
    // instead.
    EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token \"%1\"").arg(QString::fromLatin1(c.Token))))
        << Messages().join(u'|').toStdString();
    EXPECT_NE(Find<TClassItem>(QStringLiteral("TGood")), nullptr);
  }
}

// The variant part is not split up by branch. It becomes a single section whose name is its whole
// text with whitespace collapsed, while fields in front of it, such as Tag, remain ordinary field
// items.
TEST_F(DelphiExplorerTypesTest, RecordVariantPart) {
  TClassItem* rec = ParseClass(QStringLiteral("  TRec = record\n"
                                              "    Tag: Integer;\n"
                                              "    case Kind: Integer of\n"
                                              "      0: (A: Integer);\n"
                                              "      1: (B: record X: Byte; end);\n"
                                              "  end;\n"
                                              "  TAfter = class\n"
                                              "  end;"),
                               QStringLiteral("TRec"));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(AllMessages(), "");
  auto sections = All<TRecordVariantSection>(rec);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0]->Name(), QStringLiteral("case Kind: Integer of 0: (A: Integer); 1: (B: record X: Byte; end);"));
  EXPECT_TRUE(rec->IsVariantRecord());
  EXPECT_NE(Find<TFieldItem>(rec, QStringLiteral("Tag")), nullptr);
  EXPECT_EQ(rec->EndLine(), 8);
  TClassItem* after = Find<TClassItem>(QStringLiteral("TAfter"));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Parent(), rec->Parent());

  // Fields of procedural types inside the variant part.
  rec = ParseClass(QStringLiteral("  TSig = record\n"
                                  "    case Integer of\n"
                                  "      0: (Handler: procedure(Sig: Integer); cdecl;\n"
                                  "          Flags: Integer);\n"
                                  "      1: (Method: procedure of object);\n"
                                  "  end;"),
                   QStringLiteral("TSig"));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(AllMessages(), "");
  ASSERT_EQ(All<TRecordVariantSection>(rec).size(), 1u);
  EXPECT_FALSE(All<TRecordVariantSection>(rec)[0]->BadFormat());
}

}  // namespace
