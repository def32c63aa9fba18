if(TARGET trilvwa_codec)
  brindle_fuzz(bmptotp SOURCES ${CMAKE_CURRENT_LIST_DIR}/bmptotp.cpp LIBS trilvwa_codec)
endif()
