// A few threads kept for the whole run, for loops whose iterations are
// independent of each other: status calls for many files, whose waits
// overlap, and record conversions that only compute.
//
// The threads are made at the first use and live until the process ends;
// a process forked from the one that made them runs the loops by itself.
#pragma once

#include <cstddef>
#include <functional>

namespace tav {

// Runs body(i) for every i in [0, count), on the calling thread and up to
// seven helpers, and returns when all have run. Iterations must not depend
// on each other; each touches only what belongs to its own i.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

// The same for work that only computes: body(begin, end) for consecutive
// ranges of at most `grain` iterations covering [0, count).
void ParallelForRanges(std::size_t count, std::size_t grain,
                       const std::function<void(std::size_t begin, std::size_t end)>& body);

}  // namespace tav
