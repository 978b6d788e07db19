// The Pascal parser core's building blocks (class heads, module sections, tag comments,
// routine headers, method declarations and implementations, constant expressions, type lists,
// property accessors, asm blocks and the token-level helpers), driven by a small grammar that
// calls them the way the Delphi grammar does.
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Parser/CustomPascalExplorers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace kyx::test {

namespace blockgrammar {

// Words that end the string expression of "external".
constexpr TReservedWords ExternalEnd{
    rwBegin, rwAsm, rwImplementation, rwVar, rwConst, rwResourceString, rwType, rwLabel,
    rwThreadVar, rwConstructor, rwDestructor, rwProcedure, rwFunction, rwOperator, rwDelayed};
// Words that end a property's constant expressions and type lists.
constexpr TReservedWords MemberStart{
    rwEnd, rwClass, rwInterface, rwConstructor, rwDestructor, rwProcedure, rwFunction, rwOperator,
    rwProperty, rwPrivate, rwProtected, rwPublic, rwPublished, rwAutomated, rwStrict};
// The member words plus the property specifier words. In "index 3 + 1 default 0" the expression
// has to end at "default"; with MemberStart alone that word would not end it.
const TReservedWords PropertyExprEnd =
    MemberStart + TReservedWords{rwRead, rwWrite, rwAdd, rwRemove, rwIndex, rwImplements,
                                 rwStored, rwDefault, rwNodefault, rwReadOnly, rwWriteOnly, rwDispID};

// A small grammar over the core: module sections, type sections with class, record, object
// and interface bodies (generic names included), routines through the core's readers with
// the common directives, properties with accessors and constant expressions, attributes in
// classes, block keywords and asm blocks. Plain identifiers named in Probes run the probe,
// so that a test can call one reader at a chosen place of a text.
class TBlockGrammarExplorer : public TCustomPascalModuleExplorer {
public:
  // The constructor is protected, so make_unique cannot reach it: the object is created with new
  // here and handed at once to CreateExplorer as a unique_ptr.
  static std::unique_ptr<TBlockGrammarExplorer> Create() {
    return CreateExplorer(std::unique_ptr<TBlockGrammarExplorer>(new TBlockGrammarExplorer()));
  }
  const char* ClassName() const override { return "TBlockGrammarExplorer"; }

  // The word is compared in lower case, so "UNIT" and "Unit" both give mtUnit. For any other word
  // MT stays as the caller passed it, and only the false result tells that nothing was converted.
  bool ConvertModuleType(const QString& Token, TModuleType& MT) override {
    const QString word = Token.toLower();
    if (word == QLatin1String("unit"))
      MT = mtUnit;
    else if (word == QLatin1String("program"))
      MT = mtProgram;
    else if (word == QLatin1String("library"))
      MT = mtLibrary;
    else
      return false;
    return true;
  }

  // Reads the text to its end, one Step for each token that starts something. The error count and
  // the property values start afresh with each run, while Probes is kept, so a test installs its
  // probes before it parses and may parse again with the same ones.
  void InternalRefresh(bool& Aborted) override {
    Aborted = false;
    CaughtErrors = 0;
    PropertyValues.clear();
    for (;;) {
      const TTokenKind kind = Next();
      if (kind == tkNone) return;
      const TPreprocessedPascalTokenizer* tok = Tokenizer();
      // Taken before the step, so that the check at the end of the loop can tell a token handed
      // back at the very same place from a later token with the same text. The former would keep
      // the loop from advancing.
      const auto before = std::make_tuple(tok->LineNr(), tok->CurPos(), tok->TokenStartPos());
      try {
        Step(kind);
      } catch (const ETokenError&) {
        // Swallowed as the Delphi grammar does: the token that ended the declaration is read
        // again when it may start the next one.
        ++CaughtErrors;
        // Cleared first, so that a flag set before the throw does not survive and
        // CheckReusableToken alone decides about the token that caused the error. After "procedure
        // Run; virtual;" in an interface section this is what lets "implementation" still be seen.
        FReuseToken = false;
        CheckReusableToken();
      }
      // A step that handed back the token it started on would read it for ever.
      if (FReuseToken && before == std::make_tuple(tok->LineNr(), tok->CurPos(), tok->TokenStartPos()))
        FReuseToken = false;
    }
  }
  // Takes no notice of the routine or of IncludeBody: local code goes through the same loop as a
  // whole module.
  void InternalRefreshLocalCode(TProcItem* /*P*/, bool /*IncludeBody*/, bool& Aborted) override {
    InternalRefresh(Aborted);
  }

  // The directives the Delphi grammar reads behind a routine header.
  void ReadProcHeader(TProcItem* Proc, TMethodKind MK, const QString& Name, QPoint StartPos) override {
    // The inherited reader takes the parameters and the result type. The loop below then starts on
    // whatever token that reader stopped at, so it must look at the current token before it reads
    // another.
    TCustomPascalModuleExplorer::ReadProcHeader(Proc, MK, Name, StartPos);
    TPreprocessedPascalTokenizer* tok = Tokenizer();
    for (;;) {
      // Semicolons between directives are passed over, the one behind the header too, so the
      // search runs into the next declaration. For a routine without directives the first word
      // behind the ";" becomes the current token, and Routine offers it for reuse.
      if (CurIs(u";")) {
        ReadToken();
        continue;
      }
      TReservedWord rw;
      // Anything but a reserved word ends the directives and stays the current token, unread by
      // this loop.
      if (tok->TokenKind() != tkIdent || !InternalIsReservedWord(rw)) return;
      switch (rw) {
        // ReadStrConstExpr already stops on the token behind the expression, hence "continue"
        // without another ReadToken. In "external 'kernel32.dll' name 'Beep' delayed" it stops on
        // "delayed", which the next round records as pdDelayed; one more read would lose it.
        case rwExternal:
          Proc->SetDirective(pdExternal, true);
          Proc->SetExternalSpec(ReadStrConstExpr(ExternalEnd));
          continue;
        case rwForward: Proc->SetDirective(pdForward, true); break;
        case rwOverload: Proc->SetDirective(pdOverload, true); break;
        case rwInline: Proc->SetDirective(pdInline, true); break;
        case rwDelayed: Proc->SetDirective(pdDelayed, true); break;
        case rwVirtual: Proc->SetDirective(pdVirtual, true); break;
        case rwDynamic: Proc->SetDirective(pdDynamic, true); break;
        case rwAbstract: Proc->SetDirective(pdAbstract, true); break;
        case rwOverride: Proc->SetDirective(pdOverride, true); break;
        case rwStatic: Proc->SetDirective(pdStatic, true); break;
        case rwReintroduce: Proc->SetDirective(pdReintroduce, true); break;
        // Calling conventions are accepted and passed over, but leave no directive on the item.
        case rwRegister:
        case rwPascal:
        case rwCdecl:
        case rwStdcall:
        case rwSafecall:
          break;
        // A reserved word that is no directive, such as "begin" or "implementation", belongs to
        // what follows. It is left as the current token for the caller.
        default:
          return;
      }
      ReadToken();
    }
  }

  // Keys must be in lower case, because PlainIdent looks up the lowered token. A main reserved
  // word never gets as far as the lookup, and neither does another reserved word inside a class,
  // so such names cannot serve as probes.
  std::map<QString, std::function<void()>> Probes;
  // "Property.word=value" for every property specifier read.
  QStringList PropertyValues;
  // Number of ETokenError exceptions that reached the loop of the last parse. An error that a
  // reader reports without throwing is not counted here, only among the messages.
  int CaughtErrors = 0;

  QStringList MessageTexts() const {
    QStringList result;
    for (int i = 0; i < Errors()->MsgCount(); ++i) result << Errors()->Messages(i)->Message();
    return result;
  }
  // The token kind is compared as well as the text, so a token of another kind that happens to
  // read the same does not match.
  bool CurIs(const char16_t* Symbol) const {
    return Tokenizer()->TokenKind() == tkSymbol && Tokenizer()->TokenView() == QStringView(Symbol);
  }

protected:
  TBlockGrammarExplorer() { SetAcceptsAttributes(true); }

private:
  // Gives back the current token once if it was marked for reuse, and reads a new one otherwise.
  // The flag is cleared before the return, so a token comes round again only when the step marks
  // it anew.
  TTokenKind Next() {
    if (FReuseToken) {
      FReuseToken = false;
      return Tokenizer()->TokenKind();
    }
    return ReadToken();
  }

  // Handles the construct that begins at the current token. Readers called from here may run one
  // token past their construct; they then mark that token with CheckReusableToken, and Next
  // delivers it to the following step.
  void Step(TTokenKind Kind) {
    TPreprocessedPascalTokenizer* tok = Tokenizer();
    // A "[" opens an attribute only inside a class. Elsewhere it falls through to the next test
    // and is ignored like other symbols, numbers and strings.
    if (Kind == tkSymbol && CurIs(u"[") && InClass()) {
      SkipAttribute(1);
      return;
    }
    if (Kind != tkIdent) return;
    TReservedWord rw;
    if (!InternalIsMainResWord(rw)) {
      PlainIdent();
      return;
    }
    // Several words mean two things, and only the token before them tells which. "IFoo =
    // interface" opens a type body, while a bare "interface" opens the module section; "TFoo =
    // class" opens a class, while "class function" marks a class method.
    const bool afterEquals = PrevToken() == QLatin1String("=");
    switch (rw) {
      case rwInterface:
        if (afterEquals) {
          ClassBody(clInterface);
        } else {
          // The tokenizer counts lines from one and the module from zero, hence the minus one. A
          // negative value means not yet set, so only the first "interface" section word counts.
          if (IntfLineNr() < 0) SetIntfLineNr(tok->LineNr() - 1);
          AddModuleSection(ResWordToModuleSection(rw));
        }
        return;
      case rwImplementation:
        UnrollMatchStack();
        AddModuleSection(ResWordToModuleSection(rw));
        // The line may have been set already by a method body that came before this keyword; the
        // earlier line is kept.
        if (ImplLineNr() < 0) SetImplLineNr(tok->LineNr() - 1);
        return;
      case rwInitialization:
      case rwFinalization:
        UnrollMatchStack();
        // These two sections hold statements and run up to an "end", so the section item also goes
        // on the match stack, where the rwEnd case pops. The interface and implementation sections
        // are added without being pushed.
        PushMatchItem(AddModuleSection(ResWordToModuleSection(rw)));
        return;
      // Without "=" in front, the word is the prefix of a class method. The flag waits here for
      // the Routine call that follows and is consumed there.
      case rwClass:
        if (afterEquals)
          ClassBody(clClass);
        else
          FClassPrefix = true;
        return;
      // A record without a name, as in "X: record ... end", makes no class item but still has its
      // own "end". The pushed word gives that "end" something to match; otherwise it would close
      // the block around it.
      case rwRecord:
        if (afterEquals)
          ClassBody(clRecord);
        else
          PushMatchWord(rwRecord);
        return;
      // Without "=" the word comes from "procedure of object", which has no "end" of its own, so
      // nothing is pushed.
      case rwObject:
        if (afterEquals) ClassBody(clObject);
        return;
      case rwType:
        SetSectionKind(cskType);
        return;
      case rwVar:
        SetSectionKind(cskVar);
        return;
      case rwConst:
        SetSectionKind(cskConst);
        return;
      // Each of these words is closed by one "end", which the rwEnd case takes off the match stack
      // again.
      case rwBegin:
      case rwTry:
      case rwCase:
        PushMatchWord(rw);
        return;
      case rwAsm:
        PushMatchWord(rwAsm);
        SkipAsmBlock();
        return;
      case rwEnd:
        PopMatch(true);
        return;
      case rwProcedure:
        Routine(mkProcedure);
        return;
      case rwFunction:
        Routine(mkFunction);
        return;
      case rwConstructor:
        Routine(mkConstructor);
        return;
      case rwDestructor:
        Routine(mkDestructor);
        return;
      case rwProperty:
        Property();
        return;
      default:
        return;
    }
  }

  // Takes the roles of an ordinary word in a fixed order: a reserved word inside a class, then a
  // probe, then a type name. The probe must come before the type name, because a probe word inside
  // a class body may stand in a type section and would otherwise be taken for a name.
  void PlainIdent() {
    TPreprocessedPascalTokenizer* tok = Tokenizer();
    TReservedWord rw;
    // Reserved words inside a class end here even when they change nothing, so that none is stored
    // as a type name. For "strict private" the first word has no effect and the second sets
    // scPrivate.
    if (InClass() && InternalIsReservedWord(rw)) {
      switch (rw) {
        case rwPrivate: SetCurVisibility(scPrivate); break;
        case rwProtected: SetCurVisibility(scProtected); break;
        case rwPublic: SetCurVisibility(scPublic); break;
        case rwPublished: SetCurVisibility(scPublished); break;
        default: break;
      }
      return;
    }
    const auto probe = Probes.find(tok->Token().toLower());
    if (probe != Probes.end()) {
      probe->second();
      return;
    }
    if (SectionKind() == cskType && !InMethodBlock()) {
      // A type name, with its formal type parameters.
      FTypeName = TIdentPos{tok->Token(), tok->LineNr(), tok->TokenStartPos(), CurPrologLine()};
      // For "TPair<K, V> = class" the parameter list is read as a whole and its text added, so the
      // name becomes "TPair<K, V>". The extra ReadToken moves on to the "=" in the same way as for
      // a plain name.
      if (ReadToken() == tkSymbol && CurIs(u"<")) {
        TGenericParamList params;
        TokenizerHelper()->ReadFormalTypeParameterList(&params);
        FTypeName.Ident += params.Text();
        ReadToken();
      }
      // An "=" is left consumed, so that the next word finds it through PrevToken. Another token
      // may already start something of its own, and is marked for reuse if it is an identifier or
      // a "[".
      if (!CurIs(u"=")) CheckReusableToken();
    }
  }

  // Expects the type's name in FTypeName, where PlainIdent has just put it, and the current token
  // on "class", "record", "object" or "interface". It reads only the head; the members come
  // through later steps, up to the "end".
  void ClassBody(TClassKind Kind) {
    TSourceLanguage* language = Module()->Language();
    const bool nested = language && language->SupportsNestedTypes() && SectionKind() == cskType;
    // Must be read before AddClassItem: where the language has no nested types, a new class head
    // leaves the class that was open, and the answer would be lost.
    const bool wasInClass = InClass();
    TClassItem* cls = AddClassItem(Kind, FTypeName);
    ReadToken();
    if (CurIs(u"(")) {
      // The whole list up to ")" is consumed, but only the text before the first comma becomes the
      // ancestor: "(TObject, IFoo)" gives "TObject".
      const QString ancestors = ReadTypeRefList(u')', TReservedWords{});
      cls->SetAncestor(ancestors.section(QLatin1Char(','), 0, 0).trimmed());
      ReadToken();
    }
    // An inner class goes on the match stack, so that its "end" closes it alone and the members
    // after it still belong to the outer class. An outermost class switches the class state on
    // instead.
    if (nested && wasInClass)
      PushMatchItem(cls);
    else
      SetInClass(true);
    // The token behind the head has already been read. For an empty class it is the "end" itself,
    // which would be skipped if it were not marked for reuse.
    CheckReusableToken();
  }

  // Reads the name first and lets its form choose the reader: inside a class a method declaration,
  // outside it a single name for a plain routine, and a dotted path such as "TList<T>.Add" for a
  // method body.
  void Routine(TMethodKind MK) {
    TPreprocessedPascalTokenizer* tok = Tokenizer();
    TMethodDeclarationData data;
    data.MethodKind = MK;
    // The prefix is taken over and cleared at once, before anything can throw. Otherwise a broken
    // class method would turn the next routine into one too.
    data.IsClassMethod = FClassPrefix;
    FClassPrefix = false;
    // Position of the routine keyword, taken before the name is read. A "class" prefix is not part
    // of it: in "    class function Make" the item starts at column 11, not 5.
    data.StartPos = QPoint(tok->TokenStartPos(), tok->LineNr());
    data.PrologLine = CurPrologLine();
    TGenericIdentPath path;
    TokenizerHelper()->ReadTypeIdentPath(path, false, false);
    // A name in a class body must be a single one, since a dotted path is only for bodies outside
    // the class. Type parameters are allowed here, but a plain routine below is refused if it has
    // them.
    if (InClass()) {
      if (path.size() != 1) BadFormat();
      ReadMethodDecl(data, path.front());
    } else if (path.size() == 1) {
      if (path.front().ParamCount > 0) BadFormat();
      ReadProc(MK, path.front().Name, data.StartPos, data.PrologLine);
    } else {
      ReadMethodImpl(data, path);
    }
    // The search for directives has usually read the first word of the next declaration, or
    // "begin". Marking it for reuse keeps the main loop from skipping it.
    CheckReusableToken();
  }

  void Property() {
    TPreprocessedPascalTokenizer* tok = Tokenizer();
    if (ReadToken() != tkIdent) BadFormat();
    const QString name = tok->Token();
    ReadToken();
    if (CurIs(u":")) TokenizerHelper()->ReadTypeRefName();
    // No token is read in this loop itself: each reader stops on the token behind its value, which
    // is either the next specifier or the ";". A read here would swallow every second specifier.
    for (;;) {
      if (tok->TokenKind() == tkNone || CurIs(u";")) return;
      if (tok->TokenKind() != tkIdent) BadFormat();
      const QString word = tok->Token().toLower();
      QString value;
      if (word == QLatin1String("read") || word == QLatin1String("write"))
        value = ReadPropAccessor();
      else if (word == QLatin1String("index") || word == QLatin1String("default") || word == QLatin1String("dispid"))
        value = ReadIntConstExpr(PropertyExprEnd);
      else if (word == QLatin1String("implements"))
        value = ReadTypeRefList(u';', MemberStart);
      else
        BadFormat();
      PropertyValues << name + QLatin1Char('.') + word + QLatin1Char('=') + value;
    }
  }

  // Carries the name from the step that reads "TFoo =" to the step that reads "class". Any other
  // plain identifier in a type section overwrites it, so it holds good only directly behind the
  // "=".
  TIdentPos FTypeName;
  bool FClassPrefix = false;
};

}  // namespace blockgrammar

// The grammar for the linking tests of this program.
std::unique_ptr<TCustomPascalModuleExplorer> CreateBlockGrammarExplorer() {
  return blockgrammar::TBlockGrammarExplorer::Create();
}

namespace {

using blockgrammar::TBlockGrammarExplorer;

// Runs each test on its own explorer, with the language set to Delphi 12 and generics on. The
// language settings are global, so a test that changes them relies on TearDown to put them back.
class ParserBlocksTest : public ::testing::Test {
protected:
  void SetUp() override {
    FSavedGenerics = DelphiLanguageSupportsGenerics.load();
    DelphiLanguageSupportsGenerics.store(true);
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    Ex = TBlockGrammarExplorer::Create();
  }
  void TearDown() override {
    // The explorer goes first, because its module refers to a source language, and
    // FinalizeSourceLanguages ends those.
    Ex.reset();
    FinalizeSourceLanguages();
    // The mode is put back to a fixed value, not to a saved one, since some tests switch to Delphi
    // 7. Only the generics flag was saved in SetUp.
    DelphiLanguageMode.store(dlmDelphi12Win32);
    DelphiLanguageSupportsGenerics.store(FSavedGenerics);
  }

  // Parses with the same explorer each time, so probes stay installed between calls. Look items up
  // again after every call rather than keeping pointers from the parse before.
  void Parse(const QString& Text) { Ex->Refresh(Text); }
  TModuleItem* Module() const { return Ex->Module(); }
  // The first item of the kinds anywhere below the module whose name is Name, in tree order.
  template <class T = TCodeItem>
  T* Find(const QString& Name, TCodeItems Kinds = AllCodeItems) const {
    // The cast comes after the search. If the first item with this name is of another type, the
    // result is null even though a later one would fit; pass Kinds to narrow the search itself.
    return dynamic_cast<T*>(FindBelow(Module(), Name, Kinds));
  }
  // Depth first, a child before its own children and those before its next sibling. For a routine
  // declared in the interface and written out in the implementation, the declaration is therefore
  // found first. Parent itself is not compared.
  static TCodeItem* FindBelow(const TCodeItem* Parent, const QString& Name, TCodeItems Kinds) {
    for (int i = 0; i < Parent->ChildCount(); ++i) {
      TCodeItem* child = Parent->Children(i);
      if (Kinds.Contains(child->Kind()) && child->Name() == Name) return child;
      if (TCodeItem* found = FindBelow(child, Name, Kinds)) return found;
    }
    return nullptr;
  }
  // Compares only the beginning of a message, so a test may leave out the column or the rest of
  // the text.
  int CountMessages(const QString& Start) const {
    int n = 0;
    for (const QString& m : Ex->MessageTexts())
      if (m.startsWith(Start)) ++n;
    return n;
  }

  std::unique_ptr<TBlockGrammarExplorer> Ex;

private:
  bool FSavedGenerics = false;
};

// --- item builders ------------------------------------------------------------------------------

TEST_F(ParserBlocksTest, ClassHeadGivesNamePositionsAndArityReferenceName) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "type\n"
                       "  { the pair }\n"
                       "  TPair<K, V> = class(TObject)\n"
                       "  end;\n"
                       "  TPlain = record\n"
                       "  end;\n"
                       "implementation\n"
                       "end.\n"));
  auto* pair = Find<TClassItem>(QStringLiteral("TPair<K, V>"));
  ASSERT_NE(pair, nullptr);
  // The reference name keeps the number of type parameters but not their names: two give "<,>",
  // one gives "<>". A class head and a method body that name their parameters differently still
  // agree in it.
  EXPECT_EQ(pair->RefTypeName(), QStringLiteral("TPair<,>"));
  EXPECT_EQ(pair->ClassKind(), clClass);
  EXPECT_EQ(pair->Kind(), ckClass);
  EXPECT_EQ(pair->Ancestor(), QStringLiteral("TObject"));
  EXPECT_EQ(pair->LineNr(), 4);
  EXPECT_EQ(pair->ItemStartPos(), 3);
  EXPECT_EQ(pair->PrologLine(), 3);
  EXPECT_EQ(pair->EndLine(), 5);
  EXPECT_EQ(pair->Visibility(), scPublic);
  EXPECT_TRUE(pair->Normalized());
  EXPECT_EQ(pair->Parent(), Module());

  auto* plain = Find<TClassItem>(QStringLiteral("TPlain"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->RefTypeName(), QStringLiteral("TPlain"));
  EXPECT_EQ(plain->ClassKind(), clRecord);
  // No comment stands above this type, which shows as -1. For TPair the line of the comment, 3,
  // was recorded.
  EXPECT_EQ(plain->PrologLine(), -1);
  EXPECT_EQ(Ex->CaughtErrors, 0);
}

