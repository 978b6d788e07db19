// The indexer dialog over a temporary templates folder: the placeholder entries and their
// refusal, the getter and setter controls and the target combos following the template, the
// name and parameter checks, the other refusals, what OK writes into the item, the
// documentation macros and the title, the screenshots, and Add Indexer through the real
// dialog (the written template case and Cancel).
#include "IDEExplorer/Editors/Kyx.IndexerEditor.Form.h"

#include "Controls/TypeSelFrm.h"
#include "Editing/EditingHooks.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EventInfos.h"
#include "Editing/KyxCreationalWizards.h"
#include "EntityDialogTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/Indexers.h"
#include "Engine/MemberItems.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/Editors/Kyx.IndexerEditor.Frame.h"
#include "Platform/Rtl/SysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>

namespace kyx::test {
namespace {

// The template of the written case: the getter's whole body and a constructor line.
constexpr char KListTemplate[] =
    "//Kv#:description=List of integers\n"
    "//Kv#:getter=begin\\N  Result := FList[<!PropIndexCallParams!>];\\Nend;\n"
    "//Kv#:ctor=FList := TList<<!PropertyType!>>.Create;   \n"
    "unit IntList;\n";

class IndexerEditorTest : public EntityDialogTest {
protected:
  void SetUp() override {
    EntityDialogTest::SetUp();
    Folder = TIndexerStore::IndexersDirectory();
    ASSERT_FALSE(Folder.isEmpty());
    QDir(Folder).removeRecursively();
  }
  void TearDown() override {
    QDir(Folder).removeRecursively();
    EntityDialogTest::TearDown();
  }

