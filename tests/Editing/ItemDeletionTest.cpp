// Deleting and commenting out items, cleaning selections, the confirmations they ask, and the
// edit and rename dispatch.
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "ItemOperationsTestSupport.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"

namespace kyx::test {
namespace {

// Casts each entry without a check, so the list may hold only TCodeItem pointers. The list order
// is kept, so comparing the result with a string list also checks the order of the items and shows
// duplicates.
QStringList ItemNames(const TList& List) {
  QStringList names;
  for (int i = 0; i < List.Count(); ++i) names << static_cast<TCodeItem*>(List.Get(i))->Name();
  return names;
}

using ItemDeletion = ItemOperationsTest;

TEST_F(ItemDeletion, DeletesSelectedMembersWithTheirBlankLinesInOneDeletion) {
  TQuestionRecorder questions;
  int deletions = 0;
  const TGoldenCase golden = Golden(
      "delete",
      [&](TTextModuleLink& L) {
        // The installed handler is saved and called again from the counting one, because it still
        // has to see each deletion. The copy is captured by value, as the new handler stays
        // installed after this lambda and its locals are gone; the counter can go by reference
        // because it belongs to the test body.
        auto previous = L.Synchronizer()->OnLinesDeleted;
        L.Synchronizer()->OnLinesDeleted = [&deletions, previous](int StartPos, int Count) {
          ++deletions;
          previous(StartPos, Count);
        };
        TList list = Items({FindItem("FA"), FindItem("FB")});
        L.Editor()->DeleteMultipleMembers(list);
        // Checked while the module is still open: a count of zero shows that DeleteMultipleMembers
        // has closed every edit level it opened.
        EXPECT_EQ(L.Synchronizer()->EditCount(), 0);
      },
      [](TScriptedAnswerer& A) { A.Answer("Delete selected members (2)", mrOk); });
  EXPECT_TRUE(RunGolden(ItemsFixture("two_members.pas"), golden));
  EXPECT_EQ(deletions, 1) << "both members and their blank lines in one deletion";
  EXPECT_EQ(questions.Questions().join(u'|'), "Delete selected members (2)");
  EXPECT_EQ(questions.LastQuestion().Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
}

TEST_F(ItemDeletion, DeclinedDeletionEndsSilentlyAndKeepsTheText) {
  const TGoldenCase golden = Golden(
      "unused",
      [&](TTextModuleLink& L) {
        TList list = Items({FindItem("FA")});
        L.Editor()->DeleteMultipleMembers(list);
      },
      [](TScriptedAnswerer& A) { A.Answer("Delete selected members (1)", mrCancel); }, true);
  EXPECT_TRUE(RunGolden(ItemsFixture("two_members.pas"), golden));
  EXPECT_EQ(Link().Synchronizer()->EditCount(), 0) << "the batch is closed";
  TList empty;
  Editor().DeleteMultipleMembers(empty);  // no question for nothing
}

// Both halves of the method are in the list, so handling the implementation already reaches the
// declaration that is also listed. No line with "function" may remain, while the neighbouring
// SetCount must survive, which would fail if the second entry deleted lines again.
TEST_F(ItemDeletion, DeletingAnImplementationAlsoDeletesItsDeclarationOnce) {
  TTestItemEditor& editor = Open("designed.pas");
  TCodeItem* impl = Find("GetCount", ckMethodImpl);
  TCodeItem* decl = Find("GetCount", ckMethod);
  TList list = Items({impl, decl});
  editor.DeleteItems(list);
  const QStringList lines = BufferLines();
  EXPECT_EQ(lines.filter("GetCount").size(), 1) << "only the property's read specifier is left";
  EXPECT_TRUE(lines.filter("function").isEmpty());
  EXPECT_TRUE(lines.contains("procedure TFoo.SetCount(Value: Integer);"));
  EXPECT_TRUE(editor.EditResult()->Mask().Contains(rsClearMembers));
}

TEST_F(ItemDeletion, DeletesOneItemWithItsPrologAndBlankLine) {
  TTestItemEditor& editor = Open("move_last.pas");
  editor.DoDeleteItem(Find("A", ckProcedure));
  // The bars stand for line ends, so an empty piece is a blank line. This text has nine pieces,
  // the same nine lines expected after the call with nullptr below, which therefore must leave the
  // buffer alone.
  EXPECT_EQ(Joined(BufferLines()), "unit MoveLast;||interface||implementation||procedure B;|begin|end;");
  EXPECT_TRUE(editor.EditResult()->Mask().Contains(rsClearMembers));
  editor.DoDeleteItem(nullptr);
  EXPECT_EQ(BufferLines().size(), 9);
}

TEST_F(ItemDeletion, RemovesAnItemOnTheLastLineWithoutReadingBeyond) {
  TTestItemEditor& editor = Open("move_last.pas");
  TCodeItem* b = Find("B", ckProcedure);
  {
    // The batch lives in its own block so that it ends before the buffer is read back.
    TModuleEditBatch batch(editor);
    editor.RemoveItem(b, nullptr, false);
  }
  const QStringList lines = BufferLines();
  // B is the three lines procedure, begin and end at the very end of the text. With 15 lines
  // before, 12 remain: index 10 is the end of routine A and index 11 the blank line that stood
  // between the two.
  EXPECT_EQ(lines.size(), 12);
  EXPECT_EQ(lines.at(10), "end;");
  EXPECT_EQ(lines.last(), "") << "the blank line in front of the routine stays";
  EXPECT_FALSE(lines.contains("procedure B;"));
}

TEST_F(ItemDeletion, CleansSelections) {
  Open("designed.pas");
  TCodeItem* form = Find("TForm1", ckClass);
  TCodeItem* helper = Find("Helper", ckMethod);
  TList nested = Items({form, helper});
  // Helper is a method of TForm1, so it drops out when its class is listed too, since removing the
  // class covers it. In the next list it stands alone and has to stay.
  TModuleEditor::RemoveNestedEntities(&nested);
  EXPECT_EQ(ItemNames(nested), QStringList({"TForm1"}));
  TList single = Items({helper});
  TModuleEditor::RemoveNestedEntities(&single);
  EXPECT_EQ(ItemNames(single), QStringList({"Helper"}));
  // One list with three cases: a duplicate, the parent of a class and the module itself. Of the
  // four entries only a single Helper may be left, so nothing is deleted twice and no container
  // goes with it.
  TList mixed = Items({helper, form->Parent(), helper, Module()});
  Editor().PrepareMultipleDelete(&mixed);
  EXPECT_EQ(ItemNames(mixed), QStringList({"Helper"}));
  // A null list has to be accepted without a crash.
  TModuleEditor::RemoveNonDeletableItems(nullptr);
}

TEST_F(ItemDeletion, CompletesPropertiesWithTheirAccessMembers) {
  TTestItemEditor& editor = Open("designed.pas");
  // The option affects deleting only. With it off, the copying call still adds the getter, the
  // setter and the field after the property, in that order, while the deleting call leaves the
  // list at one entry.
  TModuleEditorOptions::Instance(lanUndefined)->SetDeleteAccessMembers(false);
  TList copying = Items({Find("Count", ckProperty)});
  editor.CompleteSelection(&copying, false);
  EXPECT_EQ(ItemNames(copying), QStringList({"Count", "GetCount", "SetCount", "FCount"}));
  TList deleting = Items({Find("Count", ckProperty)});
  editor.CompleteSelection(&deleting, true);
  EXPECT_EQ(ItemNames(deleting), QStringList({"Count"})) << "the option is off";
  TModuleEditorOptions::Instance(lanUndefined)->SetDeleteAccessMembers(true);
  TList withClass = Items({Find("Count", ckProperty), Find("TFoo", ckClass)});
  editor.CompleteSelection(&withClass, true);
  EXPECT_EQ(ItemNames(withClass), QStringList({"Count", "TFoo"})) << "members of a listed class are not added";
}

// Sets up a designer that knows the form, one component and two handlers, each wired to an event.
// Helper and FState are never registered with it, so the tests use them as ordinary members that
// no filter mode may remove.
class DesignerFilter : public ItemDeletion {
protected:
  void SetUp() override {
    ItemDeletion::SetUp();
    Open("designed.pas");
    TFakeDesignerInterface& designer = *Link().Designer();
    designer.SetRoot("Form1", "TForm1", true);
    designer.AddComponent("Button1", "TButton", true);
    designer.AddEventHandler("Button1Click");
    designer.AddEventHandler("FormShow");
    designer.AddWiring("Button1", "OnClick", "Button1Click");
    designer.AddWiring("Form1", "OnShow", "FormShow");
  }
};

TEST_F(DesignerFilter, UnwiredOnlyBlocksAWiredHandler) {
  TList list = Items({Find("Button1Click", ckMethod)});
  // The filter leaves by an exception here, so the count checked next proves that the designer is
  // also released on the error path, not just on a normal return.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { Editor().FilterDesignerMembers(list, ehfAllowUnwired); }),
            "Operation is blocked for Components and/or Event Handlers");
  EXPECT_EQ(Link().Designer()->AquireCount(), 0) << "the designer is released";
}

TEST_F(DesignerFilter, DeclinedWiredHandlersAreRemovedAfterOneQuestion) {
  TQuestionRecorder script;
  Answerer().Answer(QString(), mrCancel);
  TList list = Items({Find("Button1Click", ckMethod), Find("FormShow", ckMethod)});
  // The list is changed in place even though the call throws: both wired handlers are taken out
  // before EAbort ends the operation without an error message. Two handlers still lead to a single
  // question, so one scripted answer is enough.
  EXPECT_THROW(Editor().FilterDesignerMembers(list, ehfConfirmWired), EAbort);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(script.Questions().size(), 1);
  EXPECT_EQ(script.Questions().first(),
            "Warning: Selection includes wired event handlers.\r\n"
            "Deleting wired event handlers can cause designer problems.\r\n"
            "Delete selected event handlers anyway?");
  EXPECT_EQ(script.LastQuestion().DlgType, mtWarning);
}

TEST_F(DesignerFilter, ConfirmedWiredHandlersStay) {
  TQuestionRecorder script;
  Answerer().Answer(QString(), mrOk);
  TList list = Items({Find("Button1Click", ckMethod), Find("FormShow", ckMethod), Find("Helper", ckMethod)});
  Editor().FilterDesignerMembers(list, ehfConfirmWired);
  EXPECT_EQ(ItemNames(list), QStringList({"Button1Click", "FormShow", "Helper"}));
  // Nothing was taken out after the confirmation, so no notice about removed items may appear
  // either.
  EXPECT_TRUE(Answerer().Messages().filter("Info: ").isEmpty());
}

TEST_F(DesignerFilter, ComponentsAndHandlersAreTakenOutWithANotice) {
  TQuestionRecorder script;
  TList list = Items({Find("Button1", ckField), Find("FState", ckField), Find("FormShow", ckMethod),
                      Find("Helper", ckMethod)});
  // Even the most permissive mode removes the component Button1, but it keeps the wired handler
  // FormShow, so the notice names components alone. FState is a field like Button1 and stays
  // because the designer does not know it.
  Editor().FilterDesignerMembers(list, ehfAllowAll);
  EXPECT_EQ(ItemNames(list), QStringList({"FState", "FormShow", "Helper"}));
  EXPECT_EQ(Answerer().Messages().filter("Info: ").join(u'|'), "Info: Removed Components from selection");
  // Runs on the list already filtered above, so the only change left is that FormShow goes as
  // well.
  Editor().FilterDesignerMembers(list, ehfAllowNone);
  EXPECT_EQ(ItemNames(list), QStringList({"FState", "Helper"}));
  // The class of the designed form counts as a designer item, and it is the only entry. With
  // nothing left to work on, the filter refuses with an exception instead of a notice. The second
  // check builds a new list because filtering changes the one passed in.
  TList designed = Items({Find("TForm1", ckClass)});
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { Editor().FilterDesignerMembers(designed, ehfConfirmWired); }),
            "Operation is blocked for Components and/or Event Handlers")
      << "components found: a refusal even when asking";
  TList designedAll = Items({Find("TForm1", ckClass)});
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { Editor().FilterDesignerMembers(designedAll, ehfAllowAll); }),
            "Operation is blocked for Components");
}