TEST_F(ParserBlocksTest, NestedClassStaysInsideItsOuterClassWhenNestedTypesExist) {
  const QString text = QStringLiteral("unit U;\n"
                                      "interface\n"
                                      "type\n"
                                      "  TOuter = class\n"
                                      "  type\n"
                                      "    TInner = class\n"
                                      "    end;\n"
                                      "  end;\n"
                                      "implementation\n"
                                      "end.\n");
  Parse(text);
  auto* inner = Find<TClassItem>(QStringLiteral("TInner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Parent()->Name(), QStringLiteral("TOuter"));
  EXPECT_EQ(inner->FullRefTypeNamePath(), QStringLiteral("TOuter.TInner"));
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TOuter"))->EndLine(), 7);

  // Without nested types a class head leaves the open class: both classes are top-level.
  DelphiLanguageMode.store(dlmDelphi7Win32);
  // The same explorer and text, now under the Delphi 7 mode set just before. The different tree
  // therefore comes from the language alone.
  Parse(text);
  inner = Find<TClassItem>(QStringLiteral("TInner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Parent(), Module());
  // The open class was closed on the line before the new one.
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TOuter"))->EndLine(), 4);
}

TEST_F(ParserBlocksTest, ModuleSectionsAreItemsAtTheirKeyword) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "implementation\n"
                       "  initialization\n"
                       "finalization\n"
                       "end.\n"));
  const struct {
    int Index;
    TModuleSectionKind Kind;
    int Line;
    int Column;
  } cases[] = {
      {0, msInterface, 1, 1},
      {1, msImplementation, 2, 1},
      {2, msInitialization, 3, 3},
      {3, msFinalization, 4, 1},
  };
  ASSERT_EQ(Module()->ChildCount(), 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    auto* section = dynamic_cast<TModuleSectionItem*>(Module()->Children(c.Index));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Section(), c.Kind);
    EXPECT_EQ(section->LineNr(), c.Line);
    EXPECT_EQ(section->ItemStartPos(), c.Column);
    EXPECT_EQ(section->HeaderEndLine(), c.Line);
  }
  // The current section is not reset when the text ends; it stays at the last one opened.
  EXPECT_EQ(Ex->ModuleSectionKind(), msFinalization);
  EXPECT_EQ(Module()->ImplLineNr(), 2);
}

