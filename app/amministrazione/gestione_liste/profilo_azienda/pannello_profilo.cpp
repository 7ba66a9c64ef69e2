/*
 * Keeps the state behind one company's profile card and redraws the whole card whenever that state
 * changes. Data comes in from the proposal stream, from two catalogue loads started by the
 * constructor and from impostaDati; each writes into m_dati and asks for a redraw. The card gets
 * that data, the view state and a set of callbacks, which lead back to the coroutines for
 * changing, asking and deciding. Those coroutines mark their work in m_dati before waiting on the
 * server and clear the mark afterwards. The panel may be destroyed during a wait, so each of them
 * checks a QPointer before touching members again.
 */
#include "amministrazione/gestione_liste/profilo_azienda/pannello_profilo.h"

#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/server_profilo.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"

#include <QVBoxLayout>

namespace orv {

// The callbacks are filled in before the subscription and the loads start, so a card drawn for
// their results already has its actions. They hold a QPointer instead of a bare this, since a copy
// of them may outlive the panel.
PannelloProfilo::PannelloProfilo(QString azienda, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pannello_profilo"));
    m_dati.azienda = std::move(azienda);
    m_colonna = new QVBoxLayout(this);
    m_colonna->setContentsMargins(0, 0, 0, 0);
    QPointer<PannelloProfilo> self(this);
    m_azioni.ridisegna = [self] {
        if (self)
            self->ridisegna();
    };
    m_azioni.aggiorna = [self](const ResultMap &m) {
        if (self)
            avviaDaCallback(
                [self, m]() -> QCoro::Task<void> {
                    // Checked again here because the outer test says nothing about the moment this
                    // body runs.
                    if (self)
                        co_await self->aggiorna(m);
                },
                "profilo: modifica");
    };
    m_azioni.chiedi = [self] {
        if (self)
            avviaDaCallback(
                [self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->chiedi();
                },
                "profilo: richiesta a Sibe");
    };
    m_azioni.decidi = [self](const VoceProfilo &v, bool applica, std::optional<int> numero) {
        if (self)
            avviaDaCallback(
                [self, v, applica, numero]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->decidi(v, applica, numero);
                },
                "profilo: decisione");
    };
    m_proposta =
        propostaProfilo(m_dati.azienda)
            .subscribe(
                [self](const std::optional<PropostaProfilo> &p) {
                    if (!self)
                        return;
                    self->m_dati.proposta = p;
                    self->ridisegna();
                },
                [self](const core::StreamError &e) {
                    qWarning("Proposta del profilo non leggibile: %s", qPrintable(e.message));
                    if (!self)
                        return;
                    // After a stream error the last proposal is dropped, so the card doesn't go on
                    // offering items that can no longer be confirmed as current.
                    self->m_dati.proposta.reset();
                    self->ridisegna();
                });
    // The tasks are not awaited: a QCoro task starts at once and goes on after its handle is
    // discarded. The two loads run independently, and each reports its own failure through its
    // `fallito` flag.
    static_cast<void>(caricaCatalogo());
    static_cast<void>(caricaCodici());
}

PannelloProfilo::~PannelloProfilo() = default;

// Replaces only the profile and the counts; the proposal, catalogues, view state and running marks
// survive.
void PannelloProfilo::impostaDati(const ListeRecord &liste, const ContiProfilo &conti) {
    m_dati.profilo = ProfiloAzienda::daRecord(liste);
    m_dati.conti = conti;
    ridisegna();
}

QCoro::Task<void> PannelloProfilo::caricaCatalogo() {
    // This pointer lives in the coroutine's frame, not in the panel, so it can still be read after
    // the panel is gone.
    QPointer<PannelloProfilo> self(this);
    const core::Result<CatalogoFormazione> catalogo = co_await incarichiDisponibili();
    if (!self)
        co_return;
    if (catalogo.ok()) {
        m_dati.catalogo.valore = catalogo.value();
    } else {
        qWarning("Catalogo della formazione non letto: %s", qPrintable(catalogo.error().message));
        // The value stays empty, which lets the card tell a failed load (flag set) from one still
        // under way (neither set).
        m_dati.catalogo.fallito = true;
    }
    ridisegna();
}

QCoro::Task<void> PannelloProfilo::caricaCodici() {
    QPointer<PannelloProfilo> self(this);
    const core::Result<QList<AtecoVoce>> codici = co_await caricaAteco();
    if (!self)
        co_return;
    if (codici.ok())
        m_dati.ateco.valore = codici.value();
    else
        m_dati.ateco.fallito = true;
    ridisegna();
}

void PannelloProfilo::ridisegna() {
    // Queued: the handler asking for it may belong to the card being replaced.
    m_ridisegno.chiedi();
}

