// The creational wizard's working data and what the class member editor writes from it: the
// members and their code, the constructor and destructor choices, the parameters, and whole
// runs through the headless host.
#include "Editing/KyxCreationalWizards.h"

#include "Editing/EventInfos.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// These fixture units are looked up by the names they declare: TWidget and TPlain come from the
// first, TForm1 and TCleaned from the choices unit. Renaming a class, field or parameter there
// breaks the lookups here as well as the expected texts.
const QString CreationalUnit = QStringLiteral("members/creational.pas");
const QString CreationalAncestor = QStringLiteral("creational/ancestor.pas");
const QString CreationalChoices = QStringLiteral("creational/choices.pas");
const QString CreationalOwned = QStringLiteral("creational/owned.pas");

// The lookup helpers search the unit that is linked at the moment of the call, so a test has to
// call Link first, or run them inside a golden command, where the link is already there.
class CreationalEditingTest : public JarnexMemberEditorTest {
protected:
  CreationalEditingTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}

  // The cast makes a missing name and an item of another kind look the same: both give null. Tests
  // that dereference the result check it first.
  TClassItem* Class(const QString& Name) const { return dynamic_cast<TClassItem*>(FindItem(Name)); }
  TMethodItem* Method(const QString& ClassName, const QString& Name) const {
    return dynamic_cast<TMethodItem*>(Child(ClassName, Name));
  }
  // The condition covers both the class and the search, so index is read only after
  // FindChildOnName has filled it. A missing class or child gives null.
  TCodeItem* Child(const QString& ClassName, const QString& Name) const {
    TClassItem* c = Class(ClassName);
    int index = -1;
    return c && c->FindChildOnName(Name, index) ? c->Children(index) : nullptr;
  }
  // The wizard data for the field named FieldName of ClassName, with its two code lines.
  std::unique_ptr<TCreationalWizardData> Wizard(const QString& ClassName, const QString& FieldName) const {
    // The data is built even if the class is not found, because the class pointer may be null
    // here. Every path returns an object, never a null pointer.
    auto data = std::make_unique<TCreationalWizardData>(Class(ClassName), nullptr);
    auto* field = dynamic_cast<TMemberItem*>(Child(ClassName, FieldName));
    if (!field) {
      // ADD_FAILURE is used because the ASSERT macros need a function returning void. The data
      // returned here has no members, so a caller that then asks for Members(0) gets a list error
      // on top of this failure.
      ADD_FAILURE() << "no field " << FieldName.toStdString();
      return data;
    }
    TCreationalWizardMember* member = data->AddMember(field);
    // For FItems this gives "FItems := TList.Create;" and "FItems.Free;". No parameter name is
    // set, so the member does not become a constructor parameter unless the test adds one.
    member->SetConstructorCode(FieldName + QStringLiteral(" := TList.Create;"));
    member->SetDestructorCode(FieldName + QStringLiteral(".Free;"));
    return data;
  }
  // The constructor proposal of the loaded data whose parameters are Params.
  static TMethodItem* Proposal(TCreationalWizardData& Data, const QString& Params) {
    // The proposals are children of the data's Transporter and exist only after loading. Loading
    // again replaces the copies, so a pointer returned from here must not be kept across another
    // load, nor used after Data is gone.
    Data.LoadConstructors();
    for (int i = 0; i < Data.Transporter()->ChildCount(); ++i) {
      auto* m = dynamic_cast<TMethodItem*>(Data.Transporter()->Children(i));
      // Params is compared as exact text without the parentheses, so "AOwner: TObject" selects the
      // inherited copy and passes over the proposed Create without parameters.
      if (m && m->MethodKind() == mkConstructor && m->Parameters() == Params) return m;
    }
    ADD_FAILURE() << "no proposal (" << Params.toStdString() << ")";
    return nullptr;
  }
  static QStringList Captions(const std::vector<TCreationalWizardChoice>& List) {
    QStringList result;
    for (const TCreationalWizardChoice& choice : List) result << choice.Caption;
    return result;
  }