TEST_F(ParserBlocksTest, ResWordToModuleSectionMapsTheFourSectionWords) {
  EXPECT_EQ(TCustomPascalModuleExplorer::ResWordToModuleSection(rwInterface), msInterface);
  EXPECT_EQ(TCustomPascalModuleExplorer::ResWordToModuleSection(rwImplementation), msImplementation);
  EXPECT_EQ(TCustomPascalModuleExplorer::ResWordToModuleSection(rwInitialization), msInitialization);
  EXPECT_EQ(TCustomPascalModuleExplorer::ResWordToModuleSection(rwFinalization), msFinalization);
}

TEST_F(ParserBlocksTest, TagCommentBecomesAModuleItemOnlyWhenTheFilterAsksForIt) {
  const QString text = QStringLiteral("unit U;\n"
                                      "interface\n"
                                      "type\n"
                                      "  TFoo = class\n"
                                      "    tagprobe\n"
                                      "  end;\n"
                                      "implementation\n"
                                      "end.\n");
  // Installed once and used by both parses, so that the filter is the only difference between
  // them.
  Ex->Probes[QStringLiteral("tagprobe")] = [this] { Ex->AddKvTag(); };
  Parse(text);
  EXPECT_EQ(Find(QStringLiteral("tagprobe")), nullptr);

  Ex->SetFilter(TCodeItems{ckProcedure, ckKvTag});
  Parse(text);
  auto* tag = Find<TKvTagData>(QStringLiteral("tagprobe"));
  ASSERT_NE(tag, nullptr);
  // The tag hangs below the module although it was met inside TFoo.
  EXPECT_EQ(tag->Parent(), Module());
  EXPECT_EQ(tag->LineNr(), 4);
  // The item spans its whole line, not just the word: four blanks and the eight letters of
  // "tagprobe" give columns 1 to 12.
  EXPECT_EQ(tag->ItemStartPos(), 1);
  EXPECT_EQ(tag->EndLine(), 4);
  EXPECT_EQ(tag->EndPos(), 12);
}

