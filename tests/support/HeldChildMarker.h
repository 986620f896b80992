#pragma once
// The environment variable that tells a test program's held child (HeldToPermissions.h) which test it
// runs held; the child takes it away before the test goes on.

namespace testsupport::held_detail {

constexpr const char* kChildMarker = "BRINDLEWICK_HELD_TEST";

}  // namespace testsupport::held_detail