TEST_F(ItemDeletion, ConfirmsAndChecksSingleDeletions) {
  TTestItemEditor& editor = Open("designed.pas");
  TQuestionRecorder script;
  // Answers are used up in the order they are scripted: the first call gets OK and returns true,
  // the second gets Cancel and returns false.
  Answerer().Answer(QString(), mrOk);
  Answerer().Answer(QString(), mrCancel);
  EXPECT_TRUE(editor.ConfirmDeleteItem(Find("Helper", ckMethod)));
  EXPECT_FALSE(editor.ConfirmDeleteItem(Find("Helper", ckMethod)));
  EXPECT_EQ(script.Questions().first(), "Delete " + CodeItemDisplayName(ckMethod, lanPascal) + " Helper?");
  // A missing item ends silently with EAbort, while an item that exists but may not be deleted
  // gives a message the user can read.
  EXPECT_THROW(editor.CheckCanDeleteItem(nullptr), EAbort);
  TCodeItem* visibility = Find("FCount", ckField)->Previous();
  // Stops the test if the entry before FCount is not the visibility section, because the next
  // check would otherwise dereference null or test the wrong kind of item.
  ASSERT_TRUE(visibility && visibility->Kind() == ckVisibility);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.CheckCanDeleteItem(visibility); }), "Cannot delete this entity");
  TCodeItem* helper = Find("Helper", ckMethod);
  // Marking the item changes it for the rest of the test, so this case comes last. Helper could be
  // deleted until now; the flag alone makes the check refuse it.
  helper->SetBadFormat(true);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.CheckCanDeleteItem(helper); }),
            "Operation not allowed on bad formatted or combined entity Helper");
}

