# Tests of the report mail, the statistics report, its queue and upload, and
# the environment seam (included from tests/online/CMakeLists.txt).

voltrane_add_test(online_reports_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/base64_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stats_report_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stats_queue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/report_mail_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/environment_test.cpp
  LIBS voltrane_online voltrane_https_test_server)

# Loopback servers: the SMTP one needs the system's python3 with aiosmtpd.
add_library(voltrane_smtp_test_server STATIC ${CMAKE_CURRENT_LIST_DIR}/smtp_test_server.cpp)
voltrane_warnings(voltrane_smtp_test_server)
target_link_libraries(voltrane_smtp_test_server PUBLIC voltrane_https_test_server GTest::gtest)
target_compile_definitions(voltrane_smtp_test_server PRIVATE VOLTRANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

voltrane_add_test(online_report_mail_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_mail_e2e_test.cpp
  LIBS voltrane_online voltrane_smtp_test_server GTest::gtest_main)

voltrane_add_test(online_stats_upload_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stats_upload_e2e_test.cpp
  LIBS voltrane_online voltrane_https_test_server GTest::gtest_main)
