# The window front end's tests: a real window on a virtual display (scripts/with-xvfb.sh), with
# the dummy audio driver so that the mixer has a device to play on.
if(TARGET tw_desktop)
  add_executable(tw_window_tests
    ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/meshes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_cache_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kept_font_atlas_test.cpp)
  target_link_libraries(tw_window_tests PRIVATE tw_desktop GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME window_tests
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:tw_window_tests>)
  set_tests_properties(window_tests PROPERTIES
    LABELS window
    TIMEOUT 300
    ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()

# What the window front end works out from the scene alone (presses, the order of drawing):
# no window, so no virtual display.
if(TARGET tw_desktop)
  add_executable(tw_desktop_tests ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp)
  target_link_libraries(tw_desktop_tests PRIVATE tw_desktop GTest::gtest GTest::gtest_main)
  gtest_discover_tests(tw_desktop_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endif()

# The whole game in the window, driven by a scenario script.
if(TARGET tw_desktop)
  add_executable(tw_game_window_tests ${CMAKE_CURRENT_LIST_DIR}/game_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layers_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tour_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/share_window_test.cpp)
  target_link_libraries(tw_game_window_tests PRIVATE tw_app GTest::gtest GTest::gtest_main)
  target_compile_definitions(tw_game_window_tests PRIVATE TW_BINARY="$<TARGET_FILE:tarnwick>"
    TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(tw_game_window_tests tarnwick)
  add_test(NAME game_window_tests
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:tw_game_window_tests>)
  set_tests_properties(game_window_tests PROPERTIES
    LABELS window TIMEOUT 300 ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()
