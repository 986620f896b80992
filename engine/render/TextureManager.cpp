/*
 * Keeps one shared, reference-counted Texture2D for each combination of diffuse name, opacity name
 * and mip-mapping, found through a lower-cased key. A texture is made from images given by the
 * caller, from images loaded through the file manager, or from a source callback. While a
 * SurfacesOnFirstUse scope is open on the calling thread, LoadTexture reads only the file headers,
 * makes the texture without a surface, and records the memory that surface will take;
 * BuildWaitingSurface later builds such surfaces one per call. Every image goes through Normalise,
 * which resizes it to the nearest power of two within the device limits, before a device texture
 * is made, and GetTextureImages rebuilds the same images on request.
 */
#include "engine/render/TextureManager.h"

#include <cstdio>
#include <functional>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FilePaths.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFormat.h"
#include "engine/render/Texture2D.h"
#include "platform/win32/WinFiles.h"

namespace CorvantisEngine {

namespace {

// Zero counts as a power of two here; Normalise checks the 65536 limit separately.
bool IsPowerOfTwo(std::uint32_t value) {
  return value == 0 || (value & (value - 1)) == 0;
}

// How many SurfacesOnFirstUse this thread has open.
thread_local int surfacesOnFirstUse = 0;

// Little-endian, as the BMP and TGA header fields are stored.
std::uint32_t U16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads up to n bytes at an offset of a file; answers how many it got.
using ReadAt = std::function<std::size_t(std::uint32_t offset, std::size_t n, std::uint8_t* out)>;

// A side must be between 1 and Image::kMaxImageSide inclusive.
bool SideAccepted(std::uint32_t side) {
  return side > 0 && side <= Image::kMaxImageSide;
}

// The headers the readers check before they decode, and the image each would make: a size and the bits
// per pixel (8-bit BMP palettes give 24 bits, 16-bit TGA pixels 32). False for a header the reader
// refuses.
bool ReadBmpHeader(const ReadAt& read, std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) {
  // The 54 bytes are the file header followed by the info header, whose width, height, bit count
  // and compression lie at offsets 18, 22, 28 and 30.
  std::uint8_t header[54];
  if (read(0, sizeof header, header) != sizeof header || U16(header) != 0x4D42) {
    return false;
  }
  const std::uint32_t bitCount = U16(header + 28);
  const std::uint32_t compression = U32(header + 30);
  width = U32(header + 18);
  // The height is read unsigned, so a height stored as negative reads as a very large value and
  // fails SideAccepted.
  height = U32(header + 22);
  if (!SideAccepted(width) || !SideAccepted(height) || (bitCount != 8 && bitCount != 24 && bitCount != 32) ||
      (bitCount == 8 && compression != 0)) {
    return false;
  }
  // 8 and 24 both give 24, because palette pixels expand to RGB; 32 stays 32.
  bits = bitCount == 32 ? 32 : 24;
  return true;
}

bool ReadTgaHeader(const ReadAt& read, std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) {
  std::uint8_t header[18];
  // TGA has no signature, so only the size and the depth are checked.
  if (read(0, sizeof header, header) != sizeof header) {
    return false;
  }
  const std::uint32_t depth = header[16];
  width = U16(header + 12);
  height = U16(header + 14);
  if (!SideAccepted(width) || !SideAccepted(height) ||
      (depth != 8 && depth != 16 && depth != 24 && depth != 32)) {
    return false;
  }
  // 8 gives 8, 24 gives 24, and both 16 and 32 give 32.
  bits = depth == 8 ? 8 : (depth == 24 ? 24 : 32);
  return true;
}

// The start-of-image marker, then the marker segments up to the frame header, which holds the size and
// the number of components (1 or 3 are read).
bool ReadJpegHeader(const ReadAt& read, std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) {
  // The bound counts every step of the scan, fill bytes included, so a file without a frame header
  // stops after 256 steps.
  constexpr int kMaxSegments = 256;
  std::uint8_t bytes[10];
  if (read(0, 2, bytes) != 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    return false;
  }
  std::uint32_t offset = 2;
  for (int segment = 0; segment < kMaxSegments; ++segment) {
    if (read(offset, 2, bytes) != 2 || bytes[0] != 0xFF) {
      return false;
    }
    const std::uint8_t marker = bytes[1];
    if (marker == 0xFF) {
      offset += 1;  // a fill byte
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      offset += 2;  // markers without a segment
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) {
      return false;  // the image data or its end before any frame
    }
    if (read(offset + 2, 2, bytes) != 2) {
      return false;
    }
    // The segment length is big-endian and counts its own two bytes, which is why the next marker
    // lies at offset + 2 + length.
    const std::uint32_t length = (static_cast<std::uint32_t>(bytes[0]) << 8) | bytes[1];
    // C0 to CF are frame headers except C4, C8 and CC, which are other segments.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (read(offset + 4, 6, bytes) != 6) {
        return false;
      }
      // The frame header starts with a precision byte, then the height, the width and the
      // component count.
      height = (static_cast<std::uint32_t>(bytes[1]) << 8) | bytes[2];
      width = (static_cast<std::uint32_t>(bytes[3]) << 8) | bytes[4];
      const std::uint32_t components = bytes[5];
      if (!SideAccepted(width) || !SideAccepted(height) || (components != 1 && components != 3)) {
        return false;
      }
      // One component gives 8 bits and three give 24.
      bits = components * 8;
      return true;
    }
    if (length < 2) {
      // A length below 2 would leave the offset in place or move it backward, so the scan stops
      // instead.
      return false;
    }
    offset += 2 + length;
  }
  return false;
}

}  // namespace

