#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orv::test {

// Passes everything on to a real database, except that one-shot reads fail
// with `letturaFallita` while it is not empty.
class DatabaseConGuasti : public db::Database {
public:
    explicit DatabaseConGuasti(std::shared_ptr<db::Database> vero)
        : m_vero(std::move(vero)) {}

    QString letturaFallita;
    // One-shot query reads so far, by collection id.
    QHash<QString, int> lettureQuery;
    // Live queries opened while this is not empty fail with it before any
    // answer, as the server refuses a query (e.g. "failed-precondition").
    QString ascoltoFallito;
    // Gives the refusal code for a write to a document path (empty: the write
    // goes through); a batch with one refused write is refused whole.
    std::function<QString(const QString &percorso)> scritturaRifiutata;
    // Batches committed so far; while `commitFallito` is not empty a commit
    // fails with it and writes nothing.
    int commitEseguiti = 0;
    QString commitFallito;
    // Commits that still go through before `commitFallito` applies.
    int commitPrimaDelGuasto = 0;
    // Writes fail with this code (message "scrittura rifiutata") while it is not empty.
    QString scritturaFallita;
    // Live queries opened so far, by collection id.
    QHash<QString, int> ascoltiQuery;
    // While set, one-shot query reads wait for `rilasciaLetture`.
    bool letturaTrattenuta = false;
    // Gives the refusal code for a query, one-shot or live (empty: it goes
    // through), as a server's rules refuse a query that could return records
    // the user may not read.
    std::function<QString(const db::Query &query)> queryRifiutata;
    // Gives the refusal code for a read of a document path, one-shot or live
    // (empty: it goes through), as a server's rules refuse a document.
    std::function<QString(const QString &percorso)> documentoRifiutato;

    // Live queries for which this is true get no answer until
    // `rifiutaAscoltiTrattenuti` refuses them (a server slow to refuse).
    std::function<bool(const db::Query &query)> ascoltoTrattenuto;
    // Every held live query still open fails now with `codice`; gives how many.
    int rifiutaAscoltiTrattenuti(const QString &codice) {
        int rifiutati = 0;
        for (const std::weak_ptr<AscoltoAperto> &debole : m_trattenuti) {
            const std::shared_ptr<AscoltoAperto> a = debole.lock();
            if (!a || a->chiuso)
                continue;
            a->chiuso = true;
            ++rifiutati;
            if (a->onError)
                a->onError(core::Error{codice, QStringLiteral("ascolto rifiutato")});
        }
        m_trattenuti.clear();
        return rifiutati;
    }

    // Every open live query that has answered fails now with `codice`, as a
    // server drops a listener (e.g. "unavailable"); it delivers nothing more.
    // Gives how many failed.
    int guastaAscoltiAperti(const QString &codice) {
        int guasti = 0;
        for (const std::weak_ptr<AscoltoAperto> &debole : std::exchange(m_aperti, {})) {
            const std::shared_ptr<AscoltoAperto> a = debole.lock();
            if (!a || a->chiuso)
                continue;
            if (!a->risposto) {
                m_aperti.push_back(a);
                continue;
            }
            a->chiuso = true;
            ++guasti;
            QTimer::singleShot(0, [a, e = core::Error{codice, QStringLiteral("ascolto caduto")}] {
                if (!a->annullato && a->onError)
                    a->onError(e);
            });
        }
        return guasti;
    }

    // The held reads go on, the latest first, so that an earlier one answers late.
    void rilasciaLetture() {
        const std::vector<std::shared_ptr<QTimer>> attese = std::exchange(m_attese, {});
        for (auto it = attese.rbegin(); it != attese.rend(); ++it)
            (*it)->start(0);
    }
    // While set, commits (every write) wait for `rilasciaCommit`.
    bool commitTrattenuto = false;
    // The held commits go on, in the order they were made.
    void rilasciaCommit() {
        const std::vector<std::shared_ptr<QTimer>> attese = std::exchange(m_commitInAttesa, {});
        for (const std::shared_ptr<QTimer> &t : attese)
            t->start(0);
    }
    // Commits waiting now.
    int commitInAttesa() const { return int(m_commitInAttesa.size()); }
    // Per commit handed on, the collections it writes to, in order.
    QList<QStringList> commitFatti;

