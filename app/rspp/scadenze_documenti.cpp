/*
 * Turns an expiry date into a deadline state, then counts, filters and colours by that state.
 * Dates are reduced to calendar days first, so the hour of an expiry does not affect the result.
 * States travel as strings matched against the kStato constants, and today's date comes from the
 * caller.
 */
#include "rspp/scadenze_documenti.h"

#include "tessel_flow/utils/date_format.h"

#include <QSet>

namespace orv {

QDate giornoArchivio(const QDateTime &data) {
    return localValues(data).date();
}

QString testoGiorno(const QDate &giorno) {
    return QStringLiteral("%1/%2/%3")
        .arg(giorno.day(), 2, 10, QLatin1Char('0'))
        .arg(giorno.month(), 2, 10, QLatin1Char('0'))
        .arg(giorno.year());
}

int giorniAllaScadenza(const QDateTime &scadenza, const QDate &oggi) {
    return int(oggi.daysTo(giornoArchivio(scadenza)));
}

QString statoDaScadenza(const DataFacoltativa &scadenza, const QDate &oggi) {
    // A missing expiry counts as ok, so such a document raises no deadline.
    if (!scadenza)
        return kStatoOk;
    const int giorni = giorniAllaScadenza(*scadenza, oggi);
    // The narrower limit must be tested first; past expiries are negative and land here too. From
    // 1 March, 11 March gives 10 (critico), 12 March gives 11 and 31 March gives 30 (both
    // in_scadenza).
    if (giorni <= 10)
        return kStatoCritico;
    if (giorni <= 30)
        return kStatoInScadenza;
    return kStatoOk;
}

ConteggioScadenze contaScadenze(const QStringList &stati) {
    ConteggioScadenze conto;
    for (const QString &s : stati) {
        if (s == kStatoCritico)
            ++conto.critici;
        else if (s == kStatoInScadenza)
            ++conto.inScadenza;
    }
    return conto;
}

bool passaFiltroStato(const QString &stato, int numeroDocumenti,
                      const std::optional<FiltroStato> &filtro, bool fascicoloIncompleto) {
    if (!filtro)
        return true;
    switch (*filtro) {
    case FiltroStato::critico:
        return stato == kStatoCritico;
    case FiltroStato::inScadenza:
        return stato == kStatoInScadenza;
    case FiltroStato::inRegola:
        // The count keeps out entries that are ok but have no documents.
        return stato == kStatoOk && numeroDocumenti >= 1;
    case FiltroStato::daCompletare:
        return fascicoloIncompleto;
    case FiltroStato::senzaDocumenti:
        return numeroDocumenti == 0;
    }
    return false;
}

QString hrRiferimento(const QStringList &nomi) {
    QStringList tenuti;
    QSet<QString> visti;
    for (const QString &nome : nomi) {
        // Blank names are dropped; duplicates must match exactly, including case and spaces.
        if (nome.trimmed().isEmpty() || visti.contains(nome))
            continue;
        visti.insert(nome);
        tenuti << nome;
    }
    if (tenuti.isEmpty())
        return QStringLiteral("—");
    if (tenuti.size() == 1)
        return tenuti.first();
    // First-seen order decides the name shown: A, B, A, C gives "A +2".
    return tenuti.first() + QStringLiteral(" +") + QString::number(tenuti.size() - 1);
}

QColor coloreStato(const QString &stato) {
    if (stato == kStatoOk)
        return QColor(0xA8, 0xD8, 0xA8);
    if (stato == kStatoInScadenza)
        return QColor(0xFD, 0xEF, 0xC2);
    if (stato == kStatoCritico)
        return QColor(0xF5, 0xA8, 0xA8);
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor coloreSuperato() {
    return QColor(0xE0, 0xE0, 0xE0);
}

} // namespace orv
