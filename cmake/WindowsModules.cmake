# The Windows modules, built in a build of their own inside this one, with
# the cross compiler's win32 thread model. The posix model links in a threads
# runtime whose start-up, run when the host loads the module, installs a
# process-wide exception handler and brings thread-control imports; a module
# is a guest in the host's process and should change nothing there on load.
# The test programs of this build keep the posix model for std::thread.
include(ExternalProject)

set(windows_module_files)
foreach(module IN LISTS EFFECT_MODULES)
  list(APPEND windows_module_files ${EFFECT_MODULE_DIR}/${module}.aex)
endforeach()

ExternalProject_Add(windows_modules
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/modules
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64-modules.cmake
    -DMODULES_ONLY=ON
    -DBUILD_TESTING=OFF
    -DEFFECT_MODULE_DIR=${EFFECT_MODULE_DIR}
  # The inner build knows its own sources' changes.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${windows_module_files})
