// The property dialog: the rules over fixture classes (a class, an interface, a class with an
// existing getter), the refusals and questions of OK, what OK writes, the documentation
// macros, the presets, the creational page and the screenshots.
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Form.h"

#include "Controls/CodeSnippetCombos.h"
#include "Controls/TypeSelFrm.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EditingTestSupport.h"
#include "Editing/EventInfos.h"
#include "Editing/KyxCreationalWizards.h"
#include "EntityDialogTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MemberItems.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Frame.h"
#include "World/Dictionaries.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace kyx::test {
namespace {

class PropertyEditorTest : public EntityDialogTest {
protected:
  void SetUp() override {
    EntityDialogTest::SetUp();
    ResetSnippetStores();
    AddPascalSnippet(PropertyGetterSnippetType(), QStringLiteral("Read Code"), QStringLiteral("Result := <!FieldName!>;"));
    AddPascalSnippet(PropertyGetterSnippetType(), QStringLiteral("Plain"), QStringLiteral("Result := 0;"));
    AddPascalSnippet(PropertySetterSnippetType(), QStringLiteral("Write Code"),
                     QStringLiteral("<!fieldname!> := <!WriteParam!>;"));
    Preferences(lanPascal)->SetPropReadSnippet(QStringLiteral("Read Code"));
    Preferences(lanPascal)->SetPropWriteSnippet(QStringLiteral("Write Code"));
    Images = std::make_unique<TJarnexImagesDM>();
    InitializeCreationalWizardFrames();
    LinkText({"unit Widgets;", "interface", "type", "  IRunner = interface", "    procedure Run;", "  end;",
              "  TWidget = class", "  private", "    FActive: Boolean;", "    FSize: Integer;", "    function GetCount: Integer;",
              "    function IsReady: Boolean;", "    procedure Reset;", "    property Ready: Boolean read IsReady;",
              "    property Size: Integer read FSize;", "  end;", "implementation", "function TWidget.GetCount: Integer;",
              "begin", "  Result := 0;", "end;", "function TWidget.IsReady: Boolean;", "begin", "  Result := True;", "end;",
              "procedure TWidget.Reset;", "begin", "end;", "end."},
             QStringLiteral("Widgets.pas"));
    Widget = ClassNamed(QStringLiteral("TWidget"));
    Runner = ClassNamed(QStringLiteral("IRunner"));
    ASSERT_NE(Widget, nullptr);
    ASSERT_NE(Runner, nullptr);
  }
  void TearDown() override {
    FinalizeEntityEditors();
    FinalizeCreationalWizardFrames();
    Images.reset();
    ResetSnippetStores();
    EntityDialogTest::TearDown();
  }

