// Add Field and Add Property through the real field and property dialogs in the headless text
// host: each case registers the real editor for its number, drives the dialog and compares the
// buffer with the expected text.
#include "Controls/TypeSelFrm.h"
#include "EntityDialogTestSupport.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.EditorDoc.Frame.h"
#include "IDEExplorer/Editors/Kyx.FieldEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.FieldEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Frame.h"
#include "Editing/EditingTestSupport.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "WizardForms/KyxRefFrm.h"
#include "Wizards/KyxDocHandlers.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

namespace kyx::test {
namespace {

// Drives the Add Field and Add Property dialogs as golden cases. RealCase packs the cursor move,
// the Add Member command and the handling of the open dialog into a TGoldenCase, and RunGolden
// plays that case on a fixture file. The fixtures build on one another: the property cases add
// snippet stores and preferences to the field cases, and the documentation case adds the
// documentation frames to those. What one level installs in SetUp must be taken down again in
// TearDown, as the editors and snippet stores are shared beyond a single test.
const QString Sections = QStringLiteral("members/class_sections.pas");
const QString Creational = QStringLiteral("members/creational.pas");
const QString PropSections = QStringLiteral("properties/class_sections.pas");

class MemberDialogGolden : public EntityDialogTest {
protected:
  // The base fixture comes first; the creational wizard frames are added to what it sets up.
  void SetUp() override {
    EntityDialogTest::SetUp();
    InitializeCreationalWizardFrames();
  }
  // The editors and wizard frames are taken down before the base fixture, so nothing registered
  // here outlives the setup it was added to.
  void TearDown() override {
    FinalizeEntityEditors();
    FinalizeCreationalWizardFrames();
    EntityDialogTest::TearDown();
  }

