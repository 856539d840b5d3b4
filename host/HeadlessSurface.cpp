/*
 * Sets up an OpenGL ES 2.0 context with no window on EGL's Mesa surfaceless platform, and keeps
 * its handles and off-screen target in a private Egl record. create checks the size and gets the
 * shared display. It binds the ES API, picks an 8-bit RGBA config that can also back a pbuffer,
 * and makes the context. It then makes the context current, either with no surface or with a 1x1
 * pbuffer, and checks GL_VERSION before building the surface at the requested view size. The frame
 * buffer belongs to the OffscreenTarget: createTargets and destroyTargets pass through to it and
 * record the drawable size. The destructor needs the context current to free the target, and only
 * then destroys the context and pbuffer.
 */
#include "host/HeadlessSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "jy/render/GlApi.h"

#include "host/OffscreenTarget.h"
#include "host/Options.h"

namespace Host {

namespace {

// Turns an EGL error code into its name for error texts; any code not listed gives a generic
// phrase.
const char* eglErrorName(EGLint error) {
  switch (error) {
    case EGL_SUCCESS:
      return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
      return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
      return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
      return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
      return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
      return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
      return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE:
      return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY:
      return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
      return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP:
      return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW:
      return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER:
      return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE:
      return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST:
      return "EGL_CONTEXT_LOST";
    default:
      return "unknown EGL error";
  }
}

// eglGetError reports and clears the thread's last error, so this must run right after the failing
// EGL call, before any other EGL call.
std::string eglFailure(const char* what) {
  return std::string(what) + " failed (" + eglErrorName(eglGetError()) + ")";
}

// The surfaceless display is never terminated: EGL displays are not
// reference counted, and another user in the process (SDL's off-screen video
// driver, say) may hold the very same handle. It is initialised for every new
// surface, which costs nothing when it is and revives it should that other
// user have terminated it.
EGLDisplay surfacelessDisplay(std::string& error) {
  // Cached in a function-local static once a display is obtained; it stays set even if a later
  // eglInitialize fails, so later calls skip the platform lookup and only retry initialisation.
  static EGLDisplay display = EGL_NO_DISPLAY;
  if (display == EGL_NO_DISPLAY) {
    // Querying EGL_NO_DISPLAY asks for the client extensions, the only ones that can be checked
    // before a display exists.
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
      error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
      return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      error = "eglGetPlatformDisplayEXT is missing";
      return EGL_NO_DISPLAY;
    }
    // No attribute list: the default surfaceless device is taken.
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
      error = eglFailure("eglGetPlatformDisplayEXT");
      return EGL_NO_DISPLAY;
    }
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    error = eglFailure("eglInitialize");
    return EGL_NO_DISPLAY;
  }
  return display;
}

}  // namespace

// Keeps the EGL types out of the header. Each handle starts at its "none" value, so the destructor
// can tell which pieces were made when create stops partway.
struct HeadlessSurface::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface pbuffer = EGL_NO_SURFACE;
  OffscreenTarget target;
};

HeadlessSurface::HeadlessSurface() : egl_(std::make_unique<Egl>()) {}

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(const Settings& settings, std::string& error) {
  // Rejects a zero, negative or oversized edge before any EGL work; for example 0x600 and
  // kMaxSurfaceEdge+1 by 10 both fail here with the range in the message.
  if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxSurfaceEdge ||
      settings.height > kMaxSurfaceEdge) {
    error = "surface size " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
            " is outside 1.." + std::to_string(kMaxSurfaceEdge);
    return nullptr;
  }

  // From here on, every failure returns null and lets the unique_ptr run the destructor, which
  // releases the context and pbuffer made so far.
  std::unique_ptr<HeadlessSurface> surface(new HeadlessSurface());
  Egl& egl = *surface->egl_;
  egl.display = surfacelessDisplay(error);
  if (egl.display == EGL_NO_DISPLAY) return nullptr;

  // The bound API is per thread and decides what kind of context eglCreateContext makes, so it has
  // to be set first.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = eglFailure("eglBindAPI(EGL_OPENGL_ES_API)");
    return nullptr;
  }
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // Only one config is asked for. A count of 0 means nothing matched, even though the call itself
  // succeeded.
  if (!eglChooseConfig(egl.display, configAttributes, &config, 1, &configCount) || configCount < 1) {
    error = "no EGL configuration for OpenGL ES 2.0 with 8-bit RGBA";
    return nullptr;
  }
  // Exactly ES 2.0: the game uses nothing newer, and asking for more would
  // hide a call that a 2.0 driver lacks.
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  egl.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, contextAttributes);
  if (egl.context == EGL_NO_CONTEXT) {
    error = eglFailure("eglCreateContext(OpenGL ES 2.0)");
    return nullptr;
  }

  // Surfaceless unless the settings force a pbuffer or the display lacks the extension. In the
  // surfaceless case pbuffer stays EGL_NO_SURFACE, and that is what eglMakeCurrent receives below
  // and everywhere else.
  const bool surfaceless = !settings.forcePbuffer && hasExtension(eglQueryString(egl.display, EGL_EXTENSIONS),
                                                                  "EGL_KHR_surfaceless_context");
  if (!surfaceless) {
    // 1x1 is enough because drawing goes to the frame buffer object, never to this surface.
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    egl.pbuffer = eglCreatePbufferSurface(egl.display, config, pbufferAttributes);
    if (egl.pbuffer == EGL_NO_SURFACE) {
      error = eglFailure("eglCreatePbufferSurface");
      return nullptr;
    }
  }
  if (!eglMakeCurrent(egl.display, egl.pbuffer, egl.pbuffer, egl.context)) {
    error = eglFailure("eglMakeCurrent");
    return nullptr;
  }
  // ES drivers start the version text with "OpenGL ES " (10 characters); anything else, or no text
  // at all, means the context is not usable for the game.
  const char* version = reinterpret_cast<const char*>(Jy::glGetString(GL_VERSION));
  if (!version || std::strncmp(version, "OpenGL ES ", 10) != 0) {
    error = "the context is not OpenGL ES (" + std::string(version ? version : "no version") + ")";
    return nullptr;
  }
  // The requested size goes in as the view size; if createSurface fails, its reason stays in error
  // and the half-made surface is discarded.
  surface->setViewSize(settings.width, settings.height);
  if (!surface->createSurface(error)) return nullptr;
  return surface;
}

