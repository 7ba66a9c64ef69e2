#pragma once

#include "backend/backend.h"
#include "backend/schema/users_record.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"
#include "platform/core/stream_ops.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

// Queries that carry the user's companies, so that a server can refuse the
// records of other companies.
namespace orv {

// Read once: the companies the signed-in user may choose; none for the platform
// operator (every company); an empty list when signed out or without a company.
QCoro::Task<core::Result<std::optional<QStringList>>> aziendePerimetroCorrente();
// The companies whose records the server gives the user: the own company, its
// group `gruppo` (the `aziendeGrup` of the own company's settings, never the
// account's), the employer's company and those followed as safety officer
// (while one) or company doctor. Trimmed, without blanks or repeats.
QStringList aziendeRaggiungibili(const UsersRecord &utente, const QStringList &gruppo);
// Read once: those of the signed-in user, the group read from the settings of
// its company; an empty list when signed out.
QCoro::Task<core::Result<QStringList>> aziendeRaggiungibiliCorrenti();
// One `in` filter takes at most this many values.
inline constexpr int kAziendePerQuery = 30;

// The companies, trimmed, without blanks and repeats, in groups of at most
// kAziendePerQuery, for queries that carry the company (so a server can refuse
// other companies' records).
QList<QStringList> gruppiAziendePerQuery(const QStringList &aziende);

// Live: the records of the given companies, one query `azienda in group` per
// group (then `resto`), joined in group order. No company: one empty list.
template <typename R>
core::Stream<QList<R>>
seguiPerAziende(const QStringList &aziende,
                const std::function<core::Stream<QList<R>>(QueryOptions)> &query,
                const QueryBuilder &resto = {}) {
    const QList<QStringList> gruppi = gruppiAziendePerQuery(aziende);
    if (gruppi.isEmpty())
        return core::Stream<QList<R>>::just({});
    std::vector<core::Stream<QList<R>>> flussi;
    for (const QStringList &gruppo : gruppi) {
        db::Array nomi;
        for (const QString &a : gruppo)
            nomi << db::Value(a);
        QueryOptions opzioni;
        opzioni.queryBuilder = [nomi, resto](db::Query q) {
            q = q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::In, db::Value(nomi));
            return resto ? resto(q) : q;
        };
        flussi.push_back(query(opzioni));
    }
    return core::map(core::combineLatest(std::move(flussi)),
                     [](const std::vector<QList<R>> &parti) {
                         QList<R> tutti;
                         for (const QList<R> &p : parti)
                             tutti += p;
                         return tutti;
                     });
}

// Read once: the records of the given companies, one query `azienda in group`
// per group, joined in group order; the first failure is the answer.
template <typename R>
QCoro::Task<core::Result<QList<R>>>
leggiPerAziende(QStringList aziende,
                std::function<QCoro::Task<core::Result<QList<R>>>(QueryOptions)> query) {
    QList<R> tutti;
    for (const QStringList &gruppo : gruppiAziendePerQuery(aziende)) {
        db::Array nomi;
        for (const QString &a : gruppo)
            nomi << db::Value(a);
        QueryOptions opzioni;
        opzioni.queryBuilder = [nomi](db::Query q) {
            return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::In, db::Value(nomi));
        };
        core::Result<QList<R>> letti = co_await query(opzioni);
        if (!letti.ok())
            co_return letti.error();
        tutti += letti.value();
    }
    co_return tutti;
}

} // namespace orv
