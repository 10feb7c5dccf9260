# The plug-in modules for 64-bit Windows: as cmake/mingw-w64-x86_64.cmake,
# but with the win32 thread model, whose runtime starts nothing and installs
# nothing when the module is loaded.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
