# A GoogleTest executable on the menu's fixture (kit/check/fixture/), its cases registered with ctest under a label:
#   harness_test(NAME name [LABEL label] [TIMEOUT seconds] [SOURCES source...]
#                [PROPERTIES ctest properties...] [ROWS "gtest filter=fixture"...])
# A row names only what differs from the defaults: the label unit, 60 s, and
# the one source named after the test (e2e-test: e2e_test.cpp) in the
# calling folder or below it.
# The cases a ROWS filter matches require that fixture in place of any
# FIXTURES_REQUIRED in PROPERTIES: an artifact's setup test then holds back
# only the cases that use the artifact.
#   unit_test(NAME name [LABEL label] [SOURCES source...])  the same defaults, 30 s
# A test of pure code (the benchmark's statistics and verdict, the tests'
# readers): GoogleTest alone, no X server, fixture or program under test.
include(GoogleTest)

# The defaults of a test's row, in the caller's variables arg_LABEL,
# arg_TIMEOUT and arg_SOURCES; no source, or more than one, named after the
# test stops configuring, naming what was looked for.
macro(_test_row_defaults function)
  if(NOT arg_NAME)
    message(FATAL_ERROR "${function}: no NAME")
  endif()
  if(NOT arg_LABEL)
    set(arg_LABEL unit)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  if(NOT arg_SOURCES)
    string(REPLACE "-" "_" _source "${arg_NAME}.cpp")
    file(GLOB_RECURSE arg_SOURCES RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${_source})
    list(LENGTH arg_SOURCES _found)
    if(NOT _found EQUAL 1)
      message(FATAL_ERROR "${function}(${arg_NAME}): ${_found} files named ${_source} in ${CMAKE_CURRENT_SOURCE_DIR} "
                          "and below it (${arg_SOURCES}), not one: name its SOURCES")
    endif()
  endif()
endmacro()

function(harness_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT" "SOURCES;PROPERTIES;ROWS")
  _test_row_defaults(harness_test)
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
  _test_row_defaults(unit_test)
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE GTest::gtest_main build-options)
  gtest_discover_tests(${arg_NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30 LABELS ${arg_LABEL})
endfunction()
