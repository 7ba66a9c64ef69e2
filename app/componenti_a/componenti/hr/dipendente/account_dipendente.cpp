/*
 * Finds an employee's user account, live or once, and opens the credentials page for that
 * employee. Both reads build their query with `opzioniAccount` and answer an empty list, without a
 * query, for a number of 0 or less. The page receives the record twice: serialized in the query
 * and whole in the extra data.
 */
#include "componenti_a/componenti/hr/dipendente/account_dipendente.h"

#include "backend/backend.h"
#include "tessel_flow/router/nav.h"

namespace orv {

namespace {

QueryOptions opzioniAccount(const InfoUtentiRecord &record) {
    const qint64 numero = record.idUtente();
    const QString azienda = record.azienda();
    QueryOptions opzioni;
    // Number and company are captured by value, so the builder does not depend on `record` still
    // existing when it runs.
    opzioni.queryBuilder = [numero, azienda](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("numeroID")), db::Op::Equal, db::Value(numero))
            .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    };
    opzioni.singleRecord = true;
    return opzioni;
}

} // namespace

core::Stream<QList<UsersRecord>> streamAccountDipendente(const InfoUtentiRecord &record) {
    if (record.idUtente() <= 0)
        return core::Stream<QList<UsersRecord>>::just({});
    return queryUsersRecord(opzioniAccount(record));
}

// The record is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle across the wait.
QCoro::Task<core::Result<QList<UsersRecord>>> leggiAccountDipendente(InfoUtentiRecord record) {
    if (record.idUtente() <= 0)
        co_return QList<UsersRecord>();
    const QueryOptions opzioni = opzioniAccount(record);
    co_return co_await queryUsersRecordOnce(opzioni);
}

void apriCredenziali(QWidget *context, const InfoUtentiRecord &record, bool sostituisci) {
    // The router is fetched before any page is popped, since `context` may belong to one of the
    // pages that go away.
    AppRouter *router = AppRouter::of(context);
    if (!router)
        return;
    const QString nome = QStringLiteral("infoUtenteHRModCredenziali");
    const QVariant valore = QVariant::fromValue(record);
    const QMap<QString, QString> query =
        withoutNulls({{nome, serializeParam(valore, ParamType::Document)}});
    const QVariantMap extra{{nome, valore}};
    if (sostituisci) {
        // The credentials page and the confirmations over it give way to a
        // fresh one; the pages below (the employee's card, the staff list)
        // stay, so BACK still leads to them.
        static const QStringList sopra = {QStringLiteral("HRCredenzialiUtenteV2"),
                                          QStringLiteral("HRConfermaQuadroV2"),
                                          QStringLiteral("HRConfermaResponsabileV2")};
        const auto inCima = [router] {
            const RoutePage *p = router->currentPage();
            return p && sopra.contains(p->route().name);
        };
        // With staff list, card, credentials and confirmation on the stack, this pops two pages
        // and stops at the card; the fresh credentials page is then pushed on top of it.
        while (router->canPop() && inCima())
            router->pop();
        // Still true only when the loop stopped because nothing more could be popped.
        if (inCima()) {
            // Opened as the first page: nothing below to keep.
            router->goNamed(QStringLiteral("HRCredenzialiUtenteV2"), query, extra);
            return;
        }
    }
    router->pushNamed(QStringLiteral("HRCredenzialiUtenteV2"), query, extra);
}

} // namespace orv
