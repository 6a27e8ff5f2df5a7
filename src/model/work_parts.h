#pragma once
// Splitting one call's work over the cores. The call still returns only when
// every part is done, and the parts touch only what the call builds: the
// rest of the program sees one thread.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// How many parts a job of n items splits into: one per core, at most
// maxParts, none with fewer than minPerPart items (and at least one part).
inline unsigned WorkPartCount(std::size_t n, std::size_t minPerPart, unsigned maxParts = 8) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return unsigned(std::min({cores, std::size_t(maxParts), std::max<std::size_t>(1, n / minPerPart)}));
}

// Runs part(k) for k in 0..parts-1, the first on this thread; parts for which
// no thread can be started run here too. The first exception thrown by any
// part is thrown here once all have finished.
template <typename TPart>
void RunWorkParts(unsigned parts, TPart part) {
  std::vector<std::exception_ptr> errors(parts);
  auto run = [&](unsigned k) {
    try {
      part(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts > 0 ? parts - 1 : 0);
  unsigned k = 1;
  try {
    for (; k < parts; ++k) threads.emplace_back(run, k);
  } catch (...) {  // no more threads: the rest runs here
  }
  for (unsigned rest = k; rest < parts; ++rest) run(rest);
  if (parts > 0) run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}
