// How the file-type list gathers a group file that a type names. The normaliser does that work and
// stands above the list (it normalises a world's list too), so it hands its group-file run to the
// list when the library loads; the list never calls up into it.
#pragma once

namespace envkit {

// Normalises groupFile into folder; 1 on success (NUNormaliseRIQFile's contract).
using GroupFileNormaliser = int (*)(const char* groupFile, const char* folder);

void SetGroupFileNormaliser(GroupFileNormaliser normaliser);
GroupFileNormaliser GroupFiles();  // nullptr until the normaliser handed itself in

}  // namespace envkit
