// The accelerator key wizard's window and the action list shortcut wizard's dialog on a
// scripted form tree (the fake designer), through the wizards' dialog slots: the key list with
// its error images and free keys, Modify with the proposed caption, the roots and the parent
// filter, the action lists by owner chain, edits kept across a switch of lists, OK writing back
// exactly the changed shortcuts and Cancel nothing.
#include "WizardForms/ActionShortcutWizardFrm.h"
#include "WizardForms/ShCutWizFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/KeyBindFrames.h"
#include "Controls/KindBtns.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Wizards/ShortcutWizards.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/TileImageProvider.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace kyx::test {
namespace {

// The letter sits in the low byte and 0x4000 marks Ctrl, the VCL shortcut layout, so CtrlS is
// 0x4000 | 0x53 = 0x4053. CtrlQ belongs to none of the scripted actions, which makes it a free key
// for the edits below.
constexpr uint16_t CtrlS = 0x4000 | 'S';
constexpr uint16_t CtrlO = 0x4000 | 'O';
constexpr uint16_t CtrlN = 0x4000 | 'N';
constexpr uint16_t CtrlQ = 0x4000 | 'Q';

// The captions are chosen for the accelerator cases: Open and Options both claim O, and the
// doubled ampersand in "Tom && Jerry" is a literal one, so that label has no key. EmptySheet is a
// tab sheet without children and is not expected among the roots. Changing a caption here shifts
// the key lists, the free keys and the row numbers the tests use.
void ScriptForm(TFakeDesignerInterface& D) {
  D.SetRoot("Form1", "TForm1", true);
  D.AddControl("OpenButton", "TButton", "Form1", "&Open");
  D.AddControl("OptionsButton", "TButton", "Form1", "&Options");
  D.AddControl("AmpLabel", "TLabel", "Form1", "Tom && Jerry");
  D.AddControl("Pages", "TPageControl", "Form1", "", true);
  D.AddControl("GeneralSheet", "TTabSheet", "Pages", "&General", true);
  D.AddControl("NameLabel", "TLabel", "GeneralSheet", "&Name");
  D.AddControl("EmptySheet", "TTabSheet", "Pages", "&Empty", true);
  D.AddControl("Panel1", "TPanel", "Form1", "", true);
  D.AddControl("HelpButton", "TButton", "Panel1", "&Help");
}

// One list belongs to the form, the other to DataModule9, and NewButton on the form uses an action
// of the foreign list. Each list has two actions, so a test can change one and check that its
// neighbour is left alone. actQuit starts with shortcut 0, the case of an action that gets its
// first key.
void ScriptActions(TFakeDesignerInterface& D) {
  D.SetRoot("Form1", "TForm1", true);
  D.AddActionList("MainActions");
  D.AddAction("MainActions", "actSave", "&Save", CtrlS, "File");
  D.AddAction("MainActions", "actOpen", "&Open", CtrlO, "File");
  D.AddActionList("Elsewhere");
  D.SetOwner("Elsewhere", "DataModule9");
  D.AddAction("Elsewhere", "actNew", "&New", CtrlN, "Edit");
  D.SetOwner("actNew", "DataModule9");
  D.AddAction("Elsewhere", "actQuit", "&Quit", 0, "Edit");
  D.SetOwner("actQuit", "DataModule9");
  D.AddControl("NewButton", "TButton", "Form1", "&New");
  D.SetControlAction("NewButton", "actNew");
}

// Puts "!" behind the caption of a row that shows the error image, so one string list checks keys,
// order and marks together. The test for ErrorImage >= 0 keeps rows without an image, index -1,
// from counting as errors when the form has no error image either.
QStringList KeyColumn(TListViewEx* List, int ErrorImage) {
  QStringList keys;
  for (int i = 0; i < List->Items().Count(); ++i) {
    const TListItem* item = List->Items()[i];
    keys << item->Caption() + (item->ImageIndex() == ErrorImage && ErrorImage >= 0 ? "!" : "");
  }
  return keys;
}

// Registers the two wizards and their windows around each test, so that a test can start them by
// name through the linked editor or create the forms directly.
class ShortcutWizardForms : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    // Frames and forms take their images from separate static providers, so both must be set. They
    // are set ahead of the wizard start-up, before a form can be created.
    TBaseFrame::SetImageProvider(&FImages);
    TBaseForm::SetImageProvider(&FImages);
    InitializeShortcutWizards();
    InitializeShCutWizFrm();
    InitializeActionShortcutWizardFrm();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order. The providers hold the address of FImages, a member of this
    // fixture, so they must be cleared before the fixture object goes away.
    FinalizeActionShortcutWizardFrm();
    FinalizeShCutWizFrm();
    FinalizeShortcutWizards();
    TBaseForm::SetImageProvider(nullptr);
    TBaseFrame::SetImageProvider(nullptr);
    JarnexMemberEditorTest::TearDown();
  }
  TTextModuleLink& FormLink() { return LinkText({"unit Unit1;", "interface", "implementation", "end."}); }
  TTileImageProvider FImages;
};

