// kyx-host: the stand-in IDE as a window program, to try the add-in by hand.
//   kyx-host [--addin LIBRARY] [FILE ...]
// Without --addin it loads the Kyx_BDS23.so beside it; each FILE is opened as a unit.
#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Vcl/Themes.h"
#include "World/QtClipbrd.h"

#include <QApplication>
#include <QMainWindow>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
  // The command line first: help and mistakes need no window system.
  QString Addin;
  QStringList Files;
  for (int I = 1; I < argc; ++I) {
    const QString Arg = QString::fromLocal8Bit(argv[I]);
    if (Arg == QLatin1String("--addin")) {
      if (I + 1 >= argc) {
        std::fprintf(stderr, "kyx-host: --addin needs a library file name\n");
        return 2;
      }
      Addin = QString::fromLocal8Bit(argv[++I]);
    } else if (Arg == QLatin1String("--help") || Arg == QLatin1String("-h")) {
      std::printf("Usage: kyx-host [--addin LIBRARY] [FILE ...]\n"
                  "Opens the Kyx IDE stand-in with an add-in loaded (Kyx_BDS23.so beside the program\n"
                  "when no LIBRARY is named) and each FILE as a unit.\n");
      return 0;
    } else if (Arg.startsWith(QLatin1String("--"))) {
      std::fprintf(stderr, "kyx-host: unknown option %s (see kyx-host --help)\n", qPrintable(Arg));
      return 2;
    } else {
      Files << Arg;
    }
  }

  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kyx-host"));
  // Grey hints (placeholders, an empty list's note) that can be read.
  kyx::MakeApplicationHintTextReadable();
  QApplication::setQuitOnLastWindowClosed(false);
  // The editor's Cut, Copy and Paste use the system clipboard.
  kyx::InstallQtClipboard();
  if (Addin.isEmpty()) Addin = kyx::kyxhost::TKyxHostWindow::DefaultAddinFileName();

  int Result = 0;
  {
    kyx::ota::host::TToolsAPIHost Host;
    {
      kyx::kyxhost::TKyxHostWindow Window(Host, /*Interactive=*/true);
      Window.ShowMainWindow();
      // As an IDE does: the add-in first, then the files.
      Window.LoadAddin(Addin);
      for (const QString& File : Files) Window.OpenFile(File);
      Result = QApplication::exec();
      Window.UnloadAddin();
    }
    Host.ShutDown();
  }
  kyx::SetClipboardService(nullptr);
  return Result;
}
