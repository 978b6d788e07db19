// A sweep of the class member editor over real units, run by hand: every unit of a folder (or
// one file) is linked into the headless text host and each class of it gets "Add Field", "Add
// Method" and "Add Property" (the dialogs accepted unchanged) and the renames of its first
// method, field and property and of the class itself (the scope question answered Yes).
// Refusals (EKvToolsException, EAbort) are fine; an abort, a sanitizer report or a hang is a
// fault of the engine. Disabled by default:
//
//   KYX_SWEEP_PATH=/usr/share/fpcsrc/3.2.2/packages/fcl-base/src
//   build/test/bin/kyx_tests_editing --gtest_also_run_disabled_tests --gtest_filter='MemberEditorSweep*'
//
// One line per unit: "sweep <file> classes=N commands=N refused=N damaged=N" (damaged: the
// commands after which the parser could read fewer declarations than before); with KYX_SWEEP_VERBOSE set,
// also each command as it starts (so a hang or abort names its command); with KYX_SWEEP_OUT
// naming a folder, the edited text of each unit is written there; KYX_SWEEP_ONLY names the one
// command to run ("Add Field").
#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/PropLinks.h"
#include "Engine/SortingOpts.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/DelphiExplorerTestSupport.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/Editable.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace kyx::test {
namespace member_sweep {

// A class of the parse, found again after each command by its position among the classes.
TCodeItem* SweepNthClass(TCodeItem* Item, int& Index) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (ClassKinds.Contains(child->Kind()) && Index-- == 0) return child;
    if (TCodeItem* found = SweepNthClass(child, Index)) return found;
  }
  return nullptr;
}

int SweepClassCount(TCodeItem* Item) {
  int count = 0;
  for (int i = 0; i < Item->ChildCount(); ++i)
    count += (ClassKinds.Contains(Item->Children(i)->Kind()) ? 1 : 0) + SweepClassCount(Item->Children(i));
  return count;
}

// Items the parser could not read whole: a command that breaks the text adds some.
int SweepBadFormatCount(TCodeItem* Item) {
  int count = Item->BadFormat() ? 1 : 0;
  for (int i = 0; i < Item->ChildCount(); ++i) count += SweepBadFormatCount(Item->Children(i));
  return count;
}

TCodeItem* SweepFirstChild(TCodeItem* Class, TCodeItemKind Kind) {
  for (int i = 0; i < Class->ChildCount(); ++i)
    if (Class->Children(i)->Kind() == Kind && !Class->Children(i)->Name().isEmpty()) return Class->Children(i);
  return nullptr;
}

// The new name of a renamed item: "Swept" appended to the name, before its generic parameters.
QString SweptName(const QString& Name) {
  const qsizetype params = Name.indexOf(u'<');
  return params < 0 ? Name + QStringLiteral("Swept") : Name.left(params) + QStringLiteral("Swept") + Name.mid(params);
}

