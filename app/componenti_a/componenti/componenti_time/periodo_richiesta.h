#pragma once

#include "componenti_a/componenti/componenti_time/logica_richieste.h"

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace orv {

class BottoneFoglio;

// How a period is chosen and shown.
struct ConfigPeriodo {
    enum class Scelta {
        giorno,     // a day, at 00:00
        giornoEOra, // a day, then a time of that day
        ora,        // end only: a time on the start's day (today without one)
    };
    Scelta sceltaInizio = Scelta::giorno;
    Scelta sceltaFine = Scelta::giorno;
    QString formatoInizio;
    QString formatoFine;
    QString testoInizio;
    QString testoFine;
    // The start picker offers no day before today (else from 1 January 1900).
    bool inizioDaOggi = false;
    // The length shown under the period; none: no length row.
    std::function<std::optional<QString>(const std::optional<QDateTime> &,
                                         const std::optional<QDateTime> &)>
        durata;
};

// Start and end of a request with their pickers and the step rule: the start
// button while the step is not 2, the end button while it is not 0. Keys:
// "periodo_inizio", "periodo_scegli_inizio", "periodo_fine",
// "periodo_scegli_fine", "periodo_durata".
class PeriodoRichiesta : public QWidget {
    Q_OBJECT
public:
    explicit PeriodoRichiesta(ConfigPeriodo config, QWidget *parent = nullptr);

    const std::optional<QDateTime> &inizio() const { return m_inizio; }
    const std::optional<QDateTime> &fine() const { return m_fine; }
    const PassoPeriodo &passo() const { return m_passo; }
    // Shows the values again (the length may depend on more than the period).
    void aggiorna();

Q_SIGNALS:
    void cambiato();

private:
    QCoro::Task<void> scegliInizio();
    QCoro::Task<void> scegliFine();

    ConfigPeriodo m_config;
    std::optional<QDateTime> m_inizio;
    std::optional<QDateTime> m_fine;
    PassoPeriodo m_passo;
    QLabel *m_testoInizio = nullptr;
    QLabel *m_testoFine = nullptr;
    QLabel *m_durata = nullptr;
    BottoneFoglio *m_bottoneInizio = nullptr;
    BottoneFoglio *m_bottoneFine = nullptr;
};

} // namespace orv
