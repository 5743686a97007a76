// Trusted worlds. Statements ship inside worlds that people download and fire on timers and
// collisions without the user doing anything, so the statement commands that start programs,
// open or print files, load another world or end the program run only in a trusted world: one
// the install shipped, as it shipped it (the worlds folder lists the files the build put there
// with their digests; a shipped world saved in place is no longer one), or one the user confirmed.
// The user is asked once, when such a world is loaded (never during a tick), and the answer is
// kept in the user's settings under the world file's path with a SHA-256 of what runs: the world
// file's bytes as the load parsed them, every statement file the world names (its items' [RVC],
// the user's [UEF], and those their REPLACE rows load, wherever they lie) and every recording their
// PLAYBACK rows play (a name without a folder is the world's folder's file). A change to any of
// them is asked about again. Statements from a file the answer did not cover (a REPLACE of another
// file, a group file or an item added to the world later, in the shipped world too) run
// untrusted, and so do those of a covered file seen with other content and those that play a
// recording from other bytes than the answer covered under the name they play. Refused commands
// report message 1030 and the world runs on.
#pragma once

// 1 when the world file lies in the install's worlds folder as shipped, with the files it names,
// or the user confirmed this path with this content; 0 otherwise (also for a file that cannot be
// read). The content is the running world's (its parsed bytes and statement files) when it was
// loaded from this file, else the file's as it is now.
int RAPIsWorldTrusted(const char* worldFile);
// Keeps the user's answer (1 trust, 0 do not) for the file's path and present content.
int RAPStoreWorldTrust(const char* worldFile, int trusted);
// 1 when the user already answered for this path and content (the answer into *trusted).
int RAPGetStoredWorldTrust(const char* worldFile, int* trusted);
// Decides whether the world just loaded from worldFile may launch: trusted worlds may; a world
// whose statements (or the user statements it gives, [UEF]) can launch is asked about once
// through the host's message box when mayAsk is 1 (never inside the host's timer: the box would
// let it tick again); other worlds run untrusted, which changes nothing for them. An untrusted
// world's user statements are dropped. Sets the running world's trust and answers it.
int RAPDecideWorldTrust(const char* worldFile, int mayAsk = 1);
// Whether the running world may launch (0 until a load decided).
int RAPIsRunningWorldTrusted();
