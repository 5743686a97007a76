// Small text helpers for caller-owned buffers (as a rule RU_MAX_PATH + 1 characters).
// All return 1 for success or "yes" and 0 for failure or "no".
#pragma once

#include "corekit/limits.h"

int RUNoNewLine(char* text);                                  // cut at the first CR or LF
int RUSafeStrncpy(char* out, const char* text, int n);        // at most n characters, then NUL
int RUstrNIcmp(const char* a, const char* b, int n);          // 1 when equal: no case, / == '\'
int RUGetLastPathElement(char* out, const char* path);        // "C:\a\b\" gives "b\"
int RUIsAllSpaces(const char* text);                          // only blanks and tabs, or empty
int RUSafeATOI(const char* text, int* value);                 // leading digit, '+' or '-' only
int RUSafeATOF(const char* text, float* value);
int RUEncloseInQuotes(char* text);                            // needs room for two more
int RUStripQuotes(char* text);
int RUReverse(char* out, const char* text);                   // "[RVA]" -> its closing tag
int RUSubstitute(char* text, const char* prefix, const char* replacement);
int RUStringContains(const char* pattern, const char* text);
int RUCommandSubstitue(const char* text, const char* pattern, const char* replacement, char* out);
int RUGetSimpleArgument(const char* commandLine, char* out);  // what follows the first word
int RUGetPathFromFile(char* out, const char* path);           // drive and folder with separator
int RUCutString(const char* text, char separator, int index, char* out);
int RUGetImageComponents(const char* line, char* name, int* index, char* text);  // name|index|text

// 1 when the file can be opened for reading (folders are not files).
int RUIsFileReadable(const char* fileName);
