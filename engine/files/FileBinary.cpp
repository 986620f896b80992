/*
 * Wraps one binary file, written through a C stdio handle or read from one of three sources: a
 * whole-file buffer, a read handle kept open, or a fetch callback that supplies parts on demand.
 * Read tries the buffer first, then the handle, then the callback. Position and size are 32-bit;
 * Seek clamps the position, and the typed readers and writers build on Read and Write with
 * little-endian four-byte values and count-prefixed strings. Failures throw FileError; the
 * destructor closes the file and logs a failed close instead of throwing.
 */
#include "engine/files/FileBinary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FilePaths.h"
#include "platform/win32/WinFiles.h"

namespace CorvantisEngine {

namespace {

std::string OpenErrorText(const std::string& name) {
  return "Failed to open \"" + name + "\" file";
}

std::string CountText(std::uint64_t n) {
  return std::to_string(n);
}

}  // namespace

FileBinary::FileBinary(MessageManager* log, const std::string& name, bool write, bool preload,
                       bool fromMemory, std::uint32_t size, const void* bytes)
    : log_(log), name_(name), write_(write) {
  const std::string full = files::BinaryFullPath(name);

  if (write) {
    handle_ = _fsopen(full.c_str(), "wb", _SH_DENYNO);
    if (handle_ == nullptr) {
      const int openError = errno;  // before the message is built, which may run first
      throw FileError(OpenErrorText(name), openError);
    }
    return;
  }

  // A null bytes pointer gives a zero-filled buffer, so such a file reads as zeros; a size of 0
  // still gets a one-byte buffer, so memory_ is non-null and Read takes the memory branch.
  if (fromMemory) {
    size_ = size;
    // Bytes given are copied over the whole buffer, so it needs no clearing first.
    memory_ = bytes != nullptr ? std::make_unique_for_overwrite<std::uint8_t[]>(size > 0 ? size : 1)
                               : std::make_unique<std::uint8_t[]>(size > 0 ? size : 1);
    if (size > 0 && bytes != nullptr) {
      std::memcpy(memory_.get(), bytes, size);
    }
    return;
  }

  handle_ = _fsopen(full.c_str(), "rb", _SH_DENYNO);
  if (handle_ == nullptr) {
    throw FileError(OpenErrorText(name));
  }
  // The length is found by seeking to the end and back; ftell's -1 on failure is refused by the
  // check below.
  std::fseek(handle_, 0, SEEK_END);
  const long length = std::ftell(handle_);
  std::fseek(handle_, 0, SEEK_SET);
  if (length < 0 || static_cast<unsigned long>(length) > 0xFFFFFFFFul) {
    // The formats address files with 32-bit offsets.
    std::fclose(handle_);
    handle_ = nullptr;
    throw FileError(OpenErrorText(name));
  }
  size_ = static_cast<std::uint32_t>(length);
  // A preloaded file, or one of at most kMemoryLimit bytes, is read whole and its handle closed; a
  // larger one keeps the handle open for Read's fread branch.
  if (preload || size_ <= kMemoryLimit) {
    // Filled by the read in full, or dropped when the read falls short.
    memory_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_ > 0 ? size_ : 1);
    const std::size_t got = size_ > 0 ? std::fread(memory_.get(), 1, size_, handle_) : 0;
    std::fclose(handle_);
    handle_ = nullptr;
    // On a short read the buffer is dropped and the constructor throws, so no object is left
    // holding part of a file.
    if (got != size_) {
      memory_.reset();
      throw FileError("Failed to read " + CountText(size_) + " bytes from \"" + name_ + "\" file");
    }
  }
}

// Adopts the caller's buffer, which must hold size bytes; a null buffer is replaced by one byte so
// Read still uses the memory branch.
FileBinary::FileBinary(MessageManager* log, const std::string& name, std::unique_ptr<std::uint8_t[]> bytes,
                       std::uint32_t size)
    : log_(log), name_(name), write_(false) {
  size_ = size;
  memory_ = bytes != nullptr ? std::move(bytes) : std::make_unique<std::uint8_t[]>(1);
}

// Neither a handle nor a buffer exists here, so every Read goes to fetch_ with the tracked
// position.
FileBinary::FileBinary(MessageManager* log, const std::string& name, Fetch fetch, std::uint32_t size)
    : log_(log), name_(name), write_(false), size_(size), fetch_(std::move(fetch)) {}

// The destructor must not throw, so a failed flush or close of a written file only reaches the
// log, and is lost when there is no log.
FileBinary::~FileBinary() {
  try {
    Close();
  } catch (const Error& error) {
    if (log_ != nullptr) {
      log_->Error(error.GetMessage());
    }
  }
}

void FileBinary::Close() {
  if (handle_ == nullptr) {
    return;
  }
  // The handle is cleared before anything can throw, so a second Close (the destructor's) does
  // nothing; errno is taken right after each call because the next call may overwrite it.
  std::FILE* handle = handle_;
  handle_ = nullptr;
  const bool flushed = !write_ || std::fflush(handle) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(handle) == 0;
  const int closeError = errno;
  // Failures on a read handle are ignored; for a written file the flush's errno is reported if the
  // flush failed, otherwise the close's.
  if (write_ && !(flushed && closed)) {
    throw FileError("Failed to write " + CountText(size_) + " bytes from \"" + name_ + "\" file",
                    flushed ? closeError : flushError);
  }
}

