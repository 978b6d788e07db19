/*
 * Exercises the registry that maps editor numbers to editor classes, its start-up and shutdown
 * functions, and then the listable items and the list that holds them. Most registry tests run in
 * a fixture that builds a fresh factory, which publishes itself in the global EditorFactory, and
 * register small editor classes told apart by their number. Editors and items count themselves in
 * and out of plain globals, so a test can see whether an object was freed and at what point. Those
 * counters are shared between tests and must be set to zero before a test relies on them.
 */
#include "World/Editable.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kyx {
namespace {

// --- editors for the registry tests -------------------------------------------------------

int GLiveEditors = 0;
// Holds the part given to the latest editor constructor. SetUp does not clear it, so a test has to
// run an editor before comparing it.
TEditable* GLastPart = nullptr;

// The number is a template argument because EditorType is static: the tests register classes, and
// the number has to be known before an editor object exists.
template <uint16_t N>
class TNumberedEditor : public TKvEditor {
public:
  explicit TNumberedEditor(TEditable* Part) : TKvEditor(Part) {
    ++GLiveEditors;
    GLastPart = Part;
  }
  // Overrides the base destructor, so the count also drops when an editor is deleted through a
  // TKvEditor pointer.
  ~TNumberedEditor() override { --GLiveEditors; }
  static uint16_t EditorType() { return N; }
  // Returns false to be told apart from the default editor, for which Edit returns true.
  bool Execute() override { return false; }
};

// These are real classes and not aliases because the error messages under test contain their
// names. The using declaration is required: the base has no default constructor, and only the
// inherited one accepts a part.
class TEditor20 : public TNumberedEditor<20> { using TNumberedEditor::TNumberedEditor; };
class TEditor25 : public TNumberedEditor<25> { using TNumberedEditor::TNumberedEditor; };
class TEditor327 : public TNumberedEditor<327> { using TNumberedEditor::TNumberedEditor; };
class TEditor900 : public TNumberedEditor<900> { using TNumberedEditor::TNumberedEditor; };
// Shares number 900 with TEditor900, so tests can separate what goes by number from what goes by
// class.
class TOther900 : public TNumberedEditor<900> { using TNumberedEditor::TNumberedEditor; };
// The largest uint16_t. A comparison in signed 16-bit arithmetic would read it as -1 and sort it
// before 20.
class TEditor65535 : public TNumberedEditor<65535> { using TNumberedEditor::TNumberedEditor; };

class TRaisingEditor : public TNumberedEditor<30> {
public:
  using TNumberedEditor::TNumberedEditor;
  // The exception leaves while the editor is still alive, so Edit has to free the editor during
  // unwinding.
  bool Execute() override { throw std::runtime_error("dialog failed"); }
};

// Reports whatever number it was built with, so a test can aim at a registered editor or at a
// number nobody registered.
class TPart : public TEditable {
public:
  explicit TPart(uint16_t Type) : FType(Type) {}
  uint16_t EditorType() const override { return FType; }

private:
  uint16_t FType;
};

class EditorFactoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    GLiveEditors = 0;
    FFactory = std::make_unique<TEditorFactory>();
  }
  // Unregisters before destroying, since a factory destroyed with editors still registered reports
  // them in an error dialog. Listing classes the test never registered does no harm, because
  // removing an absent number is not an error. The null check serves the test that destroys the
  // factory itself.
  void TearDown() override {
    if (FFactory) FFactory->UnregisterEditors({EditorClassOf<TEditor20>(), EditorClassOf<TEditor25>(),
                                                 EditorClassOf<TEditor327>(), EditorClassOf<TEditor900>(),
                                                 EditorClassOf<TEditor65535>(), EditorClassOf<TRaisingEditor>()});
    FFactory.reset();
    // The destructor must also clear the global, or the next test would see a dangling pointer.
    EXPECT_EQ(EditorFactory, nullptr);
  }
  // Gives the position in the registry, or -1 if the number is absent. It tests the returned
  // class, not the index, because GetEditor leaves the index untouched on a miss.
  int IndexOf(uint16_t Type) const {
    int index = -1;
    return FFactory->GetEditor(Type, index) ? index : -1;
  }
  std::unique_ptr<TEditorFactory> FFactory;
};

