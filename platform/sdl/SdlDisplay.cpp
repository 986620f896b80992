// The SDL/OpenGL display driver: the context in the window, the off-screen target the device draws
// into, reading it back, and full screen covering the desktop.
#include "platform/sdl/SdlDisplay.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/SdlDisplay_Local.h"
#include "platform/sdl/SdlPresentation.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SdlWindow_Local.h"
#include "platform/win32/WinSystem.h"

namespace platform::sdl {

SdlDisplay::~SdlDisplay() {
  if (context_ != nullptr) {
    SDL_GL_MakeCurrent(window_, context_);
    DeleteFramebuffer();
    SDL_GL_DeleteContext(context_);
  }
}

DisplayMode SdlDisplay::GetDesktopMode() {
  DisplayMode mode{1024, 768, 32, 60};
  VideoScope video;
  if (!video) {
    return mode;
  }
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    mode.width = static_cast<DWORD>(desktop.w);
    mode.height = static_cast<DWORD>(desktop.h);
    const int bits = SDL_BITSPERPIXEL(desktop.format);
    mode.bitsPerPixel = bits == 16 || bits == 15 ? 16 : (bits <= 8 ? 8 : 32);
    mode.refreshRate = desktop.refresh_rate > 0 ? static_cast<DWORD>(desktop.refresh_rate) : 60;
  }
  return mode;
}

std::vector<DisplayMode> SdlDisplay::GetReportedModes() {
  std::vector<DisplayMode> modes;
  VideoScope video;
  if (!video) {
    return modes;
  }
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) == 0) {
      const int bits = SDL_BITSPERPIXEL(m.format);
      modes.push_back({static_cast<DWORD>(m.w), static_cast<DWORD>(m.h), bits <= 16 ? 16u : 32u,
                       static_cast<DWORD>(std::max(m.refresh_rate, 0))});
    }
  }
  return modes;
}

HRESULT SdlDisplay::SetWindow(HWND window, bool fullScreen) {
  SDL_Window* sdlWindow = WindowFromHandle(window);
  if (sdlWindow == nullptr) {
    return DDERR_NOHWND;
  }
  fullScreen_ = fullScreen;
  const bool sameWindow = context_ != nullptr && SDL_GetWindowID(sdlWindow) == windowId_;
  if (!fullScreen && coveredDesktop_ && sameWindow) {
    // Back to a window: the window layer gives it its size and place again. A window another program
    // destroyed is left alone: SDL would wait for it to change.
    const bool gone = NativeWindowGone(sdlWindow);
    if (!gone)
      SDL_SetWindowFullscreen(sdlWindow, 0);
    SDL_SetWindowData(sdlWindow, kCoversDesktopKey, nullptr);
    if (!gone)
      SDL_SetWindowBordered(sdlWindow, SDL_TRUE);
    SDL_SetWindowData(sdlWindow, kPresentedSizeKey, nullptr);
    coveredDesktop_ = false;
  }
  if (sameWindow) {
    return DD_OK;
  }
  if (context_ != nullptr) {
    // The old window may be gone (window_ then points at nothing, or at the new window): its context is
    // made current on the new one to let its objects go.
    SDL_Window* old = SDL_GetWindowFromID(windowId_);
    SDL_GL_MakeCurrent(old != nullptr ? old : sdlWindow, context_);
    DeleteFramebuffer();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    keptBuffer_ = 0;
    keptBufferBytes_ = 0;
    textureParameters_.clear();
    uploadedLevels_.clear();
  }
  coveredDesktop_ = false;  // the old window's
  window_ = sdlWindow;
  windowId_ = SDL_GetWindowID(sdlWindow);
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    return DDERR_NODIRECTDRAWHW;
  }
  SDL_GL_MakeCurrent(window_, context_);
  contextThread_ = std::this_thread::get_id();
  // A frame drawn again in many small rectangles has the software rasterizer take and free several
  // megabytes; with the C library's default the freed top of the heap goes back to the system every
  // frame and is faulted in again the next (most of such a frame's cost). Up to 32 MB stay; the display
  // gives the heap back itself after uploads (HeapCompact in Present).
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  SDL_GL_SetSwapInterval(0);
  vsync_ = false;
  pacer_.Reset();
  compilerCodeReleasedAt_ = FramePacer::Clock::now();
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  textureUnits_ = std::clamp<GLint>(units, 1, static_cast<GLint>(ddraw::kTextureStages));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint bits[6] = {};
  for (int i = 0; const GLenum channel : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS}) {
    glGetIntegerv(channel, &bits[i++]);
  }
  glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
  glGetIntegerv(GL_STENCIL_BITS, &bits[5]);
  windowFramebufferFits_ =
      bits[0] >= 8 && bits[1] >= 8 && bits[2] >= 8 && bits[3] >= 8 && bits[4] >= 24 && bits[5] >= 8;
  // Mesa's software rasterizers under X11 swap by copying the back buffer into the window: the back
  // buffer is never exchanged, so it holds the last frame's picture when the next one starts.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* video = SDL_GetCurrentVideoDriver();
  windowKeepsPicture_ =
      renderer != nullptr && video != nullptr && std::strcmp(video, "x11") == 0 &&
      (std::strncmp(renderer, "llvmpipe", 8) == 0 || std::strncmp(renderer, "softpipe", 8) == 0);
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  anisotropic_ =
      extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_filter_anisotropic") != nullptr;
  swizzle_ = extensions != nullptr && std::strstr(extensions, "GL_ARB_texture_swizzle") != nullptr;
  ForgetAppliedState();
  return DD_OK;
}