// --- routine readers ----------------------------------------------------------------------------

TEST_F(ParserBlocksTest, RoutineHeadersReadParametersAndResultType) {
  Parse(QStringLiteral("program P;\n"
                       "function NoResult;\n"
                       "begin end;\n"
                       "function Sum(A, B: Integer;\n"
                       "  const S: string): Int64;\n"
                       "begin end;\n"
                       "procedure Bad: Integer;\n"
                       "begin end;\n"
                       "begin\n"
                       "end.\n"));
  auto* noResult = Find<TProcData>(QStringLiteral("NoResult"));
  ASSERT_NE(noResult, nullptr);
  // A function without a result type is accepted, and its DataName stays empty.
  EXPECT_FALSE(noResult->BadFormat());
  EXPECT_EQ(noResult->MethodKind(), mkFunction);
  EXPECT_TRUE(noResult->DataName().isEmpty());

  auto* sum = Find<TProcData>(QStringLiteral("Sum"));
  ASSERT_NE(sum, nullptr);
  // The line break and indentation inside the list come out as one space.
  EXPECT_EQ(sum->Parameters(), QStringLiteral("A, B: Integer; const S: string"));
  EXPECT_EQ(sum->DataName(), QStringLiteral("Int64"));
  EXPECT_EQ(sum->LineNr(), 3);
  EXPECT_EQ(sum->ItemStartPos(), 1);
  // The declaration ends at its ";".
  EXPECT_EQ(sum->HeaderEndLine(), 4);
  // Column of the ";" in "  const S: string): Int64;", which is its 26th character. The "begin" on
  // the next line has been read by then, yet must not move the end of the header.
  EXPECT_EQ(sum->HeaderEndPos(), 26);
  EXPECT_EQ(sum->BeginLine(), 5);

  auto* bad = Find<TProcData>(QStringLiteral("Bad"));
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(bad->BadFormat());
  // Messages count lines from one, unlike LineNr() of the items, so the seventh line is called 7
  // here.
  EXPECT_EQ(CountMessages(QStringLiteral("Unexpected token \":\" in line 7")), 1);
  EXPECT_EQ(Ex->CaughtErrors, 1);
}

