// One WebSocket connection to the game service: it takes a seat (or starts
// a game), then queues its keys into that game and sends what the game lets
// it see. Every message is checked before it reaches a game: its size, its
// form (messages.hpp), the rate of keys, and that key numbers rise.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "server/address_limits.hpp"
#include "server/lobby.hpp"
#include "server/static_files.hpp"

namespace server {

void StartConnection(boost::asio::ip::tcp::socket socket, Request upgrade, Lobby& lobby,
                     const std::shared_ptr<AddressLimits>& limits);

}  // namespace server
