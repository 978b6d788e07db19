# The layering table. Every library and program of the product is declared once, here and in
# src/CMakeLists.txt and programs/: its name, its folder, the libraries it uses (DEPS) and
# whether its code must stay free of Qt Widgets (NO_WIDGETS). The same declaration links the
# target and feeds the layering test, which checks every include against it, so the two
# cannot drift. A file may include headers of its own library and of every library its DEPS
# reach, nothing else.
define_property(GLOBAL PROPERTY KYX_LAYERS
  BRIEF_DOCS "Libraries and programs with their folders and dependencies"
  FULL_DOCS "One entry per declared library or program: name|folder|deps|widgets")

function(kyx_record_layer name folder widgets)
  set(deps)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^kyx_")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  list(JOIN deps "," deps)
  set_property(GLOBAL APPEND PROPERTY KYX_LAYERS "${name}|${folder}|${deps}|${widgets}")
endfunction()

# One static library per source folder: every .cpp below the folder is part of it, except
# below the sub-folders named in EXCLUDE (libraries of their own).
# A library whose folder holds no source yet is only declared (it takes its place in the
# layering) and not created.
function(kyx_add_library name folder)
  cmake_parse_arguments(ARG "NO_WIDGETS" "" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_NO_WIDGETS)
    kyx_record_layer(${name} "src/${folder}" nowidgets ${ARG_DEPS})
  else()
    kyx_record_layer(${name} "src/${folder}" widgets ${ARG_DEPS})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc")
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${sub}/")
  endforeach()
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  kyx_record_qt_modules(${name} ${ARG_DEPS})
  if(KYX_PCH)
    kyx_library_pch(${name} ${ARG_NO_WIDGETS})
  endif()
  if(KYX_HEADER_CHECK)
    kyx_header_check(${name} "${sources}")
  endif()
  if(KYX_LIBRARY_UNITY_BATCH GREATER 0)
    # Compiler warnings as for the test batches (see kyx_test_compile_options).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kyx_library_unity_batches [[${name}]])")
  endif()
endfunction()

# The header check: every header of a library compiled on its own, in a file that includes
# nothing else, without precompiled headers and with the library's include folders and macros.
# A header that uses a type it only declares, or a Qt class it leaves to its includer, then
# fails here instead of in the one configuration whose files happen to include it first. Most
# headers are the first include of their own source file, which checks them the same way.
# Target kyx_header_check builds them all (on with KYX_HEADER_CHECK, which .ci/run sets).
function(kyx_header_check name sources)
  set(checks)
  foreach(header IN LISTS sources)
    if(NOT header MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/src" "${header}")
    # A header that its own source file includes before anything else is compiled on its own
    # there already, by the library's build (when it precompiles nothing): no second file.
    if(NOT KYX_PCH)
      string(REGEX REPLACE "\\.h$" ".cpp" own "${header}")
      list(FIND sources "${own}" own_index)
      if(own_index GREATER -1 AND EXISTS "${own}")
        file(STRINGS "${own}" directives REGEX "^[ \t]*#" LIMIT_COUNT 1)
        get_filename_component(base "${header}" NAME)
        if(directives MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
          if(CMAKE_MATCH_1 STREQUAL relative OR CMAKE_MATCH_1 STREQUAL base)
            continue()
          endif()
        endif()
      endif()
    endif()
    string(MAKE_C_IDENTIFIER "${relative}" id)
    set(check "${CMAKE_BINARY_DIR}/header-check/${name}/${id}.cpp")
    file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"${relative}\"\n")
    list(APPEND checks "${check}")
  endforeach()
  if(NOT TARGET kyx_header_check)
    add_custom_target(kyx_header_check)
  endif()
  if(NOT checks)
    return()
  endif()
  set(target kyx_header_check_${name})
  add_library(${target} OBJECT ${checks})
  target_link_libraries(${target} PRIVATE ${name})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  # Only the declarations are checked: no code is wanted, so no optimiser either.
  target_compile_options(${target} PRIVATE -O0)
  add_dependencies(kyx_header_check ${target})
endfunction()

# The Qt modules a library reaches through its DEPS (each module with those it needs), kept as
# the target property KYX_QT_MODULES: they decide the Qt macros its files are compiled with.
function(kyx_record_qt_modules name)
  set(modules)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^kyx_" AND TARGET ${dep})
      get_property(recorded TARGET ${dep} PROPERTY KYX_QT_MODULES SET)
      if(NOT recorded)
        message(FATAL_ERROR "${name}: the Qt modules of ${dep} are not recorded "
                            "(kyx_record_qt_modules after its declaration)")
      endif()
      get_target_property(dep_modules ${dep} KYX_QT_MODULES)
      list(APPEND modules ${dep_modules})
    elseif(dep MATCHES "^Qt6::(.+)$")
      list(APPEND modules ${CMAKE_MATCH_1} Core)
      if(CMAKE_MATCH_1 MATCHES "^(Widgets|PrintSupport)$")
        list(APPEND modules Gui Widgets)
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES modules)
  list(SORT modules)
  set_target_properties(${name} PROPERTIES KYX_QT_MODULES "${modules}")