  std::unique_ptr<TPropertyEditInfo> NewProperty(const QString& Name, const QString& Type, TClassItem* Parent,
                                                 TRWAccessEx Read = rwField, TRWAccessEx Write = rwMethod,
                                                 TPropertyEditMode Mode = pemEditProperty) {
    auto prop = std::make_unique<TPropertyEditInfo>(nullptr);
    prop->SetName(Name);
    prop->SetDataName(Type);
    prop->SetParentRef(Parent);
    prop->SetVisibility(scPublic);
    auto* links = dynamic_cast<TPascalPropertyEditLinks*>(prop->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
    links->SetReadAccess(Read);
    links->SetWriteAccess(Write);
    links->SetEditMode(Mode);
    links->SetReadVisibility(scPrivate);
    links->SetWriteVisibility(scPrivate);
    return prop;
  }
  // The dialog loaded with Item, without showing it.
  TPropertyEditorFrame* Load(TPropertyItem& Item) {
    TPropertyEditorForm* form = TPropertyEditor::Instance();
    form->SetCodeItem(&Item);
    return form->Frame();
  }
  static void Unload() { TPropertyEditor::Instance()->SetCodeItem(nullptr); }

  bool Edit(TPropertyItem& Item, const std::function<void(TPropertyEditorForm*, TPropertyEditorFrame*)>& Drive,
            const QString& Screenshot = {}) {
    bool result = false;
    EXPECT_TRUE(RunDialog<TPropertyEditorForm>(
        [&] {
          TPropertyEditor editor(&Item);
          result = editor.Execute();
        },
        [&](TPropertyEditorForm* Form) { Drive(Form, Form->Frame()); }, Screenshot));
    return result;
  }

  std::unique_ptr<TJarnexImagesDM> Images;
  TClassItem* Widget = nullptr;
  TClassItem* Runner = nullptr;
};

TEST_F(PropertyEditorTest, TheProposalsFollowTheName) {
  auto prop = NewProperty(QStringLiteral("Count"), QStringLiteral("Integer"), Widget, rwField, rwMethod);
  prop->SetName(QStringLiteral("Items"));
  TPropertyEditorFrame* frame = Load(*prop);
  frame->NameEdit()->setText(QStringLiteral("Count"));
  EXPECT_EQ(frame->ReadSpec(), QStringLiteral("FCount"));
  EXPECT_EQ(frame->WriteSpec(), QStringLiteral("SetCount"));
  frame->ReadRadio(rwMethod)->click();
  EXPECT_EQ(frame->ReadSpec(), QStringLiteral("GetCount"));
  frame->NameEdit()->setText(QStringLiteral("Total"));
  EXPECT_EQ(frame->ReadSpec(), QStringLiteral("GetTotal"));
  EXPECT_EQ(frame->WriteSpec(), QStringLiteral("SetTotal"));
  frame->ReadRadio(rwField)->click();
  EXPECT_EQ(frame->ReadSpec(), QStringLiteral("FTotal"));
  Unload();
}

TEST_F(PropertyEditorTest, AnArrayPropertyTakesMethodsAndAnIndex) {
  auto prop = NewProperty(QStringLiteral("Items"), QStringLiteral("Integer"), Widget, rwField, rwField);
  TPropertyEditorFrame* frame = Load(*prop);
  EXPECT_TRUE(frame->ReadRadio(rwField)->isEnabled());
  frame->ArrayBox()->click();
  EXPECT_EQ(frame->ReadAccess(), rwMethod);
  EXPECT_EQ(frame->WriteAccess(), rwMethod);
  EXPECT_EQ(frame->ArrayStr(), QStringLiteral("Index: Integer"));
  EXPECT_FALSE(frame->ReadRadio(rwField)->isEnabled());
  EXPECT_FALSE(frame->StateFieldBox()->isEnabled());
  EXPECT_FALSE(frame->DefaultSpecGroup()->isEnabled());
  frame->DefaultArrayBox()->click();
  EXPECT_TRUE(frame->DefaultArrayBox()->isChecked());
  frame->ArrayBox()->click();
  EXPECT_EQ(frame->ArrayStr(), QString());
  EXPECT_FALSE(frame->DefaultArrayBox()->isChecked());
  EXPECT_TRUE(frame->ReadRadio(rwField)->isEnabled());
  Unload();
}

TEST_F(PropertyEditorTest, OverrideClearsBothAccessesAndPassesOk) {
  auto prop = NewProperty(QStringLiteral("Count"), QStringLiteral(""), Widget, rwField, rwMethod);
  EXPECT_TRUE(Edit(*prop, [](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
    ASSERT_TRUE(Frame->OverrideBox()->isEnabled());
    Frame->OverrideBox()->click();
    EXPECT_EQ(Frame->ReadAccess(), rwNone);
    EXPECT_EQ(Frame->WriteAccess(), rwNone);
    PressOk(Form);
  }));
  EXPECT_TRUE(prop->Directive(prOverride));
  EXPECT_EQ(prop->ReadSpec(), QString());
}

TEST_F(PropertyEditorTest, AnInterfacePropertyHasNoFieldsAndADispID) {
  auto prop = NewProperty(QStringLiteral("Count"), QStringLiteral("Integer"), Runner, rwMethod, rwMethod);
  EXPECT_FALSE(Edit(*prop, [](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit IRunner property"));
    EXPECT_FALSE(Frame->ReadRadio(rwField)->isEnabled());
    EXPECT_FALSE(Frame->WriteRadio(rwField)->isEnabled());
    EXPECT_FALSE(Frame->StateFieldBox()->isEnabled());
    EXPECT_FALSE(Frame->IndexedBox()->isEnabled());
    EXPECT_FALSE(Frame->StoredBox()->isEnabled());
    EXPECT_FALSE(Frame->DefaultSpecGroup()->isEnabled());
    EXPECT_TRUE(Frame->DispIDEdit()->isEnabled());
    EXPECT_EQ(Form->LastTabIndex(), 1) << "no creational page for an interface";
    SaveScreenshot(Form, QStringLiteral("TPropertyEditorForm-interface"));
    Form->CancelBtn()->click();
  }));
}

TEST_F(PropertyEditorTest, AnExistingGetterIsNotReplacedWithoutAsking) {
  auto prop = NewProperty(QStringLiteral("Count"), QStringLiteral("Integer"), Widget, rwMethod, rwNone);
  for (TModalResult answer : {mrCancel, mrOk}) {
    SCOPED_TRACE(int(answer));
    const bool accepted = Edit(*prop, [this, answer](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
      EXPECT_EQ(Frame->ReadCodeLbl()->text(), QStringLiteral("Replace Read Code"));
      EXPECT_EQ(Frame->WriteCodeLbl()->text(), QStringLiteral("Write Code"));
      EXPECT_FALSE(Frame->ReadVisibilityCombo()->isEnabled());
      EXPECT_EQ(Frame->GetterSnippet(), QString());
      Frame->SetGetterSnippet(QStringLiteral("Plain"));
      Frame->StateFieldBox()->setChecked(false);
      Answerer().Answer(QStringLiteral("Existing Property Read Code\r\nwill be replaced"), answer);
      PressOk(Form);
      if (answer != mrOk) {
        EXPECT_TRUE(Form->isVisible());
        Form->CancelBtn()->click();
      }
    });
    EXPECT_EQ(accepted, answer == mrOk);
  }
}

TEST_F(PropertyEditorTest, AFieldNameSnippetNeedsAStateField) {
  auto prop = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwField, rwMethod);
  TPropertyEditorFrame* frame = Load(*prop);
  // With field read access the state field is maintained: the preference's snippet stays.
  EXPECT_EQ(frame->SetterSnippet(), QStringLiteral("Write Code"));
  // Method read access without a state field: the field-name snippets go.
  frame->ReadRadio(rwMethod)->click();
  EXPECT_EQ(frame->GetterSnippet(), QString());
  EXPECT_EQ(frame->SetterSnippet(), QString());
  frame->StateFieldBox()->click();
  EXPECT_EQ(frame->GetterSnippet(), QStringLiteral("Read Code"));
  frame->StateFieldBox()->click();
  EXPECT_EQ(frame->GetterSnippet(), QString());
  Unload();
  // OK with such a snippet warns.
  auto other = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwMethod, rwMethod);
  EXPECT_FALSE(Edit(*other, [this](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
    Frame->SetGetterSnippet(QStringLiteral("Read Code"));
    ASSERT_EQ(Frame->GetterSnippet(), QStringLiteral("Read Code"));
    Answerer().Answer(QStringLiteral("Access code refers to state field"), mrCancel);
    PressOk(Form);
    EXPECT_TRUE(Form->isVisible());
    Form->CancelBtn()->click();
  }));
}