TEST_F(ItemDeletion, CommentsAnEntityOutUnderItsToDoLine) {
  const TGoldenCase golden = Golden("entity", [&](TTextModuleLink& L) {
                             TModuleEditBatch batch(*L.Editor());
                             L.Editor()->CommentEntity(FindItem("Count"));
                           });
  EXPECT_TRUE(RunGolden(ItemsFixture("comment.pas"), golden));
}

TEST_F(ItemDeletion, CommentAtTheCursorNeedsAnItem) {
  TTestItemEditor& editor = Open("comment.pas");
  // No item lies at the start of the text. Commenting out reports the same message as deleting,
  // while editing has its own.
  Link().EditorInterface()->SetCursor(0, 0);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.CommentEntityAtCurLine(); }),
            "Nothing to delete at this position");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.EditItemAtCurLine(); }), "Nothing to edit at this position");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.DeleteItemAtCurLine(); }),
            "Nothing to delete at this position");
  // Here an item is found, so the calls get past the position check and reach the editor's own
  // edit and delete steps, which this plain editor answers with "not implemented".
  Link().EditorInterface()->SetCursor(11, 6);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.EditItemAtCurLine(); }), "Editing this type is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.DeleteItemAtCurLine(); }),
            "Deleting this type is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.RenameItem(nullptr, "a", "b"); }),
            "Renaming this type is not implemented");
  // With a text set, a to-do line would go in above the entity and push it down to index 12. With
  // none, the routine stays at index 11, its indentation kept behind the comment sign.
  TModuleEditorOptions::Instance(lanUndefined)->SetCommentEntityText(QString());
  editor.CommentEntityAtCurLine();
  EXPECT_EQ(BufferLines().at(11), "//  procedure Run;") << "no to-do line with an empty text";
}

