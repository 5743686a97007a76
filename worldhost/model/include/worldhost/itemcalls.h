// The procedural API's calls about the selection, new items, the user's figure, the world's title
// tips, folders gathered into rooms and the joystick. Unless noted a call needs a running world with
// a current room: without one an action answers 2 and a question 0. Actions answer 1 or 2,
// questions 1 for yes and 0 for no.
#pragma once

int RAPIsSelectedArchitecture();
int RAPIsSelectedWall();
int RAPIsAnythingSelected();
// Design mode is on and the selected item (if any) is no wall, floor or ceiling; needs no world.
int RAPIsShapeWizardAvailable();

// Adds an item for a dropped or opened file: named after the file, filled by its file type, a group
// file (".riq") placed first and read as a group; needs only the world's item machinery.
int RAPNewItem(const char* path);
// Queues the ping command (80) for the user's statements. 1.
int RAPPingUser();
// The user's statements become the file's (an empty name: none), and the user is registered with
// the current room's run list again. 1 also without a world, room or user.
int RAPAddOXEL2User(const char* statementFile);
// The title tips' font file into buffer (size bytes); 0 without a world, or when the buffer cannot
// take the name whole (the buffer untouched).
int RAPGetTitleTipFontFile(char* buffer, int size);
// Asks the icon-gathering helper to fill the current room from folder; 1, or 0 without world or room.
int RAPPopulateCurrentRoomFromFolder(const char* folder);
// The joystick button's bound input code into code, fed to the world as user input; needs only a
// world. 1. Buttons count from 1 to 4.
int RAPJoy1Trigger(int button, int* code);