TEST_F(PropertyEditorTest, TheDefaultSpecifierFollowsTheType) {
  auto prop = NewProperty(QStringLiteral("Enabled"), QStringLiteral("Boolean"), Widget);
  TPropertyEditorFrame* frame = Load(*prop);
  EXPECT_TRUE(frame->DefaultSpecGroup()->isEnabled());
  frame->DefaultSpecGroup()->setCurrentIndex(dsDefault);
  frame->DefaultClick();
  EXPECT_EQ(frame->DefaultStr(), QStringLiteral("1"));
  EXPECT_TRUE(frame->DefaultStrEdit()->isEnabled());
  frame->TypeSelector()->SetTypeName(QStringLiteral("Double"));
  EXPECT_FALSE(frame->DefaultSpecGroup()->isEnabled());
  EXPECT_EQ(frame->DefaultSpecGroup()->currentText(), QStringLiteral("unspecified"));
  EXPECT_EQ(frame->DefaultStr(), QString());
  EXPECT_EQ(frame->StorageList(), (QStringList{QStringLiteral("FActive"), QStringLiteral("IsReady"), QStringLiteral("Ready")}));
  Unload();
}

TEST_F(PropertyEditorTest, TheCustomSpecifierListsAreRebuiltAsTheyDropDown) {
  auto prop = NewProperty(QStringLiteral("Ready2"), QStringLiteral("Boolean"), Widget, rwCustom, rwCustom);
  TPropertyEditorFrame* frame = Load(*prop);
  EXPECT_TRUE(frame->ReadSpecEdit()->isEnabled());
  frame->ReadSpecEdit()->showPopup();
  frame->ReadSpecEdit()->hidePopup();
  QStringList items;
  for (int i = 0; i < frame->ReadSpecEdit()->count(); ++i) items << frame->ReadSpecEdit()->itemText(i);
  EXPECT_EQ(items, (QStringList{QStringLiteral("FActive"), QStringLiteral("IsReady")}));
  EXPECT_EQ(frame->ReadSpec(), QStringLiteral("GetReady2")) << "the text stays";
  // Another type: the list follows when it drops down again.
  frame->TypeSelector()->SetTypeName(QStringLiteral("Integer"));
  frame->ReadSpecEdit()->showPopup();
  frame->ReadSpecEdit()->hidePopup();
  items.clear();
  for (int i = 0; i < frame->ReadSpecEdit()->count(); ++i) items << frame->ReadSpecEdit()->itemText(i);
  EXPECT_EQ(items, (QStringList{QStringLiteral("FSize"), QStringLiteral("GetCount")}));
  Unload();
}

