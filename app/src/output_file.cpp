/*
 * Creates a file that stays nameless or hidden until output_file_commit puts it under its final
 * name, and turns SIGINT and SIGTERM into a flag. Callers write through the path in temp, between
 * create and either commit or discard. The descriptor tells the two kinds apart: from 0 up the
 * file is unnamed, while at -1 temp is a real name that has to be renamed or removed.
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
volatile sig_atomic_t received_signal = 0;

void on_stop_signal(int sig) {
    received_signal = sig;
}

// Linux shows a process's open descriptors as links under /proc/self/fd, so code that takes only a
// path can open the unnamed file. The path works only while the descriptor stays open.
std::string fd_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A hidden name beside the target, for the file systems without unnamed files.
bool create_named(const fs::path& dir, const fs::path& target, output_file* file,
                  std::string* error) {
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = "cannot write to directory '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the finished file gets the usual mode of a new file.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old value goes straight back. With a mask of
    // 022 the file ends up as 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    file->temp = temp;
    return true;
}
}  // namespace

bool output_file_create(const std::string& path, output_file* file, std::string* error) {
    *file = output_file{path, -1, ""};
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        *error = "'" + path + "' is a directory";
        return false;
    }
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) {
        *error = "cannot write '" + path + "': no directory '" + dir.string() + "'";
        return false;
    }
    const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        // These errors mean there are no unnamed files here; a kernel that doesn't know O_TMPFILE
        // answers EISDIR. Others, such as EACCES, would stop a named file too.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return create_named(dir, target, file, error);
        *error = "cannot write to directory '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    file->fd = fd;
    file->temp = fd_path(fd);
    return true;
}

bool output_file_commit(output_file* file, std::string* error) {
    if (file->fd < 0) {
        if (std::rename(file->temp.c_str(), file->path.c_str()) != 0) {
            *error = "cannot write '" + file->path + "': " + std::strerror(errno);
            output_file_discard(file);
            return false;
        }
        file->temp.clear();
        return true;
    }
    // linkat never replaces a file: a new name is linked at once; an existing one is replaced
    // by a hidden link renamed over it.
    bool ok =
        linkat(AT_FDCWD, file->temp.c_str(), AT_FDCWD, file->path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!ok && errno == EEXIST) {
        const fs::path target(file->path);
        const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
        for (int attempt = 0; attempt < 100 && !ok; attempt++) {
            const std::string hidden =
                (dir / ("." + target.filename().string() + "." + std::to_string(getpid()) + "." +
                        std::to_string(attempt)))
                    .string();
            if (linkat(AT_FDCWD, file->temp.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) !=
                0) {
                if (errno == EEXIST) continue;
                break;
            }
            ok = std::rename(hidden.c_str(), file->path.c_str()) == 0;
            // The hidden link is a real name by now and would outlive the process if it stayed.
            if (!ok) unlink(hidden.c_str());
            break;
        }
    }
    if (!ok) *error = "cannot write '" + file->path + "': " + std::strerror(errno);
    // After a successful link this only closes the descriptor; the file lives on under its name.
    output_file_discard(file);
    return ok;
}

void output_file_discard(output_file* file) {
    // Closing the last descriptor frees an unnamed file. After a rename temp is empty, so nothing
    // is removed.
    if (file->fd >= 0) {
        close(file->fd);
        file->fd = -1;
    } else if (!file->temp.empty()) {
        std::remove(file->temp.c_str());
    }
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
