// The class member editor's copy buffer and member paste: the exact buffer text, copy and cut
// at the cursor, the copy refusals, the paste into a class with renamed clashes, bodies for
// methods without an implementation, interfaces pasted into a class, "Paste Prototype", tab
// settings, overrides of pasted methods and the uses clause for the pasted members' types.
#include "Caches/ModuleCacheTestSupport.h"
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/ItemOperationsTestSupport.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/PascalMemberCopiers.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemModels.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <optional>

namespace kyx::test {
namespace jarnex_paste {

// Copies class members into a buffer and pastes such buffers into other classes. The buffer is
// itself a small Pascal unit under a marker line, with the class declaration in its interface and
// the method bodies in its implementation section. Direct tests compare lines of the buffer or of
// the linked text, while PasteCase and PrototypeCase build cases that RunGolden applies to a
// fixture. The clipboard is shared state, emptied in SetUp, and scripts stand in for the dialogs.
// Tests that resolve types or ancestors from other units fill the module cache first.
const QString PasteSource = QStringLiteral("paste/member_paste.pas");
const QString PasteBar = QStringLiteral("paste/bar.pas");
const QString PasteBodies = QStringLiteral("paste/bodies.pas");
const QString PasteImpl = QStringLiteral("paste/impl.pas");
const QString PasteTabbed = QStringLiteral("paste/tabbed.pas");
const QString PasteShapes = QStringLiteral("paste/shapes.pas");

// The buffer of FCount and Clear of TFoo in member_paste.pas, line by line.
const QStringList FooBuffer = {
    "//KvWIN:MEMBERSCOPY", "unit _Kv_Copy_Buffer_;", "", "interface", "", "type",
    "  TFoo = class", "    FCount: Integer;", "  public", "    procedure Clear;", "  end;",
    "", "", "implementation", "",
    "procedure TFoo.Clear;", "begin", "  FCount := 0;", "end;",
    "", "", "end."};

// The helpers that golden commands use are static and take the link as an argument, so they work
// on the link RunGolden passes in and not on one the test made earlier.
class JarnexPasteTest : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    // The clipboard outlives a single test. Without this, text left by an earlier test could
    // satisfy a check on what was copied.
    Clipboard().SetText(QString());
  }

  TCodeItem* Member(const QString& ClassName, const QString& Name) const {
    TCodeItem* c = FindItem(ClassName);
    int index = -1;
    return c && c->FindChildOnName(Name, index) ? c->Children(index) : nullptr;
  }
  static QStringList ClipboardLines() {
    QString text = Clipboard().GetText();
    // A closing line break would give split one more, empty element: "a", CRLF, "b", CRLF would
    // become three lines. One break is dropped so that the list can be compared with FooBuffer.
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    return text.split(QStringLiteral("\r\n"));
  }
  // The member copy buffer of the named members of ClassName.
  QStringList CopyMembers(const QString& ClassName, const QStringList& Names) {
    TList items;
    for (const QString& name : Names) {
      TCodeItem* member = Member(ClassName, name);
      EXPECT_NE(member, nullptr) << name.toStdString();
      items.Add(member);
    }
    TStringList buffer;
    // The class is passed along with its members, because the buffer repeats the class heading
    // around them.
    Jarnex().CopyItemsToStrings(cimClassMembers, FindItem(ClassName), &items, buffer);
    return buffer.ToStringList();
  }
  // Pastes the buffer fixture into the class through the module editor's paste.
  static void PasteInto(TTextModuleLink& L, const QString& ClassName, const QString& BufferFixture,
                        TPastePrototypeSettings* Settings = nullptr) {
    TStringList buffer;
    buffer.SetText(ReadFixture(BufferFixture).Lines.join(QStringLiteral("\r\n")));
    TCodeItem* target = nullptr;
    // Searches the top level of the module only, and stops at the first match through the test of
    // target. A nested class is not found this way.
    for (int i = 0; i < L.Module()->ChildCount() && !target; ++i)
      if (L.Module()->Children(i)->Name() == ClassName) target = L.Module()->Children(i);
    // A failed ASSERT leaves this helper alone; the calling command goes on and the test is marked
    // as failed.
    ASSERT_NE(target, nullptr);
    L.Editor()->PasteItemsFromStrings(target, target, buffer, Settings);
  }
  static TGoldenCase PasteCase(const QString& Name, const QString& ClassName, const QString& BufferFixture) {
    TGoldenCase golden;
    golden.Name = Name;
    // The strings are captured by value: the command runs later, inside RunGolden, when the
    // parameters of PasteCase are gone.
    golden.Command = [ClassName, BufferFixture](TTextModuleLink& L) { PasteInto(L, ClassName, BufferFixture); };
    return golden;
  }
  // "Paste Prototype" at the line holding At, with the clipboard holding BufferFixture and the
  // dialog's options set to Options.
  static TGoldenCase PrototypeCase(const QString& Name, const QString& At, const QString& BufferFixture,
                                   TPastePrototypeOptions Options) {
    TGoldenCase golden;
    golden.Name = Name;
    // The script has to run ahead of the command, as the command reads the clipboard and then
    // opens the dialog that the added script answers.
    golden.Script = [Options, BufferFixture](TScriptedAnswerer&) {
      Clipboard().SetText(ReadFixture(BufferFixture).Lines.join(QStringLiteral("\r\n")));
      TEditorScripts::Add(etPastePrototypeSettings, [Options](TEditable& Part) {
        dynamic_cast<TPastePrototypeSettings&>(Part).SetOptions(Options);
        return true;
      });
    };
    golden.Command = [At](TTextModuleLink& L) {
      PutCursor(L, At);
      L.Editor()->PastePrototypeAtCurLine();
    };
    return golden;
  }
};

