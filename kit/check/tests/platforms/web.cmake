# The web build, when GAME_WEB_PAGE names the index.html of script/web
# (script/test names it): its page in headless Chromium, frame by frame
# against the native expected frames, and the page of the layer's contracts
# against the native program of them (kit/check/tests/platforms/web_test.cpp). It is not built
# with the sanitizers, so the sanitizer build leaves it out.
set(GAME_WEB_PAGE "" CACHE FILEPATH "The web build's page of script/web, played in Chromium by the tests")
if(GAME_WEB_PAGE AND NOT GAME_SANITIZE)
  find_program(CHROMIUM_EXECUTABLE chromium)
  find_program(FIREFOX_EXECUTABLE firefox-esr)
  missing_needs(missing "CHROMIUM_EXECUTABLE|chromium|chromium" "FIREFOX_EXECUTABLE|firefox-esr|firefox-esr")
  if(missing)
    message(FATAL_ERROR "Not found for the web tests: ${missing}.")
  endif()
  # The page comes from the tree under test, or its tests fail at once.
  get_filename_component(web_dir ${GAME_WEB_PAGE} DIRECTORY)
  add_test(NAME web.built_from_this_tree
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/from_this_tree.sh ${PROJECT_SOURCE_DIR}
                   ${web_dir}/source-commit "the web build in ${web_dir}" script/web)
  set_tests_properties(web.built_from_this_tree PROPERTIES LABELS web FIXTURES_SETUP web-page)
  harness_test(NAME web-test LABEL web TIMEOUT 120 PROPERTIES FIXTURES_REQUIRED web-page)
  # The layer's contracts, natively; script/test builds their page beside the game's.
  add_executable(web-contracts platforms/web_contracts.cpp)
  target_link_libraries(web-contracts PRIVATE GLUT::GLUT OpenGL::GLU OpenGL::GL build-options)
  set_source_files_properties(platforms/web_contracts.cpp PROPERTIES COMPILE_OPTIONS "${GAME_TEXT_OPTIONS}")
  add_dependencies(web-test web-contracts)
  setting(WEB_CONTRACTS_PROGRAM $<TARGET_FILE:web-contracts>)
  setting(WEB_CONTRACTS_PAGE ${web_dir}/web-contracts.html)
  # The page as a player meets it, through Chromium's DevTools protocol
  # (kit/check/tests/platforms/web_page.py): web_page_test(NAME FIXTURE PAGE CHECK...).
  function(web_page_test name fixture page)
    add_test(NAME web.page_${name}
             COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/platforms/web_page.py
                     ${PROJECT_SOURCE_DIR}/script/lib.sh file://${page} ${ARGN})
    set_tests_properties(web.page_${name} PROPERTIES LABELS web TIMEOUT 60 FIXTURES_REQUIRED ${fixture})
  endfunction()
  # Titled with the game's title, idle after its first frame, and a click
  # below the entries, keys and the wheel draw nothing, keep their defaults
  # and log nothing; on a phone, so does a tap; without WebGL the page says
  # so in its own words and logs nothing.
  web_page_test(is_titled_stays_idle_and_answers_no_input web-page ${GAME_WEB_PAGE}
                "title=${GAME_TITLE}" idle click keys wheel unprevented quiet)
  web_page_test(on_a_phone_answers_no_tap_and_logs_nothing web-page ${GAME_WEB_PAGE}
                size=390x844 scale=3 mobile tap unprevented quiet)
  web_page_test(without_webgl_says_so_in_the_page web-page ${GAME_WEB_PAGE}
                flag=--disable-webgl "text=${GAME_TITLE} needs WebGL" quiet)
  # Where the browser will not compile the game's WebAssembly on the page's
  # thread, the page has it compiled in the background, and draws.
  web_page_test(draws_where_the_browser_caps_compiling_on_its_thread web-page ${GAME_WEB_PAGE} capped idle quiet)
  # Its zip as script/web makes it, from two clones of the commit at two
  # paths, byte for byte. Both compile the fonts this build read from
  # freeglut (WEB_FONTS), which reads nothing of a builder's that the two
  # vary: the time, the locale, the umask, the CPUs or the order of a folder.
  add_test(NAME packaging.web_builds_reproducibly
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/reproducible-web web)
  set_tests_properties(packaging.web_builds_reproducibly PROPERTIES LABELS package TIMEOUT 300
                       ENVIRONMENT WEB_FONTS=${PROJECT_BINARY_DIR}/web/fonts)
  # A game that has connected its mouse and keyboard as docs/changing.md
  # says takes the keys after a click into its page in a jam page's iframe,
  # in Chromium and in Firefox.
  add_test(NAME web.input_page_builds
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platforms/input_page.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/input-page ${PROJECT_BINARY_DIR}/web/fonts)
  set_tests_properties(web.input_page_builds PROPERTIES LABELS web TIMEOUT 300 FIXTURES_SETUP web-input-page)
  set(input_page ${CMAKE_CURRENT_BINARY_DIR}/input-page/clone/build-web/index.html)
  web_page_test(in_an_iframe_takes_the_keys_after_a_click web-input-page ${input_page} iframe focus quiet)
  harness_test(NAME web-input-test LABEL web TIMEOUT 120
               PROPERTIES FIXTURES_REQUIRED web-input-page)
  setting(WEB_INPUT_PAGE ${input_page})
  setting(WEB_JAM_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/platforms/jam_page.html)
  setting(WEB_PAGE ${GAME_WEB_PAGE})
  setting(WEB_PAGE_PY ${CMAKE_CURRENT_SOURCE_DIR}/platforms/web_page.py)
  setting(FIREFOX ${FIREFOX_EXECUTABLE})
  setting(FIREFOX_PREFERENCES ${PROJECT_SOURCE_DIR}/kit/check/harness/firefox-user.js)
  setting(LIB_SH ${PROJECT_SOURCE_DIR}/script/lib.sh)
endif()
