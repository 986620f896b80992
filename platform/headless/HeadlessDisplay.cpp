// The headless display driver: plausible answers, a fault plan, and records for tests.
#include "platform/headless/HeadlessDisplay.h"

#include <algorithm>
#include <cstring>

namespace platform::headless {

// The returned pointer shares ownership with the one passed to InstallDisplayDriver, so a test can
// reach the plan and records of the driver that the DirectDraw objects use.
std::shared_ptr<HeadlessDisplay> InstallHeadlessDisplay() {
  auto display = std::make_shared<HeadlessDisplay>();
  ddraw::InstallDisplayDriver(display);
  return display;
}

// Each accessor below copies its member under the mutex, so the caller gets a snapshot that later
// calls cannot change.
std::vector<RecordedCall> HeadlessDisplay::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int HeadlessDisplay::CountCalls(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

// Matches the name and the first recorded argument only; for Present that argument is the windowed
// flag, so CountCalls("Present", 1) counts windowed presents.
int HeadlessDisplay::CountCalls(const std::string& name, DWORD a) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const RecordedCall& c) { return c.name == name && c.a == a; }));
}

std::vector<DrawRecord> HeadlessDisplay::Draws() const {
  std::lock_guard lock(mutex_);
  return draws_;
}

std::vector<PresentRecord> HeadlessDisplay::Presents() const {
  std::lock_guard lock(mutex_);
  return presents_;
}

// Only the three logs are emptied; the last frame, window, mode, plan and kept texels stay as they
// are.
void HeadlessDisplay::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  draws_.clear();
  presents_.clear();
}

std::vector<std::uint32_t> HeadlessDisplay::Frame() const {
  std::lock_guard lock(mutex_);
  return frame_;
}

DWORD HeadlessDisplay::FrameWidth() const {
  std::lock_guard lock(mutex_);
  return frameWidth_;
}

DWORD HeadlessDisplay::FrameHeight() const {
  std::lock_guard lock(mutex_);
  return frameHeight_;
}

HWND HeadlessDisplay::Window() const {
  std::lock_guard lock(mutex_);
  return window_;
}

bool HeadlessDisplay::FullScreen() const {
  std::lock_guard lock(mutex_);
  return fullScreen_;
}

DisplayMode HeadlessDisplay::CurrentMode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

bool HeadlessDisplay::DeviceOpen() const {
  std::lock_guard lock(mutex_);
  return openDevices_ > 0;
}

DisplayMode HeadlessDisplay::GetDesktopMode() {
  std::lock_guard lock(mutex_);
  return plan_.desktop;
}

std::vector<DisplayMode> HeadlessDisplay::GetReportedModes() {
  std::lock_guard lock(mutex_);
  // An empty list in the plan reports the desktop mode as the only mode on offer.
  if (plan_.reportedModes.empty()) {
    return {plan_.desktop};
  }
  return plan_.reportedModes;
}

std::vector<DDPIXELFORMAT> HeadlessDisplay::GetDepthFormats() {
  {
    std::lock_guard lock(mutex_);
    if (plan_.depthFormats) {
      return *plan_.depthFormats;
    }
  }
  // The lock's scope has ended here, so the base class's list is fetched without holding the
  // mutex.
  return DisplayDriver::GetDepthFormats();
}

HRESULT HeadlessDisplay::CheckStep(DisplayStep step, const GUID* deviceId) {
  std::lock_guard lock(mutex_);
  // A refused device answers before the step is counted, and it uses up none of the faults planned
  // for CreateDevice.
  if (step == DisplayStep::CreateDevice && deviceId != nullptr) {
    for (const auto& [id, result] : plan_.refusedDevices) {
      if (id == *deviceId) {
        return result;
      }
    }
  }
  ++stepCounts_[step];
  // Faults are used up in the order they were planned: a fault first lets `skip` calls pass, then
  // fails `times` calls (or every call when negative).
  auto range = plan_.steps.equal_range(step);
  // The first fault with calls left decides. Fail(step, E, 2, 1) lets call 1 pass (skip goes from
  // 1 to 0) and fails calls 2 and 3 (times goes from 2 to 1 to 0). From call 4 that fault is
  // passed over for the next fault of the step, or DD_OK. The multimap keeps equal keys in
  // insertion order.
  for (auto it = range.first; it != range.second; ++it) {
    DisplayFaultPlan::StepFault& fault = it->second;
    if (fault.times == 0) {
      continue;
    }
    if (fault.skip > 0) {
      --fault.skip;
      return DD_OK;
    }
    // A negative count is never decremented, so that fault fails every later call.
    if (fault.times > 0) {
      --fault.times;
    }
    return fault.result;
  }
  return DD_OK;
}