// --- the copy buffer ---------------------------------------------------------------------------

TEST_F(JarnexPasteTest, CopyingAFieldAndAMethodWritesTheExactBuffer) {
  Link(PasteSource);
  EXPECT_EQ(CopyMembers(QStringLiteral("TFoo"), {QStringLiteral("FCount"), QStringLiteral("Clear")}), FooBuffer);
  // The selection's order does not matter, and the clipboard gets the same text.
  TList items;
  // Added in reverse, Clear before FCount. The buffer still lists FCount first, so its order comes
  // from the class and not from the selection.
  items.Add(Member(QStringLiteral("TFoo"), QStringLiteral("Clear")));
  items.Add(Member(QStringLiteral("TFoo"), QStringLiteral("FCount")));
  Jarnex().CopyItemsToClipboard(cimClassMembers, FindItem(QStringLiteral("TFoo")), &items);
  EXPECT_EQ(ClipboardLines(), FooBuffer);
}

TEST_F(JarnexPasteTest, CommentsAboveMembersAndImplementationsTravelWithThem) {
  Link(PasteSource);
  const QStringList buffer = CopyMembers(QStringLiteral("TDoc"), {QStringLiteral("Reset")});
  const qsizetype declaration = buffer.indexOf(QStringLiteral("    procedure Reset;"));
  const qsizetype heading = buffer.indexOf(QStringLiteral("procedure TDoc.Reset;"));
  // indexOf gives -1 for a missing line. These assertions also protect the accesses at declaration
  // - 1 and heading - 1 below, which need a line above the one found.
  ASSERT_GT(declaration, 0);
  ASSERT_GT(heading, 0);
  EXPECT_EQ(buffer[declaration - 1], QStringLiteral("    // Starts over."));
  EXPECT_EQ(buffer[heading - 1], QStringLiteral("// Clears every counter."));

  // Pasted into TEmpty, both comments stand above the new declaration and implementation.
  TStringList lines;
  for (const QString& line : buffer) lines.Add(line);
  TCodeItem* target = FindItem(QStringLiteral("TEmpty"));
  Jarnex().PasteItemsFromStrings(target, target, lines, nullptr);
  const QStringList result = CurrentLink()->Buffer()->ToStringList();
  const qsizetype pasted = result.indexOf(QStringLiteral("procedure TEmpty.Reset;"));
  ASSERT_GT(pasted, 0);
  EXPECT_EQ(result[pasted - 1], QStringLiteral("// Clears every counter."));
  const qsizetype empty = result.indexOf(QStringLiteral("  TEmpty = class"));
  ASSERT_GE(empty, 0);
  // Five lines from the class heading on pin the whole class: the section, the comment directly
  // above its method, and nothing else before "end;".
  EXPECT_EQ(result.mid(empty, 5), (QStringList{"  TEmpty = class", "  public", "    // Starts over.",
                                               "    procedure Reset;", "  end;"}));
}

