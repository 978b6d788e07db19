// The IDE module link against the stand-in host: switch events in order, edit batches and the
// entry's edit lock, the original-position bookmark, the dual designer and the background link.
#include "KyxModuleCacheTestSupport.h"

#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "IDEExplorer/DelphiIDE/DsgnInfoExtractors.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/CustomPascalExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

#include <QStringList>

namespace kyx::test {
namespace {

using ota::host::THostFormModel;

// Gives each test one link whose events land untagged in Events, so a test can compare the whole
// list at once. Buffers keeps the opened buffers in order of opening, which is why tests name a
// unit's buffer by first() or last(). A further link made inside a test is not known to TearDown,
// so the test has to call Destroying() on it itself.
class ModLinkTest : public KyxModuleCacheTest {
 protected:
  void SetUp() override {
    KyxModuleCacheTest::SetUp();
    InitializeDelphiModLinks();
    // The option outlives a single test, so its value is kept here, before a test body can change
    // it, and written back in TearDown.
    FSavedBookmark = JarnexOptions()->OriginalPositionBookmark();
    Cache();
    Link = std::make_unique<TDelphiModuleLink>();
    Record(*Link, QStringLiteral(""));
  }
  void TearDown() override {
    // Destroying() runs while the link is still whole, and the link is gone before the finalizers
    // below take down what it was built on. The check covers a SetUp that stopped before the link
    // was made, since GoogleTest runs TearDown then too.
    if (Link) Link->Destroying();
    Link.reset();
    JarnexOptions()->SetOriginalPositionBookmark(FSavedBookmark);
    SetIDEIntegrationOptions(nullptr);
    FinalizeDelphiModLinks();
    FinalizeKyxModLinks();
    KyxModuleCacheTest::TearDown();
  }

  // Records every event of L, each prefixed with Tag.
  void Record(TKyxModuleLink& L, const QString& Tag) {
    // Each assignment replaces the handler set before, so calling Record again puts the recorders
    // back after a test has swapped one. The handlers capture the fixture by pointer and must not
    // fire after it is gone.
    L.OnModuleChanging = [this, Tag](TObject*) { Events << Tag + QStringLiteral("Changing"); };
    L.OnChange = [this, Tag](TObject*) { Events << Tag + QStringLiteral("Change"); };
    L.OnModuleStateChange = [this, Tag](TObject*, TModuleInfoState State) {
      Events << Tag + QStringLiteral("State:") + QString::number(State);
    };
    L.OnModuleChanged = [this, Tag](TObject*) { Events << Tag + QStringLiteral("Changed"); };
    L.OnBeginEdit = [this, Tag](TObject*) { Events << Tag + QStringLiteral("BeginEdit"); };
    L.OnEndEdit = [this, Tag](TObject*) { Events << Tag + QStringLiteral("EndEdit"); };
    L.OnCancelEdit = [this, Tag](TObject*) { Events << Tag + QStringLiteral("CancelEdit"); };
  }

  // An open, parsed unit; its cache entry.
  TModuleInfo* OpenParsed(const QString& Name, const QStringList& Classes = {}) {
    const auto Buffer = OpenUnit(Name, Classes);
    Buffers << Buffer;
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    if (Info) Info->ForceSynchronization();
    return Info;
  }
  // Delivers the cache's pending messages now. Tests often call it once before Events.clear(), so
  // that messages left from opening or linking a unit do not mix with the ones they check.
  void Dispatch() { Cache()->Handle()->DispatchPending(); }

  static QString StateText(TModuleInfoState State) { return QStringLiteral("State:") + QString::number(State); }

  std::unique_ptr<TDelphiModuleLink> Link;
  QStringList Events;
  QList<std::shared_ptr<ota::IOTAEditBuffer>> Buffers;

 private:
  // SetUp overwrites this value; it would reach the options only if SetUp stopped before reading
  // the bookmark.
  int FSavedBookmark = 7;
};

TEST_F(ModLinkTest, SwitchingFiresChangingChangeStateChangedInThatOrder) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"), {QStringLiteral("TA")});
  TModuleInfo* B = OpenParsed(QStringLiteral("UnitB"), {QStringLiteral("TB")});
  ASSERT_TRUE(A && B);
  // A is linked first so that the switch under test replaces a linked module. It also means that B
  // at the front of the cache later on comes from the switch and not from B being opened last.
  Link->SwitchToModule(A->ModuleName());
  ASSERT_EQ(Link->InfoID(), A->ID());
  Events.clear();
  Link->SwitchToModule(B->ModuleName());
  // The whole sequence is compared, so an extra, missing or repeated event fails as well as a
  // wrong order.
  EXPECT_EQ(Events, QStringList({"Changing", "Change", StateText(msSynchronized), "Changed"}));
  EXPECT_EQ(Link->InfoID(), B->ID());
  EXPECT_EQ(Link->GetModule(), B->Module());
  EXPECT_EQ(ClassNames(Link->GetModule()), QStringList{QStringLiteral("TB")});
  EXPECT_EQ(Link->PascalEditor()->GetModule(), B->Module()) << "the editor works on the linked module";
  EXPECT_FALSE(Link->ChangingModule());
  EXPECT_EQ(Cache()->Modules(0), B) << "the linked entry moves to the front";