  void WriteTemplate(const QString& Name, const QByteArray& Text) {
    QDir().mkpath(Folder);
    QFile file(Folder + u'/' + Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
  }
  // Three templates: a getter only with constructor code, both accessors, nothing but
  // destructor code.
  void WriteTemplates() {
    WriteTemplate(QStringLiteral("a.pas"), KListTemplate);
    WriteTemplate(QStringLiteral("b.pas"),
                  "//Kv#:description=Both\n//Kv#:getter=Result := 1;\n//Kv#:setter=FX := Value;\n"
                  "//Kv#:dtor=FreeAndNil(FList);\nunit b;\n");
    WriteTemplate(QStringLiteral("c.pas"), "//Kv#:description=No accessors\n//Kv#:ctor=X := 1;\nunit c;\n");
  }

  void LinkWidgets() {
    LinkText({"unit Widgets;", "interface", "type", "  TWidget = class", "  private", "    FList: TObject;",
              "  public", "    constructor Create;", "  end;", "implementation", "constructor TWidget.Create;", "begin",
              "end;", "end."},
             QStringLiteral("Widgets.pas"));
    Widget = ClassNamed(QStringLiteral("TWidget"));
    ASSERT_NE(Widget, nullptr);
  }

  // An indexer item as Add Indexer makes it.
  std::unique_ptr<TIndexerTemplateInfo> NewIndexer() {
    auto item = std::make_unique<TIndexerTemplateInfo>(nullptr);
    item->SetName(QStringLiteral("Items"));
    item->SetParentRef(Widget);
    auto* links = static_cast<TPascalPropertyEditLinks*>(item->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
    item->SetDataName(QStringLiteral("Integer"));
    item->SetVisibility(scPublic);
    item->SetDirective(prArray, true);
    item->SetDirective(prDefaultArray, true);
    item->SetArrayStr(QStringLiteral("Index: Integer"));
    links->SetReadAccess(rwMethod);
    links->SetWriteAccess(rwMethod);
    links->SetReadVisibility(scPrivate);
    links->SetWriteVisibility(scProtected);
    links->SetWriteBinding(bkVirtual);
    item->Template()->SetUnassigned(true);
    return item;
  }

  bool Edit(TIndexerTemplateInfo& Item, const std::function<void(TIndexerEditorForm*, TIndexerEditorFrame*)>& Drive,
            const QString& Screenshot = {}) {
    bool result = false;
    EXPECT_TRUE(RunDialog<TIndexerEditorForm>(
        [&] {
          TIndexerEditor editor(&Item);
          result = editor.Execute();
        },
        [&](TIndexerEditorForm* Form) { Drive(Form, Form->Frame()); }, Screenshot));
    return result;
  }

  static QStringList Entries(const QComboBox* Combo) {
    QStringList entries;
    for (int i = 0; i < Combo->count(); ++i) entries << Combo->itemText(i);
    return entries;
  }
  static void Choose(TIndexerEditorFrame* Frame, const QString& Description) {
    const int index = Frame->ImplementationCombo()->findText(Description);
    ASSERT_GE(index, 0) << Description.toStdString();
    Frame->ImplementationCombo()->setCurrentIndex(index);
    Frame->ImplementationComboChange();
  }

  QString Folder;
  TClassItem* Widget = nullptr;
};

TEST_F(IndexerEditorTest, WithoutTemplatesOnlyThePlaceholderIsOfferedAndOkIsRefused) {
  LinkWidgets();
  auto item = NewIndexer();
  EXPECT_FALSE(Edit(*item, [this](TIndexerEditorForm* Form, TIndexerEditorFrame* Frame) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Add TWidget indexer property"));
    EXPECT_EQ(Form->TabCaption(0), QStringLiteral("Indexer"));
    EXPECT_EQ(Entries(Frame->ImplementationCombo()), QStringList{QStringLiteral("\u00abno indexer implementations found\u00bb")});
    EXPECT_TRUE(Frame->ImplementationCombo()->toolTip().endsWith(QStringLiteral("\n") + Folder));
    EXPECT_FALSE(Frame->GetterBox()->isChecked());
    EXPECT_FALSE(Frame->SetterBox()->isChecked());
    SaveScreenshot(Form, QStringLiteral("TIndexerEditorForm-none"));
    PressOk(Form);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("No indexer implementation selected.")});
    Form->CancelBtn()->click();
  }));
  EXPECT_TRUE(item->Template()->Unassigned());
}

TEST_F(IndexerEditorTest, TheControlsFollowTheTemplate) {
  WriteTemplates();
  LinkWidgets();
  auto item = NewIndexer();
  EXPECT_FALSE(Edit(*item, [this](TIndexerEditorForm* Form, TIndexerEditorFrame* Frame) {
    EXPECT_EQ(Entries(Frame->ImplementationCombo()),
              (QStringList{QStringLiteral("\u00abdo not apply indexer implementation\u00bb"), "List of integers", "Both",
                           "No accessors"}));
    EXPECT_EQ(Frame->ImplementationCombo()->currentIndex(), 0);
    PressOk(Form);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("No indexer implementation selected.")}) << "the placeholder";
    ASSERT_GE(Frame->ConstructorCombo()->count(), 2);
    EXPECT_EQ(Frame->ConstructorCombo()->currentIndex(), 0);

    struct TCase {
      const char* Template;
      bool Getter, Setter, Ctor, Dtor;
    };
    const TCase cases[] = {{"List of integers", true, false, true, false},
                           {"Both", true, true, false, true},
                           {"No accessors", false, false, true, false}};
    for (const TCase& tc : cases) {
      SCOPED_TRACE(tc.Template);
      Frame->ConstructorCombo()->setCurrentIndex(0);
      Frame->DestructorCombo()->setCurrentIndex(0);
      Choose(Frame, QString::fromLatin1(tc.Template));
      EXPECT_EQ(Frame->GetterBox()->isChecked(), tc.Getter);
      EXPECT_EQ(Frame->SetterBox()->isChecked(), tc.Setter);
      EXPECT_FALSE(Frame->GetterBox()->isEnabled());
      EXPECT_FALSE(Frame->SetterBox()->isEnabled());
      EXPECT_EQ(Frame->ReadBindingCombo()->isEnabled(), tc.Getter);
      EXPECT_EQ(Frame->ReadVisibilityCombo()->isEnabled(), tc.Getter);
      EXPECT_EQ(Frame->WriteBindingCombo()->isEnabled(), tc.Setter);
      EXPECT_EQ(Frame->WriteVisibilityCombo()->isEnabled(), tc.Setter);
      EXPECT_EQ(Frame->ConstructorCombo()->isEnabled(), tc.Ctor);
      EXPECT_EQ(Frame->ConstructorCombo()->currentIndex(), tc.Ctor ? 1 : 0) << "the first real entry";
      EXPECT_EQ(Frame->DestructorCombo()->isEnabled(), tc.Dtor);
      EXPECT_EQ(Frame->DestructorCombo()->currentIndex(), tc.Dtor ? 1 : 0);
    }
    // The links' bindings and visibilities were loaded.
    EXPECT_EQ(Frame->WriteBinding(), bkVirtual);
    EXPECT_EQ(Frame->ReadBinding(), bkStatic);
    Choose(Frame, QStringLiteral("List of integers"));
    QApplication::processEvents();
    SaveScreenshot(Form, QStringLiteral("TIndexerEditorForm-template"));
    Form->CancelBtn()->click();
  }));
}

