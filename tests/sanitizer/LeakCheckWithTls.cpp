// Loads a library with a thread-local block, gives a few hundred threads their own copy of it, leaks one
// allocation and ends while the threads still live. The leak check at exit must report the leak: with
// the runtime's __tls_get_addr interception on, some copies are taken for blocks with an old glibc header
// and the check dies scanning what that header seems to say.
#include <dlfcn.h>
#include <unistd.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using TouchFunction = char* (*)();

constexpr int kThreads = 400;

// The one leak: no pointer to it is left once this returns.
[[gnu::noinline]] void Leak() {
  volatile char* bytes = static_cast<char*>(std::malloc(7));
  bytes[0] = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto touch = reinterpret_cast<TouchFunction>(dlsym(library, "TouchBlock"));
  if (touch == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  touch();
  std::barrier ready(kThreads + 1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      touch();
      ready.arrive_and_wait();
      for (;;)
        pause();
    });
  }
  ready.arrive_and_wait();
  for (auto& thread : threads)
    thread.detach();
  Leak();
  std::exit(0);
}
