// Hostile clients against a running game server, each attack bounded in
// count and time, while a probe game (a host and a seat played by the
// tests' auto player) goes on: idle connections, clients that never read,
// malformed WebSocket frames, invalid UTF-8, token guessing, a flood of keys
// and a reconnect storm. Prints a figure for each and exits 1 when an attack
// was not refused or touched the probe game.
//
//   hostile_clients [--idle N] [--slow N] [--guesses N] [--storm N] [--light]
#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "server/game_client.hpp"
#include "server/messages.hpp"
#include "server/players.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

// The order of the fields matters: --light assigns them all from a plain brace list.
struct Settings {
  int idle = 10000, slow = 200, guesses = 1000, storm = 200;
  bool waitForIdleClose = true;  // the server closes idle sockets after its bound (20 s)
};

// During an attack only the attacker's thread calls Check, and the main thread calls it after the
// join, so a plain bool is enough.
bool failed = false;
void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what.c_str());
    failed = true;
  }
}

// Resident memory in KB: a line "VmRSS:   51200 kB" gives 51200, as stol skips the blanks and
// stops at the unit. Returns -1 when there is no such line, as for a process that is gone.
long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The probe game: plays on in the main thread between attack steps; the
// longest time one of its keys waited for its acknowledgement.
struct Probe {
  OnlineTable table;
  std::vector<std::optional<Clock::time_point>> pending;
  double longestWait = 0;
  // Plays whole rounds, so it may overrun length by one. A wait runs from the round that first
  // sees an unacknowledged key to the round that sees none left: from 1.00 s to 1.25 s counts as
  // 0.25 s. A wait still going on is not yet in longestWait.
  void Step(std::chrono::milliseconds length) {
    const auto until = Clock::now() + length;
    while (Clock::now() < until) {
      table.Round();
      pending.resize(table.players.size());
      for (size_t i = 0; i < table.players.size(); ++i) {
        const bool waiting = !table.players[i].unacknowledged.empty();
        if (waiting && !pending[i]) pending[i] = Clock::now();
        if (!waiting && pending[i]) {
          longestWait = std::max(longestWait, Seconds(*pending[i]));
          pending[i].reset();
        }
      }
    }
  }
  // A refusal or a lost connection counts as touched; a slow answer only shows in longestWait.
  bool Untouched() const {
    for (const Player& player : table.players)
      if (!player.refusals.empty() || player.client->closed()) return false;
    return true;
  }
};

// Runs an attack on its own thread while the probe plays; then reports.
template <typename Attack>
void During(Probe& probe, const char* name, Attack attack) {
  probe.longestWait = 0;
  std::atomic<bool> done{false};
  // Attacks block on sockets and sleep, so they need their own thread; the probe itself is used by
  // the main thread only.
  std::thread attacker([&] {
    attack();
    done = true;
  });
  while (!done) probe.Step(std::chrono::milliseconds(20));
  attacker.join();
  // Harm may show only after the attack has returned, so the probe plays a little longer before it
  // is judged.
  probe.Step(std::chrono::milliseconds(300));
  std::printf("  %-16s probe: longest key wait %.3f s, untouched %s\n", name, probe.longestWait,
              probe.Untouched() ? "yes" : "NO");
  Check(probe.Untouched(), std::string(name) + ": the probe game was touched");
}