TEST_F(EditorFactoryTest, ConstructionSetsTheGlobal) { EXPECT_EQ(EditorFactory, FFactory.get()); }

TEST_F(EditorFactoryTest, NumbersWithoutEditorGetTheDefaultEditorsMessage) {
  test::TMessageRecorder<TInfoDialogMessage> infos;
  TEditable plain;
  // No test editor carries 26, so this part takes the same default path as a plain TEditable.
  TPart module(26);
  EXPECT_TRUE(plain.Edit());
  EXPECT_TRUE(module.Edit());
  const QString text = QStringLiteral("No editor found for this entity. Default properties will be used.");
  EXPECT_EQ(infos.Texts(), QStringList({text, text}));
  EXPECT_EQ(FFactory->GetEditorDef(26), EditorClassOf<TKvEditor>());
}

TEST_F(EditorFactoryTest, RegistrationKeepsAscendingUnsignedOrder) {
  FFactory->RegisterEditors({EditorClassOf<TEditor900>(), EditorClassOf<TEditor20>(),
                             EditorClassOf<TEditor65535>(), EditorClassOf<TEditor327>()});
  // Added on its own after the batch, 25 must still land between 20 and 327 and push the later
  // entries up by one.
  FFactory->RegisterEditor(EditorClassOf<TEditor25>());
  EXPECT_EQ(IndexOf(20), 0);
  EXPECT_EQ(IndexOf(25), 1);
  EXPECT_EQ(IndexOf(327), 2);
  EXPECT_EQ(IndexOf(900), 3);
  EXPECT_EQ(IndexOf(65535), 4);
  EXPECT_EQ(FFactory->GetEditorDef(327), EditorClassOf<TEditor327>());
}

TEST_F(EditorFactoryTest, DuplicateNumberFailsAndKeepsTheFirst) {
  FFactory->RegisterEditors({EditorClassOf<TEditor20>(), EditorClassOf<TEditor900>()});
  // The first round repeats the same class, the second brings another class with the same number;
  // both must be refused.
  for (TKvEditorClass duplicate : {EditorClassOf<TEditor900>(), EditorClassOf<TOther900>()}) {
    try {
      FFactory->RegisterEditor(duplicate);
      // Records the failure and carries on, so the second round still runs; FAIL would leave the
      // test.
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& E) {
      // The class already registered is named first and the refused one second, for example
      // "TEditor900 and TOther900".
      EXPECT_EQ(E.AssertMessage(), QStringLiteral("Duplicate EditorType in TEditor900 and ") + duplicate->ClassName());
    }
  }
  EXPECT_EQ(FFactory->GetEditorDef(900), EditorClassOf<TEditor900>());
  EXPECT_EQ(IndexOf(900), 1);
  FFactory->UnregisterEditor(EditorClassOf<TEditor900>());
  // One removal is enough to make 900 disappear, so neither refused attempt left a second entry
  // behind.
  EXPECT_EQ(IndexOf(900), -1);
}

TEST_F(EditorFactoryTest, UnregisterGoesByNumberWhateverTheClass) {
  FFactory->RegisterEditor(EditorClassOf<TEditor900>());
  FFactory->UnregisterEditor(EditorClassOf<TOther900>());
  EXPECT_EQ(IndexOf(900), -1);
  FFactory->UnregisterEditor(EditorClassOf<TOther900>());  // nothing registered: no error
}

TEST_F(EditorFactoryTest, AbsentNumberLeavesTheIndexAlone) {
  FFactory->RegisterEditor(EditorClassOf<TEditor20>());
  // With one editor registered the only valid index is 0, so 77 surviving the call shows that
  // nothing was written.
  int index = 77;
  EXPECT_EQ(FFactory->GetEditor(21, index), nullptr);
  EXPECT_EQ(index, 77);
  EXPECT_EQ(FFactory->GetEditorDef(21), EditorClassOf<TKvEditor>());
}

