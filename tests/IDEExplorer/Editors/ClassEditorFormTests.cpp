// The class dialog: the info edit by kind (interfaces, the GUID with its button, a helper's
// target), the refusals, a nested type's visibility, the helper's interfaces kept with the
// information box shown once, the style and packed, the "InterfaceSupport" history after
// Cancel, the documentation macros and the screenshots.
#include "IDEExplorer/Editors/Kyx.ClassEditor.Form.h"

#include "Controls/Kyx.SimpleDropDownEdit.h"
#include "Controls/VisibilitySelectors.h"
#include "EntityDialogTestSupport.h"
#include "Engine/ClassItems.h"
#include "IDEExplorer/Editors/Kyx.ClassEditor.Frame.h"
#include "World/Kyx.Messaging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace kyx::test {
namespace {

// Shared ground for the dialog tests: a linked unit with two interfaces and two classes, plus
// helpers that make a free-standing item and run the modal editor on it. Each test keeps the item
// beyond the dialog, so it can check what OK wrote or what Cancel left alone.
class ClassEditorTest : public EntityDialogTest {
protected:
  void SetUp() override {
    EntityDialogTest::SetUp();
    LinkText({"unit Shapes;", "interface", "type", "  IShape = interface", "  end;", "  IDrawable = interface", "  end;",
              "  TShape = class", "  end;", "  TOuter = class", "  end;", "implementation", "end."},
             QStringLiteral("Shapes.pas"));
    Outer = FindItem(QStringLiteral("TOuter"));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // Outer or Module, and the next line can dereference Outer.
    ASSERT_NE(Outer, nullptr);
    Module = Outer->GetParentModule();
    ASSERT_NE(Module, nullptr);
  }

  // A new working item of Kind, top-level unless a parent is given.
  std::unique_ptr<TClassItem> NewItem(const QString& Name, TClassKind Kind, TCodeItem* Parent = nullptr) {
    // The caller owns the item through the unique_ptr. The parent decides how the dialog treats
    // it: Module makes it a top-level type, Outer a nested one. Public is only the starting
    // visibility, and a test may override it before the dialog opens.
    auto item = std::make_unique<TClassItem>();
    item->SetName(Name);
    item->SetClassKind(Kind);
    item->SetParentRef(Parent ? Parent : Module);
    item->SetVisibility(scPublic);
    return item;
  }

  // Returns what Execute returned: true after an accepted OK, false after Cancel. The first lambda
  // blocks in Execute while the second drives the open form, so Drive has to end by closing the
  // dialog. Whether RunDialog succeeded is expected separately and doesn't mix with the result.
  bool Edit(TClassItem& Item, const std::function<void(TClassEditorForm*, TClassEditorFrame*)>& Drive,
            const QString& Screenshot = {}) {
    bool result = false;
    EXPECT_TRUE(RunDialog<TClassEditorForm>(
        [&] {
          TClassEditor editor(&Item);
          result = editor.Execute();
        },
        [&](TClassEditorForm* Form) { Drive(Form, Form->Frame()); }, Screenshot));
    return result;
  }