TEST_F(JarnexPasteTest, ACopyFromAReadOnlyBufferSucceedsWithoutAQuestion) {
  TTextModuleLink& link = Link(PasteSource);
  // Copying leaves the source text alone, so a read-only buffer must give the same result as a
  // writable one and no message may appear.
  link.Synchronizer()->SetReadOnly(true);
  EXPECT_EQ(CopyMembers(QStringLiteral("TFoo"), {QStringLiteral("FCount"), QStringLiteral("Clear")}), FooBuffer);
  EXPECT_TRUE(Answerer().Messages().isEmpty());
}

TEST_F(JarnexPasteTest, CopyAtTheCursorCopiesTheMemberAndItsImplementation) {
  TTextModuleLink& link = Link(PasteSource);
  PutCursor(link, QStringLiteral("procedure Clear;"));
  link.Editor()->CopyItemAtCurLine();
  const QStringList lines = ClipboardLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), QStringLiteral("//KvWIN:MEMBERSCOPY"));
  EXPECT_TRUE(lines.contains(QStringLiteral("    procedure Clear;")));
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure TFoo.Clear;")));
  // FCount is a neighbour of Clear in the same class. Its absence shows that just the member at
  // the cursor was taken, not the whole class.
  EXPECT_FALSE(lines.contains(QStringLiteral("    FCount: Integer;")));
}

TEST_F(JarnexPasteTest, CutAtTheCursorRemovesTheMember) {
  TTextModuleLink& link = Link(PasteSource);
  PutCursor(link, QStringLiteral("FCount: Integer;"));
  link.Editor()->CutItemAtCurLine();
  // Both halves of a cut are checked: the field has to be on the clipboard and gone from the text.
  // Losing the first would mean losing the member.
  EXPECT_TRUE(ClipboardLines().contains(QStringLiteral("    FCount: Integer;")));
  EXPECT_FALSE(link.Buffer()->ToStringList().contains(QStringLiteral("    FCount: Integer;")));
}

TEST_F(JarnexPasteTest, NothingAtTheCursorEndsTheCopySilently) {
  TTextModuleLink& link = Link(PasteSource);
  Clipboard().SetText(QStringLiteral("old"));
  link.EditorInterface()->SetCursor(1, 0);
  // EAbort ends a command without a message to the user. The clipboard still holding "old" shows
  // that the copy gives up before it touches the clipboard.
  EXPECT_THROW(link.Editor()->CopyItemAtCurLine(), EAbort);
  EXPECT_EQ(Clipboard().GetText(), QStringLiteral("old"));
}

TEST_F(JarnexPasteTest, CopyRefusals) {
  Link(PasteSource);
  TJarnexEditor& jarnex = Jarnex();
  TStringList buffer;
  // The nested class itself, as a class and as a member of its class.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { jarnex.CopyItemsToStrings(cimClass, FindItem(QStringLiteral("TInner")), nullptr, buffer); }),
            QStringLiteral("Cannot cut/copy nested classes."));
  TList nested;
  nested.Add(FindItem(QStringLiteral("TInner")));
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { jarnex.CopyItemsToStrings(cimClassMembers, FindItem(QStringLiteral("TOuter")), &nested, buffer); }),
            QStringLiteral("Cannot cut/copy nested classes."));
  // A nested type together with a member.
  TList mixed;
  // TKind would have to be copied as a nested type and FValue as a member. One buffer is written
  // for one kind, so the mixture is refused.
  mixed.Add(FindItem(QStringLiteral("TKind")));
  mixed.Add(Member(QStringLiteral("TOuter"), QStringLiteral("FValue")));
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { jarnex.CopyItemsToStrings(cimClassMembers, FindItem(QStringLiteral("TOuter")), &mixed, buffer); }),
            QStringLiteral("Cannot cut/copy mixture of members and nested types."));
  // A method of the nested class copies.
  buffer.Clear();
  TList method;
  method.Add(Member(QStringLiteral("TInner"), QStringLiteral("Go")));
  // MessageOf answers "<nothing raised>" when the command ends normally, so this is the check for
  // success. Only the nested class as a whole is refused, not a method inside it.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { jarnex.CopyItemsToStrings(cimClassMembers, FindItem(QStringLiteral("TInner")), &method, buffer); }),
            QStringLiteral("<nothing raised>"));
  EXPECT_TRUE(buffer.ToStringList().contains(QStringLiteral("procedure TInner.Go;")));
}

