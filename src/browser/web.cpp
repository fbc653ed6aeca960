// The browser backend. The page (web/page.js) queues every key press as the
// bytes a terminal would send for it, so the terminal's own decoder turns
// them into the same keys; the game takes them when it asks. A wait for a key
// is a promise of the page that the next key press (or the time limit)
// resolves, awaited through Asyncify; a delay is emscripten_sleep.
//
// While the game runs on without waiting (a replay as fast as possible, keys
// already queued), a presented frame is drawn only when it can be seen:
// before the game sleeps, and otherwise at most about 60 times a second; and
// every few milliseconds the game hands the browser back its event loop, so
// that the page draws, takes the keys that steer the replay and never
// freezes.
#include "browser/web.hpp"

#include <emscripten.h>

#include <array>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "terminal/terminal_charset.hpp"
#include "terminal/terminal_keys.hpp"
#include "terminal/transcript.hpp"

namespace {

// The page's side of the seam. Rows and columns are 0-based here.
// The next key press: its byte count (0 for a modifier key alone), or -1 when
// none is queued.
EM_JS(int, ih_take_input, (uint8_t * buffer, int capacity), {
  const bytes = Module.page.takeInput();
  if (!bytes) return -1;
  const n = Math.min(bytes.length, capacity);
  HEAPU8.set(bytes.subarray(0, n), buffer);
  return n;
});
// Resolves to 1 when a key press is queued, 0 when the limit (in ms; below 0
// none) passed first.
EM_ASYNC_JS(int, ih_wait_input, (int limit),
            { return (await Module.page.waitInput(limit)) ? 1 : 0; });
EM_JS(void, ih_draw_row, (int row, const uint32_t* cells),
      { Module.page.drawRow(row, HEAPU32.subarray(cells >> 2, (cells >> 2) + 80)); });
EM_JS(void, ih_move_cursor, (int row, int column), { Module.page.moveCursor(row, column); });
EM_JS(void, ih_beep, (), { Module.page.beep(); });
// Lets the browser run what it has queued (input, drawing) and comes back at
// once: a message to itself rather than a timeout, which browsers hold back
// to 4 ms when timeouts follow one another.
EM_ASYNC_JS(void, ih_yield, (), {
  await new Promise(function(resolve) {
    const channel = new MessageChannel();
    channel.port1.onmessage = function() {
      resolve();
    };
    channel.port2.postMessage(0);
  });
});
EM_JS(void, ih_offer_report, (const uint8_t* bytes, int length, const char* text),
      { Module.page.offerReport(HEAPU8.slice(bytes, bytes + length), UTF8ToString(text)); });
// The page's live region: the new lines, the prompt the input is labelled
// with, what is typed in its field, and the whole screen for Read screen
// (lines separated by line feeds).
EM_JS(void, ih_speak,
      (const char* lines, const char* label, const char* typed, const char* screen, int sayPrompt),
      {
        Module.page.speak(UTF8ToString(lines), UTF8ToString(label), UTF8ToString(typed),
                          UTF8ToString(screen), sayPrompt != 0);
      });
EM_JS(void, ih_show_notice, (const char* text), { Module.page.showNotice(UTF8ToString(text)); });

}  // namespace

namespace platform {

namespace {

// The printer is always ready. A report goes to the page whole: its bytes as
// a printer gets them (CR LF line ends), for REPORT.TXT, and its text as
// Unicode, for the browser's print dialogue.
class PagePrinter final : public Printer {
 public:
  bool Ready() override { return true; }
  void WriteLine(const std::string& line) override {
    bytes_ += line;
    bytes_ += "\r\n";
    for (char c : line) AppendCp437AsUtf8(text_, static_cast<uint8_t>(c));
    text_ += '\n';
  }
  void Finish() override {
    ih_offer_report(reinterpret_cast<const uint8_t*>(bytes_.data()),
                    static_cast<int>(bytes_.size()), text_.c_str());
    bytes_.clear();
    text_.clear();
  }

 private:
  std::string bytes_;
  std::string text_;
};

// A cell as the page draws it: the Unicode character, then the colours.
uint32_t PackCell(const Cell& cell) {
  return static_cast<uint32_t>(Cp437ToUnicode(cell.ch)) << 16 |
         static_cast<uint32_t>(cell.fg) << 8 | cell.bg;
}

using Clock = std::chrono::steady_clock;

// The longest the game runs before the browser gets its event loop back: a
// twentieth of the 50 ms a task may take before the page feels stuck.
constexpr Clock::duration kSlice = std::chrono::milliseconds(8);
// Frames are drawn at most this often while the game runs on.
constexpr Clock::duration kFrameInterval = std::chrono::microseconds(16667);
constexpr int kPresentsPerLook = 16;

class WebPlatform final : public Platform {
 public:
  std::optional<Key> PollKey() override {
    TakeInput();
    return decoder_.Take();
  }
  bool WaitForKey(std::optional<Millis> limit) override;
  bool WaitForNewKey(Millis limit) override;
  void Present(const Frame& frame) override;
  void Beep() override { ih_beep(); }
  void Delay(Millis duration) override {
    DrawPending();
    emscripten_sleep(static_cast<unsigned>(duration.count() > 0 ? duration.count() : 0));
    ranSince_ = Clock::now();
  }
  bool TakeInterrupt() override {
    TakeInput();
    if (interrupts_ == 0) return false;
    --interrupts_;
    return true;
  }
  Printer& printer() override { return printer_; }
  void DescribeDrawing(int firstRow, int lastRow,
                       const std::vector<std::string>& description) override {
    transcript_.Describe(firstRow, lastRow, description);
  }
  uint32_t SecondsSinceMidnight() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  }

