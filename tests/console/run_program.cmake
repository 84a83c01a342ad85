# Runs the console program itself (under Wine for the Windows build) with
# standard input from a real pipe, and checks its exit status and output.
#   -DCONSOLE=program -DEMULATOR=runner-or-empty -DARGS=a;b -DINPUT=text
#   -DSTATUS=expected exit status -DOUT=regex -DERR=regex -DENV=NAME=value
set(command ${CONSOLE} ${ARGS})
if(EMULATOR)
  set(command ${EMULATOR} ${command})
endif()
if(DEFINED ENV)
  set(command ${CMAKE_COMMAND} -E env ${ENV} ${command})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${INPUT}"
                COMMAND ${command}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
include(${CMAKE_CURRENT_LIST_DIR}/check_run.cmake)
rvx_check_console_run("${status}" "${out}" "${err}")
