#include "termination_requests.h"

#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the event loop. Set once, before any handler is installed.
int requestWriter = -1;
// The signals taken: one the program was started to ignore (nohup, a background job) stays ignored.
bool taken[std::size(kRequests)] = {};

void setDisposition(int signal, void (*handler)(int))
{
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls here. The first request hands the ending to the event loop; from
// then on every one of the signals ends the program at once, as it would without this handler.
void onRequest(int)
{
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(requestWriter, &byte, 1);
  for (size_t i = 0; i < std::size(kRequests); ++i) {
    if (taken[i])
      setDisposition(kRequests[i], SIG_DFL);
  }
  errno = savedErrno;
}

}  // namespace

int WatchTerminationRequests()
{
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
    return -1;
  requestWriter = ends[1];
  for (size_t i = 0; i < std::size(kRequests); ++i) {
    struct sigaction current {};
    taken[i] = sigaction(kRequests[i], nullptr, &current) == 0 && current.sa_handler != SIG_IGN;
  }
  for (size_t i = 0; i < std::size(kRequests); ++i) {
    if (taken[i])
      setDisposition(kRequests[i], &onRequest);
  }
  return ends[0];
}

void TakeTerminationRequests(int descriptor)
{
  char bytes[16];
  while (read(descriptor, bytes, sizeof bytes) > 0) {
  }
}