TEST_F(IndexerEditorTest, RefusalsKeepTheDialogOpen) {
  WriteTemplates();
  LinkWidgets();
  struct TCase {
    const char* Template;
    const char* Params;
    const char* Type;
    TVisibility Visibility;
    const char* Error;
  };
  const TCase cases[] = {
      {"List of integers", "", "Integer", scPublic, "Indexer requires array parameters."},
      {"List of integers", " \t ", "Integer", scPublic, "Indexer requires array parameters."},
      {"No accessors", "Index: Integer", "Integer", scPublic, "Indexer property without accessors is not supported."},
      {"List of integers", "Index: Integer", "", scPublic, "Void properties are not allowed"},
      {"List of integers", "Index: Integer", "Real48", scPublished, "Publishing  of type Real48 is not allowed"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(std::string(tc.Params) + "/" + tc.Type);
    auto item = NewIndexer();
    item->SetVisibility(tc.Visibility);
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(*item, [&](TIndexerEditorForm* Form, TIndexerEditorFrame* Frame) {
      Choose(Frame, QString::fromLatin1(tc.Template));
      Frame->ArrayEdit()->setEditText(QString::fromLatin1(tc.Params));
      Frame->TypeSelector()->SetTypeName(QString::fromLatin1(tc.Type));
      PressOk(Form);
      Form->CancelBtn()->click();
      QApplication::processEvents();
    }));
    const QStringList errors = Errors().mid(before);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    if (tc.Error) {
      EXPECT_EQ(errors[0], QString::fromLatin1(tc.Error));
    }
    EXPECT_TRUE(item->Template()->Unassigned()) << "nothing written";
  }
}

TEST_F(IndexerEditorTest, ThePublishingCheckSeesThePublishedVisibility) {
  WriteTemplates();
  LinkWidgets();
  auto item = NewIndexer();
  item->SetVisibility(scPublished);
  EXPECT_FALSE(Edit(*item, [this](TIndexerEditorForm* Form, TIndexerEditorFrame* Frame) {
    ASSERT_EQ(Frame->Visibility(), scPublished);
    Choose(Frame, QStringLiteral("List of integers"));
    Frame->TypeSelector()->SetTypeName(QStringLiteral("Real48"));
    PressOk(Form);
    EXPECT_TRUE(Form->isVisible());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("Real48"))) << Errors()[0].toStdString();
    Form->CancelBtn()->click();
  }));
}

