// The image library, whole.
#pragma once

#include "picturekit/bitmap.h"
#include "picturekit/bmptypes.h"
#include "picturekit/dib.h"
#include "picturekit/drawsurface.h"
#include "picturekit/icon.h"
#include "picturekit/imagebase.h"
#include "picturekit/palet.h"
#include "picturekit/sampledanim.h"
#include "picturekit/screen.h"
#include "picturekit/textmap.h"
#include "picturekit/textureanim.h"
#include "picturekit/texturelist.h"
