#include "client/join.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "client/keep_download.hpp"
#include "client/links_screen.hpp"
#include "client/service_link.hpp"
#include "server/messages.hpp"
#include "server/tokens.hpp"
#include "terminal/printer.hpp"
#include "terminal/terminal.hpp"

namespace client {

namespace {

constexpr auto kKeyWait = platform::Millis(50);
// F2: a key the game has no use for, kept by the client (never sent): the
// host's links again.
constexpr platform::Key kLinksKey{0, 59 + 1};

struct JoinOptions {
  std::string url;
  std::optional<std::string> links;  // --links FILE
  int64_t turnLimit = 0;             // --turn-limit, in seconds
  std::string ca;                    // --ca FILE: the certificates an https server may show
};

// 30m, 2h, 1d (and 45s, which a server takes only when started for tests).
std::optional<int64_t> ReadTurnLimit(const std::string& text) {
  if (text.size() < 2) return std::nullopt;
  int64_t unit = 0;
  switch (text.back()) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = 86400;
      break;
    default:
      return std::nullopt;
  }
  int64_t count = 0;
  const char* end = text.data() + text.size() - 1;
  const auto [at, ec] = std::from_chars(text.data(), end, count);
  if (ec != std::errc() || at != end || count < 1 || count > server::kLongestTurnLimit / unit)
    return std::nullopt;
  return count * unit;
}

struct Address {
  std::string base;  // http://HOST:PORT/ or https://HOST:PORT/
  std::string host;
  std::string port;
  bool tls = false;
  std::string target = "/play";  // the game service's path, with the game's key for a proxy
  std::string token;             // empty: start a new game
};

std::string Parse(const std::vector<std::string>& args, JoinOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name != "--join" && name != "--links" && name != "--turn-limit" && name != "--ca")
      return "option '" + name.substr(0, 40) + "' does not go with --join";
    if (!value) {
      if (i + 1 == args.size()) return "option " + name + " needs a value";
      value = args[++i];
    }
    if (value->empty()) return "bad value for " + name + ": it must not be empty";
    if (name == "--turn-limit") {
      const auto limit = ReadTurnLimit(*value);
      if (!limit) return "bad value for --turn-limit (minutes or hours: 30m, 2h; at most 30d)";
      options.turnLimit = *limit;
      continue;
    }
    (name == "--join" ? options.url
     : name == "--ca" ? options.ca
                      : options.links.emplace()) = *value;
  }
  return {};
}

// A game's key as a proxy routes by it: its server's name and its number.
bool IsGameKey(std::string_view key) {
  return !key.empty() && key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  });
}

std::string ReadAddress(const std::string& url, Address& address) {
  const auto parsed = boost::urls::parse_uri(url);
  constexpr const char* kBad = "bad address for --join (http(s)://HOST:PORT/ or a seat link)";
  if (!parsed) return kBad;
  address.tls = parsed->scheme() == "https";
  if ((!address.tls && parsed->scheme() != "http") || parsed->host().empty()) return kBad;
  address.host = parsed->host();
  address.port = parsed->has_port() ? std::string(parsed->port()) : address.tls ? "443" : "80";
  address.base =
      std::string(parsed->scheme()) + "://" + std::string(parsed->encoded_host_and_port()) + "/";
  // ?game=KEY: where a proxy in front of several servers sends the game.
  if (const auto game = parsed->params().find("game"); game != parsed->params().end()) {
    const std::string key = (*game).value;
    if (!IsGameKey(key)) return "bad game in the address (?game= letters, digits and '-')";
    address.base += "?game=" + key;
    address.target += "?game=" + key;
  }
  address.token = parsed->has_fragment() ? std::string(parsed->fragment()) : "";
  if (!address.token.empty() && !server::IsTokenText(address.token))
    return "this is not a seat link: the part after # must be 32 hex digits";
  return {};
}

