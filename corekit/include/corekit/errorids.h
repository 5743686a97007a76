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

// The core library: shell commands (the message of each says what went wrong).
inline constexpr int kErrShellFailed = 80;               // the program or document could not be started
inline constexpr int kErrShellAccessDenied = 100;
inline constexpr int kErrShellAssociationIncomplete = 101;  // the kind's application cannot be started
inline constexpr int kErrShellNotFound = 106;
inline constexpr int kErrShellNoAssociation = 107;       // no application opens this kind of document
inline constexpr int kErrShellOutOfMemory = 108;
inline constexpr int kErrShellPathNotFound = 109;        // the folder of the program or document is missing

// The core library: results of the renderer and of system calls, as message ids.
inline constexpr int kErrSystemCall = 15;                // a system call failed
inline constexpr int kErrRendererNone = 800;             // the renderer reported no error
inline constexpr int kErrRendererFirst = 801;            // the first of its known failures (801 to 929)
inline constexpr int kErrRendererUnknown = 930;          // a failure the renderer's table does not know

// The image library: icon files (".ico").
inline constexpr int kErrIconFileOpen = 153;             // the icon file cannot be opened
inline constexpr int kErrIconFileHeader = 155;           // short header, or not reserved 0 and type 1
inline constexpr int kErrIconDirectoryShort = 159;       // the directory is shorter than its count
inline constexpr int kErrIconImageMemory = 160;          // no memory for an image
inline constexpr int kErrIconImageSeek = 161;            // the image starts beyond the file
inline constexpr int kErrIconImageRead = 162;            // the image cannot be read
inline constexpr int kErrIconImageShort = 163;           // the image is shorter than its size
inline constexpr int kErrIconImageValues = 164;          // the image's values cannot be derived
inline constexpr int kErrIconPaletteMemory = 167;        // no memory for the palette
inline constexpr int kErrIconCompressed = 5015;          // the image is compressed
inline constexpr int kErrIconDepth = 5027;               // a depth that cannot be made into pixels
inline constexpr int kErrPixelMemory1Bit = 5028;         // no memory for the pixels of a 1-bit image
inline constexpr int kErrPixelMemory4Bit = 5029;         // ... of a 2- or 4-bit image
inline constexpr int kErrPixelMemory8Bit = 5030;         // ... of an 8-bit (or direct-colour) image

// The image library: icons of 32-bit programs.
inline constexpr int kErrProgramLoad = 165;              // not loadable as data (the 16-bit path follows)
inline constexpr int kErrGroupImageValues = 405;         // bad group directory, or a group image's values
inline constexpr int kErrGroupNoMatch = 5016;            // no group matches the icon index text
inline constexpr int kErrGroupNotFound = 5017;
inline constexpr int kErrGroupNotLoaded = 5018;
inline constexpr int kErrGroupImageNotFound = 5020;
inline constexpr int kErrGroupImageNotLoaded = 5021;
inline constexpr int kErrGroupImageMemory = 5022;        // no memory for a group image

// The image library: icons of 16-bit programs.
inline constexpr int kErrProgramOpen = 5031;             // the program file cannot be opened
inline constexpr int kErrNoOldHeader = 5032;             // no old executable header or new-header offset
inline constexpr int kErrNewHeaderRead = 5033;           // the new header cannot be read
inline constexpr int kErrNewHeaderNotNe = 5034;          // the new header is not "NE"
inline constexpr int kErrNoResourceTable = 5035;
inline constexpr int kErrOldImageSeek = 5036;            // seeking to an icon image fails
inline constexpr int kErrOldImageMemory = 5037;          // no memory for an icon image
inline constexpr int kErrOldImageShort = 5039;           // an icon image is shorter than its size
inline constexpr int kErrNoImageMatches = 5040;          // no icon image matches
inline constexpr int kErrBitmapMake = 5042;              // the icon's bitmap cannot be made

// The image library: enumerating the icons of programs.
inline constexpr int kErrNoIconSource = 5046;            // no instance, or the file is no icon source
inline constexpr int kErrEnumerationOpen = 5048;         // a 32-bit enumeration is already open
inline constexpr int kErrEmptyFileName = 5049;
inline constexpr int kErrEnumerationNotOpen = 5050;      // a get without an open file, or past the end
inline constexpr int kErrNoIconGroup = 5051;             // no icon group at the wanted position
inline constexpr int kErrOldProgramOpen = 5052;          // a 16-bit file cannot be opened for reading

// The render drivers' texture store.
inline constexpr int kErrTextureUnknownType = 168;       // the texture's file is of no known kind
inline constexpr int kErrTextureNotReadable = 400;       // the texture's source file is not readable

