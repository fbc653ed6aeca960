/*
 * Turns the --serve command line into a running game server and an exit status: 2 for bad
 * arguments, 1 for a failed start or run, 0 after an orderly stop. Parse fills one ServeOptions,
 * from which ServeMain sets up the store, the lobby and the web server, in that order, since each
 * works on the one before. With SQLite the data folder must exist and be locked before the store
 * in it is opened.
 */
#include "server/serve.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "server/lobby.hpp"
#include "server/metrics.hpp"
#include "server/service_log.hpp"
#include "server/web_server.hpp"

namespace server {

namespace {

// What Parse gathers. A default stands where its option is absent, and an option given twice keeps
// its last value.
struct ServeOptions {
  WebSettings web;
  std::string data = "imperial-helm-data";
  std::string database;  // a postgresql:// URI; empty: SQLite in the data folder
  std::optional<uint32_t> seed;
  std::chrono::seconds shortestTurnLimit{60};
  LobbySettings lobby;
};

// from_chars skips no blanks and reports overflow, and the end test refuses leftovers: "80x" stops
// at the x and fails. A number outside low and high has already been written to value when false
// comes back, so a caller must not use value after a refusal.
template <typename Number>
bool ReadNumber(const std::string& text, Number low, Number high, Number& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= low &&
         value <= high;
}

// --name=VALUE or --name VALUE, as the game's own options.
std::string Parse(const std::vector<std::string>& args, ServeOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only the first '=' splits, so a value may hold more of them: --site=a=b gives the name
    // --site and the value a=b.
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "--serve") {
      // Even the empty value of "--serve=" is refused here, as value is then set.
      if (value) return "option --serve takes no value";
      continue;
    }
    // Names are checked before a value is fetched, so an unknown last option is called unknown and
    // not short of a value. A name added here needs its own branch below, or its value ends up as
    // the site.
    if (name != "--port" && name != "--bind" && name != "--data" && name != "--site" &&
        name != "--seed" && name != "--shortest-turn-limit" &&
        name != "--connections-per-address" && name != "--new-games-per-hour" &&
        name != "--database" && name != "--lease-ms" && name != "--idle" && name != "--tls-cert" &&
        name != "--tls-key" && name != "--route")
      return "option '" + name.substr(0, 40) + "' does not go with --serve";
    if (!value) {
      if (i + 1 == args.size()) return "option " + name + " needs a value";
      // The next argument is taken whatever it looks like: "--port --seed" hands "--seed" to the
      // port, where it fails as a number.
      value = args[++i];
    }
    if (name == "--port") {
      if (!ReadNumber<uint16_t>(*value, 0, 65535, options.web.port))
        return "bad value for --port (a port number from 0 to 65535; 0: any free port)";
    } else if (name == "--seed") {
      uint32_t seed = 0;
      if (!ReadNumber<uint32_t>(*value, 0, 4294967295u, seed))
        return "bad value for --seed (a whole number from 0 to 4294967295)";
      options.seed = seed;
    } else if (name == "--connections-per-address") {
      if (!ReadNumber<int>(*value, 1, 10000, options.web.perAddress.connections))
        return "bad value for --connections-per-address (from 1 to 10000)";
    } else if (name == "--new-games-per-hour") {
      if (!ReadNumber<int>(*value, 1, 10000, options.web.perAddress.newGamesPerHour))
        return "bad value for --new-games-per-hour (from 1 to 10000)";
    } else if (name == "--shortest-turn-limit") {
      // For tests, which cannot wait a minute for a limit to run out.
      int64_t seconds = 0;
      if (!ReadNumber<int64_t>(*value, 1, 3600, seconds))
        return "bad value for --shortest-turn-limit (seconds, from 1 to 3600)";
      options.shortestTurnLimit = std::chrono::seconds(seconds);
    } else if (name == "--lease-ms") {
      int64_t ms = 0;
      if (!ReadNumber<int64_t>(*value, 100, 3600000, ms))
        return "bad value for --lease-ms (milliseconds from 100 to 3600000)";
      options.lobby.lease = std::chrono::milliseconds(ms);
    } else if (name == "--idle") {
      int64_t seconds = 0;
      if (!ReadNumber<int64_t>(*value, 1, 604800, seconds))
        return "bad value for --idle (seconds from 1 to 604800)";
      options.lobby.idle = std::chrono::seconds(seconds);
    } else if (value->empty()) {
      // The numeric options refuse an empty text in ReadNumber; the branches after this one take
      // text and count on its not being empty.
      return "bad value for " + name + ": it must not be empty";
    } else if (name == "--bind") {
      boost::system::error_code error;
      // The parsed address is thrown away: this only tests the text, so a host name is refused at
      // the command line.
      boost::asio::ip::make_address(*value, error);
      if (error) return "bad address '" + value->substr(0, 40) + "' for --bind (an IP address)";
      options.web.bind = *value;
    } else if (name == "--data") {
      options.data = *value;
    } else if (name == "--database") {
      // The URI may hold a password: it is never repeated in a message.
      if (!IsPostgresUri(*value)) return "bad value for --database (a postgresql:// address)";
      options.database = *value;
    } else if (name == "--route") {
      // The cast matters because isalnum is undefined for a negative char, which a byte above 0x7f
      // can be.
      if (value->size() > 32 || !std::all_of(value->begin(), value->end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
          }))
        return "bad value for --route (this server's name behind a proxy: up to 32 letters and "
               "digits)";
      options.web.route = *value;
    } else if (name == "--tls-cert") {
      options.web.tlsCertificate = *value;
    } else if (name == "--tls-key") {
      options.web.tlsKey = *value;
    } else {
      // Only --site can get here, as the list of names above turned the others away.
      options.web.site = *value;
    }
  }
  // Checked after the loop because the two options may come in either order. Both empty is fine
  // and means no TLS.
  if (options.web.tlsCertificate.empty() != options.web.tlsKey.empty())
    return "--tls-cert and --tls-key go together (the certificate and its private key)";
  // An empty text is success; ServeMain takes anything else as the message to print.
  return {};
}