  Events.clear();
  Link->SwitchToModule(B->ModuleName());
  EXPECT_TRUE(Events.isEmpty()) << "the ID already linked fires nothing";
}

TEST_F(ModLinkTest, SwitchingToAnUnknownNameUnlinksAndKeepsTheLastLanguage) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  Link->SwitchToModule(A->ModuleName());
  TSourceLanguage* Language = Link->GetLanguage();
  ASSERT_NE(Language, nullptr);
  Events.clear();
  // No module stands behind this name, yet the link runs the full sequence of a switch and ends
  // with ID 0 and the state msUnavailable.
  Link->SwitchToModule(Dir.File(QStringLiteral("Nowhere.txt")));
  EXPECT_EQ(Events, QStringList({"Changing", "Change", StateText(msUnavailable), "Changed"}));
  EXPECT_EQ(Link->InfoID(), 0);
  // An unlinked link answers with the shared null objects and not with nullptr. The language is
  // the exception: it stays the one taken from UnitA.
  EXPECT_EQ(Link->GetModule(), NullModule());
  EXPECT_EQ(Link->GetLanguage(), Language);
  EXPECT_EQ(Link->GetErrors(), NullErrors());
  EXPECT_EQ(Link->GetMetricsHints(), NullErrors());
  EXPECT_TRUE(Link->GetModuleID().isEmpty());
  EXPECT_FALSE(Link->IsSynchronized());
  EXPECT_FALSE(Link->ForceSynchronization());
}

TEST_F(ModLinkTest, AFailingSwitchRestoresTheSwitchDepthAndFiresNoChanged) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  TModuleInfo* B = OpenParsed(QStringLiteral("UnitB"));
  Link->SwitchToModule(A->ModuleName());
  Events.clear();
  // The exception leaves from inside the switch, at its first event. This handler also replaces
  // the recorder, so "Changing" cannot show up in Events until Record is called again.
  Link->OnModuleChanging = [](TObject*) { throw EKvToolsException(QStringLiteral("refused")); };
  EXPECT_THROW(Link->SwitchToModule(B->ModuleName()), EKvToolsException);
  EXPECT_FALSE(Link->ChangingModule());
  EXPECT_EQ(Link->InfoID(), A->ID());
  EXPECT_FALSE(Events.contains(QStringLiteral("Changed")));
  // With the recorders back, a second switch must run its full sequence, which shows that the
  // failed one left nothing behind that blocks later switches.
  Record(*Link, QString());
  Link->SwitchToModule(B->ModuleName());
  EXPECT_EQ(Events, QStringList({"Changing", "Change", StateText(B->State()), "Changed"}));
}

TEST_F(ModLinkTest, TheLinkHoldsOneReferenceWhileLinked) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  // Only the difference counts, because the entry may already be referred to by others: linking
  // adds one reference and setting the ID to 0 gives exactly that one back.
  const int Before = A->RefCount();
  Link->SwitchToModule(A->ModuleName());
  EXPECT_EQ(A->RefCount(), Before + 1);
  Link->SetInfoID(0);
  EXPECT_EQ(A->RefCount(), Before);
}

TEST_F(ModLinkTest, ClearingTheCacheUnlinksTheLink) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  Link->SwitchToModule(A->ModuleName());
  // Empties the queue before Events is cleared, so the msUnavailable found at the end comes from
  // clearing the cache. A is not used after Clear().
  Dispatch();
  Events.clear();
  Cache()->Clear();
  Dispatch();
  EXPECT_EQ(Link->InfoID(), 0);
  EXPECT_TRUE(Events.contains(StateText(msUnavailable)));
}

