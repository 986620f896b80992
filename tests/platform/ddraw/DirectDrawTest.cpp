// The DirectDraw/Direct3D-shaped layer over the headless display: reference counts and attachment
// chains, surface memory, lost surfaces and the fault plan, the mode list, the device's defaults and
// its validation, and the pixel-format conversions drivers use.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ddraw/D3D.h"
#include "platform/ddraw/DDraw_Local.h"
#include "platform/headless/HeadlessDisplay.h"
#include "platform/win32/WinDisplay.h"

namespace {

using platform::headless::DisplayStep;
using platform::headless::HeadlessDisplay;

// Builds a surface description with only the caps filled in. A width of 0 adds no size flags and
// drops the height too, so Describe(DDSCAPS_OFFSCREENPLAIN, 0, 4) carries caps alone, and a
// primary described this way takes its size from the display.
DDSURFACEDESC2 Describe(DWORD caps, DWORD width = 0, DWORD height = 0) {
  DDSURFACEDESC2 d{};
  // dwSize must equal the structure's own size; the "wrong record size" row below shows any other
  // value is refused with DDERR_INVALIDPARAMS.
  d.dwSize = sizeof(d);
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = caps;
  if (width != 0) {
    d.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = width;
    d.dwHeight = height;
  }
  return d;
}

// Same as Describe, but adds DDSCAPS_TEXTURE and any extra caps to the caps, and sets
// DDSD_PIXELFORMAT so the given format is used.
DDSURFACEDESC2 DescribeTexture(DWORD width, DWORD height, const DDPIXELFORMAT& format, DWORD extraCaps = 0) {
  DDSURFACEDESC2 d = Describe(DDSCAPS_TEXTURE | extraCaps, width, height);
  d.dwFlags |= DDSD_PIXELFORMAT;
  d.ddpfPixelFormat = format;
  return d;
}

// Each test gets a fresh headless display. The live-object count is compared at both ends, so any
// interface a test forgets to release fails it in TearDown.
class DirectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = platform::headless::InstallHeadlessDisplay();
    // Taken after the display is installed, so only objects made by the test body are counted.
    baseline_ = platform::ddraw::LiveObjectCount();
  }

  void TearDown() override {
    EXPECT_EQ(platform::ddraw::LiveObjectCount(), baseline_) << "every object was released";
  }

  // Makes an IDirectDraw7 at the given cooperative level. The default DDSCL_NORMAL refuses
  // flipping chains and SetDisplayMode, so tests that need those pass exclusive fullscreen.
  IDirectDraw7* Create(HWND window = reinterpret_cast<HWND>(0x10), DWORD level = DDSCL_NORMAL) {
    IDirectDraw7* dd = nullptr;
    EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    EXPECT_EQ(dd->SetCooperativeLevel(window, level), DD_OK);
    return dd;
  }

  std::shared_ptr<HeadlessDisplay> display_;
  int baseline_ = 0;
};

TEST_F(DirectDrawTest, ReferenceCountsAndReleaseOrder) {
  // Exclusive fullscreen, because a flipping primary is refused with DDERR_NOEXCLUSIVEMODE at the
  // normal level.
  IDirectDraw7* dd = Create(reinterpret_cast<HWND>(0x10), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  DDSURFACEDESC2 primaryDesc =
      Describe(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
  // One back buffer, so the primary is created with a single attached back surface.
  primaryDesc.dwFlags |= DDSD_BACKBUFFERCOUNT;
  primaryDesc.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd->CreateSurface(&primaryDesc, &primary, nullptr), DD_OK);
  IDirectDrawSurface7* second = nullptr;
  // Only one primary may exist per object, and the out pointer is left untouched.
  EXPECT_EQ(dd->CreateSurface(&primaryDesc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);

  // Filter for GetAttachedSurface. The surface it returns carries its own reference, which is why
  // back is released separately below.
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  IDirectDrawSurface7* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  DDSURFACEDESC2 backDesc{};
  backDesc.dwSize = sizeof(backDesc);
  back->GetSurfaceDesc(&backDesc);
  // backDesc gave no width, so the back buffer takes the headless display's size of 1024.
  EXPECT_EQ(backDesc.dwWidth, 1024u) << "the display's size";

  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<LPVOID*>(&d3d)), DD_OK);
  DDSURFACEDESC2 zDesc = Describe(DDSCAPS_ZBUFFER, 1024, 768);
  zDesc.dwFlags |= DDSD_PIXELFORMAT;
  // A z-buffer needs a depth pixel format; the "depth buffer without a depth format" row below is
  // refused without one.
  zDesc.ddpfPixelFormat = platform::ddraw::FormatDepth(32, 8);
  IDirectDrawSurface7* z = nullptr;
  ASSERT_EQ(dd->CreateSurface(&zDesc, &z, nullptr), DD_OK);
  ASSERT_EQ(back->AddAttachedSurface(z), DD_OK);
  // Attaching the same depth buffer twice is refused rather than counted twice.
  EXPECT_EQ(back->AddAttachedSurface(z), DDERR_SURFACEALREADYATTACHED);
  IDirect3DDevice7* device = nullptr;
  // The device is created on the back buffer, which now has depth attached, and that decides the
  // starting ZENABLE.
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), D3D_OK);
  DWORD zEnable = 0;
  device->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable);
  EXPECT_EQ(zEnable, D3DZB_TRUE) << "a device on a target with depth starts with depth on";

  // Release order matters for the counts. The device holds no reference the surfaces see. back and
  // z each stay at 1 because their parent still holds them. Releasing the primary brings the whole
  // chain to zero, which TearDown's live count confirms.
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(back->Release(), 1u) << "the primary keeps its back buffer";
  EXPECT_EQ(z->Release(), 1u) << "the back buffer keeps the attached depth buffer";
  EXPECT_EQ(primary->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  EXPECT_EQ(dd->Release(), 0u);
}