TEST_F(JarnexPasteTest, CheckCopyNestedTypesTurnsNestedTypesIntoNamespaceMembers) {
  Link(PasteSource);
  // CheckCopyNestedTypes changes mask in place. A selected nested type turns cimClassMembers into
  // cimNameSpaceMembers; without a list the mask stays as it was.
  TCodeItemMask mask = cimClassMembers;
  TList types;
  types.Add(FindItem(QStringLiteral("TKind")));
  Jarnex().CheckCopyNestedTypes(&types, mask);
  EXPECT_EQ(mask, cimNameSpaceMembers);
  mask = cimClassMembers;
  Jarnex().CheckCopyNestedTypes(nullptr, mask);
  EXPECT_EQ(mask, cimClassMembers);
}

// --- pasting -----------------------------------------------------------------------------------

TEST_F(JarnexPasteTest, ClashingPropertyIsRenamedWithItsAccessMembers) {
  TGoldenCase golden = PasteCase(QStringLiteral("count"), QStringLiteral("TBar"), QStringLiteral("paste/count_buffer.txt"));
  // The clash is solved by renaming alone, so no question may have reached the user.
  golden.Verify = [this](TTextModuleLink&) { EXPECT_TRUE(Answerer().Messages().isEmpty()); };
  EXPECT_TRUE(RunGolden(PasteBar, golden));
}

TEST_F(JarnexPasteTest, TheRenamesBeforeAPasteLeaveTheGlobalRenameOptionsAlone) {
  // The paste renames with options of its own, whatever the user's rename options say.
  TGoldenCase golden = PasteCase(QStringLiteral("count"), QStringLiteral("TBar"), QStringLiteral("paste/count_buffer.txt"));
  // Sets the global options so that they ask for no renaming. The golden name is "count" as in the
  // test before, so the paste must still give the same text as it does there.
  golden.Script = [](TScriptedAnswerer&) {
    KyxRedivedErivivoOptions()->SetMethodRenameScope(mrsNone);
    KyxRedivedErivivoOptions()->SetPropertyRenameScope(mrsNone);
    KyxRedivedErivivoOptions()->SetRenameFieldInMethods(false);
    KyxRedivedErivivoOptions()->SetRenameDefaultNames(false);
  };
  // Runs after the paste and finds the four values set in Script. A paste that switched the global
  // options for its own use and did not put them back would fail here.
  golden.Verify = [](TTextModuleLink&) {
    EXPECT_EQ(KyxRedivedErivivoOptions()->MethodRenameScope(), mrsNone);
    EXPECT_EQ(KyxRedivedErivivoOptions()->PropertyRenameScope(), mrsNone);
    EXPECT_FALSE(KyxRedivedErivivoOptions()->RenameFieldInMethods());
    EXPECT_FALSE(KyxRedivedErivivoOptions()->RenameDefaultNames());
  };
  EXPECT_TRUE(RunGolden(PasteBar, golden));
}

TEST_F(JarnexPasteTest, TheImportEditorKeepsACopyOfItsBuffer) {
  TStringList text;
  text.SetText(ReadFixture(QStringLiteral("paste/count_buffer.txt")).Lines.join(QStringLiteral("\r\n")));
  // Takes off the marker line, so that the import editor gets plain unit text to parse.
  text.Delete(0);
  TPascalImportEditor editor(&text, false);
  EXPECT_EQ(editor.Buffer()->ToStringList(), text.ToStringList());
  ASSERT_NE(editor.Module(), nullptr);
  EXPECT_NE(editor.Module()->ChildCount(), 0);
  // Emptying the source list must not reach the editor, which shows that it holds its own copy of
  // the text.
  text.Clear();
  EXPECT_NE(editor.Buffer()->Count(), 0);
  // Passes the editor its own buffer. An implementation that cleared its list before copying would
  // end up empty here.
  editor.SetBuffer(editor.Buffer());
  EXPECT_NE(editor.Buffer()->Count(), 0);
  editor.SetBuffer(nullptr);
  EXPECT_EQ(editor.Buffer()->Count(), 0);
  EXPECT_EQ(editor.GetRedivedErivivoOptions()->MethodRenameScope(), mrsNone);
  // The import editor renames with an options object of its own. This separation is what lets a
  // paste leave the user's settings alone.
  EXPECT_NE(editor.GetRedivedErivivoOptions(), KyxRedivedErivivoOptions());
}

