# Takes the metainfo's screenshots with a scripted headless run of the game, in a fresh data
# directory: cmake -DDRAVOLIN=<game> -DSCRIPT=<script> -DOUT=<folder> -DSHOTS=<a;b;c> -P screenshots.cmake
foreach(var DRAVOLIN SCRIPT OUT SHOTS)
  if(NOT ${var})
    message(FATAL_ERROR "screenshots.cmake: give -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/settings")
execute_process(
  COMMAND "${DRAVOLIN}" --headless --script "${SCRIPT}" --settings "${OUT}/settings"
  WORKING_DIRECTORY "${OUT}"
  OUTPUT_FILE "${OUT}/run.log" ERROR_FILE "${OUT}/run.log"
  RESULT_VARIABLE status)
file(REMOVE_RECURSE "${OUT}/settings")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "screenshots.cmake: the headless run ended with '${status}'; see ${OUT}/run.log")
endif()
foreach(shot IN LISTS SHOTS)
  if(NOT EXISTS "${OUT}/${shot}")
    message(FATAL_ERROR "screenshots.cmake: the run took no ${shot}; see ${OUT}/run.log")
  endif()
endforeach()
