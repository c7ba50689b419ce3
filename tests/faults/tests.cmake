# The game killed at random moments while the bot plays and buys; the store must hold up.
add_executable(tw_fault_tests ${CMAKE_CURRENT_LIST_DIR}/kill_autoplay_test.cpp)
target_link_libraries(tw_fault_tests PRIVATE tw_app GTest::gtest GTest::gtest_main)
target_compile_definitions(tw_fault_tests PRIVATE TW_BINARY="$<TARGET_FILE:tarnwick>")
add_dependencies(tw_fault_tests tarnwick)
add_test(NAME faults.kill_while_playing COMMAND tw_fault_tests)
set_tests_properties(faults.kill_while_playing PROPERTIES LABELS faults TIMEOUT 300)
