/*
 * Runs the start-game screen against the current profile and the catalogue in `content`. The
 * constructor collects the theme, picture and puzzle slots into Entry lists and fills in the
 * prices and previews that do not depend on the profile. Show brings the profile's selections into
 * range, then sets check boxes, locks and picture previews from them. Each active Update takes the
 * profile's money and passes every slot the catalogue covers to UpdateEntry, which drives lock
 * frames and price tips, buys through Buy and selects through Choose. Choose saves the profile and
 * refreshes the marks; the profile is fetched anew through CurrentProfile on each call.
 */
#include "game/windows/GUIStartGameLogicWindow.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/StringUtils.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/input/Controls.h"
#include "engine/resources/Model.h"
#include "engine/resources/ShaderUser.h"
#include "game/Content.h"
#include "game/GameData.h"
#include "game/Profile.h"
#include "game/windows/GUIStartGameStarsEffect.h"
#include "tools/gui/GUITextControl.h"
#include "tools/gui/GUIWindowControl.h"

namespace Puzzle {

namespace {

// Two digits, zero-padded.
std::string TwoDigits(std::uint32_t value) {
  // For example, 7 gives "07", 42 gives "42" and 100 gives "100". Slot names and preview names
  // both use it.
  return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

bool Contains(const std::vector<std::uint32_t>& list, std::uint32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Reads the list as flat (first, second) pairs. {2,0,2,3} holds (2,3) but not (0,2), because i
// steps by two and never pairs across entries; an odd last element is ignored.
bool ContainsPair(const std::vector<std::uint32_t>& pairs, std::uint32_t first, std::uint32_t second) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == first && pairs[i + 1] == second) {
      return true;
    }
  }
  return false;
}

// The price as the stars compare it: a negative price costs nothing.
std::uint32_t Price(std::int32_t cost) {
  // For example, -5 gives 0 and 12 gives 12.
  return static_cast<std::uint32_t>(std::max(cost, 0));
}

// Shows a control (animated) that is not shown yet, enabling it first.
void ShowControl(GUITools::GUIWindowBase& window, GUITools::GUIControl* control) {
  // Skipping controls that are already shown keeps the show animation from restarting on every
  // frame this is called.
  if (control != nullptr && !control->shown) {
    window.EnableControlObject(control, true);
    control->SetVisible(true, true);
  }
}

void SetLockFrame(CorvantisEngine::GUIWindow* lockWindow, float frame) {
  if (lockWindow == nullptr) {
    return;
  }
  // Every lock window's model holds its own shader user, so each lock shows its own frame.
  if (CorvantisEngine::ShaderUser* shader = lockWindow->GetTexture()) {
    shader->SetClock(0, frame);
  }
}

CorvantisEngine::Vector2 Centre(const CorvantisEngine::GUIWindow* window) {
  // The absolute top-left plus half the size. At (100, 50) with size (40, 20), this gives (120,
  // 60).
  return window->GetAbsolutePosition() + window->size * 0.5f;
}

}  // namespace