TEST_F(EditorFactoryTest, EditRunsTheRegisteredEditorOnThePartAndFreesIt) {
  FFactory->RegisterEditors({EditorClassOf<TEditor20>(), EditorClassOf<TRaisingEditor>()});
  TPart part(20);
  EXPECT_FALSE(part.Edit());
  EXPECT_EQ(GLastPart, &part);
  // Zero right after the call means Edit destroyed the editor before it returned.
  EXPECT_EQ(GLiveEditors, 0);
  // CreateEditor hands ownership to the caller, so this editor lives until the reset below.
  auto editor = FFactory->CreateEditor(&part);
  EXPECT_EQ(GLiveEditors, 1);
  editor.reset();
  TPart failing(30);
  EXPECT_THROW(failing.Edit(), std::runtime_error);
  EXPECT_EQ(GLiveEditors, 0);
}

TEST_F(EditorFactoryTest, DestroyingWithEditorsRegisteredReportsTheirNames) {
  FFactory->RegisterEditors({EditorClassOf<TEditor900>(), EditorClassOf<TEditor20>()});
  test::TMessageRecorder<TErrorDialogMessage> errors;
  // Destruction reports through the dialog and does not throw. The names come in ascending number
  // order, 20 before 900, though they were registered the other way round.
  FFactory.reset();
  EXPECT_EQ(errors.Texts(), QStringList({QStringLiteral("Registered Kveditors:\rTEditor20\rTEditor900")}));
}

// Uses no fixture, because InitializeEditable creates the global factory itself and a fixture's
// factory would compete for the same pointer.
TEST(EditableUnit, ShutdownWithEditorsRegisteredFailsAnAssertionNamingThem) {
  InitializeEditable();
  ASSERT_NE(EditorFactory, nullptr);
  EditorFactory->RegisterEditor(EditorClassOf<TEditor327>());
  try {
    FinalizeEditable();
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.AssertMessage(), QStringLiteral("Registered Kveditors:\rTEditor327"));
  }
  // The global is cleared even though shutdown ended in an exception.
  EXPECT_EQ(EditorFactory, nullptr);
  // Without a factory, editing is a programming error, not a crash.
  TEditable part;
  EXPECT_THROW(part.Edit(), EAssertionFailed);
  // A clean start-up and shutdown.
  InitializeEditable();
  FinalizeEditable();
  EXPECT_EQ(EditorFactory, nullptr);
}

// --- listables ----------------------------------------------------------------------------

class TRecordingCanvas : public TCanvas {
public:
  // Logs each call as text in one list, so a single comparison checks both the coordinates and the
  // order of drawing.
  void FillRect(const QRect& Rect) override { FCalls.push_back(QStringLiteral("fill %1").arg(Describe(Rect))); }
  void TextRect(const QRect& Rect, const QString& Text, TTextFormat Format) override {
    FCalls.push_back(QStringLiteral("text %1 %2").arg(Describe(Rect), Text));
    FFormat = Format;
  }
  static QString Describe(const QRect& R) {
    return QStringLiteral("%1,%2,%3,%4").arg(R.left()).arg(R.top()).arg(R.right()).arg(R.bottom());
  }
  std::vector<QString> FCalls;
  TTextFormat FFormat;
};

class TDescribed : public TListable {
public:
  // The ampersand matters for tfNoPrefix: without that flag a text routine may treat it as a
  // shortcut mark.
  QString ItemDescription() const override { return QStringLiteral("A & B"); }
  int LineHeight() const override { return FLineHeight; }
  int FLineHeight = 0;
};

TEST(Listable, DrawFillsThenWritesTheDescriptionOnOneLine) {
  TDescribed item;
  TRecordingCanvas canvas;
  // Built from two corner points, because QRect's right() is left plus width minus one; this way
  // 110 and 38 come back as given. The text rectangle starts two further right, at 12, and the
  // fill covers the full width.
  item.Draw(canvas, QRect(QPoint(10, 20), QPoint(110, 38)));
  EXPECT_EQ(canvas.FCalls, std::vector<QString>({QStringLiteral("fill 10,20,110,38"),
                                                 QStringLiteral("text 12,20,110,38 A & B")}));
  EXPECT_EQ(canvas.FFormat, (TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix}));
}

TEST(Listable, MeasureOnlyRaisesTheHeight) {
  // A line height of 0 leaves 18 alone, 22 raises 18 to 22, and 22 does not lower 30.
  const struct {
    int Height;
    int LineHeight;
    int Expected;
  } cases[] = {{18, 0, 18}, {18, 22, 22}, {30, 22, 30}};
  for (const auto& c : cases) {
    TDescribed item;
    item.FLineHeight = c.LineHeight;
    int height = c.Height;
    item.Measure(height);
    EXPECT_EQ(height, c.Expected) << c.Height << " " << c.LineHeight;
  }
  TListable plain;
  EXPECT_EQ(plain.ListDescription(), QString());
}

