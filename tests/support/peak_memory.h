// What a piece of work costs in memory: the growth of the peak resident set in a child process,
// and (under AddressSanitizer, whose allocator reports every allocation) the largest single
// allocation made while it ran.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define PEAK_MEMORY_SEES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEAK_MEMORY_SEES_ALLOCATIONS 1
#endif
#endif
#ifdef PEAK_MEMORY_SEES_ALLOCATIONS
// The sanitizer runtime's allocation hooks (declared here: GCC installs no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

// Runs fn in a child process; how far its peak resident memory rose above where it started, in
// MB, or -1 when the child failed.
inline long peak_growth_mb(const std::function<void()>& fn) {
    auto status_kb = [](const char* field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
        return -1L;
    };
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = status_kb("VmRSS:");
        fn();
        const long growth = (status_kb("VmHWM:") - before) / 1024;
        _exit(write(fds[1], &growth, sizeof growth) == sizeof growth ? 0 : 1);
    }
    close(fds[1]);
    long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}

// The largest single allocation made while fn ran, in bytes; -1 where the build cannot see
// allocations (without AddressSanitizer).
inline long long largest_allocation(const std::function<void()>& fn) {
#ifdef PEAK_MEMORY_SEES_ALLOCATIONS
    static std::atomic<size_t> largest{0};
    static std::atomic<bool> watching{false};
    static const int installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t size) {
            if (watching && size > largest) largest = size;
        },
        nullptr);
    (void)installed;
    largest = 0;
    watching = true;
    fn();
    watching = false;
    return static_cast<long long>(largest.load());
#else
    fn();
    return -1;
#endif
}
