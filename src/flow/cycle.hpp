// Start-up, the year cycle and the end of a country's turn.
#pragma once

#include "model/state.hpp"

namespace game {

// Title screen and new-game dialogue (or the hand-over to the saved-game
// loader); returns with a game ready for the year cycle.
void RunStartup(Game& game);
// The handler of the Ctrl+Alt+Del trap: the scrolling message on row 20.
void RebootTrapMessage(console::Console& con);

// The yearly loop; returns only by ProgramEnd or ProgramRestart.
void RunYearCycle(Game& game);
// One year: its opening, the turns and its close (which tells the observers).
void PlayYear(Game& game);
// The pieces of one year, in the order the cycle runs them.
void OpenYear(Game& game);
// The year's world food price, from the countries' offers, the weather and its draws.
int16_t ComputeWorldFoodPrice(Game& game);
void PlayTurns(Game& game);
// The rest of a game from the middle of the current country's turn, its
// decisions made: the end of the turn, the rest of the year and up to
// `years` more, or less when the game ends first. The planner's play-outs
// run it on a headless copy of the game.
void PlayOutFromTurn(Game& game, int years);
void CloseYear(Game& game);
void ShuffleTurnOrder(Game& game);

// The update that ends every country's turn.
void EndCountryTurn(Game& game);

// The end-of-year menu (Enter, Save, Print, End) and the confirmation of the end.
void EndOfYearMenu(Game& game);
void ConfirmEndOfGame(Game& game);  // ends the program on Yes

}  // namespace game
