# The bot on the shipped content: 20 seeded runs, repeatable, and the median run past d = 300
# (speed band 5). The frame limit only keeps the test short; a run that reaches it has long
# passed d = 300.
add_test(NAME autoplay.seeded_runs
         COMMAND ${CMAKE_COMMAND} -DTARNWICK=$<TARGET_FILE:tarnwick>
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/autoplay-work -DRUNS=20 -DSEED=7
                 -DMAX_FRAMES=8000 -DMIN_D=300
                 -P ${CMAKE_CURRENT_LIST_DIR}/autoplay_check.cmake)
set_tests_properties(autoplay.seeded_runs PROPERTIES LABELS autoplay TIMEOUT 600)
