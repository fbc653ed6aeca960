// The pieces the menu and the saved-game dialogues are printed with.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "console/prompts.hpp"

namespace console {

// Text in the given foreground on blue; that colour stays current.
inline void PrintInColor(Console& con, std::string_view text, int foreground) {
  SetColor(con, foreground, kBlue);
  PrintText(con, text);
}

}  // namespace console
