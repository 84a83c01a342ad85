# Installed mode on the release package: the archive scripts/package makes,
# unpacked afresh, with the lab's libraries added as a maker's companions
# would be (all of them, or all but one), a service_module.cfg and a package
# folder; then `rvx-console --installed DIR --all update` on it.
#   -DCONSOLE=program -DEMULATOR=runner-or-empty -DBIN=bin folder
#   -DPACKAGES=folder of the archives -DEXT=zip|tar.gz -DPREFIX=lib-or-empty -DSUFFIX=.dll|.so
#   -DSCRATCH=folder to work in -DLEAVE_OUT=library base name or empty
#   -DLOG=1: the installation's settings name a debug log file and the run keeps a bench log
#   -DSTATUS=expected exit status -DOUT=regex -DERR=regex
file(GLOB archives ${PACKAGES}/rvx_service_module_00006-*.${EXT})
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one release archive in ${PACKAGES}, found: ${archives}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archives} WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot unpack ${archives}")
endif()
file(GLOB installation LIST_DIRECTORIES true ${SCRATCH}/rvx_service_module_00006-*)

# Paths as the program takes them: Windows paths under Wine.
function(program_path path out)
  if(EMULATOR)
    string(REPLACE "/" "\\" path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
foreach(library PhoneLab PhoneAdapter PhoneScan PortMapping UsbFlasher)
  if(NOT library STREQUAL "${LEAVE_OUT}")
    file(COPY ${BIN}/${PREFIX}${library}${SUFFIX} DESTINATION ${installation})
  endif()
endforeach()
set(settings "package_folder = packages\ntest_clock_factor = 1000\n")
set(log_args "")
if(LOG)
  string(APPEND settings "debug_log_file = module.log\n")
  program_path(${SCRATCH}/bench.log bench_log)
  set(log_args --log ${bench_log})
endif()
file(WRITE ${installation}/service_module.cfg "${settings}")
file(WRITE ${SCRATCH}/lab.cfg
  "[phone 1]\nmodel = Orvel M10(QH-101)\nflash_status_ms = 100\n\n"
  "[phone 2]\nmodel = C21-1(QH-103)\nflash_status_ms = 100\n\n"
  "[phone 3]\nmodel = Orvel Z1(QH-900)\n")

program_path(${installation} dir)
program_path(${SCRATCH}/lab.cfg lab)

set(run ${CONSOLE})
if(EMULATOR)
  set(run ${EMULATOR} ${CONSOLE})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env RVX_PHONE_LAB=${lab} ${run} lab-packages ${dir}/packages --lab ${lab}
                RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "lab-packages: exit status ${written}\n${out}\n${err}")
endif()
file(GLOB_RECURSE before RELATIVE ${installation} ${installation}/*)

execute_process(COMMAND ${CMAKE_COMMAND} -E env RVX_PHONE_LAB=${lab} ${run} --installed ${dir} ${log_args} --all update
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
include(${CMAKE_CURRENT_LIST_DIR}/check_run.cmake)
rvx_check_console_run("${status}" "${out}" "${err}")
file(GLOB_RECURSE after RELATIVE ${installation} ${installation}/*)
# What the module itself writes there, by its settings.
list(REMOVE_ITEM after module.log)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the console wrote into the installation:\nbefore: ${before}\nafter: ${after}")
endif()
if(LOG)
  file(READ ${SCRATCH}/bench.log logged)
  if(NOT logged MATCHES "Z module: \\[ServiceModule00006\\]" OR NOT logged MATCHES "Z out:   USB 65  100%")
    message(FATAL_ERROR "the bench log lacks the module's debug lines or the run's:\n${logged}")
  endif()
endif()
file(REMOVE_RECURSE ${SCRATCH})
