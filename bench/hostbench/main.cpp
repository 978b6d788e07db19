// hostbench: kyx-host's editor on a large unit: milliseconds from a key press in the edit control
// to the edit shown (the key's dispatch, the edit through the buffer's writer, the repaint), and
// the processor time the window takes while nobody types.
//
//   hostbench [--keys N] [FILE]
//   hostbench --explorer N [--addin LIBRARY] [--unit bodies|decls]
//
// Without FILE it makes a unit of about 5 MB. The unit is opened in kyx-host's window (no
// add-in), the cursor goes to its end (Ctrl+End) and N keys are typed there, each followed by
// a repaint of the editor. One line:
// "hostbench FILE bytes=N lines=N keys=N p50_ms=X p99_ms=Y max_ms=Z idle_cpu_pct=W"
// (idle: two seconds of the event loop after the typing, processor time over wall time).
//
// --explorer N: the window as a person uses it: kyx-host's window at 1366x768 on the offscreen
// platform with the add-in loaded (Kyx_BDS23.so of the build unless LIBRARY is named), the
// explorer docked and shown, and N pauses in typing per unit and contents mode (code, then
// hierarchy). Per pause one key goes into a comment of a method body in the middle of the unit
// through the editor's key path, and the event loop runs until the re-parse and the explorer's
// rebuild after it are over. Measured per pause: the longest stretch in which the GUI thread
// answered no event (a probe thread posts an event each half millisecond; the longest gap
// between two handled probes), in wall time and in the GUI thread's processor time, and the
// processor time of the module cache's worker. Two units: "bodies", about 5.5 MB (1,190
// classes whose methods have bodies), and "decls", about 8 MB of class declarations only. One
// line per unit and mode:
// "hostbench explorer unit=U mode=M bytes=N lines=N classes=N pauses=N gui_ms=MIN/MEDIAN/MAX
//  gui_cpu_ms=MIN/MEDIAN/MAX worker_ms=X plain_parse_ms=Y reparse_per_parse=R"
// (worker_ms the median worker processor time per pause, plain_parse_ms the median processor
// time of a parse of the same text after each pause, on a thread of the bench's own, freeing the
// tree included; both with the live metrics), then the summary line
// "hostbench explorer gui_ms=X gui_cpu_ms=Y reparse_per_parse=R gui_goal<=50 ok|over
//  reparse_goal<=1.2 ok|over" with the largest median of each. With HOSTBENCH_DEBUG set in the
// environment, each pause also writes a line of its figures to the error output.
#include "KyxHostWindow.h"

#include "Engine/ModuleExplorers.h"
#include "Engine/SourceLanguages.h"
#include "Parser/KyxMetrics.h"
#include "Parser/ParserStartup.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Windows/Registry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <pthread.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

double CpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

// A unit of about Bytes bytes: many small routines, CR LF line ends.
QByteArray MakeUnit(qsizetype Bytes) {
  QByteArray Text = "unit Big;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n";
  for (int N = 1; Text.size() < Bytes; ++N)
    Text += QStringLiteral("procedure P%1(const A: Integer; var B: string);\r\nbegin\r\n  if A > %1 then\r\n"
                           "    B := B + IntToStr(A * %1);\r\nend;\r\n\r\n")
                .arg(N)
                .toLatin1();
  return Text + "end.\r\n";
}

void Press(QWidget* Target, Qt::Key Key, Qt::KeyboardModifiers Modifiers, const QString& Text) {
  QKeyEvent Down(QEvent::KeyPress, Key, Modifiers, Text);
  QApplication::sendEvent(Target, &Down);
  QKeyEvent Up(QEvent::KeyRelease, Key, Modifiers, Text);
  QApplication::sendEvent(Target, &Up);
}


// --- the explorer in the window --------------------------------------------------------------

