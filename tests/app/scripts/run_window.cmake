# Runs the demo in a (offscreen) window at a given size and checks the shot's size.
# SDL's video start-up dlopens system libraries that keep (and then unload) a few small
# allocations; LeakSanitizer cannot tell them apart from ours in this one process, so it
# is off here. Every headless engine path stays leak-checked in the other tests.
# (Also when ASAN_OPTIONS is unset: LeakSanitizer is on by default in a sanitizer build.)
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${DRAVOLIN}" --demo --size 320x568 --settings "${OUT}/settings" --script "${SCRIPT}"
  WORKING_DIRECTORY "${OUT}" RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dravolin exited with ${rc}:\n${err}")
endif()
string(FIND "${err}" "demo: next page" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the tap did not reach the demo:\n${err}")
endif()
file(READ "${OUT}/window.png" ihdr OFFSET 16 LIMIT 8 HEX)
if(NOT ihdr STREQUAL "0000014000000238")
  message(FATAL_ERROR "window.png is not 320 x 568 (IHDR ${ihdr})")
endif()