TEST_F(PropertyEditorTest, AVirtualPrivateAccessorBecomesProtected) {
  auto prop = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwMethod, rwMethod);
  TPropertyEditorFrame* frame = Load(*prop);
  frame->SetVisibility(scPublic);
  frame->SetReadMethodVisibility(scPrivate);
  ASSERT_TRUE(frame->ReadBindingCombo()->isEnabled());
  frame->ReadBindingCombo()->setCurrentIndex(1);
  frame->ReadBindingClick();
  EXPECT_EQ(frame->ReadMethodVisibility(), scProtected);
  Unload();
}

TEST_F(PropertyEditorTest, Refusals) {
  struct TCase {
    std::function<void(TPropertyEditorFrame*)> Set;
    const char* Error;
  };
  const TCase cases[] = {
      {[](TPropertyEditorFrame* F) { F->IndexedBox()->setChecked(true), F->IndexEdit()->setText(QStringLiteral("5a")); },
       "5a is not a valid index specifier"},
      {[](TPropertyEditorFrame* F) {
         F->SetReadAccess(rwNone);
         F->SetWriteAccess(rwNone);
       },
       SPropNoReadWrite},
      {[](TPropertyEditorFrame* F) { F->TypeSelector()->SetTypeName(QString()); }, SVoidPropertiesNotAllowed},
      {[](TPropertyEditorFrame* F) {
         F->DefaultSpecGroup()->setCurrentIndex(dsDefault);
         F->DefaultClick();
         F->DefaultStrEdit()->setEditText(QStringLiteral("   "));
       },
       SUndefinedDefaultSpec},
      {[](TPropertyEditorFrame* F) { F->WriteParEdit()->setEditText(QStringLiteral("1x")); },
       "1x is not a valid write method parameter"},
      {[](TPropertyEditorFrame* F) {
         F->StoredBox()->setChecked(true);
         F->StorageEdit()->setEditText(QStringLiteral("a-b"));
       },
       "a-b is not a valid storage specifier"},
      {[](TPropertyEditorFrame* F) {
         F->MulticastBox()->setEnabled(true);
         F->MulticastBox()->setChecked(true);
         F->SetReadAccess(rwNone);
       },
       SMulticastNoAddRemove},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Error);
    auto prop = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwField, rwMethod);
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(*prop, [&](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
      tc.Set(Frame);
      PressOk(Form);
      EXPECT_TRUE(Form->isVisible());
      EXPECT_EQ(Errors().mid(before), QStringList{QString::fromLatin1(tc.Error)});
      Form->CancelBtn()->click();
    }));
  }
}

TEST_F(PropertyEditorTest, IndexTextsThatPass) {
  for (const char* index : {"5", "csIndex"}) {
    SCOPED_TRACE(index);
    auto prop = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwMethod, rwMethod);
    EXPECT_TRUE(Edit(*prop, [&](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
      Frame->IndexedBox()->setChecked(true);
      Frame->IndexEdit()->setText(QString::fromLatin1(index));
      PressOk(Form);
    }));
    EXPECT_EQ(prop->IndexStr(), QString::fromLatin1(index));
    EXPECT_TRUE(prop->Directive(prIndex));
  }
}

