#include "PortalPermissionStore.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QMap>

namespace {

const QString storeService = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString storePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString table = QStringLiteral("screenshot");
const QString entry = QStringLiteral("screenshot");
// A store that does not answer this soon is not waited for: the answer only refines a refusal.
constexpr int callTimeoutMs = 2000;

QDBusMessage storeCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(storeService, storePath, storeService, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

PortalPermissionStore::PortalPermissionStore(QDBusConnection bus, QStringList applicationIds)
    : m_bus(std::move(bus)), m_applicationIds(std::move(applicationIds))
{}

bool PortalPermissionStore::refusesScreenshots() const
{
    return !refusingIds().isEmpty();
}

bool PortalPermissionStore::forgetScreenshotRefusal()
{
    const QStringList refusing = refusingIds();
    for (const QString& id : refusing)
        m_bus.call(storeCall(QStringLiteral("DeletePermission"), {table, entry, id}), QDBus::Block,
                   callTimeoutMs);
    return !refusing.isEmpty();
}

// A missing entry is an error of the store ("not found"), and the same as no answer.
QStringList PortalPermissionStore::refusingIds() const
{
    const QDBusMessage reply =
        m_bus.call(storeCall(QStringLiteral("Lookup"), {table, entry}), QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const auto answers = qdbus_cast<QMap<QString, QStringList>>(reply.arguments().constFirst());
    QStringList refusing;
    for (const QString& id : m_applicationIds) {
        if (answers.value(id).value(0) == QLatin1String("no"))
            refusing << id;
    }
    return refusing;
}
