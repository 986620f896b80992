// The SDL/OpenGL display driver's presenting: the device's frame copied (scaled, when the sizes differ)
// into the window and swapped, with the frames paced; and a plain surface shown as it is, before
// OpenGL has drawn anything.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlDisplay_Local.h"
#include "platform/sdl/SdlPresentation.h"
#include "platform/sdl/SdlWindow_Local.h"
#include "platform/win32/WinSystem.h"

namespace platform::sdl {

namespace {

bool unsyncedPacing = true;
std::chrono::steady_clock::time_point firstShown{};
bool plainSurfacesThroughX = true;

void NoteShown() {
  if (firstShown == std::chrono::steady_clock::time_point{}) {
    firstShown = std::chrono::steady_clock::now();
  }
}

// Where one destination pixel's centre falls between two source pixels: the first of them and the
// second's weight in 256ths.
struct Tap {
  int first = 0;
  int second = 0;
  std::uint32_t weight = 0;
};
std::vector<Tap> Taps(int sourceSize, int size) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(size, 0)));
  for (int i = 0; i < size; ++i) {
    const double at = std::max(0.0, (i + 0.5) * sourceSize / size - 0.5);
    const int first = std::min(static_cast<int>(at), sourceSize - 1);
    taps[static_cast<std::size_t>(i)] = {first, std::min(first + 1, sourceSize - 1),
                                         static_cast<std::uint32_t>((at - first) * 256.0 + 0.5)};
  }
  return taps;
}

// Two 0x00RRGGBB words mixed channel by channel, `weight` 256ths of the way from a to b: red and blue
// together in one product, green in another.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8;
  const std::uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8;
  return (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

// A plain surface stretched over `area` (from the window's top-left) of an otherwise black window
// picture, filtered between the nearest four pixels as presenting a scaled target does; made row by row.
class StretchedPicture {
 public:
  StretchedPicture(const Surface& picture, const PresentedArea& area, int windowWidth)
      : width_(static_cast<int>(picture.Width())),
        area_(area),
        windowWidth_(windowWidth),
        columns_(Taps(width_, area.width)),
        rows_(Taps(static_cast<int>(picture.Height()), area.height)) {
    const DDPIXELFORMAT& format = picture.Format();
    if (format.dwRGBBitCount == 32 && format.dwRBitMask == 0xFF0000 && format.dwGBitMask == 0xFF00 &&
        format.dwBBitMask == 0xFF && picture.Pitch() % 4 == 0) {
      // Read in place: the words are 0x??RRGGBB already.
      words_ = reinterpret_cast<const std::uint32_t*>(picture.Memory());
      pitch_ = static_cast<std::size_t>(picture.Pitch()) / 4;
      return;
    }
    converted_.resize(static_cast<std::size_t>(width_) * picture.Height());
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * 4);
    for (DWORD y = 0; y < picture.Height(); ++y) {
      ddraw::ConvertRowToRGBA(format, picture.Memory() + static_cast<std::size_t>(y) * picture.Pitch(),
                              rgba.data(), picture.Width());
      std::uint32_t* out = converted_.data() + static_cast<std::size_t>(y) * width_;
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t* p = &rgba[4 * static_cast<std::size_t>(x)];
        out[x] = (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
      }
    }
    words_ = converted_.data();
    pitch_ = static_cast<std::size_t>(width_);
  }

  // `rows` rows of the window picture from row `top`.
  void Rows(int top, int rows, std::uint32_t* out) const {
    for (int y = top; y < top + rows; ++y, out += windowWidth_) {
      const int inside = y - area_.y;
      if (inside < 0 || inside >= area_.height) {
        std::fill_n(out, windowWidth_, 0u);
        continue;
      }
      std::fill_n(out, area_.x, 0u);
      std::fill(out + area_.x + area_.width, out + windowWidth_, 0u);
      const Tap& row = rows_[static_cast<std::size_t>(inside)];
      const std::uint32_t* above = words_ + static_cast<std::size_t>(row.first) * pitch_;
      const std::uint32_t* below = words_ + static_cast<std::size_t>(row.second) * pitch_;
      std::uint32_t* shown = out + area_.x;
      for (int x = 0; x < area_.width; ++x) {
        const Tap& column = columns_[static_cast<std::size_t>(x)];
        shown[x] = Mix(Mix(above[column.first] & 0xFFFFFFu, above[column.second] & 0xFFFFFFu, column.weight),
                       Mix(below[column.first] & 0xFFFFFFu, below[column.second] & 0xFFFFFFu, column.weight),
                       row.weight);
      }
    }
  }

 private:
  int width_;
  PresentedArea area_;
  int windowWidth_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  const std::uint32_t* words_ = nullptr;
  std::size_t pitch_ = 0;
  std::vector<std::uint32_t> converted_;
};

}  // namespace

