# Run as a test: cmake -DNM=<nm> -DOBJECTS=<object|object|...> -P kernel_units_test.cmake
#
# A unit built for a wider instruction set must define nothing but its table
# of kernels. A global or weak function compiled there (an inline function
# that was not inlined, say) could be the copy the linker keeps for callers
# that run on any processor, and fault on one without that instruction set.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)
foreach(object IN LISTS objects)
  if(NOT object MATCHES "_(avx2|avx512)\\.cpp\\.(o|obj)$")
    continue()
  endif()
  execute_process(COMMAND ${NM} -g --defined-only ${object}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REGEX REPLACE "\n$" "" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(symbol IN LISTS symbols)
    if(NOT symbol MATCHES "^[0-9a-f]+ [DR] k[A-Za-z0-9]+Kernels[A-Za-z0-9]+$")
      message(FATAL_ERROR "${object} defines more than its kernel table: ${symbol}")
    endif()
  endforeach()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no kernel unit among the objects")
endif()
message(STATUS "${checked} kernel units define only their tables")
