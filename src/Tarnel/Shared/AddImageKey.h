#pragma once

// The key of "Add Image…" (Ctrl+N): the menu command's shortcut, also shown beside the sidebar's
// Add row.

#include <QKeyCombination>

inline constexpr QKeyCombination addImageKey{Qt::ControlModifier, Qt::Key_N};