TEST_F(JarnexPasteTest, MethodsWithoutImplementationGetBodiesUnlessAbstract) {
  // The same buffer goes into a class and into a record, each with its own golden name, as the
  // kind of the target affects which bodies and directives are written.
  EXPECT_TRUE(RunGolden(PasteBodies, PasteCase(QStringLiteral("class"), QStringLiteral("TBar"),
                                               QStringLiteral("paste/bodies_buffer.txt"))));
  EXPECT_TRUE(RunGolden(PasteBodies, PasteCase(QStringLiteral("record"), QStringLiteral("TRec"),
                                               QStringLiteral("paste/bodies_buffer.txt"))));
}

TEST_F(JarnexPasteTest, TheCopiedBufferPastesIntoAnotherClass) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("foo");
  golden.Command = [](TTextModuleLink& L) {
    TStringList buffer;
    // Uses the constant that the copy test compares against, so the text proven to come out of a
    // copy is the very text pasted here.
    buffer.SetText(FooBuffer.join(QStringLiteral("\r\n")));
    TCodeItem* target = nullptr;
    for (int i = 0; i < L.Module()->ChildCount() && !target; ++i)
      if (L.Module()->Children(i)->Name() == QStringLiteral("TBar")) target = L.Module()->Children(i);
    L.Editor()->PasteItemsFromStrings(target, target, buffer, nullptr);
  };
  EXPECT_TRUE(RunGolden(PasteBar, golden));
}

TEST_F(JarnexPasteTest, InterfaceMembersMakeTheClassImplementTheInterface) {
  TGoldenCase golden = PasteCase(QStringLiteral("interface"), QStringLiteral("TImpl"), QStringLiteral("paste/runner_buffer.txt"));
  int wizardRuns = 0;
  golden.Script = [&wizardRuns](TScriptedAnswerer&) {
    // The hook takes the place of the wizard and only counts and checks its arguments. The golden
    // text therefore holds what the paste writes by itself, and the counter shows that the wizard
    // is called exactly once.
    EditingHooks().InterfaceWizard = [&wizardRuns](TModuleEditor&, TClassItem* Target, TClassItem* Source) {
      ++wizardRuns;
      EXPECT_EQ(Target->Name(), QStringLiteral("TImpl"));
      EXPECT_EQ(Source->Name(), QStringLiteral("IRunner"));
    };
  };
  EXPECT_TRUE(RunGolden(PasteImpl, golden));
  EXPECT_EQ(wizardRuns, 1);
}

TEST_F(JarnexPasteTest, PastePrototypeOfAnInterfaceLeavesTheHeadingAlone) {
  // An empty option set still makes this a prototype paste. The buffer is the one used in the test
  // above, but here the interface must not be added to the class heading.
  EXPECT_TRUE(RunGolden(PasteImpl, PrototypeCase(QStringLiteral("prototype"), QStringLiteral("procedure Stop;"),
                                                 QStringLiteral("paste/runner_buffer.txt"), {})));
}

TEST_F(JarnexPasteTest, PastePrototypeCanMakeVirtualMethodsOverride) {
  TPastePrototypeOptions options;
  // The option is the only one set, so the override bindings in the result come from it and not
  // from another choice in the dialog.
  options.Include(ppoOverrideVirtuals);
  EXPECT_TRUE(RunGolden(PasteShapes, PrototypeCase(QStringLiteral("override"), QStringLiteral("TCircle = class"),
                                                   QStringLiteral("paste/draw_buffer.txt"), options)));
}

TEST_F(JarnexPasteTest, ACancelledPastePrototypeDialogChangesNothing) {
  TGoldenCase golden = PrototypeCase(QStringLiteral("unused"), QStringLiteral("procedure Stop;"),
                                     QStringLiteral("paste/runner_buffer.txt"), {});
  // Replaces the script made by PrototypeCase, which confirms the dialog. Returning false from the
  // answer is the cancel.
  golden.Script = [](TScriptedAnswerer&) {
    Clipboard().SetText(ReadFixture(QStringLiteral("paste/runner_buffer.txt")).Lines.join(QStringLiteral("\r\n")));
    TEditorScripts::Add(etPastePrototypeSettings, [](TEditable&) { return false; });
  };
  // Tells RunGolden that the command ends in an abort. The case name is "unused" because there is
  // no changed text to compare.
  golden.ExpectAbort = true;
  EXPECT_TRUE(RunGolden(PasteImpl, golden));
}

