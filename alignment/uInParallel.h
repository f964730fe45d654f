#pragma once

#include <cstddef>
#include <functional>

// Work shared among a few threads, with every result placed by part so that sums taken
// afterwards keep one order whatever the threads did.

// The first of part of n things cut into parts parts.
inline std::size_t PartStart(std::size_t n, int parts, int part)
{
    return n * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
}

// Runs work(part) for each of parts parts, each but the first on a thread of its own (or here,
// where the system gives no thread); then raises the first part's exception, in part order.
void InParallel(int parts, const std::function<void(int part)>& work);

// The threads for n independent pieces of work: at most one a piece, a core or MaxThreads.
int ThreadsForPieces(std::size_t n);
