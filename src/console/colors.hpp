// The colours the game uses, from the IBM PC text palette. A foreground of
// 16 or more is the same colour (foreground - 16) blinking.
#pragma once

namespace console {

inline constexpr int kBlue = 1;  // the background of every screen
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kBrown = 6;
inline constexpr int kLightGray = 7;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kNormalFg = 15;  // bright white, the normal text
inline constexpr int kBlinkingRed = 20;
inline constexpr int kBlinkingLightGreen = 26;
inline constexpr int kBlinkingLightRed = 28;
inline constexpr int kBlinkingYellow = 30;
inline constexpr int kBlinkingWhite = 31;

}  // namespace console
