// Lights at frames and the global light, the ambient light, fog and background, and the view
// switches: map view, back faces and design mode.
#include <algorithm>
#include <cmath>
#include <new>

#include "corekit/vectormath.h"
#include "ogstate.h"

namespace {

// Keeps a record for each light in use, tied by number to a frame, and turns light and fog
// descriptions into OpenGL state. OGSetLight, OGSetLightDirection and OGRemoveLight only change
// records and switch the OpenGL light off; OGSetUpLights later sends all the records and switches
// them on. OGSetAmbience picks fog, background and lit or unlit drawing, then has the static pools
// rebuilt. Positions and directions have x negated on their way into a record.
constexpr float kGlobalLightX = 0.3f, kGlobalLightY = 1.0f, kGlobalLightZ = 0.3f;

OGLight* FindLight(int number) {
  for (OGLight& light : g_og.lights)
    if (light.number == number) return &light;
  return nullptr;
}

// Pass a real light number: -1 would match the first frame that has no light.
OGFrame* FrameOfLight(int number) {
  for (const auto& f : g_og.frames)
    if (f->light == number) return f.get();
  return nullptr;
}

// The first light after light 0 that no frame holds; -1 when the device has none left.
int FreeLightNumber() {
  // Light 0 is never handed out, so a count of 8 leaves numbers 1 to 7.
  for (int n = 1; n < g_og.lightCount; ++n)
    if (!FindLight(n)) return n;
  return -1;
}

// Returns -1 with nothing changed when no number is free. The record is added before the direction
// is set, because OGSetLightDirection looks it up by number.
int TieLight(OGFrame* frame) {
  const int number = FreeLightNumber();
  if (number < 0) return -1;
  OGLight entry;
  entry.number = number;
  g_og.lights.push_back(entry);
  frame->light = number;
  // A frame oriented before its light existed: the light points the way the frame faces.
  if (frame->oriented) OGSetLightDirection(number, &frame->direction);
  return number;
}

// Red is the lowest byte: 0x000080FF gives 1.0, about 0.5 and 0. The top byte is ignored and alpha
// is 1.
void ColourOf(uint32_t colour, float out[4]) {
  out[0] = (colour & 0xFF) / 255.0f;
  out[1] = ((colour >> 8) & 0xFF) / 255.0f;
  out[2] = ((colour >> 16) & 0xFF) / 255.0f;
  out[3] = 1.0f;
}

void FogOn(CRFog* fog) {
  uint32_t colour = 0;
  float density = 0, start = 0, end = 0;
  fog->FGGetFogColor(&colour);
  fog->FGGetFogAttenuation(&density);
  fog->FGGetFogStartDistance(&start);
  fog->FGGetClipDistanceWithFog(&end);
  float rgba[4];
  ColourOf(colour, rgba);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogfv(GL_FOG_COLOR, rgba);
  glFogf(GL_FOG_DENSITY, density);
  glHint(GL_FOG_HINT, GL_FASTEST);
  glFogf(GL_FOG_START, start);
  glFogf(GL_FOG_END, end);
  glEnable(GL_FOG);
  // Beyond the end distance linear fog hides everything, so the far plane moves there, but never
  // nearer than the start: start 200 with end 150 gives 200. The new value reaches OpenGL when the
  // projection is next set.
  g_og.farClip = std::max(end, start);
}

void FogOff() {
  glDisable(GL_FOG);
  g_og.farClip = 750.0;
}

void LightingOn(CRLight* scene, CRLight* ambient) {
  glDisable(GL_LIGHTING);
  // Modulate multiplies the texture by the lit colour; the replace mode of unlit drawing would
  // hide the lighting.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glShadeModel(GL_SMOOTH);
  g_og.lighting = 1;
  if (scene->LHIsGlobalLight()) {
    // The global light gets a frame of its own on first use and keeps it afterwards. If no light
    // number is free the frame is removed again, and lighting goes on without a global light.
    if (g_og.globalLight < 0) {
      OGFrame* frame = OGAddFrame(kGlobalLightX, kGlobalLightY, kGlobalLightZ);
      if (frame) {
        g_og.globalLight = TieLight(frame);
        if (g_og.globalLight < 0) OGRemoveFrame(frame);
      }
    }
    if (g_og.globalLight >= 0) OGSetLight(g_og.globalLight, scene);
  } else if (g_og.globalLight >= 0) {
    OGRemoveLight(g_og.globalLight);
  }
  // Without a dynamic ambient light the ambient colour is black.
  float colour[4] = {0, 0, 0, 1};
  if (ambient && ambient->LHIsDynamicLight()) {
    uint32_t c = 0;
    ambient->LHGetLightColor(&c);
    ColourOf(c, colour);
    // The root lifts the middle tones: 0.25 becomes 0.5, while 0 and 1 stay.
    for (int i = 0; i < 3; ++i) colour[i] = std::sqrt(colour[i]);
  }
  std::copy(colour, colour + 4, g_og.modelAmbient);
  std::copy(colour, colour + 4, g_og.materialAmbient);
  glEnable(GL_LIGHTING);
}

}  // namespace

