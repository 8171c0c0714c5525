/*
 * Tells, through xcb on X11, whether the keys have gone to another program's window, and gives one
 * of the program's windows the X focus directly. KeysWithAnotherProgram takes the window manager's
 * active window from the root, else the server's input focus, then climbs the X window tree to see
 * whether that window lies in one of the program's windows. HoldWindowSystemFocus acts only on a
 * window that is StillUp, has a native handle, and only while that check finds the keys are not
 * elsewhere.
 */
#include "platform/window_system_focus.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/window_helpers.h"

namespace quillo {

// Null before the application exists and on any platform other than X11, so every caller here
// turns into a no-op there.
xcb_connection_t* WindowSystemConnection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

namespace {

// Asks with only_if_exists set, so an atom the server has never seen comes back as XCB_ATOM_NONE
// rather than being created; a failed reply gives the same.
xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  free(reply);
  return atom;
}

// The window the window manager names as active, when it names one.
std::optional<xcb_window_t> ManagersActiveWindow(xcb_connection_t* connection, xcb_window_t root) {
  const xcb_atom_t atom = AtomNamed(connection, "_NET_ACTIVE_WINDOW");
  if (atom == XCB_ATOM_NONE) return std::nullopt;
  // Reads one 32-bit item at offset 0; the type, format and length checks keep an unset or
  // malformed property from being read.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  std::optional<xcb_window_t> active;
  if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
      xcb_get_property_value_length(reply) >= 4)
    active = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
  free(reply);
  return active;
}

// Whether `window` or a window it lies in is one of the program's.
bool ProgramsWindow(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
  // Only windows that already have a platform handle are listed, so asking their winId creates no
  // native window.
  std::vector<WId> own;
  for (const QWindow* w : QGuiApplication::allWindows())
    if (w->handle()) own.push_back(w->winId());
  while (window != XCB_NONE && window != root) {
    if (std::find(own.begin(), own.end(), static_cast<WId>(window)) != own.end()) return true;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    // A failed query, as for a window destroyed meanwhile, counts as not the program's.
    if (!tree) return false;
    window = tree->parent;
    free(tree);
  }
  return false;
}

}  // namespace

bool KeysWithAnotherProgram() {
  xcb_connection_t* connection = WindowSystemConnection();
  if (!connection) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return false;
  const xcb_window_t root = screen->root;
  std::optional<xcb_window_t> active = ManagersActiveWindow(connection, root);
  // No active window named (no window manager, or the property unset): the server's own input
  // focus decides.
  if (!active) {
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (focus) active = focus->focus;
    free(focus);
  }
  // No window has the keys (PointerRoot, the root): they are no one's.
  if (!active || *active == XCB_NONE || *active == XCB_INPUT_FOCUS_POINTER_ROOT || *active == root)
    return false;
  return !ProgramsWindow(connection, *active, root);
}

void HoldWindowSystemFocus(QWidget* window) {
  if (!StillUp(window) || !window->windowHandle()) return;
  xcb_connection_t* connection = WindowSystemConnection();
  if (!connection || KeysWithAnotherProgram()) return;
  // The keys go back to the window under the pointer, as the window
  // manager sets it, should this window go too.
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                      static_cast<xcb_window_t>(window->windowHandle()->winId()), XCB_CURRENT_TIME);
  // Sends the request at once, so it reaches the server before later requests queued by Qt.
  xcb_flush(connection);
}

}  // namespace quillo
