// The two producers of explorer messages: unwired event handlers of a form class and classes
// declared before their ancestors.

#include "ExplorerBuildersTestSupport.h"

#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Engine/ParseMessages.h"
#include "IDEExplorer/Explorer/ExplorerHints.h"
#include "Parser/KyxMetrics.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace kyx::test {
namespace {

// Runs the two checks that fill an explorer message list and compares the lists, line by line,
// with expected text. The order check is also held against PlainCheckPascalInheritance, whose
// result serves as the reference for the same module. The base fixture initializes the metrics and
// creates the list in Hints; UnwiredHandlers adds a parsed form unit and a fake designer whose
// root and wirings decide which handlers count as used. A test that checks more than once works on
// the same Hints, so earlier messages matter unless they are cleared.
class ExplorerHints : public ExplorerBuilderTest {
protected:
  void SetUp() override {
    ExplorerBuilderTest::SetUp();
    InitializeKyxMetrics();
    Hints = TCodeItem::NewItem<TMessagesItem>();
  }
  // Undoes SetUp in reverse order, so the message list is gone before the metrics are finalized
  // and the base fixture ends.
  void TearDown() override {
    Hints.reset();
    FinalizeKyxMetrics();
    ExplorerBuilderTest::TearDown();
  }
  std::unique_ptr<TMessagesItem> Hints;
};

struct TOrderCase {
  const char* Name;
  const char* Declarations;
  QStringList Errors;
};

TEST_F(ExplorerHints, ClassesDeclaredBeforeTheirAncestorsAreErrors) {
  // UnitWith puts the declarations on line 3 (1-based) of the unit.
  const TOrderCase cases[] = {
      {"descendant above its ancestor", "type\n  TB = class(TA) end;\n  TA = class end;",
       {"4:1 Error class TB declared before ancestor TA []"}},
      {"descendant below its ancestor", "type\n  TA = class end;\n  TB = class(TA) end;", {}},
      {"different kinds are never compared", "type\n  IX = interface(TA) end;\n  TA = class end;", {}},
      {"a chain: the later ancestor first",
       "type\n  TC = class(TB) end;\n  TB = class(TA) end;\n  TA = class end;",
       {"5:1 Error class TB declared before ancestor TA []", "4:1 Error class TC declared before ancestor TB []"}},
      {"qualified and generic ancestors, other case",
       "type\n  TB = class(Vendor.TA) end;\n  TG = class(tlist<Integer>) end;\n  TA = class end;\n  TList<T> = class end;",
       {"5:1 Error class TG declared before ancestor TList<T> []", "4:1 Error class TB declared before ancestor TA []"}},
      {"interfaces", "type\n  IB = interface(IA) end;\n  IA = interface end;",
       {"4:1 Error interface IB declared before ancestor IA []"}},
  };
  for (const TOrderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModuleItem* module = Parse(UnitWith(QString::fromLatin1(c.Declarations)));
    // Hints outlives the loop pass, so the errors of the previous case have to go before this one
    // is compared.
    Hints->ClearMessages();
    CheckPascalInheritance(module, Hints.get());
    EXPECT_EQ(MessageLines(Hints.get()), c.Errors);
    auto plain = TCodeItem::NewItem<TMessagesItem>();
    PlainCheckPascalInheritance(module, plain.get());
    EXPECT_EQ(MessageLines(Hints.get()), MessageLines(plain.get()));
  }
}

TEST_F(ExplorerHints, KeyedOrderCheckEqualsThePairwiseWalk) {
  // Fixed seeds give the same declarations on every run, and the failure output names the seed to
  // repeat.
  for (quint32 seed = 11; seed <= 16; ++seed) {
    QRandomGenerator random(seed);
    QString declarations = QStringLiteral("type\n");
    for (int i = 0; i < 250; ++i) {
      const QString kind = random.bounded(5) == 0 ? QStringLiteral("interface") : QStringLiteral("class");
      // The ancestor is drawn from the same 250 names, so it may be declared earlier, later or be
      // the type itself. A third of the draws are lower-cased to cover Pascal's case-insensitive
      // names.
      QString ancestor = QStringLiteral("TR%1").arg(random.bounded(250));
      if (random.bounded(3) == 0) ancestor = ancestor.toLower();
      // The first arg call fills %1, the second fills %2 and %3 together: i = 7 with ancestor
      // tr200 gives "  TR7 = class(tr200) end;".
      declarations += QStringLiteral("  TR%1 = %2(%3) end;\n").arg(i).arg(kind, ancestor);
    }
    TModuleItem* module = Parse(UnitWith(declarations));
    Hints->ClearMessages();
    CheckPascalInheritance(module, Hints.get());
    auto plain = TCodeItem::NewItem<TMessagesItem>();
    PlainCheckPascalInheritance(module, plain.get());
    // Two empty lists would be equal too, so the reference has to report something for the
    // comparison to mean anything.
    EXPECT_GT(plain->MsgCount(), 0);
    EXPECT_EQ(MessageLines(Hints.get()), MessageLines(plain.get())) << "seed " << seed;
  }
}

class UnwiredHandlers : public ExplorerHints {
protected:
  void SetUp() override {
    ExplorerHints::SetUp();
    Module = ParseFixture(QStringLiteral("Form.pas"));
    Designer.SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
    Designer.SetVCLComponentBased(true);
    Designer.AddWiring(QStringLiteral("Form1"), QStringLiteral("OnCreate"), QStringLiteral("FormCreate"));
    Designer.AddWiring(QStringLiteral("Form1"), QStringLiteral("OnDestroy"), QStringLiteral("FormDestroy"));
    Designer.AddWiring(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("button1click"));
  }
  TModuleItem* Module = nullptr;
  TFakeDesignerInterface Designer;
};

TEST_F(UnwiredHandlers, OnlyUnwiredDefaultVisibilityMethodsAreHinted) {
  AppendUnwiredEventhandlersHints(Module, &Designer, Hints.get());
  // Unwired is implemented at line 37 (1-based), indented by two.
  EXPECT_EQ(MessageLines(Hints.get()), QStringList{"37:2 Information Unwired is unwired [Unused event handlers]"});
}

TEST_F(UnwiredHandlers, NothingWithoutTheMetricOrAVCLResourceModule) {
  {
    // The block ends the update object before the hints are requested.
    TKyxMetricsOptionsUpdate update(*KyxMetricsOptions());
    KyxMetricsOptions()->SetDisabledMetrics(TKyxMetrics{mtUnwiredEventhandlers});
  }
  AppendUnwiredEventhandlersHints(Module, &Designer, Hints.get());
  EXPECT_EQ(Hints->MsgCount(), 0);
  {
    // The metric is enabled again first; otherwise the checks below would find no messages
    // whatever the designer says.
    TKyxMetricsOptionsUpdate update(*KyxMetricsOptions());
    KyxMetricsOptions()->SetDisabledMetrics({});
  }
  Designer.SetVCLComponentBased(false);
  AppendUnwiredEventhandlersHints(Module, &Designer, Hints.get());
  EXPECT_EQ(Hints->MsgCount(), 0);
  // The flag goes back to true so that the other root class is the one remaining reason for an
  // empty list.
  Designer.SetVCLComponentBased(true);
  Designer.SetRoot(QStringLiteral("Form2"), QStringLiteral("TForm2"), true);
  AppendUnwiredEventhandlersHints(Module, &Designer, Hints.get());
  EXPECT_EQ(Hints->MsgCount(), 0);
  TFakeDesignerInterface none;
  none.SetVCLComponentBased(true);
  AppendUnwiredEventhandlersHints(Module, &none, Hints.get());
  AppendUnwiredEventhandlersHints(Module, nullptr, Hints.get());
  EXPECT_EQ(Hints->MsgCount(), 0);
}

}  // namespace
}  // namespace kyx::test