HRESULT SdlDisplay::OpenDevice(Surface& renderTarget) {
  if (context_ == nullptr) {
    return DDERR_NOHWND;
  }
  SDL_GL_MakeCurrent(window_, context_);
  StopKeeping();  // what is kept is drawn into the target it was meant for
  lastFrameKnown_ = false;
  const GLsizei width = static_cast<GLsizei>(renderTarget.Width());
  const GLsizei height = static_cast<GLsizei>(renderTarget.Height());
  if (framebuffer_ == 0 || width != targetWidth_ || height != targetHeight_) {
    DeleteFramebuffer();
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colourBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    targetWidth_ = width;
    targetHeight_ = height;
    // The off-screen target gets its storage only when the frame is drawn there (ChooseDrawTarget).
    if (!WindowTakesTheTarget() && !MakeFramebufferStorage()) {
      DeleteFramebuffer();
      return DDERR_OUTOFVIDEOMEMORY;
    }
    // A new target starts black, with depth 1 and stencil 0, whichever framebuffer it is drawn into.
    if (windowFramebufferFits_) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      ClearTarget();
    }
  }
  // Full screen first: whether the frames are drawn in the window or off-screen depends on the
  // window's size.
  if (fullScreen_) {
    CoverDesktop();
  }
  target_ = &renderTarget;
  ChooseDrawTarget();
  ForgetAppliedState();
  SDL_DisplayMode display{};
  refreshInterval_ = FramePacer::Interval(
      SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0
          ? display.refresh_rate
          : 0);
  return DD_OK;
}

void SdlDisplay::CloseDevice() {
  frame_.Reset();
  lastFrame_.Reset();
  lastFrameKnown_ = false;
  keeping_ = true;
  target_ = nullptr;
  ForgetAppliedState();
}
void SdlDisplay::ReadBack(Surface& renderTarget) {
  if (&renderTarget != target_ || !Current() || framebuffer_ == 0) {
    return;
  }
  StopKeeping();
  SendWaitingClear();
  const DWORD width = renderTarget.Width();
  const DWORD height = renderTarget.Height();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawTarget_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
               pixels.data());
  const DDPIXELFORMAT& format = renderTarget.Format();
  for (DWORD y = 0; y < height; ++y) {
    // OpenGL's rows run bottom-up; the surface's top-down.
    const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
    std::uint8_t* row = renderTarget.Memory() + static_cast<std::size_t>(y) * renderTarget.Pitch();
    if (format.dwRGBBitCount == 32) {
      std::memcpy(row, source, static_cast<std::size_t>(width) * 4);
      continue;
    }
    for (DWORD x = 0; x < width; ++x) {
      const std::uint8_t* p = source + 4 * x;
      const DWORD value = ddraw::PackRGBA(format, p[2], p[1], p[0], p[3]);
      std::memcpy(row + static_cast<std::size_t>(x) * renderTarget.BytesPerPixel(), &value,
                  renderTarget.BytesPerPixel());
    }
  }
}

void SdlDisplay::ReleaseSurface(Surface& surface) {
  const std::uint32_t name = surface.driverHandle.exchange(0);
  if (&surface == target_) {
    target_ = nullptr;
  }
  if (name != 0 || surface.IsTexture()) {
    std::lock_guard lock(releasedMutex_);
    if (name != 0) {
      released_.push_back(name);
    }
    if (surface.IsTexture()) {
      // A mip-map level has no texture of its own, but where it was uploaded is noted.
      releasedLevels_.push_back(surface.Identity());
    }
  }
}