TEST_F(JarnexPasteTest, TabsAreCopiedAsBlanksAndPastedWithTheTargetsTabs) {
  TTextModuleLink& link = Link(PasteTabbed);
  const QStringList buffer = CopyMembers(QStringLiteral("TTab"), {QStringLiteral("FName")});
  // The buffer must not depend on the tab settings of its source, so it carries blanks only. The
  // paste then applies the settings of the target.
  for (const QString& line : buffer) EXPECT_FALSE(line.contains(u'\t')) << line.toStdString();
  EXPECT_TRUE(buffer.contains(QStringLiteral("    FName: string;")));
  (void)link;

  TGoldenCase golden;
  golden.Name = QStringLiteral("tabs");
  // Tabs are switched on for the paste alone. The buffer was copied before this, so its blanks
  // have to be turned into tabs on the way in.
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetUseTabs(true); };
  golden.Command = [buffer](TTextModuleLink& L) {
    TStringList lines;
    // The field goes back into the class it came from, where FName already exists. Renaming it to
    // FTitle avoids the clash, so the golden text shows the tabs and not a rename.
    for (const QString& line : buffer) lines.Add(line == QStringLiteral("    FName: string;")
                                                     ? QStringLiteral("    FTitle: string;")
                                                     : line);
    TCodeItem* target = L.Module()->Children(0);
    for (int i = 0; i < L.Module()->ChildCount(); ++i)
      if (L.Module()->Children(i)->Name() == QStringLiteral("TTab")) target = L.Module()->Children(i);
    L.Editor()->PasteItemsFromStrings(target, target, lines, nullptr);
  };
  EXPECT_TRUE(RunGolden(PasteTabbed, golden));
}

TEST_F(JarnexPasteTest, PastedMembersFitTheKindOfTheTarget) {
  // Interfaces take no bodies and no binding directives, old-style objects no class methods,
  // dynamic or message bindings, records no abstract or virtual methods; with the prototype
  // options bodies call the inherited method, and properties become redeclarations.
  CacheFixtureUnits({QStringLiteral("paste/base_unit.pas")});
  // The two options work as a pair in this case: the pasted body is emptied and then filled with
  // the call of the inherited method.
  TPastePrototypeOptions clear;
  clear.Include(ppoClearBody);
  clear.Include(ppoCallInherited);
  TPastePrototypeOptions redeclare;
  redeclare.Include(ppoOverrideProperties);
  struct TKindCase {
    const char* Name;
    const char* Target;
    // nullopt stands for a plain paste with no settings at all, which differs from a prototype
    // paste with an empty option set.
    std::optional<TPastePrototypeOptions> Options;
  };
  // One buffer is pasted into all the targets, so the differences between the results come from
  // the kind of target and the options. TDerived appears twice, once for bodies and once for
  // properties.
  for (const TKindCase& c : {TKindCase{"interface", "IShape", std::nullopt}, TKindCase{"object", "TOldShape", std::nullopt},
                             TKindCase{"record", "TShapeRec", std::nullopt}, TKindCase{"clear", "TDerived", clear},
                             TKindCase{"props", "TDerived", redeclare}}) {
    TGoldenCase golden;
    golden.Name = QString::fromLatin1(c.Name);
    golden.Command = [c](TTextModuleLink& L) {
      // Made for each run, and kept alive by this scope while PasteInto uses the pointer. The
      // pointer is passed only when the case has options.
      TPastePrototypeSettings settings(lanPascal);
      if (c.Options) settings.SetOptions(*c.Options);
      PasteInto(L, QString::fromLatin1(c.Target), QStringLiteral("paste/kinds_buffer.txt"),
                c.Options ? &settings : nullptr);
    };
    EXPECT_TRUE(RunGolden(QStringLiteral("paste/kinds.pas"), golden)) << c.Name;
  }
}

