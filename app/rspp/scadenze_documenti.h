#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// An archive date that may be missing.
using DataFacoltativa = std::optional<QDateTime>;

// A stored date when its field is present; none otherwise.
inline DataFacoltativa dataSe(bool presente, const QDateTime &valore) {
    return presente && valore.isValid() ? DataFacoltativa(valore) : std::nullopt;
}

// The calendar date of an archive date: its Europe/Rome date for a stored
// instant, its own date for a local or zoned value. Archive dates are compared
// by this, never by the hour.
QDate giornoArchivio(const QDateTime &data);
// dd/MM/yyyy, the year unpadded.
QString testoGiorno(const QDate &giorno);

// Whole calendar days from today to the expiry; negative when past.
int giorniAllaScadenza(const QDateTime &scadenza, const QDate &oggi);

inline const QString kStatoOk = QStringLiteral("ok");
inline const QString kStatoInScadenza = QStringLiteral("in_scadenza");
inline const QString kStatoCritico = QStringLiteral("critico");

// "ok", "in_scadenza" or "critico".
QString statoDaScadenza(const DataFacoltativa &scadenza, const QDate &oggi);

struct ConteggioScadenze {
    int critici = 0;
    int inScadenza = 0;
    bool operator==(const ConteggioScadenze &) const = default;
};
ConteggioScadenze contaScadenze(const QStringList &stati);

enum class FiltroStato { critico, inScadenza, inRegola, daCompletare, senzaDocumenti };

bool passaFiltroStato(const QString &stato, int numeroDocumenti,
                      const std::optional<FiltroStato> &filtro, bool fascicoloIncompleto = false);

// "—", the one name, or the first name, " +" and the number of the others.
QString hrRiferimento(const QStringList &nomi);

// Row colour of a deadline state; white for any other text.
QColor coloreStato(const QString &stato);
// A superseded document, whatever its state.
QColor coloreSuperato();

} // namespace orv
