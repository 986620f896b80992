#pragma once
// A fuzz target's folder of its own for the whole run, made fresh below `base` (the temporary folder by
// default) and removed with everything in it when the run ends: libFuzzer ends a run that reached its
// time or count by exit(), which runs the destructors of the targets' static objects.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

class FuzzFolder {
 public:
  explicit FuzzFolder(const std::string& prefix,
                      const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      __builtin_trap();
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzzsupport
