#pragma once

#include "platform/auth/keyring.h"

#include <QHash>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace orv::test {

// A keyring held in memory; several services may share one to play a restart.
class FakeKeyring : public auth::Keyring {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override {
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<void> remove(QString key) override {
        values.remove(key);
        // A desktop keyring's delete job ends a moment later.
        if (removeTakes > std::chrono::milliseconds(0))
            co_await QCoro::sleepFor(removeTakes);
    }

    QHash<QString, QString> values;
    std::chrono::milliseconds removeTakes{0};
};

// A keyring that does not answer, as on a machine without a secret service.
class DeadKeyring : public auth::Keyring {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString, QString) override {
        ++writes;
        co_return false;
    }
    QCoro::Task<void> remove(QString) override { co_return; }

    int writes = 0;
};

} // namespace orv::test
