/*
 * Every destination gets the same kind of printer: one that is never ready and drops the lines
 * sent to it.
 */
#include "platform/printer.hpp"

namespace platform {

namespace {
class NoPrinter : public Printer {
 public:
  bool Ready() override { return false; }
  void WriteLine(const std::string&) override {}
  void Finish() override {}
};
}  // namespace

std::unique_ptr<Printer> MakePrinter(const std::optional<std::string>&) {
  return std::make_unique<NoPrinter>();
}

}  // namespace platform
