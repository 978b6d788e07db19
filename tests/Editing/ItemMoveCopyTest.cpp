// Locating items at the cursor, copying, cutting and pasting them as text, and moving them.
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "ItemOperationsTestSupport.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "World/BufTextF.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include "support/TempDir.h"

#include <QFile>

namespace kyx::test {
namespace {

// The tests use the zero-based indexes beside these lines as cursor lines, item line numbers and
// arguments of mid(), so a line added or removed here shifts nearly all expected values. Some gaps
// matter too: A and B have a blank line after them, while C stands right above "end;", and TFoo
// holds methods while TBar holds the one field.
const QStringList kClassUnit = {
    "unit Items;",             // 0
    "",                        // 1
    "interface",               // 2
    "",                        // 3
    "type",                    // 4
    "  TFoo = class",          // 5
    "  public",                // 6
    "    procedure A;",        // 7
    "",                        // 8
    "    procedure B;",        // 9
    "",                        // 10
    "    procedure C;",        // 11
    "  end;",                  // 12
    "",                        // 13
    "  TBar = class",          // 14
    "    FX: Integer;",        // 15
    "  end;",                  // 16
    "",                        // 17
    "implementation",          // 18
    "",                        // 19
    "procedure TFoo.A;",       // 20
    "begin",                   // 21
    "end;",                    // 22
    "",                        // 23
    "procedure TFoo.B;",       // 24
    "begin",                   // 25
    "end;",                    // 26
    "",                        // 27
    "procedure TFoo.C;",       // 28
    "begin",                   // 29
    "end;",                    // 30
    "",                        // 31
    "end.",                    // 32
};

using ItemLocation = ItemOperationsTest;

TEST_F(ItemLocation, FindsTheItemAtTheCursor) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TTextEditorInterface& view = *Link().EditorInterface();
  view.SetCursor(0, 2);
  EXPECT_EQ(editor.GetItemAtCursor(false), nullptr) << "the unit header is the module";
  view.SetCursor(9, 6);
  ASSERT_TRUE(editor.GetItemAtCursor(false));
  EXPECT_EQ(editor.GetItemAtCursor(false)->Name(), "B");
  view.SetCursor(25, 0);
  TCodeItem* impl = editor.GetItemAtCursor(false);
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->Kind(), ckMethodImpl);
  TCodeItem* decl = editor.GetItemAtCursor(true);
  ASSERT_TRUE(decl);
  EXPECT_EQ(decl->Kind(), ckMethod) << "ForceDecl gives the declaration";
  EXPECT_EQ(decl->LineNr(), 9);
}

// No test step has set a cursor in the view here, so a command that starts from the cursor line
// has nothing to work on. EAbort is the exception that ends a command without an error message.
TEST_F(ItemLocation, NoCursorEndsSilently) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  EXPECT_THROW(editor.GetItemAtCursor(false), EAbort);
  EXPECT_THROW(editor.MoveItemUpAtCurLine(), EAbort);
  EXPECT_THROW(editor.DeleteItemAtCurLine(), EAbort);
}

TEST_F(ItemLocation, ClassAtTheCursorMustAcceptTheMember) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  Link().EditorInterface()->SetCursor(9, 6);
  EXPECT_EQ(editor.GetClassAtCursor(ClassKinds)->Name(), "TFoo");
  EXPECT_EQ(editor.GetClassForMemberAtCursor(ckField)->Name(), "TFoo");
  // The cursor is in TFoo, which is a class, and the set passed allows interfaces alone. The class
  // is found but refused by its kind.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.GetClassAtCursor({ckInterface}); }),
            "Operation not allowed on this classifier type");
  // Here the member kind decides, not the class kind: TFoo takes a field but no enumeration value.
  // The message is the same as for a class of the wrong kind.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.GetClassForMemberAtCursor(ckEnumValue); }),
            "Operation not allowed on this classifier type");
}

TEST_F(ItemLocation, NextAndPreviousEntityScrollCentred) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TTextEditorInterface& view = *Link().EditorInterface();
  view.SetCursor(9, 6);
  // SetCursor may leave events of its own. Clearing them means that the list checked below holds
  // what NextEntity caused.
  view.ClearEvents();
  editor.NextEntity();
  ASSERT_FALSE(view.Events().isEmpty());
  EXPECT_TRUE(view.Events().last().startsWith("SetScrollPos 11 11 4")) << view.Events().join(" | ").toStdString();
  // The first member of a top-level type: the scroll goes to the type, never to the module.
  view.SetCursor(15, 4);
  view.ClearEvents();
  editor.PreviousEntity();
  ASSERT_FALSE(view.Events().isEmpty());
  EXPECT_TRUE(view.Events().last().startsWith("SetScrollPos 14 14 2")) << view.Events().join(" | ").toStdString();
}

