// The Pascal "New Entities" page: every preference round-trips through the page, the prefix
// checks and their order, the write parameter, the hidden multicast group, the snippet combos
// and the multicast visibility rule.
#include "IDEExplorer/Options/Kyx.Prefs.Options.Form.h"

#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "World/AppExceptions.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <memory>

namespace kyx {
namespace {

using test::TPageValueCase;

// Every property of the page, in the page's order, with a value other than the default.
const std::vector<TPageValueCase>& PrefsNonDefaultValues() {
  // Built once, on the first call, and shared by the whole fixture. Each value is text: enums by
  // element name, booleans as True or False. SetUp stores one saved text per row, and later code
  // finds it by row index, so the rows must not change between saving and restoring. A property
  // added to the page needs a row at the same position, since the names are compared in order.
  static const std::vector<TPageValueCase> cases{
      {"AccessVisibility", "scProtected"},
      {"ClassPrefix", "C"},
      {"DefaultReadAccess", "rwMethod"},
      {"DefaultWriteAccess", "rwNone"},
      {"EventDispatchBinding", "bkDynamic"},
      {"EventDispatchPrefix", "Do"},
      {"EventDispatchVisibility", "scPublic"},
      {"InterfacePrefix", "J"},
      {"InterfaceRoot", "irUnspecified"},
      {"IntfCallConvention", "ccSafeCall"},
      {"MulticastAddPrefix", "plus_"},
      {"MulticastMethodVisibility", "scProtected"},
      {"MulticastRemovePrefix", "minus_"},
      {"MulticastUsesEventVisibility", "False"},
      {"PropConstWriteParam", "False"},
      {"PropReadSnippet", "Cached"},
      {"PropStateField", "True"},
      {"PropWriteParam", "AValue"},
      {"PropWriteSnippet", "Checked Write"},
      {"ReadMethodPrefix", "Read"},
      {"ShowEmptyParamLists", "True"},
      {"StateFieldPrefix", "M"},
      {"StateFieldVisibility", "scProtected"},
      {"StructPrefix", "R"},
      {"UseGenericInherited", "True"},
      {"WriteMethodPrefix", "Write"},
  };
  return cases;
}

// The snippet type dialog: records the types it was opened for.
class TRecordingTypeEditor : public TKvEditor {
public:
  // The part goes to the base class and is also kept here, because Execute needs it. It is held as
  // a plain pointer and not deleted by this class.
  explicit TRecordingTypeEditor(TEditable* Part) : TKvEditor(Part), FPart(Part) {}
  static uint16_t EditorType() { return etCodeSnippetType; }
  // Stands in for the modal dialog: it notes the name and returns true at once, so a test is never
  // blocked waiting for input. A part that is not a snippet type leaves the list unchanged.
  bool Execute() override {
    if (auto* type = dynamic_cast<TCodeSnippetType*>(FPart)) Opened << type->Name();
    return true;
  }
  // Static because the tests register only the class and never hold an editor instance. It
  // outlives each test, which is why SetUp empties it.
  static inline QStringList Opened;

private:
  TEditable* FPart;
};

class PascalPrefsPage : public ::testing::Test {
protected:
  // Builds the surroundings the page reads from, in dependency order: languages, saved
  // preferences, the editable framework with the recording editor, and last the snippet store with
  // its types. TearDown undoes them after the page is gone.
  void SetUp() override {
    // Other code in the same test program may already have set up the languages. Only a fixture
    // that created them may finalize them, so the flag remembers which case applies.
    if (!PascalLanguage) {
      InitializeSourceLanguages();
      FOwnLanguages = true;
    }
    // Runs before any test changes a preference, so FSaved holds the incoming values. Entry i
    // belongs to row i of the table.
    for (const TPageValueCase& c : PrefsNonDefaultValues())
      FSaved << test::PublishedText(Preferences(lanPascal), c.Name);
    InitializeEditable();
    EditorFactory->RegisterEditor(EditorClassOf<TRecordingTypeEditor>());
    TRecordingTypeEditor::Opened.clear();
    InitializeCodeSnippets();
    TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanPascal);
    TCodeSnippetType* getter = store.DefineSnippetType(PropertyGetterSnippetType());
    getter->AddPredefinedSnippet(QStringLiteral("Read Code"), QStringLiteral("Result := <!FieldName!>;"));
    // The name has to match the table's PropReadSnippet value. A stored name without a snippet
    // falls back to the first combo entry, and the round trip would then lose it.
    getter->AddPredefinedSnippet(QStringLiteral("Cached"), QStringLiteral("Result := GetCached;"));
    TCodeSnippetType* setter = store.DefineSnippetType(PropertySetterSnippetType());
    setter->AddPredefinedSnippet(QStringLiteral("Write Code"), QStringLiteral("<!FieldName!> := Value;"));
    // Matches the table's PropWriteSnippet value, for the same reason as the getter's second
    // snippet.
    setter->AddPredefinedSnippet(QStringLiteral("Checked Write"), QStringLiteral("if Value <> F then F := Value;"));
  }
  // The page goes first, while the snippet stores and the editor registration it was used with
  // still exist.
  void TearDown() override {
    Page.reset();
    FinalizeCodeSnippets();
    EditorFactory->UnregisterEditor(EditorClassOf<TRecordingTypeEditor>());
    FinalizeEditable();
    const auto& cases = PrefsNonDefaultValues();
    // Puts back all the preferences in the table, whatever the test changed, so a test need not
    // clean up after itself.
    for (size_t i = 0; i < cases.size(); ++i)
      SetPropValue(Preferences(lanPascal), QString::fromLatin1(cases[i].Name), FSaved[qsizetype(i)]);
    // Comes after the restore loop, mirroring SetUp, which touches the Pascal preferences only
    // once the languages exist.
    if (FOwnLanguages) FinalizeSourceLanguages();
  }
  void MakePage() {
    // A second call in one test replaces the page: the new one is created before the old one is
    // deleted.
    Page.reset(TBaseFrame::Create<TKyxPascalPrefsForm>());
    Page->Initialize();
    // Takes the preferences over into the page, so a test must set them before calling MakePage.
    // Changes made afterwards do not reach the page until it is loaded again.
    Page->LoadSettings();
  }
  // The message Validate raises; empty when it passes.
  QString ValidationMessage() {
    try {
      // Validate has to return true when it does not raise. A plain false would otherwise look
      // like success, because the returned text is empty in that case too.
      EXPECT_TRUE(Page->Validate());
      return {};
    } catch (const EKvToolsException& E) {
      // Only this exception family is turned into text. Any other exception leaves the helper and
      // fails the test.
      return E.Message();
    }
  }
  std::unique_ptr<TKyxPascalPrefsForm> Page;
  QStringList FSaved;
  // GoogleTest constructs a new fixture object for each test, so this starts out false every time.
  bool FOwnLanguages = false;
};

TEST_F(PascalPrefsPage, PublishesExactlyTheTableInOrderUnderPascal) {
  MakePage();
  // Compares whole lists, so a missing, extra or moved property fails here, and the table stays
  // complete for the round trip.
  EXPECT_EQ(test::PublishedNames(Page->metaObject()), test::CaseNames(PrefsNonDefaultValues()));
  TOptionsFrameClass pageClass = TKyxPascalPrefsForm::Class();
  EXPECT_EQ(pageClass->ClassName(), "TKyxPascalPrefsForm");
  EXPECT_EQ(pageClass->OptionsID(), "PascalPreferences");
  EXPECT_EQ(pageClass->OptionsParent(), "Pascal");
  EXPECT_EQ(pageClass->Description(), "New Entities");
}

TEST_F(PascalPrefsPage, NonDefaultValuesRoundTrip) {
  // Must precede MakePage, which is what loads these values into the page.
  test::SetNonDefaultValues(Preferences(lanPascal), PrefsNonDefaultValues());
  MakePage();
  test::ExpectValues(Page.get(), PrefsNonDefaultValues());
  EXPECT_TRUE(Page->CallConventionCombo()->isEnabled());
  // Back to other values, then the page's values applied.
  for (size_t i = 0; i < PrefsNonDefaultValues().size(); ++i)
    SetPropValue(Preferences(lanPascal), QString::fromLatin1(PrefsNonDefaultValues()[i].Name), FSaved[qsizetype(i)]);
  // The table's prefixes must also be valid together: M, Read, Write, plus_ and minus_ are
  // non-empty and distinct. The assertion stops the test before ApplySettings if they are not.
  ASSERT_EQ(ValidationMessage(), QString());
  Page->ApplySettings();
  // The preferences were set back just before, so the non-default values found here can only have
  // come from the page.
  test::ExpectValues(Preferences(lanPascal), PrefsNonDefaultValues());
}

TEST_F(PascalPrefsPage, TheControlsShowTheirItems) {
  MakePage();
  QComboBox* conventions = Page->CallConventionCombo();
  QStringList items;
  for (int i = 0; i < conventions->count(); ++i) items << conventions->itemText(i);
  EXPECT_EQ(items, QStringList({"default", "register", "pascal", "cdecl", "stdcall", "export", "safecall", "far",
                                "varargs"}));
  QComboBox* getter = Page->ReadSnippetCombo();
  // Four entries: the none entry, Read Code and Cached from SetUp, and the edit entry last. The
  // assertion protects the fixed index 3 used below.
  ASSERT_EQ(getter->count(), 4);
  EXPECT_EQ(getter->itemText(0), "«none»");
  EXPECT_EQ(getter->itemText(3), "«edit snippets...»");
  // Loaded, stored and validated, but not shown.
  EXPECT_FALSE(Page->MulticastGroup()->isVisibleTo(Page.get()));
}

TEST_F(PascalPrefsPage, BindingsOtherThanTheThreeShowAsStatic) {
  MakePage();
  const struct {
    TBindingKind Set;
    TBindingKind Read;
  } cases[] = {{bkStatic, bkStatic}, {bkVirtual, bkVirtual}, {bkDynamic, bkDynamic},
               {bkOverride, bkStatic}, {bkAbstract, bkStatic}, {bkMessage, bkStatic}};
  // The same page is used for all rows, so order matters. The bkDynamic row leaves the page on
  // dynamic, and the bkOverride row after it therefore shows that an unlisted binding really moves
  // the selection back to static.
  for (const auto& c : cases) {
    Page->SetEventDispatchBinding(c.Set);
    EXPECT_EQ(Page->EventDispatchBinding(), c.Read) << int(c.Set);
  }
}

// The checks in their order: the first failure is the message.
TEST_F(PascalPrefsPage, ValidationTable) {
  // An empty Message means the values must pass. In the duplicate rows the two prefixes differ
  // only in case, and the message quotes the first one of the pair: Put and put give (Put).
  const struct {
    const char* Name;
    const char* Value;
    const char* Second = nullptr;  // another property set too
    const char* SecondValue = nullptr;
    const char* Message;
  } cases[] = {
      {"ClassPrefix", "1", nullptr, nullptr, "\"1\" is not a valid member name prefix"},
      {"ClassPrefix", "", nullptr, nullptr, ""},
      {"InterfacePrefix", "I-", nullptr, nullptr, "\"I-\" is not a valid member name prefix"},
      {"StructPrefix", "", nullptr, nullptr, ""},
      {"StateFieldPrefix", "", nullptr, nullptr, "Empty identifier prefix not allowed"},
      {"ReadMethodPrefix", "", nullptr, nullptr, "Empty identifier prefix not allowed"},
      {"StateFieldPrefix", "get", "ReadMethodPrefix", "Get",
       "Property Access member prefixes must have unique values (get)"},
      {"StateFieldPrefix", "set", "WriteMethodPrefix", "Set",
       "Property Access member prefixes must have unique values (set)"},
      {"ReadMethodPrefix", "Put", "WriteMethodPrefix", "put",
       "Property Access member prefixes must have unique values (Put)"},
      // The hidden multicast group is validated too.
      {"MulticastAddPrefix", "", nullptr, nullptr, "Empty identifier prefix not allowed"},
      {"MulticastRemovePrefix", "", nullptr, nullptr, "Empty identifier prefix not allowed"},
      {"MulticastAddPrefix", "On_", "MulticastRemovePrefix", "on_",
       "Property Access member prefixes must have unique values (On_)"},
      {"PropWriteParam", "Val ue", nullptr, nullptr, "\"Val ue\" is not a valid Property write parameter"},
      {"EventDispatchPrefix", "9", nullptr, nullptr, "\"9\" is not a valid member name prefix"},
      {"EventDispatchPrefix", "", nullptr, nullptr, ""},
      // A bad class prefix is reported before a bad state field prefix.
      {"ClassPrefix", "%", "StateFieldPrefix", "", "\"%\" is not a valid member name prefix"},
  };
  // Each row gets a new page loaded from the unchanged preferences, so a bad value from one row
  // cannot cause the message of the next. Nothing is applied in this test.
  for (const auto& c : cases) {
    MakePage();
    // Sets the value by property name, as text. The assertion catches a row whose name or value
    // the page does not accept, which would otherwise be validated with the loaded value.
    ASSERT_TRUE(SetPropValue(Page.get(), QString::fromLatin1(c.Name), QString::fromUtf8(c.Value))) << c.Name;
    if (c.Second) {
      ASSERT_TRUE(SetPropValue(Page.get(), QString::fromLatin1(c.Second), QString::fromUtf8(c.SecondValue)));
    }
    EXPECT_EQ(ValidationMessage(), QString::fromUtf8(c.Message)) << c.Name << "=" << c.Value;
  }
}

TEST_F(PascalPrefsPage, TheWriteParameterIsTrimmed) {
  MakePage();
  Page->WriteParamCombo()->setEditText(QStringLiteral("  Value  "));
  ASSERT_EQ(ValidationMessage(), QString());
  // Validate itself rewrites the edit text, so the trimmed value is visible before anything is
  // applied.
  EXPECT_EQ(Page->WriteParamCombo()->currentText(), "Value");
  Page->ApplySettings();
  EXPECT_EQ(Preferences(lanPascal)->PropWriteParam(), "Value");
}

TEST_F(PascalPrefsPage, TheGetterCombosLastEntryOpensTheSnippetDialog) {
  Preferences(lanPascal)->SetPropReadSnippet(QString());
  Preferences(lanPascal)->SetPropWriteSnippet(QStringLiteral("Write Code"));
  MakePage();
  QComboBox* getter = Page->ReadSnippetCombo();
  EXPECT_EQ(getter->currentIndex(), 0);
  getter->setCurrentIndex(getter->count() - 1);
  // Emitted by hand, because QComboBox sends activated only for a choice by the user and not for
  // setCurrentIndex.
  getter->activated(getter->count() - 1);
  EXPECT_EQ(TRecordingTypeEditor::Opened, QStringList{PropertyGetterSnippetType()});
  // The edit entry is a command and not a value, so the combo must return to the entry shown
  // before, here index 0. The checks below confirm that an empty getter name is stored and the
  // setter's choice is untouched.
  EXPECT_EQ(getter->currentIndex(), 0);
  ASSERT_EQ(ValidationMessage(), QString());
  Page->ApplySettings();
  EXPECT_EQ(Preferences(lanPascal)->PropReadSnippet(), QString());
  EXPECT_EQ(Preferences(lanPascal)->PropWriteSnippet(), "Write Code");

  // A stored name that is no snippet shows the first entry and is stored empty.
  Preferences(lanPascal)->SetPropWriteSnippet(QStringLiteral("Gone"));
  MakePage();
  EXPECT_EQ(Page->WriteSnippetCombo()->currentIndex(), 0);
  Page->ApplySettings();
  EXPECT_EQ(Preferences(lanPascal)->PropWriteSnippet(), QString());
}

TEST_F(PascalPrefsPage, TheMulticastVisibilityFollowsTheRadios) {
  Preferences(lanPascal)->SetMulticastUsesEventVisibility(true);
  MakePage();
  EXPECT_FALSE(Page->MulticastVisibilityCombo()->isEnabled());
  Page->MulticastDefinedVisibilityRadio()->click();
  EXPECT_TRUE(Page->MulticastVisibilityCombo()->isEnabled());
  Page->MulticastEventVisibilityRadio()->click();
  EXPECT_FALSE(Page->MulticastVisibilityCombo()->isEnabled());
  // The event radio is still selected from the click above, so the setter has to switch the radios
  // and enable the combo without any click.
  Page->SetMulticastUsesEventVisibility(false);
  EXPECT_TRUE(Page->MulticastVisibilityCombo()->isEnabled());
}

TEST_F(PascalPrefsPage, InTheOptionsDialog) {
  // The dialog supplies its own page, so MakePage is not called and the fixture's Page stays null.
  test::TShownOptionsDialog shown(TKyxPascalPrefsForm::Class(), QStringLiteral("PascalPreferences"), QSize(1000, 640));
  auto* page = shown.Page<TKyxPascalPrefsForm>();
  ASSERT_NE(page, nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxPascalPrefsForm"));
  page->SetClassPrefix(QStringLiteral("Cls"));
  shown.Close(mrOk);
  // Closing with OK is what carries the page's value into the preferences. TearDown restores the
  // old prefix.
  EXPECT_EQ(Preferences(lanPascal)->ClassPrefix(), "Cls");
}

}  // namespace
}  // namespace kyx
