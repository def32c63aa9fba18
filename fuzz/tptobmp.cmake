if(TARGET trilvwa_codec)
  brindle_fuzz(tptobmp SOURCES ${CMAKE_CURRENT_LIST_DIR}/tptobmp.cpp LIBS trilvwa_codec)
endif()