private:
  // FDir must stay the first of the three: members are initialised in declaration order, and both
  // environment values are built from its path. It is also destroyed last, after the two
  // overrides.
  TempDir FDir;
  ScopedEnv FHome;
  ScopedEnv FData;
};

// --- the working data ------------------------------------------------------------------------------

TEST_F(CreationalEditingTest, MembersFallBackToTheirItems) {
  Link(CreationalUnit);
  auto* field = dynamic_cast<TMemberItem*>(Child(QStringLiteral("TWidget"), QStringLiteral("FItems")));
  ASSERT_NE(field, nullptr);
  // The property belongs to no class, which shows that a wizard member needs only the item itself.
  // It is declared before the data so that it outlives the member that refers to it.
  TPropertyItem property;
  property.SetName(QStringLiteral("Size"));
  property.SetDataName(QStringLiteral("Integer"));
  property.SetDefaultStr(QStringLiteral("4"));
  TCreationalWizardData data(Class(QStringLiteral("TWidget")), nullptr);
  TCreationalWizardMember* f = data.AddMember(field);
  TCreationalWizardMember* p = data.AddMember(&property);
  EXPECT_EQ(f->Name(), QStringLiteral("FItems"));
  EXPECT_EQ(f->TypeName(), QStringLiteral("TList"));
  EXPECT_EQ(f->DefaultValue(), QString());
  EXPECT_EQ(f->Kind(), ckField);
  // A member counts as a constructor parameter through its ParamName alone; there is no separate
  // switch to set. It is false here and turns true below once "AItems" is given.
  EXPECT_FALSE(f->ConstructorParam());
  EXPECT_EQ(p->DefaultValue(), QStringLiteral("4"));
  EXPECT_EQ(p->Kind(), ckProperty);
  f->SetName(QStringLiteral("Items"));
  f->SetTypeName(QStringLiteral("TObjectList"));
  f->SetDefaultValue(QStringLiteral("nil"));
  f->SetParamName(QStringLiteral("AItems"));
  EXPECT_EQ(f->Name(), QStringLiteral("Items"));
  EXPECT_EQ(f->TypeName(), QStringLiteral("TObjectList"));
  EXPECT_EQ(f->DefaultValue(), QStringLiteral("nil"));
  EXPECT_TRUE(f->ConstructorParam());
  EXPECT_EQ(field->Name(), QStringLiteral("FItems")) << "the item itself is not touched";
  // Two members were added, so 0 and 1 are valid and 2 is the first index out of range.
  EXPECT_THROW(data.Members(2), EListError);
}

TEST_F(CreationalEditingTest, MembersOfTheClassAndTheSelection) {
  Link(CreationalUnit);
  TClassItem* widget = Class(QStringLiteral("TWidget"));
  TCreationalWizardData data(widget, nullptr);
  // Constructors and destructors count as ckMethod, which is why Create and Destroy are in the
  // list beside the field.
  data.AddMembers({ckField, ckMethod});
  QStringList names;
  for (int i = 0; i < data.Count(); ++i) names << data.Members(i)->Name();
  EXPECT_EQ(names.join(u','), QStringLiteral("FItems,Create,Destroy"));
  // Without a class there is nothing to collect, and AddMembers leaves the list empty instead of
  // raising an error.
  TCreationalWizardData none(nullptr, nullptr);
  none.AddMembers({ckField});
  EXPECT_EQ(none.Count(), 0);

  TList selection;
  selection.Add(Child(QStringLiteral("TWidget"), QStringLiteral("FItems")));
  data.SetSelection(&selection);
  // The caller's list is emptied before the check, so the item can only be found if SetSelection
  // copied the entries and did not keep the pointer.
  selection.Clear();
  EXPECT_TRUE(data.IsSelected(Child(QStringLiteral("TWidget"), QStringLiteral("FItems")))) << "a copy";
  EXPECT_FALSE(data.IsSelected(widget));
  // Passing the data its own list is the risky case: a setter that cleared its list before copying
  // would lose the entry, and the count would be 0 instead of 1.
  data.SetSelection(&data.Selection());
  EXPECT_EQ(data.Selection().Count(), 1) << "its own list changes nothing";
  data.SetSelection(nullptr);
  EXPECT_EQ(data.Selection().Count(), 0);
}

