// Must compile: the economy sees its own headers and those of the layers
// below it. Without this the failing probe beside it would prove nothing.
#include "console/prompts.hpp"
#include "economy/economy.hpp"
#include "market/market.hpp"
#include "military/military.hpp"
#include "model/state.hpp"
#include "platform/platform.hpp"
