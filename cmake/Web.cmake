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
# function that can wait are most of its size), for fewer game years a second.
add_compile_options(-Oz)

set(IH_SITE_DIR ${CMAKE_BINARY_DIR}/site)

include(CTest)

# The screen's font: DejaVu Sans Mono (Debian's fonts-dejavu-core), cut down to
# the 255 characters that code page 437 shows (terminal_charset.cpp) and
# compressed as WOFF2.
set(IH_CP437_UNICODES
    "U+0020-007E,U+00A0-00A3,U+00A5,U+00A7,U+00AA-00AC,U+00B0-00B2,U+00B5-00B7,U+00BA-00BD,U+00BF,\
U+00C4-00C7,U+00C9,U+00D1,U+00D6,U+00DC,U+00DF-00E2,U+00E4-00EF,U+00F1-00F4,U+00F6-00F7,\
U+00F9-00FC,U+00FF,U+0192,U+0393,U+0398,U+03A3,U+03A6,U+03A9,U+03B1,U+03B4-03B5,U+03C0,\
U+03C3-03C4,U+03C6,U+2022,U+203C,U+207F,U+20A7,U+2190-2195,U+21A8,U+2219-221A,U+221E-221F,\
U+2229,U+2248,U+2261,U+2264-2265,U+2302,U+2310,U+2320-2321,U+2500,U+2502,U+250C,U+2510,\
U+2514,U+2518,U+251C,U+2524,U+252C,U+2534,U+253C,U+2550-256C,U+2580,U+2584,U+2588,U+258C,\
U+2590-2593,U+25A0,U+25AC,U+25B2,U+25BA,U+25BC,U+25C4,U+25CB,U+25D8-25D9,U+263A-263C,U+2640,\
U+2642,U+2660,U+2663,U+2665-2666,U+266A-266B")

function(ih_web_site program)
  find_file(IH_DEJAVU_MONO DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_file(IH_DEJAVU_LICENSE copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_program(IH_PYFTSUBSET pyftsubset REQUIRED)
  set(font ${IH_SITE_DIR}/DejaVuSansMono.woff2)
  add_custom_command(
    OUTPUT ${font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${IH_SITE_DIR}
    COMMAND ${IH_PYFTSUBSET} ${IH_DEJAVU_MONO} --unicodes=${IH_CP437_UNICODES} --flavor=woff2
            --layout-features= --no-hinting --desubroutinize --output-file=${font}
    DEPENDS ${IH_DEJAVU_MONO}
    COMMENT "Font for the page: DejaVu Sans Mono, code page 437 only"
    VERBATIM)

  set(pages index.html keys.html page.js style.css)
  set(copied)
  foreach(file ${pages})
    add_custom_command(
      OUTPUT ${IH_SITE_DIR}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${IH_SITE_DIR}/${file}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${file}
      VERBATIM)
    list(APPEND copied ${IH_SITE_DIR}/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${IH_SITE_DIR}/DejaVuSansMono-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${IH_DEJAVU_LICENSE} ${IH_SITE_DIR}/DejaVuSansMono-LICENSE.txt
    DEPENDS ${IH_DEJAVU_LICENSE}
    VERBATIM)
  add_custom_target(site ALL DEPENDS ${font} ${copied} ${IH_SITE_DIR}/DejaVuSansMono-LICENSE.txt
                                     ${program})
endfunction()

# The rule suites under node: the same test sources as the native build, with
# googletest built from Debian's source package. What this build leaves out
# is not tested here: the printers (the printed report's file printer), the
# ncurses backend (its colours, beside the key decoder that the browser tests
# exercise), and what needs threads, which this build has not: the
# tournaments and the formatting of pictures side by side.
function(ih_web_tests)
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
  add_library(ih_web STATIC src/platform/web.cpp src/platform/terminal_keys.cpp
                            src/platform/terminal_charset.cpp)
  target_compile_options(ih_web PRIVATE ${IH_WARNINGS})
  target_link_libraries(ih_web PUBLIC ih_platform)

  add_executable(imperial-helm-web src/web_main.cpp)
  set_target_properties(imperial-helm-web PROPERTIES OUTPUT_NAME imperial-helm SUFFIX .js
                                                     RUNTIME_OUTPUT_DIRECTORY ${IH_SITE_DIR})
  target_compile_options(imperial-helm-web PRIVATE ${IH_WARNINGS})
  target_link_libraries(imperial-helm-web PRIVATE ih_app ih_web)
  set(module_js ${CMAKE_SOURCE_DIR}/web/module.js)
  target_link_options(
    imperial-helm-web PRIVATE -Oz -sMALLOC=emmalloc -sTEXTDECODER=2 -sDYNAMIC_EXECUTION=0 -sINCOMING_MODULE_JS_API=arguments,preRun,print,printErr -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE=1
    -sEXPORT_NAME=ImperialHelm -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js --pre-js=${module_js})
  set_property(TARGET imperial-helm-web APPEND PROPERTY LINK_DEPENDS ${module_js})

  ih_web_site(imperial-helm-web)

  if(BUILD_TESTING)
    ih_web_tests()
  endif()
endfunction()
