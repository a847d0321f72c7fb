#pragma once

// The settings window's "Updates" group: the automatic-check switch, which shows the updater's
// stored value each time the group is shown, and the row "Version" with the version label and
// "Check Now", enabled while the updater can check.

#include <QGroupBox>

class AppUpdater;
class QCheckBox;

class UpdatesSection final : public QGroupBox
{
    Q_OBJECT

public:
    explicit UpdatesSection(AppUpdater& updater, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showAutomaticChecks();

    AppUpdater& m_updater;
    QCheckBox* m_automaticChecks;
};
