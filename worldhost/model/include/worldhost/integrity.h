// Whole-world host commands: the integrity check, which walks every room and item and appends a
// report to "DeskCheck.txt" in the temp folder, and the automatic wallpaper.
#pragma once

// 1 when every room and item passed, 2 otherwise (also without a world or a log); always ends
// with a message box showing the summary.
int RAPCheckIntegrity();

// When the user's "AutoWallPaper" setting is 1, the rendered view is saved to the user's wallpaper
// file and made the desktop's wallpaper. 1 when that worked or the setting is off; 2 without a
// world or when making it failed.
int RAPAutoWallPaper();
