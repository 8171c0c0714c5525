#include "platform/window_system_focus.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/window_helpers.h"

namespace quillo {

xcb_connection_t* WindowSystemConnection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

void HoldWindowSystemFocus(QWidget* window) {
  if (!StillUp(window) || !window->windowHandle()) return;
  xcb_connection_t* connection = WindowSystemConnection();
  if (!connection) return;
  // The keys go back to the window under the pointer, as the window
  // manager sets it, should this window go too.
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                      static_cast<xcb_window_t>(window->windowHandle()->winId()), XCB_CURRENT_TIME);
  xcb_flush(connection);
}

}  // namespace quillo
