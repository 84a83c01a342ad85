# Runs examples/minimal-host (under Wine for the Windows build) from its own
# folder against a deployment of the module in another folder, as a host
# installs it: the module, the lab's libraries in the companions' place, the
# locale files and pictures, a lab file of one phone and a service_module.cfg
# with a fast clock. Checks that the host printed that phone.
#   -DHOST=program -DEMULATOR=runner-or-empty -DWINEPREFIX=the build's prefix
#   -DBIN=bin folder -DFOLDER=deployment folder to lay out
#   -DFILES=a,b names of bin/'s files to deploy (the module first)
#   -DMODEL=lab phone model -DIMEI=its IMEI
string(REPLACE "," ";" FILES "${FILES}")
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
foreach(name IN LISTS FILES)
  file(COPY ${BIN}/${name} DESTINATION ${FOLDER})
endforeach()
file(WRITE ${FOLDER}/phone_lab.cfg "[phone 1]\nmodel = ${MODEL}\nimei = ${IMEI}\n")
# The listener's first look and the lab's delays a hundred times faster.
file(WRITE ${FOLDER}/service_module.cfg "test_clock_factor = 100\n")

list(GET FILES 0 module)
set(command ${HOST} ${FOLDER}/${module})
if(EMULATOR)
  set(command ${EMULATOR} ${command})
  if(NOT DEFINED ENV{RVX_WINEPREFIX})
    set(ENV{RVX_WINEPREFIX} ${WINEPREFIX})  # wine-run would look beside the program's folder
  endif()
endif()
unset(ENV{RVX_PHONE_LAB})  # the lab file beside the lab's libraries, not one of the caller's
get_filename_component(host_folder ${HOST} DIRECTORY)
execute_process(COMMAND ${command} WORKING_DIRECTORY ${host_folder}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, expected 0\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
string(REPLACE "(" "\\(" model_pattern "${MODEL}")
string(REPLACE ")" "\\)" model_pattern "${model_pattern}")
foreach(expected "alert: USB 65 connected" "model: +${model_pattern}\n" "IMEI: +${IMEI}\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "standard output does not match \"${expected}\"\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
endforeach()
message(STATUS "${out}")
