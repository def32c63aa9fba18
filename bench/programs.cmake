if(TARGET tamsel AND TARGET LumoView AND TARGET brindle-demo)
  add_executable(bench_minimal_window ${CMAKE_CURRENT_LIST_DIR}/minimal_window.cpp)
  target_link_libraries(bench_minimal_window PRIVATE Qt6::Widgets brindle_warnings)
  add_executable(bench_pdb_list ${CMAKE_CURRENT_LIST_DIR}/pdb_list.c)
  # Helpers of bench_programs, not benchmarks of their own: out of the bench_* pattern.
  set_target_properties(bench_minimal_window bench_pdb_list PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-helpers)
  brindle_bench(bench_programs
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/programs.cpp
    LIBS brindle_pdb)
  target_compile_definitions(bench_programs PRIVATE
    BRINDLE_TAMSEL_PATH="$<TARGET_FILE:tamsel>"
    BRINDLE_LUMOVIEW_PATH="$<TARGET_FILE:LumoView>"
    BRINDLE_DEMO_PATH="$<TARGET_FILE:brindle-demo>"
    BRINDLE_MINIMAL_WINDOW_PATH="$<TARGET_FILE:bench_minimal_window>"
    BRINDLE_PDB_LIST_PATH="$<TARGET_FILE:bench_pdb_list>")
  add_dependencies(bench_programs tamsel LumoView brindle-demo bench_minimal_window
                   bench_pdb_list)
endif()
