# One set of flags for every build, native and cross. The output is fixed bit
# for bit, so the compiler must evaluate floating point exactly as written:
# no contraction into fused multiply-add, no fast-math, and the baseline
# x86-64 instruction set rather than whatever the build machine has.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# A module exports its two entries and nothing else.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Build types would add their own optimisation flags; we state ours.
set(CMAKE_BUILD_TYPE "" CACHE STRING "Unused: the flags below are the whole configuration" FORCE)

add_compile_options(
  -O2
  -ffp-contract=off
  -march=x86-64
  -mtune=generic
  -Wall
  -Wextra
)

# Windows programs and modules carry the compiler's runtime inside them, so
# that they import nothing but the system's DLLs.
if(WIN32)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Units of per-pixel kernels for a wider instruction set, chosen at run time
# (pixel/instruction_set.h). The baseline flags above still hold for them;
# these only add the wider registers. Never fused multiply-add: every lane
# must round as the scalar code does.
set(KERNEL_FLAGS_AVX2 -mavx2)
set(KERNEL_FLAGS_AVX512 -mavx512f -mavx512dq -mavx512bw -mavx512vl)
# GCC also leaves the fused instructions out altogether. Clang counts them as
# part of AVX-512, so there -ffp-contract=off alone keeps them out of the code
# (the fuzz build is clang's).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KERNEL_FLAGS_AVX2 -mno-fma)
  list(APPEND KERNEL_FLAGS_AVX512 -mno-fma)
endif()
if(WIN32)
  # GCC cannot realign the stack for spilled 32- and 64-byte vectors on 64-bit
  # Windows; have the assembler make every vector move an unaligned one.
  list(APPEND KERNEL_FLAGS_AVX2 -Wa,-muse-unaligned-vector-move)
  list(APPEND KERNEL_FLAGS_AVX512 -Wa,-muse-unaligned-vector-move)
endif()

# compile_kernels_for(AVX2|AVX512 source...)
function(compile_kernels_for instruction_set)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${KERNEL_FLAGS_${instruction_set}}")
endfunction()

# Extra flags of a checking build (sanitizers), from the preset.
set(EXTRA_CHECK_FLAGS "" CACHE STRING "Additional compile and link flags of a checking build")
if(EXTRA_CHECK_FLAGS)
  separate_arguments(extra_check_flags UNIX_COMMAND "${EXTRA_CHECK_FLAGS}")
  add_compile_options(${extra_check_flags})
  add_link_options(${extra_check_flags})
endif()

# Every include is written from the project root: "pixel/render_loop.h".
include_directories(${PROJECT_SOURCE_DIR})
