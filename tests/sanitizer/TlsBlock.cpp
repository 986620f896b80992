// A library with a thread-local block of 48 bytes: the C library makes each thread's copy with one
// allocation of that size, which the address sanitizer's allocator places in its 64-byte size class, so
// every 64th copy starts 16 bytes past a 4096-byte boundary.
thread_local char block[48];

extern "C" char* TouchBlock() {
  ++block[0];
  return block;
}