TextureManager::SurfacesOnFirstUse::SurfacesOnFirstUse() {
  // LoadTexture defers surfaces only while this per-thread count is above zero, so a scope opened
  // on one thread has no effect on another.
  ++surfacesOnFirstUse;
}

TextureManager::SurfacesOnFirstUse::~SurfacesOnFirstUse() {
  --surfacesOnFirstUse;
}

TextureManager::TextureManager(MessageManager* log, FileManager* fileManager, Config* config,
                               TimerManager* timerManager, RenderSystem* renderSystem)
    : log_(log),
      fileManager_(fileManager),
      config_(config),
      timerManager_(timerManager),
      renderSystem_(renderSystem) {}

TextureManager::~TextureManager() {
  // Textures go whatever their reference count; their owners are being torn down too.
  for (auto& entry : entries_) {
    // Deletion ignores the reference counts, so any Texture2D pointer still held elsewhere dangles
    // after this.
    delete entry->texture;
    entry->texture = nullptr;
  }
  entries_.clear();
}

std::string TextureManager::MakeKey(const std::string& diffuseName, const std::string& opacityName,
                                    bool mipMapping) {
  // Names are lower-cased, so lookups ignore case: ("Rock.BMP", "", true) gives
  // "diffuse_rock.bmp_with_mip_mapping".
  std::string key = "diffuse_" + StringToLowerCopy(diffuseName);
  if (!opacityName.empty()) {
    key += "_plus_opacity_" + StringToLowerCopy(opacityName);
  }
  if (mipMapping) {
    key += "_with_mip_mapping";
  }
  return key;
}

std::uint32_t TextureManager::TargetSize(std::uint32_t size, std::uint32_t maxSize) {
  std::uint64_t p = 1;
  while (p < size) {
    p <<= 1;
  }
  // The nearest power of two; a tie goes upward.
  std::uint64_t target = (p - size <= size - p / 2) ? p : p / 2;
  if (target == 0) {
    // A size of 0 gives p = 1 and then p / 2 = 0, which becomes 1 here.
    target = 1;
  }
  // A limit of 0 means no limit; a limit is applied as it is, whether or not it is a power of two.
  if (maxSize != 0 && target > maxSize) {
    target = maxSize;
  }
  return static_cast<std::uint32_t>(target);
}

TextureManager::Entry* TextureManager::Find(const std::string& key) {
  for (auto& entry : entries_) {
    if (entry->key == key) {
      return entry.get();
    }
  }
  return nullptr;
}

