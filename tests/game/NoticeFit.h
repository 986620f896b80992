#pragma once
// Where the notice's text lies on the screen: inside its panel, below the title's plate and above the OK
// button, the panel and its title on the 800 x 600 screen. The text is measured as the text control lays
// its lines out; the rectangles are the elements' own, wherever the notice has put them.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/StringUtils.h"
#include "engine/core/Vector.h"
#include "engine/gui/GUIWindow.h"
#include "game/windows/GUINoticeWindow.h"
#include "tools/gui/GUIControl.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle::noticetest {

struct Rect {
  CorvantisEngine::Vector2 low;
  CorvantisEngine::Vector2 high;
};

// A control of the notice ("/window/button_0") on the screen, in GUI units.
inline Rect NoticeRect(const GUINoticeWindow& notice, const std::string& control) {
  const GUITools::GUIControl* found = notice.GetControl(notice.GetName() + control);
  if (found == nullptr || found->GetElement() == nullptr) {
    ADD_FAILURE() << "no " << control;
    return {};
  }
  const CorvantisEngine::Vector2 at = found->GetElement()->GetAbsolutePosition();
  return {at, at + found->GetElement()->size};
}

// The notice's text, its lines joined by line feeds.
inline std::string NoticeLines(const GUINoticeWindow& notice) {
  const auto* label =
      dynamic_cast<const GUITools::GUITextControl*>(notice.GetControl(notice.GetName() + "/window/text"));
  std::wstring joined;
  for (const std::wstring& line : label != nullptr ? label->lines : std::vector<std::wstring>())
    joined += line + L"\n";
  return CorvantisEngine::WStringToStringCopy(joined);
}

// Call with the notice on screen and its panel in place.
inline void ExpectTheTextInsideThePanel(const GUINoticeWindow& notice) {
  const auto* label =
      dynamic_cast<const GUITools::GUITextControl*>(notice.GetControl(notice.GetName() + "/window/text"));
  ASSERT_TRUE(label != nullptr && label->GetElement() != nullptr);
  ASSERT_FALSE(label->lines.empty());
  const GUITools::GUITextControl::TextBox box = label->MeasureLines();
  const CorvantisEngine::Vector2 origin = label->GetElement()->GetAbsolutePosition();
  const Rect text{origin + box.low, origin + box.high};
  const Rect panel = NoticeRect(notice, "/window");
  const Rect plate = NoticeRect(notice, "/title_mount_animated");
  const Rect title = NoticeRect(notice, "/title");
  const Rect button = NoticeRect(notice, "/window/button_0");
  const std::string lines = std::to_string(label->lines.size()) + " lines at size " +
                            std::to_string(label->fontSizeInUse) + ":\n" + NoticeLines(notice);
  EXPECT_GE(text.low.x, panel.low.x) << lines;
  EXPECT_LE(text.high.x, panel.high.x) << lines;
  EXPECT_GE(text.low.y, button.high.y) << "over the OK button: " << lines;
  EXPECT_LE(text.high.y, plate.low.y) << "under the title: " << lines;
  EXPECT_LE(text.high.y, title.low.y) << lines;
  EXPECT_GE(button.low.y, panel.low.y);
  EXPECT_GE(panel.low.x, 0.0f);
  EXPECT_GE(panel.low.y, 0.0f);
  EXPECT_LE(panel.high.x, 800.0f);
  EXPECT_LE(plate.high.y, 600.0f) << "the title on the screen";
  EXPECT_LE(title.high.y, 600.0f);
}

}  // namespace Puzzle::noticetest
