/*
 * Works out which company names a user may choose or reach, from the public register, the user's
 * record and the settings document (`liste`) of the own company. Plain list functions trim, filter
 * and order the names, while the live streams and the read-once tasks fetch the inputs and pass
 * them on. Both perimeter versions decide alike: signed out or without a company gives an empty
 * list, others get their own group. For the platform operator the live one lists the register,
 * while the read-once one answers with no list at all.
 */
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/elenco_aziende/aziende_in_query.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/core/stream_ops.h"

#include <algorithm>

namespace orv {

namespace {

const QString kTutte = QStringLiteral("TUTTE");

// Already trimmed.
bool valida(const QString &nome) {
    return !nome.isEmpty() && nome != kTutte;
}

// Tests and stores the trimmed form, so "Alfa" and " Alfa " end up as one entry.
void aggiungiValida(QStringList &out, const QString &nome) {
    const QString t = nome.trimmed();
    if (valida(t) && !out.contains(t))
        out << t;
}

// QString's `<` compares character codes, so "Zeta" comes before "alfa".
QStringList ordinati(QStringList nomi) {
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

} // namespace

QStringList nomiAziende(const QList<AziendePubblicheRecord> &registro,
                        const QStringList &predefinite, const std::optional<QString> &selezionata) {
    QStringList out;
    for (const AziendePubblicheRecord &r : registro) {
        if (!r.isStudio())
            aggiungiValida(out, r.azienda());
    }
    // The fallback replaces the register only when no valid name came out of it, for instance when
    // it holds nothing but studios; the two are never mixed.
    if (out.isEmpty()) {
        for (const QString &p : predefinite)
            aggiungiValida(out, p);
    }
    // Added after the fallback test, since a selected name already in the list would keep the
    // fallback out. A missing selection becomes an empty text, which is dropped.
    aggiungiValida(out, selezionata.value_or(QString()));
    return ordinati(out);
}

QStringList nomiAziendeDelGruppo(const QString &aziendaPropria, const QStringList &gruppo) {
    QStringList out;
    for (const QString &g : gruppo)
        aggiungiValida(out, g);
    // The own company does not go through aggiungiValida, which would drop it when it is called
    // "TUTTE"; so blanks and repeats are checked here.
    const QString propria = aziendaPropria.trimmed();
    if (!propria.isEmpty() && !out.contains(propria))
        out << propria;
    return ordinati(out);
}

QStringList nomiAziendeNelPerimetro(const QString &aziendaPropria, const QStringList &gruppo,
                                    const QString &livelloGestione,
                                    const QList<AziendePubblicheRecord> &registro,
                                    const QStringList &predefinite) {
    if (isAmministratore(livelloGestione))
        return nomiAziende(registro, predefinite);
    return nomiAziendeDelGruppo(aziendaPropria, gruppo);
}

core::Stream<QStringList> streamNomiAziende(const QStringList &predefinite) {
    QueryOptions options;
    options.queryBuilder = [](db::Query q) { return q.orderBy("azienda"); };
    return core::map(queryAziendePubblicheRecord(options),
                     [predefinite](const QList<AziendePubblicheRecord> &registro) {
                         return nomiAziende(registro, predefinite);
                     });
}

core::Stream<QStringList> streamNomiAziendePerimetro(const QStringList &predefinite) {
    // Starting with the record already at hand gives the list a first value without waiting for
    // the record stream to emit.
    const core::Stream<std::optional<UsersRecord>> record =
        core::startWith(utenteCorrenteRecordStream(), currentUserRecord());
    // Each new record replaces the inner stream, so after a change of user or company the names of
    // the earlier one stop arriving.
    return core::switchMap(record, [predefinite](const std::optional<UsersRecord> &r) {
        if (!r)
            return core::Stream<QStringList>::just({});
        if (isAmministratore(r->livelloGestione()))
            return streamNomiAziende(predefinite);
        const QString azienda = r->azienda().trimmed();
        if (azienda.isEmpty())
            return core::Stream<QStringList>::just({});
        QueryOptions options;
        options.queryBuilder = [azienda](db::Query q) {
            return q.where("azienda", db::Op::Equal, db::Value(azienda));
        };
        options.singleRecord = true;
        return core::map(queryListeRecord(options), [azienda](const QList<ListeRecord> &liste) {
            // Without a settings document the group is empty and the list holds just the own
            // company.
            return nomiAziendeDelGruppo(azienda, liste.isEmpty() ? QStringList()
                                                                 : liste.first().aziendeGrup());
        });
    });
}

namespace {

// The company's group as its settings document (`liste`) lists it.
QCoro::Task<core::Result<QStringList>> gruppoNelleListe(QString azienda) {
    QueryOptions options;
    options.queryBuilder = [azienda](db::Query q) {
        return q.where("azienda", db::Op::Equal, db::Value(azienda));
    };
    options.singleRecord = true;
    const core::Result<QList<ListeRecord>> liste = co_await queryListeRecordOnce(options);
    // A failed read is passed on as a failure; as an empty group it would look like a company that
    // has none.
    if (!liste.ok())
        co_return core::Result<QStringList>(liste.error());
    co_return core::Result<QStringList>(
        liste.value().isEmpty() ? QStringList() : liste.value().first().aziendeGrup());
}

} // namespace

QCoro::Task<core::Result<std::optional<QStringList>>> aziendePerimetroCorrente() {
    using Esito = core::Result<std::optional<QStringList>>;
    const std::optional<UsersRecord> r = currentUserRecord();
    // An optional holding an empty list means no company, while the empty optional below means no
    // limit. Mixing them up would give a signed-out user every company.
    if (!r)
        co_return Esito(std::optional<QStringList>(QStringList()));
    if (isAmministratore(r->livelloGestione()))
        co_return Esito(std::optional<QStringList>());
    const QString azienda = r->azienda().trimmed();
    if (azienda.isEmpty())
        co_return Esito(std::optional<QStringList>(QStringList()));
    const core::Result<QStringList> gruppo = co_await gruppoNelleListe(azienda);
    if (!gruppo.ok())
        co_return Esito(gruppo.error());
    co_return Esito(std::optional<QStringList>(nomiAziendeDelGruppo(azienda, gruppo.value())));
}

QStringList aziendeDropdown(const QStringList &prima, const QStringList &seconda) {
    QStringList out;
    for (const QStringList *lista : {&prima, &seconda}) {
        for (const QString &v : *lista) {
            if (!v.trimmed().isEmpty() && !out.contains(v))
                out << v;
        }
    }
    return out;
}

std::optional<QString> aziendaAutoSelezionata(const std::optional<QString> &selezione,
                                              const QString &aziendaPropria,
                                              const QStringList &nomi) {
    // No value tells the caller to leave the selection as it is, which also covers the case where
    // no default can be chosen.
    if (selezione && !selezione->isEmpty())
        return std::nullopt;
    if (nomi.isEmpty())
        return std::nullopt;
    // A single name is taken even when it is not the own company.
    if (nomi.size() == 1)
        return nomi.first();
    if (nomi.contains(aziendaPropria))
        return aziendaPropria;
    return std::nullopt;
}

QString aziendaDiApertura(const QString &aziendaPropria, const QStringList &nomi) {
    if (nomi.isEmpty())
        return QString();
    // The own company is trimmed because the lookup is exact. With the names "Alfa" and "Beta", "
    // Beta " opens "Beta", and "Gamma", which is not listed, opens "Alfa".
    return aziendaAutoSelezionata(std::nullopt, aziendaPropria.trimmed(), nomi)
        .value_or(nomi.first());
}

QStringList aziendeRaggiungibili(const UsersRecord &utente, const QStringList &gruppo) {
    // The own company goes in first and later repeats are dropped, so it stays at the head unless
    // it is blank. The list is not sorted, and "TUTTE" is not filtered out here.
    QStringList tutte{utente.azienda()};
    tutte += gruppo;
    tutte << utente.datoreDi();
    if (utente.isRspp())
        tutte += utente.aziendeGestiteRspp();
    tutte += utente.aziendeSeguiteMedico();
    QStringList out;
    for (const QString &a : std::as_const(tutte))
        if (const QString nome = a.trimmed(); !nome.isEmpty() && !out.contains(nome))
            out << nome;
    return out;
}

QCoro::Task<core::Result<QStringList>> aziendeRaggiungibiliCorrenti() {
    // The record is copied before the wait, so the group and the user's other companies belong to
    // the same user even if the sign-in changes meanwhile.
    const std::optional<UsersRecord> r = currentUserRecord();
    if (!r)
        co_return core::Result<QStringList>(QStringList());
    const QString azienda = r->azienda().trimmed();
    QStringList gruppo;
    // Without an own company there is no settings document to look up, but the employer's and the
    // followed companies still count, so the function goes on with an empty group.
    if (!azienda.isEmpty()) {
        const core::Result<QStringList> letto = co_await gruppoNelleListe(azienda);
        if (!letto.ok())
            co_return core::Result<QStringList>(letto.error());
        gruppo = letto.value();
    }
    co_return core::Result<QStringList>(aziendeRaggiungibili(*r, gruppo));
}

QList<QStringList> gruppiAziendePerQuery(const QStringList &aziende) {
    // Repeats go before the cut: a company that fell into two groups would have its records read
    // and joined twice.
    QStringList valide;
    for (const QString &a : aziende) {
        const QString nome = a.trimmed();
        if (!nome.isEmpty() && !valide.contains(nome))
            valide << nome;
    }
    QList<QStringList> gruppi;
    // The last group takes what is left, so 65 names give groups of 30, 30 and 5.
    for (qsizetype i = 0; i < valide.size(); i += kAziendePerQuery)
        gruppi << valide.mid(i, kAziendePerQuery);
    return gruppi;
}

} // namespace orv
