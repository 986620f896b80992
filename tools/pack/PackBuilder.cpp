/*
 * Gathers files into named entries and turns them into archive bytes. CollectFolder and
 * CollectListed read each file into an entry named by StoredName and sort the entries by that
 * name. BuildPack lays out the header, the name table, the offset records and the data.
 * AppendedForm adds the trailer that lets an executable carry the pack. Every failure throws
 * std::runtime_error, and nothing here writes to disk.
 */
#include "tools/pack/PackBuilder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "tools/common/ByteWriter.h"

namespace packtool {

// A separator is dropped when it would come first or follow another one, so "/Data//A.TXT" becomes
// "data\a.txt"; a trailing separator is kept.
std::string StoredName(const std::string& name) {
  std::string stored;
  for (char c : name) {
    char mapped = (c == '/') ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (mapped == '\\' && (stored.empty() || stored.back() == '\\')) {
      continue;
    }
    stored.push_back(mapped);
  }
  return stored;
}

std::vector<std::uint8_t> BuildPack(const std::vector<PackEntry>& entries) {
  std::vector<std::uint8_t> out;
  tools::ByteWriter writer(out);
  writer.U32(0);  // total length, set at the end
  writer.Bytes("QXPAK", 5);
  writer.U32(100);
  writer.U32(static_cast<std::uint32_t>(entries.size()));
  // Names are compared after StoredName, so "A/b" and "a\B" count as duplicates.
  std::set<std::string> seen;
  for (const PackEntry& entry : entries) {
    const std::string name = StoredName(entry.name);
    // The length is stored in one byte, which sets the 255 limit; a name made only of separators,
    // such as "//", stores as empty and is refused.
    if (name.empty() || name.size() > 255) {
      throw std::runtime_error("entry name must have 1 to 255 bytes: " + entry.name);
    }
    if (!seen.insert(name).second) {
      throw std::runtime_error("duplicate entry name: " + name);
    }
    writer.U8(static_cast<std::uint8_t>(name.size()));
    writer.Bytes(name.data(), name.size());
  }
  // The records are first added as zeros and filled in below, because data offsets depend on the
  // full size of the name table and records. With one entry named "a", the data starts at
  // 4+5+4+4+2+8 = 27.
  const std::size_t records = out.size();
  out.resize(out.size() + 8 * entries.size());
  std::uint64_t offset = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint64_t size = entries[i].data.size();
    // The sum is checked in 64 bits before it is narrowed, so a stored u32 offset or size never
    // wraps.
    if (offset + size > 0xFFFFFFFFull) {
      throw std::runtime_error("archive larger than 4 GiB");
    }
    writer.U32At(records + 8 * i, static_cast<std::uint32_t>(offset));
    writer.U32At(records + 8 * i + 4, static_cast<std::uint32_t>(size));
    offset += size;
  }
  // The data goes in entry order, which matches the offsets recorded above.
  for (const PackEntry& entry : entries) {
    writer.Bytes(entry.data.data(), entry.data.size());
  }
  writer.FinishLength();
  return out;
}

namespace {

PackEntry ReadEntry(const std::filesystem::path& file, const std::string& relative,
                    const std::string& prefix) {
  PackEntry entry;
  entry.name = StoredName(prefix.empty() ? relative : prefix + "\\" + relative);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return entry;
}

// Plain byte comparison of stored names gives the stored order that --list prints.
void SortByName(std::vector<PackEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
}

}  // namespace

std::vector<PackEntry> CollectFolder(const std::filesystem::path& folder, const std::string& prefix) {
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("not a folder: " + folder.string());
  }
  std::vector<PackEntry> entries;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) {
      continue;
    }
    entries.push_back(
        ReadEntry(item.path(), item.path().lexically_relative(folder).generic_string(), prefix));
  }
  SortByName(entries);
  return entries;
}

std::vector<PackEntry> CollectListed(const std::filesystem::path& folder,
                                     const std::vector<std::string>& paths, const std::string& prefix) {
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("not a folder: " + folder.string());
  }
  std::vector<PackEntry> entries;
  entries.reserve(paths.size());
  for (const std::string& path : paths) {
    // lexically_normal folds "a/../b" to "b", so a path is refused only if it is empty, absolute,
    // or still starts with "..".
    const std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
      throw std::runtime_error("listed file outside the folder: " + path);
    }
    const std::filesystem::path file = folder / relative;
    if (!std::filesystem::is_regular_file(file)) {
      throw std::runtime_error("listed file missing: " + file.string());
    }
    entries.push_back(ReadEntry(file, relative.generic_string(), prefix));
  }
  SortByName(entries);
  return entries;
}

std::vector<std::string> ReadFileList(const std::filesystem::path& list) {
  std::ifstream in(list);
  if (!in) {
    throw std::runtime_error("cannot read " + list.string());
  }
  std::vector<std::string> paths;
  std::string line;
  while (std::getline(in, line)) {
    // Dropping the '\r' lets lists with CRLF line ends name the same files.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty()) {
      paths.push_back(line);
    }
  }
  // Only bad() counts as a failure, because getline sets failbit and eofbit at the normal end of
  // the file.
  if (in.bad()) {
    throw std::runtime_error("cannot read " + list.string());
  }
  return paths;
}

std::vector<std::uint8_t> AppendedForm(const std::vector<std::uint8_t>& pack) {
  std::vector<std::uint8_t> out = pack;
  tools::ByteWriter writer(out);
  // The u32 length and "APC" make the 7 bytes that Main subtracts to find where the pack starts.
  writer.U32(static_cast<std::uint32_t>(pack.size()));
  writer.Bytes("APC", 3);
  return out;
}

}  // namespace packtool
