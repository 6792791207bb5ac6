// Start-up of the host program: the time from the start of its process to the mapping of its window
// (the X server's MapNotify: the window is on the screen, its first page built), against a minimal Qt
// Widgets window with one label measured in the same run. Starts are interleaved (the yardstick, then
// each host variant, round after round) on a virtual X server of its own, watched through X11's
// substructure and damage events. Every program is started once before the measured rounds, so the
// figures are of a warm file cache. Printed: each start (mapped, first paint, and the CPU time the
// process's threads alive at the mapping had used, which a busy machine inflates less than the wall
// clock), the medians and the ratio of each host variant to the yardstick (goal: the mapped median within
// 1.5x). The host runs with the virtual cameras and with the machine's cameras (Qt Multimedia's; with no
// camera attached it still loads its libraries and lists none). Then what the first use of each thing the
// module loads on demand costs (bench/host/on_demand_probe.cpp). Nothing fails on time.
//
// How to run: cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DEKYC_BENCH=ON &&
//   cmake --build build/bench --target startup_bench && build/bench/bench/host/startup_bench [rounds [host [host]]]
// where a host is another build's host program measured in place of this build's; with two, both are
// measured in the same rounds (a build before and after a change).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Starts `argv` with the environment `env`, its standard output on `stdoutFd` (-1: /dev/null) and
// its errors on /dev/null; `closeInChild`, when given, is closed in the child.
pid_t spawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd,
                int closeInChild) {
    std::vector<char*> args, vars;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&files, stdoutFd, 1);
    else posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    if (closeInChild >= 0) posix_spawn_file_actions_addclose(&files, closeInChild);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

// Starts `argv` with the environment `env`; its output goes to /dev/null.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    return spawnWith(argv, env, -1, -1);
}

// Runs `argv` to its end and gives what it printed.
std::string runAndRead(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = -1;
    try {
        pid = spawnWith(argv, env, fds[1], fds[0]);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

// Ends a child: SIGTERM, then SIGKILL after five seconds.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A virtual X server on a free display number, for the run.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        // The server writes its display number to the pipe's end, which it inherits.
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                      "-noreset"},
                     env);
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (poll(&p, 1, 10'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            stop(pid_);
            throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
        }
        name_ = ":" + number;
    }
    ~VirtualDisplay() { stop(pid_); }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

struct Start {
    double mappedMs = -1;     // the window mapped
    double shownMs = -1;      // its first paint
    double mappedCpuMs = -1;  // the CPU time of all of the process's threads when it mapped
};

// The CPU time all threads of `pid` have used so far (the kernel's scheduler statistics, in ns).
double cpuMsOf(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ms = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            if (FILE* stat = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(stat, "%llu", &ns) == 1) ms += double(ns) / 1e6;
                std::fclose(stat);
            }
        }
        closedir(dir);
    }
    return ms;
}

// Watches the display's top-level windows: each new one gets a damage object before it can be mapped.
class WindowWatcher {
public:
    explicit WindowWatcher(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot connect to " + display);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present) throw std::runtime_error("the X server has no damage extension");
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~WindowWatcher() { xcb_disconnect(connection_); }

    // Waits for the first paint of a window mapped after `t0` while `child` runs.
    std::optional<Start> watch(pid_t child, Clock::time_point t0, std::chrono::seconds limit) {
        Start start;
        std::set<xcb_window_t> mapped;
        const int fd = xcb_get_file_descriptor(connection_);
        while (Clock::now() - t0 < limit) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&free)> owner(event, &free);
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    xcb_damage_create(connection_, xcb_generate_id(connection_), created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection_);
                } else if (type == XCB_MAP_NOTIFY) {
                    mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                    if (start.mappedMs < 0) {
                        start.mappedMs = msSince(t0);
                        start.mappedCpuMs = cpuMsOf(child);
                    }
                } else if (type == damageEvent_) {
                    if (mapped.count(reinterpret_cast<xcb_damage_notify_event_t*>(event)->drawable)) {
                        start.shownMs = msSince(t0);
                        return start;
                    }
                }
                // Errors (a window gone before its damage object was made) are of no interest.
            }
            if (xcb_connection_has_error(connection_)) throw std::runtime_error("the X connection broke");
            if (waitpid(child, nullptr, WNOHANG) == child) return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 20);
        }
        return std::nullopt;
    }

    // Lets events of an earlier program go by.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
};

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> extraEnv;
    std::vector<Start> starts;
};

std::vector<std::string> environmentFor(const Program& program, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The window goes to the virtual display through xcb, whatever the caller's setting.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.insert(env.end(), program.extraEnv.begin(), program.extraEnv.end());
    return env;
}