TEST_F(ModLinkTest, OnlyASynchronisedStateFiresChange) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  Link->SwitchToModule(A->ModuleName());
  Dispatch();
  Events.clear();
  // A modified state is passed on as a state event alone. Only the later synchronization adds
  // "Change", and it comes before the state event, as in a switch.
  A->SetState(msDelayModified);
  Dispatch();
  EXPECT_EQ(Events, QStringList{StateText(msDelayModified)});
  EXPECT_TRUE(Link->IsModuleDirty());
  Events.clear();
  EXPECT_TRUE(Link->ForceSynchronization());
  Dispatch();
  EXPECT_EQ(Events, QStringList({"Change", StateText(msSynchronized)}));
  EXPECT_FALSE(Link->IsModuleDirty());
}

TEST_F(ModLinkTest, ANestedBatchCallsTheLinkOnceAndLocksTheEntry) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  Link->SwitchToModule(A->ModuleName());
  Events.clear();
  TEditSynchronizer* Sync = Link->Synchronizer();
  // The nesting goes 1, 2, 1, 0, and only the steps from 0 to 1 and from 1 to 0 reach the link.
  // The entry is therefore locked by the outer BeginEdit and stays locked after the inner EndEdit.
  Sync->BeginEdit(false, false);
  EXPECT_EQ(A->LockOwner(), Link.get());
  Sync->BeginEdit(false, false);
  Sync->EndEdit();
  EXPECT_TRUE(Sync->GetEditing());
  EXPECT_TRUE(A->IsLocked());
  Sync->EndEdit();
  EXPECT_FALSE(Sync->GetEditing());
  EXPECT_FALSE(A->IsLocked());
  EXPECT_EQ(Events, QStringList({"BeginEdit", "EndEdit"}));
}

TEST_F(ModLinkTest, CancellingABatchDropsTheLock) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  Link->SwitchToModule(A->ModuleName());
  Events.clear();
  Link->Synchronizer()->BeginEdit(false, false);
  Link->Synchronizer()->BeginEdit(false, false);
  // One cancel ends both open levels at once, unlike EndEdit, which closes a single level. The
  // second cancel below thus finds no batch and fires no event.
  Link->Synchronizer()->CancelEdit();
  EXPECT_FALSE(Link->Synchronizer()->GetEditing());
  EXPECT_FALSE(A->IsLocked());
  Link->Synchronizer()->CancelEdit();
  EXPECT_EQ(Events, QStringList({"BeginEdit", "CancelEdit"})) << "a cancel without a batch does nothing";
}

TEST_F(ModLinkTest, SwitchingDuringABatchKeepsTheModule) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  TModuleInfo* B = OpenParsed(QStringLiteral("UnitB"));
  Link->SwitchToModule(A->ModuleName());
  Link->Synchronizer()->BeginEdit(false, false);
  Events.clear();
  // A switch during a batch is ignored and not put off: the link is still on UnitA after the
  // EndEdit below.
  Link->SwitchToModule(B->ModuleName());
  EXPECT_EQ(Link->InfoID(), A->ID());
  EXPECT_TRUE(Events.isEmpty());
  Link->Synchronizer()->EndEdit();
  EXPECT_EQ(Link->InfoID(), A->ID());
}

TEST_F(ModLinkTest, ASecondLinkOnALockedEntryEndsSilentlyAndLeavesNoBatchOpen) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  Link->SwitchToModule(A->ModuleName());
  TDelphiModuleLink Second;
  Record(Second, QStringLiteral("2:"));
  Second.SwitchToModule(A->ModuleName());
  Link->Synchronizer()->BeginEdit(false, false);
  Events.clear();
  // The refused begin has to take back its own nesting before EAbort leaves it. Otherwise
  // GetEditing() would stay true and the late EndEdit would act on a lock that belongs to the
  // first link.
  EXPECT_THROW(Second.Synchronizer()->BeginEdit(false, false), EAbort);
  EXPECT_FALSE(Second.Synchronizer()->GetEditing()) << "no batch stays open";
  EXPECT_EQ(A->LockOwner(), Link.get()) << "the first link keeps its lock";
  EXPECT_TRUE(Events.isEmpty());
  // The second link's late EndEdit must neither throw nor touch the first link's lock.
  EXPECT_NO_THROW(Second.Synchronizer()->EndEdit());
  EXPECT_EQ(A->LockOwner(), Link.get());
  Link->Synchronizer()->EndEdit();
  EXPECT_FALSE(A->IsLocked());
  Second.Destroying();
}

