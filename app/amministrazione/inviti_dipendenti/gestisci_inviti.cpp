/*
 * Sends reading and changing of invitations to one cloud function and turns its reply map into
 * typed results. Each coroutine awaits the call and passes the reply to a synchronous function, so
 * the reply can be interpreted without a network. A failed read throws ErroreInviti, while a
 * failed action returns a text to show; an action that returns no text has plainly succeeded.
 */
#include "amministrazione/inviti_dipendenti/gestisci_inviti.h"

#include "custom_code/actions/call_cloud_function.h"

namespace orv {
namespace {

const QString kFunzione = QStringLiteral("gestisciInviti");

// Only a real bool true counts as success: a missing key, the number 1 or the text "true" all read
// as failure.
bool riuscito(const ResultMap &r) {
    const QVariant s = r.value(QStringLiteral("success"));
    return s.metaType() == QMetaType::fromType<bool>() && s.toBool();
}

QString errore(const ResultMap &r, const QString &predefinito) {
    const QVariant e = r.value(QStringLiteral("error"));
    if (e.metaType() == QMetaType::fromType<QString>() && !e.toString().isEmpty())
        return e.toString();
    return predefinito;
}

QVariantMap dati(const ResultMap &r) {
    const std::optional<ResultMap> d = asResultMap(r.value(QStringLiteral("data")));
    return d ? d->toVariantMap() : QVariantMap();
}

} // namespace

QList<InvitoIscrizione> invitiDaRisultato(const ResultMap &risultato) {
    if (!riuscito(risultato))
        throw ErroreInviti(errore(risultato, QStringLiteral("Lettura degli inviti non riuscita")));
    const QVariant inviti = dati(risultato).value(QStringLiteral("inviti"));
    // A successful reply with the list missing or null means no invitations. Any other type
    // throws, and so does one bad element, so a caller gets the whole list or an error.
    if (!inviti.isValid() || inviti.isNull())
        return {};
    if (inviti.metaType() != QMetaType::fromType<QVariantList>())
        throw ErroreInviti(QStringLiteral("«inviti» non è un elenco"));
    QList<InvitoIscrizione> out;
    for (const QVariant &v : inviti.toList()) {
        const std::optional<ResultMap> mappa = asResultMap(v);
        if (!mappa)
            throw ErroreInviti(QStringLiteral("un invito non è una mappa"));
        out << InvitoIscrizione::daMappa(mappa->toVariantMap());
    }
    return out;
}

std::optional<QString> esitoAzioneInviti(const ResultMap &risultato) {
    if (!riuscito(risultato))
        return errore(risultato, QStringLiteral("Operazione non riuscita"));
    const QVariant avviso = dati(risultato).value(QStringLiteral("warningNumeroID"));
    // The invitation has gone out here, yet a text is returned, so the sheet shows it and leaves
    // the typed fields filled.
    if (avviso.metaType() == QMetaType::fromType<bool>() && avviso.toBool())
        return QStringLiteral(
            "Invito inviato — ATTENZIONE: il numero ID è già usato in questa azienda");
    return std::nullopt;
}

QCoro::Task<QList<InvitoIscrizione>> leggiInviti(QString azienda) {
    const ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("elenca")},
                              {QStringLiteral("azienda"), azienda}};
    const ResultMap risultato = co_await callCloudFunction(kFunzione, argomenti, 60, 0);
    co_return invitiDaRisultato(risultato);
}

QCoro::Task<std::optional<QString>> eseguiAzioneInviti(ResultMap argomenti) {
    const ResultMap risultato = co_await callCloudFunction(kFunzione, argomenti, 60, 0);
    co_return esitoAzioneInviti(risultato);
}

} // namespace orv
