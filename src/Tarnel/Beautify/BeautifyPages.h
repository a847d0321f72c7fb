#pragma once

// The controls the inspector shows for the settings that pick from a catalogue: the templates, the
// frames and the effects as preview tiles, and the output ratios. Each tap assigns the whole look
// once; the marks follow the look.

class EditorSession;
class EffectThumbnails;
class LookThumbnails;
class QWidget;

namespace BeautifyPages {

// A template replaces the whole look (crop and turns too); it is marked only while the look equals
// it exactly.
QWidget* templates(EditorSession& session, bool compact, const LookThumbnails& thumbnails, QWidget* parent);
// A frame other than none also brings a margin and a shadow where they are exactly 0; the corner
// radius never changes.
QWidget* frames(EditorSession& session, bool compact, const LookThumbnails& thumbnails, QWidget* parent);
// Each effect previewed on the user's own look; a tap sets the effect only.
QWidget* effects(EditorSession& session, bool compact, const EffectThumbnails& thumbnails, QWidget* parent);
QWidget* ratios(EditorSession& session, bool compact, QWidget* parent);

} // namespace BeautifyPages
