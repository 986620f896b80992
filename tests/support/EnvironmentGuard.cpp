/*
 * Keeps a copy of the whole environment from the start of each test and compares it at the test's
 * end. Both copies are sorted "NAME=value" lists, turned into name-to-value maps and compared in
 * both directions, giving one line for each changed variable. The listener sits just ahead of
 * GoogleTest's printer, so the failure it adds lands before the test's result is printed.
 */
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/HeldChildMarker.h"

extern char** environ;

namespace testsupport {
namespace {

// Splits each entry at its first '=', so "A=b=c" gives A with value "b=c". An entry with no '='
// gives its whole text as the name and an empty value. If a name repeats, emplace keeps the first
// value.
std::map<std::string, std::string> ByName(const std::vector<std::string>& entries) {
  std::map<std::string, std::string> values;
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    values.emplace(entry.substr(0, equals), equals == std::string::npos ? "" : entry.substr(equals + 1));
  }
  return values;
}

// Quotes a present value, so a variable set to "" shows as "\"\"" and stays apart from "unset".
std::string Shown(const std::map<std::string, std::string>& values, const std::string& name) {
  const auto found = values.find(name);
  return found == values.end() ? "unset" : "\"" + found->second + "\"";
}

class EnvironmentGuard : public testing::EmptyTestEventListener {
 public:
  // Taken afresh for each test, so a change is blamed only on the test that made it.
  void OnTestStart(const testing::TestInfo&) override { before_ = EnvironmentEntries(); }
  void OnTestEnd(const testing::TestInfo&) override {
    std::vector<std::string> changes = EnvironmentChanges(before_, EnvironmentEntries());
    // The colon matches the "NAME: was ..." form of the lines from EnvironmentChanges, so only the
    // held child's marker line is dropped.
    const std::string marker = std::string(held_detail::kChildMarker) + ":";
    std::erase_if(changes, [&](const std::string& line) { return line.rfind(marker, 0) == 0; });
    // An environment left as it was adds no failure.
    if (changes.empty())
      return;
    std::string text = "the test left the environment changed (tests after it in this program see it):";
    for (const std::string& line : changes)
      text += "\n  " + line;
    ADD_FAILURE() << text;
  }

 private:
  std::vector<std::string> before_;
};

}  // namespace

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> EnvironmentChanges(const std::vector<std::string>& before,
                                            const std::vector<std::string>& after) {
  const std::map<std::string, std::string> was = ByName(before);
  const std::map<std::string, std::string> now = ByName(after);
  std::map<std::string, std::string> lines;
  // Lines are keyed by name, so each variable gets one line and the lines come out in name order
  // although two loops find them. Example: was {A=1, B=2}, now {B=3, C=4} gives A: was "1", now
  // unset; B: was "2", now "3"; C: was unset, now "4".
  const auto note = [&](const std::string& name) {
    lines[name] = name + ": was " + Shown(was, name) + ", now " + Shown(now, name);
  };
  // This loop finds removed or changed variables; the next one finds added ones.
  for (const auto& [name, value] : was) {
    const auto found = now.find(name);
    if (found == now.end() || found->second != value)
      note(name);
  }
  for (const auto& entry : now) {
    if (!was.contains(entry.first))
      note(entry.first);
  }
  std::vector<std::string> changes;
  for (const auto& entry : lines)
    changes.push_back(entry.second);
  return changes;
}

void InstallEnvironmentGuard() {
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  // Release takes the printer out of the list, or gives null if it is already gone. Appending it
  // again after the guard makes the guard's OnTestEnd run first.
  testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
  listeners.Append(new EnvironmentGuard);
  if (printer != nullptr)
    listeners.Append(printer);
}

}  // namespace testsupport