 private:
  void TakeInput();
  // Suspends until a key press is queued or the deadline passes.
  void Sleep(std::optional<Clock::time_point> deadline);
  void Draw(const Frame& frame);
  void Flush() override { DrawPending(); }
  void DrawPending() {
    if (pending_ != nullptr) Draw(*pending_);
  }

  KeyDecoder decoder_;
  uint64_t presses_ = 0;  // every key press taken in, Shift and the like included
  int interrupts_ = 0;
  PagePrinter printer_;
  std::optional<Frame> shown_;
  // The frame presented last, while it is not drawn yet: the game's own (or
  // the replay's), which outlives every wait and is flushed before it ends.
  const Frame* pending_ = nullptr;
  Clock::time_point drawnAt_{};
  int presentsUnread_ = 0;                     // presents since the clock was read
  Clock::time_point ranSince_ = Clock::now();  // the browser last had its event loop
  Transcript transcript_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// What a screen reader is told of the frame: the terminal's screen-reader
// transcript, in the page's live region.
void Speak(Transcript& transcript, const Frame& frame) {
  const TranscriptUpdate update = transcript.Update(frame);
  if (update.Empty()) return;
  const SpokenPrompt& prompt = transcript.Prompt();
  ih_speak(Joined(update.lines).c_str(), prompt.label.c_str(), prompt.typed.c_str(),
           Joined(transcript.WholeScreen()).c_str(), update.prompt ? 1 : 0);
}

// Every queued key press is whole: an Esc that no sequence follows is the Esc
// key at once, with no wait for more bytes as on a terminal.
void WebPlatform::TakeInput() {
  std::array<uint8_t, 16> bytes{};
  for (int n; (n = ih_take_input(bytes.data(), static_cast<int>(bytes.size()))) >= 0;) {
    ++presses_;
    for (int i = 0; i < n; ++i) decoder_.Feed(bytes[static_cast<std::size_t>(i)]);
    if (decoder_.Pending()) decoder_.Expire();
  }
  interrupts_ += decoder_.TakeInterrupts();
}

void WebPlatform::Sleep(std::optional<Clock::time_point> deadline) {
  if (!deadline) {
    DrawPending();
    ih_wait_input(-1);
    ranSince_ = Clock::now();
    return;
  }
  const auto left = std::chrono::ceil<Millis>(*deadline - Clock::now()).count();
  if (left <= 0) return;
  DrawPending();
  ih_wait_input(static_cast<int>(left));
  ranSince_ = Clock::now();
}

bool WebPlatform::WaitForKey(std::optional<Millis> limit) {
  std::optional<Clock::time_point> deadline;
  if (limit) deadline = Clock::now() + *limit;
  for (;;) {
    TakeInput();
    if (decoder_.HasKey()) return true;
    if (interrupts_ > 0) return false;
    if (deadline && Clock::now() >= *deadline) return false;
    Sleep(deadline);
  }
}

// Unlike a terminal the page sees a modifier key pressed alone, and that too
// ends the pause (without a key to read).
bool WebPlatform::WaitForNewKey(Millis limit) {
  const auto deadline = Clock::now() + limit;
  TakeInput();
  const uint64_t keysBefore = decoder_.Decoded();
  const uint64_t pressesBefore = presses_;
  const int interruptsBefore = interrupts_;
  for (;;) {
    Sleep(deadline);
    TakeInput();
    const bool newKey = decoder_.Decoded() > keysBefore && decoder_.HasKey();
    if (newKey || presses_ > pressesBefore) return newKey;
    if (interrupts_ > interruptsBefore) return false;
    if (Clock::now() >= deadline) return false;
  }
}

void WebPlatform::Present(const Frame& frame) {
  pending_ = &frame;
  // The clock is a call out to the page: a game running on presents
  // thousands of frames a second, so it is read at every so many of them.
  if (++presentsUnread_ < kPresentsPerLook) return;
  presentsUnread_ = 0;
  const Clock::time_point now = Clock::now();
  if (now - drawnAt_ >= kFrameInterval) DrawPending();
  if (now - ranSince_ < kSlice) return;
  // The frame is not drawn for the yield: the browser shows what was drawn
  // at its next animation frame, and a game running on draws at most once
  // a frame interval however often it yields.
  ih_yield();
  ranSince_ = Clock::now();
}

void WebPlatform::Draw(const Frame& frame) {
  std::array<uint32_t, kColumns> packed{};
  for (int row = 0; row < kRows; ++row) {
    const auto& cells = frame.cells[static_cast<std::size_t>(row)];
    if (shown_ && cells == shown_->cells[static_cast<std::size_t>(row)]) continue;
    for (int column = 0; column < kColumns; ++column)
      packed[static_cast<std::size_t>(column)] = PackCell(cells[static_cast<std::size_t>(column)]);
    ih_draw_row(row, packed.data());
  }
  shown_ = frame;
  ih_move_cursor(frame.cursorRow - 1, frame.cursorColumn - 1);
  pending_ = nullptr;
  drawnAt_ = Clock::now();
  Speak(transcript_, frame);
}

}  // namespace

std::unique_ptr<Platform> MakeWebPlatform() {
  return std::make_unique<WebPlatform>();
}

void ShowPageNotice(std::string_view text) {
  ih_show_notice(std::string(text).c_str());
}

}  // namespace platform