TEST_F(IndexerEditorTest, NameAndParametersAreCleanedAndTheResultWritten) {
  WriteTemplates();
  LinkWidgets();
  auto item = NewIndexer();
  // The final ";" is offered for removal: Yes takes it away.
  Answerer().Answer(QStringLiteral("Remove illegal final"), mrYes);
  EXPECT_TRUE(Edit(*item, [](TIndexerEditorForm* Form, TIndexerEditorFrame* Frame) {
    Frame->NameEdit()->setText(QStringLiteral(" It\tems Of "));
    Frame->ArrayEdit()->setEditText(QStringLiteral("  AIndex: Integer; "));
    Choose(Frame, QStringLiteral("List of integers"));
    PressOk(Form);
    EXPECT_EQ(Frame->PropName(), QStringLiteral("ItemsOf"));
  }));
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'|').toStdString();
  EXPECT_EQ(item->Name(), QStringLiteral("ItemsOf"));
  EXPECT_EQ(item->ArrayStr(), QStringLiteral("AIndex: Integer"));
  EXPECT_TRUE(item->Directive(prArray));
  EXPECT_TRUE(item->Directive(prDefaultArray));
  EXPECT_EQ(item->ReadSpec(), QStringLiteral("GetItemsOf"));
  EXPECT_EQ(item->WriteSpec(), QString()) << "the template has no setter";
  const TIndexerImplementation* chosen = item->Template();
  EXPECT_FALSE(chosen->Unassigned());
  EXPECT_EQ(chosen->Description(), QStringLiteral("List of integers"));
  EXPECT_EQ(chosen->FileName(), Folder + QStringLiteral("/a.pas"));
  auto* links = dynamic_cast<TPascalPropertyEditLinks*>(item->CurrentLinks());
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->ReadAccess(), rwMethod);
  EXPECT_EQ(links->WriteAccess(), rwNone);
  EXPECT_FALSE(links->HasStateField());
  EXPECT_TRUE(links->ConstWriteParam());
  EXPECT_EQ(links->WriteParam(), QStringLiteral("Value"));
  const TCreationalWizardData* wizard = item->WizardData();
  ASSERT_EQ(wizard->Count(), 1);
  ASSERT_NE(wizard->TargetConstructor(), nullptr);
  EXPECT_EQ(wizard->TargetConstructor()->Name(), QStringLiteral("Create"));
  EXPECT_EQ(wizard->TargetDestructor(), nullptr);
  // The module editor expands the macros and trims the code.
  EXPECT_EQ(wizard->Members(0)->ConstructorCode(), QStringLiteral("FList := TList<<!PropertyType!>>.Create;   "));
  EXPECT_EQ(wizard->Members(0)->ParamName(), QString());
}

TEST_F(IndexerEditorTest, DecliningTheRemovalOfTheFinalSemicolonKeepsTheDialogOpen) {
  WriteTemplates();
  LinkWidgets();
  auto item = NewIndexer();
  Answerer().Answer(QStringLiteral("Remove illegal final"), mrNo);
  EXPECT_FALSE(Edit(*item, [](TIndexerEditorForm* Form, TIndexerEditorFrame* Frame) {
    Frame->ArrayEdit()->setEditText(QStringLiteral("Index: Integer;"));
    Choose(Frame, QStringLiteral("List of integers"));
    PressOk(Form);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Frame->ArrayStr(), QStringLiteral("Index: Integer;"));
    Form->CancelBtn()->click();
  }));
  EXPECT_TRUE(Errors().isEmpty()) << "a declined question refuses silently";
  EXPECT_TRUE(item->Template()->Unassigned());
}

TEST_F(IndexerEditorTest, TheDocumentationMacros) {
  WriteTemplates();
  LinkWidgets();
  auto item = NewIndexer();
  EXPECT_FALSE(Edit(*item, [&item](TIndexerEditorForm* Form, TIndexerEditorFrame* Frame) {
    Frame->ArrayEdit()->setEditText(QStringLiteral("  Index: Integer  "));
    struct TCase {
      const char* Macro;
      QString Value;
    };
    const TCase cases[] = {{"ClassName", "TWidget"},     {"membername", "Items"}, {"PARAMETERS", "Index: Integer"},
                           {"typename", "Integer"},     {"visibility", "public"},
                           {"modulename", item->ModuleFileName()}};
    for (const TCase& tc : cases) {
      SCOPED_TRACE(tc.Macro);
      QString value = QStringLiteral("?");
      EXPECT_TRUE(Frame->ResolveDocMacro(QString::fromLatin1(tc.Macro), value));
      EXPECT_EQ(value, tc.Value);
    }
    QString value;
    EXPECT_FALSE(Frame->ResolveDocMacro(QStringLiteral("author"), value));
    Form->CancelBtn()->click();
  }));
}