// Every cache hit in the Create and Load methods returns through here, so each pointer they return
// carries one reference for ReleaseTexture to drop.
Texture2D* TextureManager::Referenced(const std::string& key) {
  Entry* entry = Find(key);
  if (entry == nullptr) {
    return nullptr;
  }
  entry->texture->AddReference();
  return entry->texture;
}

std::unique_ptr<TextureManager::Entry> TextureManager::NewEntry(const std::string& key,
                                                                const std::string& diffuseName,
                                                                const std::string& opacityName) {
  auto entry = std::make_unique<Entry>();
  entry->key = key;
  entry->diffuseName = diffuseName;
  entry->opacityName = opacityName;
  return entry;
}

Texture2D* TextureManager::Hold(std::unique_ptr<Entry> entry) {
  // Entries are added only here and only with a texture, so entries_ never holds a null texture; a
  // rejected entry is destroyed together with the images it owns, and null is returned.
  Texture2D* texture = entry->texture;
  if (texture != nullptr) {
    entries_.push_back(std::move(entry));
  }
  return texture;
}

TextureManager::Entry* TextureManager::Find(const Texture2D* texture) {
  if (texture == nullptr) {
    return nullptr;
  }
  // A linear search by pointer; null or unknown textures answer null.
  for (auto& entry : entries_) {
    if (entry->texture == texture) {
      return entry.get();
    }
  }
  return nullptr;
}

void TextureManager::Normalise(const std::string& diffuseName, const std::string& opacityName, Image& diffuse,
                               Image* opacity, bool warn) {
  const std::uint32_t width = diffuse.GetWidth();
  const std::uint32_t height = diffuse.GetHeight();
  // The warning is decided from the original size, before the resize below.
  if (warn && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > 65536 || height > 65536)) {
    log_->Warning("Texture Manager: \"" + diffuseName + "\" image size should be power of two");
  }
  const std::uint32_t targetWidth = TargetSize(width, GetMaxTextureWidth());
  const std::uint32_t targetHeight = TargetSize(height, GetMaxTextureHeight());
  if (targetWidth != width || targetHeight != height) {
    // For example 300 x 200 becomes 256 x 256: 300 lies between 256 and 512 and is 44 from 256,
    // while 200 is 56 from 256 and 72 from 128.
    diffuse.Resize(targetWidth, targetHeight, Image::kFilterBilinear);
  }
  if (opacity != nullptr &&
      (opacity->GetWidth() != diffuse.GetWidth() || opacity->GetHeight() != diffuse.GetHeight())) {
    if (warn) {
      log_->Warning("Texture Manager: \"" + opacityName + "\" image size should be the same as \"" +
                    diffuseName + "\"");
    }
    // The opacity image follows the diffuse image's final size, not its own nearest power of two.
    opacity->Resize(diffuse.GetWidth(), diffuse.GetHeight(), Image::kFilterBilinear);
  }
}

Texture2D* TextureManager::Create(const std::string& key, bool mipMapping, const std::string& diffuseName,
                                  const std::string& opacityName, Image& diffuse, Image* opacity) {
  // Sizes are warned about here; the rebuild paths in GetTextureImages normalise without warnings.
  Normalise(diffuseName, opacityName, diffuse, opacity, true);
  return CreateDeviceTexture(key, &diffuse, opacity, mipMapping);
}

Texture2D* TextureManager::CreateTexture(bool keepImages, bool mipMapping, const std::string& diffuseName,
                                         const std::string& opacityName, Image* diffuse, Image* opacity) {
  const std::string key = MakeKey(diffuseName, opacityName, mipMapping);
  // With keepImages the entry owns both pointers, so one image passed for both would be deleted
  // twice; the copy gives each its own owner.
  if (keepImages && opacity != nullptr && opacity == diffuse) {
    // One image given for both: the opacity becomes a copy so that each is owned once.
    opacity = new Image(*diffuse);
  }
  if (Texture2D* held = Referenced(key)) {
    // On a hit the images are not needed, and when ownership was handed over they are deleted
    // here, including the copy made above.
    if (keepImages) {
      delete diffuse;
      delete opacity;
    }
    return held;
  }
  std::unique_ptr<Entry> entry = NewEntry(key, diffuseName, opacityName);
  if (keepImages) {
    entry->diffuse.reset(diffuse);
    entry->opacity.reset(opacity);
  } else {
    entry->diffuse = std::make_unique<Image>(*diffuse);
    if (opacity != nullptr) {
      entry->opacity = std::make_unique<Image>(*opacity);
    }
  }
  entry->texture = Create(key, mipMapping, diffuseName, opacityName, *entry->diffuse, entry->opacity.get());
  // Returning here destroys the entry, and with keepImages the caller's images go with it; without
  // keepImages the caller's images are left as they were passed.
  if (entry->texture == nullptr) {
    // A render system that makes no textures leaves nothing to share or release.
    return nullptr;
  }
  // Normalise resized the copies, so the caller's images are overwritten with the resized
  // versions.
  if (!keepImages) {
    // The caller's images show what the texture was made from, as they would have without the copy.
    *diffuse = *entry->diffuse;
    if (opacity != nullptr) {
      *opacity = *entry->opacity;
    }
  }
  return Hold(std::move(entry));
}

