# The libFuzzer targets (clang): the saved-game reader, and restored games
# played for one more year. The whole library is instrumented (see the
# IH_FUZZ compile options) so that the fuzzer sees the game's coverage.
function(ih_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_compile_options(
    ${name} PRIVATE ${IH_WARNINGS} -fsanitize=fuzzer,address,undefined
                    -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ih_flow)
  # The tests' support headers: the game to restore into, the auto player.
  target_include_directories(${name} PRIVATE tests)
endfunction()

ih_fuzz_target(fuzz_saved_game fuzz/saved_game_fuzz.cpp)
# The restored game is played by the tests' auto player.
ih_fuzz_target(fuzz_restored_game fuzz/restored_game_fuzz.cpp tests/support/auto_player.cpp)