// Full screen covers the desktop without switching the display's mode; Present scales the back
// buffer into it with its aspect kept. The window is placed over the desktop by hand; the request to
// go full screen is made only where a window manager will answer it.
void SdlDisplay::CoverDesktop() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0 ||
      SDL_GetWindowData(window_, kCoversDesktopKey) != nullptr || NativeWindowGone(window_)) {
    return;
  }
  int widthBefore = 0;
  int heightBefore = 0;
  SDL_GetWindowSize(window_, &widthBefore, &heightBefore);
  SDL_Rect desktop{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desktop) == 0) {
    // Placed first: a window flagged full screen ignores size changes.
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, desktop.x, desktop.y);
    SDL_SetWindowSize(window_, desktop.w, desktop.h);
  }
  if (WindowManagerRuns(window_)) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowData(window_, kCoversDesktopKey, window_);
  }
  coveredDesktop_ = true;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if ((width != widthBefore || height != heightBefore) && context_ != nullptr) {
    // Mesa's software rasterizers measure a window again only at a swap: without one, the first frame
    // would be shown in the window's old size. The window shows black until then.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    clipKnown_ = false;
    lastFrameKnown_ = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
  }
}

bool SdlDisplay::Current() {
  if (context_ == nullptr) {
    return false;
  }
  if (SDL_GL_GetCurrentContext() != context_) {
    SDL_GL_MakeCurrent(window_, context_);
  }
  if (seenForeignUses_ != foreignContextUses) {
    // Something else drew with the context: nothing it holds is known any more.
    seenForeignUses_ = foreignContextUses;
    ForgetAppliedState();
    ForgetClearedValues();
    clipKnown_ = false;
    glActiveTexture(GL_TEXTURE0);
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    if (framebuffer_ != 0) {
      ChooseDrawTarget();
    }
  }
  return true;
}

void SdlDisplay::DeleteFramebuffer() {
  if (framebuffer_ != 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colourBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
  }
  framebuffer_ = colourBuffer_ = depthBuffer_ = 0;
  framebufferStored_ = false;
  drawTarget_ = 0;
  targetWidth_ = targetHeight_ = 0;
  ForgetClearedValues();
}

void SdlDisplay::ReleaseCompilerCodeWhenDue() {
  // The shader compiler runs at start-up and in the first frames of what is newly shown; in between,
  // its code pages (the largest part of what the process keeps resident) are handed back every few
  // seconds, and a compile maps again from the page cache what it uses. So are the driver's own, much
  // of which (its shader translation) is as seldom used: what each frame runs comes back at once.
  constexpr auto kInterval = std::chrono::seconds(5);
  const FramePacer::Clock::time_point now = FramePacer::Clock::now();
  if (now - compilerCodeReleasedAt_ >= kInterval) {
    compilerCodeReleasedAt_ = now;
    compilerCode_.Release();
    driverCode_.Release();
    // And what the heap keeps free at its top beyond the frames' own needs (see SetWindow).
    HeapCompact(GetProcessHeap(), 0);
  }
}

void SdlDisplay::DeleteReleasedTextures() {
  std::vector<GLuint> names;
  std::vector<std::uint64_t> levels;
  {
    std::lock_guard lock(releasedMutex_);
    names.swap(released_);
    levels.swap(releasedLevels_);
  }
  for (std::uint64_t identity : levels) {
    uploadedLevels_.erase(identity);
  }
  if (names.empty()) {
    return;
  }
  for (GLuint name : names) {
    textureParameters_.erase(name);
  }
  std::erase_if(uploadedLevels_, [&names](const auto& uploaded) {
    return std::find(names.begin(), names.end(), uploaded.second.name) != names.end();
  });
  for (GLuint& bound : boundTextures_) {
    if (std::find(names.begin(), names.end(), bound) != names.end()) {
      bound = 0;
    }
  }
  glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

bool SdlDisplay::WindowTakesTheTarget() {
  if (!windowFramebufferFits_ || framebuffer_ == 0) {
    return false;
  }
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  return width == targetWidth_ && height == targetHeight_;
}

void SdlDisplay::ChooseDrawTarget() {
  // Without storage for the off-screen target (none could be made) the frame goes to the window.
  const GLuint chosen = WindowTakesTheTarget() || !MakeFramebufferStorage() ? 0 : framebuffer_;
  if (chosen != drawTarget_) {
    ForgetClearedValues();  // another framebuffer's buffers
  }
  drawTarget_ = chosen;
  glBindFramebuffer(GL_FRAMEBUFFER, drawTarget_);
}

bool SdlDisplay::MakeFramebufferStorage() {
  if (framebufferStored_) {
    return true;
  }
  if (framebuffer_ == 0) {
    return false;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetWidth_, targetHeight_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, targetWidth_, targetHeight_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  ClearTarget();
  ForgetAppliedState();
  framebufferStored_ = true;
  return true;
}
void InstallDisplayDriver() {
  ddraw::InstallDisplayDriver(std::make_shared<SdlDisplay>());
}

}  // namespace platform::sdl
