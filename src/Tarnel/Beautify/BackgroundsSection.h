#pragma once

// The backgrounds of a look as 53 tiles in four groups: none, the blurred screenshot and the
// user's own picture; the solid colours; the gradients; the mesh wallpapers. A tap writes the choice
// into the session's look in one assignment, bringing the defaults of a first background (except
// none, which changes only the background); the own-picture tile opens a file dialog instead. The
// selection marks follow the look, whoever changes it: a solid by its colour, a gradient or mesh by
// its whole preset, any picture by the own-picture tile (which never shows the picture).
//
// Full form: five 36-pixel columns 8 apart. Compact form: one sideways-scrolling strip with
// dividers between the groups.

#include <QWidget>
#include <vector>

class BeautifyBackground;
class EditorSession;
class LookChoices;
class LookThumbnails;
class SwatchTile;

class BackgroundsSection final : public QWidget
{
    Q_OBJECT

public:
    // The blurred tile shows `thumbnails`' blurred preview once it exists.
    BackgroundsSection(EditorSession& session, bool compact, const LookThumbnails& thumbnails,
                       QWidget* parent = nullptr);

private:
    using Group = std::vector<SwatchTile*>;

    Group firstGroup(const LookThumbnails& thumbnails);
    Group presetGroup(const std::vector<BeautifyBackground>& backgrounds, const QString& help);
    void layOut(const std::vector<Group>& groups, bool compact);

    EditorSession& m_session;
    LookChoices* m_choices;
};
