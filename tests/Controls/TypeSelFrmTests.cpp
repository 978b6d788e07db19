// The type name edit: completion in store order over the known type names, the sorted drop-down
// without duplicates, locating a text, the wizard button, the data type of the text, the type
// name history and the rebuild of the list after BeforeShowing.
#include "Controls/TypeSelFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Engine/CodeItemModels.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// The classes and delegates the module caches would know.
class TKnownTypes : public TCodeItemModel {
public:
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind) override {
    if (Kinds.Contains(ckClass))
      for (const QString& name : Classes) Strings.Add(name);
  }
  void LoadDelegates(TStrings& Strings, TSourceLanguageKind) override { Strings.Add(QStringLiteral("TNotifyEvent")); }
  QStringList Classes{QStringLiteral("TStream"), QStringLiteral("TStringBuilder")};
};

QStringList Lines(const TStrings& S) {
  QStringList out;
  for (int i = 0; i < S.Count(); ++i) out << S.Get(i);
  return out;
}

// Store order: presets Integer, string, TStrings; history TStringList, string; classes TStream,
// TStringBuilder; the delegate TNotifyEvent. A shown dialog holds the edit, focused.
class TypeNameEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    InitializeTypePresets();
    auto model = std::make_unique<TKnownTypes>();
    Known = model.get();
    SetCodeItemModel(std::move(model));
    TypePresetStore->GetPresets(lanPascal).SetCommaText(u"Integer,string,TStrings");
    TypeNameHistory(lanPascal).Clear();
    TypeNameHistory(lanPascal).Add(QStringLiteral("TStringList"));
    TypeNameHistory(lanPascal).Add(QStringLiteral("string"));
    Dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(Dialog.get());
    Edit = new TTypeNameEdit(Dialog.get());
    Edit->BeforeShowing();
    layout->addWidget(Edit);
    Dialog->resize(240, 60);
    Dialog->show();
    Dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    Edit->setFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    Dialog.reset();
    QApplication::processEvents();
    TypeNameHistory(lanPascal).Clear();
    FinalizeTypePresets();
    FreeCodeItemModel();
    FinalizeSourceLanguages();
    FreePreferences();
  }
  void Type(const QString& Keys) {
    for (const QChar c : Keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QApplication::processEvents();
  }
  TTypeSearchForm* Form() const { return static_cast<TTypeSearchForm*>(Edit->SearchForm()); }

  TJarnexImagesDM Images;
  TKnownTypes* Known = nullptr;
  std::unique_ptr<QDialog> Dialog;
  TTypeNameEdit* Edit = nullptr;
};

struct TTypingCase {
  const char* Typed;
  const char* Completed;  // the edit's text afterwards
  QStringList Listed;     // the drop-down's rows
};

TEST_F(TypeNameEditTest, TypingCompletesInStoreOrderWhileTheDropDownListsSorted) {
  const TTypingCase cases[] = {
      // The preset TStrings comes before the classes in the store, though TStream sorts first.
      {"TStr", "TStrings", {"TStream", "TStringBuilder", "TStringList", "TStrings"}},
      // A preset that is in the history too is listed once, in the preset's spelling.
      {"str", "string", {"string"}},
      {"TN", "TNotifyEvent", {"TNotifyEvent"}},
      // Typed letters stay as typed; the completion adds the rest of the name.
      {"tstringl", "tstringlist", {"TStringList"}},
      {"TStringB", "TStringBuilder", {"TStringBuilder"}},
      {"q", "q", {}},
  };
  for (const TTypingCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    Edit->clear();
    Type(QString::fromLatin1(c.Typed));
    EXPECT_EQ(Edit->text(), QString::fromLatin1(c.Completed));
    ASSERT_TRUE(Edit->DroppedDown());
    EXPECT_EQ(Lines(Form()->Buffer()), c.Listed);
    EXPECT_EQ(Form()->ListView()->Items().Count(), int(c.Listed.size()));
    if (!c.Listed.isEmpty()) {
      EXPECT_EQ(Form()->ListView()->Items().Item(0)->Caption(), c.Listed.first());
    }
    Edit->CloseUp();
  }
}

// A name valid where the edited item stands (the generic type parameter T of its class) is
// kept as typed, not completed to a known type; a longer text completes as before.
TEST_F(TypeNameEditTest, ATypedLocalTypeNameIsKeptAsTyped) {
  Type(QStringLiteral("T"));
  ASSERT_NE(Edit->text(), QStringLiteral("T")) << "T completes to a known type without local names";
  Edit->CloseUp();
  Edit->SetLocalTypeNames({QStringLiteral("T"), QStringLiteral("TKey")});
  Edit->clear();
  Type(QStringLiteral("T"));
  EXPECT_EQ(Edit->text(), QStringLiteral("T"));
  // Enter takes the text as it is.
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_EQ(Edit->text(), QStringLiteral("T"));
  Edit->CloseUp();
  Edit->clear();
  Type(QStringLiteral("TStr"));
  EXPECT_EQ(Edit->text(), QStringLiteral("TStrings"));
  Edit->CloseUp();
}

TEST_F(TypeNameEditTest, AnEmptySearchTextListsEveryNameOnceSorted) {
  Edit->DropDown(false);
  ASSERT_TRUE(Edit->DroppedDown());
  EXPECT_EQ(Lines(Form()->Buffer()), (QStringList{"Integer", "string", "TNotifyEvent", "TStream", "TStringBuilder",
                                                  "TStringList", "TStrings"}));
  SaveScreenshot(Form(), QStringLiteral("TTypeSearchForm-matches"));
  SaveScreenshot(Dialog.get(), QStringLiteral("TTypeNameEdit-dropped-down"));
}