GUIStartGameLogicWindow::GUIStartGameLogicWindow(CorvantisEngine::Engine* engine,
                                                 GameFramework::AudioManager* audioManager,
                                                 GameFramework::LevelManagerBase* /*levelManager*/,
                                                 ProfileManager* profileManager, GameData* gameData,
                                                 GUITools::GUIToolManager* toolManager,
                                                 GUIMenuWindowManager* menuWindowManager,
                                                 CorvantisEngine::GUIWindow* parent, Content* content)
    : GUIMenuWindow(engine, audioManager, gameData, toolManager, menuWindowManager, parent, kWindowName),
      controls(engine->GetControls()),
      profileManager(profileManager),
      content(content) {
  backButton = GetButton(Name("/window/button_0"));
  startButton = GetButton(Name("/window/button_1"));
  startTitle = GetTextControl(Name("/window/button_1/title"));
  relaxBox = GetCheckBox(Name("/window/relax_mode"));
  starsText = GetTextControl(Name("/window/stars_erned/text"));
  cursorTip = GetTextControl(Name("/cursor_tip"));

  // Each list ends at its first missing NN, so a gap in the numbering cuts off every slot after
  // it.
  CollectEntries("/window/themes/theme_", themes);
  CollectEntries("/window/pictures/picture_", pictures);
  CollectEntries("/window/puzzles/puzzle_", puzzles);
  // Puzzle-size boxes are numbered without padding (puzzle_size_0, puzzle_size_1, ...) and also
  // stop at the first gap.
  for (std::uint32_t n = 0; n < kMaxSlots; ++n) {
    const std::string name = Name("/window/puzzle_size_" + std::to_string(n));
    if (!HasCheckBoxControl(name)) {
      break;
    }
    puzzleSizes.push_back(GetCheckBox(name));
  }

  for (std::uint32_t i = 0; i < themes.size(); ++i) {
    Entry& entry = themes[i];
    if (entry.text != nullptr) {
      // Themes have one flat price, so every theme slot gets its text, even a slot disabled below
      // for lying past the catalogue.
      entry.text->SetText(CorvantisEngine::UIntToWString(CostOf(ListKind::Themes, i)));
    }
    if (i < ThemeCount()) {
      SetPreview(entry.picture, "themes/" + content->themeNames[i] + "/preview_00");
    } else {
      EnableControlObject(entry.control, false);
    }
  }
  for (std::uint32_t k = 0; k < puzzles.size(); ++k) {
    Entry& entry = puzzles[k];
    if (k < PuzzleCount()) {
      if (entry.text != nullptr) {
        entry.text->SetText(CorvantisEngine::UIntToWString(CostOf(ListKind::Puzzles, k)));
      }
      // Puzzle previews are per index; for example, slot 3 uses "puzzles/03/preview".
      SetPreview(entry.picture, "puzzles/" + TwoDigits(k) + "/preview");
    } else {
      EnableControlObject(entry.control, false);
    }
  }
  if (cursorTip != nullptr) {
    // The tip's position in the description becomes its offset from the cursor in Update.
    cursorTipOffset = cursorTip->position;
  }
}

GUIStartGameLogicWindow::~GUIStartGameLogicWindow() {
  for (GUIStartGameStarsEffect* effect : starsEffects) {
    // Only the stars effects are owned; the borrowed controls and managers are not deleted.
    delete effect;
  }
}

void GUIStartGameLogicWindow::CollectEntries(const std::string& prefix, std::vector<Entry>& list) {
  for (std::uint32_t n = 0; n < kMaxSlots; ++n) {
    const std::string name = Name(prefix + TwoDigits(n));
    if (!HasCheckBoxControl(name)) {
      break;
    }
    Entry entry;
    entry.control = GetCheckBoxControl(name);
    entry.checkBox = GetCheckBox(name);
    entry.lock = GetWindowControl(name + "/lock");
    // Any look-up may yield null, and later code tests each pointer before use.
    entry.lockWindow = entry.lock != nullptr ? entry.lock->GetElement() : nullptr;
    entry.picture = GetWindow(name + "/picture");
    entry.star = GetWindowControl(name + "/star");
    entry.text = GetTextControl(name + "/text");
    list.push_back(entry);
  }
}

void GUIStartGameLogicWindow::SetPreview(CorvantisEngine::GUIWindow* picture, const std::string& name) {
  if (picture == nullptr) {
    return;
  }
  // A missing preview is logged by the keeper; its stand-in material is not shown as a preview.
  CorvantisEngine::ShaderUser* preview = gameData->GetShaderUser(name);
  if (preview != nullptr && preview != gameData->GetDefaultShaderUser()) {
    picture->SetTexture(*preview);
  }
}

Profile* GUIStartGameLogicWindow::CurrentProfile() const {
  return profileManager != nullptr ? profileManager->GetCurrent() : nullptr;
}

std::uint32_t GUIStartGameLogicWindow::ThemeCount() const {
  // Capped by the length of the names list, so themeNames is never indexed past its end. For
  // example, themeCount 5 with 3 names gives 3; no catalogue gives 0.
  return content != nullptr ? std::min<std::uint32_t>(content->themeCount,
                                                      static_cast<std::uint32_t>(content->themeNames.size()))
                            : 0;
}

std::uint32_t GUIStartGameLogicWindow::PictureCount(std::uint32_t theme) const {
  // ThemeCount() is 0 without a catalogue, so the first test fails before content is read. A theme
  // past the end of pictureCounts also gives 0.
  return theme < ThemeCount() && theme < content->pictureCounts.size() ? content->pictureCounts[theme] : 0;
}

std::uint32_t GUIStartGameLogicWindow::PuzzleCount() const {
  // Capped by the length of puzzleCosts, the same way ThemeCount is capped by the names list.
  return content != nullptr ? std::min<std::uint32_t>(content->puzzleCount,
                                                      static_cast<std::uint32_t>(content->puzzleCosts.size()))
                            : 0;
}

