if(TARGET brindle_regcmd AND TARGET TrilVwA AND NOT WIN32)
  brindle_bench(bench_regtree
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/regtree.cpp
    LIBS brindle_regcmd TrilVwA brindle_winreg)
endif()
