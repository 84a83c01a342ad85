# Run by ctest (a test include file of rvx_add_suite_tests): lists the
# program's GoogleTest suites when the program (or these settings) is newer
# than the list made last time, and adds one test per suite that runs all its cases in one
# process, with the properties of rvx_add_test (a suite named in
# RVX_SUITE_COSTS has the cost given there).
if(NOT EXISTS "${RVX_SUITE_LIST}" OR "${RVX_SUITE_PROGRAM}" IS_NEWER_THAN "${RVX_SUITE_LIST}"
   OR "${RVX_SUITE_SETTINGS}" IS_NEWER_THAN "${RVX_SUITE_LIST}")
  execute_process(
    COMMAND ${RVX_SUITE_EMULATOR} "${RVX_SUITE_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${RVX_SUITE_WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE listed
    TIMEOUT 60)
  set(tests "")
  if(NOT listed EQUAL 0)
    # A test that fails and says why, instead of no test at all.
    string(APPEND tests "add_test([==[${RVX_SUITE_PREFIX}NOT_LISTED]==] [==[${RVX_SUITE_CMAKE}]==] -E echo "
           "[==[${RVX_SUITE_PROGRAM} --gtest_list_tests failed: ${listed}]==])\n"
           "set_tests_properties([==[${RVX_SUITE_PREFIX}NOT_LISTED]==] PROPERTIES FAIL_REGULAR_EXPRESSION failed)\n")
  else()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # A suite's line: its name, a dot, perhaps "  # TypeParam = ...".
      if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        set(test "${RVX_SUITE_PREFIX}${suite}")
        set(cost ${RVX_SUITE_COST})
        list(FIND RVX_SUITE_COSTS "${suite}" named)
        if(named GREATER -1)
          math(EXPR named "${named} + 1")
          list(GET RVX_SUITE_COSTS ${named} cost)
        endif()
        string(APPEND tests "add_test([==[${test}]==]")
        foreach(word IN LISTS RVX_SUITE_EMULATOR)
          string(APPEND tests " [==[${word}]==]")
        endforeach()
        string(APPEND tests " [==[${RVX_SUITE_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
               "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${RVX_SUITE_WORKING_DIRECTORY}]==] "
               "TIMEOUT ${RVX_SUITE_TIMEOUT} COST ${cost})\n")
        if(RVX_SUITE_LABELS)
          string(APPEND tests "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${RVX_SUITE_LABELS}]==])\n")
        endif()
      endif()
    endforeach()
  endif()
  if(listed EQUAL 0)
    file(WRITE "${RVX_SUITE_LIST}" "${tests}")
  else()
    # Not kept: the next run lists again.
    file(REMOVE "${RVX_SUITE_LIST}")
    file(WRITE "${RVX_SUITE_LIST}.failed" "${tests}")
    include("${RVX_SUITE_LIST}.failed")
    return()
  endif()
endif()
include("${RVX_SUITE_LIST}")