class MemberEditorSweep : public DelphiExplorerTest {
protected:
  void SetUp() override {
    DelphiExplorerTest::SetUp();
    InitPreferences();
    InitializeSortingOptions();
    InitializeEditable();
    InitModuleEditors();
    InitializePascalEditors();
    InitializeJarnexEditors();
    InitializePropLinks();
    RegisterScriptedEditors();
    TEditorScripts::Clear();
    ResetEditingOptions();
    ResetEditingHooks();
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TJarnexEditor>(Module, Synchronizer);
    };
  }
  void TearDown() override {
    TEditorScripts::Clear();
    UnregisterScriptedEditors();
    ResetModuleEditorFactory();
    ResetEditingHooks();
    FinalizePropLinks();
    FinalizeJarnexEditors();
    FinalizePascalEditors();
    FinalizeModuleEditors();
    FinalizeEditable();
    FinalizeSortingOptions();
    FinalizeJarnexOpts();
    DelphiExplorerTest::TearDown();
  }

  // KYX_SWEEP_OPTIONS, a comma list: "module" renames members throughout the unit, "unit"
  // renames classes throughout the unit, "plain" replaces in comments and strings too.
  static void SweepOptions() {
    const QStringList options = qEnvironmentVariable("KYX_SWEEP_OPTIONS").split(u',', Qt::SkipEmptyParts);
    TKyxRedivedErivivoOptions* rename = KyxRedivedErivivoOptions();
    if (options.contains(QStringLiteral("module"))) {
      rename->SetMethodRenameScope(mrsModule);
      rename->SetPropertyRenameScope(mrsModule);
    }
    if (options.contains(QStringLiteral("unit"))) rename->SetRenameClassInUnit(true);
    if (options.contains(QStringLiteral("plain"))) rename->SetPlainText(true);
  }

  struct TSweepCounts {
    int Classes = 0;
    int Commands = 0;
    int Refused = 0;
    // Commands after which the parser read fewer declarations whole than before.
    int Damaged = 0;
  };

  void SweepUnit(const QString& File) {
    const bool verbose = qEnvironmentVariableIsSet("KYX_SWEEP_VERBOSE");
    const QFileInfo info(File);
    TSweepCounts counts;
    TTextModuleLink link(info.fileName());
    TStringList lines;
    lines.SetText(LoadStringFromFile(File));
    link.LoadLines(lines.ToStringList());
    counts.Classes = SweepClassCount(link.Module().get());
    auto run = [&](int ClassIndex, const char* What, const std::function<void(TCodeItem*)>& Command) {
      int index = ClassIndex;
      TCodeItem* c = SweepNthClass(link.Module().get(), index);
      if (!c) return;
      if (const QString only = qEnvironmentVariable("KYX_SWEEP_ONLY"); !only.isEmpty() && only != QLatin1String(What))
        return;
      if (verbose)
        std::fprintf(stderr, "sweep %s class %d %s: %s\n", qUtf8Printable(info.fileName()), ClassIndex,
                     qUtf8Printable(c->Name()), What);
      ++counts.Commands;
      ResetEditingOptions();
      SweepOptions();
      const int badBefore = SweepBadFormatCount(link.Module().get());
      const QString name = c->Name();
      try {
        Command(c);
      } catch (const Exception& E) {
        ++counts.Refused;
        if (verbose) std::fprintf(stderr, "  refused: %s: %s\n", E.ClassName(), qUtf8Printable(E.Message()));
      }
      if (const int badAfter = SweepBadFormatCount(link.Module().get()); badAfter > badBefore) {
        ++counts.Damaged;
        std::fprintf(stderr, "  damaged: %s on %s made %d more items unreadable\n", What, qUtf8Printable(name),
                     badAfter - badBefore);
      }
    };
    auto add = [&](TCodeItemKind Kind) {
      return [&link, Kind](TCodeItem* C) {
        link.EditorInterface()->SetCursor(C->LineNr(), 0);
        link.Editor()->AddMemberAtCurLine(Kind);
      };
    };
    auto rename = [&](TCodeItemKind Kind) {
      return [&link, Kind](TCodeItem* C) {
        TCodeItem* item = Kind == ckNone ? C : SweepFirstChild(C, Kind);
        if (item) link.Editor()->RenameItem(item, item->Name(), SweptName(item->Name()));
      };
    };
    for (int i = 0; i < counts.Classes; ++i) {
      run(i, "Add Field", add(ckField));
      run(i, "Add Method", add(ckMethod));
      run(i, "Add Property", add(ckProperty));
      run(i, "rename method", rename(ckMethod));
      run(i, "rename field", rename(ckField));
      run(i, "rename property", rename(ckProperty));
      run(i, "rename class", rename(ckNone));
    }
    if (const QString out = qEnvironmentVariable("KYX_SWEEP_OUT"); !out.isEmpty())
      SaveStringToFile(out + u'/' + info.fileName(), link.Buffer()->Text());
    std::printf("sweep %s classes=%d commands=%d refused=%d damaged=%d\n", qUtf8Printable(File), counts.Classes,
                counts.Commands, counts.Refused, counts.Damaged);
    std::fflush(stdout);
  }
};

TEST_F(MemberEditorSweep, DISABLED_RunsMemberCommandsOnEveryClass) {
  const QString path = qEnvironmentVariable("KYX_SWEEP_PATH");
  if (path.isEmpty()) GTEST_SKIP() << "KYX_SWEEP_PATH names no unit or folder";
  const QFileInfo info(path);
  QStringList files;
  if (info.isDir()) {
    for (const QFileInfo& f : QDir(path).entryInfoList({QStringLiteral("*.pp"), QStringLiteral("*.pas")}, QDir::Files,
                                                     QDir::Name))
      files << f.absoluteFilePath();
  } else {
    files << info.absoluteFilePath();
  }
  for (const QString& file : files) SweepUnit(file);
}

}  // namespace member_sweep
}  // namespace kyx::test
