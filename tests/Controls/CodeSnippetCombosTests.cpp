// Drop-down lists of code snippets: bound to a snippet type they follow its changes and keep
// their choice, the last item opens the type's dialog, and a destroyed list is forgotten.
#include "Controls/CodeSnippetCombos.h"

#include "Engine/CodeSnippets.h"
#include "World/Editable.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace kyx::test {
namespace {

// Exercises the tie between combo boxes and the snippet types of a store, with a recording editor
// in place of the type's dialog. SetUp defines one type with two snippets and one with none;
// MakeSnippetCombo then binds a list to a type by name, and later edits go through the type and
// are read back from the list. The store keeps track of the lists bound to it, so either side may
// be destroyed first and both orders are tried. The editor records into static members, since the
// tests register its class and never hold an instance.
const QString Getter = QStringLiteral("property-getter");

// The dialog of a snippet type: records which types it was opened for.
class TRecordingTypeEditor : public TKvEditor {
public:
  explicit TRecordingTypeEditor(TEditable* Part) : TKvEditor(Part), FPart(Part) {}
  static uint16_t EditorType() { return etCodeSnippetType; }
  bool Execute() override {
    if (auto* type = dynamic_cast<TCodeSnippetType*>(FPart)) Opened << type->Name();
    // Has to be read here, inside the call: once the dialog closes, the list puts the earlier
    // choice back and the index in between can no longer be seen.
    if (Watched) IndexWhileOpen = Watched->currentIndex();
    return true;
  }
  // Static, so it outlives each test; SetUp clears it.
  static inline QStringList Opened;
  // The combo box whose index is recorded while the dialog is open.
  static inline QPointer<QComboBox> Watched;
  static inline int IndexWhileOpen = -1;

private:
  TEditable* FPart;
};

QStringList Items(const QComboBox& Combo) {
  QStringList items;
  for (int i = 0; i < Combo.count(); ++i) items << Combo.itemText(i);
  return items;
}

class CodeSnippetCombosTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeEditable();
    // Registered for the length of one test only; TearDown takes it out again and undoes the other
    // steps in reverse order.
    EditorFactory->RegisterEditor(EditorClassOf<TRecordingTypeEditor>());
    TRecordingTypeEditor::Opened.clear();
    InitializeCodeSnippets();
    FType = Store().DefineSnippetType(Getter);
    // The order of these two counts: with the "none" item at 0, "Read Code" becomes item 1 and
    // "Cached" item 2, and the tests rely on these numbers.
    FType->AddPredefinedSnippet(QStringLiteral("Read Code"), QStringLiteral("Result := <!FieldName!>;"));
    FType->AddPredefinedSnippet(QStringLiteral("Cached"), QStringLiteral("Result := GetCached;"));
    // Stays without snippets, so a list bound to it shows just the two special items, and an
    // update meant for the other type would be noticed.
    Store().DefineSnippetType(QStringLiteral("property-setter"));
  }
  void TearDown() override {
    FinalizeCodeSnippets();
    EditorFactory->UnregisterEditor(EditorClassOf<TRecordingTypeEditor>());
    FinalizeEditable();
  }
  // Looked up anew on each call, as one test takes the stores down and sets them up again.
  static TCodeSnippetStore& Store() { return CodeSnippetStores().SnippetStore(lanPascal); }
  // Opens the list and clicks its item Index, as a user does.
  static void ChooseByMouse(QComboBox& Combo, int Index) {
    Combo.showPopup();
    QAbstractItemView* view = Combo.view();
    // A failed ASSERT returns from this helper only, so the calling test goes on and reports its
    // own failures as well.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The open list is a window of its own, and visualRect counts in the coordinates of the view's
    // viewport, so the click has to go to the viewport and not to the combo box.
    const QRect rect = view->visualRect(view->model()->index(Index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    // Waits until the popup has closed, so that the caller reads the list after the click has been
    // handled.
    QTRY_VERIFY(!view->window()->isVisible());
  }

  // Comes from the store and is not deleted here; it must not be used after FinalizeCodeSnippets.
  TCodeSnippetType* FType = nullptr;
};

TEST_F(CodeSnippetCombosTest, ABoundListShowsTheTypesSnippetsBetweenTheSpecialItems) {
  QComboBox combo;
  // Made editable first, so that the check below shows that binding turns this off.
  combo.setEditable(true);
  MakeSnippetCombo(Store(), Getter, &combo);
  EXPECT_FALSE(combo.isEditable()) << "a drop-down list";
  EXPECT_EQ(combo.maxVisibleItems(), 20);
  EXPECT_EQ(Items(combo), (QStringList{QStringLiteral("«none»"), QStringLiteral("Read Code"), QStringLiteral("Cached"),
                                       QStringLiteral("«edit snippets...»")}));
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_TRUE(GetComboSnippetName(&combo).isEmpty());

  const struct {
    const char* Name;
    int Index;
    const char* Chosen;
  } cases[] = {
      {"cached", 2, "Cached"},        // ignoring case
      {"Read Code", 1, "Read Code"},  //
      {"Missing", 0, ""},             // an unknown name: the first item
      {"«edit snippets...»", 0, ""},  // a special item is no snippet
      {"", 0, ""},
  };
  // The cases share one list and their order matters: "Missing" comes while the list stands at 1,
  // so its 0 is a real move back to the first item and not a leftover.
  for (const auto& c : cases) {
    SetComboSnippetName(&combo, QString::fromUtf8(c.Name));
    EXPECT_EQ(combo.currentIndex(), c.Index) << c.Name;
    EXPECT_EQ(GetComboSnippetName(&combo), QString::fromUtf8(c.Chosen)) << c.Name;
  }
  combo.setCurrentIndex(combo.count() - 1);
  EXPECT_TRUE(GetComboSnippetName(&combo).isEmpty()) << "the last item is no snippet either";
}

TEST_F(CodeSnippetCombosTest, ABoundListKeepsItsChoiceThroughChangesOfItsType) {
  QComboBox combo;
  QComboBox setter;
  MakeSnippetCombo(Store(), Getter, &combo);
  MakeSnippetCombo(Store(), QStringLiteral("property-setter"), &setter);
  SetComboSnippetName(&combo, QStringLiteral("Cached"));

  FType->AddPredefinedSnippet(QStringLiteral("Lazy"), QStringLiteral("Result := Lazy;"));
  // Three snippets and the two special items.
  EXPECT_EQ(Items(combo).size(), 5);
  EXPECT_EQ(GetComboSnippetName(&combo), QStringLiteral("Cached")) << "after an addition";
  // "Cached" goes from place 1 to 0 in its type, and its item from 2 to 1 because of the "none"
  // item in front. The choice thus follows the name; a kept index would now point at another
  // snippet.
  FType->MoveSnippet(1, 0);
  EXPECT_EQ(GetComboSnippetName(&combo), QStringLiteral("Cached")) << "after a move";
  EXPECT_EQ(combo.currentIndex(), 1);
  FType->RenameSnippet(FType->SnippetByName(QStringLiteral("Lazy")), QStringLiteral("Lazy Load"));
  EXPECT_EQ(GetComboSnippetName(&combo), QStringLiteral("Cached")) << "after a rename of another one";
  FType->DeleteSnippet(FType->SnippetByName(QStringLiteral("Cached")));
  EXPECT_EQ(combo.currentIndex(), 0) << "the chosen snippet is gone";
  EXPECT_EQ(combo.currentText(), QStringLiteral("«none»"));
  EXPECT_EQ(Items(setter), (QStringList{QStringLiteral("«none»"), QStringLiteral("«edit snippets...»")}))
      << "a list of another type is left alone";

  // The explicit update does the same for every list of the type.
  QComboBox second;
  // The type name in capitals binds to the same type, so the update under the usual spelling has
  // to reach this list too.
  MakeSnippetCombo(Store(), QStringLiteral("PROPERTY-GETTER"), &second);
  SetComboSnippetName(&combo, QStringLiteral("Lazy Load"));
  SetComboSnippetName(&second, QStringLiteral("Read Code"));
  // An item that no snippet stands for: it disappears only if the update builds the items anew
  // instead of adding what is missing.
  combo.addItem(QStringLiteral("stray"));
  UpdateSnippetTypeCombos(Store(), Getter);
  EXPECT_FALSE(Items(combo).contains(QStringLiteral("stray")));
  EXPECT_EQ(GetComboSnippetName(&combo), QStringLiteral("Lazy Load"));
  EXPECT_EQ(GetComboSnippetName(&second), QStringLiteral("Read Code"));
}

TEST_F(CodeSnippetCombosTest, TheLastItemChoosesTheFirstAgainAndOpensTheTypesDialog) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* combo = new QComboBox(&form);
  layout->addWidget(combo);
  MakeSnippetCombo(Store(), Getter, combo);
  SetComboSnippetName(combo, QStringLiteral("Cached"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // Moves the choice away from "Cached", so the check at the end can tell the choice made by mouse
  // from the one set by code before.
  ChooseByMouse(*combo, 1);
  EXPECT_EQ(GetComboSnippetName(combo), QStringLiteral("Read Code"));
  EXPECT_TRUE(TRecordingTypeEditor::Opened.isEmpty()) << "a snippet item opens nothing";

  TRecordingTypeEditor::Watched = combo;
  ChooseByMouse(*combo, combo->count() - 1);
  TRecordingTypeEditor::Watched = nullptr;
  // Exactly one entry, so the dialog was opened once for one click.
  EXPECT_EQ(TRecordingTypeEditor::Opened, QStringList{Getter});
  EXPECT_EQ(TRecordingTypeEditor::IndexWhileOpen, 0) << "the first item while the dialog is open";
  EXPECT_EQ(GetComboSnippetName(combo), QStringLiteral("Read Code")) << "the choice before comes back";
}

TEST_F(CodeSnippetCombosTest, ADestroyedListIsUnboundAndLaterChangesPassItBy) {
  auto combo = std::make_unique<QComboBox>();
  MakeSnippetCombo(Store(), Getter, combo.get());
  // Makes sure the list was known at all; otherwise the empty result after its end would prove
  // nothing.
  ASSERT_EQ(Store().CombosOfType(Getter).size(), 1);
  combo.reset();
  EXPECT_TRUE(Store().CombosOfType(Getter).isEmpty());
  // Under the address sanitizer: nothing reaches the freed list.
  FType->AddPredefinedSnippet(QStringLiteral("Lazy"), QStringLiteral("Result := Lazy;"));
  UpdateSnippetTypeCombos(Store(), Getter);

  // The same list object may be bound again after it was unbound.
  QComboBox again;
  MakeSnippetCombo(Store(), Getter, &again);
  Store().UnbindCombo(&again);
  EXPECT_NO_THROW(MakeSnippetCombo(Store(), Getter, &again));
}

TEST_F(CodeSnippetCombosTest, BindingMistakesAreAssertionFailures) {
  QComboBox combo;
  // The failed call must leave the list unbound: the next two checks count on no store knowing it,
  // and the proper binding after them has to succeed.
  EXPECT_THROW(MakeSnippetCombo(Store(), QStringLiteral("no-such-type"), &combo), EAssertionFailed);
  EXPECT_THROW(ResyncComboItems(&combo), EAssertionFailed) << "no store knows the list";
  EXPECT_THROW(SetComboSnippetName(&combo, QStringLiteral("Cached")), EAssertionFailed);
  MakeSnippetCombo(Store(), Getter, &combo);
  EXPECT_THROW(MakeSnippetCombo(Store(), QStringLiteral("property-setter"), &combo), EAssertionFailed);

  // An emptied bound list is loaded again before a name is chosen.
  combo.clear();
  SetComboSnippetName(&combo, QStringLiteral("Cached"));
  EXPECT_EQ(GetComboSnippetName(&combo), QStringLiteral("Cached"));
  // The form with a store tells by its result whether that store knows the list: true here, false
  // for the other store below, with no exception.
  EXPECT_TRUE(ResyncComboItems(Store(), &combo));
  // "Cached" was chosen just before, so a direct resync goes back to the first item, whereas a
  // change of the type keeps the choice.
  EXPECT_EQ(combo.currentIndex(), 0);
  TCodeSnippetStore other(lanPascal);
  EXPECT_FALSE(ResyncComboItems(other, &combo));
}

TEST_F(CodeSnippetCombosTest, ListsOutliveTheirStoreQuietly) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* combo = new QComboBox(&form);
  layout->addWidget(combo);
  MakeSnippetCombo(Store(), Getter, combo);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The list is still bound and on screen when its store goes. The click on the last item must
  // then find nothing to open.
  FinalizeCodeSnippets();
  ChooseByMouse(*combo, combo->count() - 1);
  EXPECT_TRUE(TRecordingTypeEditor::Opened.isEmpty());
  // TearDown finalizes the snippets once more, so they are set up again here. FType still points
  // to the old type and is of no use from now on.
  InitializeCodeSnippets();
}

TEST_F(CodeSnippetCombosTest, Screenshot) {
  QWidget form;
  form.setWindowTitle(QStringLiteral("Implementation"));
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(new QLabel(QStringLiteral("Read code"), &form));
  auto* combo = new QComboBox(&form);
  layout->addWidget(combo);
  layout->addStretch();
  form.resize(280, 220);
  MakeSnippetCombo(Store(), Getter, combo);
  SetComboSnippetName(combo, QStringLiteral("Read Code"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  combo->showPopup();
  QWidget* popup = combo->view()->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  // The form with the open list drawn over it where it shows.
  const QPoint popupAt = form.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
  // The union may start left of or above the form, as the popup's place is given in the form's
  // coordinates and can be negative.
  const QRect area = form.rect().united(QRect(popupAt, popup->size()));
  QPixmap picture(area.size());
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    // Both parts are shifted so that the corner of the union lands on 0,0. With the popup at (-2,
    // 40) the union starts at (-2, 0), the form is drawn at (2, 0) and the popup at (0, 40).
    painter.drawPixmap(-area.topLeft(), form.grab());
    painter.drawPixmap(popupAt - area.topLeft(), popup->grab());
  }
  EXPECT_FALSE(SaveScreenshot(picture, QStringLiteral("MakeSnippetCombo-open")).isEmpty());
  combo->hidePopup();
}

}  // namespace
}  // namespace kyx::test
