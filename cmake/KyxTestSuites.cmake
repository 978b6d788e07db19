# Run after a test program is linked (cmake -P): lists the program's tests and writes one CTest
# test per test suite, so that the tests of a suite share one process. Starting a program
# under the sanitizers costs some tenths of a second (the loader and the sanitizers go over the
# metadata of every global), more than most tests take.
#
# Input variables:
#   TEST_EXECUTABLE   the test program
#   TEST_NAME_PREFIX  put before each suite's name ("editing." gives "editing.HistoryManagerTest")
#   TEST_WORKING_DIR  the folder the tests run in
#   TEST_FILTER       the --gtest_filter that selects the tests to list
#   TEST_LABELS       the CTest labels of every suite, separated by commas
#   DISCOVERY_TIMEOUT seconds the listing may take
#   CTEST_FILE        the file to write

# The listing as JSON: parameter values printed in the plain listing may hold anything.
set(json_file "${CTEST_FILE}.json")
file(REMOVE "${json_file}")
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_filter=${TEST_FILTER}"
          "--gtest_output=json:${json_file}"
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${json_file}")
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
endif()
file(READ "${json_file}" listing)
file(REMOVE "${json_file}")

# A suite in which a test skipped (and none failed) shows in CTest's summary as not run, not as
# passed (tests/support/TestEnvironment.cpp answers with this code then).
set(skipped_properties "SKIP_RETURN_CODE 77 ENVIRONMENT KYX_SKIPPED_EXIT_CODE=77")

# One test per suite, its cost the number of its tests that run (a DISABLED_ test is listed,
# not run), so that CTest starts the larger suites first.
set(content "# Written by KyxTestSuites.cmake from the test listing of ${TEST_EXECUTABLE}\n")
string(REPLACE "," ";" labels "${TEST_LABELS}")
string(JSON suite_count LENGTH "${listing}" testsuites)
set(index 0)
while(index LESS suite_count)
  string(JSON suite GET "${listing}" testsuites ${index} name)
  string(JSON count GET "${listing}" testsuites ${index} tests)
  string(JSON tests GET "${listing}" testsuites ${index} testsuite)
  math(EXPR index "${index} + 1")
  if(suite MATCHES "(^|/)DISABLED_")
    continue()
  endif()
  if(tests MATCHES "DISABLED_")
    string(JSON test_count LENGTH "${tests}")
    set(test 0)
    while(test LESS test_count)
      string(JSON test_name GET "${tests}" ${test} name)
      if(test_name MATCHES "^DISABLED_")
        math(EXPR count "${count} - 1")
      endif()
      math(EXPR test "${test} + 1")
    endwhile()
  endif()
  if(count EQUAL 0)
    continue()
  endif()
  set(name "${TEST_NAME_PREFIX}${suite}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " COST ${count} ${skipped_properties}")
  if(labels)
    string(APPEND content " LABELS [==[${labels}]==]")
  endif()
  string(APPEND content ")\n")
endwhile()
file(WRITE "${CTEST_FILE}" "${content}")
