if(TARGET brindle_winreg AND NOT WIN32)
  find_package(SQLite3 REQUIRED)
  brindle_bench(bench_winreg
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/winreg.cpp
    LIBS brindle_winreg SQLite::SQLite3)
endif()
