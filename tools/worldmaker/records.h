// The default world's file: three rooms joined by doorways (a hall, a study and a garden under the
// sky), their walls, floors and ceilings as items, icon items for the user's home folder, documents
// and a terminal, a lamp, a shape, the user and the Sidekin, a light, fog settings and two markers.
// Every file it names lies beside it and is named through "?TALVORWQDIR?".
#pragma once

#include <string>

bool WMWriteWorld(const std::string& path);
