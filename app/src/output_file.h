// A file that appears under its name only when it is complete. It is written as an unnamed
// file in the target's directory (O_TMPFILE), so that a process killed in any way, SIGKILL
// included, leaves nothing behind; it gets its name when complete. Where the file system has
// no unnamed files, a hidden temporary name beside the target is used and renamed.
#pragma once

#include <string>

struct output_file {
    std::string path;  // the name the file gets when complete
    int fd = -1;       // the unnamed file, open for writing; -1 with a temporary name
    std::string temp;  // where the file is written until then: "/proc/self/fd/N" or the name
};

// Checks that path can become a file (not a directory, in an existing writable directory) and
// creates the empty file to write, with the permissions a new file gets.
bool output_file_create(const std::string& path, output_file* file, std::string* error);
// Gives the file its final name, replacing a file of that name.
bool output_file_commit(output_file* file, std::string* error);
// Drops the file, if any.
void output_file_discard(output_file* file);

// SIGINT and SIGTERM set a flag instead of ending the process, so that a recording can remove
// its temporary file first. Returns the signal received so far, 0 for none.
void stop_signals_install();
int stop_signal_received();
