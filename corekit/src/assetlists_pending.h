// The texture-list and copying operations that shape files hand nested files to. Texture lists,
// sound lists and copying into a target folder live with their own code; until that is in the
// library, assetlists_pending.cpp stands in for these five operations.
#pragma once

// Expands the token in every frame name of the texture list.
int RUDeRelativiseANB(const char* listPath, const char* token, const char* folder);
// Gives every frame name of the texture list its path token.
int RUConvertANBToRelative(const char* listPath);
// Copies every frame of the texture list into the folder and points the list at the copies.
int RUCopyANBFileParts(const char* listPath, const char* targetFolder);
// Copies the file into the folder (with the rest of a sky box); newPath gets the copy's path.
int RUCopyToTarget(const char* path, const char* targetFolder, char* newPath);
// Copies the files a stream plug-in names into the folder, and with copyPlugin the plug-in too.
int RUCopyRSIDependents(char* pluginPath, const char* targetFolder, int copyPlugin);
