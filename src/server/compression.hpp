// How frames are compressed on the wire: WebSocket permessage-deflate,
// negotiated (a client that does not offer it gets plain frames, and the
// browser offers it). Successive screens differ in a few cells, so a window
// that holds a whole frame (8 KB for 6,002 bytes) lets each frame be sent
// as little more than its changes; it costs each connection some 48 KB of
// deflate state. Short texts (acknowledgements, prompts) go as they are.
#pragma once

#include <boost/beast/websocket/option.hpp>

namespace server {

inline boost::beast::websocket::permessage_deflate FrameCompression(bool server) {
  boost::beast::websocket::permessage_deflate deflate;
  deflate.server_enable = server;
  deflate.client_enable = !server;
  deflate.server_max_window_bits = 13;
  deflate.client_max_window_bits = 13;
  deflate.memLevel = 5;
  deflate.compLevel = 6;
  deflate.msg_size_threshold = 64;
  return deflate;
}

}  // namespace server
