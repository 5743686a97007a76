// Whether a file holds a whole world file, as a save writes one: what a save of earlier versions
// left at the name it wrote its new file under is known by that (platform/sys/replacefile.h).
#pragma once

namespace recordkit {

// Whether the open file fd, read from its start through a descriptor of its own (fd's offset stays),
// is a world file read whole: its world record first, then its rooms and items, every block closed,
// none damaged or lost (TagFileDamage), at least one room, within the bytes a load takes. A file cut
// short, or anything else, is not. The tag reader's last error stays as it was.
bool HoldsWholeWorld(int fd);

}  // namespace recordkit
