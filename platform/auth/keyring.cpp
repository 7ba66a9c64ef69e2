#include "platform/auth/keyring.h"

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace orv::auth {

namespace {

template <typename Job> QCoro::Task<bool> run(Job &job) {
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
        if (job.error() != QKeychain::EntryNotFound)
            qWarning("auth: keyring read failed: %s", qPrintable(job.errorString()));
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
        qWarning("auth: keyring not available, the session is not kept: %s",
                 qPrintable(job.errorString()));
    co_return ok;
}

QCoro::Task<void> SystemKeyring::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await run(job);
}

} // namespace orv::auth
