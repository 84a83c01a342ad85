# The checks of one console run: its exit status against STATUS and, where
# given, its standard output against OUT and its standard error against ERR.
function(rvx_check_console_run status out err)
  if(NOT status STREQUAL "${STATUS}")
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
  if(DEFINED OUT AND NOT out MATCHES "${OUT}")
    message(FATAL_ERROR "standard output does not match \"${OUT}\"\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
  if(DEFINED ERR AND NOT err MATCHES "${ERR}")
    message(FATAL_ERROR "standard error does not match \"${ERR}\"\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
endfunction()
