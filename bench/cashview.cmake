if(TARGET brindle_cashview AND TARGET brindle_files)
  brindle_bench(bench_cashview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cashview.cpp
    LIBS brindle_cashview brindle_files)
endif()
