# Writes the CTest file of a test program whose tests run in groups: up to
# GROUP tests of one suite in one process. Each process of an instrumented
# test program spends most of a second starting and ending (registering and
# later scanning its globals), more than most of these tests take, so one
# process a test cost most of the run.
# With SHARED (suites, each with its closing dot, separated by commas), only
# the suites named share processes and every other test runs alone: the
# programs whose tests run the whole program, where only tables written to run
# the program again in the same process may share one.
# Called after the link: cmake -D EXE=... -D OUT=... -D LABEL=... -D GROUP=... [-D SHARED=...] -P GroupTests.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}): ${errors}")
endif()
# Parameter values follow a name as "  # GetParam() = ..."; a test that runs
# alone is named with its value in place of its index, the others by name.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "," ";" shared "${SHARED}")

set(script "")
set(suite "")
set(names "")
set(pretty "")
function(tw_flush_suite)
  list(LENGTH names count)
  if(count EQUAL 0)
    return()
  endif()
  set(size ${GROUP})
  if(shared AND NOT suite IN_LIST shared)
    set(size 1)
  endif()
  set(first 0)
  while(first LESS count)
    math(EXPR last "${first} + ${size} - 1")
    if(last GREATER_EQUAL count)
      math(EXPR last "${count} - 1")
    endif()
    set(filter "")
    foreach(index RANGE ${first} ${last})
      list(GET names ${index} name)
      list(APPEND filter "${suite}${name}")
    endforeach()
    list(JOIN filter ":" filter)
    math(EXPR from "${first} + 1")
    math(EXPR to "${last} + 1")
    set(skip "")
    if(first EQUAL last)
      list(GET pretty ${first} only)
      set(test "${suite}${only}")
      # A test that skips shows as skipped.
      set(skip " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] 1 test,]==]")
    else()
      set(test "${suite}* [${from}-${to} of ${count}]")
    endif()
    string(APPEND script
      "add_test([==[${test}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES LABELS ${LABEL} ENVIRONMENT QT_QPA_PLATFORM=offscreen"
      " FAIL_REGULAR_EXPRESSION [==[\\[==========\\] 0 tests from]==]${skip})\n")
    math(EXPR first "${last} + 1")
  endwhile()
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ ].*)$")
    set(entry "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "[ \t]+#.*" "" name "${entry}")
    string(REGEX REPLACE "/[0-9]+[ \t]+#[ \t]+GetParam\\(\\) = " "/" shown "${entry}")
    string(REGEX REPLACE "[ \t]+#.*" "" shown "${shown}")
    # Disabled tests are not run.
    if(NOT name MATCHES "^DISABLED_" AND NOT suite MATCHES "^(.*/)?DISABLED_")
      list(APPEND names "${name}")
      list(APPEND pretty "${shown}")
    endif()
  elseif(line MATCHES "^([^ ].*\\.)[ \t]*(#.*)?$")
    tw_flush_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(names "")
    set(pretty "")
  endif()
endforeach()
tw_flush_suite()
file(WRITE "${OUT}" "${script}")
