if(TARGET brindle_pdb AND TARGET brindle_files AND TARGET brindle_lumoview)
  brindle_bench(bench_pdb
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdb.cpp
    LIBS brindle_pdb brindle_files brindle_lumoview)
endif()
