# The database reader on arbitrary bytes; whatever it reads completely must survive a
# write and a second read unchanged.
if(TARGET brindle_pdb)
  brindle_fuzz(pdb SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdb.cpp LIBS brindle_pdb)
endif()
