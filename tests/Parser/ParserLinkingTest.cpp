// What the Pascal parser core does after a whole module was read: class warnings, pairing
// method declarations with implementations and routine declarations with their bodies, stubs
// for partners that are missing, and the design-info hook.
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Parser/CustomPascalExplorers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace kyx::test {

// The small grammar of ParserBlocksTest.cpp, which reads through the core's building blocks.
std::unique_ptr<TCustomPascalModuleExplorer> CreateBlockGrammarExplorer();

namespace {

// Fixture that gives each test a fresh explorer under fixed language settings. A test feeds Pascal
// source through Parse or ParseFile, then checks two results of that run: the item tree, reached
// through Module and the lookup helpers, and the messages in Ex->Errors(). The helpers return
// plain pointers to items the explorer's tree holds, so the tests own none of them. The language
// settings are global, which is why SetUp fixes them before creating the explorer and TearDown
// puts them back.
class ParserLinkingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The generics switch outlives the test, so its old value is kept for TearDown. The language
    // mode is not saved; it is set to dlmDelphi12Win32 at both ends instead.
    FSavedGenerics = DelphiLanguageSupportsGenerics.load();
    DelphiLanguageSupportsGenerics.store(true);
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    Ex = CreateBlockGrammarExplorer();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the explorer goes first, while the source languages it was created
    // under are still initialized.
    Ex.reset();
    FinalizeSourceLanguages();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    DelphiLanguageSupportsGenerics.store(FSavedGenerics);
  }

  // May be called repeatedly on one explorer, with options changed in between. Tests that parse
  // again look their items up anew instead of keeping pointers from the earlier run.
  void Parse(const QString& Text) { Ex->Refresh(Text); }
  // Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, so the
  // test body still continues, without a parse.
  void ParseFile(const QString& Name) {
    QFile file(TestDataDir() + QStringLiteral("/parser/link/") + Name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Name.toStdString();
    Parse(QString::fromUtf8(file.readAll()));
  }
  TModuleItem* Module() const { return Ex->Module(); }

  // The items of the kinds named Name, in tree order.
  template <class T>
  std::vector<T*> All(const QString& Name, TCodeItems Kinds) const {
    TCodeItemList list;
    Module()->GetItemsOnName(Name, list, Kinds, true);
    std::vector<T*> result;
    // Items found by name that are not of type T are dropped, so the result can be shorter than
    // the list.
    for (TCodeItem* item : list)
      if (auto* t = dynamic_cast<T*>(item)) result.push_back(t);
    return result;
  }
  // Takes the first match in tree order, or nullptr if there is none. Stub classes and nested
  // classes are found as well, so a non-null result does not prove that the class was declared in
  // the source.
  TClassItem* Class(const QString& Name) const {
    auto list = All<TClassItem>(Name, ClassKinds);
    return list.empty() ? nullptr : list.front();
  }
  // The method declarations of a class, in their order.
  static std::vector<TMethodItem*> Decls(const TClassItem* Cls) {
    std::vector<TMethodItem*> result;
    // Only direct children count: for TList<T> with a nested TEnum this yields the methods of
    // TList<T>, not those of TEnum. Stub declarations are included. Cls must not be null.
    for (int i = 0; i < Cls->ChildCount(); ++i)
      if (Cls->Children(i)->Kind() == ckMethod) result.push_back(static_cast<TMethodItem*>(Cls->Children(i)));
    return result;
  }
  // The top-level method implementations, in their order.
  std::vector<TMethodImplItem*> Impls() const {
    std::vector<TMethodImplItem*> result;
    // The module's children also include classes and plain routines, so the cast picks out the
    // method implementations. Tests index the result by the order in which the bodies stand in the
    // source.
    for (int i = 0; i < Module()->ChildCount(); ++i)
      if (auto* impl = dynamic_cast<TMethodImplItem*>(Module()->Children(i))) result.push_back(impl);
    return result;
  }
  // Compares the start of the text, case-sensitively. A short prefix such as "TMissing." therefore
  // covers every message about the members of that class.
  QStringList Messages(const QString& Start) const {
    QStringList result;
    for (int i = 0; i < Ex->Errors()->MsgCount(); ++i) {
      const TMessageDetails* m = Ex->Errors()->Messages(i);
      if (m->Message().startsWith(Start)) result << m->Message();
    }
    return result;
  }
  // Returns the message object rather than its text, for tests that also check type, line or
  // column. Gives nullptr when no message starts that way.
  const TMessageDetails* FirstMessage(const QString& Start) const {
    for (int i = 0; i < Ex->Errors()->MsgCount(); ++i)
      if (Ex->Errors()->Messages(i)->Message().startsWith(Start)) return Ex->Errors()->Messages(i);
    return nullptr;
  }

  std::unique_ptr<TCustomPascalModuleExplorer> Ex;

private:
  bool FSavedGenerics = false;
};

// A unit with one class TFoo whose methods are declared and implemented as given.
QString FooUnit(const QString& Declarations, const QString& Implementations) {
  return QStringLiteral("unit U;\ninterface\ntype\n  TFoo = class\n") + Declarations +
         QStringLiteral("  end;\nimplementation\n") + Implementations + QStringLiteral("end.\n");
}

// --- method linking -----------------------------------------------------------------------------

TEST_F(ParserLinkingTest, OverloadsLinkByParameterSignature) {
  // The bodies come in the order string, Bar, Integer while the declarations run Integer, string,
  // Bar. Pairing by position or by name alone would therefore give wrong partners.
  Parse(FooUnit(QStringLiteral("    procedure Foo(A: Integer); overload;\n"
                               "    procedure Foo(A: string); overload;\n"
                               "    procedure Bar;\n"),
                QStringLiteral("procedure TFoo.Foo(A: string);\nbegin\nend;\n"
                               "procedure TFoo.Bar;\nbegin\nend;\n"
                               "procedure TFoo.Foo(A: Integer);\nbegin\nend;\n")));
  const auto decls = Decls(Class(QStringLiteral("TFoo")));
  const auto impls = Impls();
  ASSERT_EQ(decls.size(), 3u);
  ASSERT_EQ(impls.size(), 3u);
  // Links are checked from both ends, since declaration and implementation each hold a pointer to
  // the other.
  EXPECT_EQ(decls[0]->Impl(), impls[2]);
  EXPECT_EQ(impls[2]->Decl(), decls[0]);
  EXPECT_EQ(decls[1]->Impl(), impls[0]);
  EXPECT_EQ(impls[0]->Decl(), decls[1]);
  EXPECT_EQ(decls[2]->Impl(), impls[1]);
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0) << Ex->Errors()->AsText().toStdString();
}

