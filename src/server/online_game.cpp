#include "server/online_game.hpp"

#include <cstdio>

#include "app/run.hpp"
#include "app/session.hpp"
#include "model/state.hpp"
#include "server/tokens.hpp"

namespace server {

namespace {

// A stored row (the header's lines, or one line) and the row the rebuild
// writes in its place: the same but for their checks, which chain, and for
// the folder of the saved-game option.
bool SameButForTheSaveFolder(std::string_view stored, std::string_view line) {
  const auto body = [](std::string_view text) {
    const size_t check = text.rfind(" #");
    return check == std::string_view::npos ? text : text.substr(0, check);
  };
  const auto file = [](std::string_view text) { return text.substr(text.rfind('/') + 1); };
  constexpr std::string_view kSave = "option save ";
  while (!stored.empty() || !line.empty()) {
    const size_t a = stored.find('\n'), b = line.find('\n');
    const std::string_view x = body(stored.substr(0, a)), y = body(line.substr(0, b));
    if (x != y && !(x.starts_with(kSave) && y.starts_with(kSave) && file(x) == file(y)))
      return false;
    stored = a == std::string_view::npos ? std::string_view() : stored.substr(a + 1);
    line = b == std::string_view::npos ? std::string_view() : line.substr(b + 1);
  }
  return true;
}

}  // namespace

// Follows the game through the observer seam: what the platform needs to
// know of who may see and press what, and the seats made once the set-up
// has named the countries.
class OnlineGame::Seats : public game::YearObserver {
 public:
  explicit Seats(OnlineGame& owner) : owner_(owner) {}

  void GameBegun(const game::Game& game) override {
    std::map<int, std::string> names;
    for (int row = 1; row <= game::CountryCountOf(game); ++row)
      if (!game::IsComputer(game, row)) names[row] = game::NameOf(game, row);
    owner_.platform_.SetMoment(Moment{.phase = Phase::kPublic});
    const std::lock_guard lock(owner_.namesMutex_);
    owner_.names_ = names;
    // A game rebuilt out of sight does not know the host's token until the
    // host comes back; its seats are made (if a stop came before they
    // were) when the host joins.
    if (!owner_.hostToken_.empty()) owner_.MakeSeats();
  }

  void TurnOpened(const game::Game& game) override {
    const int row = game.state.CurrentCountry;
    owner_.platform_.SetMoment({Phase::kTurn, row, game::IsComputer(game, row),
                                game::NameOf(game, row), game.state.TurnPosition,
                                game::CountryCountOf(game), game.state.Year});
  }
  void TurnClosed(const game::Game&) override {
    owner_.platform_.SetMoment(Moment{.phase = Phase::kPublic});
  }

  void YearClosed(const game::Game& game, const game::YearEvents&) override {
    owner_.platform_.SetMoment(Moment{.phase = Phase::kMenu});
    owner_.platform_.SendToAll("year " + std::to_string(game.state.Year));
  }
  void GameEnded(game::Game&, const game::YearEvents&) override {
    owner_.platform_.SetMoment(Moment{.phase = Phase::kOver});
  }

