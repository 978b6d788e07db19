// The inherited method navigator over the units in tests/data/explorer/goto/, loaded into the
// add-in's module cache: the chain followed in one unit and across units, method kinds, the
// top of the chain, a recursive chain and an unknown ancestor; the cache is never left locked.
#include "IDEExplorer/Explorer/MethodNavigators.h"

#include "../DelphiIDE/KyxModuleCacheTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/Kyx.Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

class MethodNavigatorTest : public KyxModuleCacheTest {
protected:
  // Copies the fixture unit into the test folder and parses it into the cache.
  TModuleItem* Load(const QString& Unit) {
    QFile F(TestDataDir() + QStringLiteral("/explorer/goto/") + Unit + QStringLiteral(".pas"));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Unit.toStdString();
    const QString Path = Dir.Write(Unit + QStringLiteral(".pas"), F.readAll());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Path);
    EXPECT_TRUE(Info && Info->ForceSynchronization()) << Unit.toStdString();
    return Info ? Info->Module() : nullptr;
  }
  static TMethodItem* MethodOf(TModuleItem* Module, const QString& Class, const QString& Method) {
    if (!Module) return nullptr;
    int Index = -1;
    if (!Module->FindRefTypeName(Class, ClassKinds, Index)) return nullptr;
    TCodeItem* C = Module->TypeItems(Index);
    for (int I = 0; I < C->ChildCount(); ++I)
      if (auto* M = dynamic_cast<TMethodItem*>(C->Children(I)); M && M->Name() == Method) return M;
    return nullptr;
  }
};

TEST_F(MethodNavigatorTest, NavigatorTable) {
  Load(QStringLiteral("GotoBase"));
  Load(QStringLiteral("GotoRoot"));
  Load(QStringLiteral("GotoLoopB"));
  TModuleItem* Derived = Load(QStringLiteral("GotoDerived"));
  TModuleItem* LoopA = Load(QStringLiteral("GotoLoopA"));
  TModuleItem* Root = Cache()->ReferToModuleInfo(Dir.File(QStringLiteral("GotoRoot.pas")))->Module();
  const struct {
    TModuleItem* Module;
    const char* Class;
    const char* Method;
    const char* Ancestor;  // nullptr: the navigator raises Message
    const char* ModuleFile;
    const char* Message;
  } Rows[] = {
      // The same unit: the module name stays empty.
      {Derived, "TGotoLeaf", "Layout", "TGotoDerived", "", nullptr},
      // The base unit, through the cache.
      {Derived, "TGotoDerived", "Paint", "TGotoBase", "GotoBase.pas", nullptr},
      // A function overrides a procedure of the same name: both are methods.
      {Derived, "TGotoDerived", "Draw", "TGotoBase", "GotoBase.pas", nullptr},
      // A constructor passes over the procedure Reset up to the root class.
      {Derived, "TGotoDerived", "Reset", nullptr, nullptr, "Inherited method Reset not found"},
      // Up to the root class through two units.
      {Derived, "TGotoLeaf", "Orphaned", nullptr, nullptr, "Inherited method Orphaned not found"},
      // No explicit ancestor: the language's root class, in the unit that declares it.
      {Derived, "TGotoPlain", "Free", "TObject", "GotoRoot.pas", nullptr},
      // The root class names itself as its default ancestor: it is seen twice.
      {Root, "TObject", "Free", nullptr, nullptr, "Recursion in inheritance chain locating TObject"},
      {LoopA, "TGotoLoopA", "Run", nullptr, nullptr, "Recursion in inheritance chain locating TGotoLoopA"},
      {Derived, "TGotoLost", "Paint", nullptr, nullptr, "Cannot locate ancestor \"TGotoMissing\""},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Class) + "." + Row.Method);
    TMethodItem* M = MethodOf(Row.Module, QLatin1StringView(Row.Class), QLatin1StringView(Row.Method));
    ASSERT_NE(M, nullptr);
    TInheritedMethodNavigator N;
    if (Row.Ancestor) {
      EXPECT_TRUE(N.LocateInheritedMethod(M));
      EXPECT_EQ(N.CurrentAncestor(), QLatin1StringView(Row.Ancestor));
      EXPECT_EQ(QFileInfo(N.ModuleName()).fileName(), QLatin1StringView(Row.ModuleFile));
      EXPECT_EQ(N.ModuleName().isEmpty(), QLatin1StringView(Row.ModuleFile).isEmpty());
      EXPECT_EQ(N.SourceMethod(), QLatin1StringView(Row.Method));
      EXPECT_EQ(N.ClassKind(), ckClass);
    } else {
      try {
        N.LocateInheritedMethod(M);
        ADD_FAILURE() << "no exception";
      } catch (const EKvToolsException& E) {
        EXPECT_EQ(E.Message(), QLatin1StringView(Row.Message));
      }
    }
    EXPECT_EQ(Cache()->LockCount(), 0);
  }
}

TEST_F(MethodNavigatorTest, TheHierarchyListsTheVisitedClasses) {
  Load(QStringLiteral("GotoBase"));
  TModuleItem* Derived = Load(QStringLiteral("GotoDerived"));
  TInheritedMethodNavigator N;
  ASSERT_TRUE(N.LocateInheritedMethod(MethodOf(Derived, QStringLiteral("TGotoDerived"), QStringLiteral("Paint"))));
  EXPECT_EQ(N.Hierarchy(), (QStringList{QStringLiteral("TGotoDerived"), QStringLiteral("TGotoBase")}));
}

TEST_F(MethodNavigatorTest, AnAncestorNoModuleDeclaresCannotBeLocated) {
  // GotoBase is not loaded: neither the parsed modules nor the known modules declare it.
  TModuleItem* Derived = Load(QStringLiteral("GotoDerived"));
  TInheritedMethodNavigator N;
  try {
    N.LocateInheritedMethod(MethodOf(Derived, QStringLiteral("TGotoDerived"), QStringLiteral("Paint")));
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot locate ancestor \"TGotoBase\""));
  }
  EXPECT_EQ(Cache()->LockCount(), 0);
  EXPECT_FALSE(N.LocateInheritedMethod(nullptr));
}

}  // namespace
}  // namespace kyx::test