// Table of invalid descriptions. Each one must fail with its own code and leave the out pointer
// null.
TEST_F(DirectDrawTest, SurfaceCreationIsValidated) {
  IDirectDraw7* dd = Create();
  struct Row {
    const char* why;
    DDSURFACEDESC2 desc;
    HRESULT expected;
  };
  DDSURFACEDESC2 noCaps = Describe(DDSCAPS_TEXTURE, 4, 4);
  // The caps value stays set but its flag is cleared, so DDSD_CAPS, not a non-zero value, is what
  // makes caps count.
  noCaps.dwFlags &= ~DDSD_CAPS;
  DDSURFACEDESC2 badSize = Describe(DDSCAPS_TEXTURE, 4, 4);
  badSize.dwSize = 12;
  DDSURFACEDESC2 flip = Describe(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  flip.dwFlags |= DDSD_BACKBUFFERCOUNT;
  flip.dwBackBufferCount = 1;
  DDSURFACEDESC2 zNoFormat = Describe(DDSCAPS_ZBUFFER, 4, 4);
  // DDSCAPS_MIPMAP with a level count but no DDSCAPS_COMPLEX is refused.
  DDSURFACEDESC2 mipWithoutComplex = DescribeTexture(8, 8, platform::ddraw::FormatARGB8888(), DDSCAPS_MIPMAP);
  mipWithoutComplex.dwFlags |= DDSD_MIPMAPCOUNT;
  mipWithoutComplex.dwMipMapCount = 2;
  DDSURFACEDESC2 tooManyLevels =
      DescribeTexture(8, 8, platform::ddraw::FormatARGB8888(), DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
  tooManyLevels.dwFlags |= DDSD_MIPMAPCOUNT;
  // An 8x8 texture has only 4 levels (8, 4, 2, 1), so asking for 5 is refused.
  tooManyLevels.dwMipMapCount = 5;
  const Row rows[] = {
      {"no caps", noCaps, DDERR_INVALIDPARAMS},
      {"wrong record size", badSize, DDERR_INVALIDPARAMS},
      {"zero width", Describe(DDSCAPS_OFFSCREENPLAIN, 0, 4), DDERR_INVALIDPARAMS},
      {"texture beyond the maximum", DescribeTexture(8192, 4, platform::ddraw::FormatARGB8888()),
       DDERR_TOOBIGSIZE},
      {"flipping without exclusive mode", flip, DDERR_NOEXCLUSIVEMODE},
      {"depth buffer without a depth format", zNoFormat, DDERR_INVALIDPIXELFORMAT},
      {"mip levels without a complex surface", mipWithoutComplex, DDERR_INVALIDPARAMS},
      {"more levels than the size has", tooManyLevels, DDERR_INVALIDPARAMS},
  };
  // Each row is copied because CreateSurface takes a non-const description, and rows is const.
  for (Row row : rows) {
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&row.desc, &s, nullptr), row.expected) << row.why;
    // A failed CreateSurface leaves the out pointer null.
    EXPECT_EQ(s, nullptr) << row.why;
  }
  dd->Release();
}