TEST_F(IndexerEditorTest, EveryRunHasItsOwnDialog) {
  LinkWidgets();
  QPointer<QWidget> first;
  for (int run = 0; run < 2; ++run) {
    auto item = NewIndexer();
    Edit(*item, [&](TIndexerEditorForm* Form, TIndexerEditorFrame*) {
      if (run == 0) first = Form;
      Form->CancelBtn()->click();
    });
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull()) << "the dialog is freed after its run";
  }
  EXPECT_EQ(EditorFormRegistry().Count(), 0) << "no cached form";
}

TEST_F(IndexerEditorTest, AddIndexerThroughTheRealDialogWritesTheTemplate) {
  WriteTemplate(QStringLiteral("IntList.pas"), KListTemplate);
  QString importedFile;
  TGoldenCase golden;
  // The template has no setter: the property gets none (the scripted case keeps the item's
  // default setter).
  golden.Name = QStringLiteral("dialog");
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  golden.Script = [&](TScriptedAnswerer&) {
    EditingHooks().PrepareTemplateImportEx = [&](const QString& FileName, const TStrings&, TStrings& Lines) {
      importedFile = FileName;
      for (const char* line : {"unit _Kv_Copy_Buffer_;", "", "interface", "", "type", "  TTemplate = class",
                               "  private", "    FList: TList<Integer>;", "  end;", "", "implementation", "", "end."})
        Lines.Add(QString::fromLatin1(line));
    };
  };
  golden.RealEditor = EditorClassOf<TIndexerEditor>();
  golden.RunCommand = [this](const std::function<void()>& Command) {
    EXPECT_TRUE(RunDialog<TIndexerEditorForm>(Command, [](TIndexerEditorForm* Form) {
      TIndexerEditorFrame* frame = Form->Frame();
      EXPECT_EQ(Form->windowTitle(), QStringLiteral("Add TFoo indexer property"));
      Choose(frame, QStringLiteral("List of integers"));
      PressOk(Form);
    }));
  };
  golden.Command = [](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("procedure Gamma;"));
    Jarnex(L).AddIndexerAtCurLine();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("properties/class_sections.pas"), golden));
  EXPECT_EQ(importedFile, Folder + QStringLiteral("/IntList.pas"));
}

// A template whose unit declares no members adds nothing: the indexer, its accessors and the
// constructor code are written and no refusal follows the half-made edit.
TEST_F(IndexerEditorTest, ATemplateWithoutMembersAddsNothingAndRefusesNothing) {
  WriteTemplate(QStringLiteral("IntList.pas"), KListTemplate);
  TGoldenCase golden;
  golden.Name = QStringLiteral("dialog_nomembers");
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  golden.Script = [&](TScriptedAnswerer&) {
    EditingHooks().PrepareTemplateImportEx = [&](const QString&, const TStrings&, TStrings& Lines) {
      for (const char* line : {"unit _Kv_Copy_Buffer_;", "", "interface", "", "type", "  TTemplate = class", "  end;",
                               "", "implementation", "", "end."})
        Lines.Add(QString::fromLatin1(line));
    };
  };
  golden.RealEditor = EditorClassOf<TIndexerEditor>();
  golden.RunCommand = [this](const std::function<void()>& Command) {
    EXPECT_TRUE(RunDialog<TIndexerEditorForm>(Command, [](TIndexerEditorForm* Form) {
      Choose(Form->Frame(), QStringLiteral("List of integers"));
      PressOk(Form);
    }));
  };
  golden.Command = [](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("procedure Gamma;"));
    Jarnex(L).AddIndexerAtCurLine();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("properties/class_sections.pas"), golden));
}

TEST_F(IndexerEditorTest, CancelInTheRealDialogWritesNothing) {
  WriteTemplates();
  Link(QStringLiteral("properties/class_sections.pas"));
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  int index = 0;
  TKvEditorClass scripted = EditorFactory->GetEditor(etIndexerTemplateInfo, index);
  EditorFactory->UnregisterEditor(scripted);
  EditorFactory->RegisterEditor(EditorClassOf<TIndexerEditor>());
  EXPECT_TRUE(RunDialog<TIndexerEditorForm>(
      [this] {
        PutCursor(*CurrentLink(), QStringLiteral("procedure Gamma;"));
        Jarnex().AddIndexerAtCurLine();
      },
      [](TIndexerEditorForm* Form) {
        Choose(Form->Frame(), QStringLiteral("Both"));
        Form->CancelBtn()->click();
      }));
  EditorFactory->UnregisterEditor(EditorClassOf<TIndexerEditor>());
  EditorFactory->RegisterEditor(scripted);
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), before);
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

