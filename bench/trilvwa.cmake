if(TARGET trilvwa_codec)
  brindle_bench(bench_trilvwa
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/trilvwa.cpp
    LIBS trilvwa_codec)
endif()
