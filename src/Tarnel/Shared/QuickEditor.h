#pragma once

// The quick editor of a fresh capture, as the application's capture hand-off reaches it. The
// quick-editor controller implements it and installs itself in the process-wide slot at launch;
// until then the slot holds a stand-in that opens nothing. GUI thread only.

class Screenshot;

class QuickEditor
{
public:
    virtual ~QuickEditor() = default;

    // The installed editor, else the stand-in.
    static QuickEditor& shared();
    // Installs `editor` (not owned; it must outlive its use here); null brings the stand-in back.
    static void setShared(QuickEditor* editor);

    // Opens the quick editor window of that screenshot, or brings its open window forward.
    virtual void open(Screenshot& screenshot) = 0;
};
