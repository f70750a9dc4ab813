# ui_frame: the screens' per-frame cost (layout, draw list, text) and allocations.
td_add_bench(ui_frame SOURCES ui_frame.cpp LIBS td_ui td_control)
target_compile_definitions(ui_frame PRIVATE TD_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