TEST_F(ParserBlocksTest, RoutineNameFollowedByNeitherIdentifierNorSymbolMakesNoRoutine) {
  Parse(QStringLiteral("program P;\n"
                       "procedure Run 'x';\n"
                       "procedure Next;\n"
                       "begin\n"
                       "end;\n"
                       "begin\n"
                       "end.\n"));
  // The string literal comes directly after the name, before an item has been made. An error later
  // in the header, as in the next test, leaves an item marked as bad format instead.
  EXPECT_EQ(Find(QStringLiteral("Run")), nullptr);
  EXPECT_EQ(CountMessages(QStringLiteral("Unexpected token \"'x'\" in line 2 col 15")), 1);
  auto* next = Find<TProcData>(QStringLiteral("Next"));
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->BadFormat());
  EXPECT_EQ(next->Parent(), Module());
}

TEST_F(ParserBlocksTest, HeaderEndingInAnotherSymbolIsBadFormat) {
  Parse(QStringLiteral("program P;\n"
                       "procedure Run(A: Integer) = 3;\n"
                       "begin\n"
                       "end.\n"));
  auto* run = Find<TProcData>(QStringLiteral("Run"));
  ASSERT_NE(run, nullptr);
  // By the time the "=" is met the item exists and the parameters are read, so it is kept with
  // what is known and only marked.
  EXPECT_TRUE(run->BadFormat());
  EXPECT_EQ(run->Parameters(), QStringLiteral("A: Integer"));
  EXPECT_EQ(CountMessages(QStringLiteral("Unexpected token \"=\"")), 1);
}

