# dv: the small 2D engine (engine/): its platform-free core, its SDL2 backend (engine/backend/sdl)
# and the GLES2 renderer of the page (engine/backend/gles2).
find_package(PkgConfig REQUIRED)
pkg_check_modules(DV_SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer)
# Xlib: the window icon's sizes and the end of the startup notification, which SDL 2.26
# does not do on X11 (engine/backend/sdl/X11Desktop.h).
pkg_check_modules(DV_X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(DV_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(DV_STB REQUIRED IMPORTED_TARGET stb)
# The engine's tests and the demo scene draw text in DejaVu (fonts-dejavu-core).
foreach(_dv_font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "/usr/share/fonts/truetype/dejavu/${_dv_font}")
    message(FATAL_ERROR "engine: /usr/share/fonts/truetype/dejavu/${_dv_font} is missing (Debian package fonts-dejavu-core): run scripts/setup")
  endif()
endforeach()
pkg_check_modules(DV_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(DV_PNG REQUIRED IMPORTED_TARGET libpng)

# The source lists: cmake/sources.cmake, shared with the browser build.
# dravolin_engine_core is the engine without a platform: it declares createBackends
# (dv/Backend.h) and every backend defines it. dravolin_backend_sdl is the desktop's (a window,
# or an offscreen surface for headless runs). A program links exactly one backend; the
# desktop's programs link dravolin_engine, the core with the SDL backend.
dravolin_sources(_dv_engine_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_SOURCES DRAVOLIN_ENGINE_CODEC_SOURCES)
add_library(dravolin_engine_core STATIC ${_dv_engine_sources})
target_include_directories(dravolin_engine_core PUBLIC "${DRAVOLIN_ROOT}/engine/include")
# Third-party headers are SYSTEM so their warnings stay out of ours; the public headers need
# none of these.
target_include_directories(dravolin_engine_core SYSTEM PRIVATE ${DV_PUGIXML_INCLUDE_DIRS} ${DV_STB_INCLUDE_DIRS}
  ${DV_FREETYPE_INCLUDE_DIRS} ${DV_PNG_INCLUDE_DIRS})
target_link_libraries(dravolin_engine_core
  PUBLIC dravolin_store
  PRIVATE dravolin_warnings PkgConfig::DV_PUGIXML PkgConfig::DV_FREETYPE PkgConfig::DV_PNG)

dravolin_sources(_dv_sdl_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_SDL_SOURCES)
add_library(dravolin_backend_sdl STATIC ${_dv_sdl_sources})
target_include_directories(dravolin_backend_sdl SYSTEM PRIVATE ${DV_SDL2_INCLUDE_DIRS} ${DV_X11_INCLUDE_DIRS})
target_link_libraries(dravolin_backend_sdl PUBLIC dravolin_engine_core PRIVATE dravolin_warnings PkgConfig::DV_SDL2
  PkgConfig::DV_X11)
# The core calls createBackends, but comes after the backend on the link line: asking for the
# backend's anchor symbol up front takes its object file in, createBackends with it.
target_link_options(dravolin_backend_sdl INTERFACE "LINKER:--undefined=dv_backend_sdl")

add_library(dravolin_engine INTERFACE)
target_link_libraries(dravolin_engine INTERFACE dravolin_backend_sdl)

# The GLES2 renderer (engine/backend/gles2), which the page draws with: compiled here too,
# against Debian's OpenGL ES 2.0 headers and with this build's warnings, so that it stays free
# of any platform call. No desktop program links it.
find_path(DV_GLES2_INCLUDE_DIR GLES2/gl2.h)
if(NOT DV_GLES2_INCLUDE_DIR)
  message(FATAL_ERROR "engine: GLES2/gl2.h not found (Debian package libgles-dev): run scripts/setup")
endif()
dravolin_sources(_dv_gles2_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_GLES2_SOURCES)
add_library(dravolin_render_gles2 OBJECT ${_dv_gles2_sources})
target_include_directories(dravolin_render_gles2 SYSTEM PRIVATE "${DV_GLES2_INCLUDE_DIR}")
target_link_libraries(dravolin_render_gles2 PRIVATE dravolin_engine_core dravolin_warnings)

# --- tests --------------------------------------------------------------------------------
add_executable(engine_tests
  ${DRAVOLIN_ROOT}/tests/engine/ActionTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/AssetLimitsTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/CoreTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/DialogTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/EventTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/FocusTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/MenuTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/PixelScaleTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/RenderTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/ResourceTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/RestTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/SceneTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/TrueTypeTest.cpp
  ${DRAVOLIN_ROOT}/tests/engine/TestSupport.cpp)
# What the engine, asset and game tests share: the engine's log kept for a test.
add_library(dravolin_test_support STATIC ${DRAVOLIN_ROOT}/tests/support/EngineLog.cpp)
target_include_directories(dravolin_test_support PUBLIC ${DRAVOLIN_ROOT}/tests/support)
target_link_libraries(dravolin_test_support PUBLIC dravolin_engine PRIVATE dravolin_warnings)

target_link_libraries(engine_tests PRIVATE dravolin_engine dravolin_test_support dravolin_warnings GTest::gtest_main PkgConfig::DV_STB)
target_include_directories(engine_tests SYSTEM PRIVATE ${DV_STB_INCLUDE_DIRS})
target_link_libraries(engine_tests PRIVATE PkgConfig::DV_FREETYPE)
target_compile_definitions(engine_tests PRIVATE
  DV_TEST_FIXTURES="${DRAVOLIN_ROOT}/tests/engine/fixtures"
  DV_TTF_CRASHERS="${DRAVOLIN_ROOT}/fuzz/crashers/ttf"
  DV_TEST_TMP="${CMAKE_BINARY_DIR}/engine-test-tmp")
gtest_discover_tests(engine_tests TEST_PREFIX "engine." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES LABELS engine)

# The backend contract is enough: a backend of a few dozen lines (tests/engine/null) runs a
# scene with a sprite, a touch and an action on the core alone, with no SDL on the link line.
add_executable(engine_null_backend_tests ${DRAVOLIN_ROOT}/tests/engine/null/NullBackend.cpp
  ${DRAVOLIN_ROOT}/tests/engine/null/NullBackendTest.cpp)
target_link_libraries(engine_null_backend_tests PRIVATE dravolin_engine_core dravolin_warnings GTest::gtest_main)
target_compile_definitions(engine_null_backend_tests PRIVATE DV_TEST_FIXTURES="${DRAVOLIN_ROOT}/tests/engine/fixtures")
gtest_discover_tests(engine_null_backend_tests TEST_PREFIX "engine." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS engine)

# The desktop window loop (real event loop, window events, the background) on SDL's
# offscreen video and dummy audio drivers, so it runs with no display. SDL's video start-up
# keeps a few allocations of system libraries (loaded and unloaded again) that LeakSanitizer
# cannot tell from ours, so leak checking is off for this one; every headless path keeps it.
add_executable(engine_window_tests ${DRAVOLIN_ROOT}/tests/engine/window/WindowLoopTest.cpp)
target_link_libraries(engine_window_tests PRIVATE dravolin_engine dravolin_warnings GTest::gtest_main PkgConfig::DV_SDL2)
add_test(NAME engine.window_loop COMMAND engine_window_tests)
set_tests_properties(engine.window_loop PROPERTIES LABELS engine
  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy"
  ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")

# --- benchmark ----------------------------------------------------------------------------
if(DRAVOLIN_BENCH)
  add_executable(engine_bench ${DRAVOLIN_ROOT}/bench/engine_bench.cpp)
  target_link_libraries(engine_bench PRIVATE dravolin_engine benchmark::benchmark dravolin_warnings)
  set_target_properties(engine_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_compile_definitions(engine_bench PRIVATE DV_TTF_CRASHERS="${DRAVOLIN_ROOT}/fuzz/crashers/ttf")
endif()
