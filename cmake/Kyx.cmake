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
# With CORPUS, its test suites named Corpus... (tests over big inputs) carry the label corpus.
function(kyx_add_test_folder folder)
  cmake_parse_arguments(ARG "CORPUS" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(TOLOWER "kyx_tests_${folder}" exe)
  string(REPLACE "/" "_" exe "${exe}")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE kyx_test_support ${ARG_DEPS})
  set_target_properties(${exe} PROPERTIES AUTOMOC ON)
  if(ARG_CORPUS)
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-Corpus*")
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "Corpus*"
      TEST_LIST ${exe}_CORPUS_TESTS
      PROPERTIES LABELS corpus TIMEOUT 900)
  else()
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
