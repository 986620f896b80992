#pragma once
// The engine's exception types. Device and interface failures throw `Error`, file and format failures
// throw `FileError`, and only `MessageManager::Abort` throws `FatalError`, which the game's entry point
// catches at the top. They carry their text (a file error also the system's error number, when the
// system gave one) and deliberately stand apart from std::exception: code that catches std::exception
// must not swallow an engine failure by accident.

#include <string>

namespace CorvantisEngine {

class Error {
 public:
  explicit Error(const std::string& text) : message_(text) {}
  Error(const Error& other) = default;
  Error& operator=(const Error& other) = default;
  virtual ~Error() = default;

  const std::string& GetMessage() const { return message_; }

 private:
  std::string message_;
};

class FileError : public Error {
 public:
  // `systemError` is the errno value of the call that failed, taken where it failed (later calls, the
  // log's own writes among them, change errno); 0 when the failure is not the system's (a bad format).
  explicit FileError(const std::string& text, int systemError = 0) : Error(text), systemError_(systemError) {}
  ~FileError() override = default;

  int GetSystemError() const { return systemError_; }

 private:
  int systemError_;
};

class FatalError : public Error {
 public:
  explicit FatalError(const std::string& text) : Error(text) {}
  ~FatalError() override = default;
};

}  // namespace CorvantisEngine
