#pragma once

#include "backend/schema/users_record.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <algorithm>
#include <optional>

// The rules the request sheets share, apart from any drawing.
namespace orv {

// Who receives a request: the head of department for a grade-1 employee who
// does not skip that level, else the manager. A missing value stays empty and
// is never replaced by the other person's.
struct Referente {
    QString email;
    QString nome;
};
Referente referenteRichiesta(const std::optional<UsersRecord> &utente);

// The employee number as the requests send it; empty when the employee has
// none (0 or missing), so that the typed action refuses it instead of filing
// the request under employee 0.
QString idUtenteRichiesta(const std::optional<UsersRecord> &utente);

// A date-time as the local wall-clock text the server reads:
// "2026-03-05 09:30:00.000", no zone. Our date-times keep milliseconds, so the
// optional microsecond digits never appear.
QString testoDataOraLocale(const QDateTime &momento);
std::optional<QString> testoDataOraLocale(const std::optional<QDateTime> &momento);

// Now, and a day or a day and time, in the company's time zone.
QDateTime adessoLocale();
QDateTime giornoLocale(QDate giorno);
QDateTime momentoLocale(QDate giorno, QTime ora);

// The first and last days the request pickers offer when nothing narrows them.
inline const QDate kPrimoGiornoRichieste{1900, 1, 1};
inline const QDate kUltimoGiornoRichieste{2050, 1, 1};

// A start after its picker ran: the chosen value; without a choice, "now"
// when a start was already set, else nothing.
std::optional<QDateTime> inizioDopoScelta(const std::optional<QDateTime> &precedente,
                                          const std::optional<QDateTime> &scelto);
// An end after its picker ran: the chosen value; without a choice, the start
// when an end was already set, else nothing.
std::optional<QDateTime> fineDopoScelta(const std::optional<QDateTime> &precedente,
                                        const std::optional<QDateTime> &scelto,
                                        const std::optional<QDateTime> &inizio);

// Whether a period of hours ends before it begins (an equal end is allowed).
bool fineOrariaPrimaDellInizio(const std::optional<QDateTime> &inizio,
                               const std::optional<QDateTime> &fine);
inline const QString kFineDopoInizio = QStringLiteral("L'ora di fine deve seguire quella d'inizio");

// The step of a period's pickers: 0 before the start picker ran, 1 after it,
// 2 after the end picker; it never goes back.
class PassoPeriodo {
public:
    int valore() const { return m_valore; }
    void inizioScelto() { m_valore = std::max(m_valore, 1); }
    void fineScelta() { m_valore = 2; }
    bool inizioAttivo() const { return m_valore != 2; }
    bool fineAttiva() const { return m_valore != 0; }
    bool invioAttivo() const { return m_valore == 2; }

private:
    int m_valore = 0;
};

// The checks of the travel sheet's required fields; they only inform.
inline const QString kCampoObbligatorio = QStringLiteral("Questo Campo è Obbligatorio");
std::optional<QString> controlloCliente(const QString &testo);
std::optional<QString> controlloObbligatorio(const QString &testo);

// The two absence kinds taken by the hour (exact text); all others take days.
bool tipoAssenzaOraria(const QString &tipo);

} // namespace orv