// The search is narrowed by kind and by visibility. TFoo has the methods A, B and C in a single
// public section, so asking for fields, or for private methods, must give null and not the nearest
// other member.
TEST_F(ItemLocation, FindFirstAndLastVisibleItems) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  auto* foo = Find("TFoo", ckClass);
  ASSERT_TRUE(foo);
  TCodeItem* first = TModuleEditor::FindFirstVisItem(foo, {ckMethod}, AllVisibilities);
  TCodeItem* last = TModuleEditor::FindLastVisItem(foo, {ckMethod}, AllVisibilities);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->Name(), "A");
  EXPECT_EQ(last->Name(), "C");
  EXPECT_EQ(TModuleEditor::FindFirstVisItem(foo, {ckField}, AllVisibilities), nullptr);
  EXPECT_EQ(TModuleEditor::FindFirstVisItem(foo, {ckMethod}, {scPrivate}), nullptr);
  (void)editor;
}

// --- moving ----------------------------------------------------------------------------------

using ItemMove = ItemOperationsTest;

TEST_F(ItemMove, MovesAMemberDownBelowItsNextSibling) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  editor.MoveItemDown(Find("A", ckMethod));
  EXPECT_EQ(Joined(BufferLines().mid(7, 6)), "    procedure B;||    procedure A;||    procedure C;|  end;");
  EXPECT_EQ(BufferLines().size(), kClassUnit.size());
  EXPECT_EQ(editor.EditResult()->GetFirstMemberLine(), 9);
}

TEST_F(ItemMove, MovesAMemberUpWithItsBlankLine) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  // Column 14 is the "B" in "    procedure B;": four blanks and the ten characters of "procedure "
  // come before it. The edit result has to keep this column while its line follows the item from 9
  // to 7.
  Link().EditorInterface()->SetCursor(9, 14);
  editor.MoveItemUpAtCurLine();
  EXPECT_EQ(Joined(BufferLines().mid(7, 6)), "    procedure B;||    procedure A;||    procedure C;|  end;");
  EXPECT_EQ(editor.EditResult()->GetFirstMemberLine(), 7);
  EXPECT_EQ(editor.EditResult()->EditorFocusLine(), 7);
  EXPECT_EQ(editor.EditResult()->EditorColumn(), 14);
  EXPECT_TRUE(editor.EditResult()->ForceNavigateCentered());
}

TEST_F(ItemMove, MovesSeveralItemsAndRecordsEachNewLine) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TList list = Items({Find("A", ckMethod), Find("B", ckMethod)});
  editor.MoveItems(list, Find("C", ckMethod));
  EXPECT_EQ(Joined(BufferLines().mid(7, 6)), "    procedure C;|    procedure A;||    procedure B;||  end;");
  const TIntList& members = *editor.EditResult()->MemberLines();
  ASSERT_EQ(members.Count(), 2);
  EXPECT_EQ(members.Values(0), 8);
  EXPECT_EQ(members.Values(1), 10);
}

// The moved item brings the blank line after it, if any, and no other: the last member (no
// blank line before "end;") goes up without one.
TEST_F(ItemMove, TakesNoNeighboursLine) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  editor.MoveItem(Find("C", ckMethod), Find("B", ckMethod));
  EXPECT_EQ(Joined(BufferLines().mid(7, 6)), "    procedure A;||    procedure C;|    procedure B;||  end;");
  EXPECT_EQ(BufferLines().size(), kClassUnit.size());
}

TEST_F(ItemMove, LastItemBelowASiblingOnTheLastLineGetsASeparatingLine) {
  const TGoldenCase golden = Golden("down", [&](TTextModuleLink& L) {
                             // The edit result belongs to the command just run, so it can be read
                             // only after MoveItemDown has returned.
                             L.Editor()->MoveItemDown(FindItem("A"));
                             // The explorer puts the cursor where the edit result says.
                             const TEditResult& result = *L.Editor()->EditResult();
                             L.EditorInterface()->SetCursorPos(result.EditorFocusLine(), result.EditorColumn());
                           });
  EXPECT_TRUE(RunGolden(ItemsFixture("move_last.pas"), golden)) << "the cursor stays in the moved routine";
}

