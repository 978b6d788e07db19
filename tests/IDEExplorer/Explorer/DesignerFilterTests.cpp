// The designer filters of form classes, for a designer based on VCL components and for one
// that is not, over the form fixture and a scripted designer.

#include "ExplorerBuildersTestSupport.h"

#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "IDEExplorer/Explorer/DesignerFilters.h"
#include "OptionsModel/JarnexOpts.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// The options and filter settings of one case.
struct TDesignerCase {
  // Shown when the rows of a case differ. The cases of a table run in one loop, so the failing
  // line alone would not tell which case it was.
  const char* Name;
  // The tables fill these five flags by position and all are bool, so swapping two of them here
  // would still compile but give the cases other settings.
  bool SplitControls = true;
  bool SplitOnCreate = true;
  bool HideComponents = false;
  bool HideControls = false;
  bool HideEventHandlers = false;
  // Rows as "<name> k<kind image> i<info image> o<kind order>", in code order.
  QStringList Rows;
};

// GoogleTest builds a new fixture for each test, so a handler added or a VCL flag set in one test
// does not reach the next. The cases looped over inside one test do share Designer, Filter and
// Details.
class DesignerFilter : public ExplorerBuilderTest {
protected:
  // The VCL flag of the designer is left for each test to set. If the form is not found, the
  // failed assertion leaves SetUp and GoogleTest skips the test body, so Form is not used while
  // null.
  void SetUp() override {
    ExplorerBuilderTest::SetUp();
    Module = ParseFixture(QStringLiteral("Form.pas"));
    int index;
    ASSERT_TRUE(Module->FindChildOnName(QStringLiteral("TForm1"), index));
    Form = Module->Children(index);
    Designer.SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
    // The last argument tells a control from a plain component: Button1 and Label1 are expected
    // with image 163 and order 5, Timer1 with image 162 and order 6.
    Designer.AddComponent(QStringLiteral("Button1"), QStringLiteral("TButton"), true);
    Designer.AddComponent(QStringLiteral("Timer1"), QStringLiteral("TTimer"), false);
    Designer.AddComponent(QStringLiteral("Label1"), QStringLiteral("TLabel"), true);
    // Unwired is known to the designer as a handler but gets no wiring below. That tells the two
    // filters apart: the VCL one leaves its marks plain, the text one marks it like the others.
    for (const char* handler : {"FormCreate", "FormDestroy", "Button1Click", "Unwired"})
      Designer.AddEventHandler(QString::fromLatin1(handler));
    Designer.AddWiring(QStringLiteral("Form1"), QStringLiteral("OnCreate"), QStringLiteral("FormCreate"));
    Designer.AddWiring(QStringLiteral("Form1"), QStringLiteral("OnDestroy"), QStringLiteral("FormDestroy"));
    Designer.AddWiring(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click"));
  }

  // Runs one case through the real view builder and flattens the result to text, so a mismatch
  // prints readable rows. The options are set on the object JarnexOptions() returns, the rest on
  // Filter, and both must be in place before Execute.
  QStringList Rows(const TDesignerCase& Case) {
    JarnexOptions()->SetSplitControls(Case.SplitControls);
    JarnexOptions()->SetSplitOnCreateHandler(Case.SplitOnCreate);
    JarnexOptions()->SetDetailsSortMode(moCode);
    DefaultFilter(Form);
    Filter.SetDesignerClassType(mctTControl);
    Filter.SetDsgnInterface(&Designer);
    Filter.SetHideComponents(Case.HideComponents);
    Filter.SetHideControls(Case.HideControls);
    Filter.SetHideEventHandlers(Case.HideEventHandlers);
    // Details is shared by the cases of a loop, so it is emptied before each build to keep rows of
    // the case before out of this one.
    Details.Clear();
    TMembersViewBuilder::Execute(Form, &Details, &Filter);
    QStringList rows;
    for (int i = 0; i < Details.Count(); ++i) {
      const TCacheItem* row = Details.Rows(i);
      // KindOrder is cast to int so that its number is printed, as in o5 for a control. An item
      // without an info image shows as i-1.
      rows << QStringLiteral("%1 k%2 i%3 o%4").arg(row->Name).arg(row->KindImage).arg(row->InfoIndex).arg(int(row->KindOrder));
    }
    return rows;
  }

  TModuleItem* Module = nullptr;
  TCodeItem* Form = nullptr;
  TFakeDesignerInterface Designer;
};

// The rows of members the filters leave alone.
const QString FCountRow = QStringLiteral("FCount k136 i-1 o10");
const QString HelperRow = QStringLiteral("Helper k137 i145 o18");
const QString RunRow = QStringLiteral("Run k137 i145 o18");
// Only the marks stay plain here. The row itself still goes when handlers are hidden, unlike
// Helper and Run, which have the same images and order.
const QString UnwiredRow = QStringLiteral("Unwired k137 i145 o18");

// Wired handlers keep kind image 137 and are marked by info image 178 instead of 145. With the
// split on, FormCreate gets order 12 and FormDestroy 13; with it off, both fall back to 16, the
// order of Button1Click.
TEST_F(DesignerFilter, VCLFilterSplitsMarksAndHidesTheDesignersMembers) {
  Designer.SetVCLComponentBased(true);
  const QString button = QStringLiteral("Button1 k163 i-1 o5");
  const QString timer = QStringLiteral("Timer1 k162 i-1 o6");
  const QString label = QStringLiteral("Label1 k163 i-1 o5");
  const QString create = QStringLiteral("FormCreate k137 i178 o12");
  const QString destroy = QStringLiteral("FormDestroy k137 i178 o13");
  const QString click = QStringLiteral("Button1Click k137 i178 o16");
  // SplitControls also decides what HideComponents covers. With it on, hiding components removes
  // only Timer1; with it off, Button1 and Label1 count as components (image 162, order 6) and go
  // as well.
  const TDesignerCase cases[] = {
      {"defaults", true, true, false, false, false,
       {button, timer, label, create, destroy, click, UnwiredRow, FCountRow, HelperRow, RunRow}},
      {"OnCreate and OnDestroy not split", true, false, false, false, false,
       {button, timer, label, QStringLiteral("FormCreate k137 i178 o16"), QStringLiteral("FormDestroy k137 i178 o16"), click,
        UnwiredRow, FCountRow, HelperRow, RunRow}},
      {"controls hidden", true, true, false, true, false,
       {timer, create, destroy, click, UnwiredRow, FCountRow, HelperRow, RunRow}},
      {"components hidden", true, true, true, false, false,
       {button, label, create, destroy, click, UnwiredRow, FCountRow, HelperRow, RunRow}},
      {"controls not split: hiding components hides controls", false, true, true, false, false,
       {create, destroy, click, UnwiredRow, FCountRow, HelperRow, RunRow}},
      {"controls not split: all are components",  false, true, false, false, false,
       {QStringLiteral("Button1 k162 i-1 o6"), timer, QStringLiteral("Label1 k162 i-1 o6"), create, destroy, click,
        UnwiredRow, FCountRow, HelperRow, RunRow}},
      {"handlers hidden", true, true, false, false, true, {button, timer, label, FCountRow, HelperRow, RunRow}},
      {"all hidden: the default part vanishes", true, true, true, true, true, {FCountRow, HelperRow, RunRow}},
  };
  // The lists are compared as they come, so the order of the rows is part of what is tested here.
  for (const TDesignerCase& c : cases) EXPECT_EQ(Rows(c), c.Rows) << c.Name;
}

// Calls the filter directly, without the view builder, to show that hiding all three groups works
// on the set of admitted visibilities.
TEST_F(DesignerFilter, AllHiddenRemovesDefaultVisibilityFromTheAdmittedOnes) {
  Designer.SetVCLComponentBased(true);
  DefaultFilter(Form);
  Filter.SetDesignerClassType(mctTControl);
  Filter.SetDsgnInterface(&Designer);
  Filter.SetHideComponents(true);
  Filter.SetHideControls(true);
  Filter.SetHideEventHandlers(true);
  std::unique_ptr<TDesignerFilter> filter = TDesignerFilter::CreateFilter(Form, &Details, &Filter);
  // Has to be fatal, because filter is dereferenced below and a null pointer fails this cast too.
  ASSERT_NE(dynamic_cast<TVCLComponentDesignerFilter*>(filter.get()), nullptr);
  TCodeItems kinds{ckField, ckMethod};
  TVisibilities visibilities = AllVisibilities;
  // Both sets are passed in to be changed in place. The checks look only at visibilities, and the
  // second one also proves that nothing but scDefault was taken out.
  filter->AdjustMemberFilter(kinds, visibilities);
  EXPECT_FALSE(visibilities.Contains(scDefault));
  EXPECT_EQ(visibilities, AllVisibilities - scDefault);
  // Not a designer class, or a designer that is not VCL based: the text filter.
  Filter.SetDesignerClassType(mctNoComponent);
  EXPECT_NE(dynamic_cast<TTextDesignFilter*>(TDesignerFilter::CreateFilter(Form, &Details, &Filter).get()), nullptr);
  // The class type goes back to a designer class first, so that the VCL flag is the only reason
  // left for getting the text filter.
  Filter.SetDesignerClassType(mctTControl);
  Designer.SetVCLComponentBased(false);
  EXPECT_NE(dynamic_cast<TTextDesignFilter*>(TDesignerFilter::CreateFilter(Form, &Details, &Filter).get()), nullptr);
}

// The text filter marks by kind image 164 and leaves the info image at 145. It goes by what the
// designer takes for a handler, not by wiring or visibility, so Unwired and the private Helper are
// marked and hidden along with the rest.
TEST_F(DesignerFilter, TextFilterAsksTheDesignerAboutRowsOfEveryVisibility) {
  Designer.SetVCLComponentBased(false);
  // A private method the designer takes for a handler is marked too.
  Designer.AddEventHandler(QStringLiteral("Helper"));
  const QString button = QStringLiteral("Button1 k163 i-1 o5");
  const QString timer = QStringLiteral("Timer1 k162 i-1 o6");
  const QString label = QStringLiteral("Label1 k163 i-1 o5");
  // Order 16 is fixed for all handlers: FormCreate and FormDestroy are not set apart here,
  // although the cases have SplitOnCreate on.
  const auto handler = [](const char* Name) { return QStringLiteral("%1 k164 i145 o16").arg(QString::fromLatin1(Name)); };
  const TDesignerCase cases[] = {
      {"defaults", true, true, false, false, false,
       {button, timer, label, handler("FormCreate"), handler("FormDestroy"), handler("Button1Click"), handler("Unwired"),
        FCountRow, handler("Helper"), RunRow}},
      {"components hidden", true, true, true, false, false,
       {button, label, handler("FormCreate"), handler("FormDestroy"), handler("Button1Click"), handler("Unwired"),
        FCountRow, handler("Helper"), RunRow}},
      {"controls hidden", true, true, false, true, false,
       {timer, handler("FormCreate"), handler("FormDestroy"), handler("Button1Click"), handler("Unwired"), FCountRow,
        handler("Helper"), RunRow}},
      {"controls not told apart: components hidden", false, true, true, false, false,
       {FCountRow, handler("FormCreate"), handler("FormDestroy"), handler("Button1Click"), handler("Unwired"),
        handler("Helper"), RunRow}},
      {"handlers hidden", true, true, false, false, true, {button, timer, label, FCountRow, RunRow}},
  };
  for (const TDesignerCase& c : cases) {
    QStringList rows = Rows(c);
    // Compare without regard to the order the text filter leaves unchanged.
    QStringList expected = c.Rows;
    // Sorting both sides makes this a comparison of contents only, so a change in row order would
    // not show up in this test.
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows, expected) << c.Name;
  }
}

}  // namespace
}  // namespace kyx::test