class Client {
 public:
  Client(platform::Platform& terminal, const Address& address, const JoinOptions& options)
      : terminal_(terminal),
        address_(address),
        options_(options),
        link_({address.host, address.port, address.tls, options.ca, address.target},
              address.token.empty() ? server::EncodeNewMessage(options.turnLimit)
                                    : "join " + address.token) {}

  // The exit status; why it ended goes to message().
  int Play() {
    for (;;) {
      while (const auto incoming = link_.Take())
        if (!Handle(*incoming)) return status_;
      if (const auto status = link_.TakeStatus()) ShowStatus(*status);
      if (terminal_.TakeInterrupt()) {
        message_ = "you left the game; it waits on the server: imperial-helm --join " + Own();
        return 0;
      }
      if (!terminal_.WaitForKey(kKeyWait)) continue;
      while (const auto key = terminal_.PollKey()) {
        if (over_) return 0;
        if (showingLinks_) {
          showingLinks_ = false;
          terminal_.Present(frame_);
          continue;
        }
        if (*key == kLinksKey && host_) {
          link_.Send("links");
          continue;
        }
        const int64_t number = next_++;
        unacknowledged_[number] = *key;
        link_.Send(server::EncodeKeyMessage(number, *key));
      }
    }
  }

  const std::string& message() const { return message_; }
  const std::vector<std::string>& links() const { return links_; }

 private:
  std::string Own() const { return address_.base + "#" + token_; }

  bool Handle(const Incoming& incoming) {
    if (incoming.binary) {
      if (const auto frame = server::DecodeFrame(incoming.data)) {
        frame_ = *frame;
        if (!showingLinks_) terminal_.Present(frame_);
      } else if (const auto download = server::DecodeDownload(incoming.data)) {
        ShowStatus(KeepDownload(*download));
      }
      return true;
    }
    const std::string& text = incoming.data;
    const auto word = [&text](const char* prefix) { return text.rfind(prefix, 0) == 0; };
    if (word("host ")) {
      host_ = true;
      token_ = text.substr(5);
      link_.SetHello("join " + token_);
      AddLink("host " + Own());
    } else if (word("link seat ")) {
      // link seat ROW TOKEN NAME
      const size_t row = 10, token = text.find(' ', row) + 1, name = text.find(' ', token) + 1;
      AddLink("seat " + text.substr(row, token - 1 - row) + " " + text.substr(name) + " " +
              address_.base + "#" + text.substr(token, name - 1 - token));
    } else if (word("link spectator ")) {
      // The last of the links: the set-up is done, or the host asked again.
      AddLink("spectator " + address_.base + "#" + text.substr(15));
      ShowLinks();
    } else if (word("welcome ")) {
      host_ = host_ || word("welcome host ");
      if (token_.empty()) token_ = address_.token;
      // welcome ROLE COUNTRY KEPT GAME: the keys after KEPT are sent again.
      long long kept = 0;
      std::sscanf(text.c_str(), "welcome %*s %*d %lld", &kept);
      Forget(kept);
      // A client started again with the same link numbers on from what was kept.
      next_ = std::max<int64_t>(next_, kept + 1);
      for (const auto& [number, key] : unacknowledged_)
        link_.Send(server::EncodeKeyMessage(number, key));
    } else if (word("ack ")) {
      Forget(std::stoll(text.substr(4)));
    } else if (word("prompt turn")) {
      if (!ourTurn_) terminal_.Beep();
      ourTurn_ = true;
    } else if (word("prompt public")) {
      ourTurn_ = false;
    } else if (word("refused ")) {
      terminal_.Beep();
    } else if (word("over")) {
      over_ = true;
      ShowStatus("The game is over. Press a key to leave.");
    } else if (word("game ") && IsGameKey(text.substr(5)) &&
               address_.base.find('?') == std::string::npos) {
      // A server behind a proxy names its game: the links and the next
      // connections carry it, so that the proxy sends them to this server.
      address_.base += "?game=" + text.substr(5);
      link_.SetTarget("/play?game=" + text.substr(5));
    } else if (word("restarting ")) {
      // The server stops for a while; the link comes back by itself.
      ShowStatus("the server is restarting; your game waits and comes back ...");
    } else if (word("closed ") || word("broken ")) {
      message_ = "the server: " + text.substr(text.find(' ') + 1);
      status_ = 1;
      return false;
    }
    return true;
  }