bool OnlyInsertedLines(const QStringList& Original, const QStringList& Result, QStringList& Inserted) {
  qsizetype i = 0;
  for (const QString& line : Result) {
    if (i < Original.size() && line == Original[i])
      ++i;
    else
      Inserted << line;
  }
  return i == Original.size();
}

// Add Indexer through the real dialog on units of the Free Pascal and Lazarus sources (a
// conditional field, an include directive): the property, its getter and setter are inserted
// and nothing else changes.
TEST_F(IndexerEditorTest, OnRealUnitsTheDialogOnlyInserts) {
  WriteTemplate(QStringLiteral("strings.pas"),
                "//Kv#:description=Strings\n//Kv#:getter=begin\\N  Result := FNames[Index];\\Nend;\n"
                "//Kv#:setter=begin\\Nend;\nunit strings;\n");
  const std::pair<const char*, const char*> units[] = {
      {"/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/avl_tree.pp", "procedure DisposeFirstFreeNode;"},
      {"/usr/lib/lazarus/2.2.6/lcl/postscriptunicode.pas", "procedure ResetLastFont;"}};
  // The template's unit brings the field its getter reads.
  const auto savedImport = EditingHooks().PrepareTemplateImportEx;
  const auto restoreImport = qScopeGuard([savedImport] { EditingHooks().PrepareTemplateImportEx = savedImport; });
  EditingHooks().PrepareTemplateImportEx = [](const QString&, const TStrings&, TStrings& Lines) {
    for (const char* line : {"unit strings;", "interface", "type", "  TTemplate = class", "  private",
                             "    FNames: TStrings;", "  end;", "implementation", "end."})
      Lines.Add(QString::fromLatin1(line));
  };
  for (const auto& [unitPath, cursor] : units) {
    const QString path = QString::fromLatin1(unitPath);
    SCOPED_TRACE(unitPath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "not installed: " << unitPath;
    const QStringList original = QString::fromUtf8(file.readAll()).remove(u'\r').split(u'\n');
    TTextModuleLink& link = LinkText(original, QFileInfo(path).fileName());
    link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
    PutCursor(link, QString::fromLatin1(cursor));
    int index = 0;
    TKvEditorClass scripted = EditorFactory->GetEditor(etIndexerTemplateInfo, index);
    EditorFactory->UnregisterEditor(scripted);
    EditorFactory->RegisterEditor(EditorClassOf<TIndexerEditor>());
    EXPECT_TRUE(RunDialog<TIndexerEditorForm>([&] { Jarnex(link).AddIndexerAtCurLine(); },
                                              [](TIndexerEditorForm* Form) {
                                                Choose(Form->Frame(), QStringLiteral("Strings"));
                                                Form->Frame()->TypeSelector()->SetTypeName(QStringLiteral("string"));
                                                PressOk(Form);
                                              }));
    EditorFactory->UnregisterEditor(EditorClassOf<TIndexerEditor>());
    EditorFactory->RegisterEditor(scripted);
    QStringList inserted;
    const QStringList result = link.Buffer()->ToStringList();
    EXPECT_TRUE(OnlyInsertedLines(original, result, inserted)) << inserted.join(u'\n').toStdString();
    EXPECT_EQ(inserted.filter(QStringLiteral("property Items[Index: Integer]: string read GetItems write SetItems; default;"))
                  .size(),
              1)
        << inserted.join(u'\n').toStdString();
    EXPECT_EQ(inserted.filter(QStringLiteral("  Result := FNames[Index];")).size(), 1);
    EXPECT_EQ(inserted.filter(QStringLiteral("    FNames: TStrings;")).size(), 1) << inserted.join(u'\n').toStdString();
    EXPECT_EQ(inserted.filter(QRegularExpression(QStringLiteral("^procedure T\\w+\\.SetItems\\(Index: Integer; const Value: string\\);$"))).size(), 1)
        << inserted.join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace kyx::test