TEST_F(CreationalEditingTest, CodeRunsInMemberOrderAndIsUndoneInReverse) {
  // Neither a class nor items are needed here, since sorting and building code read only the
  // values set on the members.
  TCreationalWizardData data(nullptr, nullptr);
  struct TCase {
    int Order;
    const char* Create;
    const char* Free;
  };
  // Given in the order C, A, empty, B; the dialog's order is A, empty, B, C.
  const TCase cases[] = {{3, "C := 3;", "C.Free;"}, {0, "A := 1;", "A.Free;"}, {1, "", ""}, {2, "B := 2;", "B.Free;"}};
  for (const TCase& c : cases) {
    TCreationalWizardMember* m = data.AddMember(nullptr);
    m->SetOrder(c.Order);
    m->SetConstructorCode(QString::fromLatin1(c.Create));
    m->SetDestructorCode(QString::fromLatin1(c.Free));
  }
  data.SortOnOrder();
  // The member with empty code adds no blank line. Freeing runs backwards so that C, which may
  // depend on A and B, goes before them.
  EXPECT_EQ(data.BuildInitializationCode(), QStringLiteral("A := 1;\r\nB := 2;\r\nC := 3;\r\n"));
  EXPECT_EQ(data.BuildFinalizationCode(), QStringLiteral("C.Free;\r\nB.Free;\r\nA.Free;\r\n"));
  // Equal orders keep their places.
  for (int i = 0; i < data.Count(); ++i) data.Members(i)->SetOrder(0);
  // The list stands as A, empty, B, C after the first sort. With every order at 0 except A's at 1,
  // a stable sort gives empty, B, C, A; an unstable one could swap B and C.
  data.Members(0)->SetOrder(1);
  data.SortOnOrder();
  EXPECT_EQ(data.BuildInitializationCode(), QStringLiteral("B := 2;\r\nC := 3;\r\nA := 1;\r\n"));
}

TEST_F(CreationalEditingTest, ParametersGoBeforeTheFirstDefaultedOne) {
  TCreationalWizardData data(nullptr, nullptr);
  struct TParamCase {
    const char* Name;
    const char* Type;
    TParamSpecifier Specifier;
  };
  // The second entry has an empty parameter name, so none of the expected lists contains a
  // parameter for it. The other two must appear in the order they were added.
  for (const TParamCase& c : {TParamCase{"AName", "string", psConst}, TParamCase{"", "Integer", psValue},
                              TParamCase{"ACount", "Integer", psValue}}) {
    TCreationalWizardMember* m = data.AddMember(nullptr);
    m->SetParamName(QString::fromLatin1(c.Name));
    m->SetTypeName(QString::fromLatin1(c.Type));
    m->SetParamSpecifier(c.Specifier);
  }
  struct TCase {
    const char* Before;
    const char* After;
  };
  const TCase cases[] = {
      {"AOwner: TComponent; AFlag: Boolean = False",
       "AOwner: TComponent; const AName: string; ACount: Integer; AFlag: Boolean = False"},
      {"", "const AName: string; ACount: Integer"},
      {"AOwner: TComponent", "AOwner: TComponent; const AName: string; ACount: Integer"},
      {"A: Integer = 1; B: Integer = 2", "const AName: string; ACount: Integer; A: Integer = 1; B: Integer = 2"},
  };
  // Pascal wants parameters with defaults at the end, so new ones go in front of the first
  // default. With "AOwner: TComponent; AFlag: Boolean = False" they land between the two; if every
  // parameter has a default they go to the very front, and if none has they are appended.
  for (const TCase& c : cases) {
    TMethodItem m;
    m.SetParameters(QString::fromLatin1(c.Before));
    data.InsertParameters(&m);
    EXPECT_EQ(m.Parameters(), QString::fromLatin1(c.After)) << c.Before;
  }
  // Refused, the method unchanged: a name that is taken, attributes the list would drop.
  for (const char* before : {"AName: Integer", "[Ref] const AOwner: TComponent"}) {
    TMethodItem m;
    m.SetParameters(QString::fromLatin1(before));
    // The first text clashes with the AName already among the members. The text is compared again
    // afterwards because a refusal must not leave a half-changed parameter list.
    EXPECT_ANY_THROW(data.InsertParameters(&m)) << before;
    EXPECT_EQ(m.Parameters(), QString::fromLatin1(before));
  }
}

