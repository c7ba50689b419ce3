# Every C++ file of the project follows .clang-format: a newcomer's editor formats a file without
# reflowing what others wrote.
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT)
  add_test(NAME format_check
    COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/format_check.cmake)
  set_tests_properties(format_check PROPERTIES LABELS format)
endif()

# The subsystems include each other one way only (tests/format/include_directions.cmake).
add_test(NAME include_directions
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/include_directions.cmake)
set_tests_properties(include_directions PROPERTIES LABELS format)
