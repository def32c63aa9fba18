if(TARGET brindle_winreg AND TARGET brindle_regcmd AND NOT WIN32)
  find_package(SQLite3 REQUIRED)
  brindle_bench(bench_winreg
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/winreg.cpp
    LIBS brindle_winreg brindle_regcmd SQLite::SQLite3)
endif()
