/*
 * Turns SIGTERM, SIGINT and SIGHUP into the received signal on the event loop through a pipe; if
 * the pipe cannot be made, no handler is installed.
 */
#include "StopSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the handler can reach nothing else.
int pipeEnds[2] = {-1, -1};

extern "C" void onStopSignal(int signal) {
    // write may change errno, which the interrupted code could be reading.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // The write end is non-blocking, so a full pipe drops the byte instead of stalling the
    // handler.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the next one of the same signal takes its default course.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals() {
    for (int signal : kSignals) std::signal(signal, SIG_DFL);
    if (pipeEnds[0] >= 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
    }
}

// Reads until the empty non-blocking pipe fails the read, so each queued signal is emitted once.
void StopSignals::readPipe() {
    unsigned char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1) emit received(number);
}