TEST_F(ParserLinkingTest, LoneImplementationWithOtherParametersIsLinkedWithAWarning) {
  Parse(FooUnit(QStringLiteral("    procedure Foo(A: Integer);\n"),
                QStringLiteral("\nprocedure TFoo.Foo(A: Int64);\nbegin\nend;\n")));
  const auto decls = Decls(Class(QStringLiteral("TFoo")));
  const auto impls = Impls();
  ASSERT_EQ(decls.size(), 1u);
  ASSERT_EQ(impls.size(), 1u);
  EXPECT_EQ(decls[0]->Impl(), impls[0]);
  EXPECT_EQ(impls[0]->Decl(), decls[0]);
  const TMessageDetails* m = FirstMessage(QStringLiteral("Associated method implementation with different parameter list"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->MessageType(), smtWarning);
  EXPECT_EQ(m->LineNumber(), 9);
  EXPECT_EQ(m->Column(), 1);
  EXPECT_EQ(Ex->Errors()->MsgCount(), 1);
}

TEST_F(ParserLinkingTest, UnmatchedOverloadsGetStubDeclarations) {
  // Here two declarations and two bodies are left over, with no matching signature among them.
  // Unlike the lone pair above, the name does not decide which belongs to which, so nothing is
  // paired by guess: both real declarations stay unlinked and each body gets a stub of its own.
  Parse(FooUnit(QStringLiteral("    procedure Foo(A: Integer); overload;\n"
                               "    procedure Foo(A: string); overload;\n"),
                QStringLiteral("procedure TFoo.Foo(A: Double);\nbegin\nend;\n"
                               "procedure TFoo.Foo(A: Boolean);\nbegin\nend;\n")));
  auto* foo = Class(QStringLiteral("TFoo"));
  const auto decls = Decls(foo);
  const auto impls = Impls();
  // Two declared methods plus two stubs. The stubs are appended, so they sit at indexes 2 and 3.
  ASSERT_EQ(decls.size(), 4u);
  EXPECT_EQ(decls[0]->Impl(), nullptr);
  EXPECT_EQ(decls[1]->Impl(), nullptr);
  for (TMethodItem* stub : {decls[2], decls[3]}) {
    EXPECT_TRUE(stub->Stub());
    // A line number of -1 marks an item that has no place in the source text.
    EXPECT_EQ(stub->LineNr(), -1);
    ASSERT_NE(stub->Impl(), nullptr);
    EXPECT_EQ(stub->Impl()->Decl(), stub);
    EXPECT_EQ(stub->Parameters(), stub->Impl()->Parameters());
    EXPECT_EQ(stub->Name(), QStringLiteral("Foo"));
  }
  // Guards against both stubs pointing to the same body.
  EXPECT_NE(decls[2]->Impl(), decls[3]->Impl());
  EXPECT_EQ(Messages(QStringLiteral("TFoo.Foo declaration not found")).size(), 2);
  const TMessageDetails* m = FirstMessage(QStringLiteral("TFoo.Foo declaration not found"));
  EXPECT_EQ(m->MessageType(), smtWarning);
  // No warning about a different parameter list may appear, as that would mean a body had been
  // attached to one of the real overloads after all.
  EXPECT_TRUE(Messages(QStringLiteral("Associated method")).isEmpty());
}

TEST_F(ParserLinkingTest, DeclarationsWithoutImplementationStayUnlinkedAndQuiet) {
  // Alpha sorts before the one implemented name and Zulu after it, so there is an unlinked
  // declaration on either side of the match. A declaration without a body produces no message and
  // no stub, in contrast to a body without a declaration.
  Parse(FooUnit(QStringLiteral("    procedure Alpha;\n    procedure Zulu;\n    procedure Mike;\n"),
                QStringLiteral("procedure TFoo.Mike;\nbegin\nend;\n")));
  const auto decls = Decls(Class(QStringLiteral("TFoo")));
  ASSERT_EQ(decls.size(), 3u);
  EXPECT_EQ(decls[0]->Impl(), nullptr);
  EXPECT_EQ(decls[1]->Impl(), nullptr);
  ASSERT_NE(decls[2]->Impl(), nullptr);
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0);
}