double ThreadCpuMs() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) * 1e3 + static_cast<double>(Now.tv_nsec) / 1e6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A generated unit, the line the keys go to (1-based) and its column before the comment's text.
struct TGenUnit {
  QString Name;
  QString Text;
  int Classes = 0;
  int KeyLine = 0;
  int KeyColumn = 0;
};

// "bodies": about 5.5 MB in 153,000 lines, 1,190 classes in a tree of fan-out 3 below TObject,
// each with fields, twelve methods and four properties declared, and every method with a body
// of its own in the implementation (a comment, a loop, a call).
TGenUnit BodiesUnit() {
  TGenUnit Unit;
  Unit.Name = QStringLiteral("Bodies.pas");
  QString Intf = QStringLiteral("unit Bodies;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\ntype\n");
  QString Impl = QStringLiteral("implementation\n\n");
  const int Count = 1190;
  for (int C = 0; C < Count; ++C) {
    const QString Name = QStringLiteral("TInventoryBodyClass%1").arg(C);
    const QString Ancestor = C == 0 ? QStringLiteral("TObject") : QStringLiteral("TInventoryBodyClass%1").arg((C - 1) / 3);
    Intf += QStringLiteral("  %1 = class(%2)\n  private\n").arg(Name, Ancestor);
    for (int F = 0; F < 4; ++F) Intf += QStringLiteral("    FValue%1: Integer;\n").arg(F);
    Intf += QStringLiteral("  protected\n    procedure DoChange; virtual;\n  public\n");
    for (int M = 0; M < 6; ++M)
      Intf += QStringLiteral("    procedure RunCommand%1(AValueToApply: Integer; const ATextToScan: string);\n"
                             "    function Compute%1(AFirstValue, ASecondValue: Integer): Integer;\n")
                  .arg(M);
    for (int P = 0; P < 4; ++P) Intf += QStringLiteral("    property Value%1: Integer read FValue%1 write FValue%1;\n").arg(P);
    Intf += QStringLiteral("  end;\n\n");
    Impl += QStringLiteral("procedure %1.DoChange;\nbegin\n  // Tells the owner of the object that one of its values changed\n  FValue0 := FValue1 + FValue2;\nend;\n\n").arg(Name);
    for (int M = 0; M < 6; ++M)
      Impl += QStringLiteral("procedure %1.RunCommand%2(AValueToApply: Integer; const ATextToScan: string);\nvar\n  LineIndex: Integer;\nbegin\n"
                             "  // Runs the command over the text that the caller hands over\n  for LineIndex := 0 to AValueToApply do\n"
                             "    FValue%3 := FValue%3 + Length(ATextToScan) * LineIndex;\n  DoChange;\nend;\n\n"
                             "function %1.Compute%2(AFirstValue, ASecondValue: Integer): Integer;\nbegin\n"
                             "  // Combines both values with the one the object keeps\n"
                             "  Result := AFirstValue * %2 + ASecondValue - FValue%3;\nend;\n\n")
                  .arg(Name)
                  .arg(M)
                  .arg(M % 4);
  }
  Unit.Text = Intf + Impl + QStringLiteral("end.\n");
  Unit.Classes = Count;
  // The comment of a RunCommand body in the middle of the implementation.
  const QStringList Lines = Unit.Text.split(u'\n');
  const int From = (int(Lines.indexOf(QStringLiteral("implementation"))) + int(Lines.size())) / 2;
  for (int I = From; I < Lines.size(); ++I)
    if (Lines[I] == QStringLiteral("  // Runs the command over the text that the caller hands over")) {
      Unit.KeyLine = I + 1;
      break;
    }
  Unit.KeyColumn = 6;
  return Unit;
}

