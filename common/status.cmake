# The kit's result types (status.h): header only, used by every layer.
add_library(brindle_status INTERFACE)
target_sources(brindle_status INTERFACE ${CMAKE_CURRENT_LIST_DIR}/status.h)

brindle_test(status_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/status_test.cpp
  LIBS brindle_status)
