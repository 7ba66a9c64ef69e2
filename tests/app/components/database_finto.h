/*
 * Stands in for a database in tests that need exact control over answers and listener events.
 * Reads give empty results, while writes are recorded and answered by esitoScrittura, or succeed
 * when it is not set. A query listener's callbacks are kept until its registration ends, and invia
 * and fallisci call them directly, without an event loop.
 */
#pragma once

#include "platform/db/database.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace orv::test {

// A database whose writes answer what the test says and whose one query
// listener the test drives by hand (snapshots and failures).
class DatabaseFinto : public db::Database {
public:
    std::function<core::Status(const db::WriteBatch &)> esitoScrittura;
    QList<db::WriteBatch> scritture;
    int ascoltiAperti = 0;
    int ascoltiAttivi = 0;

    QCoro::Task<core::Result<db::DocumentSnapshot>> get(db::DocumentReference reference,
                                                        db::Source) override {
        co_return db::DocumentSnapshot(reference, std::nullopt);
    }
    QCoro::Task<core::Result<db::QuerySnapshot>> get(db::Query, db::Source) override {
        co_return db::QuerySnapshot();
    }
    QCoro::Task<core::Result<qint64>> count(db::Query) override { co_return qint64(0); }
    QCoro::Task<core::Status> commit(db::WriteBatch batch) override {
        // Recorded before the answer is chosen, so refused writes are counted too.
        scritture << batch;
        co_return esitoScrittura ? esitoScrittura(batch) : core::Status();
    }
    db::ListenerRegistration listen(const db::DocumentReference &,
                                    std::function<void(const db::DocumentSnapshot &)>,
                                    std::function<void(const core::Error &)>) override {
        // Document listeners get no events and leave both counters alone.
        return {};
    }
    db::ListenerRegistration listen(const db::Query &,
                                    std::function<void(const db::QuerySnapshot &)> onSnapshot,
                                    std::function<void(const core::Error &)> onError) override {
        ++ascoltiAperti;
        ++ascoltiAttivi;
        // A new listener replaces the callbacks of the one before, so only one can be driven at a
        // time.
        m_dati = std::move(onSnapshot);
        m_errore = std::move(onError);
        // The closure keeps a bare this, so the registration must end before this object does.
        return db::ListenerRegistration([this] {
            --ascoltiAttivi;
            m_dati = nullptr;
            m_errore = nullptr;
        });
    }

    void invia(const db::QuerySnapshot &snapshot) {
        // Calls a copy, because the callback may end its own registration, which clears the member
        // while the call is still running.
        if (auto f = m_dati)
            f(snapshot);
    }
    void fallisci(const QString &codice) {
        if (auto f = m_errore)
            f(core::Error{codice, QStringLiteral("prova")});
    }

private:
    std::function<void(const db::QuerySnapshot &)> m_dati;
    std::function<void(const core::Error &)> m_errore;
};

} // namespace orv::test
