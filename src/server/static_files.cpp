/*
 * Answers web requests with files of the site folder. ServeFile checks the method and the site,
 * has FileFor turn the path into a file inside the folder, reads it whole and labels it by TypeOf;
 * refusals go out through PlainResponse. Nothing is kept between requests, so a changed file is
 * served at the next one.
 */
#include "server/static_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace server {

namespace http = boost::beast::http;

namespace {

// 32 MiB. A file is read into memory whole, so this bounds what one answer can take.
constexpr std::uintmax_t kLargestFile = 32u << 20;

std::string_view TypeOf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".js" || extension == ".mjs") return "text/javascript; charset=utf-8";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".wasm") return "application/wasm";
  if (extension == ".woff2") return "font/woff2";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  // Unknown extensions are sent as plain bytes; with nosniff set in ServeFile, a browser does not
  // guess another type.
  return "application/octet-stream";
}

// The file a request's path names inside the site, or nothing. Every
// segment must be a plain name: no "..", no hidden files, no backslashes or
// control characters, and the file found must lie inside the folder.
std::optional<std::filesystem::path> FileFor(const std::string& site, std::string_view target) {
  // Without a '?' or '#' the search gives npos, and the whole target is kept.
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target[0] != '/') return std::nullopt;
  std::filesystem::path relative;
  std::string_view rest = target.substr(1);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // An empty segment comes from a double slash. The leading dot covers ".." as well as hidden
    // names.
    if (segment.empty() || segment[0] == '.') return std::nullopt;
    for (char c : segment)
      if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f) return std::nullopt;
    relative /= std::string(segment);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  // Only the bare "/" gets a default page; a path to a subfolder fails the regular-file test
  // below.
  if (relative.empty()) relative = "index.html";
  std::error_code error;
  const auto root = std::filesystem::canonical(site, error);
  if (error) return std::nullopt;
  // Resolves symbolic links, so the comparison below sees where the file really lies; it fails if
  // the file does not exist.
  const auto file = std::filesystem::canonical(root / relative, error);
  if (error || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  // Compares whole path components, so a root /srv/site does not match /srv/site2 as a text prefix
  // would.
  const auto [inRoot, inFile] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (inRoot != root.end()) return std::nullopt;
  return file;
}

}  // namespace

Response PlainResponse(http::status status, std::string text) {
  // 11 is HTTP/1.1 in Beast's notation.
  Response response{status, 11};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.body() = std::move(text);
  response.prepare_payload();
  response.keep_alive(false);
  return response;
}

Response ServeFile(const std::string& site, const Request& request) {
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return PlainResponse(http::status::method_not_allowed, "only GET and HEAD are served here\n");
  if (site.empty())
    return PlainResponse(http::status::not_found,
                         "This server has no page to serve. Join its games with\n"
                         "  imperial-helm --join http://HOST:PORT/#TOKEN\n");
  const auto file = FileFor(site, request.target());
  if (!file) return PlainResponse(http::status::not_found, "not found\n");
  std::error_code error;
  if (std::filesystem::file_size(*file, error) > kLargestFile || error)
    return PlainResponse(http::status::not_found, "not found\n");
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  Response response{http::status::ok, request.version()};
  response.set(http::field::content_type, TypeOf(*file));
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  // HEAD sends no body, yet must announce the length GET would have. prepare_payload would count
  // the empty body, so the real size is set after it.
  response.body() = request.method() == http::verb::head ? std::string() : content.str();
  response.prepare_payload();
  if (request.method() == http::verb::head)
    response.content_length(static_cast<uint64_t>(content.str().size()));
  response.keep_alive(request.keep_alive());
  return response;
}

}  // namespace server
