# The hive's start-up check on arbitrary database and WAL files.
if(TARGET brindle_winreg)
  brindle_fuzz(hive SOURCES ${CMAKE_CURRENT_LIST_DIR}/hive.cpp LIBS brindle_winreg)
endif()
# The reg command line: key paths, /t and /d data, and the walks of whole trees.
if(TARGET brindle_regcmd)
  brindle_fuzz(regcmd SOURCES ${CMAKE_CURRENT_LIST_DIR}/regcmd.cpp LIBS brindle_regcmd)
endif()
