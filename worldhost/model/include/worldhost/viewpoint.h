// What tools that show a world without a window ask of the engine (worldshot): a view from inside
// a room, one rendered frame, and where a world point falls on the picture.
#pragma once

// Moves the user into the room with this id: at the middle of its floor at eye height (1.4),
// looking along the room's direction; the room becomes the current room. 2 without such a room.
int RAPViewRoom(int roomId);
// Renders one frame and hands it to the host; 2 without a driver or when rendering failed.
int RAPRenderFrame();
// The picture point (pixels from the top left of a width x height view) of a world point; 2 when
// it lies behind the camera.
int RAPWorldToView(float x, float y, float z, int width, int height, int* px, int* py);
