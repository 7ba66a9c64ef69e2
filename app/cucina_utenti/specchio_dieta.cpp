/*
 * Finds the HR-side copy of the signed-in user's dietary data and carries changed fields over to
 * it, so that callers can save the user's own record first and treat this step as best effort.
 */
#include "cucina_utenti/specchio_dieta.h"

#include "auth/base_auth_user_provider.h"

#include <QDebug>

namespace orv {

// A value of spaces alone counts as missing; any other is returned as stored, with its outer
// spaces.
QString valoreRigaDieta(const QString &valore) {
    return valore.trimmed().isEmpty() ? QStringLiteral("Non indicato") : valore;
}

std::optional<QueryBuilder> filtroCopiaDieta() {
    const std::optional<UsersRecord> r = currentUserRecord();
    const qint64 numero = r ? r->numeroID() : 0;
    if (numero == 0)
        return std::nullopt;
    // The lambda holds its own copies of number and company, so it can run after the user record
    // has gone.
    const QString azienda = r->azienda();
    return QueryBuilder([numero, azienda](db::Query q) {
        q = q.where(db::FieldPath(QStringLiteral("idUtente")), db::Op::Equal, db::Value(numero));
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    });
}

QCoro::Task<void> allineaSpecchioDieta(QVariantMap campi) {
    const std::optional<QueryBuilder> filtro = filtroCopiaDieta();
    if (!filtro)
        co_return;
    const auto fallito = [](const QString &errore) {
        qWarning().noquote() << QStringLiteral("specchioDieta: allineamento non riuscito: ") +
                                    errore;
    };
    QCoro::Task<core::Result<QList<InfoUtentiRecord>>> lettura = queryInfoUtentiRecordOnce(*filtro);
    const core::Result<QList<InfoUtentiRecord>> copie = co_await std::move(lettura);
    if (!copie.ok()) {
        fallito(copie.error().message);
        co_return;
    }
    if (copie.value().isEmpty())
        co_return;
    // Only the first match is updated, and only with the keys in campi.
    const db::Map dati = mapToFirestore(campi);
    QCoro::Task<core::Status> scrittura =
        firestore().update(copie.value().first().reference(), dati);
    const core::Status esito = co_await std::move(scrittura);
    if (!esito.ok())
        fallito(esito.error().message);
}

} // namespace orv