  TCodeItem* Outer = nullptr;
  TCodeItem* Module = nullptr;
};

TEST_F(ClassEditorTest, TheInfoEditFollowsTheKind) {
  struct TCase {
    TClassKind Kind;
    const char* Label;
    bool GUIDButton;
    const char* Title;
  };
  // One row per kind. Classes and records share the interfaces label, the two helper kinds ask for
  // a target instead, and the interface row is the only one that expects the GUID button.
  const TCase cases[] = {
      {clClass, "&Interfaces", false, "Edit class"},
      {clInterface, "&GUID", true, "Edit interface"},
      {clHelper, "&Target class", false, "Edit class helper"},
      {clRecordHelper, "&Target record", false, "Edit record helper"},
      {clRecord, "&Interfaces", false, "Edit record"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Title);
    auto item = NewItem(QStringLiteral("TThing"), tc.Kind);
    // Only the two helper kinds have a target, so the other rows are loaded without one.
    if (tc.Kind == clHelper || tc.Kind == clRecordHelper) item->SetHelperTarget(QStringLiteral("TShape"));
    EXPECT_FALSE(Edit(*item, [&](TClassEditorForm* Form, TClassEditorFrame* Frame) {
      EXPECT_EQ(Frame->InfoLabel()->text(), QString::fromLatin1(tc.Label));
      // isVisible is true only while the window itself is shown, so this check has to run inside
      // the drive callback and not after the dialog has closed.
      EXPECT_EQ(Frame->GUIDBtn()->isVisible(), tc.GUIDButton);
      EXPECT_EQ(Form->windowTitle(), QString::fromLatin1(tc.Title));
      Form->CancelBtn()->click();
    }));
  }
}

TEST_F(ClassEditorTest, AnInterfaceOffersNoInterfaceListAndTheButtonWritesAQuotedGUID) {
  auto item = NewItem(QStringLiteral("IPaint"), clInterface);
  // A known GUID to start from, quotes included, because the quotes are part of the stored text
  // and the edit shows them unchanged.
  item->SetGUID(QStringLiteral("'{00000000-0000-0000-0000-000000000001}'"));
  EXPECT_TRUE(Edit(
      *item,
      [](TClassEditorForm* Form, TClassEditorFrame* Frame) {
        EXPECT_EQ(Frame->InfoEdit()->text(), QStringLiteral("'{00000000-0000-0000-0000-000000000001}'"));
        EXPECT_EQ(Frame->InfoEdit()->Items().Count(), 0);
        Frame->GUIDBtn()->click();
        PressOk(Form);
      },
      QStringLiteral("TClassEditorForm-interface")));
  // The starting GUID fits this pattern too, so the match proves only the quoted upper-case form.
  // The inequality after it proves that the button really put in a new value.
  static const QRegularExpression guid(QStringLiteral("^'\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}'$"));
  EXPECT_TRUE(guid.match(item->GUID()).hasMatch()) << item->GUID().toStdString();
  EXPECT_NE(item->GUID(), QStringLiteral("'{00000000-0000-0000-0000-000000000001}'"));
  // The same edit serves interfaces for a class and the GUID here, so the text must not end up in
  // the interface list as well.
  EXPECT_EQ(item->Interfaces(), QString());
}

TEST_F(ClassEditorTest, RefusalsKeepTheDialogOpenAndTheItemUnchanged) {
  struct TCase {
    const char* Ancestor;
    const char* Interfaces;
    const char* Error;
  };
  // Each row breaks one rule and names the single message expected. The fourth one shows that
  // interface names are compared ignoring case: "ishape" repeats "IShape".
  const TCase cases[] = {
      {"TShape, IShape", "", "Invalid ancestor specification"},
      // Without multiple inheritance two equal names are two names too many.
      {"TShape, TShape", "", "Invalid ancestor specification"},
      {"", "IShape", "Ancestor must be defined to support interfaces."},
      {"TShape", "IShape, IDrawable, ishape", "Duplicate interface defined"},
      {"TShape", "1Shape", "Invalid interface specification"},
      {"TSh ape", "", "Invalid ancestor specification"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Error);
    auto item = NewItem(QStringLiteral("TCircle"), clClass);
    // An ancestor that no row types, so the check after the dialog can tell an untouched item from
    // one that was partly written before the refusal.
    item->SetAncestor(QStringLiteral("TObject"));
    // Errors pile up over the loop. With one message per row, the third row starts with before = 2
    // and mid(2) leaves just its own message.
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(*item, [&](TClassEditorForm* Form, TClassEditorFrame* Frame) {
      Frame->AncestorBox()->setText(QString::fromLatin1(tc.Ancestor));
      Frame->InfoEdit()->setText(QString::fromLatin1(tc.Interfaces));
      PressOk(Form);
      // The refused OK must leave the form open. The Cancel below then ends Execute, which is why
      // Edit returns false.
      EXPECT_TRUE(Form->isVisible());
      EXPECT_EQ(Errors().mid(before), QStringList{QString::fromLatin1(tc.Error)});
      Form->CancelBtn()->click();
    }));
    EXPECT_EQ(item->Ancestor(), QStringLiteral("TObject"));
    EXPECT_EQ(item->Interfaces(), QString());
  }
}