// Walks a mip chain level by level, then checks locking, pitch, sub-rectangle offsets, colour
// fills and same-format copies on a small 565 texture.
TEST_F(DirectDrawTest, MipChainsAndLockedMemory) {
  IDirectDraw7* dd = Create();
  DDSURFACEDESC2 desc =
      DescribeTexture(256, 64, platform::ddraw::FormatARGB8888(), DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
  IDirectDrawSurface7* top = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &top, nullptr), DD_OK);
  std::vector<std::pair<DWORD, DWORD>> sizes;
  IDirectDrawSurface7* level = top;
  // The loop releases every level it visits, including the top. This extra reference balances
  // that, so top stays valid for the Release at the end.
  level->AddRef();
  while (level != nullptr) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    level->GetSurfaceDesc(&d);
    sizes.emplace_back(d.dwWidth, d.dwHeight);
    DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
    IDirectDrawSurface7* next = nullptr;
    // On the last level nothing matches, next stays null and the loop ends. Each level found
    // carries a reference that the next pass releases.
    level->GetAttachedSurface(&caps, &next);
    level->Release();
    level = next;
  }
  // Each level halves both sides, clamped at 1: 256x64, 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1,
  // 1x1. The longer side sets the count: log2(256) + 1 = 9.
  ASSERT_EQ(sizes.size(), 9u) << "256 needs 9 levels";
  EXPECT_EQ(sizes[1], std::make_pair(128u, 32u));
  EXPECT_EQ(sizes[6], std::make_pair(4u, 1u));
  EXPECT_EQ(sizes[8], std::make_pair(1u, 1u));
  // Releasing the top frees the lower levels too; TearDown's live count would catch any that
  // stayed.
  top->Release();

  // 16-bit rows of 3 pixels are padded: the pitch, not the width, steps between rows.
  DDSURFACEDESC2 small = DescribeTexture(3, 2, platform::ddraw::FormatRGB565());
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd->CreateSurface(&small, &texture, nullptr), DD_OK);
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof(locked);
  ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // Three 565 pixels take 6 bytes, so a pitch above 6 shows the rows are padded.
  EXPECT_GT(locked.lPitch, 6);
  // Lock fills the returned description with the surface's pixel format as well as the pointer.
  EXPECT_EQ(locked.ddpfPixelFormat.dwRBitMask, 0xF800u);
  // A surface already locked refuses a second Lock, even with DDLOCK_WAIT.
  EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  // The interface pointer is a platform::ddraw::Surface, which exposes Version for checking
  // uploads.
  auto* surface = static_cast<platform::ddraw::Surface*>(texture);
  const auto before = surface->Version();
  EXPECT_EQ(texture->Unlock(nullptr), DD_OK);
  EXPECT_NE(surface->Version(), before) << "an unlock marks the pixels changed for the next upload";
  EXPECT_EQ(texture->Unlock(nullptr), DDERR_NOTLOCKED);
  // left=1, top=1: row 1, column 1. At 2 bytes per pixel the locked pointer should sit one pitch
  // plus 2 bytes past the full lock's start.
  RECT part{1, 1, 3, 2};
  DDSURFACEDESC2 partLock{};
  partLock.dwSize = sizeof(partLock);
  ASSERT_EQ(texture->Lock(&part, &partLock, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(static_cast<std::uint8_t*>(partLock.lpSurface) - static_cast<std::uint8_t*>(locked.lpSurface),
            locked.lPitch + 2);
  texture->Unlock(nullptr);
  // right=4 is past the 3-pixel width, so the rectangle is refused rather than clipped.
  RECT outside{0, 0, 4, 2};
  EXPECT_EQ(texture->Lock(&outside, &partLock, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);

  DDBLTFX fx{};
  fx.dwSize = sizeof(fx);
  // 0x07E0 is full green in 565, as the conversion table at the end also shows. A null destination
  // rectangle fills the whole surface.
  fx.dwFillColor = 0x07E0;
  ASSERT_EQ(texture->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  IDirectDrawSurface7* copy = nullptr;
  ASSERT_EQ(dd->CreateSurface(&small, &copy, nullptr), DD_OK);
  ASSERT_EQ(copy->Blt(nullptr, texture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(copy->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  std::uint16_t pixel = 0;
  // Reads row 1, column 2 (one pitch plus 4 bytes). This shows the fill and the copy both reached
  // past the first row and stepped by pitch.
  std::memcpy(&pixel, static_cast<std::uint8_t*>(locked.lpSurface) + locked.lPitch + 4, 2);
  EXPECT_EQ(pixel, 0x07E0);
  copy->Unlock(nullptr);
  DDSURFACEDESC2 wide = DescribeTexture(3, 2, platform::ddraw::FormatARGB8888());
  IDirectDrawSurface7* other = nullptr;
  ASSERT_EQ(dd->CreateSurface(&wide, &other, nullptr), DD_OK);
  // Blt does not convert between formats: an 8888 destination with a 565 source is refused.
  EXPECT_EQ(other->Blt(nullptr, texture, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
  other->Release();
  copy->Release();
  texture->Release();
  dd->Release();
}

// A surface's system memory is made at its first use, and a driver holding its own copy of the pixels
// may give it back: a restored surface without memory keeps the driver's copy (it is not marked
// changed), and a later Lock or Blt has the driver put the pixels back first, so that a partial update
// keeps the rest and a copy from the surface copies its pixels. Small surfaces and large ones (whose
// memory comes straight from the system) behave alike; new memory reads as zero.
TEST_F(DirectDrawTest, SurfaceMemoryIsMadeOnUseAndMayBeGivenBack) {
  // Byte fill written over a whole level, and one 32-bit pixel written over it later through a
  // rectangle.
  constexpr std::uint8_t kFill = 0x5A;
  constexpr std::uint32_t kWritten = 0xFF102030u;
  // Whether every pixel holds `value`, but the one at (x, y) (when given) `other`.
  auto holds = [](const DDSURFACEDESC2& locked, std::uint8_t value, LONG x = -1, LONG y = -1,
                  std::uint32_t other = 0) {
    // Rows are stepped by lPitch and only dwWidth pixels are read per row, so row padding is never
    // compared.
    const auto* bytes = static_cast<const std::uint8_t*>(locked.lpSurface);
    for (DWORD row = 0; row < locked.dwHeight; ++row) {
      for (DWORD column = 0; column < locked.dwWidth; ++column) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, bytes + static_cast<std::size_t>(row) * locked.lPitch + 4 * column, 4);
        const bool special = static_cast<LONG>(column) == x && static_cast<LONG>(row) == y;
        // The byte is spread over all four bytes to match a memset: 0x5A * 0x01010101 =
        // 0x5A5A5A5A. x and y default to -1, which no pixel matches.
        if (pixel != (special ? other : value * 0x01010101u)) {
          return false;
        }
      }
    }
    return true;
  };
  IDirectDraw7* dd = Create();
  // 4x4 is the small case. 1024x1024 at 4 bytes is 4 MiB, and 1000x700 is at least 4000 * 700 =
  // 2,800,000 bytes; both are past the 2 MiB line checked below.
  for (const auto& [width, height] : {std::pair<DWORD, DWORD>{4, 4}, {1024, 1024}, {1000, 700}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    DDSURFACEDESC2 desc = DescribeTexture(width, height, platform::ddraw::FormatARGB8888());
    IDirectDrawSurface7* texture = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &texture, nullptr), DD_OK);
    auto* surface = static_cast<platform::ddraw::Surface*>(texture);
    // Creation alone makes no memory.
    EXPECT_FALSE(surface->HoldsMemory()) << "nothing used it yet";
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof(locked);
    ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(surface->HoldsMemory());
    EXPECT_TRUE(holds(locked, 0)) << "new memory reads as zero";
    // Pitch times height, not width times 4, because rows may be padded.
    const std::size_t bytes = static_cast<std::size_t>(locked.lPitch) * height;
    // 2 << 20 is 2 MiB. Under it, the whole locked size is counted as heap memory; at or over it,
    // none is.
    EXPECT_EQ(surface->HeapBytes(), bytes < (std::size_t{2} << 20) ? bytes : 0)
        << "only small surfaces hold heap memory, which a compaction has to give back";
    std::memset(locked.lpSurface, kFill, bytes);
    // Neither DiscardMemory nor KeepTexels takes memory from a surface that is still locked.
    EXPECT_FALSE(surface->DiscardMemory()) << "a locked surface keeps its memory";
    EXPECT_FALSE(display_->KeepTexels(*surface));
    EXPECT_EQ(texture->Unlock(nullptr), DD_OK);
    // Once unlocked, KeepTexels hands the pixels to the driver and frees the memory, heap bytes
    // included.
    EXPECT_TRUE(display_->KeepTexels(*surface)) << "uploaded: the memory goes back";
    EXPECT_FALSE(surface->HoldsMemory());
    EXPECT_EQ(surface->HeapBytes(), 0u);

    // Restoring a lost surface that has no memory leaves Version alone, so the driver's copy is
    // not uploaded over again.
    surface->SetLost(true);
    const auto version = surface->Version();
    EXPECT_EQ(texture->Restore(), DD_OK);
    EXPECT_EQ(surface->Version(), version) << "the driver's copy stays what is drawn";
    surface->SetLost(true);
    // RestoreAllSurfaces takes the same path for this surface as Restore.
    EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
    EXPECT_EQ(surface->Version(), version);

    // One pixel written through a rectangle: the rest of the level is what the driver held.
    RECT one{1, 2, 2, 3};
    ASSERT_EQ(texture->Lock(&one, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    std::memcpy(locked.lpSurface, &kWritten, 4);
    EXPECT_EQ(texture->Unlock(&one), DD_OK);
    EXPECT_NE(surface->Version(), version);
    // A full Lock afterwards sees kFill everywhere except the one written pixel.
    ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(holds(locked, kFill, 1, 2, kWritten)) << "the driver's pixels, and the one written";
    EXPECT_EQ(texture->Unlock(nullptr), DD_OK);

    // A copy from the surface, its memory given back again, copies its pixels; the surface then gives
    // the memory back once more.
    ASSERT_TRUE(display_->KeepTexels(*surface));
    // A system-memory plain surface of the same size and format, used as the copy's destination.
    DDSURFACEDESC2 plainDesc = Describe(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, width, height);
    plainDesc.dwFlags |= DDSD_PIXELFORMAT;
    plainDesc.ddpfPixelFormat = platform::ddraw::FormatARGB8888();
    IDirectDrawSurface7* plain = nullptr;
    ASSERT_EQ(dd->CreateSurface(&plainDesc, &plain, nullptr), DD_OK);
    EXPECT_EQ(plain->Blt(nullptr, texture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The source's pixels are brought back only for the copy and given up again afterwards.
    EXPECT_FALSE(surface->HoldsMemory()) << "read for the copy only";
    ASSERT_EQ(plain->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(holds(locked, kFill, 1, 2, kWritten)) << "the copy";
    EXPECT_EQ(plain->Unlock(nullptr), DD_OK);
    plain->Release();

    // Pixels the driver cannot reach now: the Lock fails and leaves the surface unlocked; the next one
    // gets them.
    display_->Plan().unreachableTexels = 1;
    EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_FALSE(surface->HoldsMemory());
    ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(holds(locked, kFill, 1, 2, kWritten));
    EXPECT_EQ(texture->Unlock(nullptr), DD_OK);

    // Given back with no driver keeping a copy (the one it kept is of pixels since changed): the
    // pixels are lost with it; once restored, new memory, zeroed, for the owner to fill.
    EXPECT_TRUE(surface->DiscardMemory());
    EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(texture->Restore(), DD_OK);
    // After Restore a fresh Lock makes new zeroed memory for the owner to fill.
    ASSERT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(holds(locked, 0)) << "memory made again";
    EXPECT_EQ(texture->Unlock(nullptr), DD_OK);
    texture->Release();
  }
  dd->Release();
}

// A texture whose memory went back after its upload and whose pixels the driver cannot put back fails
// every Lock and Blt that needs them, and does nothing else: it stays unlocked and without memory, its
// pixels unchanged, the description unfilled, a copy's destination as it was and a source read for a
// failed copy without memory again. Pixels out of reach now (DDERR_SURFACEBUSY) come back at the next
// try; pixels the driver no longer holds (DDERR_SURFACELOST) leave the surface lost, and once restored
// its owner fills it again.
TEST_F(DirectDrawTest, TexelsTheDriverCannotPutBackFailLockAndBlt) {
  constexpr std::uint8_t kFill = 0x5A;
  constexpr std::uint8_t kMarker = 0x33;
  constexpr DWORD kSize = 4;
  IDirectDraw7* dd = Create();
  // A texture (or plain surface) with every byte `value`; a texture's memory then goes back, its pixels
  // kept by the driver or not.
  auto make = [&](DWORD caps, std::uint8_t value, bool kept) {
    DDSURFACEDESC2 desc = DescribeTexture(kSize, kSize, platform::ddraw::FormatARGB8888(), 0);
    // The caps are replaced outright, so the plain surface drops DDSCAPS_TEXTURE but keeps
    // DescribeTexture's size and pixel-format flags.
    desc.ddsCaps.dwCaps = caps;
    IDirectDrawSurface7* made = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &made, nullptr), DD_OK);
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof(locked);
    EXPECT_EQ(made->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    std::memset(locked.lpSurface, value, static_cast<std::size_t>(locked.lPitch) * kSize);
    EXPECT_EQ(made->Unlock(nullptr), DD_OK);
    auto* surface = static_cast<platform::ddraw::Surface*>(made);
    if ((caps & DDSCAPS_TEXTURE) != 0) {
      EXPECT_TRUE(kept ? display_->KeepTexels(*surface) : surface->DiscardMemory());
    }
    return made;
  };
  // Whether every byte of the surface is `value`, read with a Lock.
  auto holds = [](IDirectDrawSurface7* s, std::uint8_t value) {
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof(locked);
    if (s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) != DD_OK) {
      return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(locked.lpSurface);
    bool all = true;
    for (DWORD y = 0; y < kSize; ++y) {
      const auto* row = bytes + static_cast<std::size_t>(y) * locked.lPitch;
      all = all && std::all_of(row, row + 4 * kSize, [value](std::uint8_t b) { return b == value; });
    }
    s->Unlock(nullptr);
    return all;
  };
  // Each way of touching the texture that needs its pixels back: whole and partial locks, copies
  // in both directions, a fill, and BltFast from another kept texture.
  enum class Use { kLock, kLockRect, kCopyFrom, kCopyInto, kFill, kCopyFromKeptInto };
  const struct {
    const char* why;
    Use use;
    // The driver keeps the pixels, but the fault plan makes them unreachable once.
    bool kept;  // the driver keeps the pixels, but cannot reach them once
    HRESULT expected;
  } cases[] = {
      {"Lock, out of reach", Use::kLock, true, DDERR_SURFACEBUSY},
      {"Lock of a rectangle, out of reach", Use::kLockRect, true, DDERR_SURFACEBUSY},
      {"copy from it, out of reach", Use::kCopyFrom, true, DDERR_SURFACEBUSY},
      {"copy into it, out of reach", Use::kCopyInto, true, DDERR_SURFACEBUSY},
      {"colour fill, out of reach", Use::kFill, true, DDERR_SURFACEBUSY},
      {"Lock, not kept", Use::kLock, false, DDERR_SURFACELOST},
      {"Lock of a rectangle, not kept", Use::kLockRect, false, DDERR_SURFACELOST},
      {"copy from it, not kept", Use::kCopyFrom, false, DDERR_SURFACELOST},
      {"copy into it, not kept", Use::kCopyInto, false, DDERR_SURFACELOST},
      {"colour fill, not kept", Use::kFill, false, DDERR_SURFACELOST},
      {"copy into it from a kept texture, not kept", Use::kCopyFromKeptInto, false, DDERR_SURFACELOST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Every case gets new surfaces, so no failure carries over into the next one.
    IDirectDrawSurface7* texture = make(DDSCAPS_TEXTURE, kFill, c.kept);
    auto* surface = static_cast<platform::ddraw::Surface*>(texture);
    IDirectDrawSurface7* plain = make(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, kMarker, false);
    // A kept texture holding kMarker: the source for kCopyFromKeptInto, and in every case a check
    // that nothing wrote into it.
    IDirectDrawSurface7* other = make(DDSCAPS_TEXTURE, kMarker, true);
    auto* otherSurface = static_cast<platform::ddraw::Surface*>(other);
    const auto version = surface->Version();
    // Only kept textures get the one-shot fault. A texture that was discarded fails with
    // DDERR_SURFACELOST whatever the plan says.
    display_->Plan().unreachableTexels = c.kept ? 1 : 0;

    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof(locked);
    // The single pixel at column 1, row 1.
    RECT one{1, 1, 2, 2};
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0xFFFFFFFFu;
    HRESULT result = DD_OK;
    switch (c.use) {
      case Use::kLock:
        result = texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
        break;
      case Use::kLockRect:
        // Even a write-only lock of one pixel needs the driver's pixels back, so it fails the same
        // way a full lock does.
        result = texture->Lock(&one, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
        break;
      case Use::kCopyFrom:
        result = plain->Blt(nullptr, texture, nullptr, DDBLT_WAIT, nullptr);
        break;
      case Use::kCopyInto:
        result = texture->Blt(&one, plain, &one, DDBLT_WAIT, nullptr);
        break;
      case Use::kFill:
        result = texture->Blt(&one, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        break;
      case Use::kCopyFromKeptInto:
        // Here the source can be fetched, but the destination cannot. The test requires the source
        // to give its memory back afterwards anyway.
        result = texture->BltFast(1, 1, other, &one, DDBLTFAST_WAIT);
        break;
    }
    EXPECT_EQ(result, c.expected);
    // A failed Lock never sets lpSurface, so the description stays as it was zeroed.
    EXPECT_EQ(locked.lpSurface, nullptr) << "no pixels handed out";
    // DDERR_NOTLOCKED proves the failure left no lock behind.
    EXPECT_EQ(texture->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_FALSE(surface->HoldsMemory()) << "no memory made";
    EXPECT_EQ(surface->Version(), version) << "nothing changed";
    EXPECT_FALSE(otherSurface->HoldsMemory()) << "the source read for the copy gave its memory back";
    EXPECT_TRUE(holds(plain, kMarker)) << "the destination as it was";
    EXPECT_TRUE(holds(other, kMarker));

    // A busy failure leaves the surface usable and the driver still holds the pixels. A lost one
    // needs Restore, which brings zeroed memory.
    if (c.expected == DDERR_SURFACEBUSY) {
      EXPECT_EQ(texture->IsLost(), DD_OK);
      EXPECT_TRUE(holds(texture, kFill)) << "the next try gets the pixels";
    } else {
      EXPECT_EQ(texture->IsLost(), DDERR_SURFACELOST);
      // Calls keep failing while the surface is lost; only Restore clears that.
      EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST) << "until restored";
      EXPECT_EQ(texture->Restore(), DD_OK);
      EXPECT_TRUE(holds(texture, 0)) << "restored: new memory, for the owner to fill";
    }
    other->Release();
    plain->Release();
    texture->Release();
  }
  // Every fault that was set was used up by its case's first failing call.
  EXPECT_EQ(display_->Plan().unreachableTexels, 0);
  dd->Release();
}

// Drives the display's fault plan: locks that report still drawing, a blit that loses every
// surface, restoring one surface or all, and queued answers to TestCooperativeLevel.
TEST_F(DirectDrawTest, FaultPlanLosesSurfacesAndStallsLocks) {
  IDirectDraw7* dd = Create();
  IDirectDrawSurface7* primary = nullptr;
  DDSURFACEDESC2 pd = Describe(DDSCAPS_PRIMARYSURFACE);
  ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
  IDirectDrawSurface7* back = nullptr;
  DDSURFACEDESC2 bd = Describe(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 320, 240);
  ASSERT_EQ(dd->CreateSurface(&bd, &back, nullptr), DD_OK);
  DDSURFACEDESC2 td = DescribeTexture(4, 4, platform::ddraw::FormatARGB8888());
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd->CreateSurface(&td, &texture, nullptr), DD_OK);

  // The next two Locks fail with DDERR_WASSTILLDRAWING even though DDLOCK_WAIT is passed; the
  // third succeeds.
  display_->Plan().stillDrawingLocks = 2;
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof(locked);
  EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  texture->Unlock(nullptr);

  // With this plan, the first blit below passes and the second fails with DDERR_SURFACELOST.
  display_->Plan().Fail(DisplayStep::Blt, DDERR_SURFACELOST, 1, 1);
  EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK) << "the first blit passes";
  EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  // A lost blit marks every surface of the object lost, the texture included, not just the two in
  // the blit.
  EXPECT_EQ(texture->IsLost(), DDERR_SURFACELOST) << "every surface of the object is lost";
  EXPECT_EQ(texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  // The primary and back buffer are still lost, so the blit fails without consulting the plan.
  EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST) << "until restored";
  EXPECT_EQ(texture->Restore(), DD_OK);
  EXPECT_EQ(texture->IsLost(), DD_OK);
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST) << "Restore brings back one surface";
  EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // Only the two successful blits to the primary were recorded as presents: the first, and the one
  // after RestoreAllSurfaces. The failed ones left nothing.
  EXPECT_EQ(display_->Presents().size(), 2u);

  // Queued answers are returned in order; once the queue is empty, DD_OK is returned.
  display_->Plan().cooperativeLevelAnswers = {DDERR_NOEXCLUSIVEMODE, DDERR_WRONGMODE};
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_WRONGMODE);
  EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);

  primary->Release();
  back->Release();
  // The object reaches zero while the texture is still alive, so a surface does not hold its
  // object.
  EXPECT_EQ(dd->Release(), 0u);
  EXPECT_EQ(texture->IsLost(), DDERR_SURFACELOST) << "a surface that outlives its object stays lost";
  // With its object gone, the surface cannot be restored and reports DDERR_WRONGMODE.
  EXPECT_EQ(texture->Restore(), DDERR_WRONGMODE);
  texture->Release();
}

// A vertical-blank wait marks only the next present, and a blit to a non-primary surface neither
// presents nor uses up the wait.
TEST_F(DirectDrawTest, WaitForVerticalBlankSynchronisesTheNextBlitToThePrimary) {
  IDirectDraw7* dd = Create();
  IDirectDrawSurface7* primary = nullptr;
  DDSURFACEDESC2 pd = Describe(DDSCAPS_PRIMARYSURFACE);
  ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
  IDirectDrawSurface7* back = nullptr;
  DDSURFACEDESC2 bd = Describe(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 320, 240);
  ASSERT_EQ(dd->CreateSurface(&bd, &back, nullptr), DD_OK);
  IDirectDrawSurface7* other = nullptr;
  ASSERT_EQ(dd->CreateSurface(&bd, &other, nullptr), DD_OK);

  // DDWAITVB_BLOCKBEGIN returns at once here; the wait is only recorded for the next present.
  ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
  ASSERT_EQ(other->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK) << "not a present";
  ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const auto presents = display_->Presents();
  ASSERT_EQ(presents.size(), 2u);
  EXPECT_TRUE(presents[0].vsync) << "the blit after the wait";
  EXPECT_FALSE(presents[1].vsync) << "one wait covers one present";

  other->Release();
  back->Release();
  primary->Release();
  EXPECT_EQ(dd->Release(), 0u);
}

// The desktop sets the upper bound of the mode list. Reported modes are added to the standard
// sizes, and 24-bit depths appear as 32.
TEST_F(DirectDrawTest, ModeListReachesTheDesktopSize) {
  display_->Plan().desktop = {1280, 1024, 24, 75};
  display_->Plan().reportedModes = {{1280, 1024, 24, 75}, {1000, 700, 32, 60}};
  DEVMODEA desktop{};
  desktop.dmSize = sizeof(desktop);
  // ENUM_CURRENT_SETTINGS on the null device reports the planned desktop, but with its 24 bits
  // turned into 32.
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
  EXPECT_EQ(desktop.dmBitsPerPel, 32u) << "a 24-bit desktop reports 32";
  EXPECT_EQ(desktop.dmPelsWidth, 1280u);
  // Only the null device name is answered; any named device fails.
  EXPECT_FALSE(EnumDisplaySettingsA("other", ENUM_CURRENT_SETTINGS, &desktop));

  IDirectDraw7* dd = Create();
  std::vector<DDSURFACEDESC2> modes;
  // A lambda with no captures converts to the plain callback pointer. The vector travels through
  // the context argument.
  dd->EnumDisplayModes(0, nullptr, &modes, [](LPDDSURFACEDESC2 d, LPVOID context) -> HRESULT {
    static_cast<std::vector<DDSURFACEDESC2>*>(context)->push_back(*d);
    return DDENUMRET_OK;
  });
  auto has = [&](DWORD w, DWORD h, DWORD bits) {
    for (const DDSURFACEDESC2& m : modes) {
      if (m.dwWidth == w && m.dwHeight == h && m.ddpfPixelFormat.dwRGBBitCount == bits)
        return true;
    }
    return false;
  };
  // Each size, standard or reported, is listed at both 16 and 32 bits, up to the 1280x1024 desktop
  // and no further.
  for (DWORD bits : {16u, 32u}) {
    EXPECT_TRUE(has(640, 480, bits));
    EXPECT_TRUE(has(800, 600, bits));
    EXPECT_TRUE(has(1152, 864, bits));
    EXPECT_TRUE(has(1280, 1024, bits));
    EXPECT_TRUE(has(1000, 700, bits)) << "a mode the display reports";
    EXPECT_FALSE(has(1600, 1200, bits)) << "nothing larger than the desktop";
  }
  // No mode in the list has 24 bits, including the 24-bit desktop itself.
  for (const DDSURFACEDESC2& m : modes) {
    EXPECT_NE(m.ddpfPixelFormat.dwRGBBitCount, 24u);
  }
  // At the normal cooperative level, a mode change is refused before the mode is even checked.
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
  dd->SetCooperativeLevel(reinterpret_cast<HWND>(0x10), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 24, 0, 0), DD_OK) << "24 bits are set as 32";
  EXPECT_EQ(display_->CurrentMode().bitsPerPixel, 32u);
  // Modes larger than the desktop are refused even in exclusive mode.
  EXPECT_EQ(dd->SetDisplayMode(1600, 1200, 32, 0, 0), DDERR_INVALIDMODE);
  dd->Release();
  EXPECT_EQ(display_->CurrentMode().width, 0u) << "the desktop's mode comes back with the object";
}

// Each test gets a 64x48 software-RGB device on an offscreen 3D target with no depth buffer.
// TearDown releases the device first and expects it to reach zero, before the base fixture checks
// the live count.
class DeviceTest : public DirectDrawTest {
 protected:
  void SetUp() override {
    DirectDrawTest::SetUp();
    dd_ = Create();
    dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<LPVOID*>(&d3d_));
    DDSURFACEDESC2 bd = Describe(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 64, 48);
    dd_->CreateSurface(&bd, &target_, nullptr);
    ASSERT_EQ(d3d_->CreateDevice(IID_IDirect3DRGBDevice, target_, &device_), D3D_OK);
  }
  void TearDown() override {
    EXPECT_EQ(device_->Release(), 0u);
    target_->Release();
    d3d_->Release();
    dd_->Release();
    DirectDrawTest::TearDown();
  }
  // v starts at 0, so a state that GetRenderState leaves unwritten reads as 0.
  DWORD RenderState(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device_->GetRenderState(s, &v);
    return v;
  }
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  IDirectDrawSurface7* target_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
};

TEST_F(DeviceTest, StatesNobodySetKeepDirect3DDefaults) {
  EXPECT_EQ(RenderState(D3DRENDERSTATE_LIGHTING), static_cast<DWORD>(TRUE));
  EXPECT_EQ(RenderState(D3DRENDERSTATE_AMBIENT), 0u);
  EXPECT_EQ(RenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW);
  // ZENABLE starts off here because the target has no depth, unlike the device on the back buffer
  // with depth attached.
  EXPECT_EQ(RenderState(D3DRENDERSTATE_ZENABLE), D3DZB_FALSE) << "no depth buffer attached";
  EXPECT_EQ(RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
  EXPECT_EQ(RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ZERO);
  DWORD op = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, D3DTOP_MODULATE);
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &op);
  // Only stage 0 starts with MODULATE; later stages start disabled.
  EXPECT_EQ(op, D3DTOP_DISABLE);
  device_->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &op);
  // Each stage's texture-coordinate index starts at its own stage number, so stage 3 reads 3.
  EXPECT_EQ(op, 3u);
  D3DVIEWPORT7 viewport{};
  device_->GetViewport(&viewport);
  // The default viewport covers the 64-pixel-wide target, with depth range ending at 1.
  EXPECT_EQ(viewport.dwWidth, 64u);
  EXPECT_FLOAT_EQ(viewport.dvMaxZ, 1.0f);
  D3DDEVICEDESC7 caps{};
  device_->GetCaps(&caps);
  EXPECT_EQ(caps.dwDevCaps & D3DDEVCAPS_HWRASTERIZATION, 0u) << "the RGB device is the software one";
  EXPECT_TRUE(caps.deviceGUID == IID_IDirect3DRGBDevice);
}

// Checks that draws need an open scene, that index and vertex-format errors are caught, that a
// depth clear needs a depth buffer, and the parameter checks on stages, states, transforms and
// lights.
TEST_F(DeviceTest, CallsAreValidated) {
  // XYZ + NORMAL + TEX1 is 3 + 3 + 2 floats, 32 bytes per vertex, so this holds exactly three
  // vertices.
  std::vector<std::uint8_t> vertices(32 * 3, 0);
  WORD indices[] = {0, 1, 2};
  // Index 3 points past the three vertices.
  WORD beyond[] = {0, 1, 3};
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, fvf, vertices.data(), 3, indices, 3, 0),
            D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_SCENE_IN_SCENE);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, fvf, vertices.data(), 3, indices, 3, 0),
            D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, fvf, vertices.data(), 3, beyond, 3, 0),
            DDERR_INVALIDPARAMS)
      << "an index past the vertices";
  // D3DFVF_NORMAL alone has no position, so the vertex format is refused.
  EXPECT_EQ(
      device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_NORMAL, vertices.data(), 3, indices, 3, 0),
      D3DERR_INVALIDVERTEXFORMAT);
  // The target has no depth buffer attached, so a depth clear is refused.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_ZBUFFER_NOTPRESENT);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  // Only the one valid draw inside the scene was recorded; refused draws and the one before
  // BeginScene left nothing.
  ASSERT_EQ(display_->Draws().size(), 1u);
  EXPECT_EQ(display_->Draws()[0].vertexFormat, fvf);

  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof(locked);
  ASSERT_EQ(target_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, locked.lpSurface, 4);
  // Only the colour bytes are compared; the top byte is masked off.
  EXPECT_EQ(pixel & 0xFFFFFF, 0x102030u) << "the clear reached the render target's memory";
  target_->Unlock(nullptr);

  // The render target was not created with DDSCAPS_TEXTURE, so it cannot be bound to a stage.
  EXPECT_EQ(device_->SetTexture(0, target_), DDERR_INVALIDPARAMS) << "only textures bind to stages";
  // Stages run 0 to 7, so stage 8 is refused.
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_MODULATE), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->SetRenderState(0, 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->SetTransform(99, nullptr), DDERR_INVALIDPARAMS);

  D3DLIGHT7 light{};
  EXPECT_EQ(device_->SetLight(0, &light), DDERR_INVALIDPARAMS) << "a light of kind 0 is refused";
  // Enabling an index that was never set creates a default light, which the next lines read back.
  EXPECT_EQ(device_->LightEnable(5, TRUE), D3D_OK);
  ASSERT_EQ(device_->GetLight(5, &light), D3D_OK);
  EXPECT_EQ(light.dltType, D3DLIGHT_DIRECTIONAL) << "enabling an unset light makes the default one";
  EXPECT_FLOAT_EQ(light.dvDirection.z, 1.0f);
  // Indices 10 to 16 add seven lights to light 5, which makes eight enabled.
  for (DWORD i = 10; i < 17; ++i) {
    EXPECT_EQ(device_->LightEnable(i, TRUE), D3D_OK);
  }
  // A ninth enabled light is refused.
  EXPECT_EQ(device_->LightEnable(17, TRUE), D3DERR_LIGHT_SET_FAILED) << "eight lights at most";
}