    QCoro::Task<core::Result<db::DocumentSnapshot>> get(db::DocumentReference reference,
                                                        db::Source source) override {
        if (!letturaFallita.isEmpty())
            co_return guasto();
        if (const QString rifiuto =
                documentoRifiutato ? documentoRifiutato(reference.path()) : QString();
            !rifiuto.isEmpty())
            co_return core::Error{rifiuto, QStringLiteral("lettura rifiutata")};
        co_return co_await m_vero->get(std::move(reference), source);
    }
    QCoro::Task<core::Result<db::QuerySnapshot>> get(db::Query query, db::Source source) override {
        ++lettureQuery[query.collection().id()];
        if (letturaTrattenuta) {
            auto attesa = std::make_shared<QTimer>();
            attesa->setSingleShot(true);
            attesa->start(std::chrono::hours(1)); // an idle timer would not be waited for
            m_attese.push_back(attesa);
            QTimer &timer = *attesa;
            co_await timer;
        }
        if (!letturaFallita.isEmpty())
            co_return guasto();
        if (const QString codice = queryRifiutata ? queryRifiutata(query) : QString();
            !codice.isEmpty())
            co_return core::Error{codice, QStringLiteral("query rifiutata")};
        co_return co_await m_vero->get(std::move(query), source);
    }
    QCoro::Task<core::Result<qint64>> count(db::Query query) override {
        if (!letturaFallita.isEmpty())
            co_return guasto();
        co_return co_await m_vero->count(std::move(query));
    }
    QCoro::Task<core::Status> commit(db::WriteBatch batch) override {
        if (commitTrattenuto) {
            auto attesa = std::make_shared<QTimer>();
            attesa->setSingleShot(true);
            attesa->start(std::chrono::hours(1)); // an idle timer would not be waited for
            m_commitInAttesa.push_back(attesa);
            QTimer &timer = *attesa;
            co_await timer;
        }
        if (!scritturaFallita.isEmpty())
            co_return core::Status(
                core::Error{scritturaFallita, QStringLiteral("scrittura rifiutata")});
        if (!commitFallito.isEmpty() && commitPrimaDelGuasto > 0)
            --commitPrimaDelGuasto;
        else if (!commitFallito.isEmpty())
            co_return core::Status(core::Error{commitFallito, QStringLiteral("commit rifiutato")});
        ++commitEseguiti;
        if (!batch.error().isEmpty())
            co_return core::Status(
                core::Error{QString::fromLatin1(db::code::InvalidArgument), batch.error()});
        if (scritturaRifiutata) {
            for (const db::WriteBatch::Write &w : batch.writes()) {
                const QString codice = scritturaRifiutata(w.reference.path());
                if (!codice.isEmpty())
                    co_return core::Status(
                        core::Error{codice, QStringLiteral("scrittura rifiutata")});
            }
        }
        QStringList raccolte;
        for (const db::WriteBatch::Write &w : batch.writes())
            raccolte << w.reference.parent().id();
        commitFatti << raccolte;
        // The batch was made on this database: hand its writes to the real one.
        db::WriteBatch copia = m_vero->batch();
        for (const db::WriteBatch::Write &w : batch.writes()) {
            switch (w.type) {
            case db::WriteBatch::Write::Type::Set:
                copia.set(w.reference, w.data, db::SetOptions{w.merge});
                break;
            case db::WriteBatch::Write::Type::Update:
                copia.update(w.reference, w.updates);
                break;
            case db::WriteBatch::Write::Type::Delete:
                copia.remove(w.reference);
                break;
            }
        }
        co_return co_await m_vero->commit(std::move(copia));
    }
    db::ListenerRegistration listen(const db::DocumentReference &reference,
                                    std::function<void(const db::DocumentSnapshot &)> onSnapshot,
                                    std::function<void(const core::Error &)> onError) override {
        if (const QString rifiuto =
                documentoRifiutato ? documentoRifiutato(reference.path()) : QString();
            !rifiuto.isEmpty()) {
            QTimer::singleShot(
                0, [onError, e = core::Error{rifiuto, QStringLiteral("ascolto rifiutato")}] {
                    onError(e);
                });
            return {};
        }
        return m_vero->listen(reference, std::move(onSnapshot), std::move(onError));
    }
    db::ListenerRegistration listen(const db::Query &query,
                                    std::function<void(const db::QuerySnapshot &)> onSnapshot,
                                    std::function<void(const core::Error &)> onError) override {
        ++ascoltiQuery[query.collection().id()];
        const QString rifiuto = !ascoltoFallito.isEmpty() ? ascoltoFallito
                                : queryRifiutata          ? queryRifiutata(query)
                                                          : QString();
        if (!rifiuto.isEmpty()) {
            QTimer::singleShot(
                0, [onError, e = core::Error{rifiuto, QStringLiteral("ascolto rifiutato")}] {
                    onError(e);
                });
            return {};
        }
        auto aperto = std::make_shared<AscoltoAperto>();
        aperto->onError = std::move(onError);
        if (ascoltoTrattenuto && ascoltoTrattenuto(query)) {
            m_trattenuti.push_back(aperto);
            return db::ListenerRegistration([aperto] { aperto->chiuso = true; });
        }
        m_aperti.push_back(aperto);
        auto registrazione = std::make_shared<db::ListenerRegistration>(m_vero->listen(
            query,
            [aperto, onSnapshot = std::move(onSnapshot)](const db::QuerySnapshot &s) {
                if (aperto->chiuso)
                    return;
                aperto->risposto = true;
                onSnapshot(s);
            },
            [aperto](const core::Error &e) {
                if (!aperto->chiuso && aperto->onError)
                    aperto->onError(e);
            }));
        return db::ListenerRegistration([aperto, registrazione] {
            aperto->chiuso = true;
            aperto->annullato = true;
            registrazione->reset();
        });
    }

private:
    // A live query handed on to the real database.
    struct AscoltoAperto {
        std::function<void(const core::Error &)> onError;
        bool risposto = false;
        bool chiuso = false;
        bool annullato = false;
    };
    std::vector<std::weak_ptr<AscoltoAperto>> m_aperti;
    std::vector<std::weak_ptr<AscoltoAperto>> m_trattenuti;

    core::Error guasto() const {
        return core::Error{letturaFallita, QStringLiteral("lettura non riuscita")};
    }

    std::shared_ptr<db::Database> m_vero;
    std::vector<std::shared_ptr<QTimer>> m_attese;
    std::vector<std::shared_ptr<QTimer>> m_commitInAttesa;
};

// The companies a query is limited to by an `azienda` == or `in` filter; none
// when it has no such filter (it could return every company's records).
inline std::optional<QStringList> aziendeDellaQuery(const db::Query &query) {
    for (const db::Filter &f : query.filters()) {
        if (f.field.toString() != QLatin1String("azienda"))
            continue;
        if (f.op == db::Op::Equal)
            return QStringList{f.value.toString()};
        if (f.op == db::Op::In) {
            QStringList aziende;
            for (const db::Value &v : f.value.toArray())
                aziende << v.toString();
            return aziende;
        }
    }
    return std::nullopt;
}

} // namespace orv::test
