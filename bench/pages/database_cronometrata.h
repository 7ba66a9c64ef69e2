#pragma once

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>

#include <memory>

namespace orv::bench {

// Passes everything on to the real database and notes when each answer of a
// query (live or one-shot) reaches the UI thread, by collection: when the
// page's data arrived.
class DatabaseCronometrata : public db::Database {
public:
    DatabaseCronometrata(std::shared_ptr<db::Database> vera, const QElapsedTimer *orologio)
        : m_vera(std::move(vera))
        , m_orologio(orologio) {}

    struct Risposta {
        qint64 ms = 0;
        int documenti = 0;
    };
    // Forgets the answers noted so far.
    void azzera() { m_risposte.clear(); }
    // The time of the first of the largest answers for `raccolta` (-1 when none).
    qint64 arrivoDati(const QString &raccolta) const;

    QCoro::Task<core::Result<db::DocumentSnapshot>> get(db::DocumentReference reference,
                                                        db::Source source) override;
    QCoro::Task<core::Result<db::QuerySnapshot>> get(db::Query query, db::Source source) override;
    QCoro::Task<core::Result<qint64>> count(db::Query query) override;
    QCoro::Task<core::Status> commit(db::WriteBatch batch) override;
    db::ListenerRegistration listen(const db::DocumentReference &reference,
                                    std::function<void(const db::DocumentSnapshot &)> onSnapshot,
                                    std::function<void(const core::Error &)> onError) override;
    db::ListenerRegistration listen(const db::Query &query,
                                    std::function<void(const db::QuerySnapshot &)> onSnapshot,
                                    std::function<void(const core::Error &)> onError) override;

private:
    void nota(const QString &raccolta, int documenti);

    std::shared_ptr<db::Database> m_vera;
    const QElapsedTimer *m_orologio;
    QHash<QString, QList<Risposta>> m_risposte;
};

} // namespace orv::bench
