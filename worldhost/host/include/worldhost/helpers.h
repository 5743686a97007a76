// Starting the install's programs the user asks for (the set-up, the statement editor, the
// normaliser, ...) from the install folder's bin, through the host's start-program operation, with
// an argument vector: they are the user's, and outlive the program that runs the engine.
#pragma once

// Starts program from the bin folder with the argument "lumbrixview" while a menu base is set,
// else with none. The start's result (1 started, 0 not); message 1013 and 0 when the bin folder is
// unknown.
int WIZLaunch(const char* program);