TEST_F(ItemMove, Refusals) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TCodeItem* a = Find("A", ckMethod);
  TCodeItem* b = Find("B", ckMethod);
  TCodeItem* c = Find("C", ckMethod);
  {
    // The list holds just the target itself, and an item cannot be moved relative to itself, so
    // nothing is left to move.
    TList list;
    list.Add(b);
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.MoveItems(list, b); }), "Nothing to move");
  }
  {
    TList list;
    list.Add(a);
    list.Add(c);
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.MoveItems(list, b); }),
              "Entities surrounding target entity.\r\nUnable to determine insertion position.");
  }
  // A null target is what a search for a neighbour gives at the end of the list. MoveItemDown on
  // C, the last member, therefore ends in the same message.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.MoveItem(a, nullptr); }), "No entity found in this direction");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.MoveItemDown(c); }), "No entity found in this direction");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.VerifyMoveTarget(nullptr, a); }), "Nothing selected to move");
  // The item before A is the "public" line of the class. It is an item in the tree like the
  // methods are, but its kind cannot be moved.
  TCodeItem* visibility = a->Previous();
  ASSERT_TRUE(visibility && visibility->Kind() == ckVisibility);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.VerifyMoveTarget(visibility, a); }),
            "Cannot move this type of entity");
  // This mark stays on B until the end of the test, so this refusal has to come after those that
  // use B as a well-formed item.
  b->SetBadFormat(true);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.VerifyMoveTarget(a, b); }),
            "Cannot move bad formatted or overlapping entities");
  // One comparison at the end covers the refusals above, because an edit made by one of them would
  // still show in the buffer.
  EXPECT_EQ(Joined(BufferLines()), Joined(kClassUnit)) << "a refused move changes nothing";
}

// --- copying, cutting and pasting --------------------------------------------------------------

using ItemCopy = ItemOperationsTest;

// An enumeration type item (the parser keeps enumerations as text).
class TTestEnum : public TCodeItem {
public:
  // The kind is all that matters here: CopyItemsToTarget is given such an item once as source and
  // once as target, and has to refuse it both times.
  TTestEnum() { SetKind(ckEnum); }
};

TEST_F(ItemCopy, CopiesToStringsBehindTheHeaderWithLeadingWhiteSpaceRefilled) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  // With tabs on and a block indention of 4, the four blanks before "procedure B;" become one tab.
  // The test editor writes the item's lines as GetCodeLine returns them, so the refilling is the
  // work of CopyItemsToStrings.
  TModuleEditorOptions::Instance(lanUndefined)->SetUseTabs(true);
  TModuleEditorOptions::Instance(lanUndefined)->SetBlockIndention(4);
  TList items = Items({Find("B", ckMethod)});
  TStringList strings;
  editor.CopyItemsToStrings(cimClassMembers, Find("TFoo", ckClass), &items, strings);
  // The blank line below B is not copied, since the writer goes from the item's StartLine to its
  // EndLine. Moving and cutting, in contrast, do take that line along.
  EXPECT_EQ(Joined(strings.ToStringList()), "//KvWIN:MEMBERSCOPY|unit _Kv_Copy_Buffer_;|\tprocedure B;");
  EXPECT_EQ(Joined(BufferLines()), Joined(kClassUnit));
}

TEST_F(ItemCopy, CopiesToTheClipboardAndToAUtf8FileWithMark) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TList items = Items({Find("FX", ckField)});
  editor.CopyItemsToClipboard(cimClassMembers, Find("TBar", ckClass), &items);
  EXPECT_EQ(Clipboard().GetText(), "//KvWIN:MEMBERSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n    FX: Integer;\r\n");

  TempDir dir;
  const QString fileName = dir.Path() + QStringLiteral("/copy.txt");
  {
    // The inner block ends the life of this QFile, which closes it and writes out its text before
    // the editor opens the same path.
    QFile old(fileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer text that must go entirely");
  }
  editor.CopyItemsToFile(cimClassMembers, Find("TBar", ckClass), &items, fileName);
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file starts with EF BB BF, the UTF-8 byte order mark. It is opened without the text flag,
  // so the line ends are compared as the bytes CR and LF on any platform.
  EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF//KvWIN:MEMBERSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n    FX: Integer;\r\n"));
}

