# libFuzzer targets for the two parsers of outside input (scenario scripts and tile layout
# files, with the passability proof of what the loader accepts) and for the whole game driven by generated scripts. Built with clang only (the "fuzz"
# preset); each runs for a minute under the label fuzz, starting from a small corpus of the real
# files.
if(TW_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TW_BUILD_FUZZ needs clang (configure with the \"fuzz\" preset)")
  endif()
  set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                 -fno-omit-frame-pointer -g -O1)
  set(FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
  set(FUZZ_WORK ${CMAKE_CURRENT_BINARY_DIR}/fuzz)

  # The parser's own sources go into each target, so that the fuzzer sees their branches.
  add_executable(script_parser_fuzz ${FUZZ_DIR}/script_parser_fuzz.cpp
                                    ${CMAKE_SOURCE_DIR}/app/script_parser.cpp)
  add_executable(tile_loader_fuzz ${FUZZ_DIR}/tile_loader_fuzz.cpp
                                  ${CMAKE_SOURCE_DIR}/content/tile_loader.cpp
                                  ${CMAKE_SOURCE_DIR}/content/passability.cpp
                                  ${CMAKE_SOURCE_DIR}/content/x_spans.cpp)
  target_link_libraries(tile_loader_fuzz PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(tile_loader_fuzz PRIVATE
    TW_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")

  file(GLOB SCRIPT_SEEDS ${CMAKE_SOURCE_DIR}/tests/scripts/*.tw)
  set(SEEDS_script_parser ${SCRIPT_SEEDS})
  # Inputs that once broke a parser stay in its corpus, so that every run tries them first.
  file(GLOB TILE_REGRESSIONS ${FUZZ_DIR}/tile_loader_regressions/*.json)
  set(SEEDS_tile_loader ${CMAKE_SOURCE_DIR}/content/tiles.json ${TILE_REGRESSIONS})
  set(DICT_script_parser ${FUZZ_DIR}/script.dict)
  set(DICT_tile_loader ${FUZZ_DIR}/tiles.dict)

  # Whole scripts through the real game. Its seeds: the scenario scripts and the cases that once
  # crashed the game (a crash pause while the ball rolls on).
  add_executable(script_game_fuzz ${FUZZ_DIR}/script_game_fuzz.cpp)
  target_link_libraries(script_game_fuzz PRIVATE tw_app)
  file(GLOB GAME_REGRESSIONS ${FUZZ_DIR}/script_game_regressions/*.tw)
  set(SEEDS_script_game ${SCRIPT_SEEDS} ${GAME_REGRESSIONS})
  set(DICT_script_game ${FUZZ_DIR}/script.dict)
  # The game prints its script output and log; libFuzzer keeps its own report on a copy of stderr.
  set(FLAGS_script_game -close_fd_mask=3)

  foreach(target script_parser tile_loader script_game)
    target_include_directories(${target}_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${target}_fuzz PRIVATE ${FUZZ_FLAGS})
    target_link_options(${target}_fuzz PRIVATE ${FUZZ_FLAGS})
    # libFuzzer adds what it finds to the first corpus folder: a copy in the build tree.
    file(MAKE_DIRECTORY ${FUZZ_WORK}/${target}/corpus ${FUZZ_WORK}/${target}/crashes)
    file(COPY ${SEEDS_${target}} DESTINATION ${FUZZ_WORK}/${target}/corpus)
    add_test(NAME fuzz.${target}
             COMMAND $<TARGET_FILE:${target}_fuzz> -max_total_time=60 -timeout=10
                     -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
                     -dict=${DICT_${target}} ${FLAGS_${target}} -artifact_prefix=${FUZZ_WORK}/${target}/crashes/
                     ${FUZZ_WORK}/${target}/corpus
             WORKING_DIRECTORY ${FUZZ_WORK}/${target})
    set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz TIMEOUT 180)
  endforeach()
endif()
