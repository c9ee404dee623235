# The dravolin app shell: the game (or, with --demo, the engine's demo scene) in a desktop
# window or headless with a script.

# The program finds its assets relative to its own folder: installed (games/ to
# share/games/dravolin/) or in this build tree (the program beside assets/). No absolute path
# of this build is compiled in.
foreach(_dv_dir GAMESDIR GAMEDATADIR)
  set(_dv_full "${DRAVOLIN_INSTALL_${_dv_dir}}")
  if(NOT IS_ABSOLUTE "${_dv_full}")
    set(_dv_full "${CMAKE_INSTALL_PREFIX}/${_dv_full}")
  endif()
  set(_dv_install_${_dv_dir} "${_dv_full}")
endforeach()
file(RELATIVE_PATH DRAVOLIN_INSTALLED_ASSETS_REL "${_dv_install_GAMESDIR}" "${_dv_install_GAMEDATADIR}")
file(RELATIVE_PATH DRAVOLIN_BUILD_TREE_ASSETS_REL "${CMAKE_BINARY_DIR}" "${DRAVOLIN_ASSET_DIR}")

# The shell's parts (apps/dravolin/ but main.cpp): the script language, the asset lookup,
# --size, the window's place between runs, the data directory's lock and the demo scene.
# Compiled once, for the program, its tests and the script fuzz target (cmake/fuzz.cmake).
add_library(dravolin_app_shell STATIC
  ${DRAVOLIN_ROOT}/apps/dravolin/ScriptRunner.cpp
  ${DRAVOLIN_ROOT}/apps/dravolin/SizeOption.cpp
  ${DRAVOLIN_ROOT}/apps/dravolin/DataDirLock.cpp
  ${DRAVOLIN_ROOT}/apps/dravolin/WindowStateFile.cpp
  ${DRAVOLIN_ROOT}/apps/dravolin/DemoScene.cpp
  ${DRAVOLIN_ROOT}/apps/dravolin/AssetLocation.cpp)
target_include_directories(dravolin_app_shell PUBLIC ${DRAVOLIN_ROOT}/apps/dravolin)
target_link_libraries(dravolin_app_shell PUBLIC dravolin_engine_core PRIVATE dravolin_warnings)
target_compile_definitions(dravolin_app_shell PRIVATE
  DRAVOLIN_INSTALLED_ASSETS="${DRAVOLIN_INSTALLED_ASSETS_REL}"
  DRAVOLIN_BUILD_TREE_ASSETS="${DRAVOLIN_BUILD_TREE_ASSETS_REL}")

