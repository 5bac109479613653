# add_qt_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <s>]
#             [BOTH_BACKENDS])
# Builds one QtTest executable and registers it with CTest under the offscreen platform.
# A test labelled "pg" needs the throwaway PostgreSQL server, started by a CTest fixture.
# BOTH_BACKENDS registers the executable twice: <name> on the embedded database and <name>_pg
# (label pg) on the PostgreSQL server; the test kit's TestDatabase picks the backend.
# Below the range the kernel hands out to client connections (32768 and up), so that no
# leftover connection can hold it. When another program holds the port, the server takes the next
# free one and writes it to "<data folder>.port", which the tests read (WEYLAN_TEST_PG_PORT_FILE).
set(WEYLAN_PG_PORT 25432 CACHE STRING "Port of the throwaway PostgreSQL server of the tests")
set(WEYLAN_PG_DIR "${CMAKE_BINARY_DIR}/pg-test-server" CACHE PATH "Data folder of the throwaway PostgreSQL server")

function(add_qt_test name)
  cmake_parse_arguments(T "BOTH_BACKENDS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE testkit Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_property(GLOBAL APPEND PROPERTY WEYLAN_QT_TESTS "${name}|${CMAKE_CURRENT_SOURCE_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen"
          "WEYLAN_TEST_PG=host=127.0.0.1\\;port=${WEYLAN_PG_PORT}\\;user=postgres"
          "WEYLAN_TEST_PG_PORT_FILE=${WEYLAN_PG_DIR}.port")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    if("pg" IN_LIST T_LABELS)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED pg_server)
    endif()
  endif()
  if(T_BOTH_BACKENDS)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${env};WEYLAN_TEST_BACKEND=pg" LABELS "pg;${T_LABELS}"
      FIXTURES_REQUIRED pg_server)
  endif()
endfunction()
