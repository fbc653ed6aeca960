// Plain HTTP(S) requests of the tests to a server on 127.0.0.1, bounded in time.
#pragma once

#include <cstdint>
#include <string>

namespace server_testing {

struct Reply {
  int status = 0;  // 0: no answer
  std::string type;
  std::string body;
};

// GET target; over TLS trusting only the certificate file ca when it is given.
Reply HttpGet(uint16_t port, const std::string& target, const std::string& ca = "");

}  // namespace server_testing
