# The .ac reader and writer's tests: included from tests/hostsim/CMakeLists.txt. The format code is
# compiled in directly, so these tests need neither Tcl nor the scene model.
get_filename_component(AC_FORMAT_REPO_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

# The real third-party scenes live outside the repository; tests that need them are skipped when
# the folder is absent.
set(AC_MODELS_DIR "${AC_FORMAT_REPO_ROOT}/../shared/models" CACHE PATH
    "Folder of the real .ac scenes the format tests round trip")

add_executable(ac_format_tests
    ${AC_FORMAT_REPO_ROOT}/tests/hostsim/ac_format_test.cpp
    ${AC_FORMAT_REPO_ROOT}/tests/hostsim/ac_deviations_test.cpp
    ${AC_FORMAT_REPO_ROOT}/hostsim/ac_files.cpp
    ${AC_FORMAT_REPO_ROOT}/hostsim/ac_format.cpp
    ${AC_FORMAT_REPO_ROOT}/hostsim/ac_line_cursor.cpp
    ${AC_FORMAT_REPO_ROOT}/hostsim/ac_reader.cpp
    ${AC_FORMAT_REPO_ROOT}/hostsim/ac_syntax.cpp
    ${AC_FORMAT_REPO_ROOT}/hostsim/ac_writer.cpp)
target_include_directories(ac_format_tests PRIVATE ${AC_FORMAT_REPO_ROOT})
target_compile_definitions(ac_format_tests PRIVATE AC_MODELS_DIR="${AC_MODELS_DIR}")
target_link_libraries(ac_format_tests PRIVATE GTest::gtest_main)
layer_warnings(ac_format_tests)
gtest_discover_tests(ac_format_tests TEST_PREFIX hostsim. DISCOVERY_TIMEOUT 60)
