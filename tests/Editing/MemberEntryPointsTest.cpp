// The entry points of the member commands and their hand-offs to wizards, templates and
// snippets.
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "ItemOperationsTestSupport.h"

#include "Editing/TextHost/FieldToPropertyScripts.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "Engine/Surrounds.h"
#include "World/Editable.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <QScopeGuard>

namespace kyx::test {
namespace {

// Expected messages take the kind's wording from the same lookup, so these tests pin the sentence
// around it and not the display text.
QString Name(TCodeItemKind Kind) { return CodeItemDisplayName(Kind, lanUndefined); }

class MemberEntryPoints : public ItemOperationsTest {
protected:
  // The base set-up runs before the unit is opened. Every line and column below refers to
  // entries.pas unless a test opens another unit, so adding a line to that fixture shifts the
  // positions and the expected line numbers.
  void SetUp() override {
    ItemOperationsTest::SetUp();
    Open("entries.pas");
  }
  // Lines and columns count from 0, as in the buffer.
  void CursorAt(int Line, int Column) { Link().EditorInterface()->SetCursor(Line, Column); }
};

TEST_F(MemberEntryPoints, MemberConversionIsCheckedBeforeItIsHandedOver) {
  TTestItemEditor& editor = Editor();
  CursorAt(0, 2);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ConvertMemberAtCurLine(ckProperty); }),
            "No class member found at this position to convert to " + Name(ckProperty));
  CursorAt(12, 6);
  // A plain module editor converts nothing.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ConvertMemberAtCurLine(ckProperty); }),
            "Converting " + Name(ckField) + " into " + Name(ckProperty) + " not supported");
  editor.Conversion.SupportedSources = {ckField, ckMethod};
  editor.Conversion.SupportedTargets = {ckProperty};
  // ckField is missing from the supported targets too, yet the message names both kinds. The check
  // for equal kinds therefore comes before the check of the target, whose message is the one
  // expected next for ckEvent.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ConvertMemberAtCurLine(ckField); }),
            "Converting " + Name(ckField) + " into " + Name(ckField) + " not supported")
      << "the same kind";
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ConvertMemberAtCurLine(ckEvent); }),
            "Converting members into " + Name(ckEvent) + " not supported.");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ConvertMemberAtCurLine(ckProperty); }),
            "This function is not implemented")
      << "handed to the refactoring interface, which a plain editor lacks";
  editor.Conversion.SupportedTargets = {ckProperty, ckField};
  // The cursor is now on a method of an interface. Source and target kinds are both on the
  // supported lists, so only the place is left to refuse: an interface can't hold the field that
  // would result.
  CursorAt(6, 14);
  editor.Conversion.SupportedSources = {ckMethod};
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ConvertMemberAtCurLine(ckField); }),
            "Converting " + Name(ckMethod) + " into " + Name(ckField) + " not supported in this context");
}

TEST_F(MemberEntryPoints, CreationalWizard) {
  TTestItemEditor& editor = Editor();
  auto* intf = static_cast<TClassItem*>(Find("IFoo", ckInterface));
  auto* impl = static_cast<TClassItem*>(Find("TImpl", ckClass));
  // An interface and a null class get the same message, so a caller may pass null without a check
  // of its own.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.InvokeCreationalWizard(intf, nullptr); }),
            "Cannot invoke creational wizard on this classifier");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.InvokeCreationalWizard(nullptr, nullptr); }),
            "Cannot invoke creational wizard on this classifier");
  // The script plays the user at the dialog: false cancels and true accepts.
  TEditorScripts::Add(etCreationalWizardData, [](TEditable&) { return false; });
  editor.InvokeCreationalWizard(impl, nullptr);
  EXPECT_TRUE(editor.Calls.isEmpty()) << "wizard dialog cancelled";
  TClassItem* seenClass = nullptr;
  TDesignerInterface* seenDesigner = nullptr;
  TEditorScripts::Add(etCreationalWizardData, [&](TEditable& Part) {
    // The cast to a reference throws when the dialog is given any other data type, so a wrong
    // hand-over can't go unnoticed.
    auto& data = dynamic_cast<TCreationalWizardData&>(Part);
    seenClass = data.GetBaseClass();
    seenDesigner = data.Designer();
    return true;
  });
  CursorAt(14, 16);
  editor.InvokeCreationalWizardAtCurLine();
  EXPECT_EQ(Joined(editor.Calls), "creational 1");
  EXPECT_EQ(seenClass, Find("TImpl", ckClass));
  EXPECT_EQ(seenDesigner, Link().Designer());
  // With no class at the cursor the refusal comes from the lookup, and its wording differs from
  // that of the direct call with null above.
  CursorAt(0, 0);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.InvokeCreationalWizardAtCurLine(); }),
            "Operation not allowed on this classifier type");
}

