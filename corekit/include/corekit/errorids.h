// The error ids of the system, named. One numbering runs across the libraries and doubles as the
// message numbers of the message sheets, so the numbers never change; 5 means "no error".
#pragma once

namespace corekit {

inline constexpr int kNoError = 5;

// Property records and tag files.
inline constexpr int kErrRoomLoad = 5000;
inline constexpr int kErrRoomSave = 5001;
inline constexpr int kErrItemLoad = 5002;
inline constexpr int kErrItemSave = 5003;
inline constexpr int kErrTagReading = 5006;        // reading started, and nothing later went wrong
inline constexpr int kErrTagNoLengthEnd = 5011;    // a segment's length has no closing "]" on its line
inline constexpr int kErrTagBadLength = 5012;      // a segment's length is 266 or more, or negative
inline constexpr int kErrTagNoLength = 5013;       // no "[" after the tag
inline constexpr int kErrTagUnknown = 5014;        // the tag is unknown for this kind of block
inline constexpr int kErrWorldLoad = 5053;
inline constexpr int kErrWorldSave = 5054;

// The settings store.
inline constexpr int kErrSettingsKeyWrite = 8007;    // the key cannot be created
inline constexpr int kErrSettingsValueWrite = 8008;  // the value cannot be written
inline constexpr int kErrSettingsValue = 8009;       // the value is missing or too long
inline constexpr int kErrSettingsNotText = 8010;     // the value is not text
inline constexpr int kErrSettingsKeyRead = 8011;     // the key cannot be read

// Statement files.
inline constexpr int kErrRowWithoutWord = 6002;    // ON, IN or AT without its word: the row is left out
inline constexpr int kErrUnknownWord = 6003;       // neither a row nor an action keyword: reading fails
inline constexpr int kErrMissingArgument = 6005;   // an action without its argument: it is left out
inline constexpr int kErrUnknownMotion = 6007;     // MOVE with a word that is not a motion: reading fails

// The render-driver loader.
inline constexpr int kErrDriverLoad = 7000;        // the driver's file did not load
inline constexpr int kErrDriverOrdinal = 7001;     // the driver lacks an operation

}  // namespace corekit
