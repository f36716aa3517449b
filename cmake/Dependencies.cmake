# Third-party libraries as imported targets.
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
# The desktop's sound service, for the click sounds (Debian: libcanberra-dev).
pkg_check_modules(canberra REQUIRED IMPORTED_TARGET GLOBAL libcanberra)

find_program(WX_CONFIG NAMES wx-config REQUIRED)

# wx-config gives flags per library set; turn them into interface targets.
# Everything is compiled with the same defines (the GUI ones), so that the
# core libraries and the program agree on every toolkit header; the core
# libraries link the base library only, which keeps GUI calls out of them.
function(voltrane_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                  OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                  OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  set(includes "")
  set(defines "")
  set(options "")
  foreach(flag IN LISTS cxxflags)
    if(flag MATCHES "^-I(.*)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    elseif(flag MATCHES "^-D(.*)")
      if(NOT CMAKE_MATCH_1 STREQUAL "wxUSE_GUI=0")
        list(APPEND defines "${CMAKE_MATCH_1}")
      endif()
    else()
      list(APPEND options "${flag}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  # Imported include folders count as system headers: the toolkit's own
  # warnings do not fail our build.
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_COMPILE_DEFINITIONS "${defines}"
    INTERFACE_COMPILE_OPTIONS "${options}"
    INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()

voltrane_wx_target(wx::base base)
voltrane_wx_target(wx::gui "core,base")
# Rich-text boxes (the trouble-code page's explanations and the report form).
voltrane_wx_target(wx::richtext "richtext,html,xml,core,base")
