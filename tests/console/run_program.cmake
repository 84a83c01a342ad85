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
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
if(DEFINED OUT AND NOT out MATCHES "${OUT}")
  message(FATAL_ERROR "standard output does not match \"${OUT}\"\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
if(DEFINED ERR AND NOT err MATCHES "${ERR}")
  message(FATAL_ERROR "standard error does not match \"${ERR}\"\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