TEST_F(ParserLinkingTest, ImplementationsOfAMissingClassShareOneStubClass) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "implementation\n"
                       "procedure TMissing.Run;\nbegin\nend;\n"
                       "procedure TMissing.Stop;\nbegin\nend;\n"
                       "procedure TOther.Go;\nbegin\nend;\n"
                       "end.\n"));
  const auto missing = All<TClassItem>(QStringLiteral("TMissing"), ClassKinds);
  // The second body must reuse the stub class made for the first instead of adding another.
  ASSERT_EQ(missing.size(), 1u);
  TClassItem* stub = missing.front();
  EXPECT_TRUE(stub->Stub());
  EXPECT_TRUE(stub->BadFormat());
  EXPECT_EQ(stub->Parent(), Module());
  EXPECT_EQ(stub->LineNr(), -1);
  const auto decls = Decls(stub);
  ASSERT_EQ(decls.size(), 2u);
  for (TMethodItem* decl : decls) {
    EXPECT_TRUE(decl->Stub());
    ASSERT_NE(decl->Impl(), nullptr);
    EXPECT_EQ(decl->Impl()->Decl(), decl);
  }
  EXPECT_EQ(Messages(QStringLiteral("Class TMissing interface not found")),
            QStringList{QStringLiteral("Class TMissing interface not found in line 4 col 1")});
  EXPECT_EQ(Messages(QStringLiteral("Class TOther interface not found")).size(), 1);
  // The class message stands for its methods too: no "declaration not found" is reported for the
  // single members of a stub class.
  EXPECT_TRUE(Messages(QStringLiteral("TMissing.")).isEmpty());
  // One message for each missing class, two in all, although there are three bodies.
  EXPECT_EQ(Ex->Errors()->MsgCount(), 2);
}

