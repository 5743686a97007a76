// How large a file of each kind that content names is read to. A world comes from elsewhere, and
// each kind's bound lies far above any real file of that kind, yet low enough that the largest
// file it lets in is read in a few seconds and a few hundred megabytes. A larger file, or one that
// grows past the bound while it is read, is refused as unreadable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corekit {

// World and group files: an item block takes about a kilobyte as written and ten or more once
// loaded, so the rooms and items a file holds are held to a count as well, above the largest real
// world (ten thousand icons).
inline constexpr std::uint64_t kMostWorldFileBytes = std::uint64_t{16} << 20;
inline constexpr int kMostWorldBlocks = 12000;
// An item may stand for a group file, read inside the read of the file that names it. A real world
// nests a group in a group a level or two deep; each level holds a whole read on the stack, so a
// chain of group files is held to eight reads, the outermost file's among them. The files of one
// read, nested and one after another, are held together to the bytes of one file: many items may
// stand for one large group file, which is then read again for each.
inline constexpr int kMostNestedReads = 8;
// Statement files: a hundred thousand rows, where a real one holds a few dozen. Every item holds
// its own rows (half a kilobyte each), also of a file many items name, so the rows all the items
// of one world's read hold are held to a count as well: ten thousand items of ten rows each.
inline constexpr std::uint64_t kMostStatementFileBytes = std::uint64_t{1} << 20;
inline constexpr long kMostLoadStatementRows = 100000;
// A file is read and parsed once for a read however many items name it, but each file costs its
// bytes, rows or not (comment lines count too): the statement files one world's read reads hold at
// most as many bytes between them as a world file, hundreds of times what a real world's hold and
// read and parsed in a fraction of a second.
inline constexpr std::uint64_t kMostLoadStatementBytes = std::uint64_t{16} << 20;
// Recordings: a line per run of equal commands, hours of input. A recording is held whole while it
// plays, each of its bytes once however many items play it; the recordings a world holds at once
// are held to a total, else items each playing a file of their own would hold one file's bound
// apiece. A minute of input takes a few dozen kilobytes even where every tick differs, so a world
// playing several recordings of many minutes each holds a few megabytes; the total lets in two
// files as large as one may be. It is no more because it comes on top of all else a world holds:
// the most items a world may have, each playing a recording of its own, already hold over 200 MB
// with their shapes and statements, and the world as a whole must stay within 300 MB.
inline constexpr std::uint64_t kMostRecordingBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kMostWorldRecordingBytes = 2 * kMostRecordingBytes;
// Shape files: ten thousand seed corners or instructions, where a real shape has dozens.
inline constexpr std::uint64_t kMostShapeFileBytes = std::uint64_t{256} << 10;
// Meshes: a triangle takes half a kilobyte as written, and a few hundred bytes once read where
// faces share their surfaces (over a kilobyte where each has its own); a file of bare triangles is
// held to the count. Real meshes reach well over a hundred thousand triangles (a finely divided
// sphere has 131,072).
inline constexpr std::uint64_t kMostMeshFileBytes = std::uint64_t{128} << 20;
inline constexpr std::size_t kMostMeshTriangles = 200000;
// Sounds: wave files of a few seconds, read whole before they play. Three minutes of CD-quality
// stereo (what the samples take once converted for the device is held to a bound of its own).
inline constexpr std::uint64_t kMostSoundFileBytes = std::uint64_t{32} << 20;
// Texture and sound lists: a name a line, thousands of names (each is looked up as it is read).
inline constexpr std::uint64_t kMostListFileBytes = std::uint64_t{64} << 10;

}  // namespace corekit
