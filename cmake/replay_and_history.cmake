# Recorded games, replays and the game's history.
#  - the recording reader, the recorder and the replay are a layer on the
#    platform seam (they wrap any platform), which the app uses;
#  - the history is a layer above the model, which the app attaches as a
#    year observer;
#  - the recordings in tests/replays are replayed as tests;
#  - the recording reader has a fuzz target of its own, and another that
#    replays what it reads.
ih_layer(ih_recording recording LINKS ih_platform)
ih_layer(ih_history history LINKS ih_model)
# In this order: the web edition's merged functions, and so the functions its
# wait-stack probe must keep (cmake/Web.cmake), follow the order of the link.
target_link_libraries(ih_app PUBLIC ih_history ih_recording)

if(IH_FUZZ)
  add_executable(fuzz_recording_reader fuzz/recording_reader_fuzz.cpp)
  add_executable(fuzz_recording fuzz/recording_fuzz.cpp)
  foreach(target fuzz_recording_reader fuzz_recording)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
  target_link_libraries(fuzz_recording_reader PRIVATE ih_recording)
  target_link_libraries(fuzz_recording PRIVATE ih_app)
endif()
