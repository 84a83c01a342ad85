# The DLL carries a version resource 1.1.3.0 and a manifest resource.
file(READ ${BINARY} content HEX)
# "1.1.3.0" as UTF-16LE, the text form of the version in the resource.
string(FIND "${content}" "31002e0031002e0033002e003000" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no version text 1.1.3.0 in ${BINARY}")
endif()
# VS_FIXEDFILEINFO: signature, structure version, then file and product
# version 1.1.3.0 each as MS 0x00010001 and LS 0x00030000, little-endian.
string(FIND "${content}" "bd04effe0000010001000100000003000100010000000300" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no fixed file info 1.1.3.0 in ${BINARY}")
endif()
string(FIND "${content}" "3c617373656d626c79" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no manifest in ${BINARY}")
endif()
