#include "Tarnel/Storage/EditSaveGate.h"

#include <gtest/gtest.h>

namespace {

// Whether the write ran, and the kept original it found.
std::pair<bool, std::optional<QString>> write(EditSaveGate& gate, const EditSaveGate::Ticket& ticket,
                                              const std::optional<QString>& keep = std::nullopt)
{
    std::optional<QString> found;
    const bool ran = gate.writeIfCurrent(ticket, [&](std::optional<QString>& keptOriginal) {
        found = keptOriginal;
        if (keep)
            keptOriginal = keep;
    });
    return {ran, found};
}

} // namespace

TEST(EditSaveGate, RevertMakesEarlierTicketsStaleAndForgetsTheKeptOriginal)
{
    EditSaveGate gate;
    const QUuid id = QUuid::createUuid();
    const EditSaveGate::Ticket first = gate.ticket(id);
    const EditSaveGate::Ticket second = gate.ticket(id);

    EXPECT_EQ(write(gate, first, QStringLiteral("/kept.png")), std::pair(true, std::optional<QString>()));
    EXPECT_EQ(write(gate, second), std::pair(true, std::optional<QString>(QStringLiteral("/kept.png"))));
    bool reverted = false;
    gate.invalidate(id, [&] { reverted = true; });
    const EditSaveGate::Ticket afterRevert = gate.ticket(id);

    EXPECT_TRUE(reverted);
    EXPECT_FALSE(gate.isCurrent(second));
    EXPECT_EQ(write(gate, second).first, false);
    EXPECT_TRUE(gate.isCurrent(afterRevert));
    EXPECT_EQ(write(gate, afterRevert), std::pair(true, std::optional<QString>()));
}

TEST(EditSaveGate, DeletionMakesEveryTicketOfItsScreenshotStale)
{
    EditSaveGate gate;
    const QUuid deleted = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const EditSaveGate::Ticket before = gate.ticket(deleted);
    const EditSaveGate::Ticket otherTicket = gate.ticket(other);

    gate.retire(deleted, [] {});

    EXPECT_FALSE(gate.isCurrent(before));
    EXPECT_FALSE(gate.isCurrent(gate.ticket(deleted)));
    EXPECT_FALSE(write(gate, gate.ticket(deleted)).first);
    EXPECT_TRUE(gate.isCurrent(otherTicket));
    EXPECT_TRUE(write(gate, otherTicket).first);
}
