// Line helpers for plain text files such as the error log.
#pragma once

// Appends text as it stands (no line break is added); 1 when it was written.
int RUAppendLine(const char* fileName, const char* text);
// Counts the pieces that reading with a 266-character buffer gives (a line of 266 characters or
// more counts more than once).
int RUCountLinesInFile(const char* fileName, long* count);
// Keeps lines first to last (from 1, both included; lines read with a 260-character buffer). The
// file is replaced through a copy named like it with ".TMP" appended. 0 when no line is in range.
int RUClipFile(const char* fileName, long first, long last);
// Appends the time stamp (or "<Unable to get time> : "), "COMMENT: ", the text and a line break to
// the file name (which begins with a separator) in folder's "temp" folder; 1 when it was written.
int RUAppendCommentLog(const char* folder, const char* name, const char* text);
