# The bot plays seeded runs headless twice on fresh stores: both times print the same lines
# (all but the last, the machine's simulation speed), and the median run gets past d = MIN_D.
#   cmake -DTARNWICK=... -DWORK=... -DRUNS=20 -DSEED=7 -DMAX_FRAMES=8000 -DMIN_D=300 -P autoplay_check.cmake
file(REMOVE_RECURSE ${WORK})
set(outputs)
foreach(attempt first second)
  file(MAKE_DIRECTORY ${WORK}/${attempt})
  execute_process(
    COMMAND ${TARNWICK} autoplay --runs ${RUNS} --seed ${SEED} --max-frames ${MAX_FRAMES}
            --data-dir ${WORK}/${attempt}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "autoplay exited with ${status}:\n${out}\n${err}")
  endif()
  file(WRITE ${WORK}/${attempt}.out "${out}")
  # Everything but the last line, the simulation's frames per second.
  string(REGEX REPLACE "simulation: [^\n]*\n$" "" repeatable "${out}")
  if(repeatable STREQUAL out)
    message(FATAL_ERROR "no simulation line at the end:\n${out}")
  endif()
  list(APPEND outputs "${repeatable}")
endforeach()

list(GET outputs 0 first)
list(GET outputs 1 second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the same seed printed different lines:\n--- first\n${first}\n--- second\n${second}")
endif()

string(REGEX MATCHALL "\nrun [0-9]+: " runLines "${first}")
list(LENGTH runLines runCount)
if(NOT runCount EQUAL RUNS)
  message(FATAL_ERROR "expected ${RUNS} run lines, got ${runCount}:\n${first}")
endif()
if(NOT first MATCHES "summary: ${RUNS} runs, median score [0-9.]+, best score [0-9]+, median distance ([0-9]+)\\.[0-9]")
  message(FATAL_ERROR "no summary line:\n${first}")
endif()
set(medianD ${CMAKE_MATCH_1})
if(medianD LESS MIN_D)
  message(FATAL_ERROR "the median run ended at d = ${medianD}, short of ${MIN_D}:\n${first}")
endif()
message(STATUS "median d = ${medianD} over ${RUNS} runs")
