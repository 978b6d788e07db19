// explorerbench: what the explorer's builders cost after every pause in typing, on the GUI
// thread: the contents tree in its three modes (ancestor and interface references on) into a
// text outline, and the member rows of a class in the six sort modes (dispatch grouping and
// local routines on).
//
//   explorerbench [--runs N] [--related-files N] [--series | --typing N | FILE [CLASS]]
//
// --typing N: only N pauses in typing on a generated 5 MB unit with the explorer open, the main
// thread's time per pause against the goal of 50 ms (see TypingMs).
//
// FILE [CLASS]: only the trees of that unit and the member rows of its class CLASS (by name; by
// default the class with the most children), with the goals of (a). --series: only the
// hierarchy tree of generated units of 1,000, 5,000, 20,000 and 80,000 classes, and the
// exponent of its time in the number of classes ("hierarchy_exponent=X goal<=1.15").
//
// Inputs: (a) a generated class of 5,000 members (fields, methods, properties, events; a tenth
// of the methods with local routines; events with Do* dispatch methods), (b) 1,000 generated
// classes of 5 members each in a hierarchy of depth 10 and fan-out 3 below 30 outside
// ancestors, (c) lcl/comctrls.pp and lcl/controls.pp of the Lazarus sources when installed.
// For (b) the hierarchy placement and the declaration order check also run as the plain
// scans they replace. One line per measure, then the summary line
// "explorerbench members5000_ms=… tree1000_ms=… rows=… row_bytes=…" (goals: under 20 ms each).
//
// Then the explorer frame offscreen over the stand-in IDE: ExplorerChange on (a), (b) and (c)
// with a restored tree state (hierarchy mode, half the nodes collapsed) and the hint producers,
// its parts apart (tree, member list, producers, class look-ups by reference name, cache lock
// held), the member rebuild of the selected class alone, and the filter re-run of a keystroke in the
// member search ("a", "ab", "abc") on (a), with the line
// "explorerbench frame5000_ms=… frame1000_ms=… keystroke_ms=… locate_ms=…" (goals: under 50, 50,
// 20 and 1 ms), locate_ms being the cursor following (LocateEditorPos, SyncOnly) at 100 cursor
// positions over the members of (a), per call.
//
// Last, the related-classes pop-up: the module cache filled with the units of the Free Pascal
// RTL and packages (/usr/share/fpcsrc/3.2.2, when installed; --related-files N parses only the
// first N; ".pp" units through ".pas" links), the pop-up populated for the class with the most direct descendants, with the
// line "explorerbench related … related_ms=… related_lock_ms=…", related_lock_ms being the time
// the cache lock is held per populate (goal: under 50 ms). The summary line of the frame ends
// in the same related_lock_ms (-1 when the sources are not installed).

#include "BenchSeries.h"
#include "Editing/DisplCache.h"
#include "Editing/Kyx.Explorer.Filter.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Explorer/ClassTreeBuilders.h"
#include "IDEExplorer/Explorer/ExplorerHints.h"
#include "IDEExplorer/Explorer/MembersViewBuilders.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/KyxMetrics.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/Classes.h"
#include "World/ClassEx.h"
#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Controls/ASTreeView.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Editing/KyxHistories.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/KyxModuleCaches.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/ExplorerFrm.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/KyxRelatedClassesFrm.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtils.h"
#include "World/Timers.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kyx;

int Runs = 15;
// The Free Pascal units parsed for the related-classes measure; 0: all.
int RelatedFiles = 0;
// --typing N: the typing pauses on a 5 MB unit only (see TypingMs).
int TypingPauses = 0;

// The median milliseconds of Runs calls of Work.
double MedianMs(const std::function<void()>& Work) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// (a): one class of 5,000 members.
QString BigClassUnit() {
  QString intf = QStringLiteral("unit BigClass;\ninterface\ntype\n  TNotifyEvent = procedure(Sender: TObject) of object;\n"
                                "  TBig = class\n  private\n");
  QString impl = QStringLiteral("implementation\n");
  const int groups = 1000;  // five members each
  for (int i = 0; i < groups; ++i) intf += QStringLiteral("    FValue%1: Integer;\n    FOnEvent%1: TNotifyEvent;\n").arg(i);
  intf += QStringLiteral("  protected\n");
  for (int i = 0; i < groups; ++i) {
    intf += QStringLiteral("    procedure DoEvent%1; virtual;\n    function Compute%1(A: Integer): Integer;\n").arg(i);
    impl += QStringLiteral("procedure TBig.DoEvent%1;\nbegin\nend;\n\nfunction TBig.Compute%1(A: Integer): Integer;\n").arg(i);
    if (i % 5 == 0)  // a tenth of the methods
      impl += QStringLiteral("  procedure Local%1;\n  begin\n  end;\n").arg(i);
    impl += QStringLiteral("begin\n  Result := A;\nend;\n\n");
  }
  intf += QStringLiteral("  public\n");
  for (int i = 0; i < groups; ++i) intf += QStringLiteral("    property Value%1: Integer read FValue%1 write FValue%1;\n").arg(i);
  intf += QStringLiteral("  published\n");
  for (int i = 0; i < groups; ++i)
    intf += QStringLiteral("    property OnEvent%1: TNotifyEvent read FOnEvent%1 write FOnEvent%1;\n").arg(i);
  intf += QStringLiteral("  end;\n\n");
  return intf + impl + QStringLiteral("end.\n");
}

