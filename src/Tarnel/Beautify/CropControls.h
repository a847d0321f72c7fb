#pragma once

// The inspector's controls for the crop and the turns of the shot: "Crop…" opens the crop sheet
// (through the panel), two buttons turn the shot a quarter left or right, and Reset removes crop
// and turns. Turns are read reduced to 0…3 and always written as 0…3. Each tap assigns the whole
// look once. Reset is enabled exactly while the look crops or turns the shot, and follows the look
// as it changes, whoever changes it.

#include <QWidget>
#include <functional>

class EditorSession;
class QPushButton;

class CropControls final : public QWidget
{
    Q_OBJECT

public:
    // Compact: centred; else at the leading edge, vertically centred.
    CropControls(EditorSession& session, bool compact, std::function<void()> openCropSheet,
                 QWidget* parent = nullptr);

private:
    QWidget* makeButtonRow(const std::function<void()>& openCropSheet);
    void turn(int quarterTurns);
    void reset();
    void showLook();

    EditorSession& m_session;
    QPushButton* m_reset = nullptr;
};
