/*
 * Holds the rules for pending counts: where requests of a kind are stored, which address stands
 * for the user, and whose each request is.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/pending_conteggi.h"

namespace orv {

ConteggioPending contaMieEAltre(const QString &campoDestinatario,
                                const QList<QVariantMap> &documenti, const QString &email) {
    ConteggioPending esito;
    for (const QVariantMap &documento : documenti) {
        const QVariant valore = documento.value(campoDestinatario);
        // A missing or non-text field, or an empty address, makes the request someone else's, so
        // the two counts add up to the documents. The match is case-sensitive.
        const bool mia =
            !email.isEmpty() && valore.typeId() == QMetaType::QString && valore.toString() == email;
        if (mia)
            ++esito.mie;
        else
            ++esito.altre;
    }
    return esito;
}

TipoPendenti tipoPendenti(const QString &tipo) {
    if (tipo == QLatin1String("ferie"))
        return {QStringLiteral("Ferie"), QStringLiteral("quadroEmail"), true};
    if (tipo == QLatin1String("permesso"))
        return {QStringLiteral("Richieste"), QStringLiteral("referenteEmail")};
    if (tipo == QLatin1String("timbratura"))
        return {QStringLiteral("richiesteTimbrature"), QStringLiteral("referenteEmail")};
    if (tipo == QLatin1String("trasferta"))
        return {QStringLiteral("richiestaTrasferta"), QStringLiteral("approvatoreEmail")};
    // An unknown kind serves as the collection name itself.
    return {tipo, QStringLiteral("referenteEmail")};
}

QString emailPerAziendaPending(const QMap<QString, QString> &emailPerAzienda,
                               const QString &azienda, const QString &emailUtente) {
    const auto it = emailPerAzienda.constFind(azienda);
    // An entry wins even when its address is empty, and then all of that company's requests count
    // as others'.
    return it != emailPerAzienda.constEnd() ? it.value() : emailUtente;
}

} // namespace orv
