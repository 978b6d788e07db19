// Depgraf: the unit dependency analyzer's window program.
#include "Depgraf.Form.h"
#include "Depgraf.Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Depgraf"));
  kyx::TDepgrafApplication depgraf;
  depgraf.MainForm()->show();
  return QApplication::exec();
}
