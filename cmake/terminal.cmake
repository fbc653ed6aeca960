# The terminal backend's parts beyond the files listed with ih_terminal, and
# the terminal tests, which run the built game in a pseudo-terminal.
target_sources(ih_terminal PRIVATE src/platform/terminal_charset.cpp src/platform/terminal_colors.cpp
                                   src/platform/terminal_problem.cpp src/platform/terminal_signals.cpp)

if(BUILD_TESTING AND TARGET test_platform)
  add_dependencies(test_platform imperial-helm)
  target_compile_definitions(test_platform PRIVATE IH_GAME_BINARY="$<TARGET_FILE:imperial-helm>")
  target_link_libraries(test_platform PRIVATE util)
endif()
