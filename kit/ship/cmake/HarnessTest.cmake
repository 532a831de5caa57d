# A GoogleTest executable on the menu's fixture (kit/check/fixture/), its cases registered with ctest under a label:
#   harness_test(NAME name LABEL label TIMEOUT seconds SOURCES source...
#                [PROPERTIES ctest properties...] [ROWS "gtest filter=fixture"...])
# The cases a ROWS filter matches require that fixture in place of any
# FIXTURES_REQUIRED in PROPERTIES: an artifact's setup test then holds back
# only the cases that use the artifact.
#   unit_test(NAME name LABEL label SOURCES source...)
# A test of pure code (the benchmark's statistics and verdict, the tests'
# readers): GoogleTest alone, no X server, fixture or program under test.
include(GoogleTest)

function(harness_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT" "SOURCES;PROPERTIES;ROWS")
  foreach(required NAME LABEL TIMEOUT SOURCES)
    if(NOT arg_${required})
      message(FATAL_ERROR "harness_test: no ${required}")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "harness_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  # It reads the settings of the folder that makes it (kit/ship/cmake/Settings.cmake).
  settings_of_this_folder(settings)
  target_link_libraries(${arg_NAME} PRIVATE menu-fixture ${settings} GTest::gtest_main build-options)
  # The fixture runs the program and the floor (kit/check/fixture/CMakeLists.txt).
  add_dependencies(${arg_NAME} ${GAME_NAME} floor)

  set(common NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30)
  set(properties TIMEOUT ${arg_TIMEOUT} LABELS ${arg_LABEL} ${arg_PROPERTIES})
  # The same for the rows, but for the fixtures they require.
  set(row_properties TIMEOUT ${arg_TIMEOUT} LABELS ${arg_LABEL})
  set(key "")
  foreach(item IN LISTS arg_PROPERTIES)
    if(NOT key)
      set(key ${item})
    else()
      if(NOT key STREQUAL "FIXTURES_REQUIRED")
        list(APPEND row_properties ${key} ${item})
      endif()
      set(key "")
    endif()
  endforeach()
  set(others "")
  foreach(row IN LISTS arg_ROWS)
    if(NOT row MATCHES "^([^=]+)=([^=]+)$")
      message(FATAL_ERROR "harness_test(${arg_NAME}): ROWS \"${row}\" is not \"gtest filter=fixture\"")
    endif()
    set(filter ${CMAKE_MATCH_1})
    gtest_discover_tests(${arg_NAME} ${common} TEST_FILTER ${filter}
                         PROPERTIES ${row_properties} FIXTURES_REQUIRED ${CMAKE_MATCH_2})
    list(APPEND others ${filter})
  endforeach()
  # The rest, every case no row names.
  set(rest "")
  if(others)
    list(JOIN others ":" rest)
    set(rest TEST_FILTER "-${rest}")
  endif()
  gtest_discover_tests(${arg_NAME} ${common} ${rest} PROPERTIES ${properties})
endfunction()

function(unit_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL" "SOURCES")
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE GTest::gtest_main build-options)
  gtest_discover_tests(${arg_NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30 LABELS ${arg_LABEL})
endfunction()