TEST_F(ParserBlocksTest, GlobalRoutineDirectives) {
  // ReadProcHeader above records all of these directives without judging them. The core decides
  // afterwards which are legal, so virtual, abstract and override are refused here although the
  // grammar accepts them for methods.
  const struct {
    const char* Directive;
    bool Legal;
  } cases[] = {
      {"inline", true},  {"overload", true},  {"external 'lib.so'", true}, {"forward", true},
      {"virtual", false}, {"abstract", false}, {"override", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Directive);
    Parse(QStringLiteral("unit U;\ninterface\nprocedure Run; %1;\nimplementation\nend.\n")
              .arg(QLatin1String(c.Directive)));
    auto* run = Find<TProcData>(QStringLiteral("Run"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->BadFormat(), !c.Legal);
    EXPECT_EQ(CountMessages(QStringLiteral("Illegal procedure directives")), c.Legal ? 0 : 1);
    // The error does not swallow the section that follows.
    EXPECT_EQ(Module()->ImplLineNr(), 3);
  }
}

TEST_F(ParserBlocksTest, ExternalRoutineKeepsItsSpecificationAndTakesNoBody) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "implementation\n"
                       "procedure Beep; external 'kernel32.dll' name 'Beep' delayed;\n"
                       "procedure After;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  auto* beep = Find<TProcData>(QStringLiteral("Beep"));
  auto* after = Find<TProcData>(QStringLiteral("After"));
  ASSERT_NE(beep, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(beep->Directive(pdExternal));
  EXPECT_TRUE(beep->Directive(pdDelayed));
  // "name" does not end the expression and so stays in the text, while "delayed" is one of the
  // ExternalEnd words and becomes a directive of its own.
  EXPECT_EQ(beep->ExternalSpec(), QStringLiteral("'kernel32.dll' name 'Beep'"));
  // An external routine waits for no body. Otherwise After would have been taken for a routine
  // nested in Beep.
  EXPECT_EQ(after->Parent(), Module());
  EXPECT_EQ(after->BeginLine(), 5);
  EXPECT_EQ(after->EndLine(), 6);
}

TEST_F(ParserBlocksTest, NestedRoutinesBelongToTheRoutineWhoseBodyHoldsThem) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "procedure Outer;\n"
                       "implementation\n"
                       "procedure Outer;\n"
                       "  procedure Inner;\n"
                       "  begin\n"
                       "  end;\n"
                       "begin\n"
                       "end;\n"
                       "procedure Next;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  auto* inner = Find<TProcData>(QStringLiteral("Inner"));
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->Parent(), nullptr);
  EXPECT_EQ(inner->Parent()->Name(), QStringLiteral("Outer"));
  EXPECT_EQ(inner->Parent()->LineNr(), 4);
  EXPECT_EQ(inner->EndLine(), 7);
  auto* next = Find<TProcData>(QStringLiteral("Next"));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Parent(), Module());
  // The interface declaration is not the current parent: it has no body.
  TCodeItemList outers;
  Module()->GetItemsOnName(QStringLiteral("Outer"), outers, TCodeItems{ckProcedure}, false);
  ASSERT_EQ(outers.size(), 2u);
  EXPECT_EQ(outers[0]->ChildCount(), 0);
  EXPECT_EQ(outers[1]->ChildCount(), 1);
}

TEST_F(ParserBlocksTest, MethodDeclarationsTakeVisibilityClassFlagAndArityName) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "type\n"
                       "  TFoo = class\n"
                       "  private\n"
                       "    procedure Hidden;\n"
                       "  public\n"
                       "    class function Make(A: Integer): TFoo; static;\n"
                       "    procedure Map<T>(const X: T); virtual; abstract;\n"
                       "    procedure Early; forward;\n"
                       "    procedure Late;\n"
                       "  end;\n"
                       "implementation\n"
                       "end.\n"));
  auto* hidden = Find<TMethodItem>(QStringLiteral("Hidden"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->Visibility(), scPrivate);
  EXPECT_FALSE(hidden->IsClassMethod());

  auto* make = Find<TMethodItem>(QStringLiteral("Make"));
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(make->Visibility(), scPublic);
  EXPECT_TRUE(make->IsClassMethod());
  EXPECT_TRUE(make->Directive(pdStatic));
  EXPECT_EQ(make->DataName(), QStringLiteral("TFoo"));
  EXPECT_EQ(make->LineNr(), 7);
  // Column of "function"; the "class " in front of it is not counted.
  EXPECT_EQ(make->ItemStartPos(), 11);

  auto* map = Find<TMethodItem>(QStringLiteral("Map<T>"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->RefTypeName(), QStringLiteral("Map<>"));
  EXPECT_EQ(map->Parameters(), QStringLiteral("const X: T"));
  EXPECT_TRUE(map->IsAbstract());

  auto* early = Find<TMethodItem>(QStringLiteral("Early"));
  ASSERT_NE(early, nullptr);
  // The grammar takes "forward" as it takes the other directives, but a method declaration must
  // not carry it. The item stays in the class with the error mark.
  EXPECT_TRUE(early->BadFormat());
  EXPECT_EQ(CountMessages(QStringLiteral("Unexpected directive")), 1);
  // The error ends only that declaration.
  auto* late = Find<TMethodItem>(QStringLiteral("Late"));
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(late->BadFormat());
  EXPECT_EQ(late->Parent()->Name(), QStringLiteral("TFoo"));
  // Its declaration ends at its ";", although the directives were looked for behind it.
  EXPECT_EQ(late->HeaderEndLine(), 10);
  // The search for directives has gone on to the "end" of the next line. The recorded end must
  // still be the ";", the 19th character of "    procedure Late;".
  EXPECT_EQ(late->HeaderEndPos(), 19);
}

TEST_F(ParserBlocksTest, MethodImplementationNamesItsClassPaths) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "implementation\n"
                       "procedure TList<T>.Add(const Item: T);\n"
                       "  procedure Local;\n"
                       "  begin\n"
                       "  end;\n"
                       "begin\n"
                       "end;\n"
                       "class function TDictionary<K, V>.TPairs.Count: Integer;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  auto* add = Find<TMethodImplItem>(QStringLiteral("Add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->BaseClass(), QStringLiteral("TList<T>"));
  // Built from the class part of the path by the same arity rule as RefTypeName, so that a body
  // can be matched to its class whatever its parameters are called.
  EXPECT_EQ(add->RefBaseClass(), QStringLiteral("TList<>"));
  EXPECT_EQ(add->RefTypeName(), QStringLiteral("Add"));
  EXPECT_EQ(add->Parameters(), QStringLiteral("const Item: T"));
  ASSERT_EQ(add->ChildCount(), 1);
  EXPECT_EQ(add->Children(0)->Name(), QStringLiteral("Local"));
  EXPECT_EQ(add->EndLine(), 8);

  auto* count = Find<TMethodImplItem>(QStringLiteral("Count"));
  ASSERT_NE(count, nullptr);
  // The last part of the path is the method, and what stands before it is the class path: of three
  // parts here, two make up the base class.
  EXPECT_EQ(count->BaseClass(), QStringLiteral("TDictionary<K, V>.TPairs"));
  EXPECT_EQ(count->RefBaseClass(), QStringLiteral("TDictionary<,>.TPairs"));
  EXPECT_TRUE(count->IsClassMethod());
  EXPECT_EQ(count->DataName(), QStringLiteral("Integer"));
}

