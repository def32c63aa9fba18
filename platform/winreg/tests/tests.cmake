# Tests of the registry library; included from the folder's CMakeLists.txt.
brindle_test(winreg_contract_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hive_contract_test.cpp
  LIBS brindle_winreg brindle_files)

# Helper programs: the start-up check every program makes, and a process that works on
# the hive beside others.
add_executable(hivecheck ${CMAKE_CURRENT_LIST_DIR}/hivecheck.cpp)
target_link_libraries(hivecheck PRIVATE brindle_winreg brindle_warnings)
add_executable(hive_worker ${CMAKE_CURRENT_LIST_DIR}/hive_worker.cpp)
target_link_libraries(hive_worker PRIVATE brindle_winreg brindle_warnings)

brindle_test(winreg_hive_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hive_file_test.cpp ${CMAKE_CURRENT_LIST_DIR}/hive_recovery_test.cpp
  LIBS brindle_winreg brindle_files SQLite::SQLite3)
add_dependencies(winreg_hive_test hivecheck)
target_compile_definitions(winreg_hive_test PRIVATE
  HIVECHECK_PROGRAM="$<TARGET_FILE:hivecheck>")

brindle_test(winreg_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hive_process_test.cpp
  LIBS brindle_winreg brindle_files SQLite::SQLite3
  TIMEOUT 600)
add_dependencies(winreg_process_test hive_worker)
target_compile_definitions(winreg_process_test PRIVATE
  HIVE_WORKER_PROGRAM="$<TARGET_FILE:hive_worker>")

# Folding follows the code page of the process; that setting is read once per process.
brindle_test(winreg_codepage_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hive_codepage_test.cpp
  LIBS brindle_winreg brindle_files brindle_codepage
  ENV BRINDLE_CODEPAGE=CP1251)

brindle_test(winreg_enumeration_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/enumeration_test.cpp
  LIBS brindle_winreg brindle_files SQLite::SQLite3)

brindle_test(winreg_key_tree_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_tree_test.cpp
  LIBS brindle_winreg brindle_files)
