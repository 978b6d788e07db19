// Depgraf: the unit dependency analyzer's window program.
//   Depgraf [PROJECT]
// Without PROJECT it reopens the project it had open last.
#include "Depgraf.Form.h"
#include "Depgraf.Startup.h"

#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
  // The command line first: help and mistakes need no window system.
  QString Project;
  for (int I = 1; I < argc; ++I) {
    const QString Arg = QString::fromLocal8Bit(argv[I]);
    if (Arg == QLatin1String("--help") || Arg == QLatin1String("-h")) {
      std::printf("Usage: Depgraf [PROJECT]\n"
                  "Opens the dependency project PROJECT, or the project open last when none is named.\n");
      return 0;
    }
    if (Arg.startsWith(QLatin1String("--")) || !Project.isEmpty()) {
      std::fprintf(stderr, "Depgraf: unexpected argument %s (see Depgraf --help)\n", qPrintable(Arg));
      return 2;
    }
    if (!QFileInfo(Arg).isFile()) {
      std::fprintf(stderr, "Depgraf: the dependency project %s does not exist\n", qPrintable(Arg));
      return 2;
    }
    Project = QFileInfo(Arg).absoluteFilePath();
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Depgraf"));
  kyx::TDepgrafApplication depgraf;
  depgraf.MainForm()->Frame()->SetStartProject(Project);
  depgraf.MainForm()->show();
  return QApplication::exec();
}
