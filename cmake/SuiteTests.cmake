# Run after a test program is built: lists its suites (--gtest_list_tests) and
# writes a CTest file with one test per suite, so `ctest -j` spreads the suites
# of one program over the cores and a stuck suite fails alone at its timeout.
#
#   cmake -D TEST_PROGRAM=<file> -D TEST_PREFIX=<name> -D TEST_FILE=<out.cmake>
#         -D TEST_TIMEOUT=<s> -D TEST_ENVIRONMENT=<a=b|c=d> [-D TEST_COST=<n>]
#         -P SuiteTests.cmake
#
# TEST_COST (default 0) orders the entries on a machine without timings of
# earlier runs: CTest starts the costlier ones first, so long suites do not
# end up last on the critical path.
#
# The timeout is seconds at a time scale of 1; the file CTest reads multiplies
# it by GAME_TEST_TIME_SCALE (the factor the tests' own waits take), rounded up.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${TEST_PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
string(REPLACE "|" ";" environment "${TEST_ENVIRONMENT}")
if(NOT DEFINED TEST_COST)
  set(TEST_COST 0)
endif()
set(out [=[
set(suite_scale 1)
if("$ENV{GAME_TEST_TIME_SCALE}" MATCHES "^([0-9]+)(\\.([0-9]*))?$")
  set(suite_scale ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_3 MATCHES "[1-9]")
    math(EXPR suite_scale "${suite_scale} + 1")
  endif()
  if(suite_scale LESS 1)
    set(suite_scale 1)
  endif()
endif()
]=])
string(APPEND out "math(EXPR suite_timeout \"${TEST_TIMEOUT} * \${suite_scale}\")\n")
if(NOT rc EQUAL 0)
  # The program cannot even list its tests: one entry that runs it and fails.
  string(APPEND out "add_test([=[${TEST_PREFIX}]=] [==[${TEST_PROGRAM}]==])\n")
  string(APPEND out "set_tests_properties([=[${TEST_PREFIX}]=] PROPERTIES TIMEOUT \${suite_timeout})\n")
  file(WRITE ${TEST_FILE} "${out}")
  message(WARNING "${TEST_PROGRAM} --gtest_list_tests failed (${rc}): ${errors}")
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends its name with a dot
  # (a typed or value-parameterised suite has a comment after it).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TEST_PREFIX}.${suite}")
    string(APPEND out "add_test([=[${name}]=] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND out "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT \${suite_timeout} COST ${TEST_COST} "
                      "ENVIRONMENT [==[${environment}]==])\n")
  endif()
endforeach()
file(WRITE ${TEST_FILE} "${out}")
