/*
 * Carries an output file from its temporary name to its final one, and turns stop signals into a
 * flag to poll. After a successful create, the caller fills the file at temp and ends with commit
 * or discard. An empty temp means nothing is left to remove, which makes a repeated discard
 * harmless.
 */
#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The type a signal handler may portably write while the main code reads it.
volatile sig_atomic_t received_signal = 0;

void on_stop_signal(int sig) {
    received_signal = sig;
}
}  // namespace

bool output_file_create(const std::string& path, output_file* file, std::string* error) {
    *file = output_file{path, ""};
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        *error = "'" + path + "' is a directory";
        return false;
    }
    const fs::path target(path);
    // A bare name such as "a.mkv" has no parent path, so its temporary file goes into the current
    // directory.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) {
        *error = "cannot write '" + path + "': no directory '" + dir.string() + "'";
        return false;
    }
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = "cannot write to directory '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the finished file gets the usual mode of a new file.
    const mode_t mask = umask(0);
    // umask reveals the mask only by replacing it, so the old value goes straight back; a mask of
    // 022 gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    file->temp = temp;
    return true;
}

bool output_file_commit(output_file* file, std::string* error) {
    if (std::rename(file->temp.c_str(), file->path.c_str()) != 0) {
        *error = "cannot write '" + file->path + "': " + std::strerror(errno);
        // Runs after the message is built, since removing the file could change errno.
        output_file_discard(file);
        return false;
    }
    file->temp.clear();
    return true;
}

void output_file_discard(output_file* file) {
    if (!file->temp.empty()) std::remove(file->temp.c_str());
    file->temp.clear();
}

void stop_signals_install() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write returns so the flag is seen
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stop_signal_received() {
    return received_signal;
}
