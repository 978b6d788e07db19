// The "Select link" dialog, offscreen, over a module cache of fixture units: the member of a
// location selected below its class and unit, the filters at first and after Execute, OK on a
// root refused, importing an uncached unit, Enter closing with the file and path, and the
// documentation resolver's entity selection turning dots into "::" and back.
#include "Caches/ModuleCacheTestSupport.h"
#include "Common/JarnexLog.h"
#include "Controls/CodeItemFltr.h"
#include "Controls/KindBtns.h"
#include "Controls/Scopfltr.h"
#include "Editing/GoldenTextRunner.h"
#include "Platform/Rtl/SysUtils.h"
#include "WizardForms/KyxRefFrm.h"
#include "WizardFormsTestSupport.h"
#include "Wizards/DocTools.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace kyx::test {
namespace {

// A cache of named texts that also takes a file from the disk the first time it is asked
// for, as the add-in's cache does.
class TDiskTextCache : public TTextModuleCache {
public:
  // A cached module is answered without touching the disk, so a file changed later is not read
  // again. A file that can't be opened gives nullptr and adds nothing to the cache.
  TModuleInfo* ReferToModuleInfo(const QString& ModuleName) override {
    // The lock spans both the lookup and the adding, so that no other holder of the lock can add
    // the same name in between.
    TModuleCacheLock lock(this);
    if (TModuleInfo* info = GetModuleInfoOnName(ModuleName)) return info;
    QFile file(ModuleName);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return AddText(ModuleName, QString::fromUtf8(file.readAll()));
  }
  using TModuleCache::ReferToModuleInfo;
};

// The unit has one type for each case of the filters: a class with a field, a method and a
// property, a dispinterface and an old-style object. The body of TFoo.Bar in the implementation
// section is there to show that it gets no node of its own.
const QStringList ShapesUnit = {
    "unit Shapes;",         "interface",         "type",           "  TFoo = class",
    "  private",            "    FCount: Integer;", "  public",     "    procedure Bar;",
    "    property Count: Integer read FCount;", "  end;", "  IDisp = dispinterface",
    "    procedure Ping;",  "  end;",            "  TOld = object", "  end;",
    "implementation",       "procedure TFoo.Bar;", "begin",         "end;",
    "end."};

// Only direct children are listed, in tree order and by the text of the first column. The expected
// lists therefore check order as well as content.
QStringList ChildTexts(const QTreeWidgetItem* Node) {
  QStringList texts;
  for (int i = 0; i < Node->childCount(); ++i) texts << Node->child(i)->text(0);
  return texts;
}

// Each test starts with a module cache that holds the parsed Shapes unit and can load further
// files from the disk. SetUp installs the cache class, readies the form's unit and adds the text,
// and TearDown finalizes the form's unit before the caches.
class KvReferenceFormTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    // The class has to be defined before ModuleCache() is first asked for, since the static_cast
    // below relies on the cache being a TDiskTextCache.
    TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> { return std::make_unique<TDiskTextCache>(); });
    InitializeKyxRefFrm();
    ShapesFile = Dir.File(QStringLiteral("Shapes.pas"));
    // The text goes straight into the cache under this path, so the tests on Shapes don't need a
    // file with that content.
    static_cast<TDiskTextCache*>(ModuleCache())->AddParsed(ShapesFile, ShapesUnit.join(u'\n'));
  }
  void TearDown() override {
    FinalizeKyxRefFrm();
    FinalizeModuleCaches();
    // Both switches are set to true, not to values saved in SetUp, so a test run that starts with
    // them off ends with them on.
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    ModuleEditorTest::TearDown();
  }
  static std::unique_ptr<TKvReferenceForm> NewForm() {
    return std::unique_ptr<TKvReferenceForm>(TBaseForm::Create<TKvReferenceForm>());
  }

  TempDir Dir;
  QString ShapesFile;
};