HRESULT HeadlessDisplay::TestCooperativeLevel(HWND, bool) {
  std::lock_guard lock(mutex_);
  if (plan_.cooperativeLevelAnswers.empty()) {
    return DD_OK;
  }
  const HRESULT answer = plan_.cooperativeLevelAnswers.front();
  plan_.cooperativeLevelAnswers.pop_front();
  return answer;
}

HRESULT HeadlessDisplay::CheckLock(const ddraw::Surface&) {
  std::lock_guard lock(mutex_);
  if (plan_.stillDrawingLocks > 0) {
    --plan_.stillDrawingLocks;
    return DDERR_WASSTILLDRAWING;
  }
  return DD_OK;
}

bool HeadlessDisplay::KeepTexels(ddraw::Surface& texture) {
  // The copy is Pitch times Height bytes and is taken before DiscardMemory gives the memory back;
  // when the discard fails, nothing is kept.
  const std::uint8_t* memory = texture.Memory();
  std::vector<std::uint8_t> texels(memory,
                                   memory + static_cast<std::size_t>(texture.Pitch()) * texture.Height());
  if (!texture.DiscardMemory()) {
    return false;
  }
  std::lock_guard lock(mutex_);
  // Stored under the surface's identity with its current version, replacing any earlier copy for
  // that surface.
  keptTexels_[texture.Identity()] = {texture.Version(), std::move(texels)};
  return true;
}

HRESULT HeadlessDisplay::ReadBackTexels(ddraw::Surface& texture) {
  std::lock_guard lock(mutex_);
  // The busy answers are used up before the kept texels are looked at, so they are given even for
  // a surface with a valid copy.
  if (plan_.unreachableTexels > 0) {
    --plan_.unreachableTexels;
    return DDERR_SURFACEBUSY;
  }
  const auto kept = keptTexels_.find(texture.Identity());
  if (kept == keptTexels_.end() || kept->second.version != texture.Version()) {
    return DDERR_SURFACELOST;  // none kept, or of pixels since changed
  }
  std::copy(kept->second.bytes.begin(), kept->second.bytes.end(), texture.Memory());
  return DD_OK;
}

void HeadlessDisplay::ReleaseSurface(ddraw::Surface& surface) {
  std::lock_guard lock(mutex_);
  keptTexels_.erase(surface.Identity());
}

HRESULT HeadlessDisplay::SetWindow(HWND window, bool fullScreen) {
  std::lock_guard lock(mutex_);
  window_ = window;
  fullScreen_ = fullScreen;
  return DD_OK;
}

HRESULT HeadlessDisplay::SetDisplayMode(const DisplayMode& mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  return DD_OK;
}

void HeadlessDisplay::RestoreDisplayMode() {
  std::lock_guard lock(mutex_);
  mode_ = {};
}

// The count is set to 1, not incremented, so one CloseDevice makes DeviceOpen false however many
// opens came before.
HRESULT HeadlessDisplay::OpenDevice(ddraw::Surface&) {
  std::lock_guard lock(mutex_);
  openDevices_ = 1;
  return DD_OK;
}

void HeadlessDisplay::CloseDevice() {
  std::lock_guard lock(mutex_);
  openDevices_ = 0;
}