add_executable(dravolin ${DRAVOLIN_ROOT}/apps/dravolin/main.cpp)
target_link_libraries(dravolin PRIVATE dravolin_app_shell dravolin_game dravolin_engine dravolin_warnings)
target_compile_definitions(dravolin PRIVATE DRAVOLIN_VERSION="${PROJECT_VERSION}")
add_dependencies(dravolin dravolin_assets)
set_target_properties(dravolin PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

# Scripted headless runs of the demo scene, checked end to end. Each run has a folder of
# its own (a run clears its folder first; the tests run in parallel).
set(DV_APP_TEST_DIR "${CMAKE_BINARY_DIR}/app-test")
add_test(NAME app.demo_script_screenshot
  COMMAND ${CMAKE_COMMAND}
    -DDRAVOLIN=$<TARGET_FILE:dravolin>
    -DSCRIPT=${DRAVOLIN_ROOT}/tests/app/scripts/demo.txt
    -DOUT=${DV_APP_TEST_DIR}/demo
    -P ${DRAVOLIN_ROOT}/tests/app/scripts/run_demo.cmake)
add_test(NAME app.malformed_script
  COMMAND ${CMAKE_COMMAND}
    -DDRAVOLIN=$<TARGET_FILE:dravolin>
    -DSCRIPT=${DRAVOLIN_ROOT}/tests/app/scripts/malformed.txt
    -DOUT=${DV_APP_TEST_DIR}/malformed
    -P ${DRAVOLIN_ROOT}/tests/app/scripts/run_malformed.cmake)
add_test(NAME app.bad_option COMMAND dravolin --frobnicate)
set_tests_properties(app.bad_option PROPERTIES WILL_FAIL TRUE)
set_tests_properties(app.demo_script_screenshot app.malformed_script app.bad_option PROPERTIES LABELS app)

# Bad command lines and files (asset folder, script, settings file) and the lock of the
# data directory, on the game when it is built.
add_test(NAME app.bad_inputs
  COMMAND bash ${DRAVOLIN_ROOT}/tests/app/scripts/check_bad_inputs.sh
    $<TARGET_FILE:dravolin> "${DRAVOLIN_ASSET_DIR}" "${DV_APP_TEST_DIR}/bad-inputs")
set_tests_properties(app.bad_inputs PROPERTIES LABELS app TIMEOUT 300)

# A data directory the player cannot write, another user's files, an unreadable or a damaged
# settings file: the game plays on, says so once and loses nothing (as a plain user, also
# when the tests run as root).
add_test(NAME app.read_only_data
  COMMAND bash ${DRAVOLIN_ROOT}/tests/app/scripts/check_read_only_data.sh
    $<TARGET_FILE:dravolin> "${DRAVOLIN_ASSET_DIR}" "${DRAVOLIN_ROOT}/tests/game/scripts/generated/run1.txt")
set_tests_properties(app.read_only_data PROPERTIES LABELS app TIMEOUT 300)

# The script language, the asset lookup and how the tools show outside input, on their own.
add_executable(app_script_tests
  ${DRAVOLIN_ROOT}/tests/app/ScriptRunnerTest.cpp
  ${DRAVOLIN_ROOT}/tests/app/AssetLocationTest.cpp
  ${DRAVOLIN_ROOT}/tests/app/SizeOptionTest.cpp
  ${DRAVOLIN_ROOT}/tests/app/WindowStateFileTest.cpp
  ${DRAVOLIN_ROOT}/tests/app/ToolInputTest.cpp)
target_link_libraries(app_script_tests PRIVATE dravolin_app_shell dravolin_engine dravolin_warnings GTest::gtest_main)
gtest_discover_tests(app_script_tests TEST_PREFIX "app." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES LABELS app)

# The desktop path (window, renderer, sound device, presenting) on SDL's offscreen video
# and dummy audio drivers, so it runs with no display.
add_test(NAME app.desktop_window_offscreen
  COMMAND ${CMAKE_COMMAND}
    -DDRAVOLIN=$<TARGET_FILE:dravolin>
    -DSCRIPT=${DRAVOLIN_ROOT}/tests/app/scripts/window.txt
    -DOUT=${DV_APP_TEST_DIR}/window
    -P ${DRAVOLIN_ROOT}/tests/app/scripts/run_window.cmake)
set_tests_properties(app.desktop_window_offscreen PROPERTIES LABELS app
  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")

# The windowed game with no display at all.
add_test(NAME app.desktop_without_display
  COMMAND ${CMAKE_COMMAND}
    -DDRAVOLIN=$<TARGET_FILE:dravolin>
    -DOUT=${DV_APP_TEST_DIR}/no-display
    -P ${DRAVOLIN_ROOT}/tests/app/scripts/run_no_display.cmake)
set_tests_properties(app.desktop_without_display PROPERTIES LABELS app)

# Damaged assets in whole scripted runs of the game: one log line each, a normal end.
add_executable(app_damaged_assets_tests ${DRAVOLIN_ROOT}/tests/app/DamagedAssetsTest.cpp)
target_link_libraries(app_damaged_assets_tests PRIVATE dravolin_warnings GTest::gtest_main)
target_compile_definitions(app_damaged_assets_tests PRIVATE
  DRAVOLIN_APP="$<TARGET_FILE:dravolin>"
  DRAVOLIN_ASSET_DIR="${DRAVOLIN_ASSET_DIR}"
  DRAVOLIN_WHOLE_GAME_SCRIPT="${DRAVOLIN_ROOT}/tests/game/scripts/generated/run1.txt"
  DRAVOLIN_DAMAGED_TEST_DIR="${CMAKE_BINARY_DIR}/damaged-assets"
  DRAVOLIN_TTF_CRASHERS="${DRAVOLIN_ROOT}/fuzz/crashers/ttf")
add_dependencies(app_damaged_assets_tests dravolin dravolin_assets)
gtest_discover_tests(app_damaged_assets_tests TEST_PREFIX "app." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS app)

# The quit question in a real window under Xvfb with only its built-in fonts (skipped when
# Xvfb is missing), leak-checked in the sanitizer build: each windowed quit ends with status 0
# (libdbus's leak is suppressed by the asan preset, tests/lsan/third-party.supp; the script
# keeps the OpenGL driver loaded, see there).
add_test(NAME app.quit_question_xvfb
  COMMAND bash ${DRAVOLIN_ROOT}/tests/app/quit_question_xvfb.sh
    $<TARGET_FILE:dravolin> "${DRAVOLIN_ASSET_DIR}" "${DV_APP_TEST_DIR}/quit-question-xvfb")
set_tests_properties(app.quit_question_xvfb PROPERTIES LABELS app SKIP_RETURN_CODE 77 TIMEOUT 90)

# The desktop window as a window manager (openbox) and a launcher see it, under Xvfb: the
# icon's sizes, WM_CLASS and the desktop entry's StartupWMClass, the startup notification's
# end, F11 and Alt+Enter, the first click on an unfocused window, the window's place kept
# between runs, and the share's notice with no zombie opener left (skipped when Xvfb is
# missing; openbox and the X tools are in scripts/packages/desktop-test.txt).
add_executable(x11_startup_listener ${DRAVOLIN_ROOT}/tests/app/x11_startup_listener.cpp)
target_link_libraries(x11_startup_listener PRIVATE PkgConfig::DV_X11 dravolin_warnings)
add_test(NAME app.desktop_window_xvfb
  COMMAND bash ${DRAVOLIN_ROOT}/tests/app/desktop_window_xvfb.sh
    $<TARGET_FILE:dravolin> "${DRAVOLIN_ASSET_DIR}" "${DRAVOLIN_ROOT}/packaging/org.dravolin.Dravolin.desktop"
    $<TARGET_FILE:x11_startup_listener> "${DRAVOLIN_ROOT}/tests/game/scripts/generated/run1.txt"
    "${DV_APP_TEST_DIR}/desktop-window-xvfb")
set_tests_properties(app.desktop_window_xvfb PROPERTIES LABELS app SKIP_RETURN_CODE 77 TIMEOUT 240
  ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
# A whole level-1 match won with keys from X (xdotool) in a real window.
add_test(NAME app.keyboard_match_xvfb
  COMMAND bash ${DRAVOLIN_ROOT}/tests/app/keyboard_match_xvfb.sh
    $<TARGET_FILE:web_match_plan> $<TARGET_FILE:dravolin> "${DRAVOLIN_ASSET_DIR}" "${DV_APP_TEST_DIR}/keyboard-match-xvfb")
set_tests_properties(app.keyboard_match_xvfb PROPERTIES LABELS app SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")

# Resume: the app killed (SIGKILL) at random moments in a match, restarted and finished, ends
# like the match played through (tests/app/resume/resume_kill.sh): headless on levels 1 and 2,
# and in a real window under Xvfb (skipped without Xvfb). scripts/kill-test runs more trials.
add_executable(resume_kill_plan ${DRAVOLIN_ROOT}/tests/app/resume/ResumeKillPlan.cpp)
target_link_libraries(resume_kill_plan PRIVATE dravolin_game dravolin_test_support_game dravolin_warnings)
target_include_directories(resume_kill_plan PRIVATE "${DRAVOLIN_ROOT}/tests/rules")
add_dependencies(resume_kill_plan dravolin_assets)
# Under the sanitizers every run is some ten times slower: fewer trials there. The suite
# runs a few trials per build; scripts/kill-test runs many more (RESUME_TRIALS). A failed
# trial keeps its data directory, log and screenshots in OUT/failed-trial/.
if(DRAVOLIN_SANITIZE)
  set(_resume_runs "headless_level1:1:2:headless" "headless_level2:2:2:headless" "window:1:1:window")
else()
  set(_resume_runs "headless_level1:1:4:headless" "headless_level2:2:4:headless" "window:1:1:window")
endif()
foreach(_run IN LISTS _resume_runs)
  string(REPLACE ":" ";" _resume "${_run}")
  list(GET _resume 0 _name)
  list(GET _resume 1 _level)
  list(GET _resume 2 _kills)
  list(GET _resume 3 _mode)
  add_test(NAME app.resume_kill_${_name}
    COMMAND bash ${DRAVOLIN_ROOT}/tests/app/resume/resume_kill.sh $<TARGET_FILE:dravolin> $<TARGET_FILE:resume_kill_plan>
      "${DRAVOLIN_ASSET_DIR}" "${DV_APP_TEST_DIR}/resume-kill-${_name}" ${_level} ${_kills} ${_mode})
  set_tests_properties(app.resume_kill_${_name} PROPERTIES LABELS app SKIP_RETURN_CODE 77 TIMEOUT 600
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
endforeach()
