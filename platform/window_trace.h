#pragma once
// What the user sees change, written down for the tests that drive the
// programs through the window system. When the environment variable
// QUILLO_WINDOW_TRACE names a file, each program appends to it a line for
// every window shown or hidden, every change of the window that has the
// keys, every message and question with its text, and the busy window's
// meter, stage and Cancel. Without it nothing is written and nothing is
// watched.
//
// A line is "<milliseconds since start> <KIND> <detail>", in UTF-8:
//   SHOW <window> <caption>     HIDE <window>       FOCUS <window> or FOCUS -
//   MESSAGE <text>              QUESTION <text>     BUSY up / BUSY down
//   METER <percent>             STAGE <name>        CANCEL offered / withdrawn / pressed
//   NOSTOP said / withdrawn (the busy window says the work cannot be stopped)
//   LISTING <count> records     READY (the program waits for the user after its start)
//   FRONT <window>, PUT-RIGHT, KEY ...: where the keys went, and why
//   BEHIND <window>: it came up at the end of work behind another program's
//          window the user is in, leaving the keys there
//   BUTTONS <window> <button>=x,y,w,h ... (after SHOW; in the window)
//   NOTICE <window> <x>,<y>,<w>,<h> in <w>x<h> covers <controls or nothing> | <text>
//   PLACES <window> <w>x<h> <control>=x,y,w,h ...: the window's size and where its
//          named buttons and text fields stand (after BUTTONS, after each NOTICE and
//          where a window asks for it)
//   PAGE <page>/<pages> (the print preview drew a page it was turned to)
//   PAGE-LABEL <text> (the print preview's page label as it reads)
//   GUIDE <part>: the user guide opened at that part (F1, a Help button)
// A window is named by its object name, else its class; line breaks in a
// text are written as " | ".
#include <QString>

class QWidget;

namespace quillo {

// Starts the trace when the environment asks for it. Each program's main
// calls it once its application exists; later calls do nothing.
void TraceWindowsWhenAsked();

bool TracingWindows();

// One line of the trace; nothing when no trace was asked for.
void TraceWindowEvent(const char* kind, const QString& detail = QString());

// A notice shown or placed again in its window: where it stands, and the
// controls and labels of the window it covers.
void TraceNotice(const QWidget* notice);
// Where the window's named buttons and text fields stand now (PLACES).
void TracePlaces(const QWidget* window);
// Traces `notice` each time it shows, moves or changes size, and when its
// window changes size, once the window's layout has placed it.
void TraceNoticeAsItMoves(QWidget* notice);

// The name a window has in the trace.
QString TraceName(const QWidget* window);

}  // namespace quillo
