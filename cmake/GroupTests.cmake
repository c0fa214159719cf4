# Writes the CTest file of a test program whose tests run in groups: up to
# GROUP tests of one suite in one process. Each process of an instrumented
# test program spends most of a second starting and ending (registering and
# later scanning its globals), more than most of these tests take, so one
# process a test cost most of the run.
# Called after the link: cmake -D EXE=... -D OUT=... -D LABEL=... -D GROUP=... -P GroupTests.cmake
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}): ${errors}")
endif()
# Parameter values follow a name as "  # GetParam() = ..."; only names are kept.
string(REGEX REPLACE "[ \t]+#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
set(suite "")
set(names "")
function(tw_flush_suite)
  list(LENGTH names count)
  if(count EQUAL 0)
    return()
  endif()
  set(first 0)
  while(first LESS count)
    math(EXPR last "${first} + ${GROUP} - 1")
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
    if(count EQUAL 1)
      list(GET names 0 only)
      set(test "${suite}${only}")
    else()
      set(test "${suite}* [${from}-${to} of ${count}]")
    endif()
    string(APPEND script
      "add_test([==[${test}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES LABELS ${LABEL} ENVIRONMENT QT_QPA_PLATFORM=offscreen"
      " FAIL_REGULAR_EXPRESSION [==[\\[==========\\] 0 tests from]==])\n")
    math(EXPR first "${last} + 1")
  endwhile()
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ ].*)$")
    set(name "${CMAKE_MATCH_1}")
    # Disabled tests are not run.
    if(NOT name MATCHES "^DISABLED_" AND NOT suite MATCHES "^(.*/)?DISABLED_")
      list(APPEND names "${name}")
    endif()
  elseif(line MATCHES "^([^ ].*\\.)$")
    tw_flush_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(names "")
  endif()
endforeach()
tw_flush_suite()
file(WRITE "${OUT}" "${script}")
