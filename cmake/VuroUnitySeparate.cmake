# Files compiled on their own rather than in a batch with the other files of
# their library or test program (VURO_UNITY), because one of them
# - defines a helper under a name that another file of the same target uses
#   too (a `str` or `bytesOf` in an anonymous namespace, a `Case`, `WindowW`);
# - includes X11's headers, whose macros (None, Font, Status, ...) would
#   reach the files after it in the batch;
# - calls a later library (tc_syswin's debug_form.cpp calls tc_tabs'
#   chromeTabsServices): in a batch it would be linked into every program
#   that links the batch.
# The list holds the files that fail when each target is compiled as a single
# batch (VURO_UNITY_BATCH=0), so any batching of the rest compiles. A new
# file whose batch fails with "redefinition of" or "is ambiguous" goes here,
# or gives its helpers names of their own. Paths are from the project root.
set(vuro_unity_separate
  src/adt/adt_string_buffer.cpp
  src/adt/adt_unicode_string.cpp
  src/adt/adt_vector.cpp
  src/common/sha.cpp
  src/common/svg_renderer.cpp
  src/common/svg_shapes.cpp
  src/thinclient/ask_new_password_dialog.cpp
  src/thinclient/core/dialog_services.cpp
  src/thinclient/core/error.cpp
  src/thinclient/core/file_dialog_services.cpp
  src/thinclient/core/interval_format.cpp
  src/thinclient/core/modal_action.cpp
  src/thinclient/core/mtd_node_content_cache.cpp
  src/thinclient/core/mtd_node_user_tasks.cpp
  src/thinclient/core/request_inspector.cpp
  src/thinclient/core/request_task.cpp
  src/thinclient/core/request_task_catalogue.cpp
  src/thinclient/core/text_utils.cpp
  src/thinclient/core/universal_expression.cpp
  src/thinclient/gui/fltk/fl_labeltype.cpp
  src/thinclient/gui/fltk/fl_rounded_box.cpp
  src/thinclient/gui/fltk/fltk_sdl2_x11.cpp
  src/thinclient/gui/gui_draw_helpers.cpp
  src/thinclient/gui/gui_glyph_render.cpp
  src/thinclient/gui/widgets/draw_box.cpp
  src/thinclient/gui/widgets/edit_style.cpp
  src/thinclient/gui/widgets/grid_style.cpp
  src/thinclient/gui/widgets/gui_horz_layout.cpp
  src/thinclient/gui/widgets/gui_label.cpp
  src/thinclient/gui/widgets/gui_scrollable_group.cpp
  src/thinclient/gui/widgets/gui_window.cpp
  src/thinclient/gui/widgets/gui_window_placement.cpp
  src/thinclient/gui/widgets/navigator_style.cpp
  src/thinclient/gui/widgets/pages_style.cpp
  src/thinclient/gui/widgets/radio_button_style.cpp
  src/thinclient/gui/widgets/scroll_bar_style.cpp
  src/thinclient/gui/widgets/window_style.cpp
  src/thinclient/js/pkg_strings.cpp
  src/thinclient/js/pkg_system.cpp
  src/thinclient/js/script_events.cpp
  src/thinclient/js/script_zip.cpp
  src/thinclient/main_window_status.cpp
  src/thinclient/main_window_tools.cpp
  src/thinclient/net/server_connection.cpp
  src/thinclient/syswin/debug_form.cpp
  src/thinclient/syswin/find_dialog.cpp
  src/thinclient/syswin/launch_panel.cpp
  src/thinclient/syswin/launch_panel_styles.cpp
  src/thinclient/syswin/line_count_window.cpp
  src/thinclient/syswin/login_history.cpp
  src/thinclient/syswin/login_panel.cpp
  src/thinclient/syswin/mtd_tree_menu.cpp
  src/thinclient/syswin/node_types_filter.cpp
  src/thinclient/syswin/popup_search_input.cpp
  src/thinclient/syswin/search_panel.cpp
  src/thinclient/syswin/select_node_dialog.cpp
  src/thinclient/syswin/settings_menu.cpp
  src/thinclient/syswin/smart_tree_edit.cpp
  src/thinclient/syswin/tile_menu.cpp
  src/thinclient/syswin/virtual_keyboard.cpp
  src/thinclient/syswin/wait_window.cpp
  tests/adt/adt_array_test.cpp
  tests/adt/adt_folder_test.cpp
  tests/adt/adt_hash_list_test.cpp
  tests/adt/adt_hash_tab_test.cpp
  tests/adt/adt_hash_table_test.cpp
  tests/adt/adt_rc_test.cpp
  tests/adt/adt_socket_test.cpp
  tests/adt/adt_stream_test.cpp
  tests/adt/adt_system_test.cpp
  tests/adt/adt_unicode_string_test.cpp
  tests/adt/adt_vector_test.cpp
  tests/adt/adt_xxhash_test.cpp
  tests/common/sha_test.cpp
  tests/common/svg_renderer_test.cpp
  tests/common/zip_test.cpp
  tests/thinclient/core/configuration_types_test.cpp
  tests/thinclient/core/configurations_test.cpp
  tests/thinclient/core/core_locks_test.cpp
  tests/thinclient/core/data_filter_expression_test.cpp
  tests/thinclient/core/error_test.cpp
  tests/thinclient/core/file_configuration_storage_test.cpp
  tests/thinclient/core/interface_strings_test.cpp
  tests/thinclient/core/interval_format_test.cpp
  tests/thinclient/core/mtd_node_cache_test.cpp
  tests/thinclient/core/mtd_node_content_cache_test.cpp
  tests/thinclient/core/mtd_node_draw_cache_test.cpp
  tests/thinclient/core/mtd_node_tasks_test.cpp
  tests/thinclient/core/mtd_node_test.cpp
  tests/thinclient/core/mtd_node_types_test.cpp
  tests/thinclient/core/net_task_test.cpp
  tests/thinclient/core/number_format_test.cpp
  tests/thinclient/core/pe_metadata_test.cpp
  tests/thinclient/core/punycode_test.cpp
  tests/thinclient/core/request_inspection_test.cpp
  tests/thinclient/core/request_inspector_test.cpp
  tests/thinclient/core/request_task_catalogue_test.cpp
  tests/thinclient/core/request_task_test.cpp
  tests/thinclient/core/request_test.cpp
  tests/thinclient/core/server_configuration_storage_test.cpp
  tests/thinclient/core/server_request_state_test.cpp
  tests/thinclient/core/server_task_test.cpp
  tests/thinclient/core/spelled_format_test.cpp
  tests/thinclient/core/startup_vars_test.cpp
  tests/thinclient/core/text_compare_test.cpp
  tests/thinclient/core/text_utils_test.cpp
  tests/thinclient/core/thread_pool_test.cpp
  tests/thinclient/core/tickets_test.cpp
  tests/thinclient/core/type_names_test.cpp
  tests/thinclient/core/typed_value_test.cpp
  tests/thinclient/core/update_info_request_test.cpp
  tests/thinclient/core/uri_encoding_test.cpp
  tests/thinclient/gui/fltk/Fl_Button_input_test.cpp
  tests/thinclient/gui/fltk/Fl_Image_test.cpp
  tests/thinclient/gui/fltk/Fl_Input__test.cpp
  tests/thinclient/gui/fltk/Fl_Input_draw_test.cpp
  tests/thinclient/gui/fltk/Fl_Input_test.cpp
  tests/thinclient/gui/fltk/Fl_Input_window_test.cpp
  tests/thinclient/gui/fltk/Fl_Preferences_test.cpp
  tests/thinclient/gui/fltk/Fl_test.cpp
  tests/thinclient/gui/fltk/cursor_probe.cpp
  tests/thinclient/gui/fltk/fl_draw_test.cpp
  tests/thinclient/gui/fltk/fl_labeltype_window_test.cpp
  tests/thinclient/gui/fltk/fl_rect_test.cpp
  tests/thinclient/gui/fltk/fl_schemes_window_test.cpp
  tests/thinclient/gui/fltk/fl_symbols_test.cpp
  tests/thinclient/gui/fltk/fl_utf8_test.cpp
  tests/thinclient/gui/fltk/fl_vertex_test.cpp
  tests/thinclient/gui/fltk/fl_vuro_theme_window_test.cpp
  tests/thinclient/gui/fltk/fltk_sdl2_events_test.cpp
  tests/thinclient/gui/fltk/fltk_sdl2_input_test.cpp
  tests/thinclient/gui/fltk/fltk_sdl2_mouse_test.cpp
  tests/thinclient/gui/fltk/fltk_sdl2_test.cpp
  tests/thinclient/gui/fltk/fltk_sdl2_text_cache_test.cpp
  tests/thinclient/gui/fltk/fltk_sdl2_x11_test.cpp
  tests/thinclient/gui/fltk/fltk_test_resets.cpp
  tests/thinclient/gui/fltk/paint_painter_test.cpp
  tests/thinclient/gui/font_manager_table_test.cpp
  tests/thinclient/gui/font_manager_test.cpp
  tests/thinclient/gui/gui_agg_transform_test.cpp
  tests/thinclient/gui/gui_control_glyphs_window_test.cpp
  tests/thinclient/gui/gui_glyph_render_test.cpp
  tests/thinclient/gui/gui_paint_offscreen_test.cpp
  tests/thinclient/gui/gui_paint_offscreen_window_test.cpp
  tests/thinclient/gui/gui_simple_html_test.cpp
  tests/thinclient/gui/gui_simple_html_window_test.cpp
  tests/thinclient/gui/widgets/draw_box_test.cpp
  tests/thinclient/gui/widgets/edit_style_test.cpp
  tests/thinclient/gui/widgets/grid_style_test.cpp
  tests/thinclient/gui/widgets/gui_hotbox_test.cpp
  tests/thinclient/gui/widgets/label_style_test.cpp
  tests/thinclient/gui/widgets/navigator_style_test.cpp
  tests/thinclient/gui/widgets/pages_style_test.cpp
  tests/thinclient/gui/widgets/pivot_style_test.cpp
  tests/thinclient/js/pkg_decimal_test.cpp
  tests/thinclient/js/pkg_strings_test.cpp
  tests/thinclient/js/pkg_system_test.cpp
  tests/thinclient/js/pkg_text_test.cpp
  tests/thinclient/js/script_events_test.cpp
  tests/thinclient/js/script_framework_test.cpp
  tests/thinclient/js/script_loading_test.cpp
  tests/thinclient/net/configuration_server_test.cpp
  tests/thinclient/net/connection_server_test.cpp
  tests/thinclient/net/login_server_test.cpp
  tests/thinclient/net/node_content_cache_server_test.cpp
  tests/thinclient/net/request_task_server_test.cpp
  tests/thinclient/net/server_connection_login_test.cpp
  tests/thinclient/shell/client_program_test.cpp
  tests/thinclient/shell/main_window_tabs_test.cpp
  tests/thinclient/shell/main_window_tools_test.cpp
  tests/thinclient/syswin/loader_test.cpp
  tests/thinclient/syswin/login_history_test.cpp
  tests/thinclient/syswin/login_screen_windows_test.cpp
  tests/thinclient/syswin/mtd_tree_jobs_server_test.cpp
  tests/thinclient/syswin/mtd_tree_test.cpp
  tests/thinclient/syswin/notify_server_test.cpp
  tests/thinclient/syswin/notify_tree_test.cpp
  tests/thinclient/syswin/notify_window_test.cpp
  tests/thinclient/syswin/syswin_test_resets.cpp
  tests/thinclient/syswin/syswin_window_test.cpp
  tests/thinclient/syswin/virtual_keyboard_test.cpp
  tests/thinclient/syswin/wait_window_server_test.cpp
  tests/thinclient/syswin/wait_window_test.cpp
  tests/tools/testserver/testserver_contents_test.cpp
  tests/tools/testserver/testserver_fonts_test.cpp
  tests/tools/testserver/testserver_icons_test.cpp
  tests/tools/testserver/testserver_requests_test.cpp
  tests/tools/testserver/testserver_scenarios_test.cpp
  tests/tools/testserver/testserver_tasks_test.cpp
  tests/tools/testserver/testserver_tree_test.cpp
  tools/testserver/job_handlers.cpp
  tools/testserver/kerberos_login.cpp
  tools/testserver/lock_handlers.cpp
  tools/testserver/request_handlers.cpp
  tools/testserver/startup_handlers.cpp
  tools/testserver/task_handlers.cpp
  tools/testserver/tree_handlers.cpp
)

if(VURO_UNITY)
  foreach(file ${vuro_unity_separate})
    get_filename_component(dir ${PROJECT_SOURCE_DIR}/${file} DIRECTORY)
    # Only folders this configuration added: the fuzz build has no tools/,
    # a build without tests no tests/.
    string(REGEX MATCH "^[^/]+" top ${file})
    if((top STREQUAL "tests" AND NOT VURO_TESTS) OR (top STREQUAL "tools" AND VURO_FUZZ))
      continue()
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endif()