Texture2D* TextureManager::CreateTexture(bool mipMapping, const std::string& diffuseName,
                                         const std::string& opacityName, std::unique_ptr<Image> diffuse,
                                         std::unique_ptr<Image> opacity, ImageSource source) {
  const std::string key = MakeKey(diffuseName, opacityName, mipMapping);
  if (Texture2D* held = Referenced(key)) {
    return held;
  }
  std::unique_ptr<Entry> entry = NewEntry(key, diffuseName, opacityName);
  entry->source = std::move(source);
  // With a source and no image, the texture is made without a surface; GetTextureImages later asks
  // the source for the images.
  if (diffuse == nullptr && entry->source) {
    // Made without a surface: the first use rebuilds it from the source.
    entry->texture = CreateDeviceTexture(key, nullptr, nullptr, mipMapping);
  } else {
    if (diffuse == nullptr) {
      diffuse = std::make_unique<Image>();
    }
    // A missing or empty image is replaced by a checkerboard, so a texture is still made; the
    // images are not kept in the entry and go when this call returns.
    if (diffuse->IsEmpty()) {
      diffuse->MakeCheckerboard(log_);
    }
    entry->texture = Create(key, mipMapping, diffuseName, opacityName, *diffuse, opacity.get());
  }
  return Hold(std::move(entry));
}

Texture2D* TextureManager::LoadTexture(bool mipMapping, const std::string& diffuseName,
                                       const std::string& opacityName) {
  const std::string key = MakeKey(diffuseName, opacityName, mipMapping);
  if (Texture2D* held = Referenced(key)) {
    return held;
  }
  std::unique_ptr<Entry> entry = NewEntry(key, diffuseName, opacityName);
  // Only the headers are read before the first draw. A file that is missing, does not open or has a
  // header its reader refuses is loaded at once, so that it is reported now, once, as any load reports
  // it, and its checkerboard is made and counted like any other texture.
  PictureSize diffuseSize;
  PictureSize opacitySize;
  // Deferral needs an open SurfacesOnFirstUse scope on this thread and readable headers; an
  // opacity file with the same name as the diffuse file is not read a second time.
  if (surfacesOnFirstUse > 0 && ReadPictureSize(diffuseName, diffuseSize) &&
      (opacityName.empty() || opacityName == diffuseName || ReadPictureSize(opacityName, opacitySize))) {
    // The texture names its files for its first draw and counts the memory its surface will take.
    entry->texture = CreateDeviceTexture(key, nullptr, nullptr, mipMapping);
    // The entry is destroyed on return, so nothing is held for a texture the render system did not
    // make.
    if (entry->texture == nullptr) {
      return nullptr;
    }
    entry->texture->WaitForFirstUse(diffuseName, opacityName);
    // The estimate uses the diffuse header only; an opacity map makes it count 32 bits per pixel.
    entry->firstUseMemory = SurfaceMemory(diffuseSize, !opacityName.empty(), entry->texture->IsMipMapped());
  } else {
    Image* diffuse = nullptr;
    Image* opacity = nullptr;
    LoadImages(diffuseName, opacityName, diffuse, opacity);
    // Both images are freed on return; a rebuild reads the files again through LoadImages.
    std::unique_ptr<Image> diffuseOwner(diffuse);
    std::unique_ptr<Image> opacityOwner(opacity);
    // Files are read again when the surface must be rebuilt; nothing is kept.
    entry->texture = Create(key, mipMapping, diffuseName, opacityName, *diffuse, opacity);
  }
  return Hold(std::move(entry));
}