TEST_F(ParserLinkingTest, GenericClassesLinkByArityForm) {
  // Covers three forms at once: a method of a generic class, a method with a type parameter of its
  // own, and a method of a class nested in a generic one, whose body is reached through the path
  // TList<T>.TEnum.
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "type\n"
                       "  TList<T> = class\n"
                       "    procedure Add(const Item: T);\n"
                       "    function Map<R>(const F: T): R;\n"
                       "  type\n"
                       "    TEnum = class\n"
                       "      function Next: Boolean;\n"
                       "    end;\n"
                       "  end;\n"
                       "implementation\n"
                       "procedure TList<T>.Add(const Item: T);\nbegin\nend;\n"
                       "function TList<T>.Map<R>(const F: T): R;\nbegin\nend;\n"
                       "function TList<T>.TEnum.Next: Boolean;\nbegin\nend;\n"
                       "end.\n"));
  auto* list = Class(QStringLiteral("TList<T>"));
  ASSERT_NE(list, nullptr);
  // The reference name keeps the angle brackets but drops the parameter name, so TList<T> becomes
  // TList<>.
  EXPECT_EQ(list->RefTypeName(), QStringLiteral("TList<>"));
  for (TMethodItem* decl : Decls(list)) {
    SCOPED_TRACE(decl->Name().toStdString());
    ASSERT_NE(decl->Impl(), nullptr);
    // A stub would also have an implementation, so the non-null check alone does not show that the
    // real declaration was matched.
    EXPECT_FALSE(decl->Stub());
  }
  auto* enumerator = Class(QStringLiteral("TEnum"));
  ASSERT_NE(enumerator, nullptr);
  ASSERT_EQ(Decls(enumerator).size(), 1u);
  EXPECT_NE(Decls(enumerator)[0]->Impl(), nullptr);
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0) << Ex->Errors()->AsText().toStdString();
}

TEST_F(ParserLinkingTest, RecordMethodsLinkExceptInTheTwoOldestModes) {
  const struct {
    TDelphiLanguageMode Mode;
    bool Linked;
  } cases[] = {
      {dlmDelphi7Win32, false},
      {dlmDelphi9Win32, false},
      {dlmDelphi10Win32, true},
      {dlmDelphi12Win32, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    // The mode has to be set before Parse, as linking runs as part of it. TearDown restores the
    // default after the last case.
    DelphiLanguageMode.store(c.Mode);
    Parse(QStringLiteral("unit U;\ninterface\ntype\n  TRec = record\n    procedure Clear;\n  end;\n"
                         "implementation\nprocedure TRec.Clear;\nbegin\nend;\nend.\n"));
    auto* rec = Class(QStringLiteral("TRec"));
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(Decls(rec).size(), 1u);
    // The expected link depends on the mode: null for the first two cases, set for the last two.
    EXPECT_EQ(Decls(rec)[0]->Impl() != nullptr, c.Linked);
    // The record is declared: no stub class either way.
    EXPECT_EQ(All<TClassItem>(QStringLiteral("TRec"), ClassKinds).size(), 1u);
    // Leaving the method unlinked in the older modes is silent as well.
    EXPECT_EQ(Ex->Errors()->MsgCount(), 0);
  }
}

TEST_F(ParserLinkingTest, InterfacesAreNeverMatched) {
  // The body names an interface type, which is found but not matched: no link in either direction,
  // no stub and no message.
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "type\n"
                       "  IFoo = interface\n"
                       "    procedure Run;\n"
                       "  end;\n"
                       "implementation\n"
                       "procedure IFoo.Run;\nbegin\nend;\n"
                       "end.\n"));
  auto* intf = Class(QStringLiteral("IFoo"));
  ASSERT_NE(intf, nullptr);
  // Still one declaration, so the body did not cause a stub to be added to the interface.
  ASSERT_EQ(Decls(intf).size(), 1u);
  EXPECT_EQ(Decls(intf)[0]->Impl(), nullptr);
  ASSERT_EQ(Impls().size(), 1u);
  EXPECT_EQ(Impls()[0]->Decl(), nullptr);
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0);
}

