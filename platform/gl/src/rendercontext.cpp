/*
 * Runs OpenGL without a window, drawing into a framebuffer object and copying the result into a
 * bitmap in a memory context. Egl opens the display once, OffscreenContext owns one context with
 * its framebuffer, and RenderContext ties such a context to a device context. The order of use is
 * CreateRenderContext, MakeRenderCurrent, drawing, then FinishRender, which fills the bitmap's
 * pixels. The device context and the rendering context point at each other, and the functions here
 * keep both ends in step.
 */
#include "platform/gl/rendercontext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "drawobjects.h"

namespace platform::gl {
namespace {

// The framebuffer entry points, fetched at run time. Load reports success only if none is missing,
// so code after it can call them without testing.
struct FboCalls {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

  bool Load() {
    auto get = [](const char* name) { return eglGetProcAddress(name); };
    genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
    deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
    bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
    genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
    deleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
    bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
    renderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
    framebufferRenderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
    checkFramebufferStatus =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers &&
           deleteRenderbuffers && bindRenderbuffer && renderbufferStorage &&
           framebufferRenderbuffer && checkFramebufferStatus;
  }
};

// One EGL display for the process: Mesa's surfaceless platform, else the default display.
struct EglDisplay {
  // Stays EGL_NO_DISPLAY if setting up failed, with the reason in why; Create tests this before
  // anything else.
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  bool surfaceless = false;  // contexts can be current without any surface
  std::string why;
};

EglDisplay& Egl() {
  static EglDisplay d;
  static std::once_flag once;
  // Tried once for the process. A failure is remembered and not tried again, so later calls give
  // the same reason.
  std::call_once(once, [] {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
      d.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // The second attempt covers both a missing surfaceless platform and one that is there but will
    // not initialise.
    if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor)) {
      d.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
      if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor)) {
        d.display = EGL_NO_DISPLAY;
        d.why = "no EGL display";
        return;
      }
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      d.why = "EGL offers no desktop OpenGL";
      d.display = EGL_NO_DISPLAY;
      return;
    }
    const char* ext = eglQueryString(d.display, EGL_EXTENSIONS);
    d.surfaceless = ext && std::strstr(ext, "EGL_KHR_surfaceless_context");
    // The surface type has to be stated even when no surface is needed: left out, EGL assumes
    // windows, which would rule out configurations here. Zero accepts whatever a configuration
    // offers.
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                             d.surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLint n = 0;
    if (!eglChooseConfig(d.display, wanted, &d.config, 1, &n) || n < 1) {
      d.config = nullptr;
      // With surfaceless contexts a missing configuration is tolerated, and Create passes
      // EGL_NO_CONFIG_KHR instead. Otherwise a pbuffer has to be made from one, so the display is
      // given up.
      if (!d.surfaceless) {
        d.why = "no EGL configuration for OpenGL";
        d.display = EGL_NO_DISPLAY;
      }
    }
  });
  return d;
}

// The rendering context that MakeRenderCurrent last bound on this thread; other threads have their
// own. It does not own what it points at.
thread_local HGLRC current = nullptr;

}  // namespace

struct OffscreenContext::Impl {
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  FboCalls fbo;
  GLuint framebuffer = 0, colour = 0, depth = 0;
};

