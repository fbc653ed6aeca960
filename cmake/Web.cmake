# The web edition: the same game compiled to WebAssembly with Emscripten and
# played in a page, and the game's rule suites run under node. CMakeLists.txt
# includes this file only under Emscripten; the terminal backend, ncurses and
# the printers of a Linux machine stay out of this build.
#
# Configured by scripts/web.sh; `site` builds the folder a static host serves.

# The game's two ways out (ending, restarting) are exceptions. Emscripten's
# JavaScript exceptions work with Asyncify; its wasm exceptions do not yet.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Sized for the page's first visit: -Oz rather than the release build's -O3
# makes the wasm about 4 % smaller gzipped (Asyncify's copies of every
# function that can wait are most of its size), for fewer game years a second;
# link-time optimisation drops what no caller reaches across the layers, 13 %
# less again (101 KB instead of 116 KB as brotli sends it).
add_compile_options(-Oz -flto)
add_link_options(-flto)

set(IH_SITE_DIR ${CMAKE_BINARY_DIR}/site)
# Where the program is linked, before the site is assembled from it.
set(IH_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)

include(CTest)

# The site: the program, the page (web/) and the screen's font (web/font/, cut
# once from DejaVu Sans Mono by its script there), with hashed names and
# compressed copies (cmake/WebSite.cmake).
function(ih_web_site program)
  find_program(IH_BROTLI brotli REQUIRED)
  find_program(IH_GZIP gzip REQUIRED)
  find_program(IH_TERSER terser REQUIRED)
  file(GLOB page_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.css
       ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/page/*.js ${CMAKE_SOURCE_DIR}/web/font/*)
  set(stamp ${CMAKE_BINARY_DIR}/site.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND
      ${CMAKE_COMMAND} -DSTAGE=${IH_STAGE_DIR} -DSOURCE=${CMAKE_SOURCE_DIR}/web -DSITE=${IH_SITE_DIR}
      -DBROTLI=${IH_BROTLI} -DGZIP=${IH_GZIP} -DTERSER=${IH_TERSER} -DNODE_PATH=/usr/share/nodejs -P ${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${program} ${page_sources} ${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake
    COMMENT "The site: build-web/site, hashed names and compressed copies"
    VERBATIM)
  add_custom_target(site ALL DEPENDS ${stamp})
endfunction()

# The rule suites under node: the same test sources as the native build, with
# googletest built from Debian's source package. What this build leaves out
# is not tested here: the printers (the printed report's file printer), the
# ncurses backend (its colours, beside the key decoder that the browser tests
# exercise), and what needs threads, which this build has not: the
# tournaments and the formatting of pictures side by side.
function(ih_web_tests)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    # Only the tests need it: scripts/web.sh tests installs it, the site
    # builds without.
    message(STATUS "Web edition's test suites left out: no /usr/src/googletest (Debian's googletest)")
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  file(GLOB_RECURSE support CONFIGURE_DEPENDS tests/support/*.cpp)
  add_library(ih_web_test_support STATIC EXCLUDE_FROM_ALL ${support})
  target_include_directories(ih_web_test_support PUBLIC tests)
  target_compile_options(ih_web_test_support PRIVATE ${IH_WARNINGS})
  target_link_libraries(ih_web_test_support PUBLIC ih_app ih_web gtest)

  # node reaches the real files (the golden catalog, temporary folders) and
  # the environment (IH_SOURCE_DIR) of the test run.
  set(node_options -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                   --pre-js=${CMAKE_SOURCE_DIR}/web/tests/node_environment.js)
  add_custom_target(web_tests)
  foreach(area console model economy military ai market persistence flow history app games)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS tests/${area}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/(year_report_test|tournament_test|tournament_levels_test)\\.cpp$")
    add_executable(wasm_test_${area} EXCLUDE_FROM_ALL ${sources})
    target_compile_options(wasm_test_${area} PRIVATE ${IH_WARNINGS})
    target_link_libraries(wasm_test_${area} PRIVATE ih_web_test_support gtest_main)
    target_link_options(wasm_test_${area} PRIVATE ${node_options})
    set_property(TARGET wasm_test_${area} APPEND PROPERTY LINK_DEPENDS
                                                          ${CMAKE_SOURCE_DIR}/web/tests/node_environment.js)
    add_dependencies(web_tests wasm_test_${area})
    add_test(NAME wasm.${area} COMMAND wasm_test_${area} --gtest_filter=-FormatPictureTest.ThreadsFormatSideBySide
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(wasm.${area} PROPERTIES ENVIRONMENT "IH_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()

  # Game years per second in WebAssembly, in a page or under node
  # (web/tests/figures.mjs compares it with the native benchmark).
  add_executable(game_years_web EXCLUDE_FROM_ALL bench/web/game_years.cpp)
  set_target_properties(game_years_web PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_options(game_years_web PRIVATE ${IH_WARNINGS})
  target_link_libraries(game_years_web PRIVATE ih_web_test_support)
  target_link_options(game_years_web PRIVATE -sENVIRONMENT=web,node)
  add_dependencies(web_tests game_years_web)
endfunction()

# Called by CMakeLists.txt once the layers exist.
function(ih_web_edition)
  # The browser backend, with the terminal's key decoder and code page 437.
  ih_layer(ih_web browser LINKS ih_platform
           SOURCES src/browser/web.cpp src/terminal/terminal_keys.cpp src/terminal/terminal_charset.cpp
                   src/terminal/transcript.cpp)
  ih_layer_root(terminal)
  target_include_directories(ih_web PRIVATE ${IH_LAYER_ROOT}/terminal)

  set(module_js ${CMAKE_SOURCE_DIR}/web/module.js)
  set(storage_js ${CMAKE_SOURCE_DIR}/web/storage_errors.js)
  set(program_options
      -Oz -sMALLOC=emmalloc -sTEXTDECODER=2 -sDYNAMIC_EXECUTION=0 -sINCOMING_MODULE_JS_API=arguments,preRun,print,printErr -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE=1
      -sEXPORT_NAME=ImperialHelm -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sEXPORTED_FUNCTIONS=_main,_malloc,_free
      -lidbfs.js --js-library=${storage_js} --pre-js=${module_js})

  # Asyncify copies only the functions that can be on the stack while the
  # game waits (a third of the program, not nearly all of it: the wasm is
  # 7 KB smaller as sent). A probe, the same program linked with its
  # function names and nothing copied, shows them to web/wait_stack.py.
  set(probe_dir ${CMAKE_BINARY_DIR}/probe)
  add_executable(imperial-helm-probe src/web_main.cpp)
  set_target_properties(imperial-helm-probe PROPERTIES OUTPUT_NAME probe SUFFIX .js RUNTIME_OUTPUT_DIRECTORY
                                                                                 ${probe_dir})
  target_compile_options(imperial-helm-probe PRIVATE ${IH_WARNINGS})
  target_link_libraries(imperial-helm-probe PRIVATE ih_app ih_web)
  target_link_options(imperial-helm-probe PRIVATE ${program_options} --profiling-funcs
                      "-sASYNCIFY_ONLY=[\"main\"]")
  set_property(TARGET imperial-helm-probe APPEND PROPERTY LINK_DEPENDS ${module_js} ${storage_js})
  find_program(IH_WASM_DIS wasm-dis REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(wait_stack ${CMAKE_BINARY_DIR}/wait-stack.txt)
  add_custom_command(
    OUTPUT ${wait_stack}
    COMMAND ${IH_WASM_DIS} ${probe_dir}/probe.wasm -o ${probe_dir}/probe.wat
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/wait_stack.py ${probe_dir}/probe.wat
            ${probe_dir}/probe.js ${wait_stack}
    DEPENDS imperial-helm-probe ${CMAKE_SOURCE_DIR}/web/wait_stack.py
    COMMENT "The functions that can be on the stack while the game waits"
    VERBATIM)
  add_custom_target(wait_stack DEPENDS ${wait_stack})

  add_executable(imperial-helm-web src/web_main.cpp)
  set_target_properties(imperial-helm-web PROPERTIES OUTPUT_NAME imperial-helm SUFFIX .js
                                                     RUNTIME_OUTPUT_DIRECTORY ${IH_STAGE_DIR})
  target_compile_options(imperial-helm-web PRIVATE ${IH_WARNINGS})
  target_link_libraries(imperial-helm-web PRIVATE ih_app ih_web)
  target_link_options(imperial-helm-web PRIVATE ${program_options} -sASYNCIFY_ONLY=@${wait_stack})
  add_dependencies(imperial-helm-web wait_stack)
  set_property(TARGET imperial-helm-web APPEND PROPERTY LINK_DEPENDS ${module_js} ${storage_js} ${wait_stack})

  ih_web_site(imperial-helm-web)

  if(BUILD_TESTING)
    ih_web_tests()
  endif()
endfunction()
