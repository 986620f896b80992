#pragma once
// Every test program's check that a test gives the process's environment back as it found it: a
// variable left pointing at a test's folder (XDG_DATA_HOME, say) sends the engines of the tests that
// run after it in the same program there, and they make that folder again after its test removed it.

#include <string>
#include <vector>

namespace testsupport {

// "NAME=value" for each variable of the process, in name order.
std::vector<std::string> EnvironmentEntries();

// What `after` changed of `before` (both as EnvironmentEntries gives them), a line a variable in name
// order: NAME: was "x", now "y" (or unset on either side).
std::vector<std::string> EnvironmentChanges(const std::vector<std::string>& before,
                                            const std::vector<std::string>& after);

// Fails a test that leaves the environment changed, naming what it changed. The held child of a
// permission test may take its marker away. Goes ahead of GoogleTest's printer, so that the test is
// reported as failed.
void InstallEnvironmentGuard();

}  // namespace testsupport