void TextureManager::ReleaseTexture(Texture2D* texture) {
  if (texture == nullptr) {
    return;
  }
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->texture == texture) {
      // Only a count that reaches zero or below deletes the texture and removes its entry; a
      // pointer not held by the manager is ignored.
      if (texture->RemoveReference() <= 0) {
        delete texture;
        entries_.erase(it);
      }
      return;
    }
  }
}

bool TextureManager::BuildWaitingSurface() {
  // At most one surface is built per call, the first waiting one in entry order; calling until the
  // answer is false builds them all.
  for (const auto& entry : entries_) {
    if (entry->texture->IsWaitingForFirstUse()) {
      entry->texture->BuildWaitingSurface();
      return true;
    }
  }
  return false;
}

std::uint32_t TextureManager::GetVideoMemoryUsed() const {
  std::uint32_t total = 0;
  for (const auto& entry : entries_) {
    // A texture waiting for its first use counts what its surface will take.
    total +=
        entry->texture->IsWaitingForFirstUse() ? entry->firstUseMemory : entry->texture->GetVideoMemory();
  }
  return total;
}

void TextureManager::GetTextureNames(std::vector<Texture2D*>& textures) const {
  textures.clear();
  // Entries are appended on creation and erased on release, so the list follows creation order.
  for (const auto& entry : entries_) {
    textures.push_back(entry->texture);
  }
}

void TextureManager::GetTextureImages(Texture2D* texture, Image*& diffuse, Image*& opacity,
                                      bool& deleteImages) {
  diffuse = nullptr;
  opacity = nullptr;
  deleteImages = false;
  Entry* entry = Find(texture);
  if (entry == nullptr) {
    return;
  }
  // Images kept by the entry are lent and stay owned by it, so deleteImages stays false.
  if (entry->diffuse != nullptr) {
    diffuse = entry->diffuse.get();
    opacity = entry->opacity.get();
    return;
  }
  if (entry->source) {
    std::unique_ptr<Image> madeDiffuse;
    std::unique_ptr<Image> madeOpacity;
    entry->source(madeDiffuse, madeOpacity);
    // A source that gives nothing or an empty image is answered with a checkerboard; an empty
    // opacity image is dropped.
    if (madeDiffuse == nullptr || madeDiffuse->IsEmpty()) {
      madeDiffuse = std::make_unique<Image>();
      madeDiffuse->MakeCheckerboard(log_);
    }
    if (madeOpacity != nullptr && madeOpacity->IsEmpty()) {
      madeOpacity.reset();
    }
    diffuse = madeDiffuse.release();
    opacity = madeOpacity.release();
  } else {
    LoadImages(entry->diffuseName, entry->opacityName, diffuse, opacity);
  }
  Normalise(entry->diffuseName, entry->opacityName, *diffuse, opacity, false);
  // The images made or loaded here belong to the caller, who must delete both.
  deleteImages = true;
}

void TextureManager::LoadFirstUseImages(const std::string& diffuseName, const std::string& opacityName,
                                        Image*& diffuse, Image*& opacity) {
  LoadImages(diffuseName, opacityName, diffuse, opacity);
  // The caller owns both images; the diffuse image is never null because LoadImages falls back to
  // a checkerboard.
  Normalise(diffuseName, opacityName, *diffuse, opacity, true);
}