TEST_F(KvReferenceFormTest, TheLocationOfAMemberSelectsItBelowItsClassAndUnit) {
  // The images are declared before the form and so are destroyed after it.
  TPlaceholderKyxImages images;
  auto form = NewForm();
  form->Prepare(lanPascal, ShapesFile, QStringLiteral("TFoo::Bar"));
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Select link"));
  // The check climbs from the selected node: Bar, TFoo, Shapes.pas, then the bold provider root.
  // Each parent is asserted before it is used, because a missing level would be a null pointer.
  QTreeWidgetItem* selected = form->TreeView()->currentItem();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->text(0), QStringLiteral("Bar"));
  ASSERT_NE(selected->parent(), nullptr);
  EXPECT_EQ(selected->parent()->text(0), QStringLiteral("TFoo"));
  QTreeWidgetItem* file = selected->parent()->parent();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->text(0), QStringLiteral("Shapes.pas"));
  QTreeWidgetItem* root = file->parent();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("parsed source modules"));
  EXPECT_TRUE(root->font(0).bold());
  // The path holds only the levels below the file. The file itself is reported separately by
  // SelectedFileName.
  EXPECT_EQ(form->SelectedPath(), QStringLiteral("TFoo::Bar"));
  EXPECT_EQ(form->SelectedKind(), ckMethod);
  EXPECT_EQ(form->SelectedFileName(), ShapesFile);
  // The implementation of Bar stands for nothing of its own: only its declaration is listed.
  EXPECT_EQ(ChildTexts(file), (QStringList{"TFoo"}));
  // FCount is listed after Prepare, whereas the next test, which doesn't call Prepare, finds
  // fields filtered out.
  EXPECT_EQ(ChildTexts(selected->parent()), (QStringList{"FCount", "Bar", "Count"}));
  EXPECT_TRUE(form->AliasLabel()->isHidden());
  EXPECT_TRUE(form->AliasCombo()->isHidden());
  SaveScreenshot(form.get(), QStringLiteral("TKvReferenceForm-member"));
}

TEST_F(KvReferenceFormTest, AtFirstTheFiltersHideFieldsObjectsAndDispatchInterfaces) {
  auto form = NewForm();
  // Prepare is deliberately absent in this test, so the sets seen here are those of a newly
  // created form.
  EXPECT_FALSE(form->ClassifierFilter()->Items().Contains(ckObject));
  EXPECT_FALSE(form->ClassifierFilter()->Items().Contains(ckDispInterface));
  EXPECT_TRUE(form->ClassifierFilter()->Items().Contains(ckClass));
  EXPECT_FALSE(form->MembersFilter()->Items().Contains(ckField));
  EXPECT_TRUE(form->MembersFilter()->Items().Contains(ckMethod));
  // Every shown kind can be switched, types and routines alike.
  for (TCodeItemKind kind : {ckEnum, ckRecord, ckDelegate, ckProcedure, ckField})
    EXPECT_TRUE(form->ClassifierFilter()->EnabledItems().Contains(kind) || form->MembersFilter()->EnabledItems().Contains(kind))
        << int(kind);
  EXPECT_TRUE(form->ClassifierFilter()->Items().Contains(ckEnum));
  EXPECT_TRUE(form->MembersFilter()->Items().Contains(ckProcedure));
  // SelectFile returns the node of the file, which is expanded before the path is looked up below
  // it.
  QTreeWidgetItem* file = form->SelectFile(ShapesFile);
  ASSERT_NE(file, nullptr);
  file->setExpanded(true);
  form->SelectEntityPath(file, QStringLiteral("TFoo::FCount"));
  // No field: the deepest node found is the class.
  EXPECT_EQ(form->SelectedPath(), QStringLiteral("TFoo"));
  // Of the three types in the unit only TFoo is left, as IDisp and TOld are of the two hidden
  // kinds.
  ASSERT_EQ(file->childCount(), 1);
  EXPECT_EQ(ChildTexts(file->child(0)), (QStringList{"Bar", "Count"}));
  // A filter change rebuilds the tree and selects the same node again.
  form->ClassifierFilter()->SetItems(form->ClassifierFilter()->Items() + TCodeItems{ckDispInterface});
  // The current item is fetched anew because the rebuild replaces the nodes, so the earlier file
  // pointer must not be used from here on. The selection is TFoo again, and its parent now lists
  // IDisp too, while TOld stays hidden.
  QTreeWidgetItem* again = form->TreeView()->currentItem();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->parent(), nullptr);
  EXPECT_EQ(ChildTexts(again->parent()), (QStringList{"TFoo", "IDisp"}));
}

TEST_F(KvReferenceFormTest, OKOnAProviderRootKeepsTheDialogOpenWithNoEntitySelected) {
  auto form = NewForm();
  form->Prepare(lanPascal, QString(), QString());
  TCapturedErrors errors;
  bool stillOpen = false;
  RunModal([&] { form->exec(); },
           [&](QWidget*) {
             // A top-level item is a provider root and stands for no entity, which is what makes
             // OK refuse.
             form->TreeView()->setCurrentItem(form->TreeView()->topLevelItem(0));
             form->OKBtn()->click();
             // Visibility is recorded between the click and the reject. The reject is needed
             // because the refused OK leaves exec() running.
             stillOpen = form->isVisible();
             form->reject();
           });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(errors.Take(), QStringList{"No entity selected"});
}