HRESULT SdlDisplay::Present(Surface& backBuffer, const RECT*, bool vsync) {
  if (&backBuffer != target_ && (backBuffer.Caps() & DDSCAPS_3DDEVICE) == 0) {
    return ShowPlainSurface(backBuffer);
  }
  if (!Current() || framebuffer_ == 0) {
    return DDERR_NOHWND;
  }
  DeleteReleasedTextures();
  FinishKeptFrame();
  SendWaitingClear();
  // Textures uploaded in this frame no longer need their system memory: once a good part of the heap
  // has been freed that way, it goes back to the system.
  constexpr std::size_t kCompactAfterBytes = 4u << 20;
  if (discardedBytes_ >= kCompactAfterBytes) {
    discardedBytes_ = 0;
    HeapCompact(GetProcessHeap(), 0);
  }
  ReleaseCompilerCodeWhenDue();
  if (vsync != vsync_) {
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    vsync_ = vsync;
  }
  // Drawn straight into the window, the frame needs no copy: the swap shows it.
  bool scaled = false;
  GLint shownArea[4] = {0, 0, targetWidth_, targetHeight_};
  if (drawTarget_ != 0) {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    const int sourceWidth = static_cast<int>(backBuffer.Width());
    const int sourceHeight = static_cast<int>(backBuffer.Height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    clipKnown_ = false;
    scaled = windowWidth != sourceWidth || windowHeight != sourceHeight;
    if (!scaled) {
      glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    } else {
      // Scaled to the window with the aspect kept; the bars are black.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      const PresentedArea area = FitArea(sourceWidth, sourceHeight, windowWidth, windowHeight);
      glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, area.x, area.y, area.x + area.width,
                        area.y + area.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      appliedRenderStates_ = 0;
      shownArea[0] = area.x;
      shownArea[1] = area.y;
      shownArea[2] = area.width;
      shownArea[3] = area.height;
    }
  }
  if (armedRecorder != nullptr) {
    armedRecorder->Present(targetWidth_, targetHeight_, drawTarget_ != 0, shownArea, vsync, refreshInterval_);
    DisarmRecorder();
  }
  // The window layer maps the cursor through the same area while full screen scales the picture.
  SDL_SetWindowData(window_, kPresentedSizeKey,
                    scaled && coveredDesktop_ ? EncodePresentedSize(static_cast<int>(backBuffer.Width()),
                                                                    static_cast<int>(backBuffer.Height()))
                                              : nullptr);
  // Nothing is shown in a window another program destroyed; a swap there may wait for it.
  if (!NativeWindowGone(window_)) {
    SDL_GL_SwapWindow(window_);
  }
  NoteShown();
  ChooseDrawTarget();
  if (vsync != pacedWithVsync_) {
    pacer_.Reset();
    pacedWithVsync_ = vsync;
  }
  if (vsync || unsyncedPacing) {
    const FramePacer::Clock::duration wait = pacer_.Wait(
        FramePacer::Clock::now(), vsync ? refreshInterval_ : FramePacer::UnsyncedInterval(refreshInterval_));
    if (wait > FramePacer::Clock::duration::zero()) {
      std::this_thread::sleep_for(wait);
    }
  } else {
    pacer_.Reset();
  }
  return DD_OK;
}

HRESULT SdlDisplay::ShowPlainSurface(Surface& picture) {
  if (window_ == nullptr) {
    return DDERR_NOHWND;
  }
  if (picture.Memory() == nullptr || picture.Width() == 0 || picture.Height() == 0) {
    return DDERR_INVALIDPARAMS;
  }
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
  if (windowWidth <= 0 || windowHeight <= 0) {
    return DD_OK;  // nothing of the window is seen
  }
  // Stretched over the screen: where the device's target is shown, or the whole window without one.
  const int screenWidth = target_ != nullptr ? static_cast<int>(target_->Width()) : windowWidth;
  const int screenHeight = target_ != nullptr ? static_cast<int>(target_->Height()) : windowHeight;
  PresentedArea area = FitArea(screenWidth, screenHeight, windowWidth, windowHeight);
  area.y = windowHeight - area.y - area.height;  // from the top, as the picture's rows run
  const StretchedPicture stretched(picture, area, windowWidth);
  const PictureRows rows = [&stretched](int top, int count, std::uint32_t* out) {
    stretched.Rows(top, count, out);
  };
  // Under X11 the pixels go straight to the window, so a picture is seen before OpenGL has drawn
  // anything; elsewhere OpenGL copies them in.
  if (!plainSurfacesThroughX || !PutPictureInWindow(window_, windowWidth, windowHeight, rows)) {
    if (!Current()) {
      return DDERR_NOHWND;
    }
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(windowWidth) * windowHeight);
    rows(0, windowHeight, shown.data());
    CopyIntoWindow(shown, windowWidth, windowHeight);
  }
  // The window no longer shows the last frame: the next one is drawn whole.
  lastFrameKnown_ = false;
  // As after a present: the window layer maps the cursor through the area while full screen scales.
  const bool scaled = area.width != windowWidth || area.height != windowHeight;
  SDL_SetWindowData(window_, kPresentedSizeKey,
                    scaled && coveredDesktop_ ? EncodePresentedSize(screenWidth, screenHeight) : nullptr);
  NoteShown();
  return DD_OK;
}

void SdlDisplay::CopyIntoWindow(const std::vector<std::uint32_t>& shown, int width, int height) {
  GLuint texture = 0;
  GLuint framebuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, shown.data());
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The rows run from the top; OpenGL's from the bottom.
  glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (!NativeWindowGone(window_)) {
    SDL_GL_SwapWindow(window_);
  }
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
  clipKnown_ = false;
  ForgetAppliedState();
  ChooseDrawTarget();
}
void SetUnsyncedPacing(bool paced) {
  unsyncedPacing = paced;
}
std::chrono::steady_clock::time_point FirstPictureShown() {
  return firstShown;
}

void SetPlainSurfacesThroughX(bool on) {
  plainSurfacesThroughX = on;
}

}  // namespace platform::sdl
