// The user as the map view shows it: the user's frame placed again under the scene frame and its
// figure drawn from above (scale 1.5); the catalogue then reports no error. 0, and nothing
// drawn, without a user in the scene.
#pragma once

class CRWorld;

int WHShowUserInMapView(CRWorld& world);