TEST_F(ItemCopy, AFileThatCannotBeMadeIsReported) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TList items = Items({Find("FX", ckField)});
  TempDir dir;
  // The folder "missing" does not exist below the temporary one, so the file cannot be created
  // there.
  EXPECT_THROW(editor.CopyItemsToFile(cimClassMembers, Find("TBar", ckClass), &items,
                                      dir.Path() + QStringLiteral("/missing/copy.txt")),
               EInOutError);
  EXPECT_EQ(Joined(BufferLines()), Joined(kClassUnit));
}

TEST_F(ItemCopy, CutsInOneBatchAndClearsTheMembers) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TCodeItem* b = Find("B", ckMethod);
  // The list names B twice and adds the parent of TFoo, which cannot be deleted. The cut works on
  // the caller's own list, so afterwards the list shows what was really cut.
  TList items = Items({b, b, Find("TFoo", ckClass)->Parent()});
  TStringList strings;
  editor.CutItemsToStrings(cimClassMembers, Find("TFoo", ckClass), &items, strings);
  EXPECT_EQ(items.Count(), 1) << "duplicates and non-deletable entries are left out";
  EXPECT_EQ(Joined(strings.ToStringList()), "//KvWIN:MEMBERSCOPY|unit _Kv_Copy_Buffer_;|    procedure B;");
  // The copy has to come before the cut, because the writer reads the lines of the items from the
  // buffer.
  EXPECT_EQ(Joined(editor.Calls), "copy|cut");
  // B goes together with the blank line after it, so A and C are again parted by one empty line
  // and not by two.
  EXPECT_EQ(Joined(BufferLines().mid(7, 4)), "    procedure A;||    procedure C;|  end;");
  EXPECT_TRUE(editor.EditResult()->Mask().Contains(rsClearMembers));
  // A count of zero shows that the edits opened for the cut have been closed again.
  EXPECT_EQ(Link().Synchronizer()->EditCount(), 0);
}

TEST_F(ItemCopy, CutsToTheClipboard) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  // The old text makes sure that the clipboard is really replaced, not merely filled when empty.
  Clipboard().SetText("old");
  TList items = Items({Find("FX", ckField)});
  editor.CutItemsToClipboard(cimClassMembers, Find("TBar", ckClass), &items);
  EXPECT_EQ(Clipboard().GetText(), "//KvWIN:MEMBERSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n    FX: Integer;\r\n");
  EXPECT_FALSE(Joined(BufferLines()).contains("FX"));
}

TEST_F(ItemCopy, CopyItemsToTargetMovesOnlyBetweenContainers) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  auto* foo = Find("TFoo", ckClass);
  auto* bar = Find("TBar", ckClass);
  {
    TList items = Items({Find("B", ckMethod)});
    // The fourth argument asks for a move and the fifth for a fixed paste target. Source and
    // target are both TFoo here, so the cut is dropped and B stays where it is.
    editor.CopyItemsToTarget(foo, foo, &items, true, false, nullptr);
    EXPECT_EQ(Joined(editor.Calls), "copy|paste") << "the same container: a copy";
    EXPECT_EQ(Joined(BufferLines()), Joined(kClassUnit));
    EXPECT_EQ(editor.PasteParent, foo);
    EXPECT_EQ(editor.PasteContainer, foo);
    EXPECT_EQ(editor.PastedMask, cimClassMembers);
    EXPECT_EQ(editor.PasteSettings, NullPastePrototypeSettings()) << "nil settings become the null settings";
    EXPECT_FALSE(editor.FixedPasteTarget());
  }
  // Calls is a running log, so it must be emptied for the next block to see its own calls alone.
  editor.Calls.clear();
  {
    TList items = Items({Find("B", ckMethod)});
    editor.CopyItemsToTarget(foo, bar, &items, true, true, nullptr);
    EXPECT_EQ(Joined(editor.Calls), "copy|cut|paste");
    // PasteFixedTarget was noted by the test editor during the paste, whereas FixedPasteTarget()
    // on the next line is read after it. Together they show that the flag holds for this one
    // paste.
    EXPECT_TRUE(editor.PasteFixedTarget);
    EXPECT_FALSE(editor.FixedPasteTarget()) << "reset after the paste";
    EXPECT_EQ(Joined(editor.Pasted), "unit _Kv_Copy_Buffer_;|    procedure B;");
    // The test editor's paste only records, so B is written nowhere else. The implementation
    // heading "procedure TFoo.B;" does not contain the text searched for.
    EXPECT_FALSE(Joined(BufferLines()).contains("procedure B;")) << "moved out of TFoo";
  }
  editor.Calls.clear();
  {
    TList items = Items({Find("C", ckMethod)});
    // C is a member of a class, but the source passed is the module. The mask follows the source
    // container and not the items in the list.
    editor.CopyItemsToTarget(Module(), bar, &items, false, false, nullptr);
    EXPECT_EQ(editor.PastedMask, cimNameSpaceMembers) << "from a module";
  }
}

