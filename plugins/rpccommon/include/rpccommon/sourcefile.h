// Reading a conversion's source file whole.
#pragma once

#include <cstdint>
#include <vector>

// The bytes of a plain file (a folder or a device is no source); false when it cannot be read or
// is larger than the readers take (1 GiB).
bool RPCReadSourceFile(const char* path, std::vector<uint8_t>& bytes);