 private:
  OnlineGame& owner_;
};

OnlineGame::OnlineGame(GameStore& store, Lease lease, GameSettings settings, std::string hostToken)
    : store_(store),
      lease_(lease),
      id_(lease.game),
      settings_(std::move(settings)),
      platform_([this](const std::string& hash) { return store_.LastKeyNumber(id_, hash); }),
      seats_(std::make_unique<Seats>(*this)),
      hostToken_(std::move(hostToken)) {}

OnlineGame::~OnlineGame() {
  platform_.Stop();
  if (thread_.joinable()) thread_.join();
}

void OnlineGame::Start() {
  thread_ = std::thread([this] { Run(); });
}

std::vector<std::string> OnlineGame::Links() const {
  std::vector<std::string> links;
  for (const auto& [row, name] : names_)
    links.push_back("link seat " + std::to_string(row) + " " +
                    SeatToken(hostToken_, "seat " + std::to_string(row)) + " " + name);
  links.push_back("link spectator " + SeatToken(hostToken_, "spectator"));
  return links;
}

void OnlineGame::MakeSeats() {
  bool made = false;
  const auto make = [&](const std::string& seatName, const Seat& seat) {
    const std::string hash = HashToken(SeatToken(hostToken_, seatName));
    if (store_.FindSeat(hash)) return;
    store_.AddSeat(hash, seat);
    made = true;
  };
  for (const auto& [row, name] : names_)
    make("seat " + std::to_string(row), {id_, Role::kSeat, row});
  make("spectator", {id_, Role::kSpectator, 0});
  if (made)
    for (const std::string& link : Links()) platform_.SendToHosts(link);
}

void OnlineGame::SendLinks(Viewer& viewer, const Seat& seat) {
  const std::lock_guard lock(namesMutex_);
  if (seat.role != Role::kHost)
    viewer.SendText("refused 0 only the host may ask for the links");
  else if (names_.empty())
    viewer.SendText("refused 0 the links are made when the set-up is done");
  else
    for (const std::string& link : Links()) viewer.SendText(link);
}

void OnlineGame::Join(const std::shared_ptr<Viewer>& viewer, const Seat& seat,
                      const std::string& hash, const std::string& token) {
  Seated seated{seat, hash, {}};
  {
    const std::lock_guard lock(namesMutex_);
    if (seat.role == Role::kHost && hostToken_.empty()) {
      hostToken_ = token;
      if (!names_.empty()) pendingSeats_ = true;
    }
    if (const auto name = names_.find(seat.country);
        seat.role == Role::kSeat && name != names_.end())
      seated.name = name->second;
  }
  static constexpr const char* kRoles[] = {"host", "seat", "spectator"};
  viewer->SendText("welcome " + std::string(kRoles[static_cast<int>(seat.role)]) + " " +
                   std::to_string(seat.country) + " " +
                   std::to_string(store_.LastKeyNumber(id_, hash)) + " " + std::to_string(id_));
  if (state_ == State::kOver) viewer->SendText("over");
  platform_.Attach(viewer, seated);
  const std::lock_guard lock(namesMutex_);
  if (pendingSeats_) MakeSeats();
  pendingSeats_ = false;
}

bool OnlineGame::StoreLine(std::string_view line) {
  const int64_t index = nextLine_++;
  std::optional<Typed>& handed = platform_.handed();
  if (static_cast<size_t>(index) < stored_.size()) {
    const std::string& stored = stored_[static_cast<size_t>(index)];
    if (stored == line) return true;
    // A server with another data folder names the saved game elsewhere, and
    // the line checks chain from there on: the same game, whose rows are
    // written again with this server's lines. Anything else is a game played
    // otherwise (by a build whose numbers differ), and a stored row of that
    // is never written over: it stays for a build that can rebuild it.
    if (!SameButForTheSaveFolder(stored, line))
      throw StoreError("it was stored by version " + storedVersion_ +
                       " and plays otherwise in version " IH_VERSION
                       "; its stored keys are kept as they were (line " +
                       std::to_string(index + 1) + " differs)");
  }
  StoredLine row{std::string(line), {}, 0};
  if (handed) {
    row.seatHash = handed->seated.hash;
    row.keyNumber = handed->number;
  }
  store_.PutLine(lease_, index, row);
  if (handed) {
    platform_.KeyStored(*handed);
    handed.reset();
  }
  return true;
}

void OnlineGame::Fail(const std::string& why) {
  state_ = State::kBroken;
  std::fprintf(stderr, "imperial-helm: game %lld stopped: %s\n", static_cast<long long>(id_),
               why.c_str());
  platform_.SendToAll("broken this game has stopped on the server: " + why);
  platform_.Stop();
}

void OnlineGame::Run() {
  app::Options options;
  options.save = settings_.dataDir + "/game-" + std::to_string(id_) + ".dat";
  options.seed = settings_.seed;
  platform_.WatchSavedGame(*options.save);
  options.speed = 0;
  app::Session session;
  platform_.SetTurnLimit(std::chrono::seconds(store_.TurnLimit(id_)));
  try {
    stored_ = store_.Lines(id_);
    if (!stored_.empty()) {
      std::string text;
      for (const std::string& line : stored_) text += line;
      platform::RecordingRead read = platform::ReadRecording(text);
      if (!read.recording) return Fail("its stored recording is refused: " + read.error);
      storedVersion_ = read.recording->header.program;
      session.replay = std::move(*read.recording);
      session.replayPath = "game " + std::to_string(id_);
      session.replaySilently = true;
      platform_.LiveAtFirstPrompt();
    }
    session.recordLines = [this](std::string_view line, bool) { return StoreLine(line); };
    session.observers = {seats_.get()};
    const int status = app::RunGame(platform_, options, session);
    if (status == app::kReplayDiffers || !session.message.empty()) return Fail(session.message);
    store_.MarkFinished(id_);
    state_ = State::kOver;
    platform_.SendToAll("over");
  } catch (const platform::InputClosed&) {
    // The server is stopping; the game stays stored as it is.
  } catch (const LeaseLost& lost) {
    // The key that found the lease gone was not stored, so it was never
    // acknowledged; its sender sends it again to the game's new server.
    state_ = State::kMoved;
    std::fprintf(stderr, "imperial-helm: game %lld moved: %s\n", static_cast<long long>(id_),
                 lost.what());
    platform_.SendToAll("broken this game moved to another server; open its link again");
    platform_.Stop();
  } catch (const StoreError& error) {
    Fail(error.what());
  }
}

}  // namespace server
