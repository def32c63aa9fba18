if(TARGET brindle_lumoview)
  brindle_bench(bench_extract
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/extract.cpp
    LIBS brindle_lumoview brindle_pdb)
endif()