TEST_F(ParserBlocksTest, NestedMethodPathWithoutNestedTypesIsBadFormatButStillTakesItsBody) {
  DelphiLanguageMode.store(dlmDelphi7Win32);
  DelphiLanguageSupportsGenerics.store(false);
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "implementation\n"
                       "procedure TOuter.TInner.Run;\n"
                       "var\n"
                       "  X: Integer;\n"
                       "  procedure Local;\n"
                       "  begin\n"
                       "  end;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  auto* run = Find<TMethodImplItem>(QStringLiteral("Run"));
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->BadFormat());
  EXPECT_EQ(run->BaseClass(), QStringLiteral("TOuter.TInner"));
  EXPECT_EQ(run->LineNr(), 3);
  // The error must not detach the body. If the routine were dropped, Local would end up somewhere
  // else than below Run.
  ASSERT_EQ(run->ChildCount(), 1);
  EXPECT_EQ(run->Children(0)->Name(), QStringLiteral("Local"));
  EXPECT_EQ(CountMessages(QStringLiteral("Unexpected token")), 1);
}

TEST_F(ParserBlocksTest, MethodImplementationBeforeTheImplementationKeywordStartsTheImplementation) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "\n"
                       "procedure TFoo.Run;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  // There is no "implementation" word, so the rwImplementation case in Step never runs. The line
  // is that of the method's own header, the fourth in the text.
  EXPECT_EQ(Module()->ImplLineNr(), 3);
  EXPECT_EQ(Ex->CurVisibility(), scPrivate);
}

TEST_F(ParserBlocksTest, MethodImplementationWithForwardOrExternalIsBadFormat) {
  // Both directives are legal on a plain routine, as GlobalRoutineDirectives shows, but not on the
  // body of a method.
  for (const char* directive : {"forward", "external 'x.so'"}) {
    SCOPED_TRACE(directive);
    Parse(QStringLiteral("unit U;\ninterface\nimplementation\nprocedure TFoo.Run; %1;\nend.\n")
              .arg(QLatin1String(directive)));
    auto* run = Find<TMethodImplItem>(QStringLiteral("Run"));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->BadFormat());
    EXPECT_EQ(CountMessages(QStringLiteral("Unexpected directive")), 1);
  }
}

// --- expression and list readers ----------------------------------------------------------------

TEST_F(ParserBlocksTest, IntConstExprStopsAtSemicolonOrALaterTerminatingWord) {
  // The reader is given "virtual" and "end" as terminating words. A "begin" is not among them and
  // is an error in an expression, and the end of the text ends an expression normally, with an
  // empty current token.
  const struct {
    const char* Text;
    const char* Expected;
    const char* StopsOn;
    bool Bad;
  } cases[] = {
      {"probe 1 + 2;", "1 + 2", ";", false},
      {"probe Ord(High(Byte))\n    shl 2;", "Ord(High(Byte)) shl 2", ";", false},
      {"probe 3 virtual;", "3", "virtual", false},
      // A terminating word counts only after the first token.
      {"probe virtual + 1;", "virtual + 1", ";", false},
      {"probe 1 + begin;", "", "begin", true},
      {"probe 7", "7", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    QString result;
    QString stop;
    bool reached = false;
    // Holds references to the locals of this round, so it must be replaced before the next parse.
    // Each round does that before it calls Parse.
    Ex->Probes[QStringLiteral("probe")] = [&] {
      reached = true;
      result = Ex->ReadIntConstExpr(TReservedWords{rwVirtual, rwEnd});
      stop = Ex->Tokenizer()->Token();
    };
    Parse(QStringLiteral("program P;\n") + QLatin1String(c.Text));
    ASSERT_TRUE(reached);
    EXPECT_EQ(Ex->CaughtErrors, c.Bad ? 1 : 0);
    // The exception leaves the probe before result and stop are assigned, so there is nothing to
    // compare for a bad row.
    if (c.Bad) continue;
    EXPECT_EQ(result, QLatin1String(c.Expected));
    EXPECT_EQ(stop, QLatin1String(c.StopsOn));
    EXPECT_FALSE(Ex->Tokenizer()->Marking());
  }
}

TEST_F(ParserBlocksTest, StrConstExprAllowsOnlyPlusBetweenItsParts) {
  // Names and character codes such as #0 count as parts, and a comment is kept in the text. A "+"
  // with no part behind it is an error before "begin" but accepted at the end of the text.
  const struct {
    const char* Text;
    const char* Expected;
    bool Bad;
  } cases[] = {
      {"probe 'a' + 'b';", "'a' + 'b'", false},
      {"probe 'lib' + Suffix + #0 delayed", "'lib' + Suffix + #0", false},
      {"probe { a comment } 'x';", "{ a comment } 'x'", false},
      {"probe 'a' * 2;", "", true},
      {"probe 'a' + begin;", "", true},
      {"probe 'a' +", "'a' +", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    QString result;
    Ex->Probes[QStringLiteral("probe")] = [&] { result = Ex->ReadStrConstExpr(TReservedWords{rwDelayed}); };
    Parse(QStringLiteral("program P;\n") + QLatin1String(c.Text));
    EXPECT_EQ(Ex->CaughtErrors, c.Bad ? 1 : 0);
    if (!c.Bad) {
      EXPECT_EQ(result, QLatin1String(c.Expected));
    }
    EXPECT_FALSE(Ex->Tokenizer()->Marking());
  }
  // A failed expression leaves no capture open: the next one reads normally.
  QStringList results;
  Ex->Probes[QStringLiteral("probe")] = [&] { results << Ex->ReadStrConstExpr(TReservedWords{}); };
  Parse(QStringLiteral("program P;\nprobe 'a' - 1;\nprobe 'b' + 'c';\n"));
  // Two probes run but only one result arrives: the first call throws before anything is appended.
  EXPECT_EQ(results, QStringList{QStringLiteral("'b' + 'c'")});
}

TEST_F(ParserBlocksTest, PropertySpecifiersReadAccessorsExpressionsAndTypeLists) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "type\n"
                       "  TFoo = class\n"
                       "    property Value: Integer read FData[0].Value write SetValue;\n"
                       "    property Cell: string read FCells[I,\n"
                       "      J].Text index 3 + 1 default 0;\n"
                       "    property Intf: IFoo read GetIntf implements IFoo, IBar<Integer>;\n"
                       "    property Deep: Integer read A.B.C;\n"
                       "  end;\n"
                       "implementation\n"
                       "end.\n"));
  // The line break inside "FCells[I, J]" is reduced to one space, and a comma separates the
  // implemented types without ending the list.
  EXPECT_EQ(Ex->PropertyValues, (QStringList{
                                   QStringLiteral("Value.read=FData[0].Value"),
                                   QStringLiteral("Value.write=SetValue"),
                                   QStringLiteral("Cell.read=FCells[I, J].Text"),
                                   QStringLiteral("Cell.index=3 + 1"),
                                   QStringLiteral("Cell.default=0"),
                                   QStringLiteral("Intf.read=GetIntf"),
                                   QStringLiteral("Intf.implements=IFoo, IBar<Integer>"),
                                   QStringLiteral("Deep.read=A.B.C"),
                               }));
  EXPECT_EQ(Ex->CaughtErrors, 0);
}