std::optional<Start> startOnce(const Program& program, const std::string& display, WindowWatcher& watcher) {
    watcher.drain();
    const std::vector<std::string> env = environmentFor(program, display);
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = spawn(program.argv, env);
    std::optional<Start> start = watcher.watch(pid, t0, std::chrono::seconds(60));
    stop(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server settles
    return start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> shown(const Program& p) {
    std::vector<double> v;
    for (const Start& s : p.starts) v.push_back(s.shownMs);
    return v;
}

std::vector<double> mapped(const Program& p) {
    std::vector<double> v;
    for (const Start& s : p.starts) v.push_back(s.mappedMs);
    return v;
}

std::vector<double> mappedCpu(const Program& p) {
    std::vector<double> v;
    for (const Start& s : p.starts) v.push_back(s.mappedCpuMs);
    return v;
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    std::vector<std::string> hosts;
    for (int i = 2; i < std::min(argc, 4); ++i) hosts.emplace_back(argv[i]);
    if (hosts.empty()) hosts.emplace_back(EKYC_HOST_EXECUTABLE);
    const std::string samples = std::string(EKYC_ASSETS_DIR) + "/samples";
    // The host as the run script starts it, with a back end address that refuses at once (the first page
    // asks nothing of the back end; the partner logo comes later).
    const std::vector<std::string> hostEnv = {"EKYC_BASE_URL_DEV=http://127.0.0.1:9/",
                                              "EKYC_DEFAULT_LOGO_URL=http://127.0.0.1:9/media/partner-logo.png"};
    std::string virtualCameras = "virtual:";
    for (const char* source : {"/id_card/1-front.png", "/id_card/2-back.png", "/face", "/id_card"})
        virtualCameras.append(virtualCameras.size() > 8 ? "," : "").append(samples).append(source);
    std::vector<Program> programs = {{"minimal Qt Widgets window", {EKYC_MINIMAL_WINDOW_EXECUTABLE}, {}, {}}};
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        std::string name = "host";
        if (hosts.size() > 1) name.append(" ").append(std::to_string(i + 1));
        programs.push_back({std::string(name).append(", virtual cameras"),
                            {hosts[i], "--env", "dev", "--camera", virtualCameras}, hostEnv, {}});
        programs.push_back({std::string(name).append(", system cameras"),
                            {hosts[i], "--env", "dev", "--camera", "system"}, hostEnv, {}});
    }

    try {
        VirtualDisplay display;
        WindowWatcher watcher(display.name());
        for (std::size_t i = 0; i < hosts.size(); ++i)
            if (hosts.size() > 1) std::printf("host %zu: %s\n", i + 1, hosts[i].c_str());
        for (const Program& p : programs)
            if (!startOnce(p, display.name(), watcher)) throw std::runtime_error(p.name + " showed no window");
        std::printf("start-up: process start to the window's mapping (its first paint; CPU used when mapped), %d "
                    "interleaved rounds, display %s\n", rounds, display.name().c_str());
        for (int round = 1; round <= rounds; ++round) {
            std::printf("  round %d:", round);
            for (Program& p : programs) {
                const std::optional<Start> s = startOnce(p, display.name(), watcher);
                if (!s) throw std::runtime_error(p.name + " showed no window");
                p.starts.push_back(*s);
                std::printf("  %6.1f (%6.1f; %5.1f) ms", s->mappedMs, s->shownMs, s->mappedCpuMs);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        const double yardstick = median(mapped(programs[0]));
        const double yardstickCpu = median(mappedCpu(programs[0]));
        for (const Program& p : programs) {
            const std::vector<double> v = mapped(p);
            std::printf("  %-30s mapped median %6.1f ms, min %6.1f, max %6.1f (first paint %6.1f; CPU %6.1f)",
                        p.name.c_str(), median(v), minOf(v), maxOf(v), median(shown(p)), median(mappedCpu(p)));
            if (&p != &programs[0])
                std::printf("  ratio %.2f (goal <= 1.5), of CPU %.2f", median(v) / yardstick,
                            median(mappedCpu(p)) / yardstickCpu);
            std::printf("\n");
        }
        // What each thing loaded on demand costs its first use, in a fresh application each time.
        std::printf("first use of what is loaded on demand (ms, median of %d fresh processes):\n", rounds);
        for (const char* what : {"contract", "virtual-camera", "system-cameras", "system-camera-open"}) {
            std::vector<double> times;
            Program probe{what, {EKYC_ON_DEMAND_PROBE_EXECUTABLE, what}, hostEnv, {}};
            for (int i = 0; i < rounds; ++i) {
                const std::string out = runAndRead(probe.argv, environmentFor(probe, display.name()));
                if (out.empty()) throw std::runtime_error(std::string("the probe of ") + what + " printed nothing");
                const size_t lastLine = out.find_last_of('\n', out.size() - 2);
                times.push_back(std::atof(out.c_str() + (lastLine == std::string::npos ? 0 : lastLine + 1)));
            }
            std::printf("  %-28s median %7.1f ms, min %7.1f, max %7.1f\n", what, median(times),
                        *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