struct RenderContext {
  std::unique_ptr<OffscreenContext> context;
  HDC dc = nullptr;  // the memory context it draws into, while bound
};

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string* why) {
  // Returning through here also destroys the half-built object, whose destructor frees whatever
  // had been made by then.
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return std::unique_ptr<OffscreenContext>();
  };
  if (width < 1 || height < 1) return fail("empty size");
  EglDisplay& egl = Egl();
  if (egl.display == EGL_NO_DISPLAY) return fail(egl.why);
  std::unique_ptr<OffscreenContext> c(new (std::nothrow) OffscreenContext);
  if (!c) return fail("out of memory");
  c->impl_.reset(new (std::nothrow) Impl);
  if (!c->impl_) return fail("out of memory");
  Impl& i = *c->impl_;
  // The fixed-function pipeline needs the compatibility profile; ask for it by name, then fall back
  // to a context of no stated version, which is a compatibility one.
  const EGLint compat[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  // A null configuration reaches this point only when contexts can be current without a surface.
  const EGLConfig config = egl.config ? egl.config : EGL_NO_CONFIG_KHR;
  i.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, compat);
  if (i.context == EGL_NO_CONTEXT)
    i.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, nullptr);
  if (i.context == EGL_NO_CONTEXT) return fail("no OpenGL context");
  if (!egl.surfaceless) {
    // The pbuffer exists just so the context can be made current. Drawing goes to the framebuffer
    // object, so one pixel is enough.
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    i.surface = eglCreatePbufferSurface(egl.display, egl.config, size);
    if (i.surface == EGL_NO_SURFACE) return fail("no pbuffer");
  }
  if (!c->MakeCurrent()) return fail("context cannot be made current");
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* profileHint = version ? std::strstr(version, "Compatibility") : nullptr;
  // Profiles begin with OpenGL 3.2, so an older version passes without the word. "3.1 ..." is
  // taken, "4.6 (Compatibility Profile) ..." is taken, and "3.3 (Core Profile) ..." is refused.
  if (!version || (!profileHint && std::atof(version) >= 3.2)) {
    ReleaseCurrent();
    return fail(std::string("no compatibility profile: ") + (version ? version : "no version"));
  }
  if (!i.fbo.Load()) {
    ReleaseCurrent();
    return fail("no framebuffer objects");
  }
  i.fbo.genFramebuffers(1, &i.framebuffer);
  i.fbo.genRenderbuffers(1, &i.colour);
  i.fbo.genRenderbuffers(1, &i.depth);
  i.fbo.bindFramebuffer(GL_FRAMEBUFFER, i.framebuffer);
  // Gives the empty renderbuffers their storage. On success the new context is left current, which
  // CreateRenderContext then undoes for its callers.
  if (!c->Resize(width, height)) {
    ReleaseCurrent();
    return fail("framebuffer incomplete");
  }
  return c;
}

OffscreenContext::~OffscreenContext() {
  if (!impl_) return;
  EglDisplay& egl = Egl();
  // Released first because EGL puts off destroying a context while it is current. The framebuffer
  // and renderbuffers go with the context, as it shares objects with no other.
  if (eglGetCurrentContext() == impl_->context) ReleaseCurrent();
  if (impl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, impl_->context);
  if (impl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl.display, impl_->surface);
}

bool OffscreenContext::MakeCurrent() {
  return eglMakeCurrent(Egl().display, impl_->surface, impl_->surface, impl_->context) == EGL_TRUE;
}

