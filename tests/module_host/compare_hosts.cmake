# Runs the native and the Windows stand-in host on the same effect and fails
# unless they print the same lines: the Windows module renders every frame
# bit for bit as the native one does.
#   cmake -DNATIVE_HOST= -DNATIVE_MODULE= -DWINE= -DWINDOWS_HOST= -DWINDOWS_MODULE=
#         -DOUTPUT_PREFIX= -P compare_hosts.cmake
foreach(file IN ITEMS "${NATIVE_HOST}" "${NATIVE_MODULE}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: build the native preset first (looked for in NATIVE_BUILD_DIR)")
  endif()
endforeach()

execute_process(COMMAND "${NATIVE_HOST}" "${NATIVE_MODULE}"
  OUTPUT_VARIABLE native ERROR_VARIABLE native_errors RESULT_VARIABLE native_status)
if(NOT native_status EQUAL 0)
  message(FATAL_ERROR "the native host failed (${native_status}):\n${native_errors}")
endif()
execute_process(COMMAND ${WINE} "${WINDOWS_HOST}" "${WINDOWS_MODULE}"
  OUTPUT_VARIABLE windows ERROR_VARIABLE windows_errors RESULT_VARIABLE windows_status)
if(NOT windows_status EQUAL 0)
  message(FATAL_ERROR "the Windows host failed (${windows_status}):\n${windows_errors}")
endif()
# The Windows program ends its lines with CR LF.
string(REPLACE "\r" "" windows "${windows}")

file(WRITE "${OUTPUT_PREFIX}.native.txt" "${native}")
file(WRITE "${OUTPUT_PREFIX}.windows.txt" "${windows}")
if(native STREQUAL "")
  message(FATAL_ERROR "the native host printed nothing")
endif()
if(NOT native STREQUAL windows)
  execute_process(COMMAND diff -u "${OUTPUT_PREFIX}.native.txt" "${OUTPUT_PREFIX}.windows.txt"
    OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "the two builds differ:\n${difference}")
endif()
message(STATUS "the same output on both builds:\n${native}")
