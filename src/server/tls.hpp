// HTTPS and WSS on the server's one port: OpenSSL through Asio's ssl layer,
// with the operator's certificate chain and key in PEM files.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string>

namespace server {

// A server context of TLS 1.2 and later, or std::runtime_error saying which
// file is missing, unreadable or not PEM, or that the key is not the
// certificate's own.
std::unique_ptr<boost::asio::ssl::context> MakeServerTls(const std::string& certificate,
                                                         const std::string& key);

}  // namespace server
