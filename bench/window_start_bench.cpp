// How long the program takes from its start to a mapped window, against an empty Qt Quick
// Controls window on the same X display. Each start is one process (a home folder of its own,
// so the app starts as on a first run) timed from fork to the MapNotify of its first window;
// starts alternate between the two, and the figure is the ratio of the medians. Each process is
// then ended with SIGTERM. Also prints how many shared libraries each had mapped at that moment.
// Usage (a display is needed):
//   window_start_bench PATH_TO_ORVANE_MUSIC PATH_TO_EMPTY_CONTROLS_WINDOW [STARTS]
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
  double milliseconds;
  std::size_t libraries;
};

std::size_t mappedLibraries(pid_t process)
{
  std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const auto path = line.find('/');
    if (path != std::string::npos && line.find(".so", path) != std::string::npos)
      libraries.insert(line.substr(path));
  }
  return libraries.size();
}

pid_t launch(const std::string& program, const std::string& home)
{
  const pid_t child = fork();
  if (child != 0)
    return child;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  execl(program.c_str(), program.c_str(), "--server", "http://127.0.0.1:9", static_cast<char*>(nullptr));
  _exit(127);
}

// The first window of any client mapped on the root window from now on, within 30 s.
std::optional<Start> timeToWindow(xcb_connection_t* connection, const std::string& program)
{
  char folder[] = "/tmp/window-start-XXXXXX";
  if (!mkdtemp(folder))
    return std::nullopt;
  const auto started = Clock::now();
  const pid_t process = launch(program, folder);
  std::optional<Start> start;
  pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
  while (!start && Clock::now() - started < std::chrono::seconds(30)) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !start &&
          !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect) {
        const std::chrono::duration<double, std::milli> elapsed = Clock::now() - started;
        start = Start{elapsed.count(), mappedLibraries(process)};
      }
      std::free(event);
    }
    if (!start)
      poll(&watched, 1, 100);
  }
  kill(process, SIGTERM);
  waitpid(process, nullptr, 0);
  std::system((std::string("rm -rf ") + folder).c_str());
  return start;
}

double median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PATH_TO_ORVANE_MUSIC PATH_TO_EMPTY_CONTROLS_WINDOW [STARTS]\n", argv[0]);
    return 2;
  }
  const int starts = argc > 3 ? std::atoi(argv[3]) : 7;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fputs("No X display.\n", stderr);
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

  struct Subject {
    const char* name;
    std::string program;
    std::vector<double> times;
  };
  Subject empty{"empty window", argv[2], {}};
  Subject app{"app", argv[1], {}};
  for (int round = 0; round < starts; ++round) {
    for (Subject* subject : {&empty, &app}) {
      const auto start = timeToWindow(connection, subject->program);
      if (!start) {
        std::fprintf(stderr, "No window from %s.\n", subject->name);
        return 1;
      }
      subject->times.push_back(start->milliseconds);
      std::printf("%-12s %7.1f ms, %zu shared libraries mapped\n", subject->name, start->milliseconds,
                  start->libraries);
    }
  }
  const double appMedian = median(app.times);
  const double emptyMedian = median(empty.times);
  std::printf("median: app %.1f ms, empty window %.1f ms; ratio %.2f\n", appMedian, emptyMedian,
              appMedian / emptyMedian);
  xcb_disconnect(connection);
  return 0;
}
