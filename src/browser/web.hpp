// The browser backend (the web edition, WebAssembly): keys come from the
// page's keyboard and keypad, frames are drawn as the page's 80 x 25 cells,
// the printer hands each report to the page. Waits and delays suspend the
// game (Asyncify) until the page wakes it, so a waiting game uses no processor.
#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// The backend over the page that loaded the program. The page must have
// given the module its `page` object (web/page.js) before main runs.
std::unique_ptr<Platform> MakeWebPlatform();

// A line for the page's bar, outside the game's screen: a bad address
// option, or the end of the game.
void ShowPageNotice(std::string_view text);

}  // namespace platform
