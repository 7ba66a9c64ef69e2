/*
 * Decides how absence kinds, protocol numbers and periods are treated, without reading or storing
 * anything. Kind and request texts are compared exactly, case included, so a kind written
 * differently fails the test.
 */
#include "time_utenti/malattia/logica_malattia.h"

#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"

namespace orv {

QString etichettaProtocollo(const QString &numero) {
    return numero.isEmpty() ? QString() : QStringLiteral("Prot. ") + numero;
}

std::optional<QString> validaProtocolloClient(const QString &testo) {
    // Spaces at the ends do not count: 50 characters between two spaces pass, and spaces alone
    // count as empty.
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Inserisci il numero di protocollo");
    if (t.size() > 50)
        return QStringLiteral("Massimo 50 caratteri");
    return std::nullopt;
}

bool tipologiaOraria(const QString &tipoAssenza) {
    return tipoAssenza == QLatin1String("Legge 104/92") ||
           tipoAssenza == QLatin1String("Congedo parentale");
}

bool malattiaTappabile(const QString &tipoRichiesta, const QString &tipoAssenza) {
    return tipoRichiesta == QLatin1String("assenzaGiustificata") &&
           tipoAssenza == QLatin1String("Malattia");
}

std::optional<int> indiceAssenzaDelGiorno(const QList<PeriodoAssenza> &periodi,
                                          const QDateTime &giorno) {
    const QDate g = core::romeDate(giorno);
    for (int i = 0; i < periodi.size(); ++i) {
        const QDate inizio = core::romeDate(periodi[i].inizio);
        const QDate fine = core::romeDate(periodi[i].fine);
        // Hours play no part: a period ending on 12 March at 00:00 still holds all of 12 March.
        // When periods overlap, the lowest index wins.
        if (inizio <= g && g <= fine)
            return i;
    }
    return std::nullopt;
}

} // namespace orv