TEST_F(ClassEditorTest, AnAncestorAndInterfacesAreWrittenTrimmed) {
  auto item = NewItem(QStringLiteral("TCircle"), clClass);
  EXPECT_TRUE(Edit(
      *item,
      [](TClassEditorForm* Form, TClassEditorFrame* Frame) {
        // Outer blanks go and inner ones stay: " TShape " becomes "TShape", while "IShape,
        // IDrawable " keeps the blank after its comma.
        Frame->AncestorBox()->setText(QStringLiteral(" TShape "));
        Frame->InfoEdit()->setText(QStringLiteral("IShape, IDrawable "));
        PressOk(Form);
      },
      QStringLiteral("TClassEditorForm-class")));
  EXPECT_EQ(item->Ancestor(), QStringLiteral("TShape"));
  // A single name goes to Ancestor alone, so nothing may be left over for the additional
  // ancestors.
  EXPECT_EQ(item->AdditionalAncestors(), QString());
  EXPECT_EQ(item->Interfaces(), QStringLiteral("IShape, IDrawable"));
}

TEST_F(ClassEditorTest, ANestedClassKeepsItsVisibilityAndHasNoForward) {
  auto item = NewItem(QStringLiteral("TInner"), clClass, Outer);
  // Differs from the helper's default of public, so a visibility wrongly taken from the selector
  // would show.
  item->SetVisibility(scStrictPrivate);
  EXPECT_TRUE(Edit(*item, [](TClassEditorForm* Form, TClassEditorFrame* Frame) {
    EXPECT_FALSE(Frame->VisibilityCombo()->isEnabled());
    EXPECT_FALSE(Frame->ForwardBox()->isEnabled());
    // Setting the value from code works even though the combo is disabled. OK therefore has to
    // ignore the selector for a nested type, and the item stays strict private.
    Frame->VisibilityEnhancer()->SetVisibility(scPublic);
    PressOk(Form);
  }));
  EXPECT_EQ(item->Visibility(), scStrictPrivate);
  EXPECT_FALSE(item->ForwardDecl());
}

TEST_F(ClassEditorTest, ATopLevelTypeOffersPrivateAndPublic) {
  auto item = NewItem(QStringLiteral("TCircle"), clClass);
  EXPECT_TRUE(Edit(*item, [](TClassEditorForm* Form, TClassEditorFrame* Frame) {
    QStringList texts;
    for (const TPickerItem& p : Frame->VisibilityEnhancer()->Items()) texts << p.Text;
    EXPECT_EQ(texts, (QStringList{"private", "public"}));
    EXPECT_TRUE(Frame->ForwardBox()->isEnabled());
    // The same call as in the nested case, but here the selector is enabled and its value must
    // reach the item, as must the forward mark.
    Frame->VisibilityEnhancer()->SetVisibility(scPrivate);
    Frame->ForwardBox()->setChecked(true);
    PressOk(Form);
  }));
  EXPECT_EQ(item->Visibility(), scPrivate);
  EXPECT_TRUE(item->ForwardDecl());
}

