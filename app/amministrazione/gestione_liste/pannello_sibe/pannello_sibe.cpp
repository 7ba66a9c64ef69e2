/*
 * Shows the users of one company with a switch each for the Sibe permission, and sends every
 * change to the server. The constructor builds the fixed parts and subscribes to the company's
 * user records; each snapshot is turned into sorted rows in `m_utenti`, and `ridisegna` rebuilds
 * the changing part from that list, the search text and the busy flag. A switch runs `cambia`,
 * which writes the flag but leaves `m_utenti` alone, so the rows change only when the subscription
 * delivers the new record.
 */
#include "amministrazione/gestione_liste/pannello_sibe/pannello_sibe.h"

#include "amministrazione/amministrazione_server.h"
#include "amministrazione/pezzi_gestore.h"
#include "backend/backend.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

// The search field and `m_posto` are built before the subscription because its callbacks end in
// `ridisegna`, which uses both. The notes and the field stay for the life of the panel; only the
// body placed in `m_posto` is replaced.
PannelloSibe::PannelloSibe(const QString &azienda, QWidget *parent)
    : QWidget(parent)
    , m_azienda(azienda) {
    setObjectName(QStringLiteral("pannelloSibe-") + azienda);
    const auto tema = TesselFlowTheme::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(notaGestore(QStringLiteral("Chi è abilitato può chiedere a Sibe i dati del "
                                              "personale di tutto il gruppo di aziende, non solo "
                                              "i propri."),
                               this));
    col->addWidget(notaGestore(
        QStringLiteral("Ogni interruttore ha effetto subito: non serve premere Salva modifiche."),
        this));
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("cerca_sibe"));
    m_cerca->setPlaceholderText(QStringLiteral("Cerca per nome o email…"));
    m_cerca->setFont(tema->bodyMedium().toFont());
    m_cerca->setMinimumHeight(40);
    m_cerca->addAction(QIcon(iconPixmap(QStringLiteral("search"), 18, tema->secondaryText())),
                       QLineEdit::LeadingPosition);
    m_cerca->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid "
                                          "#C9C6BE; border-radius: 20px; padding: 0 10px; }"));
    col->addWidget(m_cerca);
    m_posto = new QVBoxLayout();
    m_posto->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_posto);
    // The field is outside the rebuilt body, so redrawing at each keystroke does not take the
    // focus or the cursor from it. The text is trimmed so that blanks alone count as no search.
    connect(m_cerca, &QLineEdit::textChanged, this, [this](const QString &testo) {
        m_ricerca = testo.trimmed();
        ridisegna();
    });

    // Becomes null when the panel is destroyed, so a callback that runs after that returns before
    // it touches a member.
    QPointer<PannelloSibe> self(this);
    QueryOptions opzioni;
    opzioni.queryBuilder = [azienda](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    };
    m_sottoscrizione = queryUsersRecord(opzioni).subscribe(
        [self](const QList<UsersRecord> &records) {
            if (!self)
                return;
            self->m_utenti = utentiSibeOrdinati(records);
            self->ridisegna();
        },
        [self](const core::StreamError &) {
            if (!self)
                return;
            // Only a flag is set: a list that has already arrived stays in `m_utenti` and stays on
            // screen.
            self->m_fallita = true;
            self->ridisegna();
        });
    // Gives the panel a body at once, with the waiting widget while no snapshot has arrived.
    ridisegna();
}

PannelloSibe::~PannelloSibe() = default;

