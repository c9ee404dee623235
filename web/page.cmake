# The page's program: the engine core with the browser backend, the game, and the page's
# main (apps/web), linked to dravolin.js + dravolin.wasm. The assets come as packages of
# their own (scripts/build-web makes them), which the page loads into /assets first.

# The engine's core and the browser backend, as the desktop build has the core and SDL's
# (cmake/engine.cmake): dravolin_engine is the two together. The page's core decodes pictures
# and draws TrueType text through the browser (DRAVOLIN_ENGINE_WEB_CODEC_SOURCES, which
# implement the core's internal interfaces), so it needs neither libpng nor FreeType.
dravolin_sources(_web_engine_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_SOURCES DRAVOLIN_ENGINE_WEB_CODEC_SOURCES)
add_library(dravolin_engine_core STATIC ${_web_engine_sources})
target_include_directories(dravolin_engine_core PUBLIC ${DRAVOLIN_ROOT}/engine/include)
target_include_directories(dravolin_engine_core PRIVATE ${DRAVOLIN_ROOT}/engine/src)
target_include_directories(dravolin_engine_core SYSTEM PRIVATE ${DRAVOLIN_STB_DIR})
target_link_libraries(dravolin_engine_core PUBLIC dravolin_store PRIVATE dravolin_warnings web_pugixml)
dravolin_sources(_web_backend_sources "${DRAVOLIN_ROOT}" DRAVOLIN_ENGINE_WEB_SOURCES)
add_library(dravolin_backend_web STATIC ${_web_backend_sources})
target_link_libraries(dravolin_backend_web PUBLIC dravolin_engine_core PRIVATE dravolin_warnings)
# The core calls createBackends but comes after the backend on the link line (see
# cmake/engine.cmake).
target_link_options(dravolin_backend_web INTERFACE "LINKER:--undefined=dv_backend_web")
add_library(dravolin_engine INTERFACE)
target_link_libraries(dravolin_engine INTERFACE dravolin_backend_web)

dravolin_sources(_web_game_sources "${DRAVOLIN_ROOT}" DRAVOLIN_GAME_SOURCES)
add_library(dravolin_game STATIC ${_web_game_sources})
target_include_directories(dravolin_game PUBLIC ${DRAVOLIN_ROOT}/Classes)
target_link_libraries(dravolin_game PUBLIC dravolin_engine dravolin_rules dravolin_host PRIVATE dravolin_warnings)

add_executable(dravolin_page ${DRAVOLIN_ROOT}/apps/web/main.cpp)
target_link_libraries(dravolin_page PRIVATE dravolin_game web_pugixml web_zlib dravolin_warnings)
target_compile_definitions(dravolin_page PRIVATE DRAVOLIN_VERSION="${PROJECT_VERSION}")
set_target_properties(dravolin_page PROPERTIES OUTPUT_NAME dravolin SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/page")
target_link_options(dravolin_page PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_dv_web_resized,_dv_web_back,_dv_web_wake,_dv_web_merge_progress,_dv_web_progress_changed,_dv_web_storage_failed,_dv_web_a11y_focus,_dv_web_a11y_press,_dravolin_save_match]
  -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall]
  -lhtml5
  -sFORCE_FILESYSTEM=1)
