# The program the preference store's kill test starts and kills.
add_executable(prefs_kill_child ${CMAKE_CURRENT_LIST_DIR}/prefs_kill_child.cpp)
target_link_libraries(prefs_kill_child PRIVATE tw_engine)
add_dependencies(tw_unit_tests prefs_kill_child)
target_compile_definitions(tw_unit_tests PRIVATE
  TW_PREFS_KILL_CHILD="$<TARGET_FILE:prefs_kill_child>")
