/*
 * Shows who a company's employer is, as plain text or, for a user allowed to appoint one, as a
 * drop-down. The heading and explanation are built once; the part below is rebuilt by disegna from
 * m_datoreUid, m_persone and m_salvando. New data come in through impostaDati, the only place that
 * sets m_datoreUid. A choice goes to scegli, which saves it, reports the outcome and redraws; the
 * new employer appears once impostaDati delivers the updated record.
 */
#include "rspp/profilo/card_datore_lavoro.h"

#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/regole_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/server_profilo.h"
#include "backend/backend.h"
#include "platform/ui/messages.h"
#include "rspp/requisiti_dipendenti.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

CardDatoreLavoro::CardDatoreLavoro(QString azienda, QWidget *parent)
    : QWidget(parent)
    , m_azienda(std::move(azienda)) {
    setObjectName(QStringLiteral("card_datore"));
    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *col = nullptr;
    esterno->addWidget(cardProfilo(this, &col));
    const auto tema = TesselFlowTheme::of(this);
    QWidget *card = col->parentWidget();
    col->addWidget(testoProfilo(QStringLiteral("Datore di lavoro"), tema->titleMedium(), card, {},
                                true, tema->primaryText()));
    col->addWidget(testoProfilo(
        QStringLiteral("Il datore di lavoro vede l'archivio della sua azienda in sola lettura e "
                       "riceve la sera il riepilogo «Sicurezza della tua azienda». Lo indica "
                       "l'ufficio del personale."),
        tema->bodySmall(), card, {}, false, tema->secondaryText()));
    m_colonna = col;
    // The first draw comes before any data, and needs m_colonna to be set already.
    disegna();
}

void CardDatoreLavoro::impostaDati(const ListeRecord &liste,
                                   const InstantaneaQuery<QList<UsersRecord>> &persone) {
    m_datoreUid = liste.datoreLavoroUid();
    m_persone = persone;
    disegna();
}

// Builds a complete new body first and swaps it for the old one at the end, so nothing in the old
// body has to be updated.
void CardDatoreLavoro::disegna() {
    const auto tema = TesselFlowTheme::of(this);
    QWidget *card = m_colonna->parentWidget();
    auto *corpo = new QWidget(card);
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(0, 0, 0, 0);

    const QList<UsersRecord> candidati =
        m_persone.dati ? candidatiDatore(*m_persone.dati) : QList<UsersRecord>();
    // Stays empty both when no employer is set and when the stored one is no longer among the
    // candidates. The code below tells the two apart by testing m_datoreUid.
    std::optional<UsersRecord> attuale;
    for (const UsersRecord &c : candidati) {
        if (!m_datoreUid.isEmpty() && c.reference().id() == m_datoreUid)
            attuale = c;
    }
    const std::optional<UsersRecord> utente = currentUserRecord();
    // Without a user record the answer is no, and the card falls back to plain text.
    const bool sceglie =
        utente && puoNominareDatore(m_azienda, utente->azienda(), utente->livelloGestione());
    if (!sceglie) {
        QString testo;
        if (m_datoreUid.isEmpty())
            testo = QStringLiteral("Nessun datore di lavoro indicato");
        else if (!attuale || NomeDipendenteRspp(*attuale).nomeRspp().isEmpty())
            testo = QStringLiteral("Il datore indicato non è più fra le persone attive "
                                   "dell'azienda");
        else
            testo = NomeDipendenteRspp(*attuale).nomeRspp();
        col->addWidget(
            testoProfilo(testo, tema->bodyMedium(), corpo, QStringLiteral("datore_testo"), true));
    } else if (QWidget *stato = statoQuery(m_persone, corpo)) {
        // When statoQuery gives a widget, it stands in for the drop-down; a null result lets the
        // code go on to the list.
        col->addWidget(stato, 0, Qt::AlignCenter);
    } else {
        // The two lists run in parallel: the label at an index belongs to the uid at the same
        // index, so they must grow together. The empty uid comes first and means that nobody is
        // appointed.
        QStringList valori{QString()};
        QStringList etichette{QStringLiteral("Nessuno")};
        // A stored employer who is no longer a candidate keeps an entry of his own. With u7 stored
        // and u1 and u2 as candidates, the values are the empty one, u7, u1, u2.
        if (!m_datoreUid.isEmpty() && !attuale) {
            valori << m_datoreUid;
            etichette << QStringLiteral("(persona non più attiva)");
        }
        for (const UsersRecord &c : candidati) {
            valori << c.reference().id();
            etichette << nomeVisualizzato(c.displayName(), c.email(), c.name(), c.surname());
        }
        // Holds the empty uid when nobody is set and the stored uid when that person is a
        // candidate; otherwise it stays unset.
        std::optional<QString> mostrato;
        if (m_datoreUid.isEmpty())
            mostrato = QString();
        else if (attuale)
            mostrato = m_datoreUid;
        QPointer<CardDatoreLavoro> self(this);
        col->addWidget(
            testoProfilo(QStringLiteral("Chi è il datore di lavoro"), tema->bodySmall(), corpo));
        col->addWidget(sceltaTesti(
            valori, etichette, mostrato, QString(),
            [self](const QString &uid) {
                if (self)
                    avviaDaCallback(
                        [self, uid]() -> QCoro::Task<void> {
                            if (self)
                                co_await self->scegli(uid);
                        },
                        "datore: scelta");
            },
            m_salvando, corpo, QStringLiteral("datore_scelta"), 360));
    }
    if (m_corpo) {
        // replaceWidget hands back the layout item of the old body, which the caller owns; the
        // delete frees that item and not the widget. The widget itself goes through deleteLater,
        // so that a control still in use on the call stack outlives this call.
        delete m_colonna->replaceWidget(m_corpo, corpo);
        m_corpo->hide();
        m_corpo->deleteLater();
    } else {
        m_colonna->addWidget(corpo);
    }
    m_corpo = corpo;
}

// Takes the uid by value because the coroutine goes on after the caller's reference may be gone.
QCoro::Task<void> CardDatoreLavoro::scegli(QString uid) {
    QPointer<CardDatoreLavoro> self(this);
    // One save at a time: a choice made while another is being saved is dropped.
    if (m_salvando)
        co_return;
    m_salvando = true;
    // The redraw is queued because this part can still be running inside the drop-down's own
    // handler, and the redraw replaces that drop-down.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->disegna();
        },
        Qt::QueuedConnection);
    const QString azienda = m_azienda;
    const std::optional<QString> errore = co_await impostaDatore(azienda, uid);
    // The card may have been destroyed during the save, so members are used only after this test.
    if (!self)
        co_return;
    // Cleared before the final redraw, which passes the flag on to the new drop-down.
    m_salvando = false;
    if (errore)
        ui::showMessage(this, *errore);
    else
        ui::showMessage(this, uid.isEmpty() ? QStringLiteral("Datore di lavoro tolto")
                                            : QStringLiteral("Datore di lavoro aggiornato"));
    disegna();
}

} // namespace orv