bool GUIStartGameLogicWindow::IsUnlocked(ListKind kind, std::uint32_t index) const {
  const Profile* profile = CurrentProfile();
  // With no current profile, every entry reads as locked.
  if (profile == nullptr) {
    return false;
  }
  switch (kind) {
    case ListKind::Themes:
      return Contains(profile->unlockedThemes, index);
    case ListKind::Pictures:
      // Pictures are keyed by the currently selected theme, so the same index can be unlocked in
      // one theme and locked in another.
      return ContainsPair(profile->unlockedPictures, profile->selectedTheme, index);
    case ListKind::Puzzles:
      return Contains(profile->unlockedPuzzles, index);
  }
  return false;
}

std::uint32_t GUIStartGameLogicWindow::CostOf(ListKind kind, std::uint32_t index) const {
  if (content == nullptr) {
    return 0;
  }
  // Every theme costs the same, and so does every picture. Only puzzles are priced per index, and
  // an index past the end of puzzleCosts is free.
  switch (kind) {
    case ListKind::Themes:
      return Price(content->themeCost);
    case ListKind::Pictures:
      return Price(content->pictureCost);
    case ListKind::Puzzles:
      return index < content->puzzleCosts.size() ? Price(content->puzzleCosts[index]) : 0;
  }
  return 0;
}

void GUIStartGameLogicWindow::Show(std::uint32_t opener) {
  GUIStartGameLogicWindowBase::Show(opener);
  // These openers return before anything is set or shown; Update then answers start on its first
  // call.
  if (opener == kOpenerLevelComplete || opener == kOpenerRestart) {
    return;
  }
  Profile* profile = CurrentProfile();
  if (relaxBox != nullptr) {
    relaxBox->checked = profile != nullptr && profile->GetGameMode() != 0 ? 1 : 0;
  }
  // Continue passes straight through only when a game is in progress. Otherwise openerId is
  // cleared, so Update treats this as an ordinary opening.
  if (opener == kOpenerContinue) {
    if (profile != nullptr && profile->IsGameInProgress()) {
      return;
    }
    openerId = 0;
  }
  // Clamping comes first, because the refreshes below index themeNames and the slot lists with the
  // selections.
  ClampSelections();
  RefreshThemesAndPictures();
  RefreshPuzzles();
  MarkPuzzleSize();
  HideStarsAndPrices();
  SetShown(true);
}

void GUIStartGameLogicWindow::Hide() {
  GUIStartGameLogicWindowBase::Hide();
  HideStarsAndPrices();
  SetShown(false);
}

void GUIStartGameLogicWindow::HideStarsAndPrices() {
  // Stars and prices stay hidden until Update shows them for a hovered locked entry.
  for (std::vector<Entry>* list : {&themes, &pictures, &puzzles}) {
    for (Entry& entry : *list) {
      if (entry.star != nullptr) {
        EnableControlObject(entry.star, false);
      }
      if (entry.text != nullptr) {
        EnableControlObject(entry.text, false);
      }
    }
  }
  if (cursorTip != nullptr) {
    EnableControlObject(cursorTip, false);
  }
}

void GUIStartGameLogicWindow::ClampSelections() {
  Profile* profile = CurrentProfile();
  const std::uint32_t themeCount = ThemeCount();
  const std::uint32_t puzzleCount = PuzzleCount();
  // A level can start only with a profile, a theme and a puzzle; a theme without pictures is
  // checked below.
  bool startable = profile != nullptr && themeCount > 0 && puzzleCount > 0;
  if (profile != nullptr) {
    bool changed = false;
    // An index the catalogue does not have (a removed theme folder, an edited profile) would read past
    // the catalogue's lists: it falls back to the first unlocked entry, else to 0.
    auto clamp = [&](std::uint32_t& selected, std::uint32_t count, ListKind kind) {
      if (count == 0 || selected < count) {
        return;
      }
      std::uint32_t fallback = 0;
      // For example, with 3 themes, selectedTheme 5, theme 0 locked and theme 1 unlocked, the
      // selection becomes 1. With no theme unlocked, it becomes 0.
      for (std::uint32_t i = 0; i < count; ++i) {
        if (IsUnlocked(kind, i)) {
          fallback = i;
          break;
        }
      }
      selected = fallback;
      changed = true;
    };
    clamp(profile->selectedTheme, themeCount, ListKind::Themes);
    // Pictures are clamped after the theme, since their count depends on the theme just clamped.
    clamp(profile->selectedPicture, PictureCount(profile->selectedTheme), ListKind::Pictures);
    clamp(profile->selectedPuzzle, puzzleCount, ListKind::Puzzles);
    if (PictureCount(profile->selectedTheme) == 0) {
      startable = false;
    }
    // The profile is saved only when a selection moved, and not while the catalogue lacks themes
    // or puzzles.
    if (changed && themeCount > 0 && puzzleCount > 0) {
      profile->Save();
    }
  }
  if (startButton != nullptr) {
    startButton->SetEnabled(startable);
  }
}