endfunction()

# The standard and Qt headers nearly every file of a library reads, precompiled; a library with
# widgets gets the widget headers as well. The first library of each kind (the same Qt modules,
# so the same macros, and with or without widgets) compiles them; the later ones of that kind
# reuse its precompiled header instead of compiling an identical one of their own. (A library
# that defined macros of its own would need a header of its own: none does.)
function(kyx_library_pch name no_widgets)
  get_target_property(modules ${name} KYX_QT_MODULES)
  string(REPLACE ";" "_" kind "${modules}")
  if(no_widgets)
    string(APPEND kind "_nowidgets")
  endif()
  get_property(host GLOBAL PROPERTY KYX_PCH_HOST_${kind})
  if(host)
    target_precompile_headers(${name} REUSE_FROM ${host})
    return()
  endif()
  set_property(GLOBAL PROPERTY KYX_PCH_HOST_${kind} ${name})
  target_precompile_headers(${name} PRIVATE ${KYX_PCH_CORE})
  if(NOT no_widgets)
    target_precompile_headers(${name} PRIVATE ${KYX_PCH_WIDGETS})
  endif()
endfunction()
set(KYX_PCH_CORE <algorithm> <array> <atomic> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <utility> <vector> <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
    <QObject> <QPointer> <QString> <QStringList> <QStringView> <QVariant>)
set(KYX_PCH_WIDGETS <QApplication> <QComboBox> <QEvent> <QKeyEvent> <QLineEdit> <QPainter>
    <QPushButton> <QStyle> <QWidget>)

