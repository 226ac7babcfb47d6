// A file that appears under its name only when it is complete: written under a temporary name
// in the same directory (so that the final rename cannot cross file systems), then renamed.
#pragma once

#include <string>

struct output_file {
    std::string path;  // the name the file gets when complete
    std::string temp;  // where it is written until then; empty when there is none
};

// Checks that path can become a file (not a directory, in an existing writable directory) and
// creates the empty temporary file beside it, with the permissions a new file gets.
bool output_file_create(const std::string& path, output_file* file, std::string* error);
// Gives the temporary file its final name.
bool output_file_commit(output_file* file, std::string* error);
// Removes the temporary file, if any.
void output_file_discard(output_file* file);

// SIGINT and SIGTERM set a flag instead of ending the process, so that a recording can remove
// its temporary file first. Returns the signal received so far, 0 for none.
void stop_signals_install();
int stop_signal_received();