HRESULT HeadlessDisplay::Clear(const ddraw::DeviceState& state, DWORD flags, D3DCOLOR colour, float, DWORD) {
  // Only the render target is written; depth and stencil clears are accepted without effect.
  if ((flags & D3DCLEAR_TARGET) == 0) {
    return DD_OK;
  }
  ddraw::Surface& target = *state.renderTarget;
  const DDPIXELFORMAT& format = target.Format();
  // D3DCOLOR is 0xAARRGGBB, so 0x80FF0000 splits into red 0xFF, green 0, blue 0 and alpha 0x80
  // before it is packed into the target's pixel format.
  const DWORD value =
      ddraw::PackRGBA(format, static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                      static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 24));
  const D3DVIEWPORT7& v = state.viewport;
  const DWORD bytes = target.BytesPerPixel();
  // The viewport is clipped to the target: a 640x480 viewport at the origin of a 320x240 target
  // fills only those 320x240 pixels. Each pixel gets the first BytesPerPixel bytes of the packed
  // value.
  for (DWORD y = v.dwY; y < v.dwY + v.dwHeight && y < target.Height(); ++y) {
    std::uint8_t* row = target.Memory() + static_cast<std::size_t>(y) * target.Pitch();
    for (DWORD x = v.dwX; x < v.dwX + v.dwWidth && x < target.Width(); ++x) {
      std::memcpy(row + static_cast<std::size_t>(x) * bytes, &value, bytes);
    }
  }
  target.Touch();
  return DD_OK;
}

HRESULT HeadlessDisplay::Draw(ddraw::DeviceState& state, const ddraw::DrawCall& call) {
  DrawRecord record;
  record.primitiveType = call.primitiveType;
  record.vertexFormat = call.vertexFormat;
  record.vertexCount = call.vertexCount;
  record.indexCount = call.indexCount;
  record.wideIndices = call.wideIndices;
  // Indices are widened to 32 bits from a 16- or 32-bit source, as wideIndices says, so the record
  // does not depend on the caller's buffer. With no index pointer the list stays empty, but
  // indexCount is still recorded.
  if (call.indices != nullptr) {
    record.indices.resize(call.indexCount);
    for (DWORD i = 0; i < call.indexCount; ++i) {
      record.indices[i] = call.wideIndices ? static_cast<const std::uint32_t*>(call.indices)[i]
                                           : static_cast<const std::uint16_t*>(call.indices)[i];
    }
  }
  record.state = state;
  // The copying above runs without the mutex, which guards only the shared log.
  std::lock_guard lock(mutex_);
  draws_.push_back(std::move(record));
  return DD_OK;
}

HRESULT HeadlessDisplay::Present(ddraw::Surface& backBuffer, const RECT* destination, bool vsync) {
  // Each row is first turned into RGBA bytes, then repacked as 0xAARRGGBB: the bytes {0x11, 0x22,
  // 0x33, 0xFF} become 0xFF112233.
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(backBuffer.Width()) * backBuffer.Height());
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(backBuffer.Width()) * 4);
  for (DWORD y = 0; y < backBuffer.Height(); ++y) {
    ddraw::ConvertRowToRGBA(backBuffer.Format(),
                            backBuffer.Memory() + static_cast<std::size_t>(y) * backBuffer.Pitch(),
                            rgba.data(), backBuffer.Width());
    for (DWORD x = 0; x < backBuffer.Width(); ++x) {
      const std::uint8_t* p = &rgba[4 * x];
      frame[static_cast<std::size_t>(y) * backBuffer.Width() + x] =
          (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
          (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    }
  }
  std::lock_guard lock(mutex_);
  frame_ = std::move(frame);
  frameWidth_ = backBuffer.Width();
  frameHeight_ = backBuffer.Height();
  PresentRecord record;
  // A present counts as windowed when it has a destination rectangle or the window is not full
  // screen.
  record.windowed = destination != nullptr || !fullScreen_;
  if (destination != nullptr) {
    record.destination = *destination;
  }
  record.vsync = vsync;
  presents_.push_back(record);
  // Logged as Present with a = windowed and b = vsync, alongside the fuller PresentRecord.
  calls_.push_back({"Present", static_cast<DWORD>(record.windowed), static_cast<DWORD>(vsync), 0});
  return DD_OK;
}

void HeadlessDisplay::RecordCall(const char* name, DWORD a, DWORD b, DWORD c) {
  std::lock_guard lock(mutex_);
  calls_.push_back({name, a, b, c});
}

}  // namespace platform::headless
