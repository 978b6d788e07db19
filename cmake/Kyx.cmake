# One static library per source folder: every .cpp below the folder is part of it.
function(kyx_add_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc")
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# One test program per test folder, built from every .cpp in it plus the shared test support.
function(kyx_add_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(TOLOWER "kyx_tests_${folder}" exe)
  string(REPLACE "/" "_" exe "${exe}")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE kyx_test_support ${ARG_DEPS})
  set_target_properties(${exe} PROPERTIES AUTOMOC ON)
  # Suites named "...Corpus" walk large source trees: they carry the label corpus and a
  # longer time limit.
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    TEST_FILTER "-*Corpus.*"
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    TEST_FILTER "*Corpus.*"
    PROPERTIES LABELS corpus TIMEOUT 1800
    DISCOVERY_TIMEOUT 60)
endfunction()
