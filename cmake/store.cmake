# The crash-safe key-value file store (plain C++, no engine).
add_library(dravolin_store STATIC store/KeyValueFile.cpp store/AtomicFile.cpp store/ReadFile.cpp)
target_include_directories(dravolin_store PUBLIC ${CMAKE_SOURCE_DIR}/store)
find_package(ZLIB REQUIRED)
target_link_libraries(dravolin_store PRIVATE dravolin_warnings ZLIB::ZLIB)

add_executable(store_tests tests/store/KeyValueFileTest.cpp)
target_link_libraries(store_tests PRIVATE dravolin_store dravolin_warnings ZLIB::ZLIB GTest::gtest_main)
gtest_discover_tests(store_tests TEST_PREFIX "store." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES LABELS store)
