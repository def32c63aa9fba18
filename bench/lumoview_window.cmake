if(TARGET brindle_lumoview AND TARGET brindle_forms_qt)
  brindle_bench(bench_lumoview_window
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lumoview_window.cpp
    LIBS brindle_lumoview brindle_forms_qt Qt6::Widgets)
endif()
