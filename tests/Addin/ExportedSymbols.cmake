# Checks that the add-in library LIBRARY exports exactly its entry, INITWIZARD0001: the dynamic
# symbols it defines, as "nm -D --defined-only" lists them.
if(NOT LIBRARY)
  message(FATAL_ERROR "LIBRARY names the library to check")
endif()
find_program(NM nm REQUIRED)
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  # "<address> <type> <name>"
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL "INITWIZARD0001")
  message(FATAL_ERROR "${LIBRARY} exports \"${names}\" instead of only INITWIZARD0001")
endif()
message(STATUS "${LIBRARY} exports only INITWIZARD0001")
