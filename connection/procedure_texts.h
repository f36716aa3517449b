// The lines of the language's texts.txt that the connection procedure
// shows in the status page's columns (their wording is the language's).
#pragma once

namespace voltrane {

inline constexpr int kTextConnected = 1;
inline constexpr int kTextNotConnected = 2;
inline constexpr int kTextUnknown = 4;
inline constexpr int kTextSearching = 9;
inline constexpr int kTextBootloader = 10;
inline constexpr int kTextProgramFailed = 13;
inline constexpr int kTextNotChecked = 17;

}  // namespace voltrane
