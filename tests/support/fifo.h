// A FIFO where an input file should be: a loader that opens it without care blocks until a
// writer comes, so the check runs on a thread that the test can release.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

inline bool make_fifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

// True when fn returns within `seconds`. Otherwise a writer opens and closes the FIFO, which
// lets a blocked open return, and the result is false.
inline bool returns_without_blocking(const std::string& fifo, const std::function<void()>& fn,
                                     double seconds = 10) {
    auto done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    return false;
}
