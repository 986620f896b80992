// Surfaces: CPU memory with a pitch, attachment chains (flipping back buffer, mip-map levels, depth
// buffer), lost state, blits and presentation.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/ddraw/DDraw_Local.h"

namespace platform::ddraw {

// Sets the lost flag on every surface of this DirectDraw object under the core's mutex, so no
// surface can leave the list while it is walked. PresentFrom calls it when a presentation step
// answers DDERR_SURFACELOST.
void DirectDrawCore::MarkAllLost() {
  std::lock_guard lock(mutex);
  for (Surface* s : surfaces) {
    s->SetLost(true);
  }
}

// Width and height are clamped to at least 1, and the pitch is fixed here. Pixel memory is not
// made until Memory() is first asked for. The surface joins the core's list last, under its mutex,
// so MarkAllLost only ever reaches a surface whose fields are already set.
Surface::Surface(std::shared_ptr<DirectDrawCore> core, const DDSURFACEDESC2& desc) : core_(std::move(core)) {
  CountObject(1);
  width_ = std::max<DWORD>(desc.dwWidth, 1);
  height_ = std::max<DWORD>(desc.dwHeight, 1);
  caps_ = desc.ddsCaps;
  format_ = desc.ddpfPixelFormat;
  // Bit counts below 8, zero included, count as 1 byte per pixel, so neither the pitch nor any
  // copy works with 0 bytes.
  bytesPerPixel_ = std::max<DWORD>(format_.dwRGBBitCount / 8, 1);
  // Rows are padded to 16 bytes, as display memory often is: callers must honour the pitch.
  const DWORD rowBytes = width_ * bytesPerPixel_;
  // For example, width 5 at 3 bytes per pixel is 15 row bytes, which rounds up to a pitch of 16;
  // width 10 at 4 bytes is 40, which rounds up to 48.
  pitch_ = static_cast<LONG>((rowBytes + 15u) & ~15u);
  // The size is pitch times height, so it includes the padding of the last row.
  memoryBytes_ = static_cast<std::size_t>(pitch_) * height_;
  mipMapCount_ = (desc.dwFlags & DDSD_MIPMAPCOUNT) != 0 ? desc.dwMipMapCount : 0;
  std::lock_guard lock(core_->mutex);
  core_->surfaces.push_back(this);
}

namespace {

// Surfaces of this size and more (the large textures) take their memory straight from the system, in
// whole huge pages where it offers them: filling a texture of a few megabytes then costs a few page
// faults, not one for every 4 KB, and the pages go back to the system as soon as the texture has been
// handed to the graphics card.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Zeroed memory of `length` bytes (a multiple of kHugePage) aligned to kHugePage; null when the system
// has none.
std::uint8_t* MapZeroedPages(std::size_t length) {
  // One huge page more than asked for is mapped, so an aligned start lies inside the mapping
  // wherever the system places it.
  void* mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
  // Only the aligned part is kept.
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  // With kHugePage at 2 MB, a start 4 KB past a boundary gives aligned = start + 2 MB - 4 KB. A
  // start already on a boundary stays as it is.
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  const std::uintptr_t end = start + length + kHugePage;
  // The head before the aligned start and the tail after aligned + length make up exactly the
  // extra kHugePage bytes. Once both are unmapped, exactly length bytes stay mapped, and that is
  // the length the deleter later unmaps.
  if (aligned > start) {
    munmap(mapped, aligned - start);
  }
  if (end > aligned + length) {
    munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  }
  // The huge-page request is advice only, and its result is not checked.
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<std::uint8_t*>(aligned);
}

}  // namespace

// The choice between munmap and free rests on mappedBytes alone. Mapped memory must therefore
// carry its length in the deleter, and calloc memory must carry 0.
void Surface::FreeMemory::operator()(std::uint8_t* memory) const {
  if (mappedBytes > 0) {
    munmap(memory, mappedBytes);
  } else {
    std::free(memory);
  }
}

// Memory is made lazily under memoryMutex_, so callers on two threads get the same block. A failed
// allocation throws std::bad_alloc and never returns null, so callers index the result directly.
std::uint8_t* Surface::Memory() const {
  std::lock_guard lock(memoryMutex_);
  if (memory_ == nullptr) {
    // Fresh pages, from the system or from calloc, are zero already; they are not written here.
    if (memoryBytes_ >= kHugePage) {
      // The size is rounded up to whole huge pages. For example, 3 MB becomes 4 MB, while an 8 MB
      // surface (2048 by 1024 at 4 bytes) stays 8 MB.
      const std::size_t length = (memoryBytes_ + kHugePage - 1) & ~(kHugePage - 1);
      memory_ = std::unique_ptr<std::uint8_t, FreeMemory>(MapZeroedPages(length), FreeMemory{length});
    } else {
      // memoryBytes_ never changes, so a small surface always takes this branch. reset keeps the
      // deleter the surface was built with, whose mappedBytes is 0.
      memory_.reset(static_cast<std::uint8_t*>(std::calloc(memoryBytes_, 1)));
    }
    if (memory_ == nullptr) {
      throw std::bad_alloc();
    }
    // From here on the zeroed block counts as the surface's pixels, and BringBackMemory stops
    // asking the driver.
    memoryWithDriver_ = false;  // whoever asked fills it
  }
  return memory_.get();
}

bool Surface::HoldsMemory() const {
  std::lock_guard lock(memoryMutex_);
  return memory_ != nullptr;
}

std::size_t Surface::HeapBytes() const {
  std::lock_guard lock(memoryMutex_);
  // Only calloc memory is counted: mapped memory reports 0 even while it is held.
  return memory_ != nullptr && memory_.get_deleter().mappedBytes == 0 ? memoryBytes_ : 0;
}

// The discard is refused while the surface is locked, because the caller still holds a pointer
// from Lock. A surface holding no memory returns true without setting memoryWithDriver_, so that
// flag is set only when pixels were actually dropped.
bool Surface::DiscardMemory() {
  if (locked_.load()) {
    return false;
  }
  std::lock_guard lock(memoryMutex_);
  if (memory_ != nullptr) {
    memory_.reset();
    memoryWithDriver_ = true;
  }
  return true;
}

bool Surface::MemoryWithDriver() const {
  std::lock_guard lock(memoryMutex_);
  // Memory() clears the flag when it makes new memory, so this turns false as soon as fresh memory
  // exists.
  return memoryWithDriver_ && memory_ == nullptr;
}

HRESULT Surface::BringBackMemory() {
  if (!MemoryWithDriver()) {
    return DD_OK;
  }
  // The driver fills the memory through Memory(), and that clears the flag. A DD_OK with the flag
  // still set therefore means nothing was written.
  HRESULT back = core_->driver->ReadBackTexels(*this);
  if (back == DD_OK && MemoryWithDriver()) {
    back = DDERR_SURFACELOST;  // nothing was put back: zeros are not the surface's pixels
  }
  // DDERR_SURFACEBUSY and other failures leave the flag set, so a later call can try again. Only
  // loss clears it, which stops the driver from being asked again.
  if (back == DDERR_SURFACELOST) {
    // No driver holds the pixels any more: asking again would fail again.
    {
      std::lock_guard lock(memoryMutex_);
      memoryWithDriver_ = false;
    }
    SetLost(true);
  }
  return back;
}

// The driver drops its copy first, while the fields are intact. Next the references held on
// attached surfaces and the clipper are given back, which may destroy those objects in turn. Last,
// the surface leaves the core's list. The core stays alive through core_ until this object's
// members are destroyed.
Surface::~Surface() {
  core_->driver->ReleaseSurface(*this);
  for (Surface* s : attached_) {
    s->Release();
  }
  if (clipper_ != nullptr) {
    clipper_->Release();
  }
  {
    std::lock_guard lock(core_->mutex);
    auto& list = core_->surfaces;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  CountObject(-1);
}

// Each successful query adds a reference that the caller must release.
HRESULT Surface::QueryInterface(REFIID riid, LPVOID* ppvObj) {
  if (ppvObj == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  if (riid == IID_IDirectDrawSurface7 || riid == IID_IUnknown) {
    AddRef();
    *ppvObj = static_cast<IDirectDrawSurface7*>(this);
    return DD_OK;
  }
  *ppvObj = nullptr;
  return E_NOINTERFACE;
}

ULONG Surface::AddRef() {
  return ++references_;
}

// The count is read before the delete, so no member is touched after the object is gone.
ULONG Surface::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    delete this;
  }
  return left;
}

HRESULT Surface::Lock(LPRECT lpDestRect, LPDDSURFACEDESC2 desc, DWORD dwFlags, HANDLE) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) {
    return DDERR_INVALIDPARAMS;
  }
  if (lost_) {
    return DDERR_SURFACELOST;
  }
  if ((caps_.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0 || (caps_.dwCaps & DDSCAPS_ZBUFFER) != 0) {
    // Neither the window's own pixels nor the depth buffer are ours to hand out.
    if ((caps_.dwCaps & DDSCAPS_ZBUFFER) != 0) {
      return DDERR_CANTLOCKSURFACE;
    }
  }
  // Right and bottom are exclusive, so {0, 0, width, height} is the whole surface. An empty
  // rectangle or one reaching outside is rejected.
  if (lpDestRect != nullptr &&
      (lpDestRect->left < 0 || lpDestRect->top < 0 || lpDestRect->right > static_cast<LONG>(width_) ||
       lpDestRect->bottom > static_cast<LONG>(height_) || lpDestRect->left >= lpDestRect->right ||
       lpDestRect->top >= lpDestRect->bottom)) {
    return DDERR_INVALIDRECT;
  }
  const HRESULT busy = core_->driver->CheckLock(*this);
  if (busy != DD_OK) {
    return busy;
  }
  bool expected = false;
  // The atomic exchange makes the lock exclusive across threads. A second Lock before Unlock gets
  // DDERR_SURFACEBUSY.
  if (!locked_.compare_exchange_strong(expected, true)) {
    return DDERR_SURFACEBUSY;
  }
  // A render target's pixels stay with the device until the driver copies them into memory.
  // Reading them back here lets the caller see what was drawn.
  if ((caps_.dwCaps & DDSCAPS_3DDEVICE) != 0) {
    core_->driver->ReadBack(*this);
  }
  // A partial update keeps the rest of what the surface holds, and a reader gets it.
  if (const HRESULT back = BringBackMemory(); back != DD_OK) {
    // The lock flag is cleared again when the pixels cannot be brought back, so the failed Lock
    // does not need an Unlock.
    locked_.store(false);
    return back;
  }
  // GetSurfaceDesc zeroes the whole description, which is why lpSurface and DDSD_LPSURFACE have to
  // be set after it.
  GetSurfaceDesc(desc);
  std::uint8_t* base = Memory();
  if (lpDestRect != nullptr) {
    // For example, top 2 and left 3 with pitch 48 at 4 bytes per pixel give an offset of 2*48 +
    // 3*4 = 108 bytes. The caller still steps from row to row by the full pitch.
    base += static_cast<std::size_t>(lpDestRect->top) * pitch_ +
            static_cast<std::size_t>(lpDestRect->left) * bytesPerPixel_;
  }
  desc->lpSurface = base;
  desc->dwFlags |= DDSD_LPSURFACE;
  return DD_OK;
}