TEST_F(TypeNameEditTest, LocateTextSelectsTheRowOfTheTextOrTheOneBeforeItsPlace) {
  Edit->DropDown(false);
  ASSERT_EQ(Form()->Buffer().Count(), 7);
  struct TLocateCase {
    const char* Text;
    int Row;
  };
  const TLocateCase cases[] = {
      {"Aardvark", 0},  // before the first entry
      {"Zulu", 6},      // after the last entry
      {"TStream", 3},   // an entry
      {"tstream", 3},   // letter case does not matter in Pascal
      {"TStreamer", 3}, // between TStream and TStringBuilder
  };
  for (const TLocateCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Form()->LocateText(QString::fromLatin1(c.Text));
    EXPECT_EQ(Form()->ListView()->ItemIndex(), c.Row);
  }
}

TEST_F(TypeNameEditTest, ARowOutsideTheMatchesReadsOutOfSync) {
  Edit->DropDown(false);
  const int count = Form()->Buffer().Count();
  Form()->ListView()->Items().SetCount(count + 1);
  EXPECT_EQ(Form()->ListView()->Items().Item(count)->Caption(), QStringLiteral("Matches out of sync"));
  EXPECT_EQ(Form()->ListView()->Items().Item(0)->Caption(), QStringLiteral("Integer"));
}

TEST_F(TypeNameEditTest, TheWizardButtonFillsInTheSuggestionThenFiresOnWizardClick) {
  int clicks = 0;
  QString textAtClick;
  Edit->OnWizardClick = [&](TObject*) {
    ++clicks;
    textAtClick = Edit->text();
  };
  // Without a handler: the default ancestor of the language's classes.
  Edit->InvokeWizard();
  EXPECT_EQ(Edit->text(), QStringLiteral("TObject"));
  EXPECT_EQ(textAtClick, QStringLiteral("TObject"));
  Edit->OnGetUserTypeName = [](QString& TypeName) { TypeName = QStringLiteral("TCustomer"); };
  Edit->InvokeWizard();
  EXPECT_EQ(Edit->text(), QStringLiteral("TCustomer"));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Edit->WizardBtn().Hint(),
            QStringLiteral("@type name wizard|Suggests type based on entity name,\\N\\Ltype history and Hungarian prefix."));
}

TEST_F(TypeNameEditTest, TheTextReadsAsTheLanguagesDataType) {
  EXPECT_EQ(Edit->placeholderText(), QStringLiteral("void"));
  EXPECT_EQ(Edit->DataType(), dtVoid);
  struct TDataCase {
    const char* Text;
    TDataType Type;
  };
  for (const TDataCase& c : {TDataCase{"Integer", dtInteger}, TDataCase{"STRING", dtString}, TDataCase{"TStrings", dtUser}}) {
    Edit->SetTypeName(QString::fromLatin1(c.Text));
    EXPECT_EQ(Edit->DataType(), c.Type) << c.Text;
  }
  Edit->SetDataType(dtBoolean);
  EXPECT_EQ(Edit->TypeName(), QStringLiteral("Boolean"));
}

TEST_F(TypeNameEditTest, AddTypeToHistoryPutsTheTextFirstAndKeeps128Names) {
  for (int i = 0; i < 130; ++i) {
    Edit->SetTypeName(QStringLiteral("TType%1").arg(i));
    Edit->AddTypeToHistory();
  }
  Edit->SetTypeName(QStringLiteral("TType5"));
  Edit->AddTypeToHistory();
  const TStrings& history = TypeNameHistory(lanPascal);
  EXPECT_EQ(history.Count(), 128);
  EXPECT_EQ(history.Get(0), QStringLiteral("TType5"));
  EXPECT_EQ(history.Get(1), QStringLiteral("TType129"));
  EXPECT_EQ(Lines(history).count(QStringLiteral("TType5")), 1) << "once";
}

TEST_F(TypeNameEditTest, BeforeShowingRebuildsTheListAndTheDropDownFollows) {
  Edit->DropDown(false);
  ASSERT_EQ(Form()->Buffer().IndexOf(QStringLiteral("TStrand")), -1);
  Edit->CloseUp();
  Known->Classes << QStringLiteral("TStrand");
  Edit->setText(QString());
  Type("TStra");
  EXPECT_EQ(Edit->text(), QStringLiteral("TStra")) << "the list was not rebuilt yet";
  Edit->CloseUp();
  Edit->BeforeShowing();
  Edit->setText(QString());
  Type("TStra");
  EXPECT_EQ(Edit->text(), QStringLiteral("TStrand"));
  EXPECT_EQ(Lines(Form()->Buffer()), QStringList{"TStrand"});
  EXPECT_TRUE(Edit->Types().IndexOf(QStringLiteral("TStrand")) >= 0);
}

TEST(TypeSearchForm, IsExemptFromTheFormDesignChecksWhileStarted) {
  InitializeTypeSelFrm();
  EXPECT_TRUE(TFormEx::HasUncheckedFormClass(&TTypeSearchForm::staticMetaObject));
  FinalizeTypeSelFrm();
  EXPECT_FALSE(TFormEx::HasUncheckedFormClass(&TTypeSearchForm::staticMetaObject));
}

TEST(TypeNameEditWithoutStores, OffersNothingAndDoesNotFail) {
  TTypeNameEdit edit;
  QString full;
  EXPECT_FALSE(edit.LookupItem(QStringLiteral("T"), full));
  EXPECT_TRUE(full.isEmpty());
  EXPECT_EQ(edit.Types().Count(), 0);
  edit.BeforeShowing();
}

}  // namespace
}  // namespace kyx::test
