// The recording an online game server keeps of a game, written out as the
// recording file the terminal edition replays (--replay), for the online
// game's browser test.
//
//   stored_recording DATABASE GAME OUT_FILE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "server/store.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stored_recording DATABASE GAME OUT_FILE\n");
    return 2;
  }
  try {
    const auto store = server::OpenSqliteStore(argv[1]);
    std::ofstream out(argv[3], std::ios::binary);
    for (const std::string& line : store->Lines(std::atoll(argv[2]))) out << line;
    out.close();
    if (!out) {
      std::fprintf(stderr, "stored_recording: cannot write %s\n", argv[3]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stored_recording: %s\n", error.what());
    return 1;
  }
  return 0;
}