TEST_F(CreationalEditingTest, TheTargetsTellWhatIsNew) {
  Link(CreationalUnit);
  CacheFixtureUnits({CreationalUnit});
  TCreationalWizardData data(Class(QStringLiteral("TPlain")), nullptr);
  // Fresh data has no targets, and no target means nothing to create.
  EXPECT_FALSE(data.CreateConstructor());
  EXPECT_FALSE(data.CreateDestructor());
  EXPECT_EQ(data.DefaultConstructor()->Name(), QStringLiteral("Create"));
  EXPECT_EQ(data.DefaultConstructor()->BindingKind(), bkStatic);
  // The destructor overrides because TObject already declares Destroy as virtual; the plain Create
  // has nothing to override and is static.
  EXPECT_EQ(data.NewDestructor()->BindingKind(), bkOverride);
  EXPECT_EQ(data.NewDestructor()->Visibility(), scPublic);
  // CreateConstructor and CreateDestructor are answers worked out from the target, not flags to
  // set. They are true when the target is one of the data's own new items or proposals.
  data.SetTargetConstructor(data.DefaultConstructor());
  data.SetTargetDestructor(data.NewDestructor());
  EXPECT_TRUE(data.CreateConstructor());
  EXPECT_TRUE(data.CreateDestructor());
  // The copy of an inherited constructor is a proposal; an existing method is not.
  TMethodItem* copy = Proposal(data, QStringLiteral("AOwner: TObject"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(data.Transporter()->Last(), data.DefaultConstructor()) << "the proposed Create comes last";
  data.SetTargetConstructor(copy);
  EXPECT_TRUE(data.CreateConstructor());
  // These methods belong to TWidget while the data is for TPlain. The answer is still false, so
  // what decides is whether the target is one of the data's proposals, not which class it comes
  // from.
  data.SetTargetConstructor(Method(QStringLiteral("TWidget"), QStringLiteral("Create")));
  data.SetTargetDestructor(Method(QStringLiteral("TWidget"), QStringLiteral("Destroy")));
  EXPECT_FALSE(data.CreateConstructor());
  EXPECT_FALSE(data.CreateDestructor());
  // Loading again replaces the copies.
  const int count = data.Transporter()->ChildCount();
  data.LoadConstructors();
  EXPECT_EQ(data.Transporter()->ChildCount(), count);
}

// --- choice lists ----------------------------------------------------------------------------------

TEST_F(CreationalEditingTest, ChoicesOfAClassWithItsOwnConstructors) {
  TTextModuleLink& link = Link(CreationalChoices);
  CacheFixtureUnits({CreationalAncestor});
  TFakeDesignerInterface* designer = link.Designer();
  designer->SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
  // FormCreate and FormDestroy have ordinary method names. They show up in the lists below as the
  // methods the designer names for creation and destruction.
  designer->SetDesignerConstructor(QStringLiteral("FormCreate"));
  designer->SetDesignerDestructor(QStringLiteral("FormDestroy"));
  TCreationalWizardData data(Class(QStringLiteral("TForm1")), designer);
  TCreationalWizardChoices choices;
  // The last argument chooses between instance methods (false) and class methods (true). The same
  // choices object is filled twice in this test, so a second call has to replace the earlier
  // entries.
  InitCreationalWizardCombos(data, choices, false);
  EXPECT_TRUE(choices.ConstructorsEnabled);
  EXPECT_TRUE(choices.DestructorsEnabled);
  EXPECT_EQ(Captions(choices.Constructors),
            (QStringList{QStringLiteral("\u00abnone\u00bb"), QStringLiteral("FormCreate(TObject)"),
                         QStringLiteral("(override) Create(TComponent)"), QStringLiteral("CreateNamed(string, Integer)"),
                         QStringLiteral("\u00abnew (override) Create(TComponent)\u00bb"),
                         QStringLiteral("\u00abnew Create()\u00bb")}));
  EXPECT_EQ(Captions(choices.Destructors),
            (QStringList{QStringLiteral("\u00abnone\u00bb"), QStringLiteral("FormDestroy(TObject)"),
                         QStringLiteral("\u00abnew destructor\u00bb")}));
  // Captions are only for display; the Method pointer is what becomes the target. Entry 0 carries
  // null for no target, existing methods point into the class, and the proposals point to items
  // held by the data.
  EXPECT_EQ(choices.Constructors[0].Method, nullptr);
  EXPECT_EQ(choices.Constructors[1].Method, Method(QStringLiteral("TForm1"), QStringLiteral("FormCreate")));
  EXPECT_EQ(choices.Constructors[5].Method, data.DefaultConstructor());
  EXPECT_EQ(choices.Destructors[2].Method, data.NewDestructor());
  EXPECT_EQ(choices.Constructors[4].Method->Parent(), data.Transporter());

  // The class methods only: the class constructor and destructor.
  InitCreationalWizardCombos(data, choices, true);
  // CreateClass() takes the place of the two instance constructors, while the designer's method
  // and both proposals stay in the list. On the destructor side DestroyClass() stands without a
  // new destructor beside it.
  EXPECT_EQ(Captions(choices.Constructors),
            (QStringList{QStringLiteral("\u00abnone\u00bb"), QStringLiteral("FormCreate(TObject)"),
                         QStringLiteral("CreateClass()"), QStringLiteral("\u00abnew (override) Create(TComponent)\u00bb"),
                         QStringLiteral("\u00abnew Create()\u00bb")}));
  EXPECT_EQ(Captions(choices.Destructors), (QStringList{QStringLiteral("\u00abnone\u00bb"),
                                                        QStringLiteral("FormDestroy(TObject)"),
                                                        QStringLiteral("DestroyClass()")}));
}

TEST_F(CreationalEditingTest, ChoicesOfAClassWithItsOwnDestructor) {
  Link(CreationalChoices);
  CacheFixtureUnits({CreationalAncestor});
  TCreationalWizardData data(Class(QStringLiteral("TCleaned")), nullptr);
  TCreationalWizardChoices choices;
  InitCreationalWizardCombos(data, choices, false);
  // TCleaned already has a destructor, so the list offers that one and no new one.
  EXPECT_EQ(Captions(choices.Destructors),
            (QStringList{QStringLiteral("\u00abnone\u00bb"), QStringLiteral("(override) Destroy()")}));
  EXPECT_EQ(Captions(choices.Constructors),
            (QStringList{QStringLiteral("\u00abnone\u00bb"), QStringLiteral("\u00abnew (override) Create(TComponent)\u00bb"),
                         QStringLiteral("\u00abnew Create()\u00bb")}))
      << "the static parameterless inherited constructors are the proposal's";
  // Unlike AddMembers, which accepts data without a class, filling the choice lists raises an
  // error.
  TCreationalWizardData without(nullptr, nullptr);
  EXPECT_ANY_THROW(InitCreationalWizardCombos(without, choices, false));
}

// --- the class member editor -------------------------------------------------------------------------

TEST_F(CreationalEditingTest, NewConstructorAndDestructorCallTheInheritedOnes) {
  // The constructor copies TBase.Create's declaration as an override; both get bodies with
  // the member code and the inherited call.
  CacheFixtureUnits({CreationalUnit});
  TGoldenCase golden;
  golden.Name = QStringLiteral("create");
  golden.Command = [this](TTextModuleLink& L) {
    // The lookups run inside the command because this test never calls Link itself; the unit is
    // available only once RunGolden calls back with L.
    std::unique_ptr<TCreationalWizardData> data = Wizard(QStringLiteral("TPlain"), QStringLiteral("FList"));
    // The target must be a proposal of this same data object, which has to stay alive until
    // HandleCreationalWizard returns.
    data->SetTargetConstructor(Proposal(*data, QStringLiteral("AOwner: TObject")));
    data->SetTargetDestructor(data->NewDestructor());
    Jarnex(L).HandleCreationalWizard(*data);
  };
  EXPECT_TRUE(RunGolden(CreationalUnit, golden));
}

TEST_F(CreationalEditingTest, GenericInheritedCallsWithTheOption) {
  Link(CreationalUnit);
  CacheFixtureUnits({CreationalUnit});
  // The option belongs to the linked editor's preferences, so it can be set only after Link and
  // must be set before the wizard's data is handled.
  CurrentLink()->Editor()->Preferences()->SetUseGenericInherited(true);
  std::unique_ptr<TCreationalWizardData> data = Wizard(QStringLiteral("TPlain"), QStringLiteral("FList"));
  data->SetTargetConstructor(Proposal(*data, QStringLiteral("AOwner: TObject")));
  data->SetTargetDestructor(data->NewDestructor());
  Jarnex(*CurrentLink()).HandleCreationalWizard(*data);
  const QStringList lines = Lines();
  for (const char* heading : {"constructor TPlain.Create(AOwner: TObject);", "destructor TPlain.Destroy;"}) {
    // The search matches whole lines, and the class name in the heading makes it find the
    // implementation, not the declaration inside the class. A missing heading gives -1, and the
    // assertion then prints the whole text.
    const int at = static_cast<int>(lines.indexOf(QString::fromUtf8(heading)));
    ASSERT_GE(at, 0) << heading << "\n" << lines.join(u'\n').toStdString();
    // Five lines from the heading on cover the short body. Comparing with a list of one line
    // proves two things: there is exactly one inherited call, and it is the bare form, since
    // "inherited Create(AOwner);" would also pass the filter but not be equal.
    EXPECT_EQ(lines.mid(at, 5).filter(QStringLiteral("inherited")), QStringList{QStringLiteral("  inherited;")})
        << heading;
  }
}

TEST_F(CreationalEditingTest, CodeGoesIntoTheExistingConstructorAndDestructor) {
  // The initialisation goes before the constructor's "end;", the finalisation right after the
  // destructor's "begin"; the parameter the wizard adds reaches both constructor headings.
  TGoldenCase golden;
  golden.Name = QStringLiteral("existing");
  golden.Command = [this](TTextModuleLink& L) {
    std::unique_ptr<TCreationalWizardData> data = Wizard(QStringLiteral("TWidget"), QStringLiteral("FItems"));
    data->SetTargetConstructor(Method(QStringLiteral("TWidget"), QStringLiteral("Create")));
    data->SetTargetDestructor(Method(QStringLiteral("TWidget"), QStringLiteral("Destroy")));
    // Naming the parameter is enough to request it. Its type falls back to the field's own, TList,
    // because no TypeName was set on the member.
    data->Members(0)->SetParamName(QStringLiteral("AItems"));
    Jarnex(L).HandleCreationalWizard(*data);
  };
  EXPECT_TRUE(RunGolden(CreationalUnit, golden));
}

TEST_F(CreationalEditingTest, AddFieldWritesWhatItsWizardPageAskedFor) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("field");
  golden.Script = [](TScriptedAnswerer&) {
    TEditorScripts::Add(etFieldItem, [](TEditable& Part) {
      auto& field = dynamic_cast<TFieldEditInfo&>(Part);
      // The field gets its name before it is added to the wizard data as a member, and the same
      // object serves as both the edited part and the member's item. Only destructor code and a
      // destructor target are given, so no constructor is asked for.
      field.SetName(QStringLiteral("FMap"));
      field.SetDataName(QStringLiteral("Integer"));
      TCreationalWizardMember* member = field.WizardData()->AddMember(&field);
      member->SetDestructorCode(QStringLiteral("FMap := 0;"));
      field.WizardData()->SetTargetDestructor(field.WizardData()->NewDestructor());
      return true;
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("FList: TList;"));
    L.Editor()->AddMemberAtCurLine(ckField);
  };
  EXPECT_TRUE(RunGolden(CreationalUnit, golden));
}

TEST_F(CreationalEditingTest, TheWizardAtTheCursorReachesTheMemberEditor) {
  // The command as the user runs it: the wizard dialog (editor 902) gets the field at the
  // cursor and asks for a destructor that frees it.
  TGoldenCase golden;
  golden.Name = QStringLiteral("wizard");
  golden.Script = [](TScriptedAnswerer&) {
    TEditorScripts::Add(etCreationalWizardData, [](TEditable& Part) {
      auto& data = dynamic_cast<TCreationalWizardData&>(Part);
      for (int i = 0; i < data.Selection().Count(); ++i) {
        // The list holds plain pointers and static_cast checks nothing. This relies on the cursor
        // standing on a field, which makes the selected item a member item.
        auto* item = static_cast<TMemberItem*>(data.Selection().Get(i));
        data.AddMember(item)->SetDestructorCode(item->Name() + QStringLiteral(".Free;"));
      }
      data.SetTargetDestructor(data.NewDestructor());
      return true;
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("FList: TList;"));
    L.Editor()->InvokeCreationalWizardAtCurLine();
  };
  EXPECT_TRUE(RunGolden(CreationalUnit, golden));
}

TEST_F(CreationalEditingTest, WithoutADialogNothingIsWritten) {
  // The editor factory's default editor accepts the data as it is: no target, no change.
  Link(CreationalUnit);
  // The scripted editors must be registered again at the end, or later tests would run without
  // them. The checks in between are EXPECTs, so a failed one does not skip that step.
  UnregisterScriptedEditors();
  const QStringList before = Lines();
  PutCursor(*CurrentLink(), QStringLiteral("FList: TList;"));
  CurrentLink()->Editor()->InvokeCreationalWizardAtCurLine();
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(Answerer().Messages(),
            QStringList{QStringLiteral("Info: No editor found for this entity. Default properties will be used.")});
  RegisterScriptedEditors();
}

TEST_F(CreationalEditingTest, AFailedNewConstructorLeavesNoMemberBehind) {
  Link(CreationalUnit);
  CacheFixtureUnits({CreationalUnit});
  TClassItem* c = Class(QStringLiteral("TPlain"));
  ASSERT_NE(c, nullptr);
  // The child count is taken as well as the text, because a constructor left behind in the class
  // item would not have to show in the lines.
  const int children = c->ChildCount();
  const QStringList before = Lines();
  std::unique_ptr<TCreationalWizardData> data = Wizard(QStringLiteral("TPlain"), QStringLiteral("FList"));
  data->SetTargetConstructor(Proposal(*data, QStringLiteral("AOwner: TObject")));
  // A parameter name the constructor has already.
  data->Members(0)->SetParamName(QStringLiteral("AOwner"));
  // The copied constructor already has AOwner, so inserting the member's parameter fails after the
  // wizard has begun to add the constructor. The error must reach the caller, and the class must
  // be put back first.
  EXPECT_THROW(Jarnex(*CurrentLink()).HandleCreationalWizard(*data), EKvToolsException);
  EXPECT_EQ(c->ChildCount(), children) << "the new constructor went again";
  EXPECT_EQ(Lines(), before);
}

TEST_F(CreationalEditingTest, AnExistingConstructorThatCannotTakeTheParameterIsLeftAlone) {
  Link(CreationalUnit);
  const QStringList before = Lines();
  std::unique_ptr<TCreationalWizardData> data = Wizard(QStringLiteral("TWidget"), QStringLiteral("FItems"));
  data->SetTargetConstructor(Method(QStringLiteral("TWidget"), QStringLiteral("Create")));
  // Here the target is an existing method, so there is no new item to take away. What matters is
  // that the parameter is refused before any of the member's code reaches the constructor body.
  data->Members(0)->SetParamName(QStringLiteral("AOwner"));
  EXPECT_THROW(Jarnex(*CurrentLink()).HandleCreationalWizard(*data), EKvToolsException);
  EXPECT_EQ(Lines(), before);
}

TEST_F(CreationalEditingTest, TheDataMustNameItsClass) {
  Link(CreationalUnit);
  TCreationalWizardData data(nullptr, nullptr);
  // Without a class there is no place for a constructor or destructor, so the editor raises an
  // error.
  EXPECT_ANY_THROW(Jarnex(*CurrentLink()).HandleCreationalWizard(data));
}

TEST_F(CreationalEditingTest, AWholeRunWritesParametersInitialisationAndFinalisation) {
  // The ancestor in another unit declares Create(AOwner: TComponent; AFlag: Boolean = False).
  // The dialog picks the new overriding Create and the new destructor, orders A, B, C (and the
  // record P, whose destruction rule is empty) and makes FName a constructor parameter.
  CacheFixtureUnits({CreationalAncestor});
  // Only TPoint is reported as a record, in any letter case. Every other type stays unknown, so
  // its code comes from the line naming the type or from the default line.
  class TRecordLookup : public TNullTypeLookup {
  public:
    TCodeItemKind LookupType(TSourceLanguageKind, const QString& TypeName) override {
      return SameText(TypeName, QStringLiteral("TPoint")) ? ckRecord : ckNone;
    }
  };
  SetKyxCWTypeLookup(std::make_shared<TRecordLookup>());
  TGoldenCase golden;
  golden.Name = QStringLiteral("run");
  golden.Script = [](TScriptedAnswerer&) {
    TEditorScripts::Add(etCreationalWizardData, [](TEditable& Part) {
      auto& data = dynamic_cast<TCreationalWizardData&>(Part);
      data.AddMembers({ckField});
      TCreationalWizardChoices choices;
      InitCreationalWizardCombos(data, choices, false);
      // The target is picked by caption, as a user would pick it. If no caption matches, no target
      // is set and the golden comparison fails. The pointers stay valid after choices goes out of
      // scope because the data holds the methods.
      for (const TCreationalWizardChoice& choice : choices.Constructors)
        if (choice.Caption == QStringLiteral("\u00abnew (override) Create(TComponent, Boolean)\u00bb"))
          data.SetTargetConstructor(choice.Method);
      for (const TCreationalWizardChoice& choice : choices.Destructors)
        if (choice.Caption == QStringLiteral("\u00abnew destructor\u00bb")) data.SetTargetDestructor(choice.Method);
      const QStringList order{QStringLiteral("FA"), QStringLiteral("FB"), QStringLiteral("FC"), QStringLiteral("FP"),
                              QStringLiteral("FName")};
      for (int i = 0; i < data.Count(); ++i) {
        TCreationalWizardMember* m = data.Members(i);
        // The position in the list becomes the order: FA gets 0 and FName 4. A field missing from
        // the list would get -1 and sort to the front.
        m->SetOrder(static_cast<int>(order.indexOf(m->Name())));
        if (m->Name() == QStringLiteral("FName")) {
          m->SetParamName(QStringLiteral("AName"));
          m->SetParamSpecifier(TKyxCreationalWizard::MemberParamModifier(lanPascal, m->TypeName()));
          m->SetConstructorCode(QStringLiteral("FName := AName;"));
          // FName takes its value from the parameter and needs no freeing, so it skips the code
          // that the rules would supply.
          continue;
        }
        m->SetConstructorCode(TKyxCreationalWizard::MemberConstructionCode(lanPascal, m->Name(), m->TypeName()));
        // For the record FP the rules return an empty string, and empty code adds no line to the
        // destructor.
        m->SetDestructorCode(TKyxCreationalWizard::MemberDestructionCode(lanPascal, m->Name(), m->TypeName()));
      }
      // The code is built in list order, so setting the orders has no effect until the members are
      // sorted.
      data.SortOnOrder();
      return true;
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("FA: TStrings;"));
    L.Editor()->InvokeCreationalWizardAtCurLine();
  };
  EXPECT_TRUE(RunGolden(CreationalOwned, golden));
}

}  // namespace
}  // namespace kyx::test
