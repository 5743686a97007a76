// Requests to helper programs through the channel: the engine posts the request under its task
// word, writes the request record into a temporary file and starts the helper from the install's
// bin folder with that file's name as its one argument. It never waits for the helper.
#pragma once

// "GATHERDIALOG": iconharvest gathers the icons of folder into the room with this id. 1 when the
// request was posted, written and the helper started; 0 otherwise.
int WIZGatherIcons(const char* folder, int roomId);
