#include "game/windows/GUINoticeWindow.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/StringUtils.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIFont.h"
#include "engine/input/Controls.h"
#include "framework/SaveProblems.h"
#include "tools/gui/GUIControl.h"
#include "tools/gui/GUITextControl.h"
#include "tools/gui/GUITextTool.h"
#include "tools/gui/GUIWindowControl.h"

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

constexpr wchar_t kEllipsis[] = L"\u2026";

// The path's start and end around the ellipsis, cut within its names: the longest that fits, a little
// more of the end kept than of the start.
std::wstring CutWithinNames(const std::wstring& path, float maxWidth,
                            const GUINoticeWindow::Measure& measure) {
  const auto cut = [&path](std::size_t kept) {
    const std::size_t head = kept * 2 / 5;
    return path.substr(0, head) + kEllipsis + path.substr(path.size() - (kept - head));
  };
  std::size_t low = 0;  // fits, or nothing shorter does
  std::size_t high = path.size();
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    if (measure(cut(mid)) <= maxWidth)
      low = mid;
    else
      high = mid - 1;
  }
  return cut(low);
}

// Each blank-free run of the text (a path that leaves no blank to break a line at) at most `maxWidth`
// wide: the lines are broken at blanks only.
std::wstring FitWords(const std::wstring& text, float maxWidth, const GUINoticeWindow::Measure& measure) {
  std::wstring out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(L" \n", at), text.size());
    const std::wstring word = text.substr(at, end - at);
    out += measure(word) <= maxWidth ? word : CutWithinNames(word, maxWidth, measure);
    if (end < text.size())
      out += text[end];
    at = end + 1;
  }
  return out;
}

// The parts of a reason in double quotes (a file's path) fitted as paths.
std::wstring FitQuotedPaths(const std::wstring& reason, float maxWidth,
                            const GUINoticeWindow::Measure& measure) {
  std::wstring out;
  std::size_t at = 0;
  while (at < reason.size()) {
    const std::size_t open = reason.find(L'"', at);
    const std::size_t close = open == std::wstring::npos ? open : reason.find(L'"', open + 1);
    if (close == std::wstring::npos) {
      out += reason.substr(at);
      break;
    }
    out += reason.substr(at, open + 1 - at) +
           GUINoticeWindow::FitPath(reason.substr(open + 1, close - open - 1), maxWidth, measure) + L'"';
    at = close + 1;
  }
  return out;
}

// The 800 x 600 screen of the windows: the grown panel keeps this much room above its title's plate,
// its bottom no lower than this, and grows to each side at most this much.
constexpr float kScreenHeight = 600.0f;
constexpr float kRoomAbove = 10.0f;
constexpr float kLowestBottom = 55.0f;
constexpr float kMostSideGrowth = 50.0f;

}  // namespace

GUINoticeWindow::Place GUINoticeWindow::PlaceOf(GUITools::GUIControl* control) {
  if (control == nullptr)
    return {};
  return {control, control->position, control->size};
}

GUINoticeWindow::GUINoticeWindow(CorvantisEngine::Engine* engine, GameFramework::AudioManager* audioManager,
                                 GameData* gameData, GUITools::GUIToolManager* toolManager,
                                 GUIMenuWindowManager* manager, CorvantisEngine::GUIWindow* parent,
                                 const std::string& saveFolder)
    : GUIMenuWindow(engine, audioManager, gameData, toolManager, manager, parent, kWindowName),
      saveFolder(saveFolder),
      okButton(GetButton(windowName + "/window/button_0")),
      panel(PlaceOf(windowControl)),
      titleMountPlace(PlaceOf(titleMount)),
      titlePlace(PlaceOf(titleText)),
      textPlace(PlaceOf(windowText)),
      buttonPlace(PlaceOf(GetControl(windowName + "/window/button_0"))),
      textFontSize(windowText != nullptr ? windowText->fontSize : -1.0f) {}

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