TEST_F(PropertyEditorTest, TheAccessorVisibilityWarning) {
  auto prop = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwMethod, rwMethod);
  EXPECT_FALSE(Edit(*prop, [this](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
    Frame->SetVisibility(scProtected);
    Frame->SetReadMethodVisibility(scPublic);
    const int before = int(Answerer().Messages().size());
    Answerer().Answer(QStringLiteral("Access method visibility (public) less restricted\r\nthan property visibility (protected)"),
                      mrCancel);
    PressOk(Form);
    EXPECT_EQ(Answerer().Messages().size(), before + 1);
    EXPECT_TRUE(Form->isVisible());
    Form->CancelBtn()->click();
  }));
}

TEST_F(PropertyEditorTest, ExtractModeGivesTheReadAccessor) {
  auto prop = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwMethod, rwMethod, pemExtractProperty);
  EXPECT_FALSE(Edit(*prop, [this](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Extract TWidget property"));
    EXPECT_FALSE(Frame->ReadAccessGroup()->isEnabled());
    EXPECT_FALSE(Frame->OverrideBox()->isEnabled());
    Frame->ReadBindingCombo()->setCurrentIndex(2);
    Answerer().Answer(QStringLiteral("Abstract read access method cannot contain extracted code."), mrCancel);
    PressOk(Form);
    EXPECT_TRUE(Form->isVisible());
    Form->CancelBtn()->click();
  }));
}

