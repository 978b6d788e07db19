// Folders and programs of this build that tests use. CMake writes their values into a small
// file per target (kyx_test_paths in cmake/Kyx.cmake) instead of giving them to every compile of
// the target as macros: the other compiles then name no folder of one clone, and the compiler
// cache finds them in a clone in another folder. Each target defines only the ones it uses.
#pragma once

namespace kyx::test::paths {

extern const char* const TestDataDir;           // tests/data
extern const char* const ScreenshotDefaultDir;  // where widget tests put their screenshots
extern const char* const SourceDir;             // the source tree's root
extern const char* const LayeringTable;         // the layering table the build writes
extern const char* const QtWidgetsIncludeDir;   // Qt Widgets' headers
extern const char* const MocExe;                // Qt's moc
extern const char* const SamplesDir;            // samples/
extern const char* const QvtUdaExe;
extern const char* const TarvoExe;
extern const char* const StrScanExe;
extern const char* const AddinDefaultDir;       // the folder of the add-in's modules

}  // namespace kyx::test::paths
