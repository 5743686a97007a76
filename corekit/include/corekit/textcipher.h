// A keyed stream cipher on text, character by character, with one process-wide state. It hides
// the content of a file from a casual reader; it is no protection against a determined one.
// Text enciphered right after a key setting deciphers only when fed, right after setting the
// same key, in the same order. Characters outside the cipher's alphabet (line breaks, bytes of
// 128 and above) pass unchanged and do not move the state.
#pragma once

// Sets the key (4 to 100 characters) and resets the state; key characters outside the alphabet
// become blanks, in the caller's text too. 0 for a refused key, which leaves the cipher off.
int shy11(char* key);

// Enciphers (direction 0) or deciphers (direction 1) text in place; returns its length.
int shy16(char* text, int direction);
