/*
 * Shows a text in a GUI window. The text comes from an expression of quoted literals and text
 * keys, gets its placeholder values substituted, is wrapped into lines that fit the control's
 * width, and is queued for drawing each frame with the control's alignment, colour and fade. Every
 * setter rebuilds the lines through LayoutText, and Update draws them. In printing mode the text
 * appears character by character: a change first keeps the old lines, which are erased backwards
 * before the new ones print forward, and printingDone reports when either pass has finished.
 */
#include "tools/gui/GUITextControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StringUtils.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/resources/ShaderUser.h"
#include "tools/gui/GUIFontTool.h"
#include "tools/gui/GUITextTool.h"

namespace GUITools {

using namespace CorvantisEngine;

namespace {

constexpr float kEpsilon = 0.0001f;

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

GUITextControl::GUITextControl(Engine* engine_, GameTools::DataKeeper* dataKeeper_, GUIFontTool* fontTool_,
                               GUITextTool* textTool_, GUIWindow* parent,
                               const ControlDescription& description)
    : GUIControl(engine_, dataKeeper_, description),
      fontManager(guiManager->GetFontManager()),
      fontTool(fontTool_),
      textTool(textTool_) {
  Setup(MakeWindowWidget(description, parent), description);
}

GUITextControl::~GUITextControl() {
  guiManager->DestroyWindow(element);
}

GUIFont* GUITextControl::CurrentFont() const {
  return fontIndex >= 0 && fontManager != nullptr
             ? fontManager->FindFont(static_cast<std::uint32_t>(fontIndex))
             : nullptr;
}

void GUITextControl::SetFont(const std::string& newFontName) {
  fontName = newFontName;
  // Without a font tool the index is -1, which makes CurrentFont null and stops layout and
  // drawing.
  fontIndex = fontTool != nullptr ? fontTool->GetFontIndex(newFontName) : -1;
  font = fontTool != nullptr ? fontTool->GetFont(newFontName) : nullptr;
  LayoutText();
}

// Splits the expression at '+' into terms; each is a quoted literal or a text key, optionally with
// one trailing [fu], [u] or [l] markup. For example "'Hi '+name[u]" gives L"Hi " followed by the
// upper-cased text of key name.
std::wstring GUITextControl::BuildText(const std::string& expression) const {
  std::wstring result;
  std::size_t start = 0;
  while (start <= expression.size()) {
    std::size_t end = expression.find('+', start);
    if (end == std::string::npos) {
      end = expression.size();
    }
    std::string term = expression.substr(start, end - start);
    start = end + 1;
    // A leading, trailing or doubled '+' gives an empty term, which adds nothing.
    if (term.empty()) {
      continue;
    }
    std::string markup;
    // Only the last bracketed part is markup; it is removed from the term and matched
    // case-insensitively.
    const std::size_t open = term.rfind('[');
    const std::size_t close = term.rfind(']');
    if (open != std::string::npos && close != std::string::npos && open < close) {
      markup = term.substr(open, close - open + 1);
      StringReplaceAll(term, markup, "");
      StringToLower(markup);
    }
    std::wstring piece;
    if (term.size() >= 2 && IsQuote(term.front()) && IsQuote(term.back())) {
      piece = StringToWStringCopy(term.substr(1, term.size() - 2));
    } else {
      piece = textTool != nullptr ? textTool->GetText(term) : L"UNKNOWN";
    }
    if (markup == "[fu]" && !piece.empty()) {
      std::wstring first = piece.substr(0, 1);
      WStringToUpper(first);
      piece.replace(0, 1, first);
    } else if (markup == "[u]") {
      WStringToUpper(piece);
    } else if (markup == "[l]") {
      WStringToLower(piece);
    }
    result += piece;
  }
  return result;
}

void GUITextControl::SetTextKey(const std::string& expression) {
  if (printingMode) {
    // A changed expression clears printingDone so the typewriter runs again; setting the same one
    // keeps a finished print finished.
    printingDone = printingDone && expression == keyExpression;
  }
  keyExpression = expression;
  text = BuildText(expression);
  LayoutText();
}

void GUITextControl::SetText(const std::wstring& newText) {
  if (printingMode) {
    printingDone = printingDone && newText == text;
  }
  // The text is kept as a quoted literal so that keyExpression is never empty, which LayoutText
  // and Update require before they do anything.
  keyExpression = "'" + WStringToStringCopy(newText) + "'";
  text = newText;
  LayoutText();
}

void GUITextControl::SetPlaceholder(const std::wstring& placeholder, const std::wstring& value) {
  // Names and values are parallel vectors: a known name has its value replaced, a new one is
  // appended. In LayoutText each name is matched as %name%.
  const auto found = std::find(placeholderNames.begin(), placeholderNames.end(), placeholder);
  if (found != placeholderNames.end()) {
    placeholderValues[static_cast<std::size_t>(found - placeholderNames.begin())] = value;
  } else {
    placeholderNames.push_back(placeholder);
    placeholderValues.push_back(value);
  }
  LayoutText();
}

void GUITextControl::LayoutText() {
  if (printingMode) {
    // The old lines are kept so the typewriter can erase them before printing the new ones.
    previousLines = lines;
  }
  lines.clear();
  characterCount = 0;
  GUIFont* current = CurrentFont();
  if (keyExpression.empty() || current == nullptr) {
    return;
  }
  std::wstring source = text;
  for (std::size_t i = 0; i < placeholderNames.size(); ++i) {
    WStringReplaceAll(source, L"%" + placeholderNames[i] + L"%", placeholderValues[i]);
  }
  // A fontSize of zero or less falls back to the font's own size.
  fontSizeInUse = fontSize > 0.0f ? fontSize : current->size;

  std::wstring line;
  // The line goes on from a wrap: the blanks the text broke at end the line before, never start this one.
  bool wrapped = false;
  for (const wchar_t c : source) {
    if (c == L'\r') {
      continue;
    }
    if (c == L'\n') {
      // A wrap at the paragraph's last blanks has ended its last line already.
      if (!wrapped || !line.empty()) {
        lines.push_back(line);
      }
      line.clear();
      wrapped = false;
      continue;
    }
    if (wrapped && line.empty() && (c == L' ' || c == L'\t')) {
      continue;
    }
    line += c;
    if (!multiline || line.size() < 2) {
      continue;
    }
    // A line is split only once it holds a blank and measures wider than the control. With a width
    // that fits "hello", the text "hello world" overflows at 'w': "hello" is pushed and "w"
    // carries on.
    const std::size_t blank = line.find_last_of(L" \t");
    if (blank == std::wstring::npos || current->GetTextSize(line, angle, fontSizeInUse).x <= size.x) {
      continue;
    }
    // Never an empty line: a word that alone overflows after a wrap stays whole on its own line.
    const std::wstring before = WStringTrim(line.substr(0, blank));
    // Blanks alone before the split point leave the line growing instead of pushing an empty one.
    if (!before.empty()) {
      lines.push_back(before);
      line.erase(0, blank + 1);
      wrapped = true;
    }
  }
  if (!line.empty()) {
    lines.push_back(WStringTrim(line));
  }
  // The count comes from the trimmed lines, so the typewriter never spends time on dropped blanks.
  for (const std::wstring& l : lines) {
    characterCount += static_cast<std::uint32_t>(l.size());
  }
}

// printed counts characters shown, moved by speed times dt. For example 120 characters at speed 10
// would take 12 s; with maxPrintingTime 6 the speed becomes 120 / 6 = 20.
void GUITextControl::AdvanceTypewriter(float dt) {
  float speed = printingSpeed;
  const float count = static_cast<float>(characterCount);
  // The whole text always prints within the maximum time, however slow the speed (0 included).
  if (count > 0.0f && maxPrintingTime > 0.0f &&
      (printingSpeed <= 0.0f || count / printingSpeed > maxPrintingTime)) {
    speed = count / maxPrintingTime;
  }
  // Printing forward happens only once old lines are gone and the control is shown or pending;
  // otherwise printed runs backwards over previousLines.
  if (previousLines.empty() && (shown || pending)) {
    printed += speed * dt;
    if (printed > count) {
      // The small excess keeps the last character drawn after QueueLines truncates its float
      // count.
      printed = count + kEpsilon;
      printingDone = true;
    } else {
      printingDone = false;
    }
  } else {
    printed -= speed * dt;
    if (printed < kEpsilon) {
      printed = 0.0f;
      // Clearing the old lines here makes the next frame print the new text from zero.
      previousLines.clear();
      printingDone = true;
    } else {
      printingDone = false;
    }
  }
}

void GUITextControl::Update() {
  GUIControl::Update();
  if (element == nullptr) {
    return;
  }
  if (element->visible == 0) {
    // A hidden control restarts its typewriter from nothing when it shows again.
    if (printingMode) {
      previousLines.clear();
      printed = 0.0f;
      printingDone = false;
    }
    return;
  }
  GUIFont* current = CurrentFont();
  if (fontName.empty() || keyExpression.empty() || lines.empty() || current == nullptr) {
    return;
  }
  if (!printingMode) {
    QueueLines(lines, *current);
    return;
  }
  // The text shown is chosen before the typewriter moves; an erase that ends now leaves nothing printed.
  const std::vector<std::wstring> drawn = previousLines.empty() ? lines : previousLines;
  AdvanceTypewriter(timerManager->delta);
  QueueLines(drawn, *current);
}

// Returns the y of the first of count lines, with y growing upwards. count must be at least 1. For
// fontSizeInUse 20, lineSpace 4, count 3 and size.y 100: top gives 80, bottom gives 48, and centre
// gives 48 + (100 - 72) / 2 = 62.
float GUITextControl::FirstLineY(std::size_t count) const {
  const float step = fontSizeInUse + lineSpace;
  const float rest = step * static_cast<float>(count - 1);
  if (Contains(alignmentV, "top")) {
    return size.y - fontSizeInUse;
  }
  if (Contains(alignmentV, "bottom")) {
    return rest;
  }
  return rest + (size.y - step * static_cast<float>(count)) * 0.5f;
}

float GUITextControl::MeasureWidth(const std::wstring& line) const {
  const GUIFont* current = CurrentFont();
  if (current == nullptr) {
    return 0.0f;
  }
  // Uses fontSize rather than fontSizeInUse, so it works even before any layout has run.
  return current->GetTextSize(line, 0.0f, fontSize > 0.0f ? fontSize : current->size).x;
}

// Returns the box the laid-out lines cover in control coordinates. low.x starts at the width and
// high.x at 0, so the loop narrows the box to the lines' true extent.
GUITextControl::TextBox GUITextControl::MeasureLines() const {
  TextBox box;
  GUIFont* current = CurrentFont();
  if (lines.empty() || current == nullptr) {
    return box;
  }
  const bool left = Contains(alignmentH, "left");
  const bool right = !left && Contains(alignmentH, "right");
  const float step = fontSizeInUse + lineSpace;
  // One line is aligned by its measured height, as the font manager aligns it; more are stepped down
  // from the first.
  float y = 0.0f;
  float height = fontSizeInUse;
  if (lines.size() > 1) {
    y = FirstLineY(lines.size());
  } else {
    height = current->GetTextSize(lines.front(), 0.0f, fontSizeInUse).y;
    if (Contains(alignmentV, "top")) {
      y = size.y - height;
    } else if (!Contains(alignmentV, "bottom")) {
      y = (size.y - height) * 0.5f;
    }
  }
  box.low = {size.x, y};
  box.high = {0.0f, y + height};
  for (const std::wstring& line : lines) {
    const float width = current->GetTextSize(line, 0.0f, fontSizeInUse).x;
    const float x = left ? 0.0f : right ? size.x - width : (size.x - width) * 0.5f;
    box.low.x = std::min(box.low.x, x);
    box.high.x = std::max(box.high.x, x + width);
    // After the loop low.y holds the last line's y, the bottom of the block.
    box.low.y = y;
    y -= step;
  }
  return box;
}

void GUITextControl::QueueLines(const std::vector<std::wstring>& drawn, GUIFont& current) {
  std::uint32_t horizontal = kAlignCentreX;
  if (Contains(alignmentH, "left")) {
    horizontal = kAlignLeft;
  } else if (Contains(alignmentH, "right")) {
    horizontal = kAlignRight;
  }
  const bool top = Contains(alignmentV, "top");
  const bool bottom = !top && Contains(alignmentV, "bottom");
  const std::size_t n = drawn.size();
  std::uint32_t vertical = 0;
  float y = 0.0f;
  const float step = fontSizeInUse + lineSpace;
  // A single line is aligned vertically by the font manager's flags; several lines are placed
  // explicitly from FirstLineY with no vertical flag.
  if (n < 2) {
    vertical = top ? kAlignTop : bottom ? kAlignBottom : kAlignCentreY;
  } else {
    y = FirstLineY(n);
  }
  Vector4 shade = colour;
  if (HasFader()) {
    shade.w *= fadeValue;
  }
  const std::uint32_t flags = horizontal | vertical;
  const float ownSize = current.size;
  // The font carries the size in use while the lines are queued and gets its own size back at the
  // end.
  current.size = fontSizeInUse;
  float remaining = printed;
  for (const std::wstring& line : drawn) {
    const Vector2 at{0.0f, y};
    y -= step;
    if (!printingMode) {
      element->PrintText(flags, static_cast<std::uint32_t>(fontIndex), at, shade, line, angle, fontSizeInUse);
      continue;
    }
    if (remaining < kEpsilon) {
      break;
    }
    // Characters are spent line by line. With 7.6 printed and lines of 5 and 10, the first line
    // shows 5, the second 2, and the loop stops at the third.
    const auto k = static_cast<std::size_t>(std::min(remaining, static_cast<float>(line.size()) + kEpsilon));
    remaining -= static_cast<float>(k);
    // The part goes where the whole line would start: the aligned origin of the whole line, kept at the
    // line's own position, queued without flags so that the part's own width does not move it.
    const auto id = static_cast<std::uint32_t>(fontIndex);
    const Vector2 aligned = fontManager->AlignText(flags, id, element, at, angle, line);
    const Vector2 plain = fontManager->AlignText(0, id, element, at, angle, line);
    // The offset that alignment gives the whole line is added to the part's plain position, so the
    // printed part stays still while it grows.
    element->PrintText(0, id, aligned - plain + at, shade, line.substr(0, k), angle, fontSizeInUse);
  }
  current.size = ownSize;
}

}  // namespace GUITools
