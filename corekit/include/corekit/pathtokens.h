// Path tokens: stored paths begin with a token for the world's folder, the install folder or one of
// the Windows folders, so that a world keeps working when it is moved.
#pragma once

#define RU_TOKEN_WORLDDIR "?TALVORWQDIR?"
#define RU_TOKEN_HOMEDIR "?TALVOHOMEDIR?"
#define RU_TOKEN_WINDOWSDIR "?WINDOWSDIR?"
#define RU_TOKEN_SYSDIR "?WINDOWSSYSDIR?"
#define RU_TOKEN_PROGDIR "?WINDOWSPROGDIR?"

int RUIsVariablised(const char* path);
int RUSetNormalisationVariables(const char* windowsDir, const char* systemDir,
                                const char* programsDir, const char* homeDir);
int RUSubstitute4Variable(char* path, const char* token, const char* folder);
int RUSubstitute4Directory(char* path);
int RUConvertToRelative(char* path);
int RUDeRelativiseFileName(const char* referenceFile, char* path);