// Builds a full new card from the current state. The view state goes in by pointer, so what the
// user has opened or chosen outlives the card that changed it.
void PannelloProfilo::disegna() {
    m_dati.ora = core::clock().now();
    QWidget *nuova = cardProfiloAzienda(m_dati, &m_vista, m_azioni, this);
    if (m_card) {
        // replaceWidget hands back the old layout item, which the caller owns; deleting it frees
        // the item, not the card.
        delete m_colonna->replaceWidget(m_card, nuova);
        // The old card is still a child of the panel and would stay visible outside the layout
        // until the event loop deletes it. The deletion is deferred because one of its own
        // handlers may still be running.
        m_card->hide();
        m_card->deleteLater();
    } else {
        m_colonna->addWidget(nuova);
    }
    m_card = nuova;
}

// Shares the `occupato` mark with chiedi, so a change and a request never overlap; a call made
// meanwhile is dropped, not queued. The changes are taken by value so that the frame owns them
// during the wait. A success writes nothing into the profile here: new values arrive through
// impostaDati.
QCoro::Task<void> PannelloProfilo::aggiorna(ResultMap modifiche) {
    QPointer<PannelloProfilo> self(this);
    if (m_dati.occupato)
        co_return;
    m_dati.occupato = true;
    ridisegna();
    const QString azienda = m_dati.azienda;
    const std::optional<QString> errore = co_await aggiornaProfilo(azienda, modifiche);
    if (!self)
        co_return;
    if (errore)
        ui::showMessage(this, QStringLiteral("Modifica rifiutata: ") + *errore);
    m_dati.occupato = false;
    ridisegna();
}

QCoro::Task<void> PannelloProfilo::chiedi() {
    QPointer<PannelloProfilo> self(this);
    const QString titolo =
        QStringLiteral("Chiedere a Sibe il profilo di ") + m_dati.azienda + QLatin1Char('?');
    const QString testo = QStringLiteral(
        "Sibe legge la visura camerale, le prime 20 pagine del DVR e il certificato INAIL che "
        "stanno in «Documenti aziendali» e propone il profilo: codice ATECO, incarichi con il "
        "numero di addetti, gruppo di tariffa INAIL. Costa circa mezzo euro (Opus 5, fino a 35 "
        "pagine) e dura un paio di minuti: puoi cambiare pagina, la proposta compare qui.");
    const QString avvia = QStringLiteral("Avvia");
    const QString annulla = QStringLiteral("Annulla");
    const bool confermato = co_await ui::showConfirm(this, titolo, testo, avvia, annulla);
    // The mark is tested after the dialog because a change may have started while it was open.
    if (!self || !confermato || m_dati.occupato)
        co_return;
    m_dati.occupato = true;
    ridisegna();
    const QString azienda = m_dati.azienda;
    const core::Result<EsitoProfiloCF> esito = co_await chiediProfilo(azienda);
    if (!self)
        co_return;
    if (esito.ok()) {
        ui::showMessage(this, messaggio(esito.value()));
    } else {
        QString motivo = esito.error().message;
        // The prefix is 11 characters long, so "Exception: timeout" is shown as "timeout".
        if (motivo.startsWith(QLatin1String("Exception: ")))
            motivo = motivo.mid(11);
        ui::showMessage(this, QStringLiteral("Profilo non riuscito: ") + motivo);
    }
    m_dati.occupato = false;
    ridisegna();
}

// Locks by item id and not by `occupato`: different items can be decided at the same time, while a
// second decision on the same one is ignored. The item is a copy, since the proposal it came from
// may be replaced during the wait.
QCoro::Task<void> PannelloProfilo::decidi(VoceProfilo voce, bool applica,
                                          std::optional<int> numero) {
    QPointer<PannelloProfilo> self(this);
    if (m_dati.inDecisione.contains(voce.id))
        co_return;
    m_dati.inDecisione.insert(voce.id);
    ridisegna();
    const QString azienda = m_dati.azienda;
    const QString id = voce.id;
    const std::optional<QString> errore = co_await decidiVoceProfilo(azienda, id, applica, numero);
    if (!self)
        co_return;
    // A discarded item that succeeds gives no message. For an applied one, the number chosen by
    // the user replaces the proposed one in the text.
    if (errore)
        ui::showMessage(this, (applica ? QStringLiteral("Applica") : QStringLiteral("Scarta")) +
                                  QStringLiteral(" rifiutato: ") + *errore);
    else if (applica)
        ui::showMessage(this, QStringLiteral("Applicata: ") + etichettaCampoProfilo(voce.campo) +
                                  QStringLiteral(" = ") +
                                  descriviValoreProfilo(numero ? voce.conNumero(*numero) : voce));
    // Runs after a refusal too, so the item can be decided again.
    m_dati.inDecisione.remove(voce.id);
    ridisegna();
}

} // namespace orv
