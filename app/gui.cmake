# The program side of app/: start-up decisions (no display), then the
# application object, the main frame and the program.
add_library(voltrane_app_startup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/run_time_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_bus_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_plan.cpp)
target_include_directories(voltrane_app_startup PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(voltrane_app_startup PUBLIC voltrane_core voltrane_worker voltrane_device voltrane_online voltrane_emulator)
voltrane_warnings(voltrane_app_startup)

add_library(voltrane_app_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_event.cpp)
target_include_directories(voltrane_app_gui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(voltrane_app_gui PUBLIC
  voltrane_app_startup voltrane_platform_gui voltrane_screen_main wx::gui)
voltrane_warnings(voltrane_app_gui)

add_executable(voltrane ${CMAKE_CURRENT_LIST_DIR}/my_app.cpp)
target_link_libraries(voltrane PRIVATE voltrane_app_gui)
set_target_properties(voltrane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
voltrane_warnings(voltrane)
install(TARGETS voltrane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