void FileBinary::Flush(bool toDisk) {
  if (!write_ || handle_ == nullptr) {
    return;
  }
  // With toDisk the C runtime's buffer is flushed and the file is also committed to disk through
  // _commit.
  if (std::fflush(handle_) != 0 || (toDisk && _commit(_fileno(handle_)) != 0)) {
    const int writeError = errno;  // before the message is built, which may run first
    throw FileError("Failed to write " + CountText(size_) + " bytes from \"" + name_ + "\" file", writeError);
  }
}

bool FileBinary::Seek(std::uint32_t origin, std::int32_t offset) {
  bool exact = true;
  std::int64_t target = 0;
  switch (origin) {
    case kFromStart:
      target = offset;
      break;
    case kFromEnd:
      // From the end the offset counts backwards: size 100 and offset 10 give position 90.
      target = static_cast<std::int64_t>(size_) - offset;
      break;
    case kFromCurrent:
      target = static_cast<std::int64_t>(position_) + offset;
      break;
    default:
      return false;
  }
  // A read position stays on a byte of the file: [0, size - 1]; an empty file only has position 0. A
  // file being written may also stand at its end, where the next write appends.
  const std::int64_t last =
      write_ ? static_cast<std::int64_t>(size_) : (size_ > 0 ? static_cast<std::int64_t>(size_) - 1 : 0);
  // Clamped example: a read file of 100 bytes seeked from the start to 150 stands at 99 (a written
  // one at 100), and false is returned.
  if (target < 0) {
    target = 0;
    exact = false;
  } else if (target > last) {
    target = last;
    exact = false;
  }
  position_ = static_cast<std::uint32_t>(target);
  // The handle follows the tracked position, so an on-demand read continues where the seek ended.
  if (handle_ != nullptr) {
    std::fseek(handle_, static_cast<long>(position_), SEEK_SET);
  }
  return exact;
}

void FileBinary::ThrowReadError(std::uint64_t n) const {
  throw FileError("Failed to read " + CountText(n) + " bytes from \"" + name_ + "\" file");
}

// A zero-byte read never fails; otherwise the count is limited to the bytes remaining after
// position_.
void FileBinary::Read(void* destination, std::uint32_t n, std::uint32_t* outCount) {
  if (n == 0) {
    if (outCount != nullptr) {
      *outCount = 0;
    }
    return;
  }
  const std::uint32_t available = GetRemaining();
  std::uint32_t count = std::min(n, available);
  if (count > 0) {
    if (memory_ != nullptr) {
      std::memcpy(destination, memory_.get() + position_, count);
    } else if (handle_ != nullptr && !write_) {
      // In write mode this branch is skipped and no other source exists, so reads from a written
      // file give 0 bytes.
      count = static_cast<std::uint32_t>(std::fread(destination, 1, count, handle_));
    } else if (fetch_) {
      // The fetch result is capped at count, so a callback that reports more cannot move the
      // position past what was asked.
      count = std::min(fetch_(position_, count, destination), count);
    } else {
      count = 0;
    }
  }
  // Without outCount a short read throws only after the position has already advanced by the bytes
  // read.
  position_ += count;
  if (outCount != nullptr) {
    *outCount = count;
  } else if (count < n) {
    ThrowReadError(n);
  }
}

void FileBinary::Write(const void* source, std::uint32_t n, std::uint32_t* outCount) {
  if (n == 0) {
    if (outCount != nullptr) {
      *outCount = 0;
    }
    return;
  }
  std::uint32_t written = 0;
  int error = 0;
  if (write_ && handle_ != nullptr) {
    // Past 4 GiB the 32-bit size would wrap: such a write is refused as short.
    const std::uint64_t room = 0xFFFFFFFFull - position_;
    const std::uint32_t allowed = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, room));
    written = static_cast<std::uint32_t>(std::fwrite(source, 1, allowed, handle_));
    // errno is kept for a short fwrite; EFBIG marks a write cut at the 4 GiB cap, e.g. at position
    // 0xFFFFFFF0 a 32-byte write is allowed 15 bytes.
    error = written < allowed ? errno : (allowed < n ? EFBIG : 0);
  }
  position_ += written;
  // Size grows only when writing past the old end; overwriting after a Seek back leaves it as it
  // was.
  size_ = std::max(size_, position_);
  if (outCount != nullptr) {
    *outCount = written;
  } else if (written != n) {
    throw FileError("Failed to write " + CountText(n) + " bytes from \"" + name_ + "\" file", error);
  }
}

void FileBinary::WriteByte(std::uint8_t value) {
  Write(&value, 1);
}

void FileBinary::WriteUInt(std::uint32_t value) {
  // Little-endian whatever the host: 0x11223344 is stored as 44 33 22 11.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 24)};
  Write(bytes, 4);
}

