// The lines of a text sealed again as the recording writer seals them
// (FNV-1a chained from line to line), an old seal replaced: a fuzzer's
// changes then get past the hashes and reach what reads the records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string SealedAgain(std::string_view text) {
  std::string sealed;
  uint32_t chain = 2166136261u;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      sealed += text.substr(start);
      break;
    }
    std::string_view body = text.substr(start, end - start);
    start = end + 1;
    if (body.size() >= 10 && body.substr(body.size() - 10, 2) == " #")
      body = body.substr(0, body.size() - 10);
    for (char c : body) {
      chain ^= static_cast<unsigned char>(c);
      chain *= 16777619u;
    }
    char hash[16];
    std::snprintf(hash, sizeof hash, " #%08x\n", chain);
    sealed += std::string(body) + hash;
  }
  return sealed;
}
