#include "tools/lab/interruption.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>
#include <vector>

namespace stackgep::lab {

namespace {

constexpr int interrupting_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Never destroyed: the watcher may still take them while the process ends.
std::mutex& registry_mutex() {
  static auto* const mutex = new std::mutex;
  return *mutex;
}

std::vector<std::string>& temporaries() {
  static auto* const paths = new std::vector<std::string>;
  return *paths;
}

// Waits for an interrupting signal, removes the temporary files and ends the
// process with exit code 128 + the signal's number. A thread of its own, so it may lock and unlink
// whatever the thread that held the lock was doing, and whichever thread of a
// study the signal was sent to.
[[noreturn]] void wait_for_interruption(sigset_t signals) {
  int signal_number = 0;
  while (::sigwait(&signals, &signal_number) != 0) {
  }
  {
    const std::lock_guard<std::mutex> lock(registry_mutex());
    for (const std::string& path : temporaries()) {
      ::unlink(path.c_str());
    }
    temporaries().clear();
    // Keeps the lock: no other thread makes or renames a file from now on.
    // The exit code is the one a shell shows for a process ended by the
    // signal, 130 for SIGINT and 143 for SIGTERM, given as an exit code so
    // that every caller reads the same number.
    ::_exit(128 + signal_number);
  }
}

}  // namespace

std::unique_lock<std::mutex> hold_off_interruption() {
  return std::unique_lock<std::mutex>(registry_mutex());
}

void remember_temporary(const std::string& path) {
  temporaries().push_back(path);
}

void forget_temporary(const std::string& path) {
  std::vector<std::string>& paths = temporaries();
  const auto found = std::find(paths.begin(), paths.end(), path);
  if (found != paths.end()) {
    paths.erase(found);
  }
}

void watch_interruptions() {
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t signals;
  sigemptyset(&signals);
  bool watched = false;
  for (const int signal_number : interrupting_signals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&signals, signal_number);
      watched = true;
    }
  }
  if (!watched) {
    return;
  }
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(wait_for_interruption, signals).detach();
}

}  // namespace stackgep::lab
