# add_effect_module(NAME DISPLAY_NAME text MATCH_NAME text SOURCES ... LIBRARIES ...)
#
# One plug-in module: the shell's entry points bound to the effect's
# descriptor (in SOURCES) and its algorithm (in LIBRARIES). In the Windows
# build it is NAME.aex, exporting exactly the two entries through the .def
# file and carrying the PiPL resource written from the two names; natively it
# is NAME.so, exporting the same two entries, for fast tests. Both land in
# the build's plugins/ folder.

set(EFFECT_MODULE_DIR ${CMAKE_BINARY_DIR}/plugins CACHE PATH "Where the plug-in modules are written")
set(EFFECT_MODULES Varnholt Quenlor)

# The file of an effect module, for tests and tools that load or read it.
function(effect_module_file variable name)
  if(TARGET ${name})
    set(${variable} "$<TARGET_FILE:${name}>" PARENT_SCOPE)
  else()
    set(${variable} "${EFFECT_MODULE_DIR}/${name}.aex" PARENT_SCOPE)
  endif()
endfunction()

# What a target that needs the built modules depends on.
function(depend_on_effect_modules target)
  if(TARGET windows_modules)
    add_dependencies(${target} windows_modules)
  else()
    add_dependencies(${target} ${EFFECT_MODULES})
  endif()
endfunction()

if(WIN32 AND MODULES_ONLY)
  # The PiPL resource writer runs during the build, so it is compiled for the
  # build machine, with the same sources the shell's constants come from.
  set(PIPL_RC_WRITER ${CMAKE_BINARY_DIR}/build-tools/write_pipl_rc)
  set(pipl_writer_sources
    ${PROJECT_SOURCE_DIR}/cmake/write_pipl_rc.cpp
    ${PROJECT_SOURCE_DIR}/shell/pipl_encoding.cpp)
  add_custom_command(
    OUTPUT ${PIPL_RC_WRITER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-tools
    COMMAND g++ -std=c++20 -O2 -Wall -Wextra -I${PROJECT_SOURCE_DIR} ${pipl_writer_sources} -o ${PIPL_RC_WRITER}
    DEPENDS
      ${pipl_writer_sources}
      ${PROJECT_SOURCE_DIR}/shell/pipl_encoding.h
      ${PROJECT_SOURCE_DIR}/shell/shell_constants.h
      ${PROJECT_SOURCE_DIR}/host/host_api.h
    COMMENT "Building the PiPL resource writer for the build machine"
    VERBATIM)
  add_custom_target(pipl_rc_writer DEPENDS ${PIPL_RC_WRITER})
endif()

function(add_effect_module name)
  cmake_parse_arguments(ARG "" "DISPLAY_NAME;MATCH_NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} MODULE ${PROJECT_SOURCE_DIR}/shell/entry_points.cpp ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE shell ${ARG_LIBRARIES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${EFFECT_MODULE_DIR})
  if(WIN32)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_pipl.rc)
    add_custom_command(
      OUTPUT ${rc}
      COMMAND ${PIPL_RC_WRITER} ${rc} ${ARG_DISPLAY_NAME} ${ARG_MATCH_NAME}
      DEPENDS pipl_rc_writer ${PIPL_RC_WRITER}
      COMMENT "Writing the PiPL resource of ${name}"
      VERBATIM)
    target_sources(${name} PRIVATE ${rc} ${PROJECT_SOURCE_DIR}/shell/entry_points.def)
    set_target_properties(${name} PROPERTIES SUFFIX ".aex")
    # Stripped of the static runtime's debug sections; no time stamp, so that
    # the same sources give the same file.
    target_link_options(${name} PRIVATE -s -Wl,--no-insert-timestamp)
  else()
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
