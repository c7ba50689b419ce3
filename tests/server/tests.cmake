# The games server: its requests on loopback over both stores. A Redis of the tests' own runs
# on a unix socket in the build folder while they do.
set(TW_TEST_REDIS_DIR ${CMAKE_CURRENT_BINARY_DIR}/test-redis)
add_test(NAME server.redis_start
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/redis-games.sh start ${TW_TEST_REDIS_DIR})
add_test(NAME server.redis_stop
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/redis-games.sh stop ${TW_TEST_REDIS_DIR})
set_tests_properties(server.redis_start PROPERTIES FIXTURES_SETUP test_redis LABELS unit)
set_tests_properties(server.redis_stop PROPERTIES FIXTURES_CLEANUP test_redis LABELS unit)

file(GLOB SERVER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(tw_server_tests ${SERVER_TEST_SOURCES})
target_link_libraries(tw_server_tests PRIVATE tw_server GTest::gtest GTest::gtest_main)
target_compile_definitions(tw_server_tests PRIVATE
  TW_SERVER_BINARY="$<TARGET_FILE:tarnwick-server>"
  TW_REDIS_SCRIPT="${CMAKE_SOURCE_DIR}/scripts/redis-games.sh")
add_dependencies(tw_server_tests tarnwick-server)
# Every test empties the one test Redis: they take turns.
gtest_discover_tests(tw_server_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit
                     FIXTURES_REQUIRED test_redis RESOURCE_LOCK test_redis
                     ENVIRONMENT TW_TEST_REDIS=${TW_TEST_REDIS_DIR}/redis.sock)

# The launcher of play.sh and web.sh: nothing is left running or behind however it ends.
add_test(NAME server.launch_script
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/launch_script_test.sh $<TARGET_FILE:tarnwick-server>)
set_tests_properties(server.launch_script PROPERTIES LABELS unit TIMEOUT 120)

# The game against a games server: two players, headless and in the window.
add_executable(tw_online_game_tests ${CMAKE_CURRENT_LIST_DIR}/game/two_players_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/server_process.cpp)
target_link_libraries(tw_online_game_tests PRIVATE tw_server GTest::gtest GTest::gtest_main)
target_compile_definitions(tw_online_game_tests PRIVATE
  TW_SERVER_BINARY="$<TARGET_FILE:tarnwick-server>" TW_BINARY="$<TARGET_FILE:tarnwick>")
add_dependencies(tw_online_game_tests tarnwick-server tarnwick)
add_test(NAME online_game_tests
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:tw_online_game_tests>)
set_tests_properties(online_game_tests PROPERTIES LABELS window TIMEOUT 300
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy")

# Scores proven by replay: the queue, the request's checks and the worker, over both stores,
# on runs the game's bot plays and records.
file(GLOB PROVING_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/proving/*.cpp)
add_executable(tw_proving_tests ${PROVING_TEST_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/test_server.cpp)
target_link_libraries(tw_proving_tests PRIVATE tw_proving tw_app GTest::gtest GTest::gtest_main)
gtest_discover_tests(tw_proving_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit
                     FIXTURES_REQUIRED test_redis RESOURCE_LOCK test_redis
                     ENVIRONMENT TW_TEST_REDIS=${TW_TEST_REDIS_DIR}/redis.sock)

# Runs continued with diamonds and by the ad, played in the window against a proving server.
if(TARGET tw_desktop)
  add_executable(tw_proven_window_tests ${CMAKE_CURRENT_LIST_DIR}/game/proven_window_runs_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/proving/recorded_runs.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/server_process.cpp)
  target_link_libraries(tw_proven_window_tests PRIVATE tw_app tw_server GTest::gtest GTest::gtest_main)
  target_compile_definitions(tw_proven_window_tests PRIVATE
    TW_SERVER_BINARY="$<TARGET_FILE:tarnwick-server>")
  add_dependencies(tw_proven_window_tests tarnwick-server)
  add_test(NAME proven_window_runs
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:tw_proven_window_tests>)
  set_tests_properties(proven_window_runs PROPERTIES LABELS window TIMEOUT 300
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()
