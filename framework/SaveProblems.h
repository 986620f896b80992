#pragma once
// SaveProblems: what went wrong with the save files in this session, kept so that the player can be
// told once: each place whose save could not be written (what is lost there, the folder and the
// reason), and the files that could not be read and were left as they are. The savers report here; the
// game shows it.
//
// A place is what a save keeps (the player's progress, or the game's settings) together with its
// folder: the players' folder, the save folder's list and scores, and the settings file are three
// places. A place's first failure is kept; later ones there are covered by it.
//
// One record for the process (the savers are made in many places and share no owner below the game).
// Main thread only; nothing throws.

#include <string>
#include <vector>

namespace GameFramework {

class SaveProblems {
 public:
  // What the player loses when a save of that kind fails.
  enum class Loss { kProgress, kSettings };

  struct WriteFailure {
    Loss loss = Loss::kProgress;
    std::string folder;  // the host's form of the folder the file was to go to; empty when there is none
    std::string reason;  // plain words for the player
  };

  static SaveProblems& Get();

  // A save that could not be written; ignored when its place has failed before.
  void AddWriteFailure(Loss loss, const std::string& folder, const std::string& reason);
  // A save file that could not be read and stays on the disk as it was (host form of its path).
  void AddUnreadFile(const std::string& path);
  // The settings file, unread and left as it is: the settings changed in this session are not kept.
  void AddUnreadSettings(const std::string& path);

  // Each hands out its news once: true and the text when there is something the player was not told.
  // The places that failed since the last call, in the order they failed.
  bool TakeWriteFailures(std::vector<WriteFailure>& out);
  // `settingsLost` (may be null) tells whether the settings file is among them.
  bool TakeUnreadFiles(std::vector<std::string>& out, bool* settingsLost = nullptr);
  bool HasNews() const { return told_ < writeFailures_.size() || !unread_.empty(); }
  // Whether that place has failed in this session (told or not).
  bool HasWriteFailure(Loss loss, const std::string& folder) const;

  // Forgets everything (a new session, or a test).
  void Reset();

 private:
  std::vector<WriteFailure> writeFailures_;  // every place that failed, the told ones first
  std::size_t told_ = 0;                     // how many of them the player has been told of
  std::vector<std::string> unread_;
  bool settingsUnread_ = false;
};

}  // namespace GameFramework
