# With no display and no video driver asked for, the windowed game says so and ends with
# status 1 instead of running for ever in a window nobody sees. SDL's video start-up keeps
# a few allocations of system libraries, so leak checking is off here (see run_window.cmake).
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
    SDL_AUDIODRIVER=dummy "${DRAVOLIN}" --demo --settings "${OUT}/settings"
  RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 20)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "expected status 1, got ${rc}:\n${err}")
endif()
string(FIND "${err}" "no display to open a window on" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no message about the missing display:\n${err}")
endif()