void OGSetUnlitState() {
  glDisable(GL_LIGHTING);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glDisable(GL_BLEND);
  glShadeModel(GL_FLAT);
  g_og.lighting = 0;
}

int OGSetAmbience(CRLight* scene, CRLight* ambient, CRFog* fog, int wireframe) {
  // The driver keeps its own fog copy, so OGSetMapView can bring the fog back later. A null fog
  // leaves the earlier copy in force.
  if (!g_og.fog) {
    g_og.fog.reset(new (std::nothrow) CRFog);
    if (!g_og.fog) return 0;
    g_og.fog->FGInitialise();
  }
  if (fog) g_og.fog->FGCopyFrom(fog);
  if (!g_og.mapView && g_og.fog->FGIsFogEnabled()) {
    FogOn(g_og.fog.get());
  } else {
    FogOff();
  }
  uint32_t background = 0;
  if (fog && fog->FGGetBackgroundColor(&background)) {
    float rgba[4];
    ColourOf(background, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], 1.0f);
  }
  // Comes after the fog choice, which has just set the far plane.
  OGSetProjection();
  glMatrixMode(GL_MODELVIEW);
  glPolygonMode(GL_FRONT, wireframe ? GL_LINE : GL_FILL);
  if (scene && scene->LHIsDynamicLight()) {
    LightingOn(scene, ambient);
  } else {
    OGSetUnlitState();
  }
  OGRebuildPools(OG_KIND_STATIC);
  return 1;
}

int OGSetMapView(int on) {
  g_og.mapView = on;
  // Before the first OGSetAmbience there is no fog copy, and only the switch is stored.
  if (g_og.fog) {
    if (!on && g_og.fog->FGIsFogEnabled()) {
      FogOn(g_og.fog.get());
    } else {
      FogOff();
    }
  }
  return 1;
}

int OGSetBackFaces(int on) {
  g_og.backFaces = on;
  return 1;
}

int OGSetDesignMode(int on) {
  g_og.designMode = on;
  OGRebuildPools(OG_KIND_STATIC);
  OGRebuildPools(OG_KIND_DYNAMIC);
  return 1;
}

int OGAttachLight(int frameId, CRLight* light) {
  OGFrame* frame = OGFindFrame(frameId);
  if (!frame) return 0;
  // A frame that already has a light keeps its number; a new one is taken only if needed.
  if (frame->light < 0 && TieLight(frame) < 0) return 0;
  return OGSetLight(frame->light, light);
}

