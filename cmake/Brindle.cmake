# Shared build settings and helpers.

add_library(brindle_warnings INTERFACE)
target_compile_options(brindle_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough
  # GCC 12 at -O3 reports std::string concatenation as overlapping copies (a known false
  # positive in its headers).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(BRINDLE_WERROR)
  target_compile_options(brindle_warnings INTERFACE -Werror)
endif()

if(BRINDLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(GTest)
find_package(Threads REQUIRED)

# brindle_library(NAME [SHARED] SOURCES ... [PUBLIC ...] [PRIVATE ...])
# A folder's library (static unless SHARED) with the shared warning settings. PUBLIC names
# what the library's headers expose (their users need it too), PRIVATE what only its
# sources use.
function(brindle_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "brindle_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}"
                        " (dependencies are named after PUBLIC or PRIVATE)")
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE} brindle_warnings)
endfunction()

# brindle_gtest_skip(VAR TEST ...): in VAR the setting GTEST_FILTER=-TEST:TEST... that
# leaves those tests out (for ENV of brindle_test), or nothing when none is given.
function(brindle_gtest_skip var)
  if(ARGN)
    list(JOIN ARGN ":" skipped)
    set(${var} "GTEST_FILTER=-${skipped}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

include(GoogleTest)

# brindle_test(NAME SOURCES ... LIBS ... [ENV VAR=VALUE ...] [TIMEOUT seconds] [LABELS ...]
#              [SERIAL])
# A GoogleTest executable registered with CTest, one entry per test case
# (NAME.Suite.Case), so that a failure names its case. ENV, TIMEOUT (300 s unless given)
# and LABELS hold for every case. The cases of one executable run in processes of their
# own and, with ctest -j, at the same time; SERIAL runs them one after another, for
# executables whose cases share something outside the process (names on the session bus).
function(brindle_test name)
  if(NOT BUILD_TESTING OR name IN_LIST BRINDLE_NOT_ON_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main
                        brindle_warnings Threads::Threads)
  set(options ENV ${ARG_ENV})
  if(ARG_TIMEOUT)
    list(APPEND options TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_LABELS)
    list(APPEND options LABELS ${ARG_LABELS})
  endif()
  if(ARG_SERIAL)
    list(APPEND options SERIAL)
  endif()
  brindle_test_entries(${name} "" ${options})
endfunction()

# brindle_test_again(NAME SUFFIX suffix [ENV VAR=VALUE ...] [TIMEOUT seconds])
# The suite NAME (made by brindle_test) once more in another environment, as the entries
# NAMEsuffix.Suite.Case.
function(brindle_test_again name)
  if(NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(ARG "" "SUFFIX" "" ${ARGN})
  brindle_test_entries(${name} "${ARG_SUFFIX}" ${ARG_UNPARSED_ARGUMENTS})
endfunction()

# The CTest entries of the executable name, run as namesuffix (suffix may be empty).
function(brindle_test_entries name suffix)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "ENV;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENV})
  if(WIN32)
    # Under Wine every case would start a Wine process of its own (about half a second
    # each) and the cases of a suite would meet in the one registry of the Wine prefix
    # that the Windows leg shares between the suites; there a suite is one entry, and
    # GoogleTest's output names the failing case.
    add_test(NAME ${name}${suffix} COMMAND ${name})
    set_tests_properties(${name}${suffix} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "${environment}")
    if(ARG_LABELS)
      set_tests_properties(${name}${suffix} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    return()
  endif()
  # gtest_discover_tests lists the cases after the build, for CTest in ${list}. A value of
  # several items would not survive its PROPERTIES, so a script that CTest reads after
  # that list sets them.
  set(properties "TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT [==[${environment}]==]")
  if(ARG_LABELS)
    string(APPEND properties " LABELS [==[${ARG_LABELS}]==]")
  endif()
  if(ARG_SERIAL)
    string(APPEND properties " RESOURCE_LOCK ${name}")
  endif()
  set(list ${name}${suffix}_TESTS)
  # NO_PRETTY_VALUES: a parameterised case is named by its own name, not by the bytes of
  # its parameter.
  gtest_discover_tests(${name} TEST_PREFIX "${name}${suffix}." TEST_LIST ${list}
                       NO_PRETTY_VALUES)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}${suffix}_properties.cmake)
  file(WRITE ${script}
       "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES ${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

if(BRINDLE_FUZZ)
  # Coverage for the libraries the fuzz targets link.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# brindle_program(NAME MAIN source LIBS ... WINDOW source WINDOW_LIBS ...)
# A program whose command-line modes never load the window toolkit: NAME is built from
# MAIN with LIBS (no view), and its window part from WINDOW, which defines
# BrindleWindowMain (forms/window_library.h), into a library beside it, loaded with
# forms::RunWindowLibrary only when the window is wanted: lib<NAME>_window.so, and on
# Windows <NAME>_window.dll. Windows keeps the same split although its view is the
# system's own: the command-line modes then still run where the window part is missing
# or cannot load, and bring none of the window's imports (the dialogs, the shell) into
# a console run. Both parts keep their own copies of the static libraries; the window
# library exports nothing but its entry.
function(brindle_program name)
  cmake_parse_arguments(ARG "" "MAIN;WINDOW" "LIBS;WINDOW_LIBS" ${ARGN})
  add_executable(${name} ${ARG_MAIN})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} brindle_forms brindle_warnings)
  add_library(${name}_window SHARED ${ARG_WINDOW})
  target_link_libraries(${name}_window PRIVATE ${ARG_WINDOW_LIBS} brindle_warnings)
  target_link_options(${name}_window PRIVATE -Wl,--exclude-libs,ALL)
  if(WIN32)
    set_target_properties(${name}_window PROPERTIES PREFIX "")
  endif()
  target_compile_definitions(${name} PRIVATE
    BRINDLE_WINDOW_LIBRARY="$<TARGET_FILE_NAME:${name}_window>")
  add_dependencies(${name} ${name}_window)
  install(TARGETS ${name}_window LIBRARY DESTINATION bin RUNTIME DESTINATION bin)
endfunction()

# brindle_test_without_qt(NAME COMMAND program args ... [DEMO_DB])
# Runs the command under the loader's library trace and fails when it exits non-zero or
# loads any Qt library. With DEMO_DB, brindle-demo first makes a set-up in a fresh folder
# and an argument @DB@ stands for its program database.
function(brindle_test_without_qt name)
  # The Windows build has no Qt to keep out (its view is the system's own).
  if(NOT BUILD_TESTING OR WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "DEMO_DB" "" "COMMAND" ${ARGN})
  set(demo "")
  if(ARG_DEMO_DB)
    set(demo -DDEMO=$<TARGET_FILE:brindle-demo>)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} ${demo} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}.d
            -P ${CMAKE_SOURCE_DIR}/cmake/without_qt_check.cmake ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()
