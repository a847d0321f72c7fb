#pragma once

// The desktop session's message bus. Qt's accessibility bridge connects to it on the GUI thread as
// the event loop starts, and where no bus runs yet the connection first starts one: made ahead on a
// thread of its own, the connection is ready by then and the first frame does not wait for it.

namespace SessionBus {

// Starts connecting on a pooled thread and returns at once; call once the application object exists.
void connectAhead();

} // namespace SessionBus