std::wstring GUINoticeWindow::FitPath(const std::wstring& path, float maxWidth, const Measure& measure) {
  if (measure(path) <= maxWidth)
    return path;
  // A start ends with a slash and an end starts with one: "/home/anna/" + "…" + "/Brindlewick/profiles".
  std::vector<std::size_t> slashes;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == L'/')
      slashes.push_back(i);
  }
  const auto cut = [&](std::size_t start, std::size_t end) {
    return path.substr(0, slashes[start] + 1) + kEllipsis + path.substr(slashes[end]);
  };
  // The end tells the place: the longest that fits after the first folder ("/home/", "~/"), or after
  // the root alone when that is too long; then the longest start that fits with it.
  const bool absolute = !slashes.empty() && slashes[0] == 0;
  std::vector<std::size_t> starts;
  if (const std::size_t firstFolder = absolute ? 1 : 0; firstFolder < slashes.size())
    starts.push_back(firstFolder);
  if (absolute)
    starts.push_back(0);
  for (std::size_t start : starts) {
    // A later slash leaves a shorter end: the first that fits is found by halving.
    std::size_t low = start + 1;
    std::size_t high = slashes.size();  // past the last: no end fits
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      if (measure(cut(start, mid)) <= maxWidth)
        high = mid;
      else
        low = mid + 1;
    }
    if (low == slashes.size())
      continue;
    while (start + 1 < low && measure(cut(start + 1, low)) <= maxWidth)
      ++start;
    if (start > 0 || !absolute)
      return cut(start, low);
    // The first folder is too long to keep whole: as much of its start as fits.
    const std::wstring end = kEllipsis + path.substr(slashes[low]);
    std::size_t kept = 1;
    while (kept < slashes[1] && measure(path.substr(0, kept + 1) + end) <= maxWidth)
      ++kept;
    return path.substr(0, kept) + end;
  }
  return CutWithinNames(path, maxWidth, measure);
}

bool GUINoticeWindow::ShowNews(std::uint32_t opener, bool closing) {
  GameFramework::SaveProblems& problems = GameFramework::SaveProblems::Get();
  std::vector<GameFramework::SaveProblems::WriteFailure> failures;
  std::vector<std::string> unread;
  if (problems.TakeWriteFailures(failures)) {
    FitText([&](float pathWidth) { return UnsavedText(failures, closing, pathWidth); });
  } else if (bool settingsLost = false; problems.TakeUnreadFiles(unread, &settingsLost)) {
    FitText([&](float pathWidth) { return UnreadText(unread, settingsLost, pathWidth); });
  } else {
    return false;
  }
  Show(opener);
  return true;
}

std::wstring GUINoticeWindow::UnsavedText(
    const std::vector<GameFramework::SaveProblems::WriteFailure>& failures, bool closing,
    float pathWidth) const {
  using Loss = GameFramework::SaveProblems::Loss;
  const Measure measure = [this](const std::wstring& line) { return windowText->MeasureWidth(line); };
  const std::string tense = closing ? "_quit" : "";
  std::wstring text;
  bool progressLost = false;
  for (const GameFramework::SaveProblems::WriteFailure& failure : failures) {
    // No folder named: the player has no folder for saves at all, and nothing is kept.
    std::string key = "notice/nofolder";
    if (!failure.folder.empty())
      key = failure.loss == Loss::kSettings ? "notice/unsaved_settings" : "notice/unsaved_progress";
    progressLost = progressLost || failure.loss == Loss::kProgress;
    // The folder is followed by ": ", a path in the reason is in quotes: those stay on its line.
    const std::wstring folder =
        FitPath(Wide(ShortFolder(failure.folder)), pathWidth - measure(L":"), measure);
    const std::wstring reason =
        FitQuotedPaths(Wide(ShortReason(failure.reason)), pathWidth - measure(L"\"\""), measure);
    text += (text.empty() ? L"" : L"\n\n") +
            Fill(textTool->GetText(key + tense), {{L"FOLDER", folder}, {L"REASON", reason}});
  }
  // What it means for the player: on the way out what was not saved is gone; in play, what they do now
  // (or, when only the settings failed, the settings they change now) will be.
  const char* end = closing ? "notice/unsaved_quit_end"
                            : (progressLost ? "notice/unsaved_end" : "notice/unsaved_settings_end");
  return text + L"\n\n" + textTool->GetText(end);
}