// Targets are GL objects, so they are freed only if this context can be made current. The context
// is then released from the thread before it is destroyed, and the pbuffer goes last; the display
// is left alone.
HeadlessSurface::~HeadlessSurface() {
  Egl& egl = *egl_;
  if (egl.context != EGL_NO_CONTEXT) {
    if (eglMakeCurrent(egl.display, egl.pbuffer, egl.pbuffer, egl.context)) destroyTargets();
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl.display, egl.context);
  }
  if (egl.pbuffer != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.pbuffer);
}

bool HeadlessSurface::contextIsCurrent() const { return eglGetCurrentContext() == egl_->context; }

// Handle order is display, context, draw surface, read surface; restoreContext reads them back in
// that order.
GlSurface::SavedContext HeadlessSurface::saveCurrentContext() const {
  SavedContext saved;
  saved.handles[0] = eglGetCurrentDisplay();
  saved.handles[1] = eglGetCurrentContext();
  saved.handles[2] = eglGetCurrentSurface(EGL_DRAW);
  saved.handles[3] = eglGetCurrentSurface(EGL_READ);
  return saved;
}

void HeadlessSurface::restoreContext(const SavedContext& saved) {
  // When nothing was current at save time, nothing is restored and this context stays current.
  if (saved.handles[0] == EGL_NO_DISPLAY || saved.handles[1] == EGL_NO_CONTEXT) return;
  eglMakeCurrent(saved.handles[0], saved.handles[2], saved.handles[3], saved.handles[1]);
}

// Skips the EGL call when this context is already current; a failure is recorded through setError
// rather than returned as text.
bool HeadlessSurface::makeContextCurrent() {
  Egl& egl = *egl_;
  if (eglGetCurrentContext() != egl.context &&
      !eglMakeCurrent(egl.display, egl.pbuffer, egl.pbuffer, egl.context)) {
    setError(eglFailure("eglMakeCurrent"));
    return false;
  }
  return true;
}

unsigned HeadlessSurface::framebuffer() const { return egl_->target.framebuffer(); }

bool HeadlessSurface::usesPbuffer() const { return egl_->pbuffer != EGL_NO_SURFACE; }

// The flush is skipped when another context is current, since it would act on that context
// instead.
void HeadlessSurface::swapBuffers() {
  // Nothing is shown; flushing keeps the frame's work from piling up across
  // frames of a long run.
  if (eglGetCurrentContext() == egl_->context) Jy::glFlush();
}

// width_ and height_ are the drawable size, so asking for the current size does nothing and
// succeeds. On failure the old view size is restored and the surface rebuilt at it. The reason of
// that second attempt is dropped so that the first error is the one reported. If the rebuild fails
// too, the drawable size reads 0x0.
bool HeadlessSurface::resize(int width, int height) {
  if (width == width_ && height == height_) return true;
  if (!makeCurrent()) return false;
  const double oldWidth = viewWidth_, oldHeight = viewHeight_;
  destroySurface();
  setViewSize(width, height);
  std::string error;
  if (createSurface(error)) return true;
  setError(error);
  setViewSize(oldWidth, oldHeight);
  std::string ignored;
  if (!createSurface(ignored)) width_ = height_ = 0;
  return false;
}

// The drawable size changes only after the target is made, so a failure leaves the last good size.
bool HeadlessSurface::createTargets(int width, int height, std::string& error) {
  if (!egl_->target.create(width, height, error)) return false;
  width_ = width;
  height_ = height;
  return true;
}

void HeadlessSurface::destroyTargets() { egl_->target.destroy(); }

}  // namespace Host
