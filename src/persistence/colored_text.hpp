// The pieces the menu and the saved-game dialogues are printed with.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "console/prompts.hpp"

namespace persistence {

using console::kBlue;
using console::kNormalFg;

// Text in the given foreground on blue; that colour stays current.
inline void PrintInColor(console::Console& con, std::string_view text, int foreground) {
  console::SetColor(con, foreground, kBlue);
  console::PrintText(con, text);
}

}  // namespace persistence
