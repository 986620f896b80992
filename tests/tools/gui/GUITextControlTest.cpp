// The text control: key expressions, placeholders, line breaking with a fixed-advance font (every
// character, the blank included, is half the size wide: 5 units at size 10), alignment of the queued
// lines, fading, and the typewriter's print, erase and reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GUIToolsFixture.h"
#include "engine/core/StringUtils.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "tools/fontbaker/FontFileWriter.h"
#include "tools/gui/GUIFontTool.h"
#include "tools/gui/GUITextControl.h"
#include "tools/gui/GUITextTool.h"

namespace GUITools::guitest {
namespace {

// Each test builds one control through Make, which hands it the engine, the keeper and raw
// pointers to the fixture's font and text tools. The texts that control queues on its element are
// read back through Queued and Printed.
class GUITextControlTest : public GUIToolsFixture {
 protected:
  void SetUp() override {
    // Runs before either tool is made, so the font and the texts exist by the time the tools are
    // constructed for "en".
    WriteFontAndTexts();
    fonts_ = std::make_unique<GUIFontTool>(GetEngine(), "en");
    texts_ = std::make_unique<GUITextTool>(GetEngine(), "en");
  }
  void TearDown() override {
    // The control goes first because it holds raw pointers to both tools.
    control_.reset();
    texts_.reset();
    fonts_.reset();
  }

  // Replaces any earlier control. The default width of 50 holds ten characters a line at size 10
  // (5 units each).
  GUITextControl& Make(Vector2 size = {50, 40}, const std::string& font = "fixed") {
    control_ = std::make_unique<GUITextControl>(GetEngine(), Keeper(), fonts_.get(), texts_.get(),
                                                Container(), Describe("label"));
    control_->size = size;
    control_->SetFont(font);
    return *control_;
  }
  // The texts queued on the element since the last render, in order.
  std::vector<GUITextRecord> Queued() {
    // Copies the element's first textCount records, then sets the count to 0. Each call therefore
    // empties the queue, and a second call with no Update in between gets nothing.
    std::vector<GUITextRecord> out;
    GUIWindow* e = control_->GetElement();
    for (std::uint32_t i = 0; i < e->textCount; ++i) {
      out.push_back(*e->textRecords[i]);
    }
    e->textCount = 0;
    return out;
  }
  std::wstring Printed() {
    // Joins the texts of every queued record, emptying the queue as Queued does.
    std::wstring all;
    for (const GUITextRecord& r : Queued()) {
      all += r.text;
    }
    return all;
  }

