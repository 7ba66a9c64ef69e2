#pragma once

#include "components/navigazione/stato_query.h"
#include "platform/core/stream.h"
#include "platform/ui/scroll_keeper.h"

#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace orv {

// What a followed query does with an error that comes after its first answer.
enum class DopoErrore {
    // The last data stays (the query layer has printed the error).
    tieniDati,
    // The data is dropped: the waiting look until the query delivers again.
    attendi,
};

// The state of one live query followed by a widget, which owns this object
// (and so the subscription: it ends with the widget). An error before the
// first answer ends the query without data: `statoQuery` then gives the read
// failure instead of waiting for ever.
template <typename T> class SeguiQuery {
public:
    SeguiQuery() = default;
    SeguiQuery(const SeguiQuery &) = delete;
    SeguiQuery &operator=(const SeguiQuery &) = delete;

    // Follows `stream` in place of the previous one; `cambiato` runs after
    // every new answer and after a failure (it may destroy the owner).
    void segui(const core::Stream<T> &stream, std::function<void()> cambiato,
               DopoErrore dopoErrore = DopoErrore::tieniDati) {
        m_ascolto.reset();
        m_q = InstantaneaQuery<T>{StatoConnessione::inAttesa, std::nullopt};
        m_dopoErrore = dopoErrore;
        m_cambiato = std::move(cambiato);
        m_ascolto = stream.subscribe([this](const T &valore) { arrivato(valore); },
                                     [this](const core::StreamError &errore) { fallito(errore); });
    }
    void ferma() {
        m_ascolto.reset();
        m_q = {};
    }

    const InstantaneaQuery<T> &istantanea() const { return m_q; }
    const std::optional<T> &dati() const { return m_q.dati; }
    // Ended without data: the page shows its read failure.
    bool fallita() const { return m_q.stato == StatoConnessione::conclusa && !m_q.dati; }
    // The last error, empty when none came.
    const core::StreamError &errore() const { return m_errore; }

private:
    void arrivato(const T &valore) {
        m_q.stato = StatoConnessione::attiva;
        m_q.dati = valore;
        avvisa();
    }
    void fallito(const core::StreamError &errore) {
        m_errore = errore;
        if (m_q.dati && m_dopoErrore == DopoErrore::tieniDati)
            return;
        // A query refused before its first answer has ended; one that fails
        // later waits for its next answer.
        m_q.stato = m_q.dati ? StatoConnessione::attiva : StatoConnessione::conclusa;
        m_q.dati.reset();
        avvisa();
    }
    void avvisa() {
        // The callback may destroy this object: nothing is touched after it.
        if (m_cambiato) {
            auto cambiato = m_cambiato;
            cambiato();
        }
    }

    InstantaneaQuery<T> m_q;
    DopoErrore m_dopoErrore = DopoErrore::tieniDati;
    core::StreamError m_errore;
    std::function<void()> m_cambiato;
    core::Subscription m_ascolto;
};

// A part of a page that follows one live query: the waiting look until the
// first answer, then what `costruttore` makes of each answer; the read failure
// (or `testoErrore`) when the query ends without data.
template <typename T> class SezioneQuery : public QWidget {
public:
    using Costruttore = std::function<QWidget *(const T &, QWidget *)>;

    SezioneQuery(core::Stream<T> stream, Costruttore costruttore, QWidget *parent = nullptr,
                 DopoErrore dopoErrore = DopoErrore::tieniDati, QString testoErrore = {})
        : QWidget(parent)
        , m_costruttore(std::move(costruttore))
        , m_testoErrore(std::move(testoErrore)) {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        mostraStato();
        QPointer<SezioneQuery> self(this);
        m_query.segui(
            stream,
            [self] {
                if (self)
                    self->aggiorna();
            },
            dopoErrore);
    }

    bool arrivato() const { return m_query.dati().has_value(); }
    bool fallita() const { return m_query.fallita(); }

private:
    void aggiorna() {
        if (m_query.dati())
            sostituisci(m_costruttore(*m_query.dati(), this), Qt::Alignment());
        else
            mostraStato();
    }
    void mostraStato() {
        QWidget *stato = m_query.fallita() && !m_testoErrore.isEmpty()
                             ? new ErroreLettura(this, m_testoErrore)
                             : statoQuery(m_query.istantanea(), this);
        sostituisci(stato, m_query.fallita() ? Qt::Alignment() : Qt::AlignHCenter);
    }
    // A list built again by a new answer keeps the place it was scrolled to.
    void sostituisci(QWidget *nuovo, Qt::Alignment allineamento) {
        QList<QPoint> posizioni;
        if (m_figlio) {
            posizioni = ui::scrollPositions(m_figlio);
            m_figlio->hide();
            m_figlio->deleteLater();
        }
        m_figlio = nuovo;
        m_layout->addWidget(nuovo, 0, allineamento);
        ui::restoreScrollPositions(nuovo, posizioni);
    }

    Costruttore m_costruttore;
    QString m_testoErrore;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_figlio;
    SeguiQuery<T> m_query;
};

// The error handler of a stream whose failure is harmless (a badge, a count,
// a stream that cannot fail): it prints one console line naming `dove`.
inline std::function<void(const core::StreamError &)> erroreSoloConsole(const char *dove) {
    return [dove](const core::StreamError &e) {
        qWarning("%s: %s: %s", dove, qPrintable(e.code), qPrintable(e.message));
    };
}

} // namespace orv