// Rebuilds the body from the members and changes none of the data, so it can be called after any
// state change. It has three outcomes: an error or a waiting widget while there is no list,
// otherwise the count, the rows and the closing notes.
void PannelloSibe::ridisegna() {
    const auto tema = TesselFlowTheme::of(this);
    // The redraw can start inside the signal of a switch that belongs to the old body, through
    // `cambia`. Deleting that body here would destroy the sender during its own signal, so it is
    // taken out of the layout, hidden and left to the event loop.
    if (m_corpo) {
        m_posto->removeWidget(m_corpo);
        m_corpo->hide();
        m_corpo->deleteLater();
    }
    m_corpo = new QWidget(this);
    auto *col = new QVBoxLayout(m_corpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_posto->addWidget(m_corpo);
    // There is nothing to search until the first list arrives.
    m_cerca->setVisible(m_utenti.has_value());
    if (!m_utenti) {
        if (m_fallita)
            col->addWidget(new ErroreLettura(m_corpo));
        else
            col->addWidget(attesaGestore(m_corpo));
        return;
    }
    const RigheSibe r = righeDaMostrare(*m_utenti, m_ricerca);
    const bool cerca = !m_ricerca.isEmpty();
    // With a search, the rows shown plus the hidden ones give the full number of matches: 12 rows
    // and 8 hidden read as 20 found. Without one, the count is of the enabled users, who are then
    // exactly the rows below.
    col->addWidget(notaGestore(
        cerca ? QStringLiteral("Trovati %1 su %2 dipendenti.")
                    .arg(r.righe.size() + r.nascosti)
                    .arg(r.totale)
              : QStringLiteral("Abilitati %1 su %2 dipendenti. Qui sotto ci sono solo gli "
                               "abilitati: per abilitare qualcun altro, cercalo per nome.")
                    .arg(r.abilitati)
                    .arg(r.totale),
        m_corpo, QStringLiteral("conteggio_sibe")));
    QPointer<PannelloSibe> self(this);
    for (const UtenteSibe &u : r.righe) {
        auto *riga = new QWidget(m_corpo);
        riga->setObjectName(QStringLiteral("sibe-") + u.uid);
        auto *h = new QHBoxLayout(riga);
        h->setContentsMargins(0, 4, 0, 4);
        auto *testi = new QVBoxLayout();
        testi->setSpacing(0);
        testi->addWidget(testoGestore(u.nome, tema->bodyMedium(), riga));
        testi->addWidget(notaGestore(u.email, riga));
        h->addLayout(testi, 1);
        // A copy for the callback, since `u` refers to an element of the local `r`, which is gone
        // when the switch is used.
        const QString uid = u.uid;
        // While a write runs, all the switches are disabled, not only the one that was moved.
        h->addWidget(interruttoreGestore(
            u.abilitato, !m_occupato,
            [self, uid](bool nuovo) {
                // The task is dropped on purpose: a QCoro task starts when called and goes on
                // without its handle.
                if (self)
                    static_cast<void>(self->cambia(uid, nuovo));
            },
            riga, QStringLiteral("interruttore_sibe-") + u.uid));
        col->addWidget(riga);
    }
    if (r.righe.isEmpty()) {
        col->addWidget(notaGestore(cerca ? QStringLiteral("Nessun dipendente trovato.")
                                         : QStringLiteral("Nessuno e' ancora abilitato in "
                                                          "questa azienda."),
                                   m_corpo, QStringLiteral("vuoto_sibe")));
    }
    // Can be above zero only with a search, because the list of enabled users is not cut.
    if (r.nascosti > 0) {
        col->addWidget(notaGestore(QStringLiteral("Altri %1 corrispondono alla ricerca: scrivi "
                                                  "qualche lettera in piu' per restringere.")
                                       .arg(r.nascosti),
                                   m_corpo, QStringLiteral("altri_sibe")));
    }
}

// Writes one user's flag, one write at a time for the whole panel. `uid` is taken by value so that
// it lives in the coroutine frame across the wait, whatever happens to the switch that passed it.
QCoro::Task<void> PannelloSibe::cambia(QString uid, bool abilitato) {
    // Stops a second change that gets here before the first one has ended.
    if (m_occupato)
        co_return;
    QPointer<PannelloSibe> self(this);
    m_occupato = true;
    ridisegna();
    const core::Status esito = co_await impostaFlagSibe(uid, abilitato);
    // The panel may have been closed during the wait; after that neither its members nor `this`
    // may be used.
    if (!self)
        co_return;
    mostraEsitoCF(this, esito,
                  abilitato ? QStringLiteral("Sibe attivata per il dipendente")
                            : QStringLiteral("Sibe disattivata"),
                  QStringLiteral("Errore: {error}"));
    m_occupato = false;
    // Enables the switches again and draws them from `m_utenti`. After a failed write this puts
    // the moved switch back to the stored value.
    ridisegna();
}

} // namespace orv