// Creates, fills and releases 200 mip textures on a worker thread while the main thread keeps
// drawing and presenting through the same object.
TEST_F(DeviceTest, TexturesMadeOnAWorkerWhileTheMainThreadPresents) {
  IDirectDrawSurface7* primary = nullptr;
  DDSURFACEDESC2 pd = Describe(DDSCAPS_PRIMARYSURFACE);
  ASSERT_EQ(dd_->CreateSurface(&pd, &primary, nullptr), DD_OK);
  std::atomic<bool> done{false};
  std::atomic<int> made{0};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      DDSURFACEDESC2 td =
          DescribeTexture(16, 16, platform::ddraw::FormatARGB8888(), DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
      IDirectDrawSurface7* texture = nullptr;
      // A failed creation is skipped without counting, so made reaching 200 means every creation
      // succeeded. A failed Lock still counts.
      if (dd_->CreateSurface(&td, &texture, nullptr) != DD_OK)
        continue;
      DDSURFACEDESC2 locked{};
      locked.dwSize = sizeof(locked);
      if (texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) == DD_OK) {
        std::memset(locked.lpSurface, 0x7F, static_cast<std::size_t>(locked.lPitch) * locked.dwHeight);
        texture->Unlock(nullptr);
      }
      texture->Release();
      ++made;
    }
    done = true;
  });
  // The main thread keeps presenting until the worker finishes, so the two overlap for the
  // worker's whole run.
  while (!done) {
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device_->EndScene();
    primary->Blt(nullptr, target_, nullptr, DDBLT_WAIT, nullptr);
  }
  worker.join();
  EXPECT_EQ(made.load(), 200);
  primary->Release();
}

