// hostbench: kyx-host's editor on a large unit: milliseconds from a key press in the edit control
// to the edit shown (the key's dispatch, the edit through the buffer's writer, the repaint), and
// the processor time the window takes while nobody types.
//
//   hostbench [--keys N] [FILE]
//
// Without FILE it makes a unit of about 5 MB. The unit is opened in kyx-host's window (no
// add-in), the cursor goes to its end (Ctrl+End) and N keys are typed there, each followed by
// a repaint of the editor. One line:
// "hostbench FILE bytes=N lines=N keys=N p50_ms=X p99_ms=Y max_ms=Z idle_cpu_pct=W"
// (idle: two seconds of the event loop after the typing, processor time over wall time).

#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int Keys = 500;
  QString File;
  for (int I = 1; I < argc; ++I) {
    const QString Arg = QString::fromLocal8Bit(argv[I]);
    if (Arg == QLatin1String("--keys") && I + 1 < argc) {
      Keys = std::max(QString::fromLocal8Bit(argv[++I]).toInt(), 1);
    } else if (Arg.startsWith(QLatin1String("--"))) {
      std::fprintf(stderr, "usage: hostbench [--keys N] [FILE]\n");
      return 2;
    } else {
      File = Arg;
    }
  }
  QApplication App(argc, argv);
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
