// A failure's errno must be read before any other code runs: every library call may change it. A call
// such as FileError(Message(path), errno) reads it after Message(path) or before, as the compiler
// pleases (the order in which a call's arguments are evaluated is unspecified), so the reason handed
// out can be one left by the message's own code. This reads the program's sources and names every call
// that passes errno beside an argument that calls out; such a call takes errno into a variable first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text with its comments and the insides of its string and character literals made blanks, so that
// only code is left; line breaks stay where they are.
std::string CodeOnly(const std::string& text) {
  std::string code = text;
  const std::size_t n = text.size();
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < n; ++i) {
      if (code[i] != '\n')
        code[i] = ' ';
    }
  };
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const std::size_t end = text.find('\n', i);
      blank(i, end == std::string::npos ? n : end);
      i = end == std::string::npos ? n : end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? n : end + 2;
      blank(i, stop);
      i = stop;
    } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      // A raw string: R"delimiter( ... )delimiter".
      const std::size_t open = text.find('(', i + 2);
      if (open == std::string::npos)
        break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = text.find(close, open);
      const std::size_t stop = end == std::string::npos ? n : end + close.size();
      blank(i + 2, stop - 1);
      i = stop;
    } else if (c == '"' ||
               (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // A literal (a quote after a digit separates the digits of a number: 1'000).
      std::size_t j = i + 1;
      while (j < n && text[j] != c && text[j] != '\n') {
        j += text[j] == '\\' ? 2u : 1u;
      }
      blank(i + 1, j);
      i = j + 1;
    } else {
      ++i;
    }
  }
  return code;
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

struct Finding {
  int line;
  std::string call;
};

// Calls in `code` that pass errno (alone or within an argument) beside another argument that calls out.
std::vector<Finding> ErrnoBesideCalls(const std::string& code) {
  std::vector<Finding> found;
  const std::string word = "errno";
  for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
    if ((at > 0 && IsNameChar(code[at - 1])) ||
        (at + word.size() < code.size() && IsNameChar(code[at + word.size()])))
      continue;
    // The innermost bracket around it; only a call's parentheses matter.
    int depth = 0;
    std::size_t open = std::string::npos;
    for (std::size_t i = at; i-- > 0;) {
      const char c = code[i];
      if (c == ')' || c == ']' || c == '}') {
        ++depth;
      } else if (c == '(' || c == '[' || c == '{') {
        if (depth == 0) {
          open = i;
          break;
        }
        --depth;
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    if (open == std::string::npos || code[open] == '[')
      continue;
    std::size_t before = open;
    while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1])))
      --before;
    std::size_t nameStart = before;
    while (nameStart > 0 && IsNameChar(code[nameStart - 1]))
      --nameStart;
    const std::string name = code.substr(nameStart, before - nameStart);
    const bool called = (!name.empty() && name != "if" && name != "while" && name != "for" &&
                         name != "switch" && name != "return" && name != "sizeof") ||
                        (before > 0 && (code[before - 1] == '>' || code[before - 1] == ')'));
    if (!called)
      continue;
    // The arguments at the call's own level, split at its commas.
    std::vector<std::string> arguments(1);
    depth = 0;
    std::size_t close = open + 1;
    for (; close < code.size(); ++close) {
      const char c = code[close];
      if (c == '(' || c == '[' || c == '{') {
        ++depth;
      } else if (c == ')' || c == ']' || c == '}') {
        if (depth == 0)
          break;
        --depth;
      } else if (c == ',' && depth == 0) {
        arguments.emplace_back();
        continue;
      }
      arguments.back() += c;
    }
    bool besideACall = false;
    for (const std::string& argument : arguments) {
      const bool holdsErrno = argument.find(word) != std::string::npos;
      besideACall = besideACall || (!holdsErrno && argument.find('(') != std::string::npos);
    }
    if (besideACall) {
      const int line =
          1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
      // One line, the blanks of its literals and line breaks run together.
      std::string call;
      for (const char c : code.substr(nameStart, close + 1 - nameStart)) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space || (!call.empty() && call.back() != ' '))
          call += space ? ' ' : c;
      }
      found.push_back({line, call});
    }
  }
  return found;
}

TEST(ErrnoReadTest, TheCheckFindsErrnoReadBesideACallAndNothingElse) {
  const struct {
    const char* code;
    bool found;
  } rows[] = {
      {"throw FileError(\"Failed \" + Path(name) + \" file\", errno);", true},
      {"throw FileError(\n    Text(\"a, b\", size),\n    flushed ? errno : flushError);", true},
      {"Report(errno, Describe(folder));", true},
      {"const int error = errno;\nthrow FileError(\"Failed \" + Path(name), error);", false},
      {"ReportUnwritableLog(errno);", false},
      {"return DescribeWriteError(errno, windowsFolder);", false},
      {"if (errno == EINTR && Retry()) {}", false},
      {"// FileError(Path(name), errno) in a comment\nint a = 0;", false},
      {"Log(\"FileError(Path(name), errno)\", Count());", false},
      {"Log(R\"(Path(name), errno)\", Count());", false},
      {"errno = 0;\nFlush(handle_, Size());", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(!ErrnoBesideCalls(CodeOnly(row.code)).empty(), row.found);
  }
}

TEST(ErrnoReadTest, NoCallOfTheProgramReadsErrnoBesideAnArgumentThatCallsOut) {
  const fs::path root = BRINDLEWICK_SOURCE_DIR;
  int files = 0;
  std::ostringstream findings;
  for (const char* folder : {"app", "engine", "framework", "game", "platform", "tools"}) {
    ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++files;
      for (const Finding& finding : ErrnoBesideCalls(CodeOnly(text))) {
        findings << fs::relative(entry.path(), root).string() << ":" << finding.line << ": " << finding.call
                 << "\n";
      }
    }
  }
  EXPECT_GT(files, 100) << "the sources were not found under " << root;
  EXPECT_EQ(findings.str(), "") << "errno read in the same call as code that may change it first; take it "
                                   "into a variable before the call:\n"
                                << findings.str();
}

}  // namespace
