# Our own code is built with warnings on. They fail the build only when
# VOLTRANE_WERROR is on (the project's test script and CI turn it on), so a
# user's or packager's build with another compiler or build type never stops
# on a new warning.
option(VOLTRANE_WERROR "Treat compiler warnings in the project's own code as errors" OFF)

function(voltrane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                         -Wnon-virtual-dtor -Wcast-qual -Wformat=2)
  # -Wshadow=local is g++'s; clang (the fuzz build) knows only the wider -Wshadow.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
    # GCC 12's -Wrestrict reports overlapping copies inside std::string that
    # cannot happen (GCC bug 105651, fixed in GCC 13) once -O2/-O3 inline
    # e.g. "text" + std::string: off there, so that optimised builds are clean.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  endif()
  if(VOLTRANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