TEST_F(ItemDeletion, DefaultRenameScopeFollowsTheOption) {
  TTestItemEditor& editor = Open("designed.pas");
  TModuleEditorOptions& options = *TModuleEditorOptions::Instance(lanUndefined);
  TCodeItem* helper = Find("Helper", ckMethod);
  TCodeItem* form = Find("TForm1", ckClass);
  // The three settings give the whole module, the item itself, or the class around it. For Helper
  // these are Module(), helper and form. Under rsMethod a class is its own scope, and a null item
  // gives a null scope.
  options.SetDefaultRenameScope(rsModule);
  EXPECT_EQ(editor.DefaultRenameScope(helper), Module());
  options.SetDefaultRenameScope(rsMethod);
  EXPECT_EQ(editor.DefaultRenameScope(form), form);
  EXPECT_EQ(editor.DefaultRenameScope(helper), helper);
  options.SetDefaultRenameScope(rsClass);
  EXPECT_EQ(editor.DefaultRenameScope(helper), form);
  EXPECT_EQ(editor.DefaultRenameScope(nullptr), nullptr);
}

TEST_F(ItemDeletion, EditingTheDesignedClassStartsARename) {
  TTestItemEditor& editor = Open("designed.pas");
  TCodeItem* form = Find("TForm1", ckClass);
  // The conditions are added one at a time: first no designer root, then the root without the
  // capability, then both. TFoo stays false at the end because it is not the class being designed,
  // even though the designer can now rename classes.
  EXPECT_FALSE(editor.EditInvokesRename(form));
  Link().Designer()->SetRoot("Form1", "TForm1", true);
  EXPECT_FALSE(editor.EditInvokesRename(form)) << "the designer cannot rename classes";
  Link().Designer()->SetCapabilities({dsgnRenameClass});
  EXPECT_TRUE(editor.EditInvokesRename(form));
  EXPECT_FALSE(editor.EditInvokesRename(Find("TFoo", ckClass)));
  EXPECT_TRUE(editor.AllowRename(form));
}