TEST_F(ParserLinkingTest, ClassMethodsAndInstanceMethodsOfOneNameAreTold) {
  // Name and parameters are identical; only the word "class" tells the two methods apart. The
  // bodies come in the opposite order, so a match that ignored that word could link them
  // crosswise.
  Parse(FooUnit(QStringLiteral("    class procedure Make(A: Integer); overload;\n"
                               "    procedure Make(A: Integer); overload;\n"),
                QStringLiteral("procedure TFoo.Make(A: Integer);\nbegin\nend;\n"
                               "class procedure TFoo.Make(A: Integer);\nbegin\nend;\n")));
  const auto decls = Decls(Class(QStringLiteral("TFoo")));
  const auto impls = Impls();
  ASSERT_EQ(decls.size(), 2u);
  ASSERT_EQ(impls.size(), 2u);
  EXPECT_EQ(decls[0]->Impl(), impls[1]);
  EXPECT_EQ(decls[1]->Impl(), impls[0]);
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0);
}

TEST_F(ParserLinkingTest, ManyMethodsLinkWhateverTheirOrderAndCase) {
  // Declared in one order, implemented in another, names written in other cases.
  const QStringList names{QStringLiteral("Kilo"),  QStringLiteral("Alpha"), QStringLiteral("Echo"),
                          QStringLiteral("Bravo"), QStringLiteral("Juliet"), QStringLiteral("Delta"),
                          QStringLiteral("India"), QStringLiteral("Charlie"), QStringLiteral("Hotel"),
                          QStringLiteral("Foxtrot"), QStringLiteral("Golf"), QStringLiteral("Lima")};
  QString declarations;
  for (const QString& name : names) {
    declarations += QStringLiteral("    procedure %1(A: Integer); overload;\n").arg(name);
    declarations += QStringLiteral("    procedure %1(const S: string); overload;\n").arg(name);
  }
  QString implementations;
  // Walks the odd indexes backwards: 11 (Lima), 9, 7, 5, 3, 1. The index must be signed, because
  // the loop ends when it reaches -1. Within each pair the string overload comes first, the
  // reverse of the declarations, and the case differs between the two bodies.
  for (qsizetype i = names.size() - 1; i >= 0; i -= 2) {
    implementations += QStringLiteral("procedure TFoo.%1(const S: string);\nbegin\nend;\n").arg(names[i].toUpper());
    implementations += QStringLiteral("procedure TFoo.%1(A: Integer);\nbegin\nend;\n").arg(names[i].toLower());
  }
  // The even indexes 0 to 10 follow forwards, so together the loops implement every name once.
  // Here the class name itself is written in lower case for the Integer overloads.
  for (qsizetype i = 0; i < names.size(); i += 2) {
    implementations += QStringLiteral("procedure tfoo.%1(A: Integer);\nbegin\nend;\n").arg(names[i]);
    implementations += QStringLiteral("procedure TFoo.%1(const S: string);\nbegin\nend;\n").arg(names[i]);
  }
  Parse(FooUnit(declarations, implementations));
  const auto decls = Decls(Class(QStringLiteral("TFoo")));
  // Also shows that no stubs were added: a body that failed to match would have raised the count
  // above 24.
  ASSERT_EQ(decls.size(), 24u);
  for (TMethodItem* decl : decls) {
    SCOPED_TRACE(decl->Name().toStdString());
    ASSERT_NE(decl->Impl(), nullptr);
    EXPECT_EQ(decl->Impl()->Decl(), decl);
    EXPECT_EQ(decl->Impl()->Name().compare(decl->Name(), Qt::CaseInsensitive), 0);
    // The names may differ in case, but the parameter lists are compared exactly, so this catches
    // a link to the wrong overload.
    EXPECT_EQ(decl->Impl()->Parameters(), decl->Parameters());
  }
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0) << Ex->Errors()->AsText().toStdString();
}