// Opens connections that finish the handshake and then send nothing. All handlers run inside
// run_for on this one thread, so the counters need no lock. The open count is not reduced when a
// connection ends, which lets closedByServer be compared with it at the end.
void Idle(uint16_t port, pid_t pid, const Settings& settings) {
  net::io_context context;
  std::vector<std::unique_ptr<websocket::stream<beast::tcp_stream>>> sockets;
  int open = 0, closedByServer = 0;
  // Pending reads refer to these buffers, so the vector has its full size from the start and must
  // not grow. The sockets vector may grow, because handlers keep the stream's pointer, not its
  // slot.
  std::vector<beast::flat_buffer> buffers(static_cast<size_t>(settings.idle));
  const long before = RssKb(pid);
  const auto start = Clock::now();
  const net::ip::tcp::endpoint server(net::ip::make_address("127.0.0.1"), port);
  for (int i = 0; i < settings.idle; ++i) {
    auto& ws =
        sockets.emplace_back(std::make_unique<websocket::stream<beast::tcp_stream>>(context));
    auto& buffer = buffers[static_cast<size_t>(i)];
    beast::get_lowest_layer(*ws).async_connect(server, [&, w = ws.get()](beast::error_code error) {
      if (error) return;
      w->async_handshake("127.0.0.1", "/play", [&, w](beast::error_code shaken) {
        if (shaken) return;
        ++open;
        // A Beast stream handles control frames only while a read is running, so without this read
        // the server's close would go unnoticed.
        w->async_read(buffer, [&](beast::error_code, std::size_t) { ++closedByServer; });
      });
    });
    // The calls above only start connecting; the handlers need these pauses to run. With fewer
    // than 500 sockets they first run in the settling loop below.
    if (i % 500 == 499) context.run_for(std::chrono::milliseconds(50));
  }
  const auto settle = Clock::now() + std::chrono::seconds(15);
  while (open + closedByServer < settings.idle && Clock::now() < settle)
    context.run_for(std::chrono::milliseconds(50));
  const double took = Seconds(start);
  const long during = RssKb(pid);
  std::printf("  idle: %d of %d open in %.1f s; server RSS %ld -> %ld KB (%.1f KB each)\n", open,
              settings.idle, took, before, during,
              open ? static_cast<double>(during - before) / open : 0.0);
  Check(open == settings.idle, "idle connections: not all were taken");
  if (!settings.waitForIdleClose) return;
  const auto bound = Clock::now() + std::chrono::seconds(40);
  while (closedByServer < open && Clock::now() < bound)
    context.run_for(std::chrono::milliseconds(100));
  std::printf("  idle: %d closed by the server %.1f s after opening; RSS after %ld KB\n",
              closedByServer, Seconds(start), RssKb(pid));
  Check(closedByServer == open, "idle connections: not all were closed by the server");
}