TEST_F(MemberEntryPoints, ParameterWizardProposesTheSelectedIdentifier) {
  TTestItemEditor& editor = Editor();
  TTextEditorInterface& view = *Link().EditorInterface();
  const auto isMethod = [](const TCodeItem* X) { return X->Kind() == ckMethod; };
  // The routine's own name selected: no proposal.
  view.SetSelRect(TRect{14, 14, 20, 14});
  // With no item passed, the wizard still ends on Helper, the routine on the selected line. The
  // "detect" entry carries the proposed name, which is empty here because a routine's own name
  // makes no sense as its parameter.
  editor.InvokeParamWizard(pwoAddParam, lanPascal, nullptr, isMethod);
  EXPECT_EQ(Joined(editor.Calls), "detect |result Helper (A: Integer) new=");
  editor.Calls.clear();
  view.SetSelRect(TRect{4, 12, 10, 12});  // "FCount"
  editor.InvokeParamWizard(pwoAddParam, lanPascal, Find("Helper", ckMethod), isMethod);
  EXPECT_EQ(Joined(editor.Calls), "detect FCount|result Helper (A: Integer) new=FCount");
  editor.Calls.clear();
  view.SetSelRect(TRect{2, 13, 8, 13});  // "public": no name for a variable
  editor.InvokeParamWizard(pwoRenameParam, lanPascal, Find("Helper", ckMethod), isMethod);
  EXPECT_EQ(Joined(editor.Calls), "result Helper (A: Integer) new=");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] {
              // The filter decides on the item: isMethod gives false for a field. The next call
              // refuses Helper itself, accepted above, because its filter rejects everything.
              editor.InvokeParamWizard(pwoInvoke, lanPascal, Find("FCount", ckField), isMethod);
            }),
            "Operation only allowed on method implementations");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] {
              editor.InvokeParamWizard(pwoInvoke, lanPascal, Find("Helper", ckMethod),
                                       [](const TCodeItem*) { return false; });
            }),
            "Operation only allowed on method implementations");
}

TEST_F(MemberEntryPoints, ParameterWizardResultIsAppliedOnlyWhenConfirmed) {
  TTestItemEditor& editor = Editor();
  auto* helper = static_cast<TProcItem*>(Find("Helper", ckMethod));
  TEditorScripts::Add(etParameterWizard, [](TEditable&) { return false; });
  // A null filter lets the item through, so it is the cancelled dialog alone that leaves the calls
  // empty and the parameters as they were.
  editor.InvokeParamWizard(pwoInvoke, lanPascal, helper, nullptr);
  EXPECT_TRUE(editor.Calls.isEmpty());
  EXPECT_EQ(helper->Parameters(), "A: Integer");
  TEditorScripts::Add(etParameterWizard, [](TEditable& Part) {
    // The script edits the wizard's data, not the method. The new list reaches the method only
    // after the dialog returns true, which the check of Parameters() below confirms.
    dynamic_cast<TParamWizardData&>(Part).Params = QStringLiteral("A: Integer; B: Boolean");
    return true;
  });
  editor.InvokeParamWizard(pwoInvoke, lanPascal, helper, nullptr);
  EXPECT_EQ(Joined(editor.Calls), "result Helper (A: Integer; B: Boolean) new=");
  EXPECT_EQ(helper->Parameters(), "A: Integer; B: Boolean");
}

