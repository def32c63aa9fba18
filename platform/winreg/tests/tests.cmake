# Tests of the registry library; included from the folder's CMakeLists.txt.
brindle_test(winreg_contract_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hive_contract_test.cpp
  LIBS brindle_winreg)