  void Forget(long long kept) {
    unacknowledged_.erase(unacknowledged_.begin(), unacknowledged_.upper_bound(kept));
  }

  void AddLink(const std::string& line) {
    // Links asked for again replace the ones the client had.
    if (freshLinks_ && line.rfind("host ", 0) != 0) {
      std::erase_if(links_, [](const std::string& l) { return l.rfind("host ", 0) != 0; });
      freshLinks_ = false;
    }
    links_.push_back(line);
    if (!options_.links) return;
    if (std::FILE* file = std::fopen(options_.links->c_str(), "w")) {
      for (const std::string& l : links_) std::fprintf(file, "%s\n", l.c_str());
      std::fclose(file);
    }
  }

  // The line drops or comes back: said on the bottom row over the last frame.
  void ShowStatus(const std::string& status) {
    platform::Frame shown = frame_;
    for (int c = 1; c <= platform::kColumns; ++c) {
      const size_t i = static_cast<size_t>(c - 1);
      shown.at(platform::kRows, c) = {static_cast<uint8_t>(i < status.size() ? status[i] : ' '), 0,
                                      7};
    }
    terminal_.Present(status.empty() ? frame_ : shown);
  }

  // The client's own screen over the game's, until a key is pressed.
  void ShowLinks() {
    terminal_.Present(LinksScreen(links_));
    showingLinks_ = true;
    freshLinks_ = true;
  }

  platform::Platform& terminal_;
  Address address_;
  const JoinOptions& options_;
  ServiceLink link_;
  platform::Frame frame_;
  std::string token_;
  int64_t next_ = 1;
  std::map<int64_t, platform::Key> unacknowledged_;
  std::vector<std::string> links_;
  std::string message_;
  int status_ = 0;
  bool ourTurn_ = false;
  bool host_ = false;
  bool showingLinks_ = false;
  bool freshLinks_ = true;  // the next link begins a new set
  bool over_ = false;
};

}  // namespace

bool AsksToJoin(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "--join" || arg.rfind("--join=", 0) == 0) return true;
  return false;
}

int JoinMain(const std::vector<std::string>& args) {
  JoinOptions options;
  Address address;
  std::string error = Parse(args, options);
  if (error.empty()) error = ReadAddress(options.url, address);
  if (error.empty() && options.turnLimit != 0 && !address.token.empty())
    error = "--turn-limit goes with a new game (the server's address), not with a seat link";
  if (error.empty() && !options.ca.empty() && !address.tls)
    error = "--ca is for an https:// server";
  if (!error.empty()) {
    std::fprintf(stderr, "imperial-helm: %s (try --help)\n", error.c_str());
    return 2;
  }
  if (const auto problem = platform::TerminalProblem()) {
    std::fprintf(stderr, "imperial-helm: %s\n", problem->c_str());
    return 1;
  }
  int status = 0;
  std::string message;
  std::vector<std::string> links;
  try {
    const std::unique_ptr<platform::Printer> printer = platform::MakePrinter(std::nullopt);
    const std::unique_ptr<platform::Platform> terminal = platform::MakeTerminalPlatform(*printer);
    Client game(*terminal, address, options);
    try {
      status = game.Play();
    } catch (const platform::InputClosed&) {
      status = 1;
    }
    message = game.message();
    links = game.links();
  } catch (const platform::TerminalSignal& signal) {
    status = 128 + signal.signal;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "imperial-helm: %s\n", failure.what());
    return 1;
  }
  if (!options.links)
    for (const std::string& line : links) std::fprintf(stderr, "%s\n", line.c_str());
  if (!message.empty()) std::fprintf(stderr, "imperial-helm: %s\n", message.c_str());
  return status;
}

}  // namespace client