  std::unique_ptr<GUIFontTool> fonts_;
  std::unique_ptr<GUITextTool> texts_;
  std::unique_ptr<GUITextControl> control_;
};

TEST_F(GUITextControlTest, KeyExpressions) {
  struct Row {
    const char* expression;
    const wchar_t* text;
    const char* why;
  };
  // A term is a literal only when quoted at both ends. Splitting on + comes first: 'a+b' becomes
  // the keys 'a and b', each UNKNOWN.
  const Row rows[] = {
      {"greeting+' world'", L"hello world", "a key, then a literal"},
      {"[fu]greeting", L"Hello", "first character upper-cased"},
      {"greet[FU]ing", L"Hello", "markup anywhere in the term, any case"},
      {"[u]\"abc\"", L"ABC", "markup on a literal; double quotes"},
      {"'mixed\"", L"mixed", "any pairing of quotes"},
      {"[l]shout", L"loud", "lower-cased"},
      {"[x]greeting", L"hello", "other markup is only removed"},
      {"menu/start", L"start game", "a key reaching deeper elements"},
      {"'abc", L"UNKNOWN", "a quote at one end only: a key"},
      {"'a+b'", L"UNKNOWNUNKNOWN", "a literal cannot hold +"},
      {"greeting + 'x'", L"UNKNOWNUNKNOWN", "blanks beside + belong to the terms"},
      {"greeting++greeting", L"hellohello", "empty terms are skipped"},
      {"missing", L"UNKNOWN", "unknown key"},
  };
  GUITextControl& c = Make();
  for (const Row& row : rows) {
    // Each row replaces the previous expression. keyExpression keeps what was given, untouched by
    // markup or lookup.
    c.SetTextKey(row.expression);
    EXPECT_EQ(c.text, row.text) << row.why;
    EXPECT_EQ(c.keyExpression, row.expression) << row.why;
  }
  // Plain text is kept as a single-quoted literal expression.
  c.SetText(L"plain");
  EXPECT_EQ(c.keyExpression, "'plain'");
  EXPECT_EQ(c.text, L"plain");
}

TEST_F(GUITextControlTest, LayoutBreaksLines) {
  struct Row {
    const char* literal;
    bool multiline;
    float fontSize;
    std::vector<std::wstring> lines;
    const char* why;
  };
  // Traced at width 50: "aaaa bbbb cccc" is 70 units wide, and its last blank within 50 follows
  // "aaaa bbbb" (45). The break falls there and that blank is dropped. At size 20 each character
  // is 10 wide, so "aaaa bbbb" (90) breaks too.
  const Row rows[] = {
      {"one\ntwo", false, -1, {L"one", L"two"}, "a line feed always breaks"},
      {"a\r\nb\r\n", false, -1, {L"a", L"b"}, "carriage returns never show"},
      {"aaaa bbbb cccc dd", false, -1, {L"aaaa bbbb cccc dd"}, "no wrapping unless multiline"},
      {"aaaa bbbb cccc", true, -1, {L"aaaa bbbb", L"cccc"}, "wraps at the last blank before the width"},
      {"averyverylongword", true, -1, {L"averyverylongword"}, "a single long word stays whole"},
      {"ab averyverylongword cd",
       true,
       -1,
       {L"ab", L"averyverylongword", L"cd"},
       "a long word after a wrap stays on its own line, no empty lines"},
      {"aaaa bbbb", true, 20, {L"aaaa", L"bbbb"}, "measured at the control's font size"},
      {"aaaa bbbb", true, 0, {L"aaaa bbbb"}, "font size 0: the font's own size"},
      {" x \n y ", false, -1, {L" x ", L"y"}, "a line-feed line keeps its blanks; the last is trimmed"},
  };
  GUITextControl& c = Make({50, 40});
  for (const Row& row : rows) {
    c.fontSize = row.fontSize;
    c.multiline = row.multiline;
    c.SetText(StringToWStringCopy(row.literal));
    EXPECT_EQ(c.lines, row.lines) << row.why;
    // characterCount sums the line lengths, so dropped blanks, carriage returns and line feeds are
    // never counted.
    std::uint32_t count = 0;
    for (const auto& l : row.lines) {
      count += static_cast<std::uint32_t>(l.size());
    }
    EXPECT_EQ(c.characterCount, count) << row.why;
  }
  // The last row asked for -1, and this shows it was measured at 10.
  EXPECT_FLOAT_EQ(c.fontSizeInUse, 10.0f);
}

// The words of a text in order, whatever blanks and line feeds lie between them.
std::vector<std::wstring> Words(const std::wstring& text) {
  std::vector<std::wstring> words;
  std::wstring word;
  // The appended blank ends the last word. Runs of blanks, tabs and line feeds give no empty
  // words.
  for (const wchar_t c : text + L" ") {
    if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
      if (!word.empty()) {
        words.push_back(word);
      }
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// Ten characters to a line (50 units at 5 each): where the wrap falls on blanks, the blanks go with it.
TEST_F(GUITextControlTest, AWrappedLineNeverBeginsWithTheBlankItBrokeAt) {
  struct Row {
    const char* literal;
    std::vector<std::wstring> lines;
    const char* why;
  };
  // With "aaaa   bbbbbbb\nc", the whole run of three blanks goes with the wrap, so "bbbbbbb"
  // starts its line without them.
  const Row rows[] = {
      {"aaaa bbbb cccc\nd", {L"aaaa bbbb", L"cccc", L"d"}, "a break at a blank before a line feed"},
      {"aaaa bbbb cccc", {L"aaaa bbbb", L"cccc"}, "a break at a blank before the end"},
      {"aaaa bbbb\tcccc\nd", {L"aaaa bbbb", L"cccc", L"d"}, "a break at a tab"},
      {"aaaa   bbbbbbb\nc", {L"aaaa", L"bbbbbbb", L"c"}, "blanks in a row before the break"},
      {"aaaa bbbb    cccc\nd", {L"aaaa bbbb", L"cccc", L"d"}, "blanks in a row after the break"},
      {"aaaa bbbb cccc dddd eeee ff\ng",
       {L"aaaa bbbb", L"cccc dddd", L"eeee ff", L"g"},
       "a second break in the paragraph"},
      {"ab averyverylongword cd\ne",
       {L"ab", L"averyverylongword", L"cd", L"e"},
       "a word too long for a line stays whole on its own line"},
      {"averyverylongword cd ef\ng", {L"averyverylongword", L"cd ef", L"g"}, "a long word first"},
      {"aaaa bbbbb \nc", {L"aaaa bbbbb", L"c"}, "a wrap at the paragraph's last blank adds no line"},
      {"aaaa bbbbb ", {L"aaaa bbbbb"}, "nor at the text's last blank"},
      {"  ab cd\n  ef\ngh ij kl mn\n op\nq",
       {L"  ab cd", L"  ef", L"gh ij kl", L"mn", L" op", L"q"},
       "the blanks a paragraph starts with are its own"},
  };
  GUITextControl& c = Make({50, 40});
  c.multiline = true;
  for (const Row& row : rows) {
    const std::wstring source = StringToWStringCopy(row.literal);
    c.SetText(source);
    EXPECT_EQ(c.lines, row.lines) << row.why;
    std::wstring joined;
    std::uint32_t count = 0;
    for (const std::wstring& line : c.lines) {
      // A line may begin with blanks only where a paragraph of the text does.
      if (!line.empty() && (line.front() == L' ' || line.front() == L'\t')) {
        // A leading blank is allowed only at the very start of the text or right after a line
        // feed. That is, it must be the paragraph's own and never one left over from a wrap.
        EXPECT_TRUE(source.starts_with(line) || source.find(L"\n" + line) != std::wstring::npos)
            << row.why << ": \"" << WStringToStringCopy(line) << "\"";
      }
      joined += line + L"\n";
      count += static_cast<std::uint32_t>(line.size());
    }
    // Comparing the words proves wrapping dropped, split, joined or reordered none of them.
    EXPECT_EQ(Words(joined), Words(source)) << row.why << ": every word, in order";
    EXPECT_EQ(c.characterCount, count) << row.why;
  }
}

TEST_F(GUITextControlTest, PlaceholdersAndMissingFont) {
  GUITextControl& c = Make();
  // A placeholder never given a value stays as %NAME% in the lines.
  c.SetText(L"Hi %PROFILE_NAME%, %OTHER%");
  EXPECT_EQ(c.lines, std::vector<std::wstring>{L"Hi %PROFILE_NAME%, %OTHER%"}) << "never set: left as it is";
  c.SetPlaceholder(L"PROFILE_NAME", L"Bob");
  EXPECT_EQ(c.lines, std::vector<std::wstring>{L"Hi Bob, %OTHER%"});
  // Setting a name a second time replaces its value, so only one name is kept.
  c.SetPlaceholder(L"PROFILE_NAME", L"Ann");
  EXPECT_EQ(c.lines, std::vector<std::wstring>{L"Hi Ann, %OTHER%"});
  EXPECT_EQ(c.placeholderNames.size(), 1u);
  EXPECT_EQ(c.text, L"Hi %PROFILE_NAME%, %OTHER%") << "the text itself keeps its placeholders";

  // An unknown font sets the index to -1 and clears the lines, and an update then queues nothing.
  c.SetFont("nosuchfont");
  EXPECT_EQ(c.fontIndex, -1);
  EXPECT_TRUE(c.lines.empty());
  c.SetVisible(true, false);
  c.Update();
  EXPECT_TRUE(Queued().empty()) << "no font: nothing drawn";
}

TEST_F(GUITextControlTest, AlignmentOfQueuedLines) {
  struct Row {
    const char* h;
    const char* v;
    std::uint32_t flags;
  };
  // Names that merely contain a known word still pick it here: "top_left" gives left and
  // "xbottomx" gives bottom. Empty names centre on both axes.
  const Row single[] = {
      {"left", "bottom", kAlignLeft | kAlignBottom},
      {"right", "top", kAlignRight | kAlignTop},
      {"center", "center", kAlignCentreX | kAlignCentreY},
      {"top_left", "xbottomx", kAlignLeft | kAlignBottom},
      {"", "", kAlignCentreX | kAlignCentreY},
  };
  GUITextControl& c = Make({100, 40});
  c.SetText(L"abc");
  c.SetVisible(true, false);
  for (const Row& row : single) {
    c.alignmentH = row.h;
    c.alignmentV = row.v;
    c.Update();
    const auto q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].alignment, row.flags) << row.h << " " << row.v;
    // A single line is placed by its alignment flags alone, so its position stays at the origin.
    EXPECT_EQ(q[0].position, (Vector2{0, 0}));
    EXPECT_EQ(q[0].fontId, static_cast<std::uint32_t>(c.fontIndex));
    EXPECT_FLOAT_EQ(q[0].size, 10.0f);
  }

  // Three lines, step = 10 + 2, height 40.
  struct Multi {
    const char* v;
    float firstY;
  };
  // The step is 10 + 2 = 12. Top puts the first line at 40 - 10 = 30. Bottom puts the last at 0,
  // so the first is at 24. Centre moves the bottom case up by half of 40 - 3 × 12, to 26.
  const Multi multi[] = {{"top", 30.0f}, {"bottom", 24.0f}, {"center", 24.0f + (40.0f - 36.0f) * 0.5f}};
  c.SetText(L"a\nb\nc");
  c.lineSpace = 2.0f;
  c.alignmentH = "right";
  for (const Multi& row : multi) {
    c.alignmentV = row.v;
    c.Update();
    const auto q = Queued();
    ASSERT_EQ(q.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      // With several lines the y positions are worked out by the control, so only the horizontal
      // flag is queued.
      EXPECT_EQ(q[i].alignment, kAlignRight) << row.v;
      EXPECT_FLOAT_EQ(q[i].position.y, row.firstY - 12.0f * static_cast<float>(i)) << row.v << " line " << i;
    }
  }
}

// The box the lines are drawn in, as the queued lines place them: two lines of 10 and 20 units, or one
// of 15, in a 100 x 40 control with a line space of 2 (step 12).
TEST_F(GUITextControlTest, MeasuredLinesAreWhereTheLinesAreQueued) {
  struct Row {
    const char* h;
    const char* v;
    const wchar_t* text;
    Vector2 low;
    Vector2 high;
  };
  // Traced for "ab\ncdef" centred: the widths are 10 and 20, so x runs 40 to 60. Two steps of 12
  // are centred in 40, so the last line sits at 8, and the first tops out at 8 + 12 + 10 = 30.
  const Row rows[] = {
      {"center", "center", L"ab\ncdef", {40, 8}, {60, 30}},
      {"left", "top", L"ab\ncdef", {0, 18}, {20, 40}},
      {"right", "bottom", L"ab\ncdef", {80, 0}, {100, 22}},
      {"center", "center", L"abc", {42.5f, 15}, {57.5f, 25}},
      {"left", "top", L"abc", {0, 30}, {15, 40}},
      {"right", "bottom", L"abc", {85, 0}, {100, 10}},
  };
  GUITextControl& c = Make({100, 40});
  c.lineSpace = 2.0f;
  c.SetVisible(true, false);
  for (const Row& row : rows) {
    c.alignmentH = row.h;
    c.alignmentV = row.v;
    c.SetText(row.text);
    const GUITextControl::TextBox box = c.MeasureLines();
    EXPECT_EQ(box.low, row.low) << row.h << " " << row.v << " "
                                << CorvantisEngine::WStringToStringCopy(row.text);
    EXPECT_EQ(box.high, row.high) << row.h << " " << row.v << " "
                                  << CorvantisEngine::WStringToStringCopy(row.text);
    c.Update();
    const auto q = Queued();
    ASSERT_FALSE(q.empty());
    // Only several lines carry worked-out positions; a single line's position is the origin, set
    // by its flags.
    if (q.size() > 1) {
      EXPECT_FLOAT_EQ(q.front().position.y, box.high.y - 10.0f) << row.v;
      EXPECT_FLOAT_EQ(q.back().position.y, box.low.y) << row.v;
    }
  }
  // An empty text measures as a zero box at the origin.
  c.SetText(L"");
  const GUITextControl::TextBox none = c.MeasureLines();
  EXPECT_EQ(none.low, (Vector2{0, 0}));
  EXPECT_EQ(none.high, (Vector2{0, 0}));
}

TEST_F(GUITextControlTest, ColourIsFadedWithTheControl) {
  GUITextControl& c = Make();
  c.colour = Vector4(1, 0.5f, 0, 0.8f);
  c.SetText(L"abc");
  c.faderName = "f";
  c.showSpeed = 4.0f;
  c.SetVisible(true, true);
  SetDelta(0.125f);
  // At show speed 4, one update of 0.125 s brings the fade to half. Only the alpha is scaled, 0.8
  // to 0.4, and green keeps its 0.5.
  c.Update();
  const auto q = Queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(q[0].colour.y, 0.5f);
  EXPECT_NEAR(q[0].colour.w, 0.8f * 0.5f, 1e-5f);
}

TEST_F(GUITextControlTest, TypewriterPrintsWithinTheMaximumTime) {
  GUITextControl& c = Make({1000, 40});
  c.printingMode = true;
  c.printingSpeed = 10.0f;
  c.maxPrintingTime = 2.0f;
  // At 10 a second the 30 characters would take 3 s, more than the 2 s allowed, so the speed rises
  // to 30 / 2 = 15 a second.
  c.SetText(std::wstring(30, L'x'));
  c.SetVisible(true, false);
  SetDelta(0.125f);
  for (int i = 0; i < 8; ++i) {
    c.Update();
    // Only the eighth update's queue is kept for Printed. By then 8 × 0.125 = 1 s has passed,
    // showing 15 characters.
    if (i < 7) {
      Queued();
    }
  }
  EXPECT_EQ(Printed(), std::wstring(15, L'x')) << "15 characters per second, not 10";
  EXPECT_FALSE(c.printingDone);
  // Nine more updates take the time past the 2 s limit, so every character is printed.
  for (int i = 0; i < 9; ++i) {
    c.Update();
    Queued();
  }
  EXPECT_TRUE(c.printingDone);
  c.Update();
  EXPECT_EQ(Printed(), std::wstring(30, L'x'));
}

TEST_F(GUITextControlTest, AZeroSpeedStillPrintsWithinTheMaximumTime) {
  GUITextControl& c = Make({1000, 40});
  c.printingMode = true;
  c.printingSpeed = 0.0f;
  c.maxPrintingTime = 0.5f;
  c.SetText(L"abcd");
  c.SetVisible(true, false);
  SetDelta(0.125f);
  // A speed of 0 still finishes within 0.5 s: four characters make 8 a second, so one update of
  // 0.125 s shows one.
  c.Update();
  EXPECT_EQ(Printed(), L"a");
  for (int i = 0; i < 3; ++i) {
    Queued();
    // The queue is emptied before each update, so Printed reads only the last one, at 0.5 s.
    c.Update();
  }
  EXPECT_EQ(Printed(), L"abcd") << "four characters in half a second";
}

TEST_F(GUITextControlTest, ANewTextIsErasedThenPrintedAgain) {
  GUITextControl& c = Make({1000, 40});
  c.printingMode = true;
  c.printingSpeed = 8.0f;
  c.SetText(L"abcd");
  c.SetVisible(true, false);
  SetDelta(0.125f);
  // Five updates make 0.625 s, past the 0.5 s that four characters take at 8 a second.
  for (int i = 0; i < 5; ++i) {
    c.Update();
  }
  Queued();
  ASSERT_TRUE(c.printingDone);

  // The lines already shown are kept in previousLines to be erased, even though the new text is
  // the same.
  c.SetText(L"abcd");
  EXPECT_TRUE(c.printingDone) << "the same text leaves printing done alone";
  EXPECT_EQ(c.previousLines, std::vector<std::wstring>{L"abcd"});
  c.Update();
  EXPECT_EQ(Printed(), L"abc") << "the shown text is erased first";
  EXPECT_FALSE(c.printingDone);
  // 3.0001 characters left to erase at one per update: the erase ends in the fourth.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(c.previousLines.empty()) << i;
    c.Update();
  }
  Queued();
  EXPECT_TRUE(c.previousLines.empty());
  c.Update();
  EXPECT_EQ(Printed(), L"a") << "then printed again from its first character";

