# A GoogleTest executable on the menu's fixture, told where the built program
# is, its cases registered with ctest under a label:
#   harness_test(NAME name LABEL label TIMEOUT seconds SOURCES source... [PROPERTIES ctest properties...])
include(GoogleTest)

function(harness_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT" "SOURCES;PROPERTIES")
  foreach(required NAME LABEL TIMEOUT SOURCES)
    if(NOT arg_${required})
      message(FATAL_ERROR "harness_test: no ${required}")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "harness_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_compile_definitions(${arg_NAME} PRIVATE GAME_MENU_BINARY="$<TARGET_FILE:game-menu>")
  target_link_libraries(${arg_NAME} PRIVATE menu-fixture GTest::gtest_main game-menu-build-options)
  add_dependencies(${arg_NAME} game-menu)
  gtest_discover_tests(${arg_NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
                       PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS ${arg_LABEL} ${arg_PROPERTIES})
endfunction()