// --- procedure linking --------------------------------------------------------------------------

TEST_F(ParserLinkingTest, UnitProceduresLinkAcrossSectionsAndGetTheirVisibility) {
  // Three cases: Shown is declared in the interface section, Hidden has only a body, and Later is
  // declared by "forward" inside the implementation section.
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "procedure Shown(A: Integer);\n"
                       "implementation\n"
                       "procedure Later; forward;\n"
                       "procedure Hidden;\nbegin\nend;\n"
                       "procedure Shown(A: Integer);\nbegin\nend;\n"
                       "procedure Later;\nbegin\nend;\n"
                       "end.\n"));
  const auto shown = All<TProcData>(QStringLiteral("Shown"), TCodeItems{ckProcedure});
  ASSERT_EQ(shown.size(), 2u);
  // Tree order puts the declaration before the body, so index 0 is the declaration here and for
  // Later below.
  EXPECT_EQ(shown[0]->Impl(), shown[1]);
  EXPECT_EQ(shown[1]->Decl(), shown[0]);
  // Visibility belongs to the single item: the interface declaration is public while its linked
  // body is not.
  EXPECT_TRUE(shown[0]->IsPublic());
  EXPECT_FALSE(shown[1]->IsPublic());

  const auto hidden = All<TProcData>(QStringLiteral("Hidden"), TCodeItems{ckProcedure});
  // A routine without a declaration is normal, so unlike a method body it gets neither a stub nor
  // a message.
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0]->Decl(), nullptr);
  EXPECT_FALSE(hidden[0]->IsPublic());

  const auto later = All<TProcData>(QStringLiteral("Later"), TCodeItems{ckProcedure});
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0]->Impl(), later[1]);
  EXPECT_EQ(later[1]->Decl(), later[0]);
  // A forward declaration links like an interface one but does not make the routine public.
  EXPECT_FALSE(later[0]->IsPublic());
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0);
}

TEST_F(ParserLinkingTest, ProgramProceduresLinkOnlyThroughForwardDeclarations) {
  // A program has no interface section, so "forward" is what marks a declaration. The external
  // routine has no body of its own, and the body of Other follows directly after it.
  Parse(QStringLiteral("program P;\n"
                       "procedure Early; forward;\n"
                       "procedure Ext; external 'lib.so';\n"
                       "procedure Other;\nbegin\nend;\n"
                       "procedure Early;\nbegin\nend;\n"
                       "begin\n"
                       "end.\n"));
  const auto early = All<TProcData>(QStringLiteral("Early"), TCodeItems{ckProcedure});
  ASSERT_EQ(early.size(), 2u);
  EXPECT_EQ(early[0]->Impl(), early[1]);
  const auto ext = All<TProcData>(QStringLiteral("Ext"), TCodeItems{ckProcedure});
  // No partner is invented for the external routine, and it does not take the next body as its
  // own.
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_EQ(ext[0]->Decl(), nullptr);
  EXPECT_EQ(ext[0]->Impl(), nullptr);
  EXPECT_EQ(Ex->Errors()->MsgCount(), 0);
}

TEST_F(ParserLinkingTest, SkipImplementationLinksNothing) {
  // Set before Parse, since the option governs how the module is read. The declaration is still in
  // the tree, but without a link.
  Ex->SetSkipImplementation(true);
  Parse(FooUnit(QStringLiteral("    procedure Foo;\n"), QStringLiteral("procedure TFoo.Foo;\nbegin\nend;\n")));
  for (TMethodItem* decl : Decls(Class(QStringLiteral("TFoo")))) EXPECT_EQ(decl->Impl(), nullptr);
  // Skipped bodies must not lead to complaints about classes that were not found.
  EXPECT_TRUE(Messages(QStringLiteral("Class")).isEmpty());
}

