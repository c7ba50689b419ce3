# Scenario scripts with their expected output: every tests/scripts/*.tw that is not a relaunch.
file(GLOB SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/*.tw)
foreach(script ${SCRIPT_TESTS})
  get_filename_component(name ${script} NAME_WE)
  get_filename_component(full ${script} NAME)
  if(NOT full STREQUAL "${name}.tw")
    continue()  # NAME.2.tw and the like run inside NAME's test
  endif()
  add_test(NAME script.${name}
           COMMAND ${CMAKE_COMMAND} -DTARNWICK=$<TARGET_FILE:tarnwick> -DSCRIPT=${script}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/script-work/${name}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/run_script_test.cmake)
  set_tests_properties(script.${name} PROPERTIES LABELS script)
endforeach()

# Clean failures: no display, bad content, a bad script line.
foreach(mode no-display bad-content bad-script)
  add_test(NAME exit.${mode}
           COMMAND ${CMAKE_COMMAND} -DTARNWICK=$<TARGET_FILE:tarnwick> -DMODE=${mode}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/exit-work/${mode}
                   -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/scripts
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/run_exit_test.cmake)
  set_tests_properties(exit.${mode} PROPERTIES LABELS script)
endforeach()

# The shipped tile layouts leave a way through at every speed.
add_test(NAME content.shipped_passable COMMAND tarnwick check-content)
set_tests_properties(content.shipped_passable PROPERTIES LABELS script)
