// The user figure's statements: those the world gives it ([UEF]), which its trust covers as any
// statement file it names, and those the host gives it (RAPAddOXEL2User, worldhost/itemcalls.h:
// a film's, a screen saver's journey), which the user chose outside any world and which keep the
// trust.
#pragma once

// The world's [UEF] as the user's statements (an empty name: none); RAPAddOXEL2User's results.
int WHGiveUserWorldStatements(const char* statementFile);