// (b): 1,000 classes of five members: 30 outside ancestors, each the root of a tree of
// fan-out 3 and depth up to 10, filled breadth first; listed in a scrambled order.
QString HierarchyUnit(int Count = 1000) {
  struct TGenClass {
    QString Name;
    QString Ancestor;
  };
  std::vector<TGenClass> classes;
  std::vector<std::pair<QString, int>> frontier;  // name, depth
  for (int r = 0; r < 30; ++r) frontier.push_back({QStringLiteral("TExternal%1").arg(r), 0});
  const size_t count = static_cast<size_t>(Count);
  // Depth 10 holds 30 * (3 + ... + 3^10) classes; larger counts go on below it.
  const int maxDepth = Count <= 1000 ? 10 : 20;
  for (size_t head = 0; classes.size() < count && head < frontier.size(); ++head) {
    const auto [parent, depth] = frontier[head];
    if (depth >= maxDepth) continue;
    for (int k = 0; k < 3 && classes.size() < count; ++k) {
      const QString name = QStringLiteral("TGen%1").arg(classes.size());
      classes.push_back({name, parent});
      frontier.push_back({name, depth + 1});
    }
  }
  QString text = QStringLiteral("unit Hierarchy%1;\ninterface\ntype\n  IGenIntf = interface end;\n").arg(Count);
  for (size_t i = 0; i < classes.size(); ++i) {
    const TGenClass& c = classes[(i * 617) % classes.size()];
    text += QStringLiteral("  %1 = class(%2, IGenIntf)\n  private\n    FA: Integer;\n    FB: string;\n  public\n"
                           "    procedure Run;\n    function Get: Integer;\n    property A: Integer read FA;\n  end;\n")
                .arg(c.Name, c.Ancestor);
  }
  return text + QStringLiteral("implementation\nend.\n");
}

// The hierarchy placement as the plain scan over the sorted classes.
class TPlainScanBuilder : public TClassTreeBuilder {
public:
  using TClassTreeBuilder::TClassTreeBuilder;

protected:
  void HandleAncestor(const QString& Name, TNode Parent) override {
    TStringList& classes = Classes();
    for (int i = 0; i < classes.Count();) {
      auto* cls = static_cast<TClassItem*>(classes.Objects(i));
      if (!SameName(ReducedAncestor(cls), Name)) {
        ++i;
        continue;
      }
      classes.Delete(i);
      HandleAncestor(cls->RefTypeName(), CreateClassNode(Parent, cls));
      i = 0;
    }
  }
};

struct TParsed {
  std::unique_ptr<TModuleExplorer> Explorer;
  TModuleItem* Module() const { return Explorer->Module(); }
};

TParsed ParseText(const QString& Text, const QString& FileName) {
  TParsed parsed{ExplorerRegistry->CreateExplorer(lanPascal)};
  TStringList lines;
  lines.SetText(Text);
  parsed.Explorer->Module()->SetFileName(FileName);
  parsed.Explorer->Refresh(&lines);
  return parsed;
}

// Milliseconds of one contents rebuild in Mode; Nodes gets the node count.
double TreeMs(TModuleItem* Module, TContentsDisplayMode Mode, bool Plain, int& Nodes) {
  std::vector<std::unique_ptr<TCodeItem>> references;
  TExplorerReferenceHost host(references);
  TOutlineNodeSink sink;
  const auto hook = [&host](TKyxCustomItemKind Kind, TClassKind ClassKind) { return host.CreateReferenceItem(Kind, ClassKind); };
  const double ms = MedianMs([&] {
    sink.Clear();
    host.ClearReferenceItems();
    std::unique_ptr<TClassTreeBuilder> builder = Plain ? std::make_unique<TPlainScanBuilder>(sink, hook, Module, nullptr)
                                                       : std::make_unique<TClassTreeBuilder>(sink, hook, Module, nullptr);
    builder->SetShowAncestors(true);
    builder->SetShowInterfaceSupport(true);
    builder->SetQualifyNestedClasses(true);
    builder->RebuildTree(Mode);
    builder->InsertModuleSections();
  });
  Nodes = sink.NodeCount();
  return ms;
}

