#include "game/windows/GUINoticeWindow.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/StringUtils.h"
#include "engine/gui/GUIButton.h"
#include "engine/input/Controls.h"
#include "framework/SaveProblems.h"
#include "tools/gui/GUITextControl.h"
#include "tools/gui/GUITextTool.h"

namespace Puzzle {

namespace {

std::wstring Wide(const std::string& text) {
  return CorvantisEngine::StringToWStringCopy(text);
}

// The text with each "%NAME%" of `values` put in, in one pass: what is put in is never looked at again
// (a folder may hold a '%').
std::wstring Fill(const std::wstring& text,
                  const std::vector<std::pair<std::wstring, std::wstring>>& values) {
  std::wstring out;
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [name, value] : values) {
      const std::wstring token = L"%" + name + L"%";
      if (text.compare(at, token.size(), token) == 0) {
        out += value;
        at += token.size();
        replaced = true;
        break;
      }
    }
    if (!replaced)
      out += text[at++];
  }
  return out;
}

// A reason may name a path too ("... is a file, not a folder"): the home folder shows as "~".
std::string ShortReason(std::string reason) {
  if (const char* home = std::getenv("HOME"); home != nullptr && std::string(home).size() > 1)
    CorvantisEngine::StringReplaceAll(reason, std::string(home) + "/", "~/");
  return reason;
}

}  // namespace

GUINoticeWindow::GUINoticeWindow(CorvantisEngine::Engine* engine, GameFramework::AudioManager* audioManager,
                                 GameData* gameData, GUITools::GUIToolManager* toolManager,
                                 GUIMenuWindowManager* manager, CorvantisEngine::GUIWindow* parent,
                                 const std::string& saveFolder)
    : GUIMenuWindow(engine, audioManager, gameData, toolManager, manager, parent, kWindowName),
      saveFolder(saveFolder),
      okButton(GetButton(windowName + "/window/button_0")) {}

std::string GUINoticeWindow::ShortPath(const std::string& hostPath) const {
  if (!saveFolder.empty() && hostPath.size() > saveFolder.size() + 1 &&
      hostPath.compare(0, saveFolder.size(), saveFolder) == 0 && hostPath[saveFolder.size()] == '/') {
    return hostPath.substr(saveFolder.size() + 1);
  }
  return ShortFolder(hostPath);
}

std::string GUINoticeWindow::ShortFolder(const std::string& hostPath) {
  const char* home = std::getenv("HOME");
  const std::string homeFolder = home != nullptr ? home : "";
  if (homeFolder.size() > 1 && hostPath.compare(0, homeFolder.size(), homeFolder) == 0 &&
      (hostPath.size() == homeFolder.size() || hostPath[homeFolder.size()] == '/')) {
    return "~" + hostPath.substr(homeFolder.size());
  }
  return hostPath;
}

bool GUINoticeWindow::ShowNews(std::uint32_t opener, bool closing) {
  GameFramework::SaveProblems& problems = GameFramework::SaveProblems::Get();
  std::vector<GameFramework::SaveProblems::WriteFailure> failures;
  std::vector<std::string> unread;
  if (problems.TakeWriteFailures(failures)) {
    if (windowText != nullptr)
      windowText->SetText(UnsavedText(failures, closing));
  } else if (bool settingsLost = false; problems.TakeUnreadFiles(unread, &settingsLost)) {
    if (windowText != nullptr) {
      // The panel holds a few names; the log has them all.
      constexpr std::size_t kNamesShown = 3;
      std::string files;
      for (std::size_t i = 0; i < unread.size() && i < kNamesShown; ++i)
        files += (files.empty() ? "" : ", ") + ShortPath(unread[i]);
      if (unread.size() > kNamesShown)
        files += " and " + std::to_string(unread.size() - kNamesShown) + " more";
      // The settings file is played on defaults: what the player changes now cannot be kept.
      windowText->SetTextKey(settingsLost ? "notice/unread_settings" : "notice/unread");
      windowText->SetPlaceholder(L"FOLDER", Wide(ShortFolder(saveFolder)));
      windowText->SetPlaceholder(L"FILES", Wide(files));
    }
  } else {
    return false;
  }
  Show(opener);
  return true;
}

std::wstring GUINoticeWindow::UnsavedText(
    const std::vector<GameFramework::SaveProblems::WriteFailure>& failures, bool closing) const {
  using Loss = GameFramework::SaveProblems::Loss;
  const std::string tense = closing ? "_quit" : "";
  std::wstring text;
  bool progressLost = false;
  for (const GameFramework::SaveProblems::WriteFailure& failure : failures) {
    // No folder named: the player has no folder for saves at all, and nothing is kept.
    std::string key = "notice/nofolder";
    if (!failure.folder.empty())
      key = failure.loss == Loss::kSettings ? "notice/unsaved_settings" : "notice/unsaved_progress";
    progressLost = progressLost || failure.loss == Loss::kProgress;
    text += (text.empty() ? L"" : L"\n\n") +
            Fill(textTool->GetText(key + tense), {{L"FOLDER", Wide(ShortFolder(failure.folder))},
                                                  {L"REASON", Wide(ShortReason(failure.reason))}});
  }
  // What it means for the player: on the way out what was not saved is gone; in play, what they do now
  // (or, when only the settings failed, the settings they change now) will be.
  const char* end = closing ? "notice/unsaved_quit_end"
                            : (progressLost ? "notice/unsaved_end" : "notice/unsaved_settings_end");
  return text + L"\n\n" + textTool->GetText(end);
}

void GUINoticeWindow::Show(std::uint32_t opener) {
  GUIFrameworkWindow::Show(opener);
  SetShown(true);
}

void GUINoticeWindow::Update() {
  GUIFrameworkWindow::Update();
  GUIMenuWindow::Update();
  if (!IsActive()) {
    return;
  }
  if ((okButton != nullptr && okButton->clicked != 0) || engine->GetControls()->IsKeyPressed("ENTER")) {
    result = kAnswered;
  }
}

void GUINoticeWindow::Hide() {
  GUIFrameworkWindow::Hide();
  SetShown(false);
}

}  // namespace Puzzle