// One server to an SQLite store: the lock is the folder's for as long as the
// process lives (the system drops it when the process dies, however it dies),
// so that the server can take its games' leases back at once after a crash.
constexpr const char* kLocalOwner = "this data folder's server";

bool LockDataFolder(const std::string& folder) {
  // The descriptor is left open when the lock is won, since closing it would drop the lock.
  // LOCK_NB makes a second server fail at once instead of waiting.
  const int file = open((folder + "/server.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0;
}

// Every connection holds a descriptor: the soft limit (often 1024) would
// refuse players long before the machine runs short, so take the hard one.
void RaiseOpenFileLimit() {
  rlimit limit{};
  // A process may raise its soft limit up to the hard one without privileges. Failure is not
  // reported: the server then runs with the limit it has.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Text that does not parse as an IP address counts as not loopback, so ServeMain would rather warn
// than stay silent.
bool IsLoopback(const std::string& address) {
  boost::system::error_code error;
  const auto ip = boost::asio::ip::make_address(address, error);
  return !error && ip.is_loopback();
}

}  // namespace

bool AsksToServe(const std::vector<std::string>& args) {
  // "--serve=" with a value also counts as asking, so that Parse gets to explain the mistake.
  for (const std::string& arg : args)
    if (arg == "--serve" || arg.rfind("--serve=", 0) == 0) return true;
  return false;
}

int ServeMain(const std::vector<std::string>& args) {
  ServeOptions options;
  if (const std::string error = Parse(args, options); !error.empty()) {
    std::fprintf(stderr, "imperial-helm: %s (try --help)\n", error.c_str());
    return 2;
  }
  // Makes only the last folder of the path; its parents must exist. A folder already there is
  // welcome. It is needed with PostgreSQL too, as the lobby's game settings name it.
  if (mkdir(options.data.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "imperial-helm: cannot make the data folder '%s': %s\n",
                 options.data.c_str(), std::strerror(errno));
    return 1;
  }
  RaiseOpenFileLimit();
  try {
    // SQLite servers share the owner name kLocalOwner, and the store gives an owner its own leases
    // back even while they run. Without this lock two servers on one folder could take each
    // other's games.
    if (options.database.empty() && !LockDataFolder(options.data)) {
      std::fprintf(stderr, "imperial-helm: another server uses the data folder '%s'\n",
                   options.data.c_str());
      return 1;
    }
    // Declared before the store, the lobby and the web server that use it, so it is destroyed
    // after them.
    Metrics metrics;
    const std::unique_ptr<GameStore> store = MeterStore(
        options.database.empty() ? OpenSqliteStore(options.data + "/games.sqlite", kLocalOwner)
                                 : OpenPostgresStore(options.database),
        metrics);
    options.lobby.game = {options.data, options.seed, options.shortestTurnLimit};
    Lobby lobby(*store, options.lobby);
    metrics.games = [&lobby, &store] {
      return GameCounts{static_cast<int64_t>(lobby.Resident()),
                        static_cast<int64_t>(store->OpenGames().size())};
    };
    // Stored games are rebuilt before the web server is made, so players who come back find them
    // there.
    const int rebuilt = lobby.RebuildAll();
    metrics.rebuilds += static_cast<uint64_t>(rebuilt);
    // Every key is in the store before it acts, so a stopping server has
    // nothing to hand over but its connections: they are told it restarts,
    // and then the lobby, as it ends, gives the games' leases up.
    WebServer web(lobby, metrics, options.web);
    // Only a warning: the server still starts, for instance behind a proxy that adds TLS.
    if (!web.tls() && !IsLoopback(options.web.bind))
      std::fprintf(stderr,
                   "imperial-helm: warning: %s is not a loopback address and this server has no "
                   "TLS: seat links and keys cross the network unencrypted\n",
                   options.web.bind.c_str());
    const char* scheme = web.tls() ? "https" : "http";
    // The database URI is left out of the line, as it may hold a password.
    const std::string kept =
        options.database.empty() ? "data in " + options.data : std::string("games in PostgreSQL");
    // The port is asked of the web server, not of the options: with --port 0 the system picks it.
    std::printf("imperial-helm: serving on %s://%s:%u/ (%d stored games playing on; %s)\n", scheme,
                options.web.bind.c_str(), static_cast<unsigned>(web.port()), rebuilt, kept.c_str());
    // Output to a pipe or file is buffered, so without the flush a program waiting for this line
    // would not see it while Run goes on.
    std::fflush(stdout);
    LogEvent("serving", {{"scheme", scheme},
                         {"bind", options.web.bind},
                         {"port", std::to_string(web.port())},
                         {"games_rebuilt", std::to_string(rebuilt)}});
    web.Run();
    lobby.StopAll();
    LogEvent("stopped");
    // The callback holds references to the lobby and the store, which end before metrics does, so
    // it is dropped while both still live.
    metrics.games = nullptr;
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "imperial-helm: %s\n", error.what());
    return 1;
  }
}

}  // namespace server
