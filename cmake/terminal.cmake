# The terminal tests run the built game in a pseudo-terminal.

if(BUILD_TESTING AND TARGET test_platform)
  add_dependencies(test_platform imperial-helm)
  target_compile_definitions(test_platform PRIVATE IH_GAME_BINARY="$<TARGET_FILE:imperial-helm>")
  target_link_libraries(test_platform PRIVATE util)
endif()