// Each row is a packed pixel in its format and the RGBA it converts to. PackRGBA must turn those
// bytes back into the same value.
TEST(PixelFormatTest, ConversionsToRGBA) {
  using namespace platform::ddraw;
  struct Row {
    DDPIXELFORMAT format;
    DWORD value;
    std::uint8_t rgba[4];
  };
  const Row rows[] = {
      {FormatRGB565(), 0xF800, {255, 0, 0, 255}},
      {FormatRGB565(), 0x07E0, {0, 255, 0, 255}},
      {FormatARGB1555(), 0x801F, {0, 0, 255, 255}},
      {FormatARGB1555(), 0x7C00, {255, 0, 0, 0}},
      {FormatARGB4444(), 0x80F0, {0, 255, 0, 136}},
      {FormatXRGB8888(), 0x00123456, {0x12, 0x34, 0x56, 255}},
      {FormatARGB8888(), 0x80123456, {0x12, 0x34, 0x56, 0x80}},
  };
  for (const Row& row : rows) {
    std::uint8_t rgba[4] = {};
    // The DWORD's own bytes are the input. On a little-endian machine, the 16-bit formats read its
    // low two bytes.
    ConvertRowToRGBA(row.format, reinterpret_cast<const std::uint8_t*>(&row.value), rgba, 1);
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(rgba[c], row.rgba[c]) << std::hex << row.value << " channel " << c;
    }
    // Packing goes back exactly: 0x80F0 converts to {0, 255, 0, 136} and packs to 0x80F0 again.
    EXPECT_EQ(PackRGBA(row.format, rgba[0], rgba[1], rgba[2], rgba[3]), row.value) << std::hex << row.value;
  }

  // A longer row of 32-bit pixels: each one converted in place, alpha kept only where the format has it.
  const DWORD pixels[] = {0x80123456, 0x00FFFFFF, 0xFF000000, 0x01ABCDEF, 0x7F102030};
  std::uint8_t argb[sizeof pixels];
  std::memcpy(argb, pixels, sizeof pixels);
  for (const DDPIXELFORMAT& format : {FormatARGB8888(), FormatXRGB8888()}) {
    const bool alpha = format.dwRGBAlphaBitMask != 0;
    // Four extra bytes past the 20 that five RGBA pixels need, pre-filled with 0xCD so any write
    // past the row shows up.
    std::uint8_t out[sizeof pixels + 4];
    std::memset(out, 0xCD, sizeof out);
    ConvertRowToRGBA(format, argb, out, 5);
    for (int x = 0; x < 5; ++x) {
      // The output is in R, G, B, A byte order: bits 16 to 23 of the packed value come first.
      const std::uint8_t expected[4] = {
          static_cast<std::uint8_t>(pixels[x] >> 16), static_cast<std::uint8_t>(pixels[x] >> 8),
          static_cast<std::uint8_t>(pixels[x]),
          alpha ? static_cast<std::uint8_t>(pixels[x] >> 24) : std::uint8_t{255}};
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(out[4 * x + c], expected[c]) << "pixel " << x << " channel " << c << " alpha " << alpha;
      }
    }
    // Bytes 20 to 23 are the extra four, just past 5 * 4.
    for (int pad = 20; pad < 24; ++pad) {
      EXPECT_EQ(out[pad], 0xCD) << "nothing is written past the row";
    }
  }
}

}  // namespace