TEST_F(MemberEntryPoints, ChangeParametersSkipsWiredHandlers) {
  TTestItemEditor& editor = Editor();
  TList selection;
  // The selection mixes a method and a field. Only Helper yields a result entry, so an item
  // without parameters is passed over and doesn't stop the run.
  selection.Add(Find("Helper", ckMethod));
  selection.Add(Find("FCount", ckField));
  TParamWizardData data("A: Integer; B: string", lanPascal);
  editor.ChangeParameters(&selection, &data);
  EXPECT_EQ(Joined(editor.Calls), "result Helper (A: Integer; B: string) new=");
}

TEST_F(MemberEntryPoints, FieldToPropertyOptions) {
  TTestItemEditor& editor = Editor();
  TFieldToPropertyOptions options;
  // Asked before any script is installed, the call accepts and fills in the defaults: read from
  // the field, no write access, a public property over a private field. The class kind comes from
  // the argument.
  EXPECT_TRUE(editor.GetFieldToPropertyOptions(clClass, options));
  EXPECT_EQ(options.ReadAccess, rwField);
  EXPECT_EQ(options.WriteAccess, rwNone);
  EXPECT_EQ(options.BaseClassKind, clClass);
  EXPECT_EQ(options.PropertyVisibility, scPublic);
  EXPECT_EQ(options.FieldVisibility, scPrivate);
  EXPECT_FALSE(options.RedivedErivivoRenamedField);
  EXPECT_EQ(options.Language, editor.LanguageKind());
  InstallScriptedFieldToPropertyOptions();
  // The guard runs however the test is left, so neither the installed handler nor unused scripts
  // reach the next test.
  const auto uninstall = qScopeGuard([] {
    UninstallScriptedFieldToPropertyOptions();
    TFieldToPropertyScripts::Clear();
  });
  TFieldToPropertyOptions unchanged;
  EXPECT_TRUE(editor.GetFieldToPropertyOptions(clClass, unchanged)) << "no script: accepted, unchanged";
  EXPECT_EQ(unchanged.ReadAccess, rwField);
  TFieldToPropertyScripts::Add([](TFieldToPropertyOptions& O) {
    O.WriteAccess = rwMethod;
    return false;
  });
  // Cancelling doesn't roll the options back: the script's write access stays in the reused
  // object, and the class kind follows the new argument. Callers must go by the return value.
  EXPECT_FALSE(editor.GetFieldToPropertyOptions(clRecord, options)) << "the dialog cancelled";
  EXPECT_EQ(options.WriteAccess, rwMethod);
  EXPECT_EQ(options.BaseClassKind, clRecord);
  // Both calls since the installation count, the one that found no script included.
  EXPECT_EQ(TFieldToPropertyScripts::Runs(), 2);
  EXPECT_EQ(TFieldToPropertyScripts::Pending(), 0);
}

TEST_F(MemberEntryPoints, MemberAdditionsCheckTheClassifier) {
  TTestItemEditor& editor = Editor();
  CursorAt(14, 16);
  // In this test "not implemented" is the good outcome: the classifier check has passed and the
  // call has reached the step that a plain editor lacks. "Not allowed" means the check itself
  // refused.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddMemberAtCurLine(ckField); }), "This function is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddMemberAtCurLine(ckEnumValue); }),
            "Operation not allowed on this classifier type");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddIndexerAtCurLine(); }), "This function is not implemented");
  // The expected message follows what the class kind says it supports, so the test holds whether
  // or not classes take operators.
  const bool classOperators =
      static_cast<TClassItem*>(Find("TImpl", ckClass))->ClassifierKind()->SupportedMethodKinds().Contains(mkOperator);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddOperatorsAtCurLine(); }),
            classOperators ? "This function is not implemented" : "Operation not allowed on this classifier type");
  CursorAt(18, 4);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddOperatorsAtCurLine(); }), "This function is not implemented")
      << "records take operators";
  CursorAt(6, 14);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddMemberAtCurLine(ckField); }),
            "Operation not allowed on this classifier type")
      << "interfaces take no fields";
  TList none;
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.DefaultSortClasses(none); }), "This function is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddParameter(); }), "This function is not implemented");
  // Unlike the calls above, these three return quietly, the last one even with null, and leave the
  // edit count at 0.
  editor.AddLocalVar();
  editor.AddExplainingVar();
  editor.UseModule(nullptr);
  EXPECT_EQ(Link().Synchronizer()->EditCount(), 0);
}

