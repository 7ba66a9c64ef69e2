#pragma once

#include "platform/core/clock.h"
#include "platform/core/stream.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orv {

// The live map from company name to the kitchen that serves it, one per
// process. It follows sign-in and sign-out, restarts its listener after a
// failure (1 s doubling up to 30 s) and notifies after each snapshot taken
// over and after a sign-out.
class CucineAziende : public QObject {
    Q_OBJECT
public:
    using Mappa = QHash<QString, QString>;

    static CucineAziende &instance();

    // Installs the sign-in hook once per process (once a database is set).
    void avviaSuAuth();

    // The kitchen id of a company ("" for none); restarts a listener that is down.
    QString cucinaDi(const QString &azienda);
    bool mappaCaricata() const { return m_mappa.has_value(); }
    const std::optional<Mappa> &mappa() const { return m_mappa; }
    int ritardoRiprovaSecondi() const { return m_ritardo; }
    bool inAscolto() const { return m_inAscolto; }
    // The listener failed and no map has arrived since (it is tried again).
    bool letturaFallita() const { return m_fallita; }

    // Runs the callback after each notification until the handle is dropped.
    core::Subscription aggiungiAscoltatore(std::function<void()> callback);

    // Back to the state of a new process (hook, listener, map, timers): for the
    // start of a test.
    void reimposta();

Q_SIGNALS:
    void cambiata();
    // The listener failed. Apart from `cambiata`, whose listeners read the map
    // and so would open a new listener at once.
    void fallita();

private:
    CucineAziende() = default;
    void _avvia();
    void suDisconnessione();
    void suFallimento(const QString &testo);
    void notifica();

    std::optional<Mappa> m_mappa;
    bool m_inAscolto = false;
    bool m_fallita = false;
    core::Subscription m_ascolto;
    int m_ritardo = 1;
    std::unique_ptr<core::TimerToken> m_timerRiprova;
    bool m_agganciato = false;
    core::Subscription m_aggancio;
    // Bumped by every reset, so that callbacks of an older listener are dropped.
    quint64 m_generazione = 0;
};

// Pure lookup: the map's kitchen for a non-empty company, else "".
QString cucinaDaMappa(const CucineAziende::Mappa &mappa, const QString &azienda);
// The kitchen of the signed-in user's company (as stored, untrimmed).
QString cucinaUtenteCorrente();
// The signed-in user's company has a kitchen.
bool haMensaCorrente();

} // namespace orv
