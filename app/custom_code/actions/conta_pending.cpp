/*
 * Asks the server how many requests are pending and mirrors the "totale" count on the application
 * icon. A readable total goes to one process-wide object, which sets the badge and, the first time
 * a lifecycle is available, subscribes to its changes. Each pause or resume then starts a detached
 * recount that comes back through contaPendingPerTipo, so the badge is refreshed along the same
 * path as the first count. Other kinds are only counted and returned.
 */
#include "custom_code/actions/conta_pending.h"

#include "backend/backend.h"
#include "custom_code/actions/action_services.h"
#include "custom_code/actions/call_cloud_function.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/icon_badge.h"

#include <cmath>
#include <exception>
#include <optional>

namespace orv {

namespace {

// Keeps the icon's badge on the last "totale" count and recounts on pause and
// resume, once the first count has arrived.
class BadgeIconaSync {
public:
    static BadgeIconaSync &instance() {
        static BadgeIconaSync sync;
        return sync;
    }

    void allinea(int count) {
        settaBadge(count);
        registraObserver();
    }

    bool registered() const { return m_registered; }

    void reset() {
        m_subscription.reset();
        m_registered = false;
    }

private:
    static void settaBadge(int count) {
        try {
            const std::shared_ptr<desktop::IconBadge> badge = iconBadge();
            if (badge && badge->isSupported())
                badge->setCount(count);
        } catch (const std::exception &) {
            // A badge is decoration: the platform's failures are ignored.
        }
    }

    // Recounts come back here through allinea, so the flag keeps them from subscribing again. With
    // no lifecycle available the flag stays false and the next total tries once more.
    void registraObserver() {
        if (m_registered)
            return;
        const std::shared_ptr<desktop::AppLifecycle> lifecycle = appLifecycle();
        if (!lifecycle)
            return;
        m_subscription = lifecycle->changes().subscribe(
            [](const desktop::LifecycleState &state) { didChangeAppLifecycleState(state); });
        m_registered = true;
    }

    static void didChangeAppLifecycleState(desktop::LifecycleState state) {
        if (state == desktop::LifecycleState::Paused || state == desktop::LifecycleState::Resumed)
            ricalcolaTotale();
    }

    // Email and company are read afresh at each recount, so a change of user is followed; with
    // either one empty the badge is left as it is.
    static QCoro::Task<> ricalcolaTotaleTask() {
        const QString email = actionsCurrentUserEmail();
        const std::optional<UsersRecord> record = currentUserRecord();
        const QString azienda = record ? record->azienda() : QString();
        if (email.isEmpty() || azienda.isEmpty())
            co_return;
        co_await contaPendingPerTipo(QStringLiteral("totale"), email, azienda);
    }

    static void ricalcolaTotale() {
        // Nobody waits for the recount; the detached task finishes on its own.
        static_cast<void>(ricalcolaTotaleTask());
    }

    core::Subscription m_subscription;
    bool m_registered = false;
};

// The count of a result, when it has one.
std::optional<int> countOf(const ResultMap &result) {
    if (!result.isSuccess())
        return std::nullopt;
    const std::optional<ResultMap> data = asResultMap(result.value(QStringLiteral("data")));
    if (!data)
        return std::nullopt;
    const QVariant count = data->value(QStringLiteral("count"));
    switch (count.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return int(count.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = count.toDouble();
        // NaN and infinity have no integer form and give no count; a finite 3.9 becomes 3.
        if (!std::isfinite(value))
            return std::nullopt;
        return int(std::trunc(value));
    }
    // A count sent as text, such as "3", is not parsed and gives no count.
    default:
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<int> contaPendingPerTipo(QString tipo, QString email, QString azienda) {
    const ResultMap args{{QStringLiteral("tipo"), tipo},
                         {QStringLiteral("email"), email},
                         {QStringLiteral("azienda"), azienda}};
    const ResultMap result =
        co_await callCloudFunction(QStringLiteral("contaPendingPerTipo"), args, 30, 0);
    const std::optional<int> count = countOf(result);
    // An unreadable count returns 0 before the badge is touched, so the icon keeps its last
    // number; a real 0 from the server does reach it.
    if (!count)
        co_return 0;
    if (tipo == QLatin1String("totale"))
        BadgeIconaSync::instance().allinea(*count);
    co_return *count;
}

namespace detail {

void resetBadgeIconaSyncForTests() {
    BadgeIconaSync::instance().reset();
}

bool badgeIconaSyncRegistered() {
    return BadgeIconaSync::instance().registered();
}

} // namespace detail

} // namespace orv