TEST_F(ClassEditorTest, AClassHelperWithInterfacesTellsOnceAndKeepsThem) {
  auto item = NewItem(QStringLiteral("TShapeHelper"), clHelper);
  item->SetHelperTarget(QStringLiteral("TShape"));
  item->SetAncestor(QStringLiteral("TObjectHelper"));
  // The info edit of a helper shows the target type, so these interfaces have no field of their
  // own in the dialog. They must survive OK without being shown.
  item->SetInterfaces(QStringLiteral("IShape"));
  EXPECT_TRUE(Edit(*item, [](TClassEditorForm* Form, TClassEditorFrame* Frame) {
    EXPECT_EQ(Frame->InfoEdit()->text(), QStringLiteral("TShape"));
    PressOk(Form);
  }));
  EXPECT_EQ(Infos(), QStringList{QString::fromLatin1(SHelperInterfacesInfo)});
  EXPECT_EQ(item->Interfaces(), QStringLiteral("IShape"));
  EXPECT_EQ(item->HelperTarget(), QStringLiteral("TShape"));
  // An invalid target type is refused.
  EXPECT_FALSE(Edit(*item, [this](TClassEditorForm* Form, TClassEditorFrame* Frame) {
    Frame->InfoEdit()->setText(QStringLiteral("T Shape"));
    PressOk(Form);
    EXPECT_TRUE(Form->isVisible());
    // The full list can be compared without a baseline, because the first, accepted run added no
    // error.
    EXPECT_EQ(Errors(), QStringList{"\"T Shape\" is not a valid identifier"});
    Form->CancelBtn()->click();
  }));
  // Two runs load the item twice and give 1 + 1 = 2 messages. The refused OK in the second run
  // adds none.
  EXPECT_EQ(Infos().size(), 2) << "once per load";
}

TEST_F(ClassEditorTest, StyleAndPackedAreKeptOrReplaced) {
  struct TCase {
    TClassDirectives Loaded;
    int Shown;
    bool PackedShown;
    int Choose;  // -1: as loaded
    // nullopt leaves the box as loaded, while true or false sets it before OK.
    std::optional<bool> Packed;
    TClassDirectives Written;
  };
  // Shown and Choose are combo indexes: 0 Normal, 1 Abstract, 2 Sealed. The style is exclusive, so
  // choosing 2 on an abstract class drops cldAbstract. Packed is independent: the last row starts
  // empty, picks 1, ticks the box and ends with both directives.
  const TCase cases[] = {
      {TClassDirectives{cldAbstract}, 1, false, -1, std::nullopt, TClassDirectives{cldAbstract}},
      {TClassDirectives{cldAbstract}, 1, false, 2, std::nullopt, TClassDirectives{cldSealed}},
      {TClassDirectives{cldSealed, cldPacked}, 2, true, -1, std::nullopt, TClassDirectives{cldSealed, cldPacked}},
      {TClassDirectives{cldPacked}, 0, true, -1, false, TClassDirectives{}},
      {TClassDirectives{}, 0, false, 1, true, TClassDirectives{cldAbstract, cldPacked}},
  };
  for (const TCase& tc : cases) {
    // Gives each row its own number in a failure message: 9, 12, 19, -1 and 1.
    SCOPED_TRACE(tc.Shown * 10 + tc.Choose);
    auto item = NewItem(QStringLiteral("TCircle"), clClass);
    item->SetDirectives(tc.Loaded);
    EXPECT_TRUE(Edit(*item, [&](TClassEditorForm* Form, TClassEditorFrame* Frame) {
      EXPECT_EQ(Frame->DirectiveCombo()->currentIndex(), tc.Shown);
      EXPECT_EQ(Frame->DirectiveCombo()->itemText(tc.Shown), (QStringList{"Normal", "Abstract", "Sealed"}[tc.Shown]));
      EXPECT_EQ(Frame->PackedBox()->isChecked(), tc.PackedShown);
      if (tc.Choose >= 0) Frame->DirectiveCombo()->setCurrentIndex(tc.Choose);
      if (tc.Packed) Frame->PackedBox()->setChecked(*tc.Packed);
      PressOk(Form);
    }));
    // Compares the whole set, so a directive left over from loading fails as surely as a missing
    // one.
    EXPECT_EQ(item->Directives(), tc.Written);
  }
}