// --- class warnings -----------------------------------------------------------------------------

TEST_F(ParserLinkingTest, ClassWarningsFollowTheFilterAndTheDetailedHintsOption) {
  const QString text = QStringLiteral("unit U;\n"
                                      "interface\n"
                                      "type\n"
                                      "  TFoo = class\n"
                                      "    [Stored]\n"
                                      "    FValue: Integer;\n"
                                      "  type\n"
                                      "    TInner = class\n"
                                      "      [Weak] FRef: TObject;\n"
                                      "    end;\n"
                                      "  end;\n"
                                      "implementation\n"
                                      "end.\n");
  // By default attributes are not reported.
  Parse(text);
  EXPECT_TRUE(Messages(QStringLiteral("Ignored Attibute(s)")).isEmpty());

  Ex->SetClassWarningFilter(TClassItemWarnings{cwAttribute, cwIrregularMetaData});
  Parse(text);
  // Nested classes are not visited.
  EXPECT_EQ(Messages(QStringLiteral("Ignored Attibute(s)")),
            QStringList{QStringLiteral("Ignored Attibute(s) in TFoo declaration in line 4 col 3")});
  EXPECT_EQ(FirstMessage(QStringLiteral("Ignored Attibute(s)"))->MessageType(), smtWarning);

  // An irregular comment: with detailed hints the parse reported it, this step does not.
  auto* foo = Class(QStringLiteral("TFoo"));
  ASSERT_NE(foo, nullptr);
  // The text holds no irregular comment, so the flag is set by hand and EmitClassWarnings is
  // called directly. A new parse would build its result from the text and not from this flag.
  foo->SetIrregularMetaData(true);
  Ex->SetDetailedMetaDataHints(true);
  Ex->EmitClassWarnings();
  EXPECT_TRUE(Messages(QStringLiteral("Irregular Comment or Attribute in TFoo")).isEmpty());
  // Same tree and same flag; only the option has changed, so the message that appears now comes
  // from this switch alone.
  Ex->SetDetailedMetaDataHints(false);
  Ex->EmitClassWarnings();
  const TMessageDetails* m = FirstMessage(QStringLiteral("Irregular Comment or Attribute in TFoo"));
  ASSERT_NE(m, nullptr);
  // This text carries no "in line ... col ..." ending, unlike the attribute warning. The position
  // is found only in the message's own fields.
  EXPECT_EQ(m->Message(), QStringLiteral("Irregular Comment or Attribute in TFoo"));
  EXPECT_EQ(m->MessageType(), smtInfo);
  EXPECT_EQ(m->LineNumber(), 4);
  EXPECT_EQ(m->Column(), 3);
}

TEST_F(ParserLinkingTest, IrregularCommentIsReportedOnceAtTheEndWithoutDetailedHints) {
  // With detailed hints off, the parse only marks the class, and the closing step reports it. The
  // trailing comment behind Run is what sets the mark.
  Ex->SetDetailedMetaDataHints(false);
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "type\n"
                       "  TFoo = class\n"
                       "    procedure Run; // trailing\n"
                       "  end;\n"
                       "implementation\n"
                       "end.\n"));
  auto* foo = Class(QStringLiteral("TFoo"));
  ASSERT_NE(foo, nullptr);
  EXPECT_TRUE(foo->IrregularMetaData());
  // Exactly one message: reporting both during the parse and at the end would give two.
  EXPECT_EQ(Messages(QStringLiteral("Irregular Comment or Attribute in TFoo")).size(), 1);
}

// --- a whole unit -------------------------------------------------------------------------------

