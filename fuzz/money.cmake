# The money database reader and both export writers on arbitrary bytes.
if(TARGET brindle_cashview_money)
  brindle_fuzz(money SOURCES ${CMAKE_CURRENT_LIST_DIR}/money.cpp LIBS brindle_cashview_money)
endif()