void GUIStartGameLogicWindow::RefreshThemesAndPictures() {
  const Profile* profile = CurrentProfile();
  if (profile == nullptr) {
    return;
  }
  // Check marks cover every slot, so a selection outside the slots leaves none checked.
  for (std::uint32_t i = 0; i < themes.size(); ++i) {
    if (themes[i].checkBox != nullptr) {
      themes[i].checkBox->checked = i == profile->selectedTheme ? 1 : 0;
    }
  }
  for (std::uint32_t j = 0; j < pictures.size(); ++j) {
    if (pictures[j].checkBox != nullptr) {
      pictures[j].checkBox->checked = j == profile->selectedPicture ? 1 : 0;
    }
  }
  const std::uint32_t pictureCount = PictureCount(profile->selectedTheme);
  for (std::uint32_t j = 0; j < pictures.size(); ++j) {
    Entry& entry = pictures[j];
    // Indexing themeNames is in range here: j < pictureCount implies pictureCount > 0, which
    // PictureCount gives only for a theme below ThemeCount.
    if (j < pictureCount) {
      SetPreview(entry.picture,
                 "themes/" + content->themeNames[profile->selectedTheme] + "/preview_" + TwoDigits(j));
      if (entry.text != nullptr) {
        entry.text->SetText(CorvantisEngine::UIntToWString(CostOf(ListKind::Pictures, j)));
      }
      ShowControl(*this, entry.control);
    } else {
      // Picture slots past the selected theme's count are disabled, so switching to a theme with
      // fewer pictures hides the extra slots.
      EnableControlObject(entry.control, false);
    }
  }
  RefreshLocks(ListKind::Themes, themes, ThemeCount());
  RefreshLocks(ListKind::Pictures, pictures, pictureCount);
}

void GUIStartGameLogicWindow::RefreshPuzzles() {
  const Profile* profile = CurrentProfile();
  if (profile == nullptr) {
    return;
  }
  for (std::uint32_t k = 0; k < puzzles.size(); ++k) {
    if (puzzles[k].checkBox != nullptr) {
      puzzles[k].checkBox->checked = k == profile->selectedPuzzle ? 1 : 0;
    }
  }
  RefreshLocks(ListKind::Puzzles, puzzles, PuzzleCount());
}

void GUIStartGameLogicWindow::RefreshLocks(ListKind kind, std::vector<Entry>& list, std::uint32_t count) {
  // Slots past the catalogue are left untouched here; the constructor or RefreshThemesAndPictures
  // has already disabled them.
  const std::uint32_t n = std::min(count, static_cast<std::uint32_t>(list.size()));
  for (std::uint32_t i = 0; i < n; ++i) {
    Entry& entry = list[i];
    const bool unlocked = IsUnlocked(kind, i);
    if (entry.checkBox != nullptr) {
      entry.checkBox->SetEnabled(unlocked);
    }
    if (entry.lock == nullptr) {
      continue;
    }
    // An unlocked slot hides its lock and enables its box. A locked slot shows its lock and has
    // its box disabled above.
    if (unlocked) {
      EnableControlObject(entry.lock, false);
    } else {
      ShowControl(*this, entry.lock);
    }
  }
}

void GUIStartGameLogicWindow::MarkPuzzleSize() {
  const Profile* profile = CurrentProfile();
  if (profile == nullptr) {
    return;
  }
  for (std::uint32_t n = 0; n < puzzleSizes.size(); ++n) {
    if (puzzleSizes[n] != nullptr) {
      // Only the box at selectedPuzzleSize is checked; a size past the last box leaves none
      // checked.
      puzzleSizes[n]->checked = n == profile->selectedPuzzleSize ? 1 : 0;
    }
  }
}