// Runs the real path from the editor's wizard command to the designer: the dialog opens modally,
// the callback works it, and the checks after the run look at what reached the designer.
TEST_F(ShortcutWizardForms, TheAcceleratorWindowMarksDuplicatesAndModifiesACaption) {
  TTextModuleLink& link = FormLink();
  ScriptForm(*link.Designer());
  QStringList asked;
  // Stands in for the modal caption question. It records what the form proposes and returns true
  // with Value untouched, so the proposed caption itself is accepted.
  TShortCutWizardForm::InputQueryHook() = [&](QWidget*, const QString& Title, const QString& Prompt, QString& Value) {
    asked << Title << Prompt << Value;
    return true;
  };
  const bool ran = RunModal([&] { link.Editor()->RunWizard(AcceleratorWizardName); },
                            [&](QWidget* Dialog) {
                              auto* form = qobject_cast<TShortCutWizardForm*>(Dialog);
                              ASSERT_NE(form, nullptr);
                              EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
                              EXPECT_EQ(Entries(form->RootCombo()),
                                        QStringList({"Form1: TForm1 - ", "GeneralSheet: TTabSheet - &General"}));
                              // KeyColumn adds no marks for a negative image index, so without a
                              // valid index the comparison below could not show the duplicates.
                              ASSERT_GE(form->ErrorImage(), 0);
                              // The seven rows come sorted by key: EmptySheet, GeneralSheet,
                              // HelpButton, NameLabel, OpenButton, OptionsButton and the label
                              // without a key. The first O stays unmarked; the second O and the
                              // undefined key carry the error image.
                              EXPECT_EQ(KeyColumn(form->ListView(), form->ErrorImage()),
                                        QStringList({"E", "G", "H", "N", "O", "O!", "undefined!"}));
                              EXPECT_EQ(form->ListView()->Items()[5]->SubItems().Strings(1), "OptionsButton");
                              // The 26 letters less E, G, H, N and O leave 21, followed by the ten
                              // digits.
                              EXPECT_EQ(form->FreeEdit()->text(), "ABCDFIJKLMPQRSTUVWXYZ0123456789");
                              // Modify on the second O row (a double click does the same).
                              form->ListView()->SetItemFocused(form->ListView()->Items()[5]);
                              form->ModifyBtn()->click();
                              // The proposal moves the ampersand to the first free letter of
                              // "Options": O is used, P is not, which gives "O&ptions". The row
                              // turns to P, loses its mark, and P leaves the free keys.
                              EXPECT_EQ(KeyColumn(form->ListView(), form->ErrorImage()),
                                        QStringList({"E", "G", "H", "N", "O", "P", "undefined!"}));
                              EXPECT_FALSE(form->FreeEdit()->text().contains(u'P'));
                              SaveScreenshot(form, "TShortCutWizardForm-modified");
                              form->reject();
                            },
                            "TShortCutWizardForm-duplicates");
  EXPECT_TRUE(ran);
  EXPECT_EQ(asked, QStringList({"OptionsButton: TButton", "Caption", "O&ptions"}));
  // The caption is written when Modify is accepted, not when the window closes, so it stands
  // although the window was rejected. The exact comparison also proves that no other component was
  // touched.
  EXPECT_EQ(link.Designer()->Calls(), QStringList({"SetComponentText OptionsButton O&ptions"}));
}

