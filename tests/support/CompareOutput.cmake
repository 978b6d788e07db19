# Runs EXE dump INPUT (or EXE MODE INPUT INPUT2) and compares its output with the file EXPECTED;
# on a difference, prints both and fails.
# Usage: cmake -DEXE=... -DINPUT=... -DEXPECTED=... [-DMODE=diffdump -DINPUT2=...] -P CompareOutput.cmake
if(NOT MODE)
  set(MODE dump)
endif()
set(inputs "${INPUT}")
if(INPUT2)
  list(APPEND inputs "${INPUT2}")
endif()
execute_process(COMMAND "${EXE}" ${MODE} ${inputs}
                OUTPUT_VARIABLE actual
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} ${MODE} ${inputs} exited with ${result}:\n${errors}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "The ${MODE} of ${inputs} differs from ${EXPECTED}.\n--- expected\n${expected}\n--- actual\n${actual}")
endif()
