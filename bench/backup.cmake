if(TARGET TrilVwA AND TARGET brindle_files)
  brindle_bench(bench_backup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup.cpp
    LIBS TrilVwA brindle_files)
endif()