// The light stays off until OGSetUpLights. With a null description an ordinary light just follows
// its frame's position, and the global light's record is unchanged.
int OGSetLight(int number, CRLight* light) {
  glDisable(GL_LIGHT0 + number);
  OGFrame* frame = FrameOfLight(number);
  OGLight* entry = FindLight(number);
  if (!frame || !entry) return 0;
  if (number == g_og.globalLight) {
    float lr = 0, ud = 0, fb = 0;
    if (light) {
      light->LHGetLeftRightAngle(&lr);
      light->LHGetUpDownAngle(&ud);
      light->LHGetForwardsBackwardsAngle(&fb);
    }
    // The two values are taken as parts of a unit vector and the height is worked out: 0.6 and 0
    // give 0.8. For 1 and 1 the rest would be -1, so it is held at 0 to keep the root valid, and
    // normalising restores the length.
    D3DVECTOR v{lr, std::sqrt(std::max(0.0f, 1.0f - lr * lr - ud * ud)), ud};
    RUVectorNormalise(&v);
    if (fb < 0) v = {-v.x, -v.y, -v.z};
    if (light) {
      entry->position[0] = -v.x, entry->position[1] = v.y, entry->position[2] = v.z;
      // A fourth coordinate of 0 makes this a direction, not a place, and a cutoff of 180 means no
      // cone.
      entry->position[3] = 0.0f;
      entry->spotCutoff = 180.0f;
      entry->spotExponent = 0.0f;
    }
  } else {
    entry->position[0] = -frame->x, entry->position[1] = frame->y;
    entry->position[2] = frame->z, entry->position[3] = 1.0f;
    if (light) {
      // OpenGL takes cones up to 90 degrees (or 180, no cone): a brighter light stays at 90.
      float luminosity = 0;
      // Luminosity 100 gives a cutoff of 50 degrees and 240 gives 120, cut to 90; without a
      // luminosity it is 60.
      const float cutoff = light->LHGetLuminosity(&luminosity) ? luminosity / 2.0f : 60.0f;
      entry->spotCutoff = std::clamp(cutoff, 0.0f, 90.0f);
      entry->spotExponent = 3.0f;
    }
  }
  if (light) {
    uint32_t colour = 0;
    if (light->LHGetLightColor(&colour)) {
      ColourOf(colour, entry->diffuse);
    } else {
      entry->diffuse[0] = entry->diffuse[1] = entry->diffuse[2] = 0.2f;
      entry->diffuse[3] = 1.0f;
    }
    for (int i = 0; i < 3; ++i) entry->ambient[i] = entry->diffuse[i] / 2.0f;
    entry->ambient[3] = entry->diffuse[3];
    // The global light's colour also becomes the material's diffuse colour, until OGRemoveLight
    // makes that white again.
    if (number == g_og.globalLight) std::copy(entry->diffuse, entry->diffuse + 4, g_og.materialDiffuse);
  }
  return 1;
}

// A null direction or unknown number returns 0 and leaves the records alone, but the OpenGL light
// is already off by then.
int OGSetLightDirection(int number, const D3DVECTOR* direction) {
  glDisable(GL_LIGHT0 + number);
  OGLight* entry = FindLight(number);
  if (!entry || !direction) return 0;
  entry->spotDirection[0] = -direction->x;
  entry->spotDirection[1] = direction->y;
  entry->spotDirection[2] = direction->z;
  entry->spotDirection[3] = number == g_og.globalLight ? 0.0f : 1.0f;
  return 1;
}

int OGRemoveLight(int number) {
  glDisable(GL_LIGHT0 + number);
  g_og.lights.erase(std::remove_if(g_og.lights.begin(), g_og.lights.end(),
                                   [number](const OGLight& l) { return l.number == number; }),
                    g_og.lights.end());
  // The frame is found through its own light field, so it is still there after the record is
  // erased. The global light's frame exists only for that light and goes with it; other frames
  // stay, unlit.
  OGFrame* frame = FrameOfLight(number);
  if (frame) frame->light = -1;
  if (number == g_og.globalLight) {
    if (frame) OGRemoveFrame(frame);
    g_og.globalLight = -1;
    const GLfloat white[4] = {1, 1, 1, 1};
    std::copy(white, white + 4, g_og.materialDiffuse);
  }
  return 1;
}

// OpenGL transforms positions and spot directions by the modelview matrix current at this call, so
// the view must be set first and the call repeated when it changes. It ends with lighting on
// whatever g_og.lighting says, so it suits lit drawing only.
void OGSetUpLights() {
  glDisable(GL_LIGHTING);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, g_og.modelAmbient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, g_og.materialDiffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.materialAmbient);
  for (const OGLight& l : g_og.lights) {
    const GLenum light = GL_LIGHT0 + l.number;
    glLightfv(light, GL_POSITION, l.position);
    glLightfv(light, GL_AMBIENT, l.ambient);
    glLightfv(light, GL_DIFFUSE, l.diffuse);
    glLightfv(light, GL_SPOT_DIRECTION, l.spotDirection);
    glLightf(light, GL_SPOT_CUTOFF, l.spotCutoff);
    glLightf(light, GL_SPOT_EXPONENT, l.spotExponent);
    glEnable(light);
  }
  glEnable(GL_LIGHTING);
}
