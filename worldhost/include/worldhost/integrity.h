// Whole-world host commands: the integrity check, which walks every room and item and appends a
// report to "DeskCheck.txt" in the temp folder.
#pragma once

// 1 when every room and item passed, 2 otherwise (also without a world or a log); always ends
// with a message box showing the summary.
int RAPCheckIntegrity();
