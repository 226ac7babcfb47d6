// Starting the project's real binaries from tests: arguments, extra environment, working
// directory, standard output and error captured in files, and a bounded wait.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct child_process {
    pid_t pid = -1;
    std::string out_path;  // the child's standard output
    std::string err_path;  // the child's standard error
};

// Starts argv[0] (a path) with `env` ("NAME=value") added to this process's environment, a later
// entry replacing an earlier one of the same name and a bare "NAME" removing it, in directory
// `cwd`, its output going to fresh temporary files.
child_process start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& cwd);
// Waits up to timeout_ms. Returns the exit status (0..255), 128 + signal number if a signal
// ended it, or -1 on time-out (the child is then killed and reaped).
int wait_child(child_process* child, int timeout_ms);
// Whether the child is still running (not yet reaped).
bool child_running(const child_process& child);

struct child_result {
    int status;
    std::string out, err;
};
// start_child + wait_child + the captured output; the temporary files are removed.
child_result run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& cwd, int timeout_ms);

std::string read_file(const std::string& path);
// The little-endian 32-bit words of a file, such as capture's .rgba frames.
std::vector<uint32_t> read_raw(const std::string& path);
// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();
