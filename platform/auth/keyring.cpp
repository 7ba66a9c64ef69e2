/*
 * Carries each keyring call out as one qtkeychain job, awaited without blocking the thread; failed
 * reads and writes share a single warning per object.
 */
#include "platform/auth/keyring.h"

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace orv::auth {

namespace {

template <typename Job> QCoro::Task<bool> run(Job &job) {
    // The job lives in the caller's coroutine frame, so it must not delete itself on finishing;
    // its error and text are also read afterwards.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error() == QKeychain::NoError;
}

} // namespace

SystemKeyring::SystemKeyring(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> SystemKeyring::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    if (!co_await run(job)) {
        // An absent entry is an ordinary answer, so it neither warns nor uses up the one warning.
        if (job.error() != QKeychain::EntryNotFound)
            reportUnavailable(job.errorString());
        co_return std::nullopt;
    }
    co_return job.textData();
}

QCoro::Task<bool> SystemKeyring::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    const bool ok = co_await run(job);
    if (!ok)
        reportUnavailable(job.errorString());
    co_return ok;
}

void SystemKeyring::reportUnavailable(const QString &reason) {
    // Said once: every later read and write would only repeat it.
    if (m_reportedUnavailable)
        return;
    // Never cleared: a later failure for another reason stays silent too.
    m_reportedUnavailable = true;
    qWarning("auth: no keyring service answers on this machine, so the session will not be "
             "remembered here: sign in at every start (keyring: %s)",
             qPrintable(reason));
}

QCoro::Task<void> SystemKeyring::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    // The outcome is dropped, so callers cannot tell a failed removal from a done one.
    co_await run(job);
}

} // namespace orv::auth
