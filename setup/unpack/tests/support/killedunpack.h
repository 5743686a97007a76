// An unpacking killed midway, as SIGKILL to the unpacker would end it: for the tests of the
// programs that must notice what such a run left and put it right.
#pragma once

#include <string>

namespace unpacktest {

// Unpacks archive into target (an upgrade of the registered install folder) in a process of its
// own, which is killed when it reaches record number killAt (from 1; the end record counts). True
// when the process ended by that kill.
bool UnpackKilledAt(const std::string& archive, const std::string& target, const std::string& registered, int killAt);

}  // namespace unpacktest
