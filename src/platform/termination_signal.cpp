/*
 * Catches SIGTERM, SIGINT and SIGHUP on Unix and re-emits each one as the Qt signal
 * terminationRequested, delivered in the thread where the object lives. The handler only writes
 * one byte into a socket pair. A QSocketNotifier on the other end wakes the event loop, which
 * reads the byte and emits the signal. The socket pair is shared file-scope state, so one object
 * is meant to exist at a time. On other systems the class does nothing.
 */
#include "platform/termination_signal.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kalvex {

#ifdef Q_OS_UNIX
namespace {

// Kept at file scope because a signal handler cannot reach the object. The handler writes to index
// 0, and the notifier reads from index 1.
int g_pipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the notifier does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

}  // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    // If the socket pair cannot be made, no handlers are installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignal::onReadable);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal elsewhere in the program resume
    // instead of failing.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

TerminationSignal::~TerminationSignal() {
    // The default handlers are restored before the sockets close, so a late signal cannot write to
    // a closed descriptor.
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TerminationSignal::onReadable() {
    char byte = 0;
    // One byte is read per wake-up, and each byte gives one emission. A byte still unread keeps
    // the notifier active.
    [[maybe_unused]] const ssize_t n = ::read(g_pipe[1], &byte, 1);
    emit terminationRequested();
}

#else

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {}
TerminationSignal::~TerminationSignal() = default;
void TerminationSignal::onReadable() {}

#endif

}  // namespace kalvex
