# Single registry values as the programs read and write them (texts converted between
# UTF-8 and the code page at every call).
brindle_library(brindle_registry
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  LIBS brindle_winreg brindle_codepage)

brindle_test(registry_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/registry_test.cpp
  LIBS brindle_registry brindle_files)