TEST_F(ParserLinkingTest, ShapesUnitEndsWithEveryImplementationDeclared) {
  ParseFile(QStringLiteral("Shapes.pas"));
  // Every method implementation has a declaration, real or stub, that points back.
  const auto impls = Impls();
  // This count and those below are tied to the contents of Shapes.pas, so a change to that file
  // has to be carried over here.
  ASSERT_EQ(impls.size(), 7u);
  for (TMethodImplItem* impl : impls) {
    SCOPED_TRACE(impl->NamePath().toStdString());
    ASSERT_NE(impl->Decl(), nullptr);
    // Follows the link there and back, which fails if two bodies share one declaration.
    EXPECT_EQ(impl->Decl()->Impl(), impl);
  }
  auto* shape = Class(QStringLiteral("TShape"));
  ASSERT_NE(shape, nullptr);
  for (TMethodItem* decl : Decls(shape)) EXPECT_FALSE(decl->Stub());
  auto* circle = Class(QStringLiteral("TCircle"));
  ASSERT_NE(circle, nullptr);
  const auto circleDecls = Decls(circle);
  ASSERT_EQ(circleDecls.size(), 3u);
  // The stub made for the undeclared Scale comes last in the class and takes its parameter list
  // from the body.
  EXPECT_TRUE(circleDecls[2]->Stub());
  EXPECT_EQ(circleDecls[2]->Name(), QStringLiteral("Scale"));
  EXPECT_EQ(circleDecls[2]->Parameters(), QStringLiteral("Factor: Double"));
  EXPECT_EQ(Messages(QStringLiteral("TCircle.Scale declaration not found")).size(), 1);
  EXPECT_EQ(Messages(QStringLiteral("Associated method implementation")).size(), 1);
  const auto area = All<TProcData>(QStringLiteral("TotalArea"), TCodeItems{ckProcedure});
  ASSERT_EQ(area.size(), 2u);
  EXPECT_EQ(area[0]->Impl(), area[1]);
  // The two messages are the ones checked above: the missing Scale declaration and one pair linked
  // despite different parameters.
  EXPECT_EQ(Ex->Errors()->MsgCount(), 2) << Ex->Errors()->AsText().toStdString();
}

// --- design info --------------------------------------------------------------------------------

class TRecordingExtractor : public TDesignInfoExtractorBase {
public:
  // Static, because the extractor object is created through the factory and the test never gets
  // hold of it.
  static inline int Runs = 0;
  static inline TModuleItem* Seen = nullptr;
  // Matches the function pointer that PascalDesignInfoExtractor stores.
  static std::unique_ptr<TDesignInfoExtractorBase> Create() { return std::make_unique<TRecordingExtractor>(); }
  void ExtractDesignInfo(TModuleItem* Module) override {
    ++Runs;
    Seen = Module;
    // Leaves a visible trace on the module: the design info is non-null without the extractor and
    // null once it has run.
    Module->SetDesignInfo(nullptr);
  }
};

TEST_F(ParserLinkingTest, DesignInfoExtractorRunsAfterAFullParseOnlyWhenInstalled) {
  const QString text = QStringLiteral("unit U;\ninterface\nimplementation\n{$R *.dfm}\nend.\n");
  // The counter is static and keeps its value if the test is repeated in one process.
  TRecordingExtractor::Runs = 0;
  Parse(text);
  EXPECT_EQ(TRecordingExtractor::Runs, 0);
  EXPECT_NE(Module()->DesignInfo(), nullptr);

  PascalDesignInfoExtractor.store(&TRecordingExtractor::Create);
  // The hook is global, so a guard object clears it however the test body is left. Otherwise later
  // tests would run this extractor too.
  struct TUninstall {
    ~TUninstall() { PascalDesignInfoExtractor.store(nullptr); }
  } uninstall;
  Parse(text);
  EXPECT_EQ(TRecordingExtractor::Runs, 1);
  EXPECT_EQ(TRecordingExtractor::Seen, Module());
  EXPECT_EQ(Module()->DesignInfo(), nullptr);

  // The extractor is still installed, but a parse that skips the implementation does not call it,
  // so the count stays at 1.
  Ex->SetSkipImplementation(true);
  Parse(text);
  EXPECT_EQ(TRecordingExtractor::Runs, 1);

  // Called directly without a module, the hook function returns without running the installed
  // extractor.
  ExtractDesignInfo(nullptr);
  EXPECT_EQ(TRecordingExtractor::Runs, 1);
}

}  // namespace

}  // namespace kyx::test
