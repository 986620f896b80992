/*
 * Keeps one record of save problems for the whole process. Write failures are kept without
 * duplicates, keyed by loss and folder, and unread paths are kept without duplicates, keyed by the
 * exact string. Write failures are never dropped: `told_` marks how many were handed out, so
 * TakeWriteFailures yields only newer ones while HasWriteFailure still sees the told ones. Unread
 * files are moved out and cleared when taken.
 */
#include "framework/SaveProblems.h"

#include <algorithm>

namespace GameFramework {

// A function-local static, built on the first call and shared by every later caller.
SaveProblems& SaveProblems::Get() {
  static SaveProblems problems;
  return problems;
}

void SaveProblems::AddWriteFailure(Loss loss, const std::string& folder, const std::string& reason) {
  if (HasWriteFailure(loss, folder))
    return;
  writeFailures_.push_back({loss, folder, reason});
}

bool SaveProblems::HasWriteFailure(Loss loss, const std::string& folder) const {
  return std::any_of(writeFailures_.begin(), writeFailures_.end(), [&](const WriteFailure& failure) {
    return failure.loss == loss && failure.folder == folder;
  });
}

void SaveProblems::AddUnreadFile(const std::string& path) {
  if (std::find(unread_.begin(), unread_.end(), path) == unread_.end())
    unread_.push_back(path);
}

void SaveProblems::AddUnreadSettings(const std::string& path) {
  AddUnreadFile(path);
  settingsUnread_ = true;
}

// Hands out only the tail past `told_`: with three failures and `told_` at 1, `out` gets the last
// two and `told_` becomes 3.
bool SaveProblems::TakeWriteFailures(std::vector<WriteFailure>& out) {
  if (told_ == writeFailures_.size())
    return false;
  out.assign(writeFailures_.begin() + static_cast<std::ptrdiff_t>(told_), writeFailures_.end());
  told_ = writeFailures_.size();
  return true;
}

bool SaveProblems::TakeUnreadFiles(std::vector<std::string>& out, bool* settingsLost) {
  if (unread_.empty())
    return false;
  out = std::move(unread_);
  // A moved-from vector is left in an unspecified state, so it is cleared to make later
  // AddUnreadFile calls start from empty.
  unread_.clear();
  if (settingsLost != nullptr)
    *settingsLost = settingsUnread_;
  settingsUnread_ = false;
  return true;
}

// Assigns a freshly built record, so `told_` goes back to zero along with the lists and the flag.
void SaveProblems::Reset() {
  *this = SaveProblems();
}

}  // namespace GameFramework