TEST_F(PropertyEditorTest, OkWritesTheChoices) {
  auto prop = NewProperty(QStringLiteral("Count"), QStringLiteral("Integer"), Widget, rwField, rwMethod);
  EXPECT_TRUE(Edit(*prop, [](TPropertyEditorForm* Form, TPropertyEditorFrame* Frame) {
    EXPECT_EQ(Form->TabCaption(0), QStringLiteral("Property"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit TWidget property"));
    Frame->NameEdit()->setText(QStringLiteral("Total"));
    Frame->WriteBindingCombo()->setCurrentIndex(1);
    Frame->WriteBindingClick();
    Frame->StoredBox()->setChecked(true);
    SaveScreenshot(Form, QStringLiteral("TPropertyEditorForm-property"));
    PressOk(Form);
  }));
  auto* links = dynamic_cast<TPascalPropertyEditLinks*>(prop->Links());
  EXPECT_EQ(prop->Name(), QStringLiteral("Total"));
  EXPECT_EQ(prop->ReadSpec(), QStringLiteral("FTotal"));
  EXPECT_EQ(prop->WriteSpec(), QStringLiteral("SetTotal"));
  EXPECT_EQ(links->ReadAccess(), rwField);
  EXPECT_EQ(links->WriteAccess(), rwMethod);
  EXPECT_EQ(links->WriteBinding(), bkVirtual);
  EXPECT_EQ(links->WriteVisibility(), scProtected);
  EXPECT_EQ(links->WriteParam(), QStringLiteral("Value"));
  EXPECT_EQ(links->WriteSnippet(), QStringLiteral("Write Code"));
  EXPECT_TRUE(prop->Directive(prStored));
  EXPECT_EQ(prop->StorageStr(), QStringLiteral("False"));
}

TEST_F(PropertyEditorTest, TheDocumentationMacros) {
  auto prop = NewProperty(QStringLiteral("Items"), QStringLiteral("Integer"), Widget, rwMethod, rwMethod);
  TPropertyEditorFrame* frame = Load(*prop);
  frame->ArrayBox()->click();
  const std::pair<const char*, QString> cases[] = {{"classname", QStringLiteral("TWidget")},
                                                    {"membername", QStringLiteral("Items")},
                                                    {"TypeName", QStringLiteral("Integer")},
                                                    {"parameters", QStringLiteral("Index: Integer")},
                                                    {"visibility", QStringLiteral("public")},
                                                    {"modulename", prop->ModuleFileName()}};
  for (const auto& [macro, expected] : cases) {
    SCOPED_TRACE(macro);
    QString value;
    EXPECT_TRUE(frame->ResolveDocMacro(QString::fromLatin1(macro), value));
    EXPECT_EQ(value, expected);
  }
  QString value;
  EXPECT_FALSE(frame->ResolveDocMacro(QStringLiteral("other"), value));
  Unload();
}

// --- presets ---------------------------------------------------------------------------------------

TEST_F(PropertyEditorTest, PresetsReadAndApply) {
  auto prop = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Widget, rwMethod, rwMethod);
  TPropertyEditorFrame* frame = Load(*prop);
  frame->ReadBindingCombo()->setCurrentIndex(2);  // Abstract
  TPropertyEditorPresetTarget target(frame, nullptr);
  TDictionary attributes;
  target.GetAvailableAttributes(attributes);
  EXPECT_EQ(attributes.Values(QStringLiteral("read-binding")), QStringLiteral("virtual"));
  EXPECT_EQ(attributes.Values(QStringLiteral("read")), QStringLiteral("method"));
  EXPECT_FALSE(attributes.ContainsName(QStringLiteral("array-params")));
  frame->SetReadBinding(bkStatic);
  target.ApplyPresets(attributes);
  EXPECT_EQ(frame->ReadBindingCombo()->currentText(), QStringLiteral("Virtual"));

  // "array-params" without "isArray" on a non-array property is ignored.
  TDictionary params;
  params.AddNameValue(QStringLiteral("array-params"), QStringLiteral("I: Integer"));
  target.ApplyPresets(params);
  EXPECT_EQ(frame->ArrayStr(), QString());
  // An empty visibility selects the default; one the kind does not support is ignored.
  TDictionary visibility;
  visibility.AddNameValue(QStringLiteral("visibility"), QString());
  target.ApplyPresets(visibility);
  EXPECT_EQ(frame->Visibility(), scDefault);
  // A field read access on an array property changes nothing.
  TDictionary arrayField;
  arrayField.AddNameValue(QStringLiteral("isArray"), QStringLiteral("True"));
  arrayField.AddNameValue(QStringLiteral("array-params"), QStringLiteral("I: Integer"));
  arrayField.AddNameValue(QStringLiteral("read"), QStringLiteral("field"));
  target.ApplyPresets(arrayField);
  EXPECT_TRUE(frame->IsArray());
  EXPECT_EQ(frame->ArrayStr(), QStringLiteral("I: Integer"));
  EXPECT_EQ(frame->ReadAccess(), rwMethod);
  Unload();

  auto intf = NewProperty(QStringLiteral("Total"), QStringLiteral("Integer"), Runner, rwMethod, rwMethod);
  frame = Load(*intf);
  TPropertyEditorPresetTarget intfTarget(frame, nullptr);
  TDictionary field;
  field.AddNameValue(QStringLiteral("read"), QStringLiteral("field"));
  field.AddNameValue(QStringLiteral("visibility"), QStringLiteral("private"));
  intfTarget.ApplyPresets(field);
  EXPECT_EQ(frame->ReadAccess(), rwMethod);
  TVisibility v = scDefault;
  EXPECT_FALSE(intfTarget.StrToVisibility(QStringLiteral("private"), v)) << "an interface has no private section";
  EXPECT_FALSE(intfTarget.StrToVisibility(QStringLiteral("nonsense"), v));
  Unload();
}

// --- the creational page --------------------------------------------------------------------------

TEST_F(PropertyEditorTest, TheCreationalPageWorksOnTheStateField) {
  auto prop = NewProperty(QStringLiteral("Items"), QStringLiteral("TStringList"), Widget, rwField, rwMethod);
  EXPECT_TRUE(Edit(*prop, [](TPropertyEditorForm* Form, TPropertyEditorFrame*) {
    ASSERT_EQ(Form->LastTabIndex(), 2);
    Form->SetSelectedTabIndex(2);
    auto* wizard = dynamic_cast<TCreationalWizardFrame*>(Form->ExistingCreationalWizardFrame());
    ASSERT_NE(wizard, nullptr);
    wizard->OwnedItem()->trigger();
    EXPECT_EQ(wizard->DestructorCode(), QStringLiteral("FreeAndNil(FItems);"));
    SaveScreenshot(Form, QStringLiteral("TPropertyEditorForm-creational"));
    PressOk(Form);
  }));
  EXPECT_EQ(prop->WizardData()->Members(0)->Name(), QStringLiteral("FItems"));
  EXPECT_EQ(prop->WizardData()->Members(0)->DestructorCode(), QStringLiteral("FreeAndNil(FItems);"));
}

}  // namespace
}  // namespace kyx::test
