# Desktop tools of the browser build (the page itself is built by web/CMakeLists.txt with
# Emscripten, through scripts/build-web): the match planner of the browser tests and the
# page benchmark, which plays a match headless and writes its taps for the page.
add_executable(web_match_plan tests/web/web_match_plan.cpp)
target_include_directories(web_match_plan PRIVATE ${DRAVOLIN_ROOT}/tests/rules)
target_link_libraries(web_match_plan PRIVATE dravolin_game dravolin_test_support_game dravolin_warnings)
add_dependencies(web_match_plan dravolin_assets)
set_target_properties(web_match_plan PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