TEST_F(ClassEditorTest, CancelRecordsTheInterfacesAndTheListOffersThemNextTime) {
  auto item = NewItem(QStringLiteral("TCircle"), clClass);
  item->SetAncestor(QStringLiteral("TShape"));
  EXPECT_FALSE(Edit(*item, [](TClassEditorForm* Form, TClassEditorFrame* Frame) {
    Frame->InfoEdit()->setText(QStringLiteral("IShape, IStreamable"));
    Form->CancelBtn()->click();
  }));
  // Cancel leaves the item alone but still records the typed text in the history.
  EXPECT_EQ(item->Interfaces(), QString());
  // Held by reference, so the count at the end of the test reads the same list after the second
  // dialog.
  TStrings& history = HistoryManager().GetHistory(QStringLiteral("InterfaceSupport"));
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.Strings(0), QStringLiteral("IShape, IStreamable"));
  EXPECT_FALSE(Edit(*item, [](TClassEditorForm* Form, TClassEditorFrame* Frame) {
    // The item has no interfaces, so the edit opens empty and the earlier text can be found only
    // in its list. Cancelling with that empty text must not add a second entry.
    EXPECT_GE(Frame->InfoEdit()->Items().IndexOf(QStringLiteral("IShape, IStreamable")), 0);
    Form->CancelBtn()->click();
  }));
  EXPECT_EQ(history.Count(), 1) << "an empty text is not recorded";
}

TEST_F(ClassEditorTest, TheClassListChangeReloadsOnlyWhileAnItemIsLoaded) {
  auto item = NewItem(QStringLiteral("TCircle"), clClass);
  // Works on the form directly instead of running Execute, because the notification has to arrive
  // while an item is loaded and again after it has been unloaded.
  TClassEditorForm* form = TClassEditor::Instance();
  form->SetClassItem(item.get());
  TClassEditorFrame* frame = form->Frame();
  EXPECT_EQ(frame->InfoEdit()->Items().Count(), 0);
  TStrings& history = HistoryManager().GetHistory(QStringLiteral("InterfaceSupport"));
  history.Add(QStringLiteral("IShape"));
  TClassListChanged::Notify();
  EXPECT_EQ(frame->InfoEdit()->Items().Count(), 1);
  // From here the history grows to two entries while the list stays at one, which shows that the
  // notification was ignored. Unloading also comes before the unique_ptr frees the item.
  form->SetClassItem(nullptr);
  history.Add(QStringLiteral("IDrawable"));
  TClassListChanged::Notify();
  EXPECT_EQ(frame->InfoEdit()->Items().Count(), 1) << "nothing loaded, nothing reloaded";
}

TEST_F(ClassEditorTest, TheDocumentationMacros) {
  auto item = NewItem(QStringLiteral("TCircle"), clClass);
  TClassEditorForm* form = TClassEditor::Instance();
  form->SetClassItem(item.get());
  struct TCase {
    const char* Macro;
    QString Value;
  };
  // Names match ignoring case, as "VISIBILITY" shows. Macros that have no meaning for a type still
  // count as resolved and give an empty text.
  const TCase cases[] = {{"classname", "TCircle"}, {"VISIBILITY", "public"}, {"parameters", ""},
                         {"TypeName", ""},        {"membername", ""},       {"modulename", Module->ModuleFileName()}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Macro);
    // A marker that no row expects. A macro that reports success without writing the value would
    // leave "?" and fail, even where an empty text is expected.
    QString value = QStringLiteral("?");
    EXPECT_TRUE(form->Frame()->ResolveDocMacro(QString::fromLatin1(tc.Macro), value));
    EXPECT_EQ(value, tc.Value);
  }
  QString value;
  // An unknown macro reports false, which sets it apart from one that is known but empty.
  EXPECT_FALSE(form->Frame()->ResolveDocMacro(QStringLiteral("author"), value));
  form->SetClassItem(nullptr);
}

}  // namespace
}  // namespace kyx::test
