#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The pure rules of the HR clock-in page's period: aligning its two ends, the
// list's end bound and the texts of the period recomputation.
namespace orv {

// Which end of the period the user has just picked.
enum class EstremoScelto { inizio, fine };
QString testoEstremoScelto(EstremoScelto estremo);

struct PeriodoAllineato {
    std::optional<QDateTime> inizio;
    std::optional<QDateTime> fine;
};

// With both ends set and the start after the end, the end not picked moves onto
// the picked one; otherwise both stay.
PeriodoAllineato allineaPeriodo(const std::optional<QDateTime> &fine,
                                const std::optional<QDateTime> &inizio, EstremoScelto scelto);

// The list's exclusive end: the midnight starting the day after the end's
// calendar day, also when the end holds a time of day.
QDateTime fineElencoGiorni(const QDateTime &finePeriodo);

// Same year and month.
bool _stessoMese(const QDateTime &a, const QDateTime &b);

// True unless both ends lie in the month of `adesso`.
bool periodoToccaMesiChiusi(const QDateTime &inizio, const QDateTime &fine,
                            const QDateTime &adesso);

// "azienda/yyyy-MM" of the start, with "/MESE_CHIUSO" when closed months are touched.
QString confermaRicalcolo(const QString &azienda, const QDateTime &inizio, const QDateTime &fine,
                          const QDateTime &adesso);

QString messaggioDialogoRicalcolo(const QString &azienda, const QDateTime &inizio,
                                  const QDateTime &fine, bool mesiChiusi, int giorni, int utenti);

// A number's integer part, a list's length, else 0.
int comeIntero(const QVariant &valore);

// "dd/MM/y": 5 March 2025 gives 05/03/2025.
QString _formattaData(const QDateTime &data);

// A period end as the server functions take it: its Rome date, "yyyy-MM-dd".
QString dataPerServer(const QDateTime &data);

// The chosen person's number as sent to the server; none without a person.
std::optional<QString> idUtentePerServer(const std::optional<qint64> &idUtente);

// Whether the period actions may run for the chosen person: none chosen (the
// whole company), or one with an employee number; a person numbered 0 has
// none, and the server would read "0" as a number.
bool personaConNumero(const std::optional<qint64> &idUtente);

// The question of "Completa calendario": the whole company without a chosen
// person, else the person by name.
QString domandaCompletaCalendario(const QString &azienda, const std::optional<qint64> &idUtente,
                                  const QString &nomeUtente, const QDateTime &inizio,
                                  const QDateTime &fine);

} // namespace orv