// Milliseconds of one member rebuild of Parent in Mode; Rows and RowBytes get the row count
// and the bytes per row.
double MembersMs(TCodeItem* Parent, TMemberOrder Mode, int& Rows, double& RowBytes) {
  TMembersFilter filter;
  filter.SetClassMemFilter(TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause});
  filter.SetCurContent(Parent->Kind());
  filter.SetVisiblities(AllVisibilities);
  filter.SetModule(Parent->GetParentModule());
  filter.SetShowAccessors(true);
  filter.SetShowContainers(true);
  filter.SetShowLocalProcs(true);
  filter.SetShowTypes(true);
  filter.SetShowUnhandledTypes(true);
  JarnexOptions()->SetDetailsSortMode(Mode);
  JarnexOptions()->SetDetailsSortOptions(TDetailsSortOptions{dsoGroupAccess, dsoGroupClassMembers, dsoGroupDispatchMethods});
  TDisplayCache details;
  const double ms = MedianMs([&] {
    details.Clear();
    details.SetSortMode(moCode);
    TMembersViewBuilder::Execute(Parent, &details, &filter);
  });
  Rows = details.Count();
  double bytes = 0;
  for (int i = 0; i < details.Count(); ++i) {
    const TCacheItem* row = details.Rows(i);
    bytes += double(sizeof(TCacheItem)) + double(sizeof(void*)) + 2.0 * double(row->Text.capacity() + row->Name.capacity());
  }
  RowBytes = Rows > 0 ? bytes / Rows : 0;
  return ms;
}

const char* ModeName(TContentsDisplayMode Mode) {
  return Mode == dmCode ? "code" : Mode == dmSorted ? "sorted" : "hierarchy";
}

const char* const OrderNames[] = {"code", "name", "visibility", "kind", "visibility_kind", "kind_visibility"};

// The largest class-kind item of the module (by children).
TCodeItem* LargestClass(TModuleItem* Module) {
  TCodeItemList types;
  Module->GetFilteredTypes(types, ClassKinds);
  TCodeItem* best = nullptr;
  for (TCodeItem* t : types)
    if (!best || t->ChildCount() > best->ChildCount()) best = t;
  return best;
}

// Trees and members of one unit; returns the worst member time.
double BenchUnit(const char* Label, TModuleItem* Module, TCodeItem* MembersOf, double& WorstTree, int& RowsOut,
                 double& RowBytesOut) {
  WorstTree = 0;
  for (TContentsDisplayMode mode : {dmCode, dmSorted, dmHierarchy}) {
    int nodes = 0;
    const double ms = TreeMs(Module, mode, false, nodes);
    WorstTree = std::max(WorstTree, ms);
    std::printf("explorerbench %s tree_%s_ms=%.3f nodes=%d\n", Label, ModeName(mode), ms, nodes);
  }
  double worst = 0;
  if (!MembersOf) return worst;
  for (int order = moCode; order <= moKindVisibility; ++order) {
    int rows = 0;
    double rowBytes = 0;
    const double ms = MembersMs(MembersOf, TMemberOrder(order), rows, rowBytes);
    worst = std::max(worst, ms);
    RowsOut = rows;
    RowBytesOut = rowBytes;
    std::printf("explorerbench %s members_%s_ms=%.3f class=%s rows=%d row_bytes=%.0f\n", Label, OrderNames[order], ms,
                qUtf8Printable(MembersOf->Name()), rows, rowBytes);
  }
  return worst;
}

