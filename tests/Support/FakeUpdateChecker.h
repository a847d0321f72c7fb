#pragma once

// An update checker that goes nowhere: it counts the checks asked for and reports the outcome the
// test hands to finish().

#include "Tarnel/Platform/UpdateChecker.h"

class FakeUpdateChecker final : public UpdateChecker
{
public:
    explicit FakeUpdateChecker(bool hasFeed = true) : m_hasFeed(hasFeed) {}

    bool hasFeed() const override { return m_hasFeed; }
    void check() override { ++checks; }

    void finish(const UpdateCheckResult& result) { Q_EMIT checked(result); }

    int checks = 0;

private:
    bool m_hasFeed;
};
