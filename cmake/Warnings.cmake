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
  endif()
  if(VOLTRANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