// Options of a language kind that has rename options, installed for the plain editor's kind.
class TRenameTestOptions : public TModuleEditorOptions {
public:
  static TSourceLanguageKind LanguageKind() { return lanUndefined; }
  // Hands out the address of a member, so the options object keeps ownership: callers must not
  // delete it, and it is valid only as long as this object lives.
  TRedivedErivivoOptions* GetRedivedErivivoOptions() override { return &FRename; }

private:
  TRedivedErivivoOptions FRename;
};

class ParamRenameConfirmation : public ItemDeletion {
protected:
  void SetUp() override {
    ItemDeletion::SetUp();
    // Registration and reset come before Open, so that the editor of the opened module works with
    // the options class that has rename options.
    RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TRenameTestOptions>());
    ResetEditingOptions();
    Open("designed.pas");
    FParams.AddNameValue("Value", "NewValue");
    FParams.AddNameValue("Sender", "Source");
  }
  void TearDown() override {
    // The registration would otherwise outlast the test, and ParamRenamesNeedRenameOptions depends
    // on the plain options without rename support.
    UnregisterModuleEditorOptions(ModuleEditorOptionsClassOf<TRenameTestOptions>());
    ItemDeletion::TearDown();
  }
  // Dereferences without a check, which holds only while TRenameTestOptions is registered.
  TRedivedErivivoOptions& Rename() { return *Editor().Options()->RedivedErivivoOptions(); }
  TDictionary FParams;
};