// The hook changes Value and still returns false, so the test fails if the form looks at the text
// without checking the answer. Row 0 is the E row, which is why EmptySheet's caption is the one
// compared.
TEST_F(ShortcutWizardForms, CancelledModifyWritesNothing) {
  TFakeDesignerInterface designer;
  ScriptForm(designer);
  // The form works on the designer through the address given to SetRoot, so the designer is
  // declared first and destroyed last.
  std::unique_ptr<TShortCutWizardForm> form(TBaseForm::Create<TShortCutWizardForm>());
  form->SetRoot(&designer, "Form1");
  TShortCutWizardForm::InputQueryHook() = [](QWidget*, const QString&, const QString&, QString& Value) {
    Value = "changed";
    return false;
  };
  form->ListView()->SetItemFocused(form->ListView()->Items()[0]);
  form->ModifyAction()->trigger();
  EXPECT_TRUE(designer.Calls().isEmpty());
  EXPECT_EQ(designer.GetComponentText("EmptySheet"), "&Empty");
}

TEST_F(ShortcutWizardForms, TheParentFilterChangesTheRoots) {
  TFakeDesignerInterface designer;
  ScriptForm(designer);
  std::unique_ptr<TShortCutWizardForm> form(TBaseForm::Create<TShortCutWizardForm>());
  form->SetRoot(&designer, "Form1");
  // With a tab sheet as root the list holds the sheet's own key, G, and that of its child
  // NameLabel, N.
  form->RootCombo()->setCurrentIndex(1);
  EXPECT_EQ(KeyColumn(form->ListView(), form->ErrorImage()), QStringList({"G", "N"}));

  QString asked;
  // Blanks and a comma on purpose: the filter is expected to be stored trimmed and joined with
  // semicolons, as "TPanel;TTabSheet". The hook captures answer by reference, so later assignments
  // steer the next question without a new hook.
  QString answer = " TPanel , TTabSheet";
  TShortCutWizardForm::InputQueryHook() = [&](QWidget*, const QString& Title, const QString& Prompt, QString& Value) {
    asked = Title + "|" + Prompt + "|" + Value;
    Value = answer;
    return true;
  };
  form->ParentFilterAction()->trigger();
  EXPECT_EQ(asked, "Parent controls|Class names|TTabSheet;TNoteBook");
  EXPECT_EQ(ShortCutParents(), "TPanel;TTabSheet");
  EXPECT_EQ(Entries(form->RootCombo()), QStringList({"Form1: TForm1 - ", "GeneralSheet: TTabSheet - &General",
                                                     "Panel1: TPanel - "}));
  // The chosen root stays.
  EXPECT_EQ(form->CurrentRoot(), "GeneralSheet");

  // Dropping TTabSheet removes the root that is chosen at this moment, which forces the fall back
  // to the form and its seven rows.
  answer = "TPanel";
  form->ParentFilterAction()->trigger();
  EXPECT_EQ(Entries(form->RootCombo()), QStringList({"Form1: TForm1 - ", "Panel1: TPanel - "}));
  // The tab sheet is no root any more: the form's keys show.
  EXPECT_EQ(form->CurrentRoot(), "Form1");
  EXPECT_EQ(form->ListView()->Items().Count(), 7);

  // An empty answer brings back the default filter. The filter is read through a free function,
  // not from the form, so this also leaves the default in place for later tests.
  answer = "";
  form->ParentFilterAction()->trigger();
  EXPECT_EQ(ShortCutParents(), "TTabSheet;TNoteBook");
}

