// The default world's plan, shared by its world file and the screen saver's journey through it:
// square rooms of one side, doorways in the middle of their walls, the hall at the origin with
// the study beyond its far wall (+z) and the garden beyond its right wall (+x).
#pragma once

namespace wmlayout {

constexpr float kSide = 12.0f;     // every room is a square of this side
constexpr float kDoorFrom = 4.0f;  // a doorway spans this part of its wall
constexpr float kDoorTo = 8.0f;
constexpr float kDoorHeight = 2.5f;

// Where the user starts (and the hall's marker): in the hall, facing the study's doorway.
constexpr float kStartX = -kSide / 2;
constexpr float kStartZ = 2.0f;
constexpr float kEyeHeight = 1.4f;
constexpr char kStartMarker[] = "Hall";

}  // namespace wmlayout