HRESULT Surface::Unlock(LPRECT) {
  bool expected = true;
  if (!locked_.compare_exchange_strong(expected, false)) {
    return DDERR_NOTLOCKED;
  }
  // Bumping the version makes drivers upload what the caller wrote.
  Touch();
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) {
    return DDERR_INVALIDPARAMS;
  }
  std::memset(desc, 0, sizeof(DDSURFACEDESC2));
  desc->dwSize = sizeof(DDSURFACEDESC2);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = width_;
  desc->dwHeight = height_;
  desc->lPitch = pitch_;
  desc->ddpfPixelFormat = format_;
  desc->ddsCaps = caps_;
  if (mipMapCount_ != 0) {
    desc->dwFlags |= DDSD_MIPMAPCOUNT;
    desc->dwMipMapCount = mipMapCount_;
  }
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format) {
  if (format == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *format = format_;
  return DD_OK;
}

HRESULT Surface::GetCaps(LPDDSCAPS2 caps) {
  if (caps == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *caps = caps_;
  return DD_OK;
}

// Returns the first attached surface, in attachment order, that has all the given caps bits.
// Asking with 0 matches the first attached surface.
Surface* Surface::AttachedWithCaps(DWORD caps) const {
  for (Surface* s : attached_) {
    if ((s->caps_.dwCaps & caps) == caps) {
      return s;
    }
  }
  return nullptr;
}

std::vector<Surface*> Surface::MipChain() {
  std::vector<Surface*> chain{this};
  Surface* level = this;
  // Each level is the first texture-and-mipmap surface attached to the level before it, so a chain
  // is built by attaching every level to the one above it.
  while ((level = level->AttachedWithCaps(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP)) != nullptr) {
    chain.push_back(level);
  }
  return chain;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* out) {
  if (caps == nullptr || out == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *out = nullptr;
  // Only back-buffer lookups pass through the fault point.
  if ((caps->dwCaps & DDSCAPS_BACKBUFFER) != 0) {
    const HRESULT fault = core_->driver->CheckStep(DisplayStep::GetAttachedBackBuffer, nullptr);
    if (fault != DD_OK) {
      return fault;
    }
  }
  Surface* found = AttachedWithCaps(caps->dwCaps);
  if (found == nullptr) {
    return DDERR_NOTFOUND;
  }
  // The caller receives its own reference, besides the one the attachment list holds.
  found->AddRef();
  *out = found;
  return DD_OK;
}

HRESULT Surface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 other) {
  auto* surface = static_cast<Surface*>(other);
  if (surface == nullptr || surface == this) {
    return DDERR_INVALIDPARAMS;
  }
  const HRESULT fault = core_->driver->CheckStep(DisplayStep::AttachSurface, nullptr);
  if (fault != DD_OK) {
    return fault;
  }
  if (std::find(attached_.begin(), attached_.end(), surface) != attached_.end()) {
    return DDERR_SURFACEALREADYATTACHED;
  }
  // A depth buffer attaches only to a 3D-device surface of the same size, and only one may be
  // attached. Other kinds are checked only for duplicates.
  if ((surface->caps_.dwCaps & DDSCAPS_ZBUFFER) != 0) {
    if ((caps_.dwCaps & DDSCAPS_3DDEVICE) == 0 || surface->width_ != width_ || surface->height_ != height_) {
      return DDERR_CANNOTATTACHSURFACE;
    }
    if (AttachedWithCaps(DDSCAPS_ZBUFFER) != nullptr) {
      return DDERR_SURFACEALREADYATTACHED;
    }
  }
  // The reference taken here is given back by DeleteAttachedSurface or by the destructor.
  surface->AddRef();
  attached_.push_back(surface);
  return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7 other) {
  auto* surface = static_cast<Surface*>(other);
  auto it = std::find(attached_.begin(), attached_.end(), surface);
  if (it == attached_.end()) {
    return DDERR_SURFACENOTATTACHED;
  }
  attached_.erase(it);
  surface->Release();
  return DD_OK;
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
  auto* c = static_cast<Clipper*>(clipper);
  if (c != nullptr) {
    // The new clipper gets its reference before the old one is released, so setting the same
    // clipper again cannot drop its count to zero in between. Passing null detaches the clipper.
    c->AddRef();
  }
  if (clipper_ != nullptr) {
    clipper_->Release();
  }
  clipper_ = c;
  return DD_OK;
}

HRESULT Surface::GetClipper(LPDIRECTDRAWCLIPPER* out) {
  if (out == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *out = clipper_;
  if (clipper_ == nullptr) {
    return DDERR_NOCLIPPERATTACHED;
  }
  clipper_->AddRef();
  return DD_OK;
}

HRESULT Surface::PresentFrom(Surface& source, const RECT* destination, DisplayStep step, bool vsync) {
  const HRESULT fault = core_->driver->CheckStep(step, nullptr);
  // A lost answer from the fault point loses every surface of the DirectDraw object, not only the
  // two involved. Any other fault is passed back without that.
  if (fault == DDERR_SURFACELOST) {
    core_->MarkAllLost();
  }
  if (fault != DD_OK) {
    return fault;
  }
  // Lost state is checked only after the fault point, so the step is still asked for surfaces that
  // are already lost.
  if (lost_ || source.lost_) {
    return DDERR_SURFACELOST;
  }
  const HRESULT result = core_->driver->Present(source, destination, vsync);
  return result;
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7, DWORD dwFlags) {
  if ((caps_.dwCaps & DDSCAPS_FLIP) == 0 || (caps_.dwCaps & DDSCAPS_PRIMARYSURFACE) == 0) {
    return DDERR_NOTFLIPPABLE;
  }
  Surface* back = AttachedWithCaps(DDSCAPS_BACKBUFFER);
  if (back == nullptr) {
    return DDERR_NOTFLIPPABLE;
  }
  // The override target is ignored: the first attached back buffer is shown, with vsync unless
  // DDFLIP_NOVSYNC is set.
  return PresentFrom(*back, nullptr, DisplayStep::Flip, (dwFlags & DDFLIP_NOVSYNC) == 0);
}

HRESULT Surface::Blt(LPRECT lpDestRect, LPDIRECTDRAWSURFACE7 lpDDSrcSurface, LPRECT lpSrcRect, DWORD dwFlags,
                     LPDDBLTFX fx) {
  auto* source = static_cast<Surface*>(lpDDSrcSurface);
  if ((caps_.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0) {
    if (source == nullptr) {
      return DDERR_INVALIDPARAMS;
    }
    // A blit to the primary surface is a presentation, with no rectangle checks and no copy. The
    // pending vertical-blank wait is used up whether it succeeds or fails.
    return PresentFrom(*source, lpDestRect, DisplayStep::Blt,
                       std::exchange(core_->waitForVerticalBlank, false));
  }
  if (lost_ || (source != nullptr && source->lost_)) {
    return DDERR_SURFACELOST;
  }
  RECT dest{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  if (lpDestRect != nullptr) {
    dest = *lpDestRect;
  }
  if (dest.left < 0 || dest.top < 0 || dest.right > static_cast<LONG>(width_) ||
      dest.bottom > static_cast<LONG>(height_) || dest.left >= dest.right || dest.top >= dest.bottom) {
    return DDERR_INVALIDRECT;
  }
  if ((dwFlags & DDBLT_COLORFILL) != 0) {
    if (fx == nullptr) {
      return DDERR_INVALIDPARAMS;
    }
    if (const HRESULT back = BringBackMemory(); back != DD_OK) {
      return back;  // what lies outside the rectangle is kept
    }
    // Each pixel of the rectangle receives the first bytesPerPixel bytes of dwFillColor as they
    // lie in memory.
    for (LONG y = dest.top; y < dest.bottom; ++y) {
      std::uint8_t* row = Memory() + static_cast<std::size_t>(y) * pitch_;
      for (LONG x = dest.left; x < dest.right; ++x) {
        std::memcpy(row + static_cast<std::size_t>(x) * bytesPerPixel_, &fx->dwFillColor, bytesPerPixel_);
      }
    }
    Touch();
    return DD_OK;
  }
  if (source == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  // No conversion is done: the bit count, red mask and alpha mask must match, and pixels are
  // copied byte for byte.
  if (source->format_.dwRGBBitCount != format_.dwRGBBitCount ||
      source->format_.dwRBitMask != format_.dwRBitMask ||
      source->format_.dwRGBAlphaBitMask != format_.dwRGBAlphaBitMask) {
    return DDERR_INVALIDPIXELFORMAT;
  }
  RECT src{0, 0, static_cast<LONG>(source->width_), static_cast<LONG>(source->height_)};
  if (lpSrcRect != nullptr) {
    src = *lpSrcRect;
  }
  if (src.left < 0 || src.top < 0 || src.right > static_cast<LONG>(source->width_) ||
      src.bottom > static_cast<LONG>(source->height_) || src.left >= src.right || src.top >= src.bottom) {
    return DDERR_INVALIDRECT;
  }
  if ((source->caps_.dwCaps & DDSCAPS_3DDEVICE) != 0) {
    core_->driver->ReadBack(*source);
  }
  // Both from the driver when they gave their memory back: the source's pixels are copied, and the
  // target keeps what lies outside the rectangle. A source brought back only to be read gives its
  // memory back again once copied: the driver's copy still holds the same pixels.
  const bool sourceWithDriver = source != this && source->MemoryWithDriver();
  if (const HRESULT back = source->BringBackMemory(); back != DD_OK) {
    return back;
  }
  if (const HRESULT back = BringBackMemory(); back != DD_OK) {
    // A source brought back only for this copy gives its memory back again when the target fails.
    if (sourceWithDriver) {
      source->DiscardMemory();  // as it was: nothing is copied
    }
    return back;
  }
  std::uint8_t* target = Memory();
  const std::uint8_t* from = source->Memory();
  const LONG dw = dest.right - dest.left;
  const LONG dh = dest.bottom - dest.top;
  const LONG sw = src.right - src.left;
  const LONG sh = src.bottom - src.top;
  for (LONG y = 0; y < dh; ++y) {
    // This is a nearest-neighbour stretch, and the 64-bit product keeps y*sh from overflowing.
    // With sh 4 and dh 8 the source rows are 0,0,1,1,2,2,3,3; with sh 8 and dh 4 they are 0,2,4,6.
    const LONG sy = src.top + static_cast<LONG>(static_cast<std::int64_t>(y) * sh / dh);
    std::uint8_t* d = target + static_cast<std::size_t>(dest.top + y) * pitch_ +
                      static_cast<std::size_t>(dest.left) * bytesPerPixel_;
    const std::uint8_t* s = from + static_cast<std::size_t>(sy) * source->pitch_;
    if (dw == sw) {
      // memmove is used because the source and the target may be the same surface with overlapping
      // rectangles.
      std::memmove(d, s + static_cast<std::size_t>(src.left) * bytesPerPixel_,
                   static_cast<std::size_t>(dw) * bytesPerPixel_);
      continue;
    }
    for (LONG x = 0; x < dw; ++x) {
      // Columns are picked the same way as rows, for example x*sw/dw with sw 2 and dw 4 gives
      // 0,0,1,1.
      const LONG sx = src.left + static_cast<LONG>(static_cast<std::int64_t>(x) * sw / dw);
      std::memcpy(d + static_cast<std::size_t>(x) * bytesPerPixel_,
                  s + static_cast<std::size_t>(sx) * bytesPerPixel_, bytesPerPixel_);
    }
  }
  if (sourceWithDriver) {
    source->DiscardMemory();
  }
  // Only the target's version changes: a rediscarded source still matches the driver's copy.
  Touch();
  return DD_OK;
}

HRESULT Surface::BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE7 lpDDSrcSurface, LPRECT lpSrcRect, DWORD) {
  auto* source = static_cast<Surface*>(lpDDSrcSurface);
  if (source == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  RECT src{0, 0, static_cast<LONG>(source->width_), static_cast<LONG>(source->height_)};
  if (lpSrcRect != nullptr) {
    src = *lpSrcRect;
  }
  // The destination has the source rectangle's size at (dwX, dwY). For example, a source of
  // {10,10,42,42} at (0,0) gives {0,0,32,32}, so no stretch happens. The transfer flags are not
  // read.
  RECT dest{static_cast<LONG>(dwX), static_cast<LONG>(dwY), static_cast<LONG>(dwX) + (src.right - src.left),
            static_cast<LONG>(dwY) + (src.bottom - src.top)};
  return Blt(&dest, lpDDSrcSurface, &src, DDBLT_WAIT, nullptr);
}

HRESULT Surface::IsLost() {
  return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Restore() {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->released) {
      return DDERR_WRONGMODE;
    }
  }
  // The version moves only when the surface really was lost and still holds memory, so drivers
  // upload it again.
  if (lost_.exchange(false) && HoldsMemory()) {
    Touch();
  }
  // Restore also runs on every attached surface, in turn on their own attachments.
  for (Surface* s : attached_) {
    s->Restore();
  }
  return DD_OK;
}

HRESULT Surface::GetDDInterface(LPVOID* out) {
  if (out != nullptr) {
    *out = nullptr;
  }
  return DDERR_UNSUPPORTED;
}

// ---------------------------------------------------------------------------------------------------

Clipper::Clipper() {
  CountObject(1);
}

HRESULT Clipper::QueryInterface(REFIID riid, LPVOID* ppvObj) {
  if (ppvObj == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  if (riid == IID_IDirectDrawClipper || riid == IID_IUnknown) {
    AddRef();
    *ppvObj = static_cast<IDirectDrawClipper*>(this);
    return DD_OK;
  }
  *ppvObj = nullptr;
  return E_NOINTERFACE;
}

ULONG Clipper::AddRef() {
  return ++references_;
}

ULONG Clipper::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    // The object count goes down here because the destructor is defaulted.
    CountObject(-1);
    delete this;
  }
  return left;
}

HRESULT Clipper::SetHWnd(DWORD, HWND hWnd) {
  // The flags are not read; only the window is kept, and Window() hands it out.
  window_ = hWnd;
  return DD_OK;
}

HRESULT Clipper::GetHWnd(HWND* out) {
  if (out == nullptr) {
    return DDERR_INVALIDPARAMS;
  }
  *out = window_;
  return DD_OK;
}

}  // namespace platform::ddraw