TEST_F(MemberEntryPoints, InsertsAttributesBottomUpAtTheMembersIndentation) {
  const TGoldenCase golden = Golden("insert", [&](TTextModuleLink& L) {
                             TList items;
                             items.Add(FindItem("Run"));
                             items.Add(FindItem("Stop"));
                             L.Editor()->InsertAttribute(items, "[Test]");
                           });
  EXPECT_TRUE(RunGolden(ItemsFixture("attributes.pas"), golden));
  QList<int> lines;
  const TIntList& members = *Link().Editor()->EditResult()->MemberLines();
  for (int i = 0; i < members.Count(); ++i) lines << members.Values(i);
  // Sorted so that the check doesn't depend on the order in which the lines were recorded.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, QList<int>({9, 11})) << "the methods' new lines";
  EXPECT_EQ(BufferLines().at(9), "  procedure Run;");
  EXPECT_EQ(BufferLines().at(11), "  procedure Stop;");
}

TEST_F(MemberEntryPoints, AttributeAtTheCursorComesFromTheAttributeTemplates) {
  TTestItemEditor& editor = Open("attributes.pas");
  TTextEditorInterface& view = *Link().EditorInterface();
  view.SetCursor(0, 0);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddAttributeAtCurLine(); }),
            "No entity available at this position");
  view.SetCursor(9, 4);
  const QStringList before = BufferLines();
  editor.AddAttributeAtCurLine();
  EXPECT_EQ(Joined(BufferLines()), Joined(before)) << "no template chosen";
  // Starts on another kind, so the later check proves that the handler ran and was asked for
  // attribute templates.
  TSurroundStoreKind store = sskDefault;
  QString macros;
  EditingHooks().SurroundWithHandler = [&](TSurroundTemplateContext& Context, TSurroundTemplateData& Data) {
    store = Context.StoreKind();
    macros = Joined(Context.Macros()->ToStringList());
    Data.Prefix = "[Test]";
    return true;
  };
  editor.AddAttributeAtCurLine();
  EXPECT_EQ(store, sskAttributes);
  EXPECT_EQ(macros, "classname=TFoo");
  EXPECT_EQ(BufferLines().at(9), "  [Test]");
  EXPECT_EQ(BufferLines().at(10), "  procedure Stop;");
}

TEST_F(MemberEntryPoints, InterfaceSupportFromTheSameModule) {
  TTestItemEditor& editor = Editor();
  auto* impl = static_cast<TClassItem*>(Find("TImpl", ckClass));
  editor.AddInterfaceSupportFromRefName(impl, "IFoo");
  // The interface is in the same module, so there is no "locate" step, unlike for IBar in the next
  // test.
  EXPECT_EQ(Joined(editor.Calls), "copy|paste");
  EXPECT_EQ(editor.PasteParent, impl);
  EXPECT_TRUE(editor.PasteFixedTarget);
  // The copied members travel as the text of a small unit, with a unit header in front of them.
  EXPECT_EQ(Joined(editor.Pasted), "unit _Kv_Copy_Buffer_;|    procedure X;|    function Y: Integer;");
  EXPECT_EQ(editor.EditResult()->ContentsLine(), 10);
  EXPECT_EQ(editor.EditResult()->EditorFocusLine(), 10);
  editor.Calls.clear();
  // A record is skipped silently: no exception and no recorded call.
  editor.AddInterfaceSupportFromRefName(static_cast<TClassItem*>(Find("TPoint2", ckRecord)), "IFoo");
  EXPECT_TRUE(editor.Calls.isEmpty()) << "records implement no interfaces";
}

TEST_F(MemberEntryPoints, InterfaceSupportFromAnotherModule) {
  TTestItemEditor& editor = Editor();
  auto* impl = static_cast<TClassItem*>(Find("TImpl", ckClass));
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.AddInterfaceSupportFromRefName(impl, "IBar"); }),
            "interface IBar not found in parsed modules");
  // Drops what the failed attempt may have recorded, so that the list below shows the second
  // attempt alone.
  editor.Calls.clear();
  // This is the test editor's answer to the search for the interface. Without it the lookup ends
  // in the error above; with it the code is fetched from that module and then pasted.
  editor.LocatedModule = "Other.pas";
  editor.AddInterfaceSupportFromRefName(impl, "IBar");
  EXPECT_EQ(Joined(editor.Calls), "locate IBar|code Other.pas IBar|paste");
  EXPECT_EQ(editor.PasteParent, impl);
  EXPECT_EQ(editor.PasteContainer, impl);
  EXPECT_EQ(Joined(editor.Pasted), "unit _Kv_Copy_Buffer_;|  procedure Z;");
}

