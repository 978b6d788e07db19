# Runs EXE dump INPUT and compares its output with the file EXPECTED; on a difference, prints
# both and fails. Usage: cmake -DEXE=... -DINPUT=... -DEXPECTED=... -P CompareOutput.cmake
execute_process(COMMAND "${EXE}" dump "${INPUT}"
                OUTPUT_VARIABLE actual
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} dump ${INPUT} exited with ${result}:\n${errors}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "The dump of ${INPUT} differs from ${EXPECTED}.\n--- expected\n${expected}\n--- actual\n${actual}")
endif()
