// Test entry point: a QCoreApplication for queued calls and timers, and per-run private
// user folders and registry store, so tests never touch the real ones. A test program that
// needs another application object (widget tests) has a main of its own that calls
// RunAllTests (tests/support/WidgetTestMain.cpp); this file is then not linked in.
#include "support/TestEnvironment.h"

int main(int argc, char** argv) { return kyx::test::RunAllTests(argc, argv); }
