/*
 * Pages are built from controls found by name, and one page is shown at a time. The constructor
 * groups the controls of each page, with the page's title, into `pages` and finds the optional
 * arrow controls and page-number text. It then turns to the first page. TurnTo is the only place
 * that enables or disables page and arrow controls and refreshes the page number, using the shared
 * `page` and `pages`. Show restarts at page 0, and Update turns pages or sets result 3 on the back
 * button.
 */
#include "game/windows/GUIHelpWindow.h"

#include <string>
#include <utility>

#include "engine/gui/GUIButton.h"
#include "tools/gui/GUIControl.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle {

namespace {

// If `text` is shorter than `start`, the compare covers all of `text`, so it is unequal and
// returns false.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

GUIHelpWindow::GUIHelpWindow(CorvantisEngine::Engine* engine, GameFramework::AudioManager* soundPlayer,
                             GameData* gameData, GUITools::GUIToolManager* toolManager,
                             GUIMenuWindowManager* manager, CorvantisEngine::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, gameData, toolManager, manager, parent, kKey),
      backButton(GetButton(std::string(kKey) + "/window/button_0")) {
  // The pages and the page buttons are optional: they are found among the controls, so that a window
  // without them logs no failed look-up.
  const std::string panel = std::string(kKey) + "/window/";
  // A control and every control under it.
  const auto collect = [this](const std::string& name, std::vector<GUITools::GUIControl*>& into) {
    for (GUITools::GUIControl* control : GetControls()) {
      // The trailing slash keeps "page_1" from taking the controls of "page_10".
      if (control->name == name || StartsWith(control->name, name + "/")) {
        into.push_back(control);
      }
    }
  };
  // Counting stops at the first missing index, so pages must be numbered from 0 without gaps: with
  // page_0 and page_2 but no page_1 there is one page, and page_2 stays enabled.
  for (std::size_t index = 0;; ++index) {
    std::vector<GUITools::GUIControl*> controls;
    collect(panel + "page_" + std::to_string(index), controls);
    if (controls.empty()) {
      break;
    }
    // A title is looked up only for a page that exists; a title without its page is never
    // collected.
    collect(std::string(kKey) + "/page_title_" + std::to_string(index), controls);
    pages.push_back(std::move(controls));
  }
  for (GUITools::GUIControl* control : GetControls()) {
    if (control->name == panel + "previous") {
      previousControl = control;
    } else if (control->name == panel + "next") {
      nextControl = control;
    }
  }
  if (previousControl != nullptr) {
    previousButton = GetButton(previousControl->name);
  }
  if (nextControl != nullptr) {
    nextButton = GetButton(nextControl->name);
  }
  if (HasTextControl(panel + "page_number")) {
    pageNumber = GetTextControl(panel + "page_number");
  }
  // With no pages, both arrows end up disabled, since 0 > 0 and 0 + 1 < 0 are false.
  TurnTo(0, false);
}

void GUIHelpWindow::TurnTo(std::size_t newPage, bool show) {
  page = newPage;
  std::vector<GUITools::GUIControl*> shown;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    for (GUITools::GUIControl* control : pages[index]) {
      const bool enable = index == page;
      // Only controls that go from disabled to enabled are recorded, so controls already on screen
      // are not made to appear again.
      if (enable && !IsControlEnabled(control->name)) {
        shown.push_back(control);
      }
      EnableControlObject(control, enable);
    }
  }
  const auto button = [&](GUITools::GUIControl* control, bool leads) {
    if (control == nullptr) {
      return;
    }
    const std::string prefix = control->name + "/";
    for (GUITools::GUIControl* part : GetControls()) {
      if (part == control || StartsWith(part->name, prefix)) {
        if (leads && !IsControlEnabled(part->name)) {
          shown.push_back(part);
        }
        EnableControlObject(part, leads);
      }
    }
  };
  // With 3 pages on page 2, previous leads (2 > 0) while next does not (3 < 3 is false) and is
  // disabled.
  button(previousControl, page > 0);
  button(nextControl, page + 1 < pages.size());
  if (pageNumber != nullptr) {
    // Without pages the text reads page 1 of 1, since `page` stays 0.
    const std::size_t count = pages.empty() ? 1 : pages.size();
    pageNumber->SetPlaceholder(L"PAGE", std::to_wstring(page + 1));
    pageNumber->SetPlaceholder(L"PAGES", std::to_wstring(count));
  }
  // Update passes true; Show passes false and calls SetShown afterwards.
  if (show) {
    for (GUITools::GUIControl* control : shown) {
      control->SetVisible(true, true);
    }
  }
}

void GUIHelpWindow::Show(std::uint32_t opener) {
  GUIHelpWindowBase::Show(opener);
  TurnTo(0, false);
  SetShown(true);
}

void GUIHelpWindow::Hide() {
  GUIHelpWindowBase::Hide();
  SetShown(false);
}

void GUIHelpWindow::Update() {
  GUIHelpWindowBase::Update();
  GUIMenuWindow::Update();
  if (!IsActive()) {
    return;
  }
  // Only one action is taken per update, and back wins. The page bounds are checked again so that
  // a click never moves past either end.
  if (backButton != nullptr && backButton->clicked != 0) {
    result = 3;
  } else if (nextButton != nullptr && nextButton->clicked != 0 && page + 1 < pages.size()) {
    TurnTo(page + 1, true);
  } else if (previousButton != nullptr && previousButton->clicked != 0 && page > 0) {
    TurnTo(page - 1, true);
  }
}

}  // namespace Puzzle