// The world engine's messages: the ids it sets for its host to show after an engine call. An
// engine file names them with `using namespace corekit::enginemsg;`.
namespace enginemsg {

inline constexpr int kMsgNone = kNoError;                // nothing to show

// Starting and ending a world, its figures.
inline constexpr int kMsgWorldNotCreated = 10;
inline constexpr int kMsgNoUser = 12;                    // a figure's item could not be created
inline constexpr int kMsgUserShape = 79;                 // a figure's shape file could not be loaded
inline constexpr int kMsgWorldRuns = 120;                // a world is already running
inline constexpr int kMsgNoInstallation = 10004;

// World files: opening, saving, reloading, and the answer files of helpers read back.
inline constexpr int kMsgFileUnreadable = 77;
inline constexpr int kMsgNoTempName = 78;                // no temporary or undo file name
inline constexpr int kMsgNotSaved = 86;
inline constexpr int kMsgCannotOpen = 1000;              // also a helper's answer naming no fitting file
inline constexpr int kMsgNotAWorld = 1001;
inline constexpr int kMsgDefaultUnreadable = 1002;
inline constexpr int kMsgNoWorldsFolder = 1003;
inline constexpr int kMsgStartWorldMissing = 1004;       // the user's desktop world is not there
inline constexpr int kMsgNotKept = 1041;                 // saved, but the file as loaded was not kept
inline constexpr int kMsgPictureNotWritten = 1042;      // saved, but its picture was not written
inline constexpr int kMsgKeptAside = 1043;              // saved, and a file found in its place kept beside it
inline constexpr int kMsgPictureKept = 1044;             // saved, and the picture found beside it kept
inline constexpr int kMsgAnotherUsersWorld = 1045;       // the world's file loaded is another user's
inline constexpr int kMsgWorldPastItsBound = 1047;       // the world loaded would be saved past the bound
inline constexpr int kMsgOthersWorldRefused = 1048;      // the world's file loaded is another user's, and
                                                         // its folder refuses the user's saves of it
inline constexpr int kMsgSavesNotRecorded = 1049;        // saved, but the settings take no record of
                                                         // what the save left beside the world

// Records handed in by the world file reader and by helpers.
inline constexpr int kMsgAdded = 61;
inline constexpr int kMsgReplaced = 62;
inline constexpr int kMsgNoWorldForRecord = 66;
inline constexpr int kMsgNoRoomForItem = 67;
inline constexpr int kMsgNoCurrentRoomForRecord = 68;
inline constexpr int kMsgNoFigure = 69;
inline constexpr int kMsgBadRoom = 75;
inline constexpr int kMsgBadItem = 76;
inline constexpr int kMsgNoPlace = 87;
inline constexpr int kMsgNotRemoved = 130;

// Requests to helper programs.
inline constexpr int kMsgCannotStart = 80;
inline constexpr int kMsgRecordNotWritten = 82;
inline constexpr int kMsgProgramNotFound = 106;
inline constexpr int kMsgChannelFull = 202;
inline constexpr int kMsgNoHelperTempFile = 203;
inline constexpr int kMsgItemNotWritten = 204;
inline constexpr int kMsgNoSettingsProgram = 1012;
inline constexpr int kMsgNoBinFolder = 1013;
inline constexpr int kMsgNoVolumeControl = 1035;

// Items, rooms and graphics.
inline constexpr int kMsgNotFilled = 70;                 // a figure could not be set from its record
inline constexpr int kMsgTextureMissing = 170;
inline constexpr int kMsgShapeNotAdded = 172;
inline constexpr int kMsgNoFrame = 401;                  // an item could not be placed in the scene
inline constexpr int kMsgNoMeshBuilder = 1010;
inline constexpr int kMsgNoRenderWindow = 1017;
inline constexpr int kMsgNoDevice = 1018;

// The running world and its statements.
inline constexpr int kMsgNoCurrentRoomToRun = 83;
inline constexpr int kMsgNoWorldToRun = 84;
inline constexpr int kMsgDisplayInactive = 1021;
inline constexpr int kMsgNeverRendered = 1022;
inline constexpr int kMsgUntrustedCommand = 1030;
inline constexpr int kMsgNoPrinter = 1031;
inline constexpr int kMsgFilmRefused = 1034;             // a film outside its allowed folders
inline constexpr int kMsgStatementRowsRefused = 1036;    // a REPLACE past the rows a world may hold
inline constexpr int kMsgRecordingRefused = 1037;        // a recording past what a world's may hold
inline constexpr int kMsgWorldFull = 1040;               // an addition past what a load lets in

// The user's settings.
inline constexpr int kMsgSettingNotStored = 1046;        // a menu's change the store could not take

}  // namespace enginemsg

}  // namespace corekit
