/*
 * Runs a program with fork and execve and gathers what it leaves behind. The child writes to two
 * temporary files, not pipes, so it cannot block on a full pipe while the parent merely polls for
 * its end. The pid in child_process carries the state: positive until wait_child has collected the
 * status, -1 from then on.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
std::string make_temp_file() {
    char name[] = "/tmp/e2e_out_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
}

// A signal is folded into the same number range: SIGKILL, signal 9, gives 137.
int decode_status(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}
}  // namespace

child_process start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& cwd) {
    child_process c;
    c.out_path = make_temp_file();
    c.err_path = make_temp_file();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The environment is built before fork: the child only dup2s, chdirs and execs.
    // Later entries win: each one first removes what the environment or an earlier entry set.
    std::vector<std::string> vars;
    for (char** e = environ; *e; e++) vars.push_back(*e);
    // A bare NAME has no '=', so name is the whole entry: the old value goes and nothing is added.
    // "NAME=" is longer than its name and sets an empty value.
    for (const std::string& set : env) {
        const std::string name = set.substr(0, set.find('='));
        std::erase_if(
            vars, [&](const std::string& var) { return var.compare(0, var.find('='), name) == 0; });
        if (set.size() > name.size()) vars.push_back(set);
    }
    // These pointers reach into the strings of vars, which must stay unchanged until execve.
    std::vector<char*> envp;
    for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    std::fflush(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed or timed out
        const int out = open(c.out_path.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(c.err_path.c_str(), O_WRONLY | O_TRUNC);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        // No PATH search happens here, and a relative args[0] is resolved against cwd, after the
        // chdir.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return c;
}

int wait_child(child_process* c, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (c->pid > 0) {
        int raw = 0;
        // The status is asked for before the deadline is checked, so a child that has already
        // ended is reported even with a time-out of 0.
        const pid_t r = waitpid(c->pid, &raw, WNOHANG);
        if (r == c->pid) {
            c->pid = -1;
            return decode_status(raw);
        }
        if (r < 0) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(c->pid, SIGKILL);
            // Blocks until the killed child is reaped, so that no zombie stays behind.
            waitpid(c->pid, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    c->pid = -1;
    return -1;
}

bool child_running(const child_process& c) {
    if (c.pid <= 0) return false;
    // si_pid stays 0 when no ended child is found, which is how the test below tells running from
    // ended.
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be reaped by wait_child with its status.
    return waitid(P_PID, c.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

child_result run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& cwd, int timeout_ms) {
    child_process c = start_child(argv, env, cwd);
    child_result r;
    r.status = wait_child(&c, timeout_ms);
    // Read after a time-out too, so the result keeps what was written before the kill.
    r.out = read_file(c.out_path);
    r.err = read_file(c.err_path);
    std::remove(c.out_path.c_str());
    std::remove(c.err_path.c_str());
    return r;
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<uint32_t> read_raw(const std::string& path) {
    const std::string bytes = read_file(path);
    // One to three bytes left over at the end are dropped: 10 bytes give 2 words.
    std::vector<uint32_t> px(bytes.size() / 4);
    for (size_t i = 0; i < px.size(); i++)
        for (int b = 0; b < 4; b++)
            px[i] |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i + b])) << (8 * b);
    return px;
}

std::string make_temp_dir() {
    char name[] = "/tmp/e2e_dir_XXXXXX";
    return mkdtemp(name) ? name : "";
}
