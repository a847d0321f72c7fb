#pragma once

// The window-modal sheet in which the user crops the marked-up screenshot and turns it by quarter
// turns. Its state (turns, crop, aspect lock) is seeded from the session's look when it is made and
// reaches the session only on Done, in one assignment of the look; Cancel and Esc leave the look
// as it was. Open it with open(), never exec(): a nested event loop would let a capture hot key
// re-enter.
//
// The picture shown is the base image with every layer flattened onto it, turned and not cropped,
// rendered on a worker from value copies whenever the turns change; a render finished for turns
// changed meanwhile is dropped, and one finishing after the sheet has gone reaches nothing. The
// session may go while the sheet is open (the editor page releases it when another screenshot is
// selected): the sheet then closes as cancelled. GUI thread only.

#include "QuilloryCore/Look/CropAspect.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <optional>

class CropCanvas;
class EditorSession;
class QComboBox;
class QPushButton;

class CropSheet final : public QDialog
{
    Q_OBJECT

public:
    // What a preview render hands back: the turned picture, or none when it could not be drawn,
    // and the same already scaled for the canvas as it was laid out when the render began.
    struct Output
    {
        std::optional<QImage> image;
        QImage scaled;
    };

    CropSheet(EditorSession& session, QWidget* parent = nullptr);

    int turns() const { return m_turns; }
    QRectF crop() const { return m_crop; }
    CropAspect aspect() const { return m_aspect; }
    bool isReset() const;

    void chooseAspect(CropAspect aspect);
    void rotate(bool clockwise);
    void reset();
    // Writes the turns and the crop into the session's look, then closes.
    void done();
    using QDialog::done;

private:
    QWidget* makeControls();
    QComboBox* makeAspectPicker(QWidget* parent);
    QPushButton* makeRotateButton(bool clockwise, QWidget* parent);
    QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent);
    // The base image's size in points; empty without a base image or a session.
    QSizeF baseSize() const;
    double pixelAspect() const;
    void render();
    void showRender(const Output& output, int turns);
    // Hands the state to the canvas and the controls.
    void showState();

    struct Rendered
    {
        QImage image;
        QImage scaled;
        int turns;
    };

    QPointer<EditorSession> m_session;
    int m_turns;
    QRectF m_crop;
    CropAspect m_aspect = CropAspect::Free;
    std::optional<Rendered> m_rendered;
    // The render for the current turns; replaced, and so forgotten, when the turns change.
    QPointer<QFutureWatcher<Output>> m_render;
    CropCanvas* m_canvas;
    QComboBox* m_aspectPicker = nullptr;
    QPushButton* m_reset = nullptr;
};
