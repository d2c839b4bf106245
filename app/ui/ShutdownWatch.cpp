#include "ui/ShutdownWatch.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace mrv {

namespace {

int signalPipe[2] = {-1, -1};

// A signal handler may do next to nothing: it writes a byte, and the event
// loop, woken by it, reports the signal.
void onTerm(int) {
  const char b = 1;
  [[maybe_unused]] const auto n = ::write(signalPipe[0], &b, 1);
}

}  // namespace

ShutdownWatch::ShutdownWatch(QObject* parent) : QObject(parent) {
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { emit sessionEnding(); });
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
    return;  // without the pipe SIGTERM keeps its default: the program ends at once
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char b = 0;
    [[maybe_unused]] const auto n = ::read(signalPipe[1], &b, 1);
    emit terminated();
  });
  std::signal(SIGTERM, onTerm);
}

}  // namespace mrv
