/*
 * Checks the gate that decides whether a save may still write. A save takes a ticket for its
 * screenshot and later hands it to writeIfCurrent(), which runs the callback only if no revert or
 * deletion came in between. The gate also remembers, for each screenshot, the kept original that a
 * write left behind and the number of the latest change. Both pass from one write to the next
 * through the callback.
 */
#include "Tarnel/Storage/EditSaveGate.h"

#include <gtest/gtest.h>

namespace {

struct WriteOutcome
{
    // The change number, nothing when the write did not run.
    std::optional<quint64> change;
    // The kept original the write found.
    std::optional<QString> keptOriginal;
};

// Writes with the ticket and reports what the callback saw. With `keep` set, the callback leaves
// that path in the gate for later writes.
WriteOutcome write(EditSaveGate& gate, const EditSaveGate::Ticket& ticket,
                   const std::optional<QString>& keep = std::nullopt)
{
    WriteOutcome outcome;
    outcome.change = gate.writeIfCurrent(ticket, [&](std::optional<QString>& keptOriginal, quint64) {
        // Read before it is overwritten, so the outcome shows what earlier writes left and not
        // `keep`.
        outcome.keptOriginal = keptOriginal;
        if (keep)
            keptOriginal = keep;
    });
    return outcome;
}

} // namespace

TEST(EditSaveGate, RevertMakesEarlierTicketsStaleAndForgetsTheKeptOriginal)
{
    EditSaveGate gate;
    const QUuid id = QUuid::createUuid();
    const EditSaveGate::Ticket first = gate.ticket(id);
    const EditSaveGate::Ticket second = gate.ticket(id);

    EXPECT_EQ(write(gate, first, QStringLiteral("/kept.png")).keptOriginal, std::nullopt);
    // Taken before the first write and still current: writes do not make each other's tickets
    // stale, only a revert or a deletion does.
    EXPECT_EQ(write(gate, second).keptOriginal, QStringLiteral("/kept.png"));
    bool reverted = false;
    gate.invalidate(id, [&] { reverted = true; });
    const EditSaveGate::Ticket afterRevert = gate.ticket(id);

    EXPECT_TRUE(reverted);
    EXPECT_EQ(write(gate, second).change, std::nullopt);
    const WriteOutcome fresh = write(gate, afterRevert);
    EXPECT_TRUE(fresh.change);
    // The path kept before the revert is gone, so the next write starts without one.
    EXPECT_EQ(fresh.keptOriginal, std::nullopt);
}

TEST(EditSaveGate, FailedRevertChangesNothing)
{
    EditSaveGate gate;
    const QUuid id = QUuid::createUuid();
    const EditSaveGate::Ticket ticket = gate.ticket(id);
    const std::optional<quint64> change = write(gate, ticket, QStringLiteral("/kept.png")).change;

    // The exception reaches the caller, and the gate stays as it was: the old ticket, the latest
    // change and the kept path all remain valid.
    EXPECT_ANY_THROW(gate.invalidate(id, [] { throw std::runtime_error("disk full"); }));

    EXPECT_TRUE(gate.isLatestChange(id, *change));
    EXPECT_EQ(write(gate, ticket).keptOriginal, QStringLiteral("/kept.png"));
}

TEST(EditSaveGate, DeletionMakesEveryTicketOfItsScreenshotStale)
{
    EditSaveGate gate;
    const QUuid deleted = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const EditSaveGate::Ticket before = gate.ticket(deleted);
    const EditSaveGate::Ticket otherTicket = gate.ticket(other);

    gate.retire(deleted, [] {});

    EXPECT_EQ(write(gate, before).change, std::nullopt);
    // Unlike after a revert, a ticket taken after the deletion is stale too, so a late save cannot
    // bring the screenshot back.
    EXPECT_EQ(write(gate, gate.ticket(deleted)).change, std::nullopt);
    EXPECT_TRUE(write(gate, otherTicket).change);
}

TEST(EditSaveGate, OnlyTheLatestChangeOfAScreenshotCounts)
{
    EditSaveGate gate;
    const QUuid id = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const quint64 first = *write(gate, gate.ticket(id)).change;
    const quint64 second = *write(gate, gate.ticket(id)).change;
    // A write for another screenshot must not displace the latest change of this one.
    write(gate, gate.ticket(other));

    EXPECT_FALSE(gate.isLatestChange(id, first));
    EXPECT_TRUE(gate.isLatestChange(id, second));
    // A revert ends the standing of the last write, although no newer write took its place.
    gate.invalidate(id, [] {});
    EXPECT_FALSE(gate.isLatestChange(id, second));
}

TEST(EditSaveGate, AFailedWriteCountsAsAChangeAndWritesSeeTheLatestBeforeTheirOwn)
{
    EditSaveGate gate;
    const QUuid id = QUuid::createUuid();
    const quint64 first = *write(gate, gate.ticket(id)).change;
    EXPECT_EQ(gate.latestChange(id), first);

    EXPECT_ANY_THROW(gate.writeIfCurrent(
        gate.ticket(id), [](std::optional<QString>&, quint64) { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(gate.isLatestChange(id, first)) << "a failed write may have replaced some files";
    std::optional<quint64> seen;
    // The callback gets the latest change before its own. If the failed write was change 2, it
    // sees 2 and the call returns 3.
    const std::optional<quint64> next =
        gate.writeIfCurrent(gate.ticket(id), [&](std::optional<QString>&, quint64 latest) { seen = latest; });
    EXPECT_EQ(seen, gate.latestChange(id) - 1);
    EXPECT_EQ(next, gate.latestChange(id));
}
