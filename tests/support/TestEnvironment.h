// The run of a test program: per-run private user folders and registry store (so tests never
// touch the real ones), the application object, GoogleTest.
#pragma once

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace kyx::test {

using TApplicationFactory = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;

// Points HOME, XDG_* and KYX_REGISTRY_FILE at a temporary folder, enables QStandardPaths'
// test mode, makes the shell-open service answer 31 (nothing opens it), creates the
// application with MakeApplication (a QCoreApplication when it is empty), runs all tests and
// returns their result; with KYX_SKIPPED_EXIT_CODE set (CTest sets it), that code when tests
// were skipped and none failed.
int RunAllTests(int argc, char** argv, const TApplicationFactory& MakeApplication = {});

}  // namespace kyx::test
