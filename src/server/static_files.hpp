// The page's files, served from the built site's folder and nothing else:
// a path that would leave the folder, a hidden file or anything that is not
// a plain file is not found.
#pragma once

#include <boost/beast/http.hpp>
#include <string>

namespace server {

using Request = boost::beast::http::request<boost::beast::http::empty_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

Response PlainResponse(boost::beast::http::status status, std::string text);
// site: the folder; empty when the server has no page to serve.
Response ServeFile(const std::string& site, const Request& request);

}  // namespace server
