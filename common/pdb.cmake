# The Pilot database container and the byte-order and line-end conversions.
brindle_library(brindle_pdb
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdb.cpp ${CMAKE_CURRENT_LIST_DIR}/conversions.cpp)

brindle_test(pdb_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/pdb_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/pdb_conversions_test.cpp
  LIBS brindle_pdb)