TEST_F(ModLinkTest, TheFirstWriteOfABatchDropsTheOriginalPositionBookmark) {
  struct TCase {
    int Bookmark;
    bool Write;
    bool Dropped;
  };
  // With bookmark 3 a written batch leaves the bookmark, -1 switches the feature off, and a batch
  // without a write leaves none.
  const TCase Cases[] = {{3, true, true}, {-1, true, false}, {3, false, false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "bookmark " << Case.Bookmark << " write " << Case.Write);
    Buffers.clear();
    // Each case opens UnitA anew, so a bookmark left in the buffer of the case before cannot be
    // found. The link lets go of its entry before the cache is cleared.
    Link->SetInfoID(0);
    Cache()->Clear();
    TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
    Link->SwitchToModule(A->ModuleName());
    JarnexOptions()->SetOriginalPositionBookmark(Case.Bookmark);
    const auto View = Buffers.last()->TopView();
    ota::TOTAEditPos Cursor;
    Cursor.Line = 3;
    Cursor.Col = 5;
    View->SetCursorPos(Cursor);
    Link->Synchronizer()->BeginEdit(false, false);
    if (Case.Write) Link->Synchronizer()->InsertText(1, 1, QStringLiteral("{x}"));
    if (Case.Write) Link->Synchronizer()->InsertText(2, 1, QStringLiteral("{y}"));
    Link->Synchronizer()->EndEdit();
    const ota::TOTACharPos At = View->BookmarkPos(3);
    if (Case.Dropped) {
      EXPECT_EQ(At.Line, 3);
      EXPECT_EQ(At.CharIndex, 4);
    } else {
      EXPECT_EQ(At.Line, 0);
    }
  }
}

TEST_F(ModLinkTest, TheEditorInterfaceAnswersUnElideFromTheOption) {
  auto* Editor = static_cast<TModLinkEditorInterface*>(Link->EditorInterface());
  struct TCase {
    TAutoUnElideMode Mode;
    bool Module;
    bool Cursor;
  };
  class TOptions : public TIDEIntegrationOptions {
   public:
    TAutoUnElideMode Mode = aueDisabled;
    TAutoUnElideMode GetUnElideMode() const override { return Mode; }
  };
  // The two answers exclude each other: each mode turns on at most one of them, and the disabled
  // mode neither.
  for (const TCase& Case : {TCase{aueDisabled, false, false}, TCase{aueModule, true, false},
                            TCase{aueCursor, false, true}}) {
    auto Options = std::make_unique<TOptions>();
    // The mode is set before the move, because the pointer is empty once the options object has
    // been handed over.
    Options->Mode = Case.Mode;
    SetIDEIntegrationOptions(std::move(Options));
    EXPECT_EQ(Editor->AutoUnElideModule(), Case.Module) << Case.Mode;
    EXPECT_EQ(Editor->AutoUnElideCursor(), Case.Cursor) << Case.Mode;
  }
}

TEST_F(ModLinkTest, TheDualDesignerForwardsToAnOpenFormDesigner) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"), {QStringLiteral("TForm1")});
  auto* Dual = dynamic_cast<TDualDesignerInterface*>(Link->Designer());
  ASSERT_NE(Dual, nullptr);
  THostFormModel Model;
  Model.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QStringLiteral("Application")};
  // The form is attached before the switch, so the dual designer finds it when the module is
  // linked and chooses the VCL designer.
  const auto Form = Host.Ui().AttachForm(Buffers.last(), Model);
  Link->SwitchToModule(A->ModuleName());
  EXPECT_EQ(Dual->ActiveDesigner(), Dual->VCLDesigner());
  EXPECT_TRUE(Dual->IsResourceModule());
  EXPECT_EQ(Dual->ResourceClassName(), QStringLiteral("TForm1"));
  EXPECT_FALSE(Dual->AllowChangeVisibility());
  // The stand-in host closes a form designer with its module.
  Host.CloseBuffer(Buffers.last());
  // Makes the dual designer choose again now that the form is gone, and it falls back to the text
  // designer. The closed buffer object itself is still held by Buffers.
  Link->Change();
  EXPECT_EQ(Dual->ActiveDesigner(), Dual->TextDesigner());
  EXPECT_FALSE(Dual->AllowChangeVisibility());
}

TEST_F(ModLinkTest, ABackgroundLinkBindsASynchronisedModuleWithoutUndo) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  {
    TDelphiBackGroundModuleLink Background(A->ModuleName());
    EXPECT_EQ(Background.InfoID(), A->ID());
    EXPECT_TRUE(Background.IsSynchronized());
    EXPECT_FALSE(static_cast<TModLinkSynchronizer*>(Background.Synchronizer())->UndoEnabled());
    Background.Destroying();
  }
  EXPECT_TRUE(static_cast<TModLinkSynchronizer*>(Link->Synchronizer())->UndoEnabled());
  // For an unknown name the constructor itself throws, so there is no object left on which
  // Destroying() would have to be called.
  EXPECT_THROW(TDelphiBackGroundModuleLink(Dir.File(QStringLiteral("Nowhere.txt"))), EAbort);
}

