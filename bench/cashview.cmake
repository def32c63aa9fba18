if(TARGET brindle_cashview_money AND TARGET brindle_files)
  brindle_bench(bench_cashview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cashview.cpp
    LIBS brindle_cashview_money brindle_files)
endif()