TEST_F(MemberEntryPoints, CodeTemplatesArePastedAsMembers) {
  TTestItemEditor& editor = Editor();
  auto* impl = static_cast<TClassItem*>(Find("TImpl", ckClass));
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ApplyCodeTemplate(impl, "a.template", nullptr); }),
            "PrepareTemplateImport is not implemented");
  TStringList context;
  // The pointer, not the content, picks the hook: a context that is still empty already goes to
  // the extended one.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ApplyCodeTemplate(impl, "a.template", &context); }),
            "PrepareTemplateImportEx is not implemented");
  EditingHooks().PrepareTemplateImport = [](const QString& FileName, const QString& ClassName, TStrings& Strings) {
    Strings.Add(FileName + " for " + ClassName);
  };
  EditingHooks().PrepareTemplateImportEx = [](const QString& FileName, const TStrings& Context, TStrings& Strings) {
    Strings.Add(FileName + " with " + Context.Text().trimmed());
  };
  CursorAt(14, 16);
  editor.ApplyCodeTemplateAtCurLine("b.template");
  EXPECT_EQ(Joined(editor.Calls), "members");
  EXPECT_EQ(Joined(editor.Pasted), "b.template for TImpl");
  EXPECT_TRUE(editor.PasteTemplateImport);
  // The flag is on while the paste runs and must be off again afterwards, or later pastes would
  // count as template imports.
  EXPECT_FALSE(editor.TemplateImport()) << "reset afterwards";
  context.Add("Macro=1");
  editor.ApplyCodeTemplate(impl, "c.template", &context);
  EXPECT_EQ(Joined(editor.Pasted), "c.template with Macro=1");
}

TEST_F(MemberEntryPoints, SnippetsAreExpandedWithTheMembersMacros) {
  TTestItemEditor& editor = Editor();
  int reads = 0;
  // Counts the reads and passes them on to the real store, so the expansion below works on stored
  // snippets.
  EditingHooks().GetSnippetCode = [&reads](TSourceLanguageKind L, const QString& T, const QString& N) {
    ++reads;
    return CodeSnippetStores().SnippetStore(L).GetSnippetCode(T, N);
  };
  EXPECT_EQ(editor.ExpandSnippetCode("method-implementation", "", nullptr)->Count(), 0);
  EXPECT_EQ(reads, 0) << "an empty name never reaches the store";
  // The text mixes both line endings and a tab on purpose: the expansion must give three clean
  // lines with the tab as two spaces.
  AddPascalSnippet("method-implementation", "Run it", "begin\r\n\t<!Classname!>.Run(<!TrimmedClassName!>);\nend;");
  auto macros = editor.CreateMemberSnippetMacros(Find("Add", ckMethod));
  // The trimmed name loses the leading T and the type parameters: TList<T> becomes List.
  EXPECT_EQ(Joined(macros->ToStringList()), "Classname=TList<T>|TrimmedClassName=List");
  auto lines = editor.ExpandSnippetCode("method-implementation", "Run it", macros.get());
  EXPECT_EQ(Joined(lines->ToStringList()), "begin|  TList<T>.Run(List);|end;");
  // With null macros the placeholder stays in the text as it is.
  EXPECT_EQ(Joined(editor.ExpandSnippetCode("method-implementation", "Default method body", nullptr)->ToStringList()),
            "<!DefaultMethodBody!>");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.ExpandSnippetCode("method-implementation", "Nope", nullptr); }),
            "Code snippet method-implementation :: Nope not found");
  // A module belongs to no class, so the result is an empty list and not null.
  EXPECT_EQ(editor.CreateMemberSnippetMacros(Module())->Count(), 0);
}

}  // namespace
}  // namespace kyx::test