QString FindLazarusUnit(const QString& Relative) {
  for (const QString& root : {QStringLiteral("/usr/lib/lazarus"), QStringLiteral("/usr/share/lazarus")}) {
    if (QFileInfo(root + u'/' + Relative).isFile()) return root + u'/' + Relative;
    for (const QString& sub : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      if (QFileInfo(root + u'/' + sub + u'/' + Relative).isFile()) return root + u'/' + sub + u'/' + Relative;
  }
  return QString();
}

// --- the frame ------------------------------------------------------------------------------

uint32_t BenchTicks = 1000;

void Advance(uint32_t Ms) {
  BenchTicks += Ms;
  TimerPool()->Tick();
}

// The frame over the stand-in IDE on Text: ExplorerChange with half the nodes collapsed in
// hierarchy mode, the member rebuild apart, and (with Keystrokes) the search filter re-runs.
double FrameMs(ota::host::TToolsAPIHost& Host, QTemporaryDir& Dir, const char* Label, const QString& Name,
               const QString& Text, double* KeystrokeMs, double* LocateMs = nullptr) {
  const auto Buffer = Host.OpenBuffer(Dir.filePath(Name), Text.toStdString());
  TModuleInfo* Info = KyxModuleCache()->ReferToModuleInfo(Buffer->FileName());
  if (!Info || !Info->ForceSynchronization()) return -1;
  Host.SwitchTo(Buffer);
  Advance(1000);
  QWidget Window;
  auto* Layout = new QVBoxLayout(&Window);
  auto* Frame = TBaseFrame::Create<TKvExplorerForm>(&Window);
  Layout->addWidget(Frame);
  Frame->InitSettings();
  Window.resize(420, 640);
  Window.show();
  JarnexOptions()->SetContentsDisplayMode(dmHierarchy);
  Frame->ExplorerChange(nullptr);
  // Half the nodes with children collapsed, kept by the tree state across the rebuilds.
  int Seen = 0;
  const std::function<void(TTreeNode*)> Collapse = [&](TTreeNode* Node) {
    for (int I = 0; I < Node->Count(); ++I) Collapse(Node->Item(I));
    if (Node->Count() > 0 && Seen++ % 2 == 0) Node->Collapse(false);
  };
  for (int I = 0; I < Frame->ContentsTree()->topLevelItemCount(); ++I)
    Collapse(static_cast<TTreeNode*>(Frame->ContentsTree()->topLevelItem(I)));
  Frame->SelectDefaultContainer();
  // The parts of ExplorerChange apart, as means over the runs: the contents tree, the
  // member list, the message producers, and of the module cache the class look-ups by
  // reference name and the time its lock was held.
  TModuleCache::TUsageCounters& Usage = ModuleCache()->UsageCounters();
  Frame->ResetRebuildTimes();
  Usage.Reset();
  Usage.Enabled = true;
  const double Change = MedianMs([&] { Frame->ExplorerChange(nullptr); });
  Usage.Enabled = false;
  const TKvExplorerForm::TRebuildTimes Parts = Frame->RebuildTimes();
  const auto PerRunMs = [](int64_t Ns) { return double(Ns) / 1e6 / Runs; };
  std::printf("explorerbench %s change_tree_ms=%.3f change_details_ms=%.3f change_producers_ms=%.3f "
              "find_class_calls=%.1f cache_lock_ms=%.3f\n",
              Label, PerRunMs(Parts.TreeNs), PerRunMs(Parts.DetailsNs), PerRunMs(Parts.ProducersNs),
              double(Usage.FindClassCalls) / Runs, PerRunMs(Usage.LockHeldNs));
  TCodeItem* Selected = Frame->GetSelectedContents();
  const double Details = MedianMs([&] { Frame->RebuildDetails(Selected); });
  std::printf("explorerbench %s frame_change_ms=%.3f details_ms=%.3f nodes=%d rows=%d\n", Label, Change, Details,
              Frame->ContentsTree()->Items().Count(), Frame->Details().Count());
  const auto View = Buffer->TopView();
  const QStringList Lines = Text.split(u'\n');
  // The lines of (a)'s class members; the filter runs with the cursor in them, as a user who
  // types in the member search looks at the class's members.
  const int First = int(Lines.indexOf(QStringLiteral("  TBig = class"))) + 2;
  const int Last = int(Lines.indexOf(QStringLiteral("  end;"), First));
  if (KeystrokeMs) {
    View->SetCursorPos({5, First});
    Frame->LocateEditorPos(true, nullptr, false);
    double Worst = 0;
    for (const char* Typed : {"a", "ab", "abc"}) {
      Frame->MemberSearchEdit()->setText(QString::fromLatin1(Typed));
      const double Ms = MedianMs([&] { Frame->FilterChange(nullptr); });
      Worst = std::max(Worst, Ms);
      std::printf("explorerbench %s keystroke_%s_ms=%.3f rows=%d\n", Label, Typed, Ms, Frame->Details().Count());
    }
    *KeystrokeMs = Worst;
  }
  if (LocateMs) {
    // The cursor following: LocateEditorPos (SyncOnly) at 100 cursor positions spread over
    // the class's members, the mean of a call.
    Frame->MemberSearchEdit()->setText(QString());
    Frame->FilterChange(nullptr);
    double Total = 0;
    int Calls = 0;
    for (int Run = 0; Run < Runs; ++Run)
      for (int I = 0; I < 100; ++I) {
        View->SetCursorPos({5, First + I * std::max(1, Last - First) / 100});
        const auto Start = std::chrono::steady_clock::now();
        Frame->LocateEditorPos(true, nullptr, false);
        Total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
        ++Calls;
      }
    *LocateMs = Total / Calls;
    std::printf("explorerbench %s locate_ms=%.3f calls=%d\n", Label, *LocateMs, Calls);
  }
  Frame->Destroy();
  Window.hide();
  delete Frame;
  JarnexOptions()->SetContentsDisplayMode(dmCode);
  Host.CloseBuffer(Buffer);
  return Change;
}

// (d): a unit of about Lines lines (170,000: some 5 MB and 4,000 classes): classes of five
// methods in a tree of fan-out 3, the implementations of every tenth class with TODO comments,
// each class with a line of 150 columns.
QString TypingUnit(int Lines) {
  QString intf = QStringLiteral("unit Typing;\n\ninterface\n\ntype\n");
  QString impl = QStringLiteral("implementation\n\n");
  for (int c = 0, lines = 8; lines < Lines; ++c, lines += 42) {
    // A tree of classes: TTypingClass0 below TObject, each further one below the class of a third
    // its number.
    const QString ancestor = c == 0 ? QStringLiteral("TObject") : QStringLiteral("TTypingClass%1").arg(c / 3);
    intf += QStringLiteral("  TTypingClass%1 = class(%2)\n  private\n    FCurrentValue: Integer;\n  public\n")
                .arg(c)
                .arg(ancestor);
    for (int m = 0; m < 5; ++m) {
      intf += QStringLiteral("    procedure RunCommand%1(AValue: Integer; const AText: string);\n").arg(m);
      // A TODO comment in every tenth class.
      impl += QStringLiteral("procedure TTypingClass%1.RunCommand%2(AValue: Integer; const AText: string);\nbegin\n"
                             "  // %3 the command\n  FCurrentValue := AValue + Length(AText);\nend;\n\n")
                  .arg(c)
                  .arg(m)
                  .arg(c % 10 == 0 ? QStringLiteral("TODO: check") : QStringLiteral("Runs"));
    }
    intf += QStringLiteral("    // %1\n  end;\n\n").arg(QString(140, u'x'));
  }
  return intf + impl + QStringLiteral("end.\n");
}

// --typing: pauses in typing on (d) with the explorer open (in code mode, then in hierarchy
// mode), the live metrics on: per pause a key typed
// into a method body in the middle of the unit, then the re-parse of the module cache (on the
// main thread here; the background worker's part when the add-in runs), then what the main
// thread does: the explorer's rebuild (ExplorerChange: the old tree is let go there, the new
// one pinned), the cursor following (LocateEditorPos), the entity at the cursor (the cache
// entry's LineColumnToItem, as the current entity tracker asks it) and the timers due after them. One line per part (medians), then
// "explorerbench typing bytes=N lines=N classes=N pauses=N gui_ms=X parse_ms=Y plain_parse_ms=Z
// reparse_per_parse=R gui_goal<=50 ok|over reparse_goal<=1.2 ok|over", X and Y of the slower mode,
// Z one parse of the text by an explorer of its own (the parse includes freeing the tree).
int TypingMs(ota::host::TToolsAPIHost& Host, QTemporaryDir& Dir, int Pauses) {
  InitializeKyxMetrics();
  const QString Text = TypingUnit(170000);
  const QStringList Lines = Text.split(u'\n');
  const auto Buffer = Host.OpenBuffer(Dir.filePath(QStringLiteral("Typing.pas")), Text.toStdString());
  TModuleInfo* Info = KyxModuleCache()->ReferToModuleInfo(Buffer->FileName());
  if (!Info || !Info->ForceSynchronization()) return -1;
  Host.SwitchTo(Buffer);
  Advance(1000);
  QWidget Window;
  auto* Layout = new QVBoxLayout(&Window);
  auto* Frame = TBaseFrame::Create<TKvExplorerForm>(&Window);
  Layout->addWidget(Frame);
  Frame->InitSettings();
  Window.resize(420, 640);
  Window.show();
  Frame->ExplorerChange(nullptr);
  Frame->SelectDefaultContainer();
  // The cursor on the "FCurrentValue := ..." line of a method in the middle of the implementation.
  const int Impl = int(Lines.indexOf(QStringLiteral("implementation")));
  int Line = (Impl + int(Lines.size())) / 2;
  while (Line < Lines.size() && !Lines[Line].startsWith(QStringLiteral("  FCurrentValue := "))) ++Line;
  const auto View = Buffer->TopView();
  View->SetCursorPos({3, Line + 1});
  double WorstGui = 0;
  double WorstParse = 0;
  int Reparsed = 0;
  for (const TContentsDisplayMode Mode : {dmCode, dmHierarchy}) {
    JarnexOptions()->SetContentsDisplayMode(Mode);
    Frame->ExplorerChange(nullptr);
    std::vector<double> Parse, Change, Locate, Entity, Timers, Gui;
    for (int I = 0; I < Pauses; ++I) {
      Host.TypeText(Buffer, "x");
      Advance(1000);
      const bool Stale = Info->State() < msSynchronized;
      auto Start = std::chrono::steady_clock::now();
      Info->ForceSynchronization();
      const auto Ms = [&Start] {
        const auto Now = std::chrono::steady_clock::now();
        const double Result = std::chrono::duration<double, std::milli>(Now - Start).count();
        Start = Now;
        return Result;
      };
      Parse.push_back(Ms());
      if (Stale) ++Reparsed;
      Frame->ExplorerChange(nullptr);
      Change.push_back(Ms());
      Frame->LocateEditorPos(true, nullptr, false);
      Locate.push_back(Ms());
      const auto Cursor = View->CursorPos();
      volatile TCodeItem* AtCursor = Info->LineColumnToItem(Cursor.Line - 1, Cursor.Col - 1);
      (void)AtCursor;
      Entity.push_back(Ms());
      // The timers due after the rebuild (the member insight's, which lets go of the tree it
      // held).
      Advance(1000);
      Timers.push_back(Ms());
      Gui.push_back(Change.back() + Locate.back() + Entity.back() + Timers.back());
    }
    const auto Median = [](std::vector<double> V) {
      std::sort(V.begin(), V.end());
      return V.empty() ? 0.0 : V[V.size() / 2];
    };
    std::printf("explorerbench typing mode=%s parse_ms=%.2f explorer_change_ms=%.2f locate_ms=%.2f entity_ms=%.2f "
                "timers_ms=%.2f gui_ms=%.2f\n",
                ModeName(Mode), Median(Parse), Median(Change), Median(Locate), Median(Entity), Median(Timers),
                Median(Gui));
    std::fflush(stdout);
    WorstGui = std::max(WorstGui, Median(Gui));
    WorstParse = std::max(WorstParse, Median(Parse));
  }
  TModuleItem* Module = Info->Module();
  TCodeItemList Classes;
  if (Module) Module->GetFilteredTypes(Classes, ClassKinds);
  // One parse of the same text by an explorer of its own, to hold the re-parse against.
  std::vector<double> Plain;
  for (int I = 0; I < std::max(3, Pauses); ++I) {
    const auto Start = std::chrono::steady_clock::now();
    const TParsed Parsed = ParseText(Text, QStringLiteral("/bench/Typing.pas"));
    Plain.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
  }
  std::sort(Plain.begin(), Plain.end());
  const double PlainMs = Plain[Plain.size() / 2];
  std::printf("explorerbench typing bytes=%lld lines=%lld classes=%d pauses=%d gui_ms=%.2f parse_ms=%.2f "
              "plain_parse_ms=%.2f reparse_per_parse=%.2f gui_goal<=50 %s reparse_goal<=1.2 %s\n",
              static_cast<long long>(Text.toUtf8().size()), static_cast<long long>(Lines.size()),
              static_cast<int>(Classes.size()), Pauses, WorstGui, WorstParse, PlainMs, WorstParse / PlainMs,
              WorstGui <= 50 ? "ok" : "over", WorstParse / PlainMs <= 1.2 ? "ok" : "over");
  Frame->Destroy();
  Window.hide();
  delete Frame;
  Host.CloseBuffer(Buffer);
  FinalizeKyxMetrics();
  return Reparsed == 2 * Pauses ? 0 : 1;
}

// The related-classes pop-up over the Free Pascal RTL and packages in the module cache: the
// milliseconds the cache lock is held per populate, -1 without the sources.
double RelatedLockMs() {
  const QString Sources = QStringLiteral("/usr/share/fpcsrc/3.2.2");
  if (!QFileInfo(Sources + QStringLiteral("/rtl")).isDir()) {
    std::printf("explorerbench related fpcsrc not installed\n");
    return -1;
  }
  QStringList Files;
  for (const char* Sub : {"rtl", "packages"}) {
    QDirIterator It(Sources + u'/' + QLatin1StringView(Sub), {QStringLiteral("*.pp"), QStringLiteral("*.pas")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) Files << It.next();
  }
  Files.sort();
  if (RelatedFiles > 0 && Files.size() > RelatedFiles) Files = Files.mid(0, RelatedFiles);
  // The module cache takes Pascal units by their ".pas" name: a ".pp" unit is read through a
  // link of that name in a folder of the run's own (none where a ".pas" of its name is beside it).
  QTemporaryDir Links;
  for (QString& File : Files) {
    if (!File.endsWith(QStringLiteral(".pp"))) continue;
    const QString Pas = File.chopped(3) + QStringLiteral(".pas");
    const QString Link = Links.filePath(QDir(Sources).relativeFilePath(Pas));
    if (QFileInfo::exists(Pas) || !QDir().mkpath(QFileInfo(Link).path()) || !QFile::link(File, Link)) {
      File.clear();
      continue;
    }
    File = Link;
  }
  Files.removeAll(QString());
  const auto ParseStart = std::chrono::steady_clock::now();
  int Modules = 0;
  for (const QString& File : Files) {
    TModuleInfo* Info = KyxModuleCache()->ReferToModuleInfo(File);
    if (Info && Info->ForceSynchronization()) ++Modules;
  }
  const double ParseS = std::chrono::duration<double>(std::chrono::steady_clock::now() - ParseStart).count();
  // The class with the most direct descendants, and its module.
  QHash<QString, int> Descendants;
  TClassItem* Root = nullptr;
  TModuleItem* RootModule = nullptr;
  {
    TModuleCacheLock Lock(ModuleCache());
    TModuleCache* Cache = ModuleCache();
    for (int I = 0; I < Cache->Count(); ++I) {
      TModuleItem* M = Cache->Modules(I)->Module();
      for (int T = 0; M && T < M->TypeCount(); ++T)
        if (auto* C = dynamic_cast<TClassItem*>(M->TypeItems(T)); C && C->Kind() == ckClass && !C->Ancestor().isEmpty())
          ++Descendants[C->Ancestor().toLower()];
    }
    int Most = 0;
    for (int I = 0; I < Cache->Count(); ++I) {
      TModuleItem* M = Cache->Modules(I)->Module();
      for (int T = 0; M && T < M->TypeCount(); ++T) {
        auto* C = dynamic_cast<TClassItem*>(M->TypeItems(T));
        if (!C || C->Kind() != ckClass) continue;
        const int Count = Descendants.value(C->RefTypeName().toLower());
        if (Count > Most) {
          Most = Count;
          Root = C;
          RootModule = M;
        }
      }
    }
  }
  if (!Root) {
    std::printf("explorerbench related modules=%d no class with descendants\n", Modules);
    return -1;
  }
  std::unique_ptr<TKyxRelatedClassesForm> Popup(TBaseForm::Create<TKyxRelatedClassesForm>());
  TModuleCache::TUsageCounters& Usage = ModuleCache()->UsageCounters();
  Usage.Reset();
  Usage.Enabled = true;
  const double Ms = MedianMs([&] { Popup->PopulateTree(Root, RootModule); });
  Usage.Enabled = false;
  const double LockMs = double(Usage.LockHeldNs) / 1e6 / Runs;
  std::printf("explorerbench related modules=%d parse_s=%.1f class=%s descendants=%d nodes=%d related_ms=%.3f "
              "related_lock_ms=%.3f\n",
              Modules, ParseS, qUtf8Printable(Root->Name()), Descendants.value(Root->RefTypeName().toLower()),
              Popup->TreeView()->Items().Count(), Ms, LockMs);
  return LockMs;
}

int RunFrame() {
  ota::host::TToolsAPIHost Host;
  BorlandIDEServices = Host.Services();
  OTAUtilsStartUp();
  SetTickCountSource([] { return BenchTicks; });
  InitializeTimers();
  InitializeKnownModules();
  InitializeTypePresets();
  OTANotifiersStartUp();
  ModCacheReparseDelay = 60000;
  // The typing pauses run the cache's worker as the add-in does (it frees the trees let go of;
  // the re-parse delay keeps it from parsing): the other parts run without.
  DebugOptions().SetCreateThread(TypingPauses > 0);
  DebugOptions().SetAppEvents(false);
  Host.Ui().Keyboard().SetExecutableFolder(QStringLiteral("/ide/bin"));
  InitializeKyxModuleCaches();
  InitializeKyxHistories();
  InitializeDelphiModLinks();
  JarnexOptions()->SetGeneralSyncDelay(200);
  ModuleCache();
  TopModuleTrackerStartUp();
  int Result = 0;
  {
    TJarnexImagesDM Images;
    QTemporaryDir Dir;
    if (TypingPauses > 0) {
      Result = TypingMs(Host, Dir, TypingPauses) != 0 ? 1 : 0;
    } else {
    double Keystroke = 0;
    double Locate = 0;
    const double Frame5000 =
        FrameMs(Host, Dir, "a", QStringLiteral("BigClass.pas"), BigClassUnit(), &Keystroke, &Locate);
    const double Frame1000 = FrameMs(Host, Dir, "b", QStringLiteral("Hierarchy1000.pas"), HierarchyUnit(), nullptr);
    for (const char* Unit : {"lcl/comctrls.pp", "lcl/controls.pp"}) {
      const QString File = FindLazarusUnit(QString::fromLatin1(Unit));
      if (File.isEmpty()) continue;
      FrameMs(Host, Dir, Unit, QFileInfo(File).completeBaseName() + QStringLiteral(".pas"), LoadStringFromFile(File), nullptr);
    }
    const double RelatedLock = RelatedLockMs();
    std::printf("explorerbench frame5000_ms=%.3f frame1000_ms=%.3f keystroke_ms=%.3f locate_ms=%.3f related_lock_ms=%.3f\n",
                Frame5000, Frame1000, Keystroke, Locate, RelatedLock);
    if (Frame5000 < 0 || Frame1000 < 0) Result = 1;
    }
  }
  TopModuleTrackerShutDown();
  FinalizeDelphiModLinks();
  FinalizeKyxModLinks();
  FinalizeKyxHistories();
  FinalizeModuleCaches();
  FinalizeTypePresets();
  FinalizeKnownModules();
  FinalizeTimers();
  SetTickCountSource({});
  OTAUtilsShutDown();
  BorlandIDEServices.reset();
  std::fflush(stdout);
  return Result;
}

int Run() {
  double worstTree = 0;
  int rows = 0;
  double rowBytes = 0;

  const TParsed big = ParseText(BigClassUnit(), QStringLiteral("/bench/BigClass.pas"));
  TCodeItem* bigClass = LargestClass(big.Module());
  const double members5000 = BenchUnit("a", big.Module(), bigClass, worstTree, rows, rowBytes);
  const int bigRows = rows;
  const double bigRowBytes = rowBytes;
  // The share of the accessor analysis that every member rebuild of a class runs first.
  if (auto* cls = dynamic_cast<TClassItem*>(bigClass))
    std::printf("explorerbench a analyze_prop_links_ms=%.3f\n", MedianMs([cls] { cls->AnalyzePropLinks(); }));

  const TParsed hierarchy = ParseText(HierarchyUnit(), QStringLiteral("/bench/Hierarchy1000.pas"));
  double tree1000 = 0;
  int unused = 0;
  double unusedBytes = 0;
  BenchUnit("b", hierarchy.Module(), nullptr, tree1000, unused, unusedBytes);
  int nodes = 0;
  tree1000 = TreeMs(hierarchy.Module(), dmHierarchy, false, nodes);
  const double tree1000Plain = TreeMs(hierarchy.Module(), dmHierarchy, true, nodes);
  std::printf("explorerbench b tree_hierarchy_plain_scan_ms=%.3f nodes=%d\n", tree1000Plain, nodes);
  auto errors = TCodeItem::NewItem<TMessagesItem>();
  const double check = MedianMs([&] {
    errors->ClearMessages();
    CheckPascalInheritance(hierarchy.Module(), errors.get());
  });
  std::printf("explorerbench b check_inheritance_ms=%.3f errors=%d\n", check, errors->MsgCount());

  for (const char* unit : {"lcl/comctrls.pp", "lcl/controls.pp"}) {
    const QString file = FindLazarusUnit(QString::fromLatin1(unit));
    if (file.isEmpty()) {
      std::printf("explorerbench c %s not installed\n", unit);
      continue;
    }
    TStringList lines;
    lines.SetText(LoadStringFromFile(file));
    TParsed parsed{ExplorerRegistry->CreateExplorer(lanPascal)};
    parsed.Explorer->Module()->SetFileName(file);
    parsed.Explorer->Refresh(&lines);
    double tree = 0;
    int r = 0;
    double b = 0;
    BenchUnit(unit, parsed.Module(), LargestClass(parsed.Module()), tree, r, b);
  }

  std::printf("explorerbench members5000_ms=%.3f tree1000_ms=%.3f rows=%d row_bytes=%.0f\n", members5000, tree1000,
              bigRows, bigRowBytes);
  std::fflush(stdout);
  return 0;
}

// The exponent of a series: the slope of the least-squares line through (log N, log ms).
double Exponent(const std::vector<std::pair<double, double>>& Series) { return kyx::bench::SeriesExponent(Series); }

// --series: the hierarchy tree (ancestors and interface references on, into a text outline) of
// generated units of 1,000 to 80,000 classes, and its exponent in the number of classes.
int RunSeries() {
  std::vector<std::pair<double, double>> series;
  for (int count : {1000, 5000, 20000, 80000}) {
    const TParsed parsed = ParseText(HierarchyUnit(count), QStringLiteral("/bench/Hierarchy%1.pas").arg(count));
    int nodes = 0;
    const double ms = TreeMs(parsed.Module(), dmHierarchy, false, nodes);
    series.push_back({double(count), ms});
    std::printf("explorerbench series classes=%d tree_hierarchy_ms=%.3f nodes=%d\n", count, ms, nodes);
    std::fflush(stdout);
  }
  std::printf("explorerbench series hierarchy_exponent=%.2f goal<=1.15 %s\n", Exponent(series),
              Exponent(series) <= 1.15 ? "ok" : "over");
  return 0;
}

// FILE [CLASS]: the trees of the user's unit and the member rows of its class CLASS (by name;
// without it the class with the most children).
int RunFile(const QString& File, const QString& ClassName) {
  if (!QFileInfo(File).isFile()) {
    std::fprintf(stderr, "explorerbench: no file %s\n", qPrintable(File));
    return 2;
  }
  TStringList lines;
  lines.SetText(LoadStringFromFile(File));
  TParsed parsed{ExplorerRegistry->CreateExplorer(lanPascal)};
  parsed.Explorer->Module()->SetFileName(File);
  parsed.Explorer->Refresh(&lines);
  TCodeItem* members = nullptr;
  if (ClassName.isEmpty()) {
    members = LargestClass(parsed.Module());
  } else {
    TCodeItemList types;
    parsed.Module()->GetFilteredTypes(types, ClassKinds);
    for (TCodeItem* t : types)  // the full declaration, not a short form before it
      if (t->Name().compare(ClassName, Qt::CaseInsensitive) == 0 && (!members || t->ChildCount() > members->ChildCount()))
        members = t;
    if (!members) {
      std::fprintf(stderr, "explorerbench: no class %s in %s\n", qPrintable(ClassName), qPrintable(File));
      return 2;
    }
  }
  double tree = 0;
  int rows = 0;
  double rowBytes = 0;
  const QByteArray label = QFileInfo(File).fileName().toUtf8();
  const double worst = BenchUnit(label.constData(), parsed.Module(), members, tree, rows, rowBytes);
  std::printf("explorerbench %s tree_ms=%.3f members_ms=%.3f rows=%d row_bytes=%.0f (goals: under 20 ms each)\n",
              label.constData(), tree, worst, rows, rowBytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool series = false;
  QStringList positional;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--runs") && i + 1 < argc)
      Runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else if (arg == QLatin1String("--related-files") && i + 1 < argc)
      RelatedFiles = std::max(0, QString::fromLocal8Bit(argv[++i]).toInt());
    else if (arg == QLatin1String("--series"))
      series = true;
    else if (arg == QLatin1String("--typing") && i + 1 < argc)
      TypingPauses = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else if (arg.startsWith(QLatin1String("--")) || positional.size() >= 2) {
      std::fprintf(stderr, "usage: explorerbench [--runs N] [--related-files N] [--series | --typing N | FILE [CLASS]]\n");
      return 2;
    } else
      positional << arg;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The explorer frame loads and saves its settings: a registry file of the run's own keeps the
  // user's untouched.
  QTemporaryDir Settings;
  if (qEnvironmentVariableIsEmpty("KYX_REGISTRY_FILE"))
    qputenv("KYX_REGISTRY_FILE", Settings.filePath(QStringLiteral("registry.kvreg")).toLocal8Bit());
  QApplication App(argc, argv);
  try {
    kyx::InitializeParser();
    kyx::InitializePropLinks();
    int result = 0;
    if (series)
      result = RunSeries();
    else if (TypingPauses > 0)
      result = RunFrame();
    else if (!positional.isEmpty())
      result = RunFile(positional[0], positional.value(1));
    else {
      result = Run();
      if (result == 0) result = RunFrame();
    }
    kyx::FinalizeJarnexOpts();
    kyx::FinalizePropLinks();
    kyx::FinalizeParser();
    return result;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "explorerbench: %s\n", e.what());
    return 1;
  }
}
