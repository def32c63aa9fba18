# The users.dat reader on arbitrary bytes.
if(TARGET brindle_cashview_money)
  brindle_fuzz(users SOURCES ${CMAKE_CURRENT_LIST_DIR}/users.cpp LIBS brindle_cashview_money)
endif()
