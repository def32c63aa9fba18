# The code-page conversions, and LumoView's text layer over them.
if(TARGET brindle_codepage)
  brindle_fuzz(codepage SOURCES ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp LIBS brindle_codepage)
endif()
if(TARGET brindle_pdb AND TARGET brindle_codepage)
  brindle_fuzz(lumotext SOURCES ${CMAKE_CURRENT_LIST_DIR}/lumotext.cpp
               LIBS brindle_pdb brindle_codepage)
endif()
