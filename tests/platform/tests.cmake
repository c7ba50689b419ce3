# The program the preference store's kill test starts and kills.
add_executable(prefs_kill_child ${CMAKE_CURRENT_LIST_DIR}/prefs_kill_child.cpp)
target_link_libraries(prefs_kill_child PRIVATE tw_engine)
add_dependencies(tw_unit_tests prefs_kill_child)
# Another program that opens the store's file while the game has it.
add_executable(prefs_other_program ${CMAKE_CURRENT_LIST_DIR}/prefs_other_program.cpp)
target_link_libraries(prefs_other_program PRIVATE SQLite::SQLite3)
add_dependencies(tw_unit_tests prefs_other_program)
target_compile_definitions(tw_unit_tests PRIVATE
  TW_PREFS_KILL_CHILD="$<TARGET_FILE:prefs_kill_child>"
  TW_PREFS_OTHER_PROGRAM="$<TARGET_FILE:prefs_other_program>")
