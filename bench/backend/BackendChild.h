#pragma once
// The local back end as a child process on a free port, for the benchmarks here: its port, and a look
// at its memory.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Its standard output is read for its port; what it says on its standard error is dropped.
class Backend {
public:
    explicit Backend(const std::string& program) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_addclose(&files, out[0]);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> arguments{program, "--port", "0"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int error = ::posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        ::close(out[1]);
        if (error != 0) throw std::runtime_error("cannot start " + program);
        std::string said;
        char chunk[256];
        while (said.find("OTP") == std::string::npos) {
            const ssize_t n = ::read(out[0], chunk, sizeof chunk);
            if (n <= 0) break;
            said.append(chunk, static_cast<size_t>(n));
        }
        ::close(out[0]);
        const size_t at = said.find("http://127.0.0.1:");
        if (at == std::string::npos) throw std::runtime_error("the back end did not say its port: " + said);
        port_ = std::atoi(said.c_str() + at + std::strlen("http://127.0.0.1:"));
    }
    ~Backend() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

    // A line "Name:   N kB" of the process's status, in MB.
    double statusMB(const char* name) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(name, 0) == 0) return std::atof(line.c_str() + std::strlen(name) + 1) / 1024;
        return -1;
    }
    // The peak resident memory starts again from the present.
    void resetPeak() const { std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5"; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace bench
