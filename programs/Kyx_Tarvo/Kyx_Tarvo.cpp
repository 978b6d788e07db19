// Kyx_Tarvo: the structured difference viewer.
#include "KvTarvo/Kyx_Tarvo.h"

#include <QApplication>

// Shows the main form, then returns the event loop's exit code.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kyx_Tarvo"));
  // Needs app constructed first; mid(1) drops the program name.
  kyx::TKvTarvoApplication tarvo(QApplication::arguments().mid(1));
  tarvo.MainForm()->show();
  return QApplication::exec();
}
