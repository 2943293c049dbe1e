// Asks the window with the given title to close, as a window manager's close button does
// (WM_DELETE_WINDOW), and waits until it is gone. Exit code 0 once closed, 1 when no such window
// showed within 30 s or it did not close within 30 s.
//
// usage: close_window TITLE
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Owns one XCB reply; the library allocates replies with malloc, so std::free releases each one
// when the pointer goes out of scope.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Interns the atom by name, creating it if the server has none yet, since only_if_exists is 0. A
// failed request gives a null reply and then XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// Reads the window's _NET_WM_NAME as UTF8_STRING, up to 256 four-byte units, which is 1024 bytes.
// No reply, a property of another type or an empty value all give an empty string.
std::string titleOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t utf8Name, xcb_atom_t utf8)
{
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, utf8Name, utf8, 0, 256), nullptr),
      &std::free);
  if (!reply || xcb_get_property_value_length(reply.get()) <= 0)
    return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     size_t(xcb_get_property_value_length(reply.get())));
}

// Depth-first search from parent: the window itself is checked before its children, and the first
// match in tree order wins. A subtree whose tree query fails is skipped rather than ending the
// search.
std::optional<xcb_window_t> findWindow(xcb_connection_t* connection, xcb_window_t parent, const std::string& title,
                                       xcb_atom_t utf8Name, xcb_atom_t utf8)
{
  if (titleOf(connection, parent, utf8Name, utf8) == title)
    return parent;
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr),
                                     &std::free);
  if (!tree)
    return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (const auto found = findWindow(connection, children[i], title, utf8Name, utf8))
      return found;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
  // Wrong usage exits 2, kept apart from the 1 of a failed run.
  if (argc != 2)
    return 2;
  const std::string title = argv[1];
  // A null display name takes the display from the DISPLAY environment variable.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection))
    return 1;
  // Only the first screen's window tree is searched.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t utf8Name = atom(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
  const auto lookFor = [&] { return findWindow(connection, root, title, utf8Name, utf8); };

  std::optional<xcb_window_t> window;
  // Polls every 100 ms until a match is found or 30 s have passed.
  for (const auto until = Clock::now() + std::chrono::seconds(30); !window && Clock::now() < until;) {
    window = lookFor();
    if (!window)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!window)
    return 1;
  // The ICCCM close request: a 32-bit client message of type WM_PROTOCOLS whose first word names
  // WM_DELETE_WINDOW and whose second word is the time.
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = *window;
  event.type = atom(connection, "WM_PROTOCOLS");
  event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With no event mask the event goes to the client that created the window, and propagation is
  // off.
  xcb_send_event(connection, 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // Requests stay buffered until flushed, so without this the wait below would run before the
  // message was sent.
  xcb_flush(connection);
  // Success is judged by the title alone: the whole tree is searched again, so any window with
  // that title still counts as open.
  for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
    if (!lookFor())
      return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 1;
}