// "decls": about 8 MB of class declarations without an implementation: 5,000 classes in a tree
// of fan-out 3 below TObject, each with fields, methods, properties and a comment.
TGenUnit DeclsUnit() {
  TGenUnit Unit;
  Unit.Name = QStringLiteral("Decls.pas");
  QString Text = QStringLiteral("unit Decls;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\ntype\n");
  int Count = 0;
  for (; Text.size() < 8 * 1024 * 1024; ++Count) {
    const QString Name = QStringLiteral("TDeclClass%1").arg(Count);
    const QString Ancestor = Count == 0 ? QStringLiteral("TObject") : QStringLiteral("TDeclClass%1").arg((Count - 1) / 3);
    Text += QStringLiteral("  %1 = class(%2)\n  private\n").arg(Name, Ancestor);
    for (int F = 0; F < 6; ++F) Text += QStringLiteral("    FItem%1: TStringList;\n").arg(F);
    Text += QStringLiteral("    // Keeps the items of the declaration together\n  protected\n");
    for (int M = 0; M < 6; ++M)
      Text += QStringLiteral("    procedure HandleItem%1(Sender: TObject; const AName: string; var Done: Boolean);\n").arg(M);
    Text += QStringLiteral("  public\n");
    for (int M = 0; M < 8; ++M) Text += QStringLiteral("    function FindItem%1(const AName: string; AIndex: Integer): TObject;\n").arg(M);
    for (int P = 0; P < 6; ++P) Text += QStringLiteral("    property Item%1: TStringList read FItem%1 write FItem%1;\n").arg(P);
    Text += QStringLiteral("  end;\n\n");
  }
  Unit.Text = Text + QStringLiteral("implementation\n\nend.\n");
  Unit.Classes = Count;
  const QStringList Lines = Unit.Text.split(u'\n');
  for (int I = int(Lines.size()) / 2; I < Lines.size(); ++I)
    if (Lines[I] == QStringLiteral("    // Keeps the items of the declaration together")) {
      Unit.KeyLine = I + 1;
      break;
    }
  Unit.KeyColumn = 8;
  return Unit;
}

// The longest stretch in which the GUI thread handles no event. A thread of its own posts a
// probe event whenever the last one was handled, half a millisecond later; the GUI thread notes
// the wall and processor time of each handled probe. A gap between two handled probes is a time
// in which the GUI thread was busy with other work (or blocked on it).
class TBusyProbe final : public QObject {
 public:
  TBusyProbe() {
    FThread = std::thread([this] {
      pthread_setname_np(pthread_self(), "hostbench-probe");
      while (!FStop.load()) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (FPending.exchange(true)) continue;
        QCoreApplication::postEvent(this, new QEvent(ProbeEvent));
      }
    });
  }
  ~TBusyProbe() override {
    FStop.store(true);
    FThread.join();
    QCoreApplication::removePostedEvents(this, ProbeEvent);
  }
  // Starts a new measure: the longest gap from now on.
  void Reset() {
    FLastWall = WallMs();
    FLastCpu = ThreadCpuMs();
    FMaxWall = 0;
    FMaxCpu = 0;
  }
  double MaxWallMs() const { return FMaxWall; }
  double MaxCpuMs() const { return FMaxCpu; }
  // The wall time of the last handled probe.
  double LastWallMs() const { return FLastWall; }
  // The wall time at which the last gap longer than 3 ms ended; 0 before one.
  double LastLongGapMs() const { return FLastLongGap; }

 protected:
  bool event(QEvent* Event) override {
    if (Event->type() != ProbeEvent) return QObject::event(Event);
    Handled();
    return true;
  }

 private:
  static constexpr QEvent::Type ProbeEvent = static_cast<QEvent::Type>(QEvent::User + 731);
  void Handled() {
    const double Wall = WallMs();
    const double Cpu = ThreadCpuMs();
    const double Gap = Wall - FLastWall;
    if (Gap > FMaxWall) {
      FMaxWall = Gap;
      FMaxCpu = Cpu - FLastCpu;
    }
    if (Gap > 3) FLastLongGap = Wall;
    FLastWall = Wall;
    FLastCpu = Cpu;
    FPending.store(false);
  }

  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FPending{false};
  double FLastWall = 0;
  double FLastCpu = 0;
  double FMaxWall = 0;
  double FMaxCpu = 0;
  double FLastLongGap = 0;
};

