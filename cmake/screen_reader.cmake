# The terminal's screen-reader mode: the transcript of the screen and the
# backend that sends it (the page's live region speaks the same transcript).
target_sources(ih_terminal PRIVATE src/platform/transcript.cpp src/platform/screen_reader.cpp)
