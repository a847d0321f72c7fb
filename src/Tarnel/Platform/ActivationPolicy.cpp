/*
 * Keeps one policy for the process and stores it before signalling, so slots read the new value.
 */
#include "ActivationPolicy.h"

ActivationPolicy& ActivationPolicy::shared()
{
    static ActivationPolicy policy;
    return policy;
}

void ActivationPolicy::setPolicy(Policy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    Q_EMIT policyChanged();
}
