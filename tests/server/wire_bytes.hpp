// The bytes a TCP socket has received, from the kernel's own count (kept
// apart from Asio's headers, whose tcp_info is the older one).
#pragma once

#include <cstdint>

namespace server_testing {

uint64_t TcpBytesReceived(int socket);

}  // namespace server_testing
