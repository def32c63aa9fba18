# Manual pages: one troff source beside each program (NAME.1.in), filled in with the
# version at build time, compressed and installed in share/man/man1. A page joins once its
# program's target exists. Included from packaging/CMakeLists.txt.

set(brindle_manual_pages
  tamsel manager/tamsel.1.in
  LumoView lumoview/LumoView.1.in
  CashView cashview/CashView.1.in
  reg tools/reg/reg.1.in
  brindle-demo tools/demo/brindle-demo.1.in
  brindle-hotsync tools/hotsync/brindle-hotsync.1.in)

find_program(BRINDLE_GZIP gzip REQUIRED)
# The month of the build, or of SOURCE_DATE_EPOCH when that is set.
string(TIMESTAMP brindle_man_date "%B %Y" UTC)

set(brindle_page_files)
# The programs that have their page (BRINDLE_MAN_PROGRAMS), in BRINDLE_MAN_DIR.
set(BRINDLE_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
set(BRINDLE_MAN_PROGRAMS)
while(brindle_manual_pages)
  list(POP_FRONT brindle_manual_pages program source)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${BRINDLE_MAN_DIR}/${program}.1)
  list(APPEND BRINDLE_MAN_PROGRAMS ${program})
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/${source} -DPAGE=${page}
            -DBRINDLE_VERSION=${PROJECT_VERSION} "-DBRINDLE_MAN_DATE=${brindle_man_date}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/render_manual_page.cmake
    COMMAND ${BRINDLE_GZIP} -9 -n -f -k ${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_CURRENT_SOURCE_DIR}/render_manual_page.cmake
    COMMENT "Manual page ${program}.1"
    VERBATIM)
  list(APPEND brindle_page_files ${page}.gz)
  install(FILES ${page}.gz DESTINATION share/man/man1)
endwhile()
add_custom_target(brindle_manual_pages ALL DEPENDS ${brindle_page_files})