// The processor milliseconds of the module cache's worker thread (named "KyxModuleCache"), -1
// when there is none. Its task is looked up once.
double WorkerCpuMs() {
  static QString Path;
  if (Path.isEmpty() || !QFileInfo::exists(Path)) {
    Path.clear();
    for (const QString& Task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile Comm(QStringLiteral("/proc/self/task/%1/comm").arg(Task));
      if (Comm.open(QIODevice::ReadOnly) && Comm.readAll().trimmed() == "KyxModuleCache")
        Path = QStringLiteral("/proc/self/task/%1/schedstat").arg(Task);
    }
    if (Path.isEmpty()) return -1;
  }
  QFile Stat(Path);
  if (!Stat.open(QIODevice::ReadOnly)) return -1;
  return Stat.readAll().split(' ').value(0).toDouble() / 1e6;
}

// Runs the event loop (waiting for events as the program's own loop does) until Done answers
// True, asked every 10 ms, or about Ms passed; answers Done().
bool PumpUntil(const std::function<bool()>& Done, int Ms = 10000) {
  QEventLoop Loop;
  QElapsedTimer Clock;
  Clock.start();
  QTimer Check;
  Check.setInterval(10);
  QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
    if (Done() || Clock.elapsed() >= Ms) Loop.quit();
  });
  Check.start();
  if (!Done()) Loop.exec();
  return Done();
}

void PumpFor(int Ms) {
  QElapsedTimer Clock;
  Clock.start();
  PumpUntil([&] { return Clock.elapsed() >= Ms; }, Ms + 100);
}

// One parse of Text by an explorer of the bench's own and the freeing of its tree: the
// processor milliseconds of the median of Runs.
double PlainParseMs(const QString& Text, const QString& FileName, int Runs) {
  std::vector<double> Ms;
  for (int I = 0; I < Runs; ++I) {
    const double Start = ThreadCpuMs();
    {
      std::unique_ptr<kyx::TModuleExplorer> Explorer = kyx::ExplorerRegistry->CreateExplorer(kyx::lanPascal);
      Explorer->Module()->SetFileName(FileName);
      Explorer->Refresh(Text);
    }
    Ms.push_back(ThreadCpuMs() - Start);
  }
  std::sort(Ms.begin(), Ms.end());
  return Ms[Ms.size() / 2];
}

struct TTriple {
  double Min = 0, Median = 0, Max = 0;
};

TTriple Spread(std::vector<double> V) {
  if (V.empty()) return {};
  std::sort(V.begin(), V.end());
  return {V.front(), V[V.size() / 2], V.back()};
}

// The registry file and the XDG folders of the run, in Dir: the add-in reads them when it
// starts, and nothing of the user's own is touched.
void UseFoldersIn(const QTemporaryDir& Dir) {
  for (const char* Sub : {"config", "data", "state", "cache", "documents"}) QDir(Dir.path()).mkpath(QLatin1String(Sub));
  qputenv("KYX_REGISTRY_FILE", Dir.filePath(QStringLiteral("config/registry.kvreg")).toUtf8());
  qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toUtf8());
  qputenv("XDG_STATE_HOME", Dir.filePath(QStringLiteral("state")).toUtf8());
  qputenv("XDG_CACHE_HOME", Dir.filePath(QStringLiteral("cache")).toUtf8());
  qputenv("XDG_DOCUMENTS_DIR", Dir.filePath(QStringLiteral("documents")).toUtf8());
  qputenv("HOME", Dir.path().toUtf8());
}

QAction* FindAction(QWidget* Root, const QString& Name) {
  for (QAction* Action : Root->findChildren<QAction*>())
    if (Action->objectName() == Name) return Action;
  return nullptr;
}