// Hosts of new games that send keys and never read what comes back.
void Slow(uint16_t port, pid_t pid, const Settings& settings) {
  std::vector<std::unique_ptr<GameClient>> clients;
  const long before = RssKb(pid);
  for (int i = 0; i < settings.slow; ++i) {
    clients.push_back(std::make_unique<GameClient>(port));
    clients.back()->Send("new");
  }
  long peak = before;
  // The round is also the key number, the same for every client. The pauses spread the 25 keys
  // over at least 2.5 s. Memory is only reported here, not checked.
  for (int round = 1; round <= 25; ++round) {
    for (auto& client : clients)
      client->Send(server::EncodeKeyMessage(round, {static_cast<uint8_t>('\r'), 0}));
    peak = std::max(peak, RssKb(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf(
      "  slow readers: %d hosts of new games, 25 keys each, never reading: server RSS "
      "%ld -> peak %ld KB\n",
      settings.slow, before, peak);
}

// A raw WebSocket upgrade, then bytes no client may send; true when the server closed.
bool ClosesOn(uint16_t port, const std::string& frame) {
  net::io_context context;
  beast::tcp_stream stream(context);
  stream.expires_after(std::chrono::seconds(5));
  beast::error_code error;
  stream.connect({net::ip::make_address("127.0.0.1"), port}, error);
  // Written by hand because Beast's own client stream would build valid frames. Without a 101
  // reply the function returns false, so a refused upgrade does not pass for a closed frame.
  const std::string upgrade =
      "GET /play HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  net::write(stream, net::buffer(upgrade), error);
  std::string reply;
  net::read_until(stream, net::dynamic_buffer(reply), "\r\n\r\n", error);
  if (error || reply.rfind("HTTP/1.1 101", 0) != 0) return false;
  // An error here decides nothing, since the server may close before it has taken all the bytes;
  // the read below overwrites it.
  net::write(stream, net::buffer(frame), error);
  char sink[4096];
  for (;;) {
    stream.read_some(net::buffer(sink), error);
    if (error) return error != beast::error::timeout;
  }
}

// Builds a client frame with the fixed mask 1, 2, 3, 4: the payload "new" (6e 65 77) goes out as
// 6f 67 74. The length shares its byte with the mask bit, so it holds sizes up to 125. A size of
// 126 gives fe, which announces an extended length, and a ping may not have one.
std::string Masked(uint8_t first, const std::string& payload) {
  std::string frame(1, static_cast<char>(first));
  frame += static_cast<char>(0x80 | payload.size());
  frame += std::string("\x01\x02\x03\x04", 4);
  for (size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ (i % 4 + 1));
  return frame;
}

void Malformed(uint16_t port) {
  // Literals with zero bytes need their explicit length, or they would end at the first zero. In
  // the second frame ff announces a 64-bit length whose first byte is 40, hence 2^62. The last
  // frame announces 65535 bytes but sends 4096, so a server that waits for the whole payload would
  // not close on it.
  const std::vector<std::pair<const char*, std::string>> frames = {
      {"unmasked text", std::string("\x81\x03new", 5)},
      {"length 2^62", std::string("\x81\xff\x40\0\0\0\0\0\0\0\x01\x02\x03\x04", 14)},
      {"reserved opcode", Masked(0x83, "new")},
      {"reserved bits", Masked(0xc1, "new")},
      {"invalid UTF-8", Masked(0x81, "key 1 \xff\xfe 0")},
      {"long ping", Masked(0x89, std::string(126, 'p'))},
      {"oversized text",
       std::string("\x81\xfe\xff\xff\x01\x02\x03\x04", 8) + std::string(4096, 'k')},
  };
  int closed = 0;
  for (const auto& [name, frame] : frames) {
    const bool ok = ClosesOn(port, frame);
    closed += ok ? 1 : 0;
    Check(ok, std::string("malformed frame not closed: ") + name);
  }
  std::printf("  malformed frames: %d of %zu kinds closed at once\n", closed, frames.size());
}

void Guessing(uint16_t port, const Settings& settings) {
  std::mt19937_64 random(42);
  int wrong = 0, limited = 0;
  const auto start = Clock::now();
  for (int i = 0; i < settings.guesses; ++i) {
    char token[33];
    std::snprintf(token, sizeof token, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    GameClient guess(port);
    guess.Send(std::string("join ") + token);
    const auto refusal = guess.WaitFor("closed ", std::chrono::seconds(5)).value_or("");
    // The exact text marks a token that was tried and matched nothing, the other text a refusal by
    // the limit. No answer within 5 s becomes an empty string and counts as neither.
    wrong += refusal == "closed this link opens no seat of a game here" ? 1 : 0;
    limited += refusal.find("too many links") != std::string::npos ? 1 : 0;
  }
  std::printf("  token guessing: %d guesses in %.1f s: %d tried, %d refused by the limit\n",
              settings.guesses, Seconds(start), wrong, limited);
  // Allows ten guesses at once, one more for each full ten seconds and one to spare: after 25 s
  // that is 10 + 2 + 1 = 13.
  Check(wrong <= 10 + static_cast<int>(Seconds(start) / 10) + 1, "guesses were not limited");
}

void KeyFlood(uint16_t port) {
  GameClient host(port);
  host.Send("new");
  host.WaitFor("host ", std::chrono::seconds(5));
  const auto start = Clock::now();
  int sent = 0;
  // Keys are numbered from 1 without gaps; the loop ends early once the client sees the connection
  // closed.
  for (; sent < 10000 && !host.closed(); ++sent)
    host.Send(server::EncodeKeyMessage(sent + 1, {static_cast<uint8_t>('n'), 0}));
  const auto closed = host.WaitFor("closed ", std::chrono::seconds(5));
  int acks = 0;
  while (host.Next(std::chrono::milliseconds(200))) ++acks;
  std::printf("  key flood: %d keys sent in %.3f s; cut off with \"%s\"\n", sent, Seconds(start),
              closed.value_or("nothing").c_str());
  Check(closed && closed->find("too many keys") != std::string::npos,
        "the key flood was not cut off");
}

void Storm(uint16_t port, const Settings& settings) {
  std::vector<std::string> tokens;
  for (int i = 0; i < settings.storm; ++i) {
    // This client is destroyed at the end of each pass, so only the tokens remain when the storm
    // starts.
    GameClient host(port);
    host.Send("new");
    if (const auto line = host.WaitFor("host ", std::chrono::seconds(5)))
      tokens.push_back(line->substr(5));
  }
  const auto start = Clock::now();
  std::vector<std::unique_ptr<GameClient>> clients;
  // All joins are sent before the first reply is awaited, so that the reconnections overlap.
  for (const std::string& token : tokens) {
    clients.push_back(std::make_unique<GameClient>(port));
    clients.back()->Send("join " + token);
  }
  int welcomed = 0;
  for (auto& client : clients)
    welcomed += client->WaitFor("welcome ", std::chrono::seconds(10)) ? 1 : 0;
  std::printf("  reconnect storm: %d of %zu hosts back, all welcomed in %.2f s\n", welcomed,
              tokens.size(), Seconds(start));
  // Compared with the tokens gathered, because a host that got no line within 5 s has nothing to
  // come back with.
  Check(welcomed == static_cast<int>(tokens.size()), "not every client of the storm came back");
}

}  // namespace

int main(int argc, char** argv) {
  // Options apply from left to right and --light replaces every setting: "--light --idle 500" ends
  // with 500 idle clients, "--idle 500 --light" with 200.
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after an option and moves i past it; a missing or non-numeric value gives
    // 0.
    const auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (arg == "--idle")
      settings.idle = next();
    else if (arg == "--slow")
      settings.slow = next();
    else if (arg == "--guesses")
      settings.guesses = next();
    else if (arg == "--storm")
      settings.storm = next();
    else if (arg == "--light")
      settings = {200, 10, 30, 10, false};
    else {
      std::fprintf(
          stderr,
          "usage: hostile_clients [--idle N] [--slow N] [--guesses N] [--storm N] [--light]\n");
      return 2;
    }
  }
  // Thousands of sockets can exceed the soft limit on open files, here and in the server. The
  // limit is raised before the server starts because a child process inherits it.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);

  // Declared before the server and so destroyed after it: the data and the log must outlast the
  // process that writes them.
  persistence_testing::TemporaryDirectory folder;
  // Every attacker comes from the loopback address, standing for many
  // addresses: the limits per address would refuse most of them first.
  ServerProcess server(folder.path().string() + "/data", 11,
                       {"--connections-per-address", "10000", "--new-games-per-hour", "10000"},
                       std::chrono::seconds(30), folder.path().string() + "/server.log");
  Probe probe;
  if (!probe.table.Start(server.port(), 1, 1)) {
    std::printf("FAILED: the probe game did not start\n");
    return 1;
  }
  std::printf("server pid %d on port %u, RSS %ld KB with the probe game\n", server.pid(),
              static_cast<unsigned>(server.port()), RssKb(server.pid()));
  const uint16_t port = server.port();
  During(probe, "idle", [&] { Idle(port, server.pid(), settings); });
  During(probe, "slow readers", [&] { Slow(port, server.pid(), settings); });
  During(probe, "malformed", [&] { Malformed(port); });
  During(probe, "key flood", [&] { KeyFlood(port); });
  During(probe, "storm", [&] { Storm(port, settings); });
  // Last: the limit holds every link from this address for a while, the
  // right ones too (from the outside a guesser and a player behind the
  // same address look alike).
  During(probe, "guessing", [&] { Guessing(port, settings); });
  probe.Step(std::chrono::milliseconds(500));
  // Numbering starts at 1 and nextNumber is one ahead for each of the two players: 120 and 81 mean
  // 199 keys.
  std::printf("probe game: %lld keys played; server RSS at the end %ld KB\n",
              static_cast<long long>(probe.table.players[0].nextNumber +
                                     probe.table.players[1].nextNumber - 2),
              RssKb(server.pid()));
  Check(server.Terminate() == 0, "the server did not stop cleanly");
  std::printf(failed ? "hostile clients: FAILED\n" : "hostile clients: every attack refused\n");
  return failed ? 1 : 0;
}
