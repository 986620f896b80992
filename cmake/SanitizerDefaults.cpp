// Options compiled into every program of the sanitizer build; ASAN_OPTIONS in the environment still
// overrides each of them.
//
// intercept_tls_get_addr=0: the runtime of clang up to 16 watches __tls_get_addr to learn the
// thread-local blocks of loaded libraries (the OpenGL driver has them), and takes a block that starts
// 16 bytes past a 4096-byte boundary for one with an old glibc header in front: it reads the block's
// start and size from the 16 bytes before it. Since glibc 2.25 those bytes belong to the allocator, so
// now and then the leak check at exit scans an address that is not mapped and dies ("Tracer caught
// signal 11"). Without the interception the leak check scans the static thread-local area only, which
// is where a leaked pointer of ours would live.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

// Leaks the leak check does not report: D-Bus keeps a buffer of its own for the life of the process
// once SDL's video or audio start-up has connected to it (a display that refused the connection makes
// SDL try every video driver), and only dbus_shutdown would give it back, which SDL does not call.
// Weak: a program with suppressions of its own (a fuzz target) gives them instead.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
