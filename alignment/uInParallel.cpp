/*
 * Splits one job between new threads and the calling thread: each part's exception is caught and
 * stored, all threads are joined, and only then is a failure raised, so no part is still running
 * when the caller sees it.
 */
#include "alignment/uInParallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr unsigned MaxThreads = 8;

}  // namespace

void InParallel(int parts, const std::function<void(int part)>& work)
{
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    const auto attempt = [&](int part) {
        try {
            work(part);
        } catch (...) {
            failures[static_cast<std::size_t>(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    // Part 0 runs on the calling thread, so parts must be at least 1.
    std::vector<int> here = {0};
    for (int part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(attempt, part);
        } catch (const std::system_error&) {
            here.push_back(part);
        }
    }
    for (const int part : here) attempt(part);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

int ThreadsForPieces(std::size_t n)
{
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
    return static_cast<int>(std::max<std::size_t>(1, std::min(n, cores)));
}
