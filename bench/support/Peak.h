#pragma once
// The process's peak resident memory so far, in KiB.

#include <sys/resource.h>

inline long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