# The compile options of the test code. It is compiled unoptimised (about 40% less compile
# time; the tests spend their time in the libraries, which keep the build's optimisation) unless
# OPTIMISED is true.
function(kyx_test_compile_options target optimised)
  if(NOT optimised)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  # The test code leaves out two of UndefinedBehaviorSanitizer's checks, the null pointer and
  # the alignment check on every access through a pointer or reference: in the test framework's
  # assertions they are most of the sanitizer's code, some 30% of a test batch's compile time
  # and two thirds of its object size, and the tests' programs start a third faster. The
  # libraries' files keep every check (an inline function of a library's header that a test
  # file compiles too may be linked from the test's copy); a read through a null pointer still
  # stops the test with AddressSanitizer's report of the fault.
  if(KYX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment)
  endif()
  # A file included into a batch of KYX_TEST_UNITY_BATCH files counts as a header for g++, which
  # then warns about every test fixture in an anonymous namespace (each batch is still one
  # translation unit).
  if(KYX_TEST_UNITY_BATCH GREATER 0 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The precompiled header of the test programs: the test framework, the headers of the
# libraries' precompiled header and, for programs that use Qt Test, its header. Test programs of
# one kind (the same Qt modules and optimisation, so the same macros) share one. g++ rejects a
# precompiled header (-Winvalid-pch) where a macro it was made with is missing or differs, and
# some test programs define macros of their own, so each kind's header is made by a target of
# its own, kyx_test_pch_<kind>: one empty file with the options and macros of that kind and none
# of any program's. The kind is decided when the program is declared: a program must get no
# Qt module later (a dependency added after kyx_add_test_folder may only reach modules it has).
# kyx_test_pch_member records a program with the number of files it compiles; kyx_test_pchs,
# after the last program, gives a header to the kinds that compile at least
# KYX_TEST_PCH_MIN_BATCHES batches. A batch saves about 1-5 CPU seconds with one, making the
# header costs about 11 (under the sanitizers), so a kind of a few batches is better off without.
set(KYX_TEST_PCH_MIN_BATCHES 6)
function(kyx_test_pch_member exe optimised files)
  get_target_property(modules ${exe} KYX_QT_MODULES)
  string(REPLACE ";" "_" kind "${modules}")
  if(optimised)
    string(APPEND kind "_optimised")
  endif()
  string(TOLOWER "${kind}" kind)
  set(batches ${files})
  if(KYX_TEST_UNITY_BATCH GREATER 0)
    math(EXPR batches "(${files} + ${KYX_TEST_UNITY_BATCH} - 1) / ${KYX_TEST_UNITY_BATCH}")
  endif()
  get_property(kinds GLOBAL PROPERTY KYX_TEST_PCH_KINDS)
  if(NOT kind IN_LIST kinds)
    set_property(GLOBAL APPEND PROPERTY KYX_TEST_PCH_KINDS ${kind})
    set_property(GLOBAL PROPERTY KYX_TEST_PCH_${kind}_MODULES "${modules}")
    set_property(GLOBAL PROPERTY KYX_TEST_PCH_${kind}_OPTIMISED ${optimised})
    set_property(GLOBAL PROPERTY KYX_TEST_PCH_${kind}_BATCHES 0)
  endif()
  get_property(sum GLOBAL PROPERTY KYX_TEST_PCH_${kind}_BATCHES)
  math(EXPR sum "${sum} + ${batches}")
  set_property(GLOBAL PROPERTY KYX_TEST_PCH_${kind}_BATCHES ${sum})
  set_property(GLOBAL APPEND PROPERTY KYX_TEST_PCH_${kind}_PROGRAMS ${exe})
endfunction()

function(kyx_test_pchs)
  get_property(kinds GLOBAL PROPERTY KYX_TEST_PCH_KINDS)
  foreach(kind IN LISTS kinds)
    get_property(batches GLOBAL PROPERTY KYX_TEST_PCH_${kind}_BATCHES)
    if(batches LESS KYX_TEST_PCH_MIN_BATCHES)
      continue()
    endif()
    get_property(modules GLOBAL PROPERTY KYX_TEST_PCH_${kind}_MODULES)
    get_property(optimised GLOBAL PROPERTY KYX_TEST_PCH_${kind}_OPTIMISED)
    get_property(programs GLOBAL PROPERTY KYX_TEST_PCH_${kind}_PROGRAMS)
    set(host kyx_test_pch_${kind})
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp")
    file(CONFIGURE OUTPUT "${empty}"
         CONTENT "// Only makes the precompiled header of the test programs of one kind.\n")
    # (CMake makes a precompiled header only for a target with a file that uses it.)
    add_library(${host} OBJECT "${empty}")
    target_link_libraries(${host} PRIVATE kyx_test_support)
    foreach(module IN LISTS modules)
      target_link_libraries(${host} PRIVATE Qt6::${module})
    endforeach()
    kyx_test_compile_options(${host} ${optimised})
    target_precompile_headers(${host} PRIVATE ${KYX_PCH_TEST} ${KYX_PCH_CORE})
    if("Widgets" IN_LIST modules)
      target_precompile_headers(${host} PRIVATE ${KYX_PCH_WIDGETS})
    endif()
    if("Test" IN_LIST modules)
      target_precompile_headers(${host} PRIVATE <QTest>)
    endif()
    foreach(exe IN LISTS programs)
      target_precompile_headers(${exe} REUSE_FROM ${host})
      # The file of the program's moc output is mostly empty: reading the precompiled header
      # would cost it more than it saves.
      set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${exe}_autogen/mocs_compilation.cpp"
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endforeach()
endfunction()
set(KYX_PCH_TEST <gtest/gtest.h>)

# A program: an executable from the .cpp files of its folder (relative to the calling
# CMakeLists.txt; "." for its own folder), declared in the layering table like a library.
function(kyx_add_program name folder)
  cmake_parse_arguments(ARG "NO_WIDGETS" "" "DEPS" ${ARGN})
  if(folder STREQUAL ".")
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  endif()
  file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${dir}")
  if(ARG_NO_WIDGETS)
    kyx_record_layer(${name} "${relative}" nowidgets ${ARG_DEPS})
  else()
    kyx_record_layer(${name} "${relative}" widgets ${ARG_DEPS})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${dir}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# Writes the layering table for the layering test: one line per entry, fields separated by
# tabs: name, folder (relative to the source tree), dependencies (comma-separated), and
# "widgets" or "nowidgets".
function(kyx_write_layering_table file)
  get_property(layers GLOBAL PROPERTY KYX_LAYERS)
  set(text "")
  foreach(layer IN LISTS layers)
    string(REPLACE "|" "\t" line "${layer}")
    string(APPEND text "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
endfunction()

# The script that writes a test program's suites as CTest tests, run after each link.
set(KYX_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KyxTestSuites.cmake")

# One CTest test per test suite of the program exe, named PREFIX followed by the suite's name,
# for the tests FILTER (a --gtest_filter) selects; LABELS go to each. The suites are listed when
# the program is linked (as gtest_discover_tests lists the tests); see KyxTestSuites.cmake.
function(kyx_add_test_suites exe prefix working_dir filter labels)
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites_include.cmake")
  list(JOIN labels "," labels)
  add_custom_command(TARGET ${exe} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${exe}>"
            -D "TEST_NAME_PREFIX=${prefix}"
            -D "TEST_WORKING_DIR=${working_dir}"
            -D "TEST_FILTER=${filter}"
            -D "TEST_LABELS=${labels}"
            -D "DISCOVERY_TIMEOUT=60"
            -D "CTEST_FILE=${tests_file}"
            -P "${KYX_TEST_SUITES_SCRIPT}"
    VERBATIM)
  file(WRITE "${include_file}"
       "if(EXISTS \"${tests_file}\")\n"
       "  include(\"${tests_file}\")\n"
       "else()\n"
       "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# kyx_test_paths(<target> <name> <value> [<name> <value>...]): the paths of this build that the
# tests of a target use (tests/support/BuildPaths.h declares the names), in one file that CMake
# writes for the target: values may be generator expressions. Only that file names the folders.
function(kyx_test_paths target)
  set(text "// Written by CMake (kyx_test_paths): paths of this build for ${target}.\n")
  string(APPEND text "#include \"support/BuildPaths.h\"\n\nnamespace kyx::test::paths {\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND text "const char* const ${name} = \"${value}\";\n")
  endwhile()
  string(APPEND text "}  // namespace kyx::test::paths\n")
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp")
  file(GENERATE OUTPUT "${file}" CONTENT "${text}")
  set_source_files_properties("${file}" PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON
                              SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${target} PRIVATE "${file}")
endfunction()

# The batches of a test program (KYX_TEST_UNITY_BATCH files each), made at the end of the test
# folder's CMakeLists.txt, when every file of the program and its properties are known. A file
# that a target other than a test program compiles too is compiled on its own (a batched file is
# no longer compiled by itself, which is a property of the file, not of the program).
function(kyx_test_unity_batches exe)
  get_target_property(source_dir ${exe} SOURCE_DIR)
  # The files that other targets of the folder compile by themselves (the test programs batch
  # theirs all alike: the shared support files, such as the widget tests' main).
  get_property(targets DIRECTORY "${source_dir}" PROPERTY BUILDSYSTEM_TARGETS)
  set(shared)
  foreach(target IN LISTS targets)
    get_target_property(batches ${target} KYX_TEST_BATCHES)
    if(batches)
      continue()
    endif()
    kyx_absolute_sources(${target} other)
    list(APPEND shared ${other})
  endforeach()
  kyx_unity_batches(${exe} ${KYX_TEST_UNITY_BATCH} "${shared}" FALSE)
endfunction()

# The batches of a library (KYX_LIBRARY_UNITY_BATCH files each; the sanitizer builds), made at
# the end of the folder's CMakeLists.txt. A batch compiles the headers and the inline code its
# files share once: some 40% less compile time. The Release build compiles every file on its
# own, so that a file that misses an include still fails there. File-local names must differ
# between the files of a library; a file with a using-directive at namespace scope is compiled
# on its own, since the directive would reach the files after it in a batch.
function(kyx_library_unity_batches name)
  kyx_unity_batches(${name} ${KYX_LIBRARY_UNITY_BATCH} "" TRUE)
endfunction()

# The batches of size files of target: each batch is a file that includes its members by paths
# relative to it (CMake's own unity build names them by absolute paths), so the batches of a
# clone in another folder are the same text and the compiler cache finds the compiles of other
# clones. As in CMake's unity build, a file with compile options, definitions or include folders
# of its own, or with SKIP_UNITY_BUILD_INCLUSION, is compiled on its own; so are the files of
# excluded and, with no_directives, a file with a using-directive at namespace scope.
function(kyx_unity_batches target size excluded no_directives)
  kyx_absolute_sources(${target} sources)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir "${binary_dir}/${target}_batches")
  set(members)
  set(batched)
  set(index 0)
  foreach(file IN LISTS sources)
    if(NOT file MATCHES "\\.(cpp|cxx|cc)$" OR file IN_LIST excluded)
      continue()
    endif()
    set(own FALSE)
    foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS
                              COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${file}" ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(NOT own AND no_directives)
      file(STRINGS "${file}" directives REGEX "^using namespace ")
      if(directives)
        set(own TRUE)
      endif()
    endif()
    if(own)
      continue()
    endif()
    list(APPEND members "${file}")
    list(LENGTH members count)
    if(count EQUAL size)
      kyx_write_batch("${batch_dir}/batch_${index}.cpp" "${members}")
      list(APPEND batched ${members})
      set(members)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(members)
    kyx_write_batch("${batch_dir}/batch_${index}.cpp" "${members}")
    list(APPEND batched ${members})
    math(EXPR index "${index} + 1")
  endif()
  if(NOT batched)
    return()
  endif()
  # Still sources of the target (Qt's moc reads them), no longer compiled by themselves.
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  set(batch_files)
  math(EXPR last "${index} - 1")
  foreach(i RANGE ${last})
    list(APPEND batch_files "${batch_dir}/batch_${i}.cpp")
  endforeach()
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

# The sources of target by absolute paths, into the variable out.
function(kyx_absolute_sources target out)
  get_target_property(files ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(result)
  if(files)
    foreach(file IN LISTS files)
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${dir}")
      list(APPEND result "${file}")
    endforeach()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(kyx_write_batch file members)
  get_filename_component(dir "${file}" DIRECTORY)
  set(text "// Written by CMake (kyx_unity_batches): files of one target compiled together.\n")
  foreach(member IN LISTS members)
    file(RELATIVE_PATH relative "${dir}" "${member}")
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
endfunction()

# The archives of TSAN_ARCHIVE (see kyx_add_test_folder): one per library given, named
# <exe>_<library>, of the library's files compiled as in the library itself (the build's options,
# its precompiled header; one archive each, so that the moc output of each library's headers
# stays in a unit of its own). They link the product libraries among deps (not the test support,
# whose Qt Test would change their macros) and the other libraries (Qt modules) of the libraries
# given. The names of the archives, in the order given, go to the variable out.
function(kyx_tsan_archives exe libraries deps out)
  set(links)
  foreach(dep IN LISTS deps)
    if(dep MATCHES "^kyx_" AND NOT dep MATCHES "_test_support$")
      list(APPEND links ${dep})
    endif()
  endforeach()
  foreach(library IN LISTS libraries)
    get_target_property(used ${library} LINK_LIBRARIES)
    foreach(dep IN LISTS used)
      if(NOT dep MATCHES "^kyx_")
        list(APPEND links ${dep})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(archives)
  foreach(library IN LISTS libraries)
    kyx_absolute_sources(${library} sources)
    set(name ${exe}_${library})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${links})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    kyx_record_qt_modules(${name} ${links})
    if(KYX_PCH)
      kyx_library_pch(${name} FALSE)
    endif()
    list(APPEND archives ${name})
  endforeach()
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

# One test program per test folder, built from every .cpp in it plus the shared test support.
# Test suites whose name holds "Corpus" walk large inputs (source trees): they carry the CTest
# label corpus, a longer time limit and a high cost, so that a parallel CTest run starts them
# first and they never run alone at the end (KYX_CORPUS_COST). LABELS: labels of all the
# folder's tests. WIDGETS: the program's main creates a QApplication
# (tests/support/WidgetTestMain.cpp). In the
# ThreadSanitizer build every program also gets the checker's suppressions of Qt's own
# hand-overs (tests/support/TsanSuppressions.cpp). TSAN_SOURCES: the folder's files (names
# relative to it) that make up the program in the ThreadSanitizer build, for a program of which
# that build runs only a few tests; without it the program is built whole. TSAN_DEPS and
# TSAN_LIBRARY_SOURCES: in the ThreadSanitizer build, the libraries the program links instead of
# DEPS and the files of a library (names relative to src/) it compiles itself, where those few
# tests need only a few files of a large library. CORPUS_COST: the
# cost of the folder's corpus suites when they take much longer than the others' (default
# KYX_CORPUS_COST). EXCLUDE: files of the folder (names relative to it) that the program does not
# compile, because a library in DEPS has them already (not in the ThreadSanitizer build with
# TSAN_SOURCES, which names its files itself). TSAN_ARCHIVE: in the ThreadSanitizer build,
# libraries whose files the program gets from archives of its own, built without the libraries
# they use (TSAN_DEPS names those the program needs): the link takes from them only the objects the
# program reaches, and the libraries above them that none of those objects uses (for a window,
# the editing engine behind the controls) are not compiled at all.
function(kyx_add_test_folder folder)
  cmake_parse_arguments(ARG "WIDGETS" "CORPUS_COST"
                        "DEPS;LABELS;TSAN_SOURCES;TSAN_DEPS;TSAN_LIBRARY_SOURCES;TSAN_ARCHIVE;EXCLUDE"
                        ${ARGN})
  if(NOT ARG_CORPUS_COST)
    set(ARG_CORPUS_COST ${KYX_CORPUS_COST})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(KYX_TSAN AND ARG_TSAN_SOURCES)
    list(TRANSFORM ARG_TSAN_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/"
         OUTPUT_VARIABLE sources)
  endif()
  if(KYX_TSAN AND ARG_TSAN_LIBRARY_SOURCES)
    list(TRANSFORM ARG_TSAN_LIBRARY_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/src/")
    # Compiled on their own, as in their library, so that a missing include still shows.
    set_source_files_properties(${ARG_TSAN_LIBRARY_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    list(APPEND sources ${ARG_TSAN_LIBRARY_SOURCES})
  endif()
  if(KYX_TSAN AND ARG_TSAN_DEPS)
    set(ARG_DEPS ${ARG_TSAN_DEPS})
  endif()
  string(TOLOWER "kyx_tests_${folder}" exe)
  string(REPLACE "/" "_" exe "${exe}")
  if(ARG_WIDGETS)
    list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/support/WidgetTestMain.cpp")
  endif()
  if(KYX_TSAN)
    list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/support/TsanSuppressions.cpp")
  endif()
  add_executable(${exe} ${sources})
  set(deps kyx_test_support ${ARG_DEPS})
  if(ARG_WIDGETS)
    list(APPEND deps Qt6::Widgets)
  endif()
  if(KYX_TSAN AND ARG_TSAN_ARCHIVE)
    kyx_tsan_archives(${exe} "${ARG_TSAN_ARCHIVE}" "${ARG_DEPS}" archives)
    list(APPEND deps ${archives})
  endif()
  target_link_libraries(${exe} PRIVATE ${deps})
  set_target_properties(${exe} PROPERTIES AUTOMOC ON)
  # A corpus program keeps the build's optimisation: its own code walks whole source trees
  # (brute-force models, token tables).
  set(optimised FALSE)
  if("corpus" IN_LIST ARG_LABELS)
    set(optimised TRUE)
  endif()
  kyx_test_compile_options(${exe} ${optimised})
  # Test files compiled in batches (the libraries never are, so that their missing includes
  # show): the headers and the test framework's templates are compiled once a batch. File-local
  # names must therefore differ between the files of a folder.
  if(KYX_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(${exe} PROPERTIES KYX_TEST_BATCHES ON)
    # (The arguments of a deferred call are read when it runs: the name goes in as text.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kyx_test_unity_batches [[${exe}]])")
  endif()
  # The ThreadSanitizer build compiles only a few batches of test files: a precompiled header
  # does not pay for itself there.
  if(KYX_PCH AND NOT KYX_TSAN)
    kyx_record_qt_modules(${exe} ${deps})
    list(LENGTH sources files)
    kyx_test_pch_member(${exe} ${optimised} ${files})
  endif()
  set(labels ${ARG_LABELS})
  # The ordinary tests one CTest test per suite ("editing.HistoryManagerTest"), the corpus
  # tests, each of which walks a whole source tree, one CTest test each.
  string(REGEX REPLACE "^kyx_tests_" "" prefix "${exe}")
  kyx_add_test_suites(${exe} "${prefix}." "${CMAKE_CURRENT_SOURCE_DIR}" "-*Corpus*.*" "${labels}")
  # One label once: the list is spread over the property's arguments.
  list(APPEND labels corpus)
  list(REMOVE_DUPLICATES labels)
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "*Corpus*.*"
    TEST_LIST ${exe}_CORPUS_TESTS
    PROPERTIES TIMEOUT 1800 COST ${ARG_CORPUS_COST} LABELS "${labels}"
               SKIP_RETURN_CODE 77 ENVIRONMENT KYX_SKIPPED_EXIT_CODE=77)
endfunction()

# Every target below Dir that runs moc runs it through Launcher.
function(kyx_use_moc_launcher dir launcher)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${launcher}")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kyx_use_moc_launcher("${subdir}" "${launcher}")
  endforeach()
endfunction()
