# Report mail, statistics report, queue of unsent reports and their upload:
# part of the online library (included from online/CMakeLists.txt).
target_sources(voltrane_online PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_mail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_upload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_queue.cpp)
