# Where the installed parts find each other. The `voltrane` command lives in
# BINDIR, the program it becomes in LIBEXECDIR/voltrane (installed as
# `voltrane`, so that the process carries that name from its start), the
# program data in DATADIR/voltrane. The starter is given the program's path
# relative to its own folder, the program its data folder relative to its
# own, computed here from the install folders (made absolute against the
# prefix as GNUInstallDirs does) and compiled in: relative paths, so that an
# installed tree still works when `cmake --install --prefix` puts it
# elsewhere. A folder given as an absolute path stays where it is whatever
# the prefix, so it is compiled in as that absolute path.

# voltrane_relative_place(<out> <from-folder> <to-kind> <to-folder> <to-rest>)
# The path of <to-folder>/<to-rest> as seen from the absolute <from-folder>;
# <to-folder> is an install folder (relative to the prefix, or absolute) of
# GNUInstallDirs' kind <to-kind> (LIBEXECDIR, DATADIR).
function(voltrane_relative_place out from to_kind to_folder to_rest)
  set(folder "${to_folder}")
  GNUInstallDirs_get_absolute_install_dir(full folder ${to_kind})
  if(IS_ABSOLUTE "${to_folder}")
    set(place "${full}/${to_rest}")
  else()
    file(RELATIVE_PATH place "${from}" "${full}/${to_rest}")
  endif()
  set(${out} "${place}" PARENT_SCOPE)
endfunction()

# voltrane_add_programs(STARTER <target> PROGRAM <target> OUTPUT_DIRECTORY <folder>
#                       BINDIR <folder> LIBEXECDIR <folder> DATADIR <folder>
#                       [COMPONENT <name>])
# The program (app/my_app.cpp) and its starter (app/starter.cpp) built for
# one layout, with the rules that install them there. With COMPONENT the
# rules belong to that component alone and a plain install leaves them out
# (the install test's second layout). The paths compiled in are the targets'
# properties VOLTRANE_PROGRAM_FROM_STARTER and VOLTRANE_DATA_FROM_PROGRAM.
function(voltrane_add_programs)
  cmake_parse_arguments(P "" "STARTER;PROGRAM;OUTPUT_DIRECTORY;BINDIR;LIBEXECDIR;DATADIR;COMPONENT" "" ${ARGN})
  set(bindir "${P_BINDIR}")
  GNUInstallDirs_get_absolute_install_dir(full_bindir bindir BINDIR)
  voltrane_relative_place(program_from_starter "${full_bindir}" LIBEXECDIR "${P_LIBEXECDIR}" "voltrane/voltrane")
  # The program's own folder, as the starter finds it.
  set(libexecdir "${P_LIBEXECDIR}")
  GNUInstallDirs_get_absolute_install_dir(full_libexecdir libexecdir LIBEXECDIR)
  voltrane_relative_place(data_from_program "${full_libexecdir}/voltrane" DATADIR "${P_DATADIR}" "voltrane")
  set(component "")
  if(P_COMPONENT)
    set(component COMPONENT ${P_COMPONENT} EXCLUDE_FROM_ALL)
  endif()

  add_executable(${P_PROGRAM} ${PROJECT_SOURCE_DIR}/app/my_app.cpp)
  target_link_libraries(${P_PROGRAM} PRIVATE voltrane_app_gui)
  target_compile_definitions(${P_PROGRAM} PRIVATE VOLTRANE_DATA_FROM_PROGRAM="${data_from_program}")
  set_target_properties(${P_PROGRAM} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY}
                        VOLTRANE_DATA_FROM_PROGRAM "${data_from_program}")
  voltrane_warnings(${P_PROGRAM})
  install(PROGRAMS $<TARGET_FILE:${P_PROGRAM}> DESTINATION "${P_LIBEXECDIR}/voltrane" RENAME voltrane ${component})

  # Static, so that no library loading comes before its block.
  add_executable(${P_STARTER} ${PROJECT_SOURCE_DIR}/app/starter.cpp)
  target_link_options(${P_STARTER} PRIVATE -static)
  target_compile_definitions(${P_STARTER} PRIVATE VOLTRANE_PROGRAM_FROM_STARTER="${program_from_starter}")
  set_target_properties(${P_STARTER} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY} OUTPUT_NAME voltrane
                        VOLTRANE_PROGRAM_FROM_STARTER "${program_from_starter}")
  add_dependencies(${P_STARTER} ${P_PROGRAM})
  voltrane_warnings(${P_STARTER})
  install(TARGETS ${P_STARTER} RUNTIME DESTINATION "${P_BINDIR}" ${component})
endfunction()
