// The system command of the world engine, for the engine itself, its helper starters and the host
// programs: verb "open" (or null or "") starts a program, or opens a document, folder or web
// address with the desktop's default application; "print" hands the file to the print spooler
// (lp), message 1031 when there is none. A program starts from an argument vector, never through a
// shell: the parameters are split at blanks, double quotes grouping, nothing else interpreted.
// Names of the old system's programs and links (".exe", ".com", ".bat", ".lnk") do not start
// (message 80).
#pragma once

// 1 when started, with the catalogue's type 0 and message 5; 0 with the reason's message id and
// the file in the catalogue's comment. Never waits for what it started.
int RAPRunSysCmd(const char* verb, const char* file, const char* folder, const char* parameters);