void FileBinary::WriteInt(std::int32_t value) {
  WriteUInt(static_cast<std::uint32_t>(value));
}

void FileBinary::WriteFloat(float value) {
  std::uint32_t bits;
  // The float is stored by its bit pattern, with no numeric conversion.
  std::memcpy(&bits, &value, 4);
  WriteUInt(bits);
}

void FileBinary::ReadByte(std::uint8_t& out) {
  Read(&out, 1);
}

void FileBinary::ReadUInt(std::uint32_t& out) {
  std::uint8_t bytes[4];
  Read(bytes, 4);
  out = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void FileBinary::ReadInt(std::int32_t& out) {
  std::uint32_t value;
  ReadUInt(value);
  out = static_cast<std::int32_t>(value);
}

void FileBinary::ReadFloat(float& out) {
  std::uint32_t bits;
  ReadUInt(bits);
  std::memcpy(&out, &bits, 4);
}

void FileBinary::WriteUIntVector(const std::vector<std::uint32_t>& values) {
  WriteUInt(static_cast<std::uint32_t>(values.size()));
  for (std::uint32_t value : values) {
    WriteUInt(value);
  }
}

void FileBinary::ReadUIntVector(std::vector<std::uint32_t>& out) {
  std::uint32_t count;
  ReadUInt(count);
  // The count is checked against the remaining bytes in 64 bits before anything is allocated, so a
  // corrupt count such as 0x40000000 throws instead of building a vector of that size.
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * 4u;
  if (bytes > GetRemaining()) {
    ThrowReadError(bytes);
  }
  out.assign(count, 0);
  for (std::uint32_t& value : out) {
    ReadUInt(value);
  }
}

// Files hold UTF-16 units: a character beyond the basic plane takes a surrogate pair. The count byte
// limits a string to 254 units before its terminating zero; a longer text is cut at a character
// boundary, never inside a pair.
void FileBinary::WriteWString(const std::wstring& text) {
  std::size_t length = text.size();
  // Text stops at its first embedded zero, which would otherwise end the string early when read
  // back.
  const std::size_t zero = text.find(L'\0');
  if (zero != std::wstring::npos) {
    length = zero;
  }
  std::vector<std::uint16_t> units;
  units.reserve(std::min<std::size_t>(length, kMaxWStringLength) + 1);
  std::size_t kept = 0;
  for (; kept < length; ++kept) {
    std::uint32_t c = static_cast<std::uint32_t>(text[kept]);
    if (c > 0x10FFFFu) {
      c = 0xFFFDu;  // no such character
    }
    const std::size_t needed = c > 0xFFFFu ? 2 : 1;
    // The loop stops before a character whose units would pass kMaxWStringLength, so a pair is
    // never split.
    if (units.size() + needed > kMaxWStringLength) {
      break;
    }
    if (needed == 2) {
      // Example: U+1F600 becomes 0xF600 after the subtraction, giving the units 0xD83D and 0xDE00.
      c -= 0x10000u;
      units.push_back(static_cast<std::uint16_t>(0xD800u + (c >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00u + (c & 0x3FFu)));
    } else {
      units.push_back(static_cast<std::uint16_t>(c));
    }
  }
  // The warning counts characters, not units, so a text with pairs may be cut below 254
  // characters.
  if (kept < length && log_ != nullptr) {
    log_->Warning("Text of " + std::to_string(length) + " characters cut to " + std::to_string(kept) +
                  " in \"" + name_ + "\" file");
  }
  units.push_back(0);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(1 + 2 * units.size());
  // The count includes the terminating zero: "hi" is written as 03 68 00 69 00 00 00.
  bytes.push_back(static_cast<std::uint8_t>(units.size()));
  for (std::uint16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// A surrogate pair reads back as its one character; a surrogate without its partner is kept as the unit
// it is.
void FileBinary::ReadWString(std::wstring& out) {
  std::uint8_t n;
  ReadByte(n);
  // The buffer fits the largest count a byte can hold; Read without outCount throws if the file is
  // too short.
  std::uint8_t bytes[2 * 255];
  Read(bytes, 2u * n);
  out.clear();
  const auto unitAt = [&](std::uint32_t i) {
    return static_cast<std::uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t unit = unitAt(i);
    // Units after the first zero are still consumed from the file but not kept.
    if (unit == 0) {
      break;
    }
    if (unit >= 0xD800u && unit < 0xDC00u && i + 1 < n && unitAt(i + 1) >= 0xDC00u &&
        unitAt(i + 1) < 0xE000u) {
      out.push_back(static_cast<wchar_t>(0x10000u + ((unit - 0xD800u) << 10) + (unitAt(i + 1) - 0xDC00u)));
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(unit));
  }
}

// The same count-prefixed layout with single bytes: the text is the bytes before the first zero,
// or all n bytes when none is zero.
void FileBinary::ReadString(std::string& out) {
  std::uint8_t n;
  ReadByte(n);
  char bytes[255];
  Read(bytes, n);
  const void* zero = std::memchr(bytes, 0, n);
  out.assign(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes : n);
}

}  // namespace CorvantisEngine