  c.SetText(L"other");
  EXPECT_FALSE(c.printingDone);
  c.SetVisible(false, false);
  c.Update();
  // Hiding the control drops both the erase and the printing progress.
  EXPECT_EQ(c.printed, 0.0f) << "an invisible control starts over";
  EXPECT_FALSE(c.printingDone);
  EXPECT_TRUE(c.previousLines.empty());
}

TEST_F(GUITextControlTest, APartlyPrintedLineStartsWhereTheWholeLineWould) {
  GUITextControl& c = Make({100, 40});
  c.alignmentH = "center";
  c.alignmentV = "top";
  c.printingMode = true;
  c.printingSpeed = 40.0f;
  c.SetText(L"abcdefghij");
  c.SetVisible(true, false);
  SetDelta(0.125f);
  // At 40 a second, one update of 0.125 s prints five characters.
  c.Update();
  const auto q = Queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].text, L"abcde");
  // No flags are queued; the position is worked out for the whole line. Flags would centre "abcde"
  // at its own width, and the line would move as it grew.
  EXPECT_EQ(q[0].alignment, 0u);
  // The whole line is 50 wide and 10 high: centred in 100, at the top of 40.
  EXPECT_NEAR(q[0].position.x, 25.0f, 0.01f);
  EXPECT_NEAR(q[0].position.y, 30.0f, 0.01f);
}

}  // namespace
}  // namespace GUITools::guitest