// A sortable listable keyed by its number; it counts its live objects.
int GLiveItems = 0;

// Supplies the static functions that a list reaches through the class reference: whether to sort,
// where the key is and how two keys compare.
class TNumberItem : public TListable {
public:
  KYX_LISTABLE_CLASS(TNumberItem)
  explicit TNumberItem(int N) : FNumber(N) { ++GLiveItems; }
  ~TNumberItem() override { --GLiveItems; }
  static bool IsSortable() { return true; }
  // The key is the address of the field inside the item, not a copy, so it is valid only as long
  // as the item lives.
  static void* KeyOf(TListable* Item) { return &static_cast<TNumberItem*>(Item)->FNumber; }
  static int Compare(void* Key1, void* Key2) { return *static_cast<int*>(Key1) - *static_cast<int*>(Key2); }
  int FNumber;
};

// The same objects without sorting.
class TPlainItem : public TListable {
public:
  TPlainItem() { ++GLiveItems; }
  ~TPlainItem() override { --GLiveItems; }
};

// The cast is unchecked, so pass only lists that hold nothing but TNumberItem objects.
std::vector<int> Numbers(const TEditableList& List) {
  std::vector<int> result;
  for (int i = 0; i < List.Count(); ++i) result.push_back(static_cast<TNumberItem*>(List.Get(i))->FNumber);
  return result;
}

TEST(EditableList, SortableClassSortsByItsKeyAndRefusesDuplicates) {
  GLiveItems = 0;
  {
    TEditableList list(ListableClassOf<TNumberItem>());
    EXPECT_TRUE(list.Sorted());
    EXPECT_TRUE(list.OwnesItems());
    EXPECT_EQ(list.Duplicates(), dupDestroy);
    for (int n : {3, 1, 2}) list.Add(new TNumberItem(n));
    EXPECT_EQ(Numbers(list), std::vector<int>({1, 2, 3}));
    // The list takes ownership even when it refuses the item, so the caller must not delete it
    // after the exception.
    EXPECT_THROW(list.Add(new TNumberItem(2)), EContainerError);
    EXPECT_EQ(GLiveItems, 3);  // the refused duplicate was freed
    // Same class again: the items stay.
    list.SetClassRef(ListableClassOf<TNumberItem>());
    EXPECT_EQ(list.Count(), 3);
    // Another class: the items go first; nil leaves the list unsorted.
    list.SetClassRef(ListableClassOf<TPlainItem>());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(GLiveItems, 0);
    EXPECT_FALSE(list.Sorted());
    list.SetClassRef(ListableClassOf<TNumberItem>());
    EXPECT_TRUE(list.Sorted());
    list.SetClassRef(nullptr);
    EXPECT_FALSE(list.Sorted());
    // Added while the class reference is null. The list still owns the item and frees it at the
    // closing brace.
    list.Add(new TNumberItem(5));
  }
  EXPECT_EQ(GLiveItems, 0);
}

TEST(EditableList, KeysComeFromTheItemsOwnClass) {
  GLiveItems = 0;
  TEditableList list(ListableClassOf<TPlainItem>());
  EXPECT_FALSE(list.Sorted());
  auto* a = new TPlainItem();
  auto* b = new TPlainItem();
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(b), 1);
  EXPECT_EQ(list.Compare(a, b), -1);  // identity comparison of the default class operations
  EXPECT_EQ(list.Compare(a, a), 0);
  EXPECT_EQ(list.KeyOf(b), b);
  EXPECT_EQ(list.KeyOf(nullptr), nullptr);
  // Lives on the stack and is never added, since the list would try to free it.
  TNumberItem n(4);
  // The list's class is TPlainItem, whose key is the item itself, yet the answer is the address of
  // the number: the item's own class decides.
  EXPECT_EQ(list.KeyOf(&n), &n.FNumber);
  EXPECT_EQ(ListableClassOf<TNumberItem>()->ClassName(), QStringLiteral("TNumberItem"));
}

}  // namespace
}  // namespace kyx
