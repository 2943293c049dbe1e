// One machine trying to take the reference server down for everybody, and one user signing in
// meanwhile: half-open connections from many loopback sources that send part of a head and then
// nothing, a flood of sign-ins with unknown addresses (each would cost an Argon2id hash) from one
// source, and a real sign-in from another source, timed from its first byte to its answer.
//
// usage: sign_in_flood_bench PORT [HALF_OPEN=1500] [FLOOD=300]
// The server listens on 127.0.0.1:PORT; run it with enough open files (ulimit -n) for the test.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int sourcesOfHalfOpen = 30;  // 127.0.1.1 … : each under the per-source cap
constexpr auto floodAnswerTime = std::chrono::seconds(20);

int connectFrom(const std::string& source, int port, bool blocking)
{
  const int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0)
    return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
      || (connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string signIn(const std::string& email, const std::string& password)
{
  const std::string body = R"({"email":")" + email + R"(","password":")" + password + R"("})";
  return "POST /auth/login HTTP/1.1\r\nHost: bench\r\nContent-Type: application/json\r\nConnection: close\r\n"
         "Content-Length: "
      + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The status code of an answer's first line, 0 when the connection closed without one.
int statusOf(const std::string& answer)
{
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

// Opens the half-open connections; returns their descriptors.
std::vector<int> holdHalfOpen(int port, int count)
{
  std::vector<int> held;
  const std::string part = "POST /auth/login HTTP/1.1\r\nHost: bench\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string source = "127.0.1." + std::to_string(1 + i % sourcesOfHalfOpen);
    const int fd = connectFrom(source, port, true);
    if (fd < 0)
      continue;
    if (send(fd, part.data(), part.size(), MSG_NOSIGNAL) < 0) {
      close(fd);
      continue;
    }
    held.push_back(fd);
  }
  return held;
}

// How many of the held connections the server has not closed.
int stillOpen(const std::vector<int>& held)
{
  int open = 0;
  for (const int fd : held) {
    pollfd waiting{fd, POLLIN, 0};
    char byte = 0;
    if (poll(&waiting, 1, 0) == 0 || recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
      ++open;
  }
  return open;
}

struct Flood {
  std::vector<int> sockets;
  std::vector<std::string> answers;
};

// Sends every sign-in of the flood at once, each on its own connection, without waiting.
Flood startFlood(int port, int count)
{
  Flood flood;
  for (int i = 0; i < count; ++i) {
    const int fd = connectFrom("127.0.0.3", port, true);
    if (fd < 0)
      continue;
    const std::string request = signIn("nobody" + std::to_string(i) + "@flood.test", "not-a-password");
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    flood.sockets.push_back(fd);
  }
  flood.answers.resize(flood.sockets.size());
  return flood;
}

// Reads every flood answer until all have closed or the time is up.
std::map<int, int> collectFlood(Flood& flood)
{
  const auto deadline = Clock::now() + floodAnswerTime;
  std::vector<bool> done(flood.sockets.size(), false);
  size_t remaining = flood.sockets.size();
  char buffer[4096];
  while (remaining > 0 && Clock::now() < deadline) {
    std::vector<pollfd> waiting;
    std::vector<size_t> which;
    for (size_t i = 0; i < flood.sockets.size(); ++i)
      if (!done[i]) {
        waiting.push_back({flood.sockets[i], POLLIN, 0});
        which.push_back(i);
      }
    if (poll(waiting.data(), waiting.size(), 200) <= 0)
      continue;
    for (size_t k = 0; k < waiting.size(); ++k) {
      if (waiting[k].revents == 0)
        continue;
      const size_t i = which[k];
      const ssize_t got = recv(flood.sockets[i], buffer, sizeof buffer, 0);
      if (got > 0) {
        flood.answers[i].append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EAGAIN) {
        done[i] = true;
        --remaining;
      }
    }
  }
  std::map<int, int> byStatus;
  for (const auto& answer : flood.answers)
    ++byStatus[statusOf(answer)];
  return byStatus;
}

struct TimedAnswer {
  int status = 0;
  double milliseconds = 0;
};

TimedAnswer timedSignIn(int port)
{
  const auto started = Clock::now();
  const int fd = connectFrom("127.0.0.2", port, true);
  if (fd < 0)
    return {};
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const std::string request = signIn("demo@orvane.test", "demo-password");
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char buffer[64] = {};
  const ssize_t got = recv(fd, buffer, sizeof buffer - 1, 0);
  const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  close(fd);
  return {got > 0 ? statusOf(buffer) : 0, elapsed};
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: sign_in_flood_bench PORT [HALF_OPEN=1500] [FLOOD=300]\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int halfOpenCount = argc > 2 ? std::atoi(argv[2]) : 1500;
  const int floodCount = argc > 3 ? std::atoi(argv[3]) : 300;

  timedSignIn(port);  // the first hash of a fresh server also sets up its memory
  const TimedAnswer idle = timedSignIn(port);
  std::vector<int> held = holdHalfOpen(port, halfOpenCount);
  Flood flood = startFlood(port, floodCount);
  const TimedAnswer loaded = timedSignIn(port);
  const int heldOpen = stillOpen(held);
  const std::map<int, int> floodStatuses = collectFlood(flood);

  std::printf("half-open connections: %d opened from %d sources, %d still held by the server\n",
              static_cast<int>(held.size()), sourcesOfHalfOpen, heldOpen);
  std::printf("sign-in flood from 127.0.0.3: %d sent; answers:", static_cast<int>(flood.sockets.size()));
  for (const auto& [status, count] : floodStatuses)
    std::printf(" %s %d", status == 0 ? "closed-without-answer" : std::to_string(status).c_str(), count);
  std::printf("\nsign-in from 127.0.0.2 before the load: %d after %.0f ms\n", idle.status, idle.milliseconds);
  std::printf("sign-in from 127.0.0.2 during the load: %d after %.0f ms\n", loaded.status, loaded.milliseconds);

  for (const int fd : held)
    close(fd);
  for (const int fd : flood.sockets)
    close(fd);
  return loaded.status == 200 ? 0 : 1;
}
