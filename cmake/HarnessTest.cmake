# A GoogleTest executable on the menu's fixture, told where the built program
# is, its cases registered with ctest under a label:
#   harness_test(NAME LABEL TIMEOUT SOURCES... [PROPERTIES ctest properties...])
find_package(GTest REQUIRED)
include(GoogleTest)

function(harness_test name label timeout)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "PROPERTIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_compile_definitions(${name} PRIVATE GAME_MENU_BINARY="$<TARGET_FILE:game-menu>")
  target_link_libraries(${name} PRIVATE menu-fixture GTest::gtest_main game-menu-build-options)
  add_dependencies(${name} game-menu)
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
                       PROPERTIES TIMEOUT ${timeout} LABELS ${label} ${arg_PROPERTIES})
endfunction()