// One list view serves both action lists and is refilled on a switch, so edits have to be kept
// outside the rows until OK.
TEST_F(ShortcutWizardForms, OkWritesBackExactlyTheChangedShortcutsOfBothLists) {
  TTextModuleLink& link = FormLink();
  ScriptActions(*link.Designer());
  const bool ran = RunModal([&] { link.Editor()->RunWizard(ActionShortcutWizardName); },
                            [&](QWidget* Dialog) {
                              auto* form = qobject_cast<TActionShortcutWizardForm*>(Dialog);
                              ASSERT_NE(form, nullptr);
                              EXPECT_EQ(form->windowTitle(), "Kyx ActionList Shortcut wizard");
                              EXPECT_EQ(Entries(form->ListCombo()), QStringList({"Form1.MainActions", "Elsewhere"}));
                              TKeyBindingsListView* list = form->KeyBindingsFrame()->ListView();
                              ASSERT_EQ(list->Items().Count(), 2);
                              EXPECT_EQ(list->Items()[1]->Caption(), "Open");
                              // Ctrl+N is already the key of actNew in the other list. The edit is
                              // accepted all the same and must come through to the designer.
                              list->SetRowShortCut(list->Items()[1], CtrlN);  // actOpen
                              list->MarkDuplicates();
                              form->ListCombo()->setCurrentIndex(1);
                              ASSERT_EQ(list->Items().Count(), 2);
                              list->SetRowShortCut(list->Items()[1], CtrlQ);  // actQuit
                              // Back and forth: the first list's edit is kept.
                              form->ListCombo()->setCurrentIndex(0);
                              EXPECT_EQ(list->ShortCutOfRow(list->Items()[1]), CtrlN);
                              SaveScreenshot(form, "TActionShortcutWizardForm");
                              form->OKBtn()->click();
                            });
  EXPECT_TRUE(ran);
  // Two calls for four actions: actSave and actNew kept their keys and are not written. The
  // numbers are decimal, 16462 for Ctrl+N and 16465 for Ctrl+Q, and the calls follow the order of
  // the lists.
  EXPECT_EQ(link.Designer()->Calls(), QStringList({QStringLiteral("SetActionShortCut actOpen %1").arg(CtrlN),
                                                   QStringLiteral("SetActionShortCut actQuit %1").arg(CtrlQ)}));
}

TEST_F(ShortcutWizardForms, CancelWritesNothingAndNoListSaysSo) {
  TTextModuleLink& link = FormLink();
  ScriptActions(*link.Designer());
  RunModal([&] { link.Editor()->RunWizard(ActionShortcutWizardName); },
           [&](QWidget* Dialog) {
             auto* form = qobject_cast<TActionShortcutWizardForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             TKeyBindingsListView* list = form->KeyBindingsFrame()->ListView();
             // A real change is made first, since cancelling an untouched dialog would prove
             // nothing.
             list->SetRowShortCut(list->Items()[0], CtrlQ);
             form->CancelBtn()->click();
           });
  EXPECT_TRUE(link.Designer()->Calls().isEmpty());

  TFakeDesignerInterface empty;
  empty.SetRoot("Form2", "TForm2", true);
  std::unique_ptr<TActionShortcutWizardForm> form(TBaseForm::Create<TActionShortcutWizardForm>());
  // Loads the result for a form without action lists directly, with no modal run. The combo then
  // holds a message in place of a list name, so it has to be disabled to keep that entry from
  // being chosen.
  form->LoadLists(CollectActionLists(empty));
  EXPECT_EQ(Entries(form->ListCombo()), QStringList({"No TCustomActionList found"}));
  EXPECT_FALSE(form->ListCombo()->isEnabled());
  EXPECT_EQ(form->KeyBindingsFrame()->ListView()->Items().Count(), 0);
  SaveScreenshot(form.get(), "TActionShortcutWizardForm-none");
}

// The inner block destroys the first form before the second is created, so the value can reach the
// second one only through state kept outside the forms. Closing with mrCancel shows that the
// setting does not depend on OK. The last lines put it back to false, the value the first check
// expects.
TEST_F(ShortcutWizardForms, SortOnCommandIsKeptForTheNextRun) {
  {
    std::unique_ptr<TActionShortcutWizardForm> form(TBaseForm::Create<TActionShortcutWizardForm>());
    EXPECT_FALSE(form->SortOnCommand());
    form->SetSortOnCommand(true);
    form->done(mrCancel);
  }
  std::unique_ptr<TActionShortcutWizardForm> form(TBaseForm::Create<TActionShortcutWizardForm>());
  EXPECT_TRUE(form->SortOnCommand());
  form->SetSortOnCommand(false);
  form->done(mrCancel);
}

}  // namespace
}  // namespace kyx::test
