// SHA-256 of a file's content, as 64 lower-case hexadecimal digits.
#pragma once

#include <string>

// "" when the file cannot be read.
std::string WHFileSha256(const char* path);
// Of bytes in memory.
std::string WHSha256(const void* data, std::size_t size);
