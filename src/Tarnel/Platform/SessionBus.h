#pragma once

// The desktop session's message bus. Qt's accessibility bridge connects to it on the GUI thread as
// the event loop starts, and where no bus runs yet the connection first starts one: made ahead on a
// thread of its own, the connection is ready by then and the first frame does not wait for it.
//
// Where the session names no bus (no address in the environment, no bus socket in the runtime
// folder) but has an X display, the bus library asks `dbus-launch` for the display's bus by forking
// the whole process: with the process's memory copied on write, every page the GUI thread then
// writes costs a fault, tens of milliseconds of a launch. The same question is asked here before the
// application object exists, by a spawn that copies nothing, and its answer is put in the
// environment, where the bus library finds it.

namespace SessionBus {

// Asks `dbus-launch` for the display's bus where the bus library would, and returns at once; call
// first thing, before any thread starts.
void locateAhead();

// Takes the answer of `locateAhead` (waiting for it a little at most) and starts connecting on a
// pooled thread; call once the application object exists.
void connectAhead();

} // namespace SessionBus