TEST_F(KvReferenceFormTest, ImportingAnUncachedUnitAddsItBelowTheParsedModulesAndSelectsIt) {
  const QString other = Dir.File(QStringLiteral("Other.pas"));
  {
    // The inner block closes the file, so its content is on the disk before the import reads it.
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unit Other;\ninterface\ntype\n  TBaz = class\n  end;\nimplementation\nend.\n");
  }
  auto form = NewForm();
  form->Prepare(lanPascal, ShapesFile, QString());
  // GetModuleInfoOnName looks only in the cache, unlike ReferToModuleInfo, which falls back to the
  // disk. The check thus proves that the unit is uncached without loading it.
  ASSERT_EQ(ModuleCache()->GetModuleInfoOnName(other), nullptr);
  form->ImportFile(other);
  QTreeWidgetItem* node = form->TreeView()->currentItem();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->text(0), QStringLiteral("Other.pas"));
  ASSERT_NE(node->parent(), nullptr);
  EXPECT_EQ(node->parent()->text(0), QStringLiteral("parsed source modules"));
  // The imported unit is added after the existing one, and Shapes.pas keeps its place.
  EXPECT_EQ(ChildTexts(node->parent()), (QStringList{"Shapes.pas", "Other.pas"}));
  EXPECT_EQ(form->SelectedKind(), ckModule);
  EXPECT_EQ(form->SelectedFileName(), other);
  EXPECT_NE(ModuleCache()->GetModuleInfoOnName(other), nullptr);
  node->setExpanded(true);
  EXPECT_EQ(ChildTexts(node), QStringList{"TBaz"});
}

TEST_F(KvReferenceFormTest, TheOpenDialogOffersTheLanguagesSourceFilesAndRemembersTheFilter) {
  // The filter text is a chain of label and pattern pairs parted by "|", with the language's own
  // files first and all files last.
  const QString filter = TKvReferenceForm::OpenDialogFilter(lanPascal);
  EXPECT_TRUE(filter.startsWith(QStringLiteral("Pascal source files|*.pas"))) << filter.toStdString();
  EXPECT_TRUE(filter.endsWith(QStringLiteral("|All Files|*.*"))) << filter.toStdString();
  auto form = NewForm();
  // The index is static, so it outlives a single form, and it counts from 0: 1 picks the second of
  // the two filters. PrepareOpenDialog also turns "All Files|*.*" into Qt's form "All Files
  // (*.*)".
  TKvReferenceForm::SetLastFilterIndex(1);
  QFileDialog dialog;
  form->PrepareOpenDialog(dialog);
  EXPECT_EQ(dialog.nameFilters().size(), 2);
  EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("All Files (*.*)"));
}

TEST_F(KvReferenceFormTest, EnterInTheTreeClosesWithTheFileAndThePath) {
  // Both strings go in as the starting selection and come back as the result. The path is given in
  // the wrong case on purpose: "tfoo::COUNT" must still find the property and return in the
  // spelling of the unit, "TFoo::Count".
  QString fileName = ShapesFile;
  QString path = QStringLiteral("tfoo::COUNT");
  bool ok = false;
  RunModal([&] { ok = TKvReferenceForm::Execute(lanPascal, fileName, path); },
           [&](QWidget* Dialog) {
             auto* form = dynamic_cast<TKvReferenceForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             QTest::keyClick(form->TreeView(), Qt::Key_Return);
           });
  EXPECT_TRUE(ok);
  EXPECT_EQ(fileName, ShapesFile);
  EXPECT_EQ(path, QStringLiteral("TFoo::Count"));
}

TEST_F(KvReferenceFormTest, TheResolversEntitySelectionTurnsDotsIntoPathsAndBack) {
  TDocMacroResolver resolver;
  // The handler stands in for the documentation context. Its three answers make up the starting
  // location, the file plus "TFoo::Bar", and any other macro name is reported as unresolved by
  // returning false.
  resolver.SetOnResolveMacro([this](const QString& Name, QString& Value) {
    if (SameText(Name, u"modulename")) Value = ShapesFile;
    else if (SameText(Name, u"classname")) Value = QStringLiteral("TFoo");
    else if (SameText(Name, u"membername")) Value = QStringLiteral("Bar");
    else return false;
    return true;
  });
  QString chosen;
  RunModal([&] { chosen = SelectDocEntity(resolver); },
           [&](QWidget* Dialog) {
             auto* form = dynamic_cast<TKvReferenceForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->SelectedPath(), QStringLiteral("TFoo::Bar"));
             // Space accepts the selected node just as Return does in the test above. The dialog
             // works with "TFoo::Bar", and the caller receives "TFoo.Bar".
             QTest::keyClick(form->TreeView(), Qt::Key_Space);
           });
  EXPECT_EQ(chosen, QStringLiteral("TFoo.Bar"));
  // A cancel cancels the template.
  bool aborted = false;
  RunModal(
      [&] {
        // A rejected dialog raises EAbort instead of returning an empty string. It is caught
        // inside the callback, so it doesn't pass through RunModal.
        try {
          SelectDocEntity(resolver);
        } catch (const EAbort&) {
          aborted = true;
        }
      },
      [&](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->reject(); });
  EXPECT_TRUE(aborted);
}

}  // namespace
}  // namespace kyx::test
