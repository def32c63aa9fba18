# cmake [-DDEMO=brindle-demo] -DWORK=dir -P without_qt_check.cmake program args...
# Fails when the program exits non-zero or the dynamic loader maps any Qt library into it.
# The command is what follows the script's own name.
set(command "")
set(seen_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(seen_script)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} MATCHES "without_qt_check\\.cmake$")
    set(seen_script TRUE)
  endif()
endforeach()

if(DEMO)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env BRINDLE_HIVE=${WORK}/hive.sqlite ${DEMO} ${WORK}/pilot
    RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "brindle-demo failed: ${rc}")
  endif()
  list(TRANSFORM command REPLACE "@DB@" "${WORK}/pilot/DemoUser/LumoView/lumovw.pdb")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=libs ${command}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE trace)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${command} exited ${rc}:\n${out}\n${trace}")
endif()
# The trace itself must be there, or the check would pass on a loader that ignores it.
if(NOT trace MATCHES "calling init")
  message(FATAL_ERROR "no library trace from the loader:\n${trace}")
endif()
if(trace MATCHES "libQt6[A-Za-z]*")
  message(FATAL_ERROR "${command} loads ${CMAKE_MATCH_0}")
endif()
if(out STREQUAL "")
  message(FATAL_ERROR "${command} printed nothing")
endif()
message(STATUS "${command}: no Qt library loaded")