TEST_F(ParamRenameConfirmation, AsksWithEachPairAndStoresTheTickedAnswer) {
  TQuestionRecorder script;
  // The third argument is the state of the "don't ask again" box. Yes with the box ticked moves
  // the mode to prmEnabled, so the second call returns true without a question and the count stays
  // at one.
  Answerer().Answer(QString(), mrYes, true);
  EXPECT_TRUE(Editor().ConfirmRenameParams(FParams));
  ASSERT_EQ(script.Questions().size(), 1);
  EXPECT_EQ(script.Questions().first(), "Rename Parameters:\r\nValue => NewValue\r\nSender => Source");
  EXPECT_EQ(script.LastQuestion().CheckCaption, DontAskAgainCaption());
  EXPECT_EQ(Rename().ParamRenameMode(), prmEnabled);
  EXPECT_TRUE(Editor().ConfirmRenameParams(FParams)) << "no more question";
  EXPECT_EQ(script.Questions().size(), 1);
}

TEST_F(ParamRenameConfirmation, NoAndCancel) {
  TQuestionRecorder script;
  // The box matters only together with a real answer. No without a tick returns false and keeps
  // asking, Cancel returns false and ignores its tick, and No with a tick stores prmDisabled.
  Answerer().Answer(QString(), mrNo, false);
  Answerer().Answer(QString(), mrCancel, true);
  Answerer().Answer(QString(), mrNo, true);
  EXPECT_FALSE(Editor().ConfirmRenameParams(FParams));
  EXPECT_EQ(Rename().ParamRenameMode(), prmAsk);
  EXPECT_FALSE(Editor().ConfirmRenameParams(FParams));
  EXPECT_EQ(Rename().ParamRenameMode(), prmAsk) << "Cancel stores nothing";
  EXPECT_FALSE(Editor().ConfirmRenameParams(FParams));
  EXPECT_EQ(Rename().ParamRenameMode(), prmDisabled);
  EXPECT_FALSE(Editor().ConfirmRenameParams(FParams));
  TDictionary none;
  // Even when renaming is enabled, an empty dictionary returns false, as there is nothing to
  // rename. Five calls in this test thus ask three questions: the fourth is settled by the stored
  // mode and the fifth by the empty list.
  Rename().SetParamRenameMode(prmEnabled);
  EXPECT_FALSE(Editor().ConfirmRenameParams(none));
  EXPECT_EQ(script.Questions().size(), 3);
}

TEST_F(ItemDeletion, ParamRenamesNeedRenameOptions) {
  TTestItemEditor& editor = Open("designed.pas");
  TDictionary params;
  params.AddNameValue("A", "B");
  // There is a pair to rename, yet the result is false without any scripted answer, because these
  // options offer no rename settings.
  EXPECT_FALSE(editor.ConfirmRenameParams(params));
}

TEST_F(ItemDeletion, PropertyCompletionConfirmation) {
  TTestItemEditor& editor = Open("designed.pas");
  TModuleEditorOptions& options = *TModuleEditorOptions::Instance(lanUndefined);
  TQuestionRecorder script;
  Answerer().Answer(QString(), mrNo, false);
  Answerer().Answer(QString(), mrCancel, false);
  Answerer().Answer(QString(), mrYes, true);
  EXPECT_FALSE(editor.ConfirmPropCodeCompletion("Count"));
  EXPECT_EQ(script.Questions().first(), "Property Completion: Suggest accessor defaults for Count?");
  // Cancel differs from No here: it throws EAbort to stop the whole operation, where
  // ConfirmRenameParams merely returns false. The mode stays at pcmConfirmation, so the next call
  // asks again.
  EXPECT_THROW(editor.ConfirmPropCodeCompletion("Count"), EAbort);
  EXPECT_EQ(options.PropertyCompletionMode(), pcmConfirmation);
  EXPECT_TRUE(editor.ConfirmPropCodeCompletion("Count"));
  EXPECT_EQ(options.PropertyCompletionMode(), pcmEnabled);
  EXPECT_TRUE(editor.ConfirmPropCodeCompletion("Count"));
  options.SetPropertyCompletionMode(pcmDisabled);
  EXPECT_FALSE(editor.ConfirmPropCodeCompletion("Count"));
  // Five calls, three questions: once the mode is pcmEnabled or pcmDisabled, it decides the result
  // alone.
  EXPECT_EQ(script.Questions().size(), 3);
}

}  // namespace
}  // namespace kyx::test
