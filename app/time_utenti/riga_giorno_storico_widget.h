#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "time_utenti/riepilogo_mese_storico.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace orv {

// What a history day row shows, taken from one day document.
struct DatiGiornoStorico {
    QDateTime data;
    QString stato;
    QList<QDateTime> timbrature;
    QString tipoAssenza;
    QString spanAssenza;
    QString protocollo;
    QString permessoAutomatico;
    QStringList permessi;
    QString ferie;
    QString nota;
    bool oggi = false;
};

// One day of the history: date, state with its tone, clock-in chips and
// detail chips. Elements: "riga_data", "riga_stato" (its accessible name the
// tone), "riga_orario" per time, "riga_dettaglio" per detail.
class RigaGiornoStorico : public RiquadroNav {
    Q_OBJECT
public:
    explicit RigaGiornoStorico(const DatiGiornoStorico &dati, QWidget *parent = nullptr);
    bool evidenziata() const { return m_oggi; }

private:
    bool m_oggi;
};

// The month's four figures. Elements: "riepilogo_<n>" for each value in order.
class RiepilogoMeseStorico : public RiquadroNav {
    Q_OBJECT
public:
    explicit RiepilogoMeseStorico(const QList<GiornoRiepilogo> &giorni, QWidget *parent = nullptr);
};

} // namespace orv