void GUIStartGameLogicWindow::StartStarsEffect(const CorvantisEngine::Vector2& target) {
  GUIStartGameStarsEffect* effect = nullptr;
  // A finished effect is reused before a new one is made, so the list grows only while several
  // effects run at once.
  for (GUIStartGameStarsEffect* candidate : starsEffects) {
    if (candidate->IsFinished()) {
      effect = candidate;
      break;
    }
  }
  if (effect == nullptr) {
    effect = new GUIStartGameStarsEffect(GUIWindowBase::engine, gameData, GetContainer());
    starsEffects.push_back(effect);
  }
  const CorvantisEngine::GUIWindow* from =
      starsText != nullptr && starsText->GetElement() != nullptr ? starsText->GetElement() : nullptr;
  // Without a stars counter, the stars start at the target itself.
  effect->Start(from != nullptr ? Centre(from) : target, target);
}

void GUIStartGameLogicWindow::Update() {
  GUIStartGameLogicWindowBase::Update();
  GUIMenuWindow::Update();
  // Effects advance every frame, even while the window is inactive or passing through.
  for (GUIStartGameStarsEffect* effect : starsEffects) {
    effect->Update();
  }

  if (openerId == kOpenerContinue || openerId == kOpenerLevelComplete || openerId == kOpenerRestart) {
    // The pass-through answer is given only once, because clearing openerId stops it repeating on
    // the next frame.
    result = kAnswerStart;
    openerId = 0;
    return;
  }
  Profile* profile = CurrentProfile();
  if (!IsActive() || profile == nullptr) {
    return;
  }

  if (cursorTip != nullptr) {
    cursorTip->position = guiManager->GetCursorPosition() + cursorTipOffset;
  }
  // Read once per frame. A purchase below lowers money, but later entries in the same frame still
  // compare against this value.
  const std::uint32_t stars = profile->money;
  if (starsText != nullptr) {
    starsText->SetText(CorvantisEngine::UIntToWString(stars));
  }

  bool affordableHover = false;
  // Each loop stops at the smaller of the slot count and the catalogue count.
  for (std::uint32_t i = 0; i < themes.size() && i < ThemeCount(); ++i) {
    UpdateEntry(ListKind::Themes, i, themes[i], stars, affordableHover);
  }
  for (std::uint32_t j = 0; j < pictures.size() && j < PictureCount(profile->selectedTheme); ++j) {
    UpdateEntry(ListKind::Pictures, j, pictures[j], stars, affordableHover);
  }
  for (std::uint32_t k = 0; k < puzzles.size() && k < PuzzleCount(); ++k) {
    UpdateEntry(ListKind::Puzzles, k, puzzles[k], stars, affordableHover);
  }

  if (cursorTip != nullptr) {
    // The tip is shown only while an affordable locked entry is hovered, and is hidden again
    // otherwise.
    if (affordableHover && !cursorTip->shown) {
      EnableControlObject(cursorTip, true);
      cursorTip->SetVisible(true, true);
    } else if (!affordableHover && cursorTip->shown) {
      cursorTip->SetVisible(false, true);
    }
  }

  for (std::uint32_t n = 0; n < puzzleSizes.size(); ++n) {
    // The first clicked size box wins; the profile is saved and the marks are redrawn.
    if (puzzleSizes[n] != nullptr && puzzleSizes[n]->clicked != 0) {
      profile->selectedPuzzleSize = n;
      profile->Save();
      MarkPuzzleSize();
      break;
    }
  }
  if (relaxBox != nullptr && relaxBox->clicked != 0) {
    profile->SetGameMode(relaxBox->checked != 0 ? 1 : 0);
    profile->Save();
  }
  if (backButton != nullptr && backButton->clicked != 0) {
    result = kAnswerBack;
  }
  // IsEnabled stops a start button disabled by ClampSelections from answering. Start is checked
  // after back, so start wins if both are clicked in one frame.
  if (startButton != nullptr && startButton->clicked != 0 && startButton->IsEnabled()) {
    result = kAnswerStart;
  }
}

