# The .reg reader on arbitrary bytes, and the writer on whatever it accepts.
if(TARGET brindle_regfile)
  brindle_fuzz(regfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/regfile.cpp LIBS brindle_regfile)
endif()