void OffscreenContext::ReleaseCurrent() {
  EglDisplay& egl = Egl();
  if (egl.display != EGL_NO_DISPLAY)
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Gives new storage to the same renderbuffers, so the old picture is lost. This context must be
// current, since the calls act on whichever one is.
bool OffscreenContext::Resize(int width, int height) {
  if (width < 1 || height < 1) return false;
  Impl& i = *impl_;
  i.fbo.bindFramebuffer(GL_FRAMEBUFFER, i.framebuffer);
  i.fbo.bindRenderbuffer(GL_RENDERBUFFER, i.colour);
  i.fbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  i.fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, i.colour);
  i.fbo.bindRenderbuffer(GL_RENDERBUFFER, i.depth);
  i.fbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  i.fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, i.depth);
  // One packed renderbuffer serves as both depth and stencil, so it is attached at two points.
  i.fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, i.depth);
  i.fbo.bindRenderbuffer(GL_RENDERBUFFER, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  if (i.fbo.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  glViewport(0, 0, width, height);
  // The size is recorded only once the framebuffer is complete, so Width and Height do not claim a
  // size that failed.
  width_ = width;
  height_ = height;
  return true;
}

// Reads the whole picture in the byte layout of a packed bitmap. A depth of 15 stands for 16-bit
// pixels in 5-5-5 form; depths of 1 and 4 are refused. The buffer must hold the padded rows: 5
// pixels of 24 bits take 16 bytes each row, not 15.
bool OffscreenContext::ReadPicture(int bits, void* out) const {
  GLenum format, type;
  switch (bits) {
    case 32: format = GL_BGRA, type = GL_UNSIGNED_BYTE; break;
    case 24: format = GL_BGR, type = GL_UNSIGNED_BYTE; break;
    case 16: format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5; break;
    case 15: format = GL_BGRA, type = GL_UNSIGNED_SHORT_1_5_5_5_REV; break;
    // Red goes in the low three bits, so the bytes serve as indexes into the colour cube of
    // DefaultTable. With another table in the bitmap the same bytes show other colours.
    case 8: format = GL_RGB, type = GL_UNSIGNED_BYTE_2_3_3_REV; break;
    default: return false;
  }
  if (!out) return false;
  // Rows padded to 4 bytes, bottom row first: the layout of packed bitmaps.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // Sets the packing the bitmap needs whatever the drawing code had chosen; the push and pop
  // around it give that code its own settings back.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, width_, height_, format, type, out);
  glPopClientAttrib();
  return glGetError() == GL_NO_ERROR;
}

// ---- Rendering contexts on memory device contexts ----------------------------------------------

void DetachRender(DeviceContext& dc) {
  // Clears both ends of the link. The rendering context lives on and can be bound to another
  // memory context.
  if (dc.render) dc.render->dc = nullptr;
  dc.render = nullptr;
}

HGLRC CreateRenderContext(HDC dc) {
  // The context needs a chosen pixel format and a selected bitmap, which gives the starting size.
  // No link to the device context is made until MakeRenderCurrent.
  if (!dc || dc->kind != DCKind::Memory || !dc->bitmap || dc->pixelFormat == 0) return nullptr;
  auto* rc = new (std::nothrow) RenderContext;
  if (!rc) return nullptr;
  rc->context = OffscreenContext::Create(dc->bitmap->width, dc->bitmap->height, nullptr);
  if (!rc->context) {
    delete rc;
    // Creating may have left no context current; give back the one that was.
    if (current) current->context->MakeCurrent();
    return nullptr;
  }
  // Making a context does not make it current.
  if (current) {
    current->context->MakeCurrent();
  } else {
    OffscreenContext::ReleaseCurrent();
  }
  return rc;
}

int DeleteRenderContext(HGLRC rc) {
  if (!rc) return 0;
  // Unbinding comes before the delete so that this thread's current pointer is not left on freed
  // memory.
  if (current == rc) MakeRenderCurrent(nullptr, nullptr);
  if (rc->dc) rc->dc->render = nullptr;
  delete rc;
  return 1;
}

int MakeRenderCurrent(HDC dc, HGLRC rc) {
  // A null rendering context releases the current one and always succeeds. The link to its device
  // context stays, but FinishRender refuses until it is current again.
  if (!rc) {
    OffscreenContext::ReleaseCurrent();
    current = nullptr;
    return 1;
  }
  if (!dc || dc->kind != DCKind::Memory || !dc->bitmap || dc->pixelFormat == 0) return 0;
  // Tried before any link is changed, so a failure leaves the pairing and the current pointer as
  // they were.
  if (!rc->context->MakeCurrent()) return 0;
  current = rc;
  // Keeps the pairing one to one: the device context this one drew into before loses its link, and
  // so does the rendering context that was on the new one.
  if (rc->dc && rc->dc != dc) rc->dc->render = nullptr;
  if (dc->render && dc->render != rc) dc->render->dc = nullptr;
  rc->dc = dc;
  dc->render = rc;
  const Bitmap& b = *dc->bitmap;
  // A bitmap of another size may have been selected since the last time, so the framebuffer is
  // brought to its size. If that fails, 0 is returned although the context is already current and
  // linked.
  if (b.width != rc->context->Width() || b.height != rc->context->Height())
    return rc->context->Resize(b.width, b.height) ? 1 : 0;
  return 1;
}

HGLRC CurrentRenderContext() { return current; }

int FinishRender(HDC dc) {
  // Works only on the thread where this context's rendering context is current, because the pixels
  // are read from the current context.
  if (!dc || !dc->render || dc->render != current || !dc->bitmap) return 0;
  Bitmap& b = *dc->bitmap;
  OffscreenContext& c = *dc->render->context;
  // The bitmap may have been replaced by one of another size since the context was made current.
  if (b.width != c.Width() || b.height != c.Height()) return 0;
  glFinish();
  const int bits = b.bits == 16 && b.rgb555 ? 15 : b.bits;
  // Both sides store the bottom row first with rows padded to 4 bytes, so the pixels go straight
  // into the bitmap without turning. The size test above makes sure they fit.
  return c.ReadPicture(bits, b.store.data()) ? 1 : 0;
}

void* RenderProcAddress(const char* name) {
  return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

}  // namespace platform::gl