void GUIStartGameLogicWindow::UpdateEntry(ListKind kind, std::uint32_t index, Entry& entry,
                                          std::uint32_t stars, bool& affordableHover) {
  bool bought = false;
  // Unlocked entries skip the lock logic and react only to a click on their box.
  if (!IsUnlocked(kind, index)) {
    const std::uint32_t cost = CostOf(kind, index);
    const bool hovered = entry.checkBox != nullptr && entry.checkBox->hovered != 0;
    // Leaving an entry resets its lock to idle and hides its star and price.
    if (!hovered) {
      SetLockFrame(entry.lockWindow, kLockIdle);
      if (entry.star != nullptr && entry.star->shown) {
        entry.star->SetVisible(false, true);
        if (entry.text != nullptr) {
          entry.text->SetVisible(false, true);
        }
      }
    } else {
      // With 10 stars, a cost of 12 shows the too-dear frame, while a cost of 10 shows the
      // affordable one.
      if (stars < cost) {
        SetLockFrame(entry.lockWindow, kLockTooDear);
      } else {
        SetLockFrame(entry.lockWindow, kLockAffordable);
        affordableHover = true;
        // Buying needs MOUSE1 while an affordable entry is hovered. The star and price are then
        // hidden, and stars fly to the centre of the box.
        if (controls->IsKeyPressed("MOUSE1")) {
          bought = true;
          Buy(kind, index, cost);
          if (entry.star != nullptr) {
            entry.star->SetVisible(false, true);
          }
          if (entry.text != nullptr) {
            entry.text->SetVisible(false, true);
          }
          if (entry.checkBox != nullptr) {
            StartStarsEffect(Centre(entry.checkBox));
          }
        }
      }
      // A shown star is skipped, so the colour is set only on the first hovered frame and kept
      // until the star hides, always with the description's alpha.
      if (!bought && entry.star != nullptr && !entry.star->shown) {
        const bool tooDear = stars < cost;
        ShowControl(*this, entry.star);
        if (CorvantisEngine::GUIWindow* starWindow = entry.star->GetElement()) {
          const float alpha = starWindow->GetColour().w;
          starWindow->SetColour(tooDear ? CorvantisEngine::Vector4{1.0f, 0.0f, 0.0f, alpha}
                                        : CorvantisEngine::Vector4{1.0f, 1.0f, 1.0f, alpha});
        }
        if (entry.text != nullptr) {
          ShowControl(*this, entry.text);
          entry.text->colour = tooDear ? CorvantisEngine::Vector4{1.0f, 0.0f, 0.0f, 1.0f}
                                       : CorvantisEngine::Vector4{1.0f, 1.0f, 1.0f, 1.0f};
        }
      }
    }
  }
  // A purchase selects the entry just as a click on its box does.
  if (bought || (entry.checkBox != nullptr && entry.checkBox->clicked != 0)) {
    Choose(kind, index);
  }
}

void GUIStartGameLogicWindow::Buy(ListKind kind, std::uint32_t index, std::uint32_t cost) {
  // Needs a current profile. Buy is called only from UpdateEntry, which Update reaches only when a
  // profile exists.
  Profile* profile = CurrentProfile();
  switch (kind) {
    case ListKind::Themes:
      profile->unlockedThemes.push_back(index);
      profile->Save();
      // The first picture of a theme comes with it.
      profile->unlockedPictures.push_back(index);
      profile->unlockedPictures.push_back(0);
      profile->Save();
      break;
    case ListKind::Pictures:
      // A picture is unlocked as the pair (selected theme, index), the form ContainsPair reads.
      profile->unlockedPictures.push_back(profile->selectedTheme);
      profile->unlockedPictures.push_back(index);
      profile->Save();
      break;
    case ListKind::Puzzles:
      profile->unlockedPuzzles.push_back(index);
      profile->Save();
      break;
  }
  // min keeps the unsigned money from wrapping: 5 stars and a cost of 8 leave 0.
  profile->money -= std::min(profile->money, cost);
  profile->Save();
}

void GUIStartGameLogicWindow::Choose(ListKind kind, std::uint32_t index) {
  Profile* profile = CurrentProfile();
  switch (kind) {
    case ListKind::Themes:
      // Only a change of theme resets the picture to 0, which is the picture a bought theme
      // unlocks; choosing the same theme keeps the current picture.
      if (index != profile->selectedTheme) {
        profile->selectedTheme = index;
        profile->Save();
        profile->selectedPicture = 0;
        profile->Save();
      }
      // The refresh redraws check marks, previews and locks for the new selection.
      RefreshThemesAndPictures();
      break;
    case ListKind::Pictures:
      profile->selectedPicture = index;
      profile->Save();
      RefreshThemesAndPictures();
      break;
    case ListKind::Puzzles:
      profile->selectedPuzzle = index;
      profile->Save();
      RefreshPuzzles();
      break;
  }
}

}  // namespace Puzzle