TEST_F(ParserBlocksTest, TypeRefListChecksWhatFollowsEachName) {
  // Behind a name only a comma, the closing symbol or a terminating word may follow, and behind a
  // comma another name must come. The ";" is therefore an error here, where ")" was asked for,
  // though Property uses it to close its list.
  const struct {
    const char* Text;
    const char* Expected;
    bool Bad;
  } cases[] = {
      {"probe IFoo, IBar);", "IFoo, IBar", false},
      {"probe IFoo end", "IFoo", false},
      {"probe IFoo;", "", true},
      {"probe IFoo 'x')", "", true},
      {"probe IFoo Other)", "", true},
      {"probe IFoo,", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    QString result;
    Ex->Probes[QStringLiteral("probe")] = [&] { result = Ex->ReadTypeRefList(u')', TReservedWords{rwEnd}); };
    Parse(QStringLiteral("program P;\n") + QLatin1String(c.Text));
    EXPECT_EQ(Ex->CaughtErrors, c.Bad ? 1 : 0);
    if (!c.Bad) {
      EXPECT_EQ(result, QLatin1String(c.Expected));
    }
  }
}

// --- token-level helpers ------------------------------------------------------------------------

TEST_F(ParserBlocksTest, CheckReusableTokenMarksIdentifiersAndOpeningBrackets) {
  const struct {
    const char* Next;
    bool Reuse;
  } cases[] = {{"Name", true}, {"[", true}, {"(", false}, {"42", false}, {"'s'", false}, {";", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Next);
    // Starts as true, so that the rows expecting false would fail if the probe never ran.
    bool reuse = true;
    Ex->Probes[QStringLiteral("probe")] = [&] {
      Ex->ReadToken();
      // Clears what an earlier read may have left, so that the value seen below comes from
      // CheckReusableToken alone.
      Ex->SetReuseToken(false);
      Ex->CheckReusableToken();
      reuse = Ex->ReuseToken();
    };
    Parse(QStringLiteral("program P;\nprobe ") + QLatin1String(c.Next));
    EXPECT_EQ(reuse, c.Reuse);
  }
}

TEST_F(ParserBlocksTest, GetPrevIdentPosGivesTheStartColumnsOfTheLastTwoIdentifiers) {
  int last = 0;
  int before = 0;
  Ex->Probes[QStringLiteral("probe")] = [&] {
    last = Ex->GetPrevIdentPos(0);
    before = Ex->GetPrevIdentPos(1);
  };
  Parse(QStringLiteral("program P;\n  Alpha   Beta := probe"));
  // Index 0 is the identifier before the current one: "probe" itself does not count, and Beta
  // starts at column 11. Index 1 goes one further back, to Alpha at column 3.
  EXPECT_EQ(last, 11);
  EXPECT_EQ(before, 3);
}

TEST_F(ParserBlocksTest, DirectiveReadWithoutDirectivesCountsAsOneInsideAClass) {
  bool restored = false;
  Ex->Probes[QStringLiteral("probe")] = [&] {
    // Directives are switched off for this one read only. The {$R+} passed during it is reported
    // as ignored, while the {$R-} that the main loop meets later is not.
    Ex->ReadTokenNoDirectives();
    restored = Ex->AcceptDirectives();
  };
  Parse(QStringLiteral("program P;\nprobe {$R+} X;\n{$R-}\n"));
  EXPECT_TRUE(restored);
  EXPECT_EQ(CountMessages(QStringLiteral("Ignored compiler directive: {$R+} in line 2")), 1);
  EXPECT_EQ(CountMessages(QStringLiteral("Ignored compiler directive: {$R-}")), 0);
}

TEST_F(ParserBlocksTest, AttributesMarkTheirClass) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "type\n"
                       "  TFoo = class\n"
                       "    [Stored(False), Range[1, 2]]\n"
                       "    FValue: Integer;\n"
                       "  end;\n"
                       "  TBar = class\n"
                       "  end;\n"
                       "implementation\n"
                       "end.\n"));
  auto* foo = Find<TClassItem>(QStringLiteral("TFoo"));
  auto* bar = Find<TClassItem>(QStringLiteral("TBar"));
  ASSERT_NE(foo, nullptr);
  ASSERT_NE(bar, nullptr);
  // The attribute contains brackets of its own in "Range[1, 2]", so skipping must run to the
  // matching "]". TBar shows that the mark does not carry over to the next class.
  EXPECT_TRUE(foo->ContainsAttributes());
  EXPECT_FALSE(bar->ContainsAttributes());
  EXPECT_EQ(foo->EndLine(), 6);
}

TEST_F(ParserBlocksTest, AsmBlockRunsToItsEndPastTypeAndLabelReferences) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "implementation\n"
                       "procedure Fast;\n"
                       "asm\n"
                       "  mov eax, type TFoo\n"
                       "  jmp @@end\n"
                       "  db \"text\"\n"
                       "@@end:\n"
                       "end;\n"
                       "procedure After;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  auto* fast = Find<TProcData>(QStringLiteral("Fast"));
  ASSERT_NE(fast, nullptr);
  EXPECT_TRUE(fast->IsPureAsmProc());
  EXPECT_EQ(fast->BeginLine(), 4);
  EXPECT_EQ(fast->EndLine(), 9);
  auto* after = Find<TProcData>(QStringLiteral("After"));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Parent(), Module());
  EXPECT_EQ(after->EndLine(), 12);
  EXPECT_FALSE(Ex->Tokenizer()->InAsmBlock());
  EXPECT_EQ(Ex->CaughtErrors, 0);
}

TEST_F(ParserBlocksTest, AsmBlockAtTheEndOfTheTextStopsAndLeavesAsmMode) {
  Parse(QStringLiteral("unit U;\ninterface\nimplementation\nprocedure Fast;\nasm\n  mov eax, 1\n"));
  auto* fast = Find<TProcData>(QStringLiteral("Fast"));
  ASSERT_NE(fast, nullptr);
  EXPECT_TRUE(fast->IsPureAsmProc());
  // No "end" ever comes here, so asm mode has to be left because the text has run out, not because
  // the block was closed.
  EXPECT_FALSE(Ex->Tokenizer()->InAsmBlock());
}

}  // namespace

}  // namespace kyx::test