TEST_F(JarnexPasteTest, PastePrototypeRefusesAReadOnlyBufferBeforeTheDialog) {
  TTextModuleLink& link = Link(PasteImpl);
  link.Synchronizer()->SetReadOnly(true);
  // A valid buffer is on the clipboard, so the abort below cannot be blamed on missing content.
  Clipboard().SetText(ReadFixture(QStringLiteral("paste/runner_buffer.txt")).Lines.join(QStringLiteral("\r\n")));
  // Answers the question about the read-only buffer with cancel, which ends the command with
  // EAbort.
  Answerer().Answer(QStringLiteral("read only"), mrCancel);
  const QStringList before = link.Buffer()->ToStringList();
  PutCursor(link, QStringLiteral("procedure Stop;"));
  EXPECT_THROW(link.Editor()->PastePrototypeAtCurLine(), EAbort);
  // No dialog script has run, so the buffer is checked first. The user is not asked for options
  // that could not be used.
  EXPECT_TRUE(TEditorScripts::Runs().empty());
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

TEST_F(JarnexPasteTest, ANewRoutineWrittenIntoTheUnitEndsOnItsHeading) {
  // The body end of a routine that had no place is its heading, not shifted a second time;
  // a member placed after it goes right below it.
  TTextModuleLink& link = Link(QStringLiteral("paste/kinds.pas"));
  TClassItem* c = ClassNamed(QStringLiteral("TOldShape"));
  TModuleEditBatch batch(Jarnex());
  // The method enters the class model before it has any text. Name, parent and indention have to
  // be set before AddDeclaration, which writes the heading from them: indention 4 gives the four
  // blanks expected below.
  auto* method = c->InsertChild(std::make_unique<TMethodItem>());
  method->SetName(QStringLiteral("Go"));
  method->SetParentRef(c);
  method->SetIndention(4);
  // The new line goes in at the end line of the class. The return value is the line where the
  // declaration stands, read back from the buffer below.
  const int line = Jarnex().AddDeclaration(method, c->EndLine(), nullptr);
  EXPECT_EQ(link.Buffer()->Strings(line), QStringLiteral("    procedure Go;"));
  EXPECT_EQ(method->EndLine(), line);
  EXPECT_EQ(method->BodyEndLine(), line);
}

TEST_F(JarnexPasteTest, PasteRefusals) {
  TTextModuleLink& link = Link(PasteBodies);
  TStringList empty;
  // Two buffers without anything to paste: here a class with no members, below a unit with no
  // class at all. Both have to end in the same message rather than in an empty edit.
  empty.SetText(QStringLiteral("//KvWIN:MEMBERSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n\r\ninterface\r\n\r\ntype\r\n"
                               "  TFoo = class\r\n  end;\r\n\r\nimplementation\r\n\r\nend."));
  TCodeItem* bar = FindItem(QStringLiteral("TBar"));
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { link.Editor()->PasteItemsFromStrings(bar, bar, empty, nullptr); }),
            QStringLiteral("No members found to insert"));
  TStringList noClass;
  noClass.SetText(QStringLiteral("//KvWIN:MEMBERSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend."));
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { link.Editor()->PasteItemsFromStrings(bar, bar, noClass, nullptr); }),
            QStringLiteral("No members found to insert"));
}

// --- the helpers of the paste ------------------------------------------------------------------

TEST_F(JarnexPasteTest, AnInterfaceTheClassListsAlreadyChangesNothing) {
  TTextModuleLink& link = Link(PasteImpl);
  const QStringList before = link.Buffer()->ToStringList();
  {
    // The inner block ends the batch before the text is compared. The blocks below do the same.
    TModuleEditBatch batch(Jarnex());
    Jarnex().InternalAddInterfaceSupport(ClassNamed(QStringLiteral("TImpl")), QStringLiteral("tinterfacedobject"));
  }
  // The ancestor is no interface: it is added to the interfaces.
  EXPECT_NE(link.Buffer()->ToStringList(), before);
  // Links the fixture again, which drops the interface added above, so the next step starts from
  // the original heading.
  Link(PasteImpl);
  {
    TModuleEditBatch batch(Jarnex());
    Jarnex().InternalAddInterfaceSupport(ClassNamed(QStringLiteral("TImpl")), QStringLiteral("IRunner"));
  }
  const QStringList once = CurrentLink()->Buffer()->ToStringList();
  EXPECT_TRUE(once.contains(QStringLiteral("  TImpl = class(TInterfacedObject, IRunner)")));
  {
    TModuleEditBatch batch(Jarnex());
    // Written in lower case on purpose: Pascal names ignore case, so "irunner" is the IRunner
    // already listed and the heading must not grow.
    Jarnex().InternalAddInterfaceSupport(ClassNamed(QStringLiteral("TImpl")), QStringLiteral("irunner"));
  }
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), once);
}