TEST_F(ModLinkTest, StartUpInstallsTheDesignInfoExtractorAndShutdownClearsIt) {
  EXPECT_NE(PascalDesignInfoExtractor.load(), nullptr);
  FinalizeDelphiModLinks();
  EXPECT_EQ(PascalDesignInfoExtractor.load(), nullptr);
  // Starts the links again so that the TearDown of the fixture finds them in the state it expects.
  InitializeDelphiModLinks();
  EXPECT_NE(PascalDesignInfoExtractor.load(), nullptr);
}

TEST_F(ModLinkTest, TheEditorComesFromTheFactory) {
  struct TRecordingEditor : TJarnexEditor {
    TRecordingEditor() : TJarnexEditor(nullptr, nullptr) {}
  };
  // The factory is shared by all links, so it is replaced for the construction of Other alone and
  // reset right after. The editor it makes passes null pointers to its base, so the synchronizer
  // and designer found below were set by the link.
  ModLinkEditorFactory() = [](TKyxModuleLink*) { return std::make_unique<TRecordingEditor>(); };
  TDelphiModuleLink Other;
  ResetModLinkEditorFactory();
  EXPECT_NE(dynamic_cast<TRecordingEditor*>(Other.PascalEditor()), nullptr);
  EXPECT_EQ(Other.PascalEditor()->Synchronizer(), Other.Synchronizer());
  EXPECT_EQ(Other.PascalEditor()->Designer(), Other.Designer());
  EXPECT_EQ(Other.PascalEditor()->GetModule(), NullModule());
  Other.Destroying();
}

TEST_F(ModLinkTest, WithoutALinkedModuleTheLinkLooksUpTheIDEsCurrentBuffer) {
  TModuleInfo* A = OpenParsed(QStringLiteral("UnitA"));
  // Opened last, UnitB becomes the current buffer. The linked UnitA is then a different one, so
  // the two look-ups cannot be confused.
  OpenParsed(QStringLiteral("UnitB"));
  ASSERT_EQ(ToolsAPIUtils().GetCurEditor(), Buffers.last());
  EXPECT_EQ(Link->LookupEditBuffer(), Buffers.last()) << "unlinked: the current buffer";
  Link->SwitchToModule(A->ModuleName());
  EXPECT_EQ(Link->LookupEditBuffer(), Buffers.first()) << "linked: the module's own buffer";
  // While linked, the look-up does not fall back to the current buffer: with UnitA closed it
  // answers null although UnitB is still open.
  Host.CloseBuffer(Buffers.first());
  EXPECT_EQ(Link->LookupEditBuffer(), nullptr) << "linked to a module that is not open";
}

TEST_F(ModLinkTest, TheTypedEditorsAreTheModuleEditorOrANullEditor) {
  TJarnexEditor* Editor = Link->PascalEditor();
  EXPECT_EQ(dynamic_cast<TJarnexEditor*>(Link->AsPascalEditor()), Editor);
  EXPECT_FALSE(Link->AsPascalEditor()->IsNull());
  // Each capability is the editor itself when it has it, else the shared null editor.
  const IModuleEditor* Typed[] = {Link->AsClassEditor(), Link->AsRefactoringEditor(), Link->AsEntityInsightEditor()};
  const IModuleEditor* Nulls[] = {NullClassEditor(), NullRefactoringEditor(), NullEntityInsightEditor()};
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    ASSERT_NE(Typed[I], nullptr);
    if (Typed[I]->IsNull()) {
      EXPECT_EQ(Typed[I], Nulls[I]);
    } else {
      EXPECT_EQ(dynamic_cast<const TJarnexEditor*>(Typed[I]), Editor);
    }
  }
}

TEST_F(ModLinkTest, ConstructionTracesItsAdapters) {
  QStringList Lines;
  SetDebugLogHook([&Lines](const QString& Msg) { Lines << Msg; });
  TDelphiModuleLink Other;
  // The hook holds a reference to Lines, so it is taken off before that list goes away. Cutting it
  // here also limits the trace to the construction of Other.
  SetDebugLogHook({});
  EXPECT_EQ(Lines.filter(QStringLiteral("Creating Modlink.")),
            QStringList({"Creating Modlink.Designer", "Creating Modlink.EditorInterface", "Creating Modlink.Synchronizer"}));
  Other.Destroying();
}

}  // namespace
}  // namespace kyx::test
