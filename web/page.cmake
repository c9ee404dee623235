# The page's program: the engine core with the browser backend, the game, and the page's
# main (apps/web), linked to dravolin.js + dravolin.wasm. The assets come as packages of
# their own (scripts/build-web makes them), which the page loads into /assets first.

# The engine's core and the browser backend, as the desktop build has the core and SDL's
# (cmake/engine.cmake): dravolin_engine is the two together; the backend draws with the GLES2
# renderer. The page's core decodes pictures
# and draws TrueType text through the browser (DRAVOLIN_ENGINE_WEB_CODEC_SOURCES, which
# implement the core's internal interfaces), so it needs neither libpng nor FreeType.
dravolin_sources(_web_engine_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_SOURCES DRAVOLIN_ENGINE_WEB_CODEC_SOURCES)
add_library(dravolin_engine_core STATIC ${_web_engine_sources})
target_include_directories(dravolin_engine_core PUBLIC ${DRAVOLIN_ROOT}/engine/include)
target_include_directories(dravolin_engine_core PRIVATE ${DRAVOLIN_ROOT}/engine/src)
target_include_directories(dravolin_engine_core SYSTEM PRIVATE ${DRAVOLIN_STB_DIR})
target_link_libraries(dravolin_engine_core PUBLIC dravolin_store PRIVATE dravolin_warnings web_pugixml)
# The browser backend's JavaScript half, linked into every program of the page's core: the
# functions that the backend and the page's TrueType text call (engine/backend/web/WebPage.h).
dravolin_sources(_web_js_library "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_WEB_JS_LIBRARY)
foreach(_js IN LISTS _web_js_library)
  if(NOT EXISTS "${_js}")
    message(FATAL_ERROR "web/: the browser backend's JavaScript library ${_js} is missing")
  endif()
  target_link_options(dravolin_engine_core INTERFACE "SHELL:--js-library \"${_js}\"")
endforeach()
# The GLES2 renderer (engine/backend/gles2): WebGL 1 is OpenGL ES 2.0.
dravolin_sources(_web_gles2_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_GLES2_SOURCES)
add_library(dravolin_render_gles2 STATIC ${_web_gles2_sources})
target_include_directories(dravolin_render_gles2 PUBLIC ${DRAVOLIN_ROOT}/engine/backend/gles2)
target_link_libraries(dravolin_render_gles2 PUBLIC dravolin_engine_core PRIVATE dravolin_warnings)
dravolin_sources(_web_backend_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_WEB_SOURCES)
add_library(dravolin_backend_web STATIC ${_web_backend_sources})
target_link_libraries(dravolin_backend_web PUBLIC dravolin_engine_core PRIVATE dravolin_render_gles2 dravolin_warnings)
# The core calls createBackends but comes after the backend on the link line (see
# cmake/engine.cmake).
target_link_options(dravolin_backend_web INTERFACE "LINKER:--undefined=dv_backend_web")
add_library(dravolin_engine INTERFACE)
target_link_libraries(dravolin_engine INTERFACE dravolin_backend_web)

dravolin_sources(_web_game_sources "${DRAVOLIN_ROOT}" DRAVOLIN_GAME_SOURCES)
add_library(dravolin_game STATIC ${_web_game_sources})
target_include_directories(dravolin_game PUBLIC ${DRAVOLIN_ROOT}/Classes)
target_link_libraries(dravolin_game PUBLIC dravolin_engine dravolin_rules dravolin_progress dravolin_host PRIVATE dravolin_warnings)

add_executable(dravolin_page ${DRAVOLIN_ROOT}/apps/web/main.cpp)
target_link_libraries(dravolin_page PRIVATE dravolin_game web_pugixml web_zlib dravolin_warnings)
target_compile_definitions(dravolin_page PRIVATE DRAVOLIN_VERSION="${PROJECT_VERSION}")
set_target_properties(dravolin_page PROPERTIES OUTPUT_NAME dravolin SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/page")
# A change to the JavaScript library links the page again.
set_property(TARGET dravolin_page APPEND PROPERTY LINK_DEPENDS ${_web_js_library})
target_link_options(dravolin_page PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_dv_web_resized,_dv_web_back,_dv_web_wake,_dv_web_merge_progress,_dv_web_progress_changed,_dv_web_storage_failed,_dv_web_leave_match,_dv_web_picture_replaced,_dv_web_a11y_focus,_dv_web_a11y_press,_dravolin_save_match]
  -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall]
  -lhtml5
  -sFORCE_FILESYSTEM=1)
