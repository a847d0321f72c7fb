#pragma once

// The command that starts a capture from outside, as the desktop's keyboard settings are to run it:
// "quillory --capture area", "… window", "… screen". The program is named by its path when the
// `quillory` found on PATH is not this one (a build run from its folder).

#include "Tarnel/Capture/CaptureMode.h"

#include <QString>

QString captureCommand(CaptureMode mode);