std::wstring GUINoticeWindow::UnreadText(const std::vector<std::string>& unread, bool settingsLost,
                                         float pathWidth) const {
  const Measure measure = [this](const std::wstring& line) { return windowText->MeasureWidth(line); };
  // The panel holds a few names; the log has them all.
  constexpr std::size_t kNamesShown = 3;
  std::wstring files;
  for (std::size_t i = 0; i < unread.size() && i < kNamesShown; ++i)
    files += (files.empty() ? L"" : L", ") +
             FitPath(Wide(ShortPath(unread[i])), pathWidth - measure(L","), measure);
  if (unread.size() > kNamesShown)
    files += L" and " + std::to_wstring(unread.size() - kNamesShown) + L" more";
  // The settings file is played on defaults: what the player changes now cannot be kept.
  return Fill(textTool->GetText(settingsLost ? "notice/unread_settings" : "notice/unread"),
              {{L"FOLDER", FitPath(Wide(ShortFolder(saveFolder)), pathWidth, measure)}, {L"FILES", files}});
}

void GUINoticeWindow::ApplyLayout(const Layout& layout) {
  float up = 0.0f;
  float down = 0.0f;
  float side = 0.0f;
  if (panel.control != nullptr) {
    // The title's plate (or the panel, without one) rises at most to the room left above it.
    const Place& top = titleMountPlace.control != nullptr ? titleMountPlace : panel;
    up = std::max(kScreenHeight - kRoomAbove - (top.position.y + top.size.y), 0.0f) * layout.growth;
    down = std::max(panel.position.y - kLowestBottom, 0.0f) * layout.growth;
    side = std::min(kMostSideGrowth, std::max(panel.position.x, 0.0f)) * layout.growth;
    panel.control->position = panel.position - CorvantisEngine::Vector2{side, down};
    panel.control->size = panel.size + CorvantisEngine::Vector2{2.0f * side, up + down};
  }
  // The title stays on top of the panel; the text (inside the panel) takes all it grew; the button stays
  // in the middle of its bottom.
  for (const Place* title : {&titleMountPlace, &titlePlace}) {
    if (title->control != nullptr)
      title->control->position = title->position + CorvantisEngine::Vector2{0.0f, up};
  }
  if (buttonPlace.control != nullptr)
    buttonPlace.control->position = buttonPlace.position + CorvantisEngine::Vector2{side, 0.0f};
  if (textPlace.control != nullptr) {
    textPlace.control->size = textPlace.size + CorvantisEngine::Vector2{2.0f * side, up + down};
    // The window file's size as it is at full scale (its own, or the font's).
    const float full = textFontSize > 0.0f           ? textFontSize
                       : windowText->font != nullptr ? windowText->font->size
                                                     : 0.0f;
    windowText->fontSize = layout.scale < 1.0f && full > 0.0f ? layout.scale * full : textFontSize;
  }
}

void GUINoticeWindow::FitText(const Composer& compose) {
  if (windowText == nullptr)
    return;
  // Roomiest first: the panel grows, then the text is drawn smaller, then the paths are cut shorter. The
  // last one is kept when nothing fits.
  static constexpr Layout kLayouts[] = {
      {0.0f, 1.0f, 1.0f}, {1.0f / 3.0f, 1.0f, 1.0f}, {2.0f / 3.0f, 1.0f, 1.0f},
      {1.0f, 1.0f, 1.0f}, {1.0f, 0.9f, 1.0f},        {1.0f, 0.8f, 1.0f},
      {1.0f, 0.8f, 0.6f}, {1.0f, 0.7f, 0.4f},        {1.0f, 0.6f, 0.3f},
  };
  for (const Layout& layout : kLayouts) {
    ApplyLayout(layout);
    const float width = windowText->size.x;
    windowText->SetText(FitWords(compose(layout.pathShare * width), width, [this](const std::wstring& word) {
      return windowText->MeasureWidth(word);
    }));
    const GUITools::GUITextControl::TextBox box = windowText->MeasureLines();
    constexpr float kSlack = 0.01f;
    if (box.low.x >= -kSlack && box.low.y >= -kSlack && box.high.x <= width + kSlack &&
        box.high.y <= windowText->size.y + kSlack) {
      return;
    }
  }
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