int RunExplorer(const QString& Addin, int Pauses, const QString& OnlyUnit, const QString& Screenshot) {
  using namespace kyx::ota;
  using namespace kyx::ota::host;
  QTemporaryDir Dir;
  UseFoldersIn(Dir);
  {
    // The re-parse starts half a second after the last key, not after the 2.5 s of a user's
    // settings: what the GUI thread does per pause stays the same, the run is shorter.
    kyx::TRegistry Registry;
    if (!Registry.OpenKey(QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0\\Options"), true)) return 1;
    Registry.WriteString(QStringLiteral("ModifiedSyncDelay"), QStringLiteral("500"));
  }
  std::vector<TGenUnit> Units;
  if (OnlyUnit.isEmpty() || OnlyUnit == QLatin1String("bodies")) Units.push_back(BodiesUnit());
  if (OnlyUnit.isEmpty() || OnlyUnit == QLatin1String("decls")) Units.push_back(DeclsUnit());
  // The plain parse as the add-in's worker parses: with the live metrics.
  kyx::InitializeParser();
  kyx::InitializeKyxMetrics();
  double WorstGui = 0, WorstCpu = 0, WorstRatio = 0;
  int Result = 0;
  TToolsAPIHost Host;
  {
    kyx::kyxhost::TKyxHostWindow Window(Host, /*Interactive=*/false);
    Window.SetDesktopFileName(Dir.filePath(QStringLiteral("config/kyx-host.dst")));
    Window.MainWindow()->resize(1366, 768);
    Window.MainWindow()->show();
    if (!Window.LoadAddin(Addin)) {
      std::fprintf(stderr, "hostbench: %s\n", qPrintable(Window.LastError()));
      return 1;
    }
    PumpFor(500);
    TBusyProbe Probe;
    for (const TGenUnit& Unit : Units) {
      const QString File = Dir.filePath(Unit.Name);
      {
        QFile Out(File);
        if (!Out.open(QIODevice::WriteOnly) || Out.write(Unit.Text.toUtf8()) < 0) return 1;
      }
      if (!Window.OpenFile(File)) {
        std::fprintf(stderr, "hostbench: %s\n", qPrintable(Window.LastError()));
        return 1;
      }
      if (!Window.ToolWindowOpen(QStringLiteral("KyxQuillion"))) {
        QAction* Show = nullptr;
        for (QMenu* Menu : Window.MainWindow()->findChildren<QMenu*>())
          for (QAction* A : Menu->actions())
            if (A->objectName() == u"KyxShowExplorerItem" && A->menu() == nullptr) Show = A;
        if (Show) Show->trigger();
      }
      THostDockForm* Explorer = nullptr;
      if (!PumpUntil([&] {
            Explorer = Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
            return Explorer != nullptr && Explorer->isVisible();
          })) {
        std::fprintf(stderr, "hostbench: the explorer does not show\n");
        return 1;
      }
      Window.GoToLine(Unit.KeyLine);
      const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
      Buffer->TopView()->SetCursorPos({Unit.KeyColumn, Unit.KeyLine});
      auto* Control = Host.Ui().EditWindow()->EditControl();
      PumpFor(3000);  // the first parse and rebuild
      for (const char* Mode : {"code", "hierarchy"}) {
        QAction* Order = FindAction(Explorer, QLatin1String(Mode) == QLatin1String("code") ? QStringLiteral("actOrderByCode")
                                                                                           : QStringLiteral("actOrderByHierarchy"));
        if (Order == nullptr) {
          std::fprintf(stderr, "hostbench: the explorer has no action for the %s mode\n", Mode);
          return 1;
        }
        Order->trigger();
        Control->setFocus(Qt::OtherFocusReason);
        PumpFor(1500);
        std::vector<double> Gui, Cpu, Worker, PlainMs;
        for (int I = 0; I < Pauses; ++I) {
          const double WorkerBefore = WorkerCpuMs();
          Probe.Reset();
          const double Key = WallMs();
          Press(Control, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
          // The pause: over once the worker and the GUI thread have been quiet for 700 ms
          // (longer than the explorer's own delay), at least a second after the key.
          double WorkerLast = WorkerBefore;
          double WorkerMoved = Key;
          PumpUntil(
              [&] {
                const double Now = WallMs();
                const double W = WorkerCpuMs();
                // (A worker waking to find nothing to do takes microseconds.)
                if (W - WorkerLast > 0.5) WorkerMoved = Now;
                WorkerLast = W;
                return Now - Key > 1000 && Now - WorkerMoved > 700 && Now - std::max(Probe.LastLongGapMs(), Key) > 700;
              },
              15000);
          if (qEnvironmentVariableIsSet("HOSTBENCH_DEBUG"))
            std::fprintf(stderr, "pause %d: %.0f ms, gui %.1f cpu %.1f worker %.1f last long gap %.0f ms after the key\n", I,
                         WallMs() - Key, Probe.MaxWallMs(), Probe.MaxCpuMs(), WorkerLast - WorkerBefore,
                         Probe.LastLongGapMs() - Key);
          Gui.push_back(Probe.MaxWallMs());
          Cpu.push_back(Probe.MaxCpuMs());
          Worker.push_back(WorkerLast - WorkerBefore);
          // A plain parse of the same text between the pauses, on a thread of its own as the
          // worker's is, so that both meet the same load of the machine.
          std::thread Plain([&] { PlainMs.push_back(PlainParseMs(Unit.Text, File, 1)); });
          Plain.join();
        }
        const TTriple G = Spread(Gui), C = Spread(Cpu), W = Spread(Worker), P = Spread(PlainMs);
        const double Ratio = P.Median > 0 ? W.Median / P.Median : 0;
        std::printf("hostbench explorer unit=%s mode=%s bytes=%lld lines=%lld classes=%d pauses=%d gui_ms=%.1f/%.1f/%.1f "
                    "gui_cpu_ms=%.1f/%.1f/%.1f worker_ms=%.1f plain_parse_ms=%.1f reparse_per_parse=%.2f\n",
                    qPrintable(QFileInfo(Unit.Name).completeBaseName().toLower()), Mode,
                    static_cast<long long>(Unit.Text.toUtf8().size()), static_cast<long long>(Unit.Text.count(u'\n')),
                    Unit.Classes, Pauses, G.Min, G.Median, G.Max, C.Min, C.Median, C.Max, W.Median, P.Median, Ratio);
        std::fflush(stdout);
        WorstGui = std::max(WorstGui, G.Median);
        WorstCpu = std::max(WorstCpu, C.Median);
        WorstRatio = std::max(WorstRatio, Ratio);
        if (W.Median <= 0) Result = 1;  // no re-parse seen
      }
      if (!Screenshot.isEmpty()) Window.MainWindow()->grab().save(Screenshot);
      // The unit goes unsaved.
      Window.AskSave = [](const QString&) { return kyx::kyxhost::TKyxHostWindow::TSaveAnswer::Discard; };
      Window.CloseCurrent();
      PumpFor(500);
    }
    Window.UnloadAddin();
  }
  Host.ShutDown();
  kyx::FinalizeKyxMetrics();
  kyx::FinalizeParser();
  std::printf("hostbench explorer gui_ms=%.1f gui_cpu_ms=%.1f reparse_per_parse=%.2f gui_goal<=50 %s reparse_goal<=1.2 %s\n",
              WorstGui, WorstCpu, WorstRatio, WorstGui <= 50 ? "ok" : "over", WorstRatio <= 1.2 ? "ok" : "over");
  return Result;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int Keys = 500;
  int Pauses = 0;
  QString File, Addin, Unit, Screenshot;
  for (int I = 1; I < argc; ++I) {
    const QString Arg = QString::fromLocal8Bit(argv[I]);
    if (Arg == QLatin1String("--keys") && I + 1 < argc) {
      Keys = std::max(QString::fromLocal8Bit(argv[++I]).toInt(), 1);
    } else if (Arg == QLatin1String("--explorer") && I + 1 < argc) {
      Pauses = std::max(QString::fromLocal8Bit(argv[++I]).toInt(), 1);
    } else if (Arg == QLatin1String("--addin") && I + 1 < argc) {
      Addin = QString::fromLocal8Bit(argv[++I]);
    } else if (Arg == QLatin1String("--unit") && I + 1 < argc) {
      Unit = QString::fromLocal8Bit(argv[++I]);
    } else if (Arg == QLatin1String("--screenshot") && I + 1 < argc) {
      Screenshot = QString::fromLocal8Bit(argv[++I]);
    } else if (Arg.startsWith(QLatin1String("--"))) {
      std::fprintf(stderr, "usage: hostbench [--keys N] [FILE]\n"
                           "       hostbench --explorer N [--addin LIBRARY] [--unit bodies|decls] [--screenshot PNG]\n");
      return 2;
    } else {
      File = Arg;
    }
  }
  QApplication App(argc, argv);
  if (Pauses > 0) return RunExplorer(Addin.isEmpty() ? QString::fromUtf8(KYX_BENCH_ADDIN) : Addin, Pauses, Unit, Screenshot);
  QTemporaryDir Temp;
  if (File.isEmpty()) {
    File = QDir(Temp.path()).filePath(QStringLiteral("Big.pas"));
    QFile Out(File);
    if (!Out.open(QIODevice::WriteOnly) || Out.write(MakeUnit(5 * 1024 * 1024)) < 0) {
      std::fprintf(stderr, "hostbench: cannot write %s\n", qPrintable(File));
      return 1;
    }
  }
  kyx::ota::host::TToolsAPIHost Host;
  std::vector<double> Ms;
  double IdlePct = 0;
  std::int32_t Lines = 0;
  std::size_t Bytes = 0;
  {
    kyx::kyxhost::TKyxHostWindow Window(Host, /*Interactive=*/false);
    Window.MainWindow()->show();
    if (!Window.OpenFile(File)) return 1;
    auto* Control = Host.Ui().EditWindow()->EditControl();
    QApplication::processEvents();
    Press(Control, Qt::Key_End, Qt::ControlModifier, QString());
    QApplication::processEvents();
    for (int I = 0; I < Keys; ++I) {
      const QChar C = QLatin1Char(static_cast<char>('a' + I % 26));
      const auto Start = std::chrono::steady_clock::now();
      Press(Control, static_cast<Qt::Key>(Qt::Key_A + I % 26), Qt::NoModifier, QString(C));
      Control->viewport()->repaint();
      Ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
    }
    QApplication::processEvents();
    // Idle: the event loop with nothing to do.
    const double Cpu = CpuSeconds();
    const auto Wall = std::chrono::steady_clock::now();
    // A loop of its own: quitting the application would close the window, which keeps the
    // unsaved unit open.
    QEventLoop Loop;
    QTimer::singleShot(2000, &Loop, &QEventLoop::quit);
    Loop.exec();
    IdlePct = 100.0 * (CpuSeconds() - Cpu) / std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall).count();
    const auto Top = kyx::ota::Supports<kyx::ota::IOTAEditorServices>(Host.Services())->TopBuffer();
    Lines = Top->GetLinesInBuffer();
    Bytes = Host.BufferBytes(Top).size();
  }
  Host.ShutDown();
  std::sort(Ms.begin(), Ms.end());
  const auto At = [&](double Q) { return Ms[std::min(static_cast<std::size_t>(Q * static_cast<double>(Ms.size())), Ms.size() - 1)]; };
  std::printf("hostbench %s bytes=%zu lines=%d keys=%d p50_ms=%.2f p99_ms=%.2f max_ms=%.2f idle_cpu_pct=%.1f\n", qPrintable(QFileInfo(File).fileName()),
              Bytes, Lines, Keys, At(0.5), At(0.99), Ms.back(), IdlePct);
  return 0;
}
