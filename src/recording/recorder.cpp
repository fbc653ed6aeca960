#include "recording/recorder.hpp"

#include <limits>

namespace platform {

namespace {

// Counts past the largest a record holds stay at it; no game looks that often.
void CountUp(uint32_t& count) {
  if (count < std::numeric_limits<uint32_t>::max()) ++count;
}

Record OfKind(RecordKind kind) {
  Record record;
  record.kind = kind;
  return record;
}

}  // namespace

RecordingPlatform::RecordingPlatform(Platform& inner, const RecordingHeader& header, LineSink sink,
                                     Clock clock)
    : inner_(inner), sink_(std::move(sink)), clock_(std::move(clock)), lastInput_(clock_()) {
  failed_ = !sink_(lines_.Header(header), true);
}

void RecordingPlatform::Write(const Record& record, bool durable) {
  // A line written after a lost one would be a gap in the chain, and the
  // whole recording would be refused; it ends at the last line written.
  if (failed_) return;
  if (!sink_(lines_.Line(record), durable)) failed_ = true;
}

void RecordingPlatform::WriteInput(Record record) {
  const Millis now = clock_();
  record.gap = now > lastInput_ ? now - lastInput_ : Millis(0);
  lastInput_ = now;
  emptyPolls_ = emptyChecks_ = 0;
  Write(record);
}

std::optional<Key> RecordingPlatform::PollKey() {
  const std::optional<Key> key = inner_.PollKey();
  if (!key) {
    CountUp(emptyPolls_);
    return key;
  }
  Record record = OfKind(RecordKind::kKey);
  record.looked = emptyPolls_;
  record.key = *key;
  WriteInput(record);
  return key;
}

bool RecordingPlatform::TakeInterrupt() {
  if (!inner_.TakeInterrupt()) {
    CountUp(emptyChecks_);
    return false;
  }
  Record record = OfKind(RecordKind::kInterrupt);
  record.looked = emptyChecks_;
  WriteInput(record);
  return true;
}

uint32_t RecordingPlatform::SecondsSinceMidnight() {
  const uint32_t seconds = inner_.SecondsSinceMidnight();
  Record record = OfKind(RecordKind::kClock);
  record.seconds = seconds;
  Write(record);
  return seconds;
}

bool RecordingPlatform::RecordingPrinter::Ready() {
  const bool ready = owner_.inner_.printer().Ready();
  Record record = OfKind(RecordKind::kPrinter);
  record.ready = ready;
  owner_.Write(record);
  return ready;
}

void RecordingPlatform::Check(RecordKind kind, const CheckPoint& point) {
  Record record = OfKind(kind);
  record.point = point;
  Write(record, true);
}

}  // namespace platform
