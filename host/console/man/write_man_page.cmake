# Writes the console's manual page from its own help:
#   -DCONSOLE=program -DPAGE=output file
execute_process(COMMAND ${CONSOLE} --man OUTPUT_FILE ${PAGE}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${PAGE}.new)
  message(FATAL_ERROR "${CONSOLE} --man failed: ${status}")
endif()
file(RENAME ${PAGE}.new ${PAGE})