TEST_F(ItemCopy, PasteChecksTheHeader) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  auto* foo = Find("TFoo", ckClass);
  {
    TStringList strings;
    strings.Add("unit _Kv_Copy_Buffer_;");
    strings.Add("  procedure X;");
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.PasteItemsFromStrings(foo, foo, strings, nullptr); }),
              "Cannot paste: copy buffer signature not found.");
    // The strings belong to the caller, and a refused paste must hand them back with no line
    // removed.
    EXPECT_EQ(Joined(strings.ToStringList()), "unit _Kv_Copy_Buffer_;|  procedure X;");
  }
  {
    TStringList strings;
    strings.Add("//KvWIN:MEMBERSCOPY;Language=CSharp");
    strings.Add("unit _Kv_Copy_Buffer_;");
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.PasteItemsFromStrings(foo, foo, strings, nullptr); }),
              "Cannot mix source languages in paste operations");
  }
  {
    TStringList strings;
    // This signature names no language, just like the one in the clipboard test below, which is
    // accepted. The difference is the second line: a "unit" line there, a bare procedure here.
    strings.Add("//KvWIN:MEMBERSCOPY");
    strings.Add("procedure X;");
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.PasteItemsFromStrings(foo, foo, strings, nullptr); }),
              "Cannot mix source languages in paste operations")
        << "a member buffer that is no unit has no language";
  }
}

TEST_F(ItemCopy, PastesFromTheClipboardAtTheCursor) {
  TTestItemEditor& editor = OpenLines(kClassUnit);
  Clipboard().SetText("//KvWIN:MEMBERSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n\tprocedure X;\r\n");
  Link().EditorInterface()->SetCursor(9, 6);
  editor.PasteItemAtCurLine();
  EXPECT_EQ(Joined(editor.Calls), "paste");
  // The pointers can be compared because the recording paste leaves the buffer alone, so Find
  // still searches the same items. The class around the cursor becomes the container, and the item
  // under the cursor, B, the parent.
  EXPECT_EQ(editor.PasteContainer, Find("TFoo", ckClass));
  EXPECT_EQ(editor.PasteParent, Find("B", ckMethod));
  EXPECT_EQ(Joined(editor.Pasted), "unit _Kv_Copy_Buffer_;|  procedure X;") << "tabs re-filled as blanks";
}

TEST_F(ItemCopy, BaseOperationsAreNotImplemented) {
  // Module and synchronizer are both null, so these refusals have to come before either of them is
  // used.
  TModuleEditor plain(nullptr, nullptr);
  TList items;
  TStringList strings;
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { plain.CopyItemAtCurLine(); }), "This function is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { plain.CutItemAtCurLine(); }), "This function is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { plain.PastePrototypeAtCurLine(); }),
            "Paste prototype is not implemented");
  TStringsText output(&strings, false);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { plain.InternalCopyItemsToStream(cimClass, nullptr, &items, output); }),
            "This function is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { plain.InternalPasteItemsFromStrings(nullptr, nullptr, strings, nullptr); }),
            "This function is not implemented");
  // The remaining refusals belong to CopyItemsToTarget and need a real class as the other side, so
  // a unit is opened for them. The item list stays empty and does not matter.
  TTestItemEditor& editor = OpenLines(kClassUnit);
  TTestEnum enumeration;
  EXPECT_EQ(MessageOf<EKvToolsException>([&] {
              editor.CopyItemsToTarget(&enumeration, Find("TBar", ckClass), &items, false, false, nullptr);
            }),
            "This function is not implemented");
  EXPECT_EQ(MessageOf<EKvToolsException>([&] {
              editor.CopyItemsToTarget(Find("TBar", ckClass), &enumeration, &items, false, false, nullptr);
            }),
            "This function is not implemented");
}

}  // namespace
}  // namespace kyx::test