  // A case of Name whose command runs Add Member of Kind on the line below the one holding At;
  // Drive works the dialog TForm of the editor TEditor before OK is pressed.
  template <typename TForm, typename TEditor>
  TGoldenCase RealCase(const QString& Name, const QString& At, TCodeItemKind Kind, std::function<void(TForm*)> Drive = {},
                       int LineDelta = 1) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.RealEditor = EditorClassOf<TEditor>();
    // The command runs after RealCase has returned, so the text, the kind and the line offset are
    // captured by value.
    golden.Command = [At, Kind, LineDelta](TTextModuleLink& L) {
      PutCursor(L, At);
      int line = 0;
      int column = 0;
      L.EditorInterface()->GetCursorPos(line, column);
      if (LineDelta) L.EditorInterface()->SetCursor(line + LineDelta, 2);
      L.Editor()->AddMemberAtCurLine(Kind);
    };
    // Drive is copied into this callback because it outlives the RealCase call. The inner lambda
    // can capture by reference, as it is used while RunDialog runs.
    golden.RunCommand = [this, Drive](const std::function<void()>& Run) {
      EXPECT_TRUE(RunDialog<TForm>(Run, [&](TForm* Form) {
        // Drive is empty when a case has nothing to change, and calling an empty std::function
        // would throw.
        if (Drive) Drive(Form);
        PressOk(Form);
        // A form that is still visible after OK means the dialog did not accept its input; the
        // collected errors then explain the failure.
        EXPECT_FALSE(Form->isVisible()) << Errors().join(u'\n').toStdString();
      }));
    };
    return golden;
  }
};

TEST_F(MemberDialogGolden, AddFieldAcceptedAsItOpens) {
  EXPECT_TRUE(RunGolden(Sections, RealCase<TFieldEditorForm, TFieldEditor>(QStringLiteral("field"), QStringLiteral("TEmpty = class"),
                                                                             ckField, [](TFieldEditorForm* Form) {
                                                                               // The title names TEmpty only if the cursor one line
                                                                               // below the heading was resolved to that class.
                                                                               EXPECT_EQ(Form->windowTitle(),
                                                                                         QStringLiteral("Edit TEmpty field"));
                                                                             })));
}

TEST_F(MemberDialogGolden, AddAStaticField) {
  // The kind button is clicked rather than set, so the dialog's own click handling runs as it does
  // for a user.
  EXPECT_TRUE(RunGolden(Sections, RealCase<TFieldEditorForm, TFieldEditor>(
                                      QStringLiteral("classvar"), QStringLiteral("TEmpty = class"), ckField,
                                      [](TFieldEditorForm* Form) { Form->Frame()->KindButton(fkStatic)->click(); })));
}

TEST_F(MemberDialogGolden, AddAComposedField) {
  CacheFixtureUnits({Creational});
  EXPECT_TRUE(RunGolden(Creational, RealCase<TFieldEditorForm, TFieldEditor>(
                                        QStringLiteral("strings"), QStringLiteral("FItems: TList;"), ckField,
                                        [](TFieldEditorForm* Form) {
                                          Form->Frame()->NameEdit()->setText(QStringLiteral("FStrings"));
                                          Form->Frame()->TypeSelector()->SetTypeName(QStringLiteral("TStrings"));
                                          // The wizard frame is fetched after its tab has been
                                          // selected, with name and type already in place for the
                                          // composition to work on.
                                          Form->SetSelectedTabIndex(2);
                                          auto* wizard = dynamic_cast<TCreationalWizardFrame*>(
                                              Form->ExistingCreationalWizardFrame());
                                          // A failed ASSERT_NE leaves only this lambda. RealCase
                                          // still presses OK afterwards, so the dialog does not
                                          // stay open.
                                          ASSERT_NE(wizard, nullptr);
                                          wizard->CompositionItem()->trigger();
                                        })));
}

// The scripted runs' preferences and snippets: field read access, method write access, no
// state field, and the two access snippets.
class PropertyDialogGolden : public MemberDialogGolden {
protected:
  // The stores are reset before and after each case, because Prepare adds snippets that would
  // otherwise reach the next test.
  void SetUp() override {
    MemberDialogGolden::SetUp();
    ResetSnippetStores();
  }
  void TearDown() override {
    MemberDialogGolden::TearDown();
    ResetSnippetStores();
  }
  // The cases call this from their Script hook. The snippet bodies use placeholders for the field
  // and the write parameter, so the same two snippets serve whatever names the dialog settles on.
  static void Prepare(TRWAccess Read, TRWAccess Write, bool StateField) {
    TPreferences* preferences = Preferences(lanPascal);
    preferences->SetDefaultReadAccess(Read);
    preferences->SetDefaultWriteAccess(Write);
    preferences->SetPropStateField(StateField);
    AddPascalSnippet(PropertyGetterSnippetType(), QStringLiteral("Read Code"), QStringLiteral("Result := <!FieldName!>;"));
    AddPascalSnippet(PropertySetterSnippetType(), QStringLiteral("Write Code"),
                     QStringLiteral("<!FieldName!> := <!WriteParam!>;"));
  }
  // Both radio buttons are clicked even where they match the preferences, so the access in the
  // result comes from the dialog.
  static void Access(TPropertyEditorFrame* Frame, TRWAccessEx Read, TRWAccessEx Write) {
    Frame->NameEdit()->setText(QStringLiteral("Count"));
    Frame->ReadRadio(Read)->click();
    Frame->WriteRadio(Write)->click();
  }
};

TEST_F(PropertyDialogGolden, AddPropertyCountReadFieldWriteMethod) {
  // The trailing 0 is the line offset: the cursor stays on the line of Gamma instead of moving
  // below it.
  TGoldenCase golden = RealCase<TPropertyEditorForm, TPropertyEditor>(
      QStringLiteral("count"), QStringLiteral("procedure Gamma;"), ckProperty,
      [](TPropertyEditorForm* Form) { Access(Form->Frame(), rwField, rwMethod); }, 0);
  golden.Script = [](TScriptedAnswerer&) { Prepare(rwField, rwMethod, false); };
  EXPECT_TRUE(RunGolden(PropSections, golden));
}

// With the documentation frames installed, the property dialog has its Documentation tab, and
// OK from it writes the same property.
class PropertyDialogDocumentation : public PropertyDialogGolden {
protected:
  void SetUp() override {
    PropertyDialogGolden::SetUp();
    InitializeEntityDocFrames();
    InitializeKyxRefFrm();
  }
  // The frames go in the reverse order of SetUp, ahead of the base fixture.
  void TearDown() override {
    FinalizeKyxDocHandlers();
    FinalizeKyxRefFrm();
    FinalizeEntityDocFrames();
    PropertyDialogGolden::TearDown();
  }
};

TEST_F(PropertyDialogDocumentation, ThePropertyDialogShowsItsDocumentationTab) {
  TGoldenCase golden = RealCase<TPropertyEditorForm, TPropertyEditor>(
      QStringLiteral("count"), QStringLiteral("procedure Gamma;"), ckProperty,
      [](TPropertyEditorForm* Form) {
        Access(Form->Frame(), rwField, rwMethod);
        // The page has to exist before its tab can be shown; without it the lambda ends here and
        // RealCase goes straight to OK.
        ASSERT_NE(dynamic_cast<TEntityDocFrame*>(Form->ExistingDocFrame()), nullptr);
        Form->SetSelectedTabIndex(1);
        SaveScreenshot(Form, QStringLiteral("TPropertyEditorForm-documentation"));
      },
      0);
  golden.Script = [](TScriptedAnswerer&) { Prepare(rwField, rwMethod, false); };
  EXPECT_TRUE(RunGolden(PropSections, golden));
}

TEST_F(PropertyDialogGolden, AddPropertyToAnInterface) {
  TGoldenCase golden = RealCase<TPropertyEditorForm, TPropertyEditor>(
      QStringLiteral("interface"), QStringLiteral("procedure Stop;"), ckProperty,
      [](TPropertyEditorForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit IRunner property"));
        // Interfaces have no fields, so both accessors are methods. The preferences below ask for
        // field access and a state field, which makes this the case where the dialog's choice
        // differs from the defaults.
        Access(Form->Frame(), rwMethod, rwMethod);
      },
      0);
  golden.Script = [](TScriptedAnswerer&) { Prepare(rwField, rwField, true); };
  EXPECT_TRUE(RunGolden(PropSections, golden));
}

}  // namespace
}  // namespace kyx::test
