#pragma once

// Whether the application presents itself as a regular application with windows or only as its tray
// icon. Linux desktops have no Dock icon or application-wide menu bar to add or remove, so the policy
// is a flag that the window code observes: it turns accessory when the last ordinary window closes
// and regular whenever the main window is brought forward or the settings window opens. GUI thread
// only.

#include <QObject>

class ActivationPolicy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Policy policy READ policy WRITE setPolicy NOTIFY policyChanged)

public:
    enum Policy
    {
        Regular,
        Accessory,
    };
    Q_ENUM(Policy)

    static ActivationPolicy& shared();

    Policy policy() const { return m_policy; }
    // Notifies only on a real change.
    void setPolicy(Policy policy);

Q_SIGNALS:
    void policyChanged();

private:
    ActivationPolicy() = default;

    // An ordinary application until its last ordinary window closes.
    Policy m_policy = Regular;
};