TEST_F(JarnexPasteTest, APastedMethodOverridesAVirtualMethodOfAnAncestorInAnotherUnit) {
  CacheFixtureUnits({QStringLiteral("paste/base_unit.pas")});
  Link(PasteShapes);
  struct TCase {
    const char* ClassName;
    const char* Method;
    TBindingKind Expected;
  };
  // All four methods start as virtual. Only TCircle.Draw has a virtual method to override and
  // becomes bkOverride; the same name in TOrphan stays virtual, as do Move and Other in TCircle.
  for (const TCase& c : {TCase{"TCircle", "Draw", bkOverride}, TCase{"TCircle", "Move", bkVirtual},
                         TCase{"TCircle", "Other", bkVirtual}, TCase{"TOrphan", "Draw", bkVirtual}}) {
    // The method stands alone and is never inserted into the class. CheckMethodOverride searches
    // the ancestors of the class for its name and changes the binding of this object.
    TMethodItem method;
    method.SetName(QString::fromLatin1(c.Method));
    method.SetBindingKind(bkVirtual);
    Jarnex().CheckMethodOverride(ClassNamed(QString::fromLatin1(c.ClassName)), &method, nullptr);
    EXPECT_EQ(method.BindingKind(), c.Expected) << c.ClassName << "." << c.Method;
  }
}

TEST_F(JarnexPasteTest, PastingOverridesThroughTheModuleCache) {
  // The ancestor is declared in another unit, so that unit has to be in the cache before the paste
  // looks for the method to override.
  CacheFixtureUnits({QStringLiteral("paste/base_unit.pas")});
  EXPECT_TRUE(RunGolden(PasteShapes, PasteCase(QStringLiteral("draw"), QStringLiteral("TCircle"),
                                               QStringLiteral("paste/draw_buffer.txt"))));
}

TEST_F(JarnexPasteTest, TheUnitOfAPastedMembersTypeJoinsTheUsesClause) {
  CacheFixtureUnits({QStringLiteral("paste/widgets.pas")});
  EXPECT_TRUE(RunGolden(PasteBodies, PasteCase(QStringLiteral("types"), QStringLiteral("TBar"),
                                               QStringLiteral("paste/types_buffer.txt"))));
  // The same paste with the completion of the uses clause switched off. It has a golden name of
  // its own, since the pasted members are the same but the uses clause is expected to differ.
  TGoldenCase off = PasteCase(QStringLiteral("types_off"), QStringLiteral("TBar"), QStringLiteral("paste/types_buffer.txt"));
  off.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  EXPECT_TRUE(RunGolden(PasteBodies, off));
}

TEST_F(JarnexPasteTest, AddInterfaceSupportPastesTheInterfacesMembers) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("support");
  golden.Command = [this](TTextModuleLink& L) {
    L.Editor();
    // Here the source is an interface declared in the module itself and no buffer is passed. The
    // call goes through the capability interface, so it also covers the getter on a linked editor.
    ClassModuleEditor(L.Editor())
        ->AddInterfaceSupport(ClassNamed(QStringLiteral("TImpl")), ClassNamed(QStringLiteral("IWalker")));
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("paste/walker.pas"), golden));
}

TEST_F(JarnexPasteTest, TheInterfacePasteSettingsFollowTheOption) {
  TModuleEditorOptions::Instance(lanPascal)->SetImplementInterfaceVisibility(scPublic);
  TPascalInterfacePasteSettings* settings = TPascalInterfacePasteSettings::Instance();
  // The settings report themselves as null, as no user has chosen them in a dialog, and yet they
  // carry a visibility and options that the paste can read.
  EXPECT_TRUE(settings->IsNull());
  EXPECT_EQ(settings->Visibility(), scPublic);
  EXPECT_TRUE(settings->Options().Contains(ppoForceVisibility));
  // With scDefault there is no visibility to force. Instance is asked again after the change,
  // because the settings are brought in line with the option there.
  TModuleEditorOptions::Instance(lanPascal)->SetImplementInterfaceVisibility(scDefault);
  EXPECT_FALSE(TPascalInterfacePasteSettings::Instance()->Options().Contains(ppoForceVisibility));
}

}  // namespace jarnex_paste
}  // namespace kyx::test
