// Statement files (".rvc") as a whole: the files their rows name (statement, shape, mesh, sound
// and other files) gathered into the statement file's folder, given path tokens and expanded
// again, and the re-mapped copy of a statement file for the presentation player.
//
// Paths are caller buffers of RU_MAX_PATH + 1 characters; a target folder ends in a separator.
// Results: 1 for success, 0 for failure. Operations that work on a file set the core library's
// comment to it first. A world's own statement file is never rewritten when it is read: readers
// load the table and expand it in memory; only a re-mapped copy is written out expanded.
#pragma once

class CRDecide;

// Tokenises the file-naming rows (and the shape and mesh files they name), stores the file, then
// does the same for each statement file it names that carries no token yet. 1 for an empty path
// or one that carries a token.
int RUConvertRCVToRelative(const char* path);
// Tokenises the file-naming rows of a table in memory; 0 without rows or when a shape or mesh
// file a row names could not be tokenised.
int RURelativiseRCV(CRDecide* table);
// 1 when the file reads and a row's text carries a token.
int RUIsRCVFileNormalised(const char* path);
// Copies the files the rows name into the statement file's own folder (nested statement, shape
// and mesh files with their own parts) and stores the file with the new names. 1 for an empty
// path or one that carries a token.
int RUCopyRCVFileParts(const char* path);
// The copying pass over a table in memory, into target.
int RUCopyRCVForNormalise(const char* target, CRDecide* table);
// Expands the rows' tokens against the statement file's own folder.
int RUDeRelativiseRCV(const char* path);
// Expands the rows' tokens against folder: 1 also when nothing changed, 0 when the file cannot be
// read. Only a re-mapped copy is stored.
int RUDeRelativiseRCV(const char* path, const char* folder);
// Expands the tokens of every row's text against folder, with the shape or mesh file a row names;
// 1 when anything changed.
int RUDeRelativiseRCV(const char* folder, CRDecide* table);
// While a menu base is set: copies the statement file into the menu temporary folder (an older
// copy is used as it is), makes it writable and points path at the copy; 1. 0, path unchanged,
// for an empty path, another kind of file or no menu base.
int RUReMapDeRelativiseRCV(char* path);