bool TextureManager::ReadPictureSize(const std::string& name, PictureSize& size) const {
  const ImageFileType type = ImageFileTypeOf(name);
  if (fileManager_ == nullptr || type == ImageFileType::kUnknown) {
    return false;
  }
  // ImageFileTypeOf is not kBmp, kTga or kUnknown here, so every other type is read as JPEG.
  bool (*readHeader)(const ReadAt&, std::uint32_t&, std::uint32_t&, std::uint32_t&) =
      type == ImageFileType::kBmp ? ReadBmpHeader
                                  : (type == ImageFileType::kTga ? ReadTgaHeader : ReadJpegHeader);
  // The file manager's own order: the disk first, then the packs.
  const std::string full = fileManager_->ResolvePath(name);
  if (FileManager::IsFileOnDisk(full)) {
    // The disk file is opened without any sharing restriction, so other readers and writers of it
    // are not blocked.
    std::FILE* file = _fsopen(files::BinaryFullPath(full).c_str(), "rb", _SH_DENYNO);
    if (file == nullptr) {
      return false;
    }
    const ReadAt read = [file](std::uint32_t offset, std::size_t n, std::uint8_t* out) -> std::size_t {
      // A failed seek reads nothing, which the header readers treat as a short file.
      return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 ? std::fread(out, 1, n, file) : 0;
    };
    const bool valid = readHeader(read, size.width, size.height, size.bits);
    std::fclose(file);
    return valid;
  }
  // The packs are searched only when no disk file exists, matching OpenFile's order.
  if (!fileManager_->FindInPacks(name)) {
    return false;
  }
  // A pack entry is read in parts: only the header's bytes are taken from the archive.
  std::unique_ptr<FileBinary> file;
  try {
    file.reset(fileManager_->OpenFileInParts(name));
  } catch (const FileError&) {
    return false;
  }
  const ReadAt read = [&file](std::uint32_t offset, std::size_t n, std::uint8_t* out) -> std::size_t {
    // Offsets at or beyond the entry's end read nothing, so a header reader stops instead of
    // reading past the entry.
    if (offset >= file->GetSize()) {
      return 0;
    }
    file->Seek(FileBinary::kFromStart, static_cast<std::int32_t>(offset));
    std::uint32_t got = 0;
    file->Read(out, static_cast<std::uint32_t>(n), &got);
    return got;
  };
  return readHeader(read, size.width, size.height, size.bits);
}

std::uint32_t TextureManager::SurfaceMemory(const PictureSize& size, bool withOpacity, bool mipMapped) const {
  // An opacity map makes the surface 32 bits per pixel; an 8-bit picture is counted as 24.
  std::uint32_t depth = withOpacity ? 32 : size.bits;
  if (depth == 8) {
    depth = 24;
  }
  std::uint32_t width = TargetSize(size.width, GetMaxTextureWidth());
  std::uint32_t height = TargetSize(size.height, GetMaxTextureHeight());
  std::uint64_t total = 0;
  while (true) {
    total += static_cast<std::uint64_t>(width) * height * depth / 8;
    // With mip-mapping every level down to 1 x 1 is added, and the longer side keeps halving after
    // the shorter one has reached 1: 256 x 256 at 24 bits gives 196608 for the top level and
    // 262143 for the whole chain.
    if (!mipMapped || (width == 1 && height == 1)) {
      break;
    }
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  return static_cast<std::uint32_t>(total);
}

void TextureManager::LoadImages(const std::string& diffuseName, const std::string& opacityName,
                                Image*& diffuse, Image*& opacity) {
  auto loadedDiffuse = std::make_unique<Image>();
  // A failed or empty load gives a checkerboard, so the diffuse image is never null.
  if (!loadedDiffuse->Load(log_, fileManager_, diffuseName) || loadedDiffuse->IsEmpty()) {
    loadedDiffuse->MakeCheckerboard(log_);
  }
  std::unique_ptr<Image> loadedOpacity;
  if (!opacityName.empty()) {
    loadedOpacity = std::make_unique<Image>();
    if (opacityName == diffuseName) {
      // One file used for both is loaded once and copied.
      loadedOpacity->CopyFrom(*loadedDiffuse);
    } else {
      loadedOpacity->Load(log_, fileManager_, opacityName);
    }
    // An opacity image that fails to load or is empty is dropped, so the texture is made without
    // one.
    if (loadedOpacity->IsEmpty()) {
      loadedOpacity.reset();
    }
  }
  // Ownership of both images passes to the caller.
  diffuse = loadedDiffuse.release();
  opacity = loadedOpacity.release();
}

}  // namespace CorvantisEngine
