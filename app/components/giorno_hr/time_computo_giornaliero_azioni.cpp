// The HR actions on the back of the daily time card: sheets opened over the
// page and typed server actions under a loading sheet. The card writes nothing
// itself; the page's live query brings the changed day back to it.
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"

#include "componenti_a/componenti/bs/b_sadd_note_widget.h"
#include "componenti_a/componenti/bs/b_sadd_timbratura_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_ferie_h_r_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/azioni_hr.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "custom_code/actions/pausa_pranzo_e_computo.h"
#include "custom_code/actions/time_split_timbrature_notturne.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "time_utenti/malattia/mostra_sheet_malattia.h"
#include "time_utenti/malattia/ricerche_giorno.h"
#include "time_utenti/malattia/sheet_dettaglio_malattia.h"
#include "time_utenti/malattia/sheet_inserisci_assenza_hr.h"
#include "time_utenti/periodo_richiesta/periodo_richiesta.h"
#include "time_utenti/registro/sheet_registro_modifiche.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// One button of chiediScelta. chiave is what the caller gets back and also ends the button's
// object name, so it must be unique within a dialog; rosso paints the label in the error colour,
// used here for the deletions that remove a whole request.
struct BottoneScelta {
    QString chiave;
    QString testo;
    bool rosso = false;
};

// A centred question with its buttons; the chosen button's key, or an empty
// text when the dialog was closed otherwise.
QCoro::Task<QString> chiediScelta(QWidget *context, QString titolo, QString testo,
                                  QList<BottoneScelta> bottoni) {
    const auto t = TesselFlowTheme::of(context);
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(24, 20, 24, 16);
    l->setSpacing(12);
    QLabel *titoloLabel = testoConStile(titolo, t->titleLarge(), box);
    titoloLabel->setObjectName(QStringLiteral("dialog_title"));
    titoloLabel->setWordWrap(true);
    l->addWidget(titoloLabel);
    QLabel *testoLabel = testoConStile(testo, t->bodyMedium(), box);
    testoLabel->setObjectName(QStringLiteral("dialog_message"));
    testoLabel->setWordWrap(true);
    l->addWidget(testoLabel);
    auto *riga = new QHBoxLayout;
    riga->addStretch(1);
    for (const BottoneScelta &b : bottoni) {
        auto *p = new QPushButton(b.testo, box);
        p->setObjectName(QStringLiteral("scelta_") + b.chiave);
        p->setFlat(true);
        p->setCursor(Qt::PointingHandCursor);
        p->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; padding: 6px "
                                        "10px; border: none; }")
                             .arg((b.rosso ? t->redErrorV2() : t->primaryText()).name()));
        // The handler runs after this loop has ended, so it holds its own copy of the key and not
        // a reference into the list.
        const QString chiave = b.chiave;
        QObject::connect(p, &QPushButton::clicked, p, [p, chiave] { ui::closeOverlay(p, chiave); });
        riga->addWidget(p);
    }
    l->addLayout(riga);
    ui::OverlayOptions opzioni;
    opzioni.maxWidth = 520;
    // The coroutine rests here until the dialog closes. A close without a button carries no text,
    // and toString() then gives the empty string callers treat as a cancel.
    const QVariant scelta = co_await ui::showDialog(context, box, opzioni);
    co_return scelta.toString();
}

// A reply without a "success" entry counts as a failure, since a missing value converts to false.
// With no error text either, the result reads for instance "Eliminazione fallita: errore
// sconosciuto".
QString esitoTesto(const ResultMap &esito, const QString &successo, const QString &fallimento) {
    if (esito.value(QStringLiteral("success")).toBool())
        return successo;
    const QString errore = esito.value(QStringLiteral("error")).toString();
    return fallimento + (errore.isEmpty() ? QStringLiteral("errore sconosciuto") : errore);
}

} // namespace

void TimeComputoGiornalieroQuadroV11Widget::impostaRecord(TimeComputoGiornalieroRecord record) {
    m_record = std::move(record);
    ricostruisci();
}

// Without a record all flags are false. rigaAzioni relies on this: once tutte is true, m_record is
// known to hold a value and can be dereferenced.
AzioniGiorno TimeComputoGiornalieroQuadroV11Widget::azioni() const {
    if (!m_record)
        return {};
    return azioniDelGiorno(m_dati, haMansionePersonaleCorrente());
}

// Returned by value so that a deletion can take the style before its server call and still use it
// when the card, and with it the theme lookup, is gone.
ui::MessageStyle TimeComputoGiornalieroQuadroV11Widget::stileMessaggio() const {
    const auto t = TesselFlowTheme::of(this);
    ui::MessageStyle stile;
    stile.background = t->secondary();
    stile.textColor = Qt::black;
    return stile;
}

void TimeComputoGiornalieroQuadroV11Widget::messaggio(const QString &testo) {
    ui::showMessage(this, testo, stileMessaggio());
}

// Last step of the deletions that ask for confirmation. It works from its arguments alone because
// the card may no longer exist: a live card shows the message and rebuilds, otherwise the window
// shows it, and with no window left the text goes to the log.
void TimeComputoGiornalieroQuadroV11Widget::esitoAncheDaChiusa(
    const QPointer<TimeComputoGiornalieroQuadroV11Widget> &io, const QPointer<QWidget> &finestra,
    const ui::MessageStyle &stile, const QString &testo) {
    if (io) {
        io->messaggio(testo);
        io->ricostruisci();
        return;
    }
    // The card closed during the call: the outcome is shown in its window.
    if (finestra)
        ui::showMessage(finestra, testo, stile);
    else
        qInfo().noquote() << testo;
}

// Builds the row of action buttons, or returns null when the day allows none, so the caller must
// be ready for a null row. Which buttons appear is decided once, here; a later change of the day
// shows only after the row is built again.
QWidget *TimeComputoGiornalieroQuadroV11Widget::rigaAzioni(QWidget *parent) {
    const AzioniGiorno a = azioni();
    if (!a.tutte)
        return nullptr;
    const auto t = TesselFlowTheme::of(this);
    auto *riga = new QWidget(parent);
    riga->setObjectName(QStringLiteral("azioni_giorno"));
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    // The sheets opened from this row get this copy, so they work on the day the buttons were
    // built for even if m_record is replaced in the meantime.
    const TimeComputoGiornalieroRecord record = *m_record;
    // Captures the locals by reference, which is fine only because it is called within this
    // method. What outlives the method, the wrapped action, holds its own copies.
    const auto aggiungi = [&](const QString &chiave, const QString &icona,
                              const QString &suggerimento, AsyncAction azione, QColor colore) {
        TesselFlowIconButton::Settings s;
        s.icon = FFIcon{icona, 22, colore};
        s.buttonSize = 36;
        s.borderRadius = 18;
        // The page holding the card stays whole until the action's outcome is shown.
        AsyncAction conLavoro = [io, azione = std::move(azione)]() -> QCoro::Task<void> {
            // The guard lives in the coroutine's frame, so it lasts across the wait and ends when
            // the action does. The captures belong to the lambda, and the action may rebuild the
            // card and remove the button that owns it: read them before the co_await, not after.
            const LavoroDiPagina lavoro(io);
            co_await azione();
        };
        auto *b = new TesselFlowIconButton(s, std::move(conLavoro), riga);
        b->setObjectName(QStringLiteral("azione_") + chiave);
        b->setToolTip(ui::plainToolTip(suggerimento));
        l->addWidget(b);
    };
    const QColor teal = t->tealPrimaryV2();
    aggiungi(
        QStringLiteral("aggiungiTimbratura"), QStringLiteral("add"),
        QStringLiteral("Aggiungi timbratura"),
        [io, record]() -> QCoro::Task<void> {
            if (io)
                co_await io->apriFoglio(new BSaddTimbraturaV2Widget(record));
        },
        teal);
    aggiungi(
        QStringLiteral("inserisciFerie"), QStringLiteral("beach_access"),
        QStringLiteral("Inserisci ferie già approvate"),
        [io, record]() -> QCoro::Task<void> {
            if (io)
                co_await io->apriFoglio(new TimeBSheetFerieHRWidget(record));
        },
        teal);
    aggiungi(
        QStringLiteral("inserisciAssenza"), QStringLiteral("event_busy"),
        QStringLiteral("Inserisci assenza giustificata"),
        [io]() -> QCoro::Task<void> {
            if (!io)
                co_return;
            // A reference is enough because the sheet is constructed from it before the coroutine
            // can suspend. Don't use d after the wait, as the card may have gone by then.
            const DatiCardGiorno &d = io->m_dati;
            co_await io->apriFoglioMalattia(
                new SheetInserisciAssenzaHR(d.idUtente, d.nomeUtente, d.azienda, d.data));
        },
        teal);
    // A "Malattia" absence gets this button and the delete button below; other kinds of absence
    // get only the second.
    if (a.protocolloMalattia)
        aggiungi(
            QStringLiteral("protocolloMalattia"), QStringLiteral("local_hospital"),
            QStringLiteral("Protocollo malattia"),
            [io]() -> QCoro::Task<void> {
                if (io)
                    co_await io->protocolloMalattia();
            },
            teal);
    if (a.eliminaAssenza)
        aggiungi(
            QStringLiteral("eliminaAssenza"), QStringLiteral("cancel"),
            QStringLiteral("Elimina assenza giustificata"),
            [io]() -> QCoro::Task<void> {
                if (io)
                    co_await io->eliminaAssenza();
            },
            teal);
    if (a.eliminaFerie)
        aggiungi(
            QStringLiteral("eliminaFerie"), QStringLiteral("delete"),
            QStringLiteral("Elimina ferie"),
            [io]() -> QCoro::Task<void> {
                if (io)
                    co_await io->eliminaFerie();
            },
            teal);
    aggiungi(
        QStringLiteral("noteGiorno"), QStringLiteral("edit_square"),
        QStringLiteral("Note del giorno"),
        [io, record]() -> QCoro::Task<void> {
            if (io)
                co_await io->apriFoglio(new BSaddNoteWidget(record));
        },
        teal);
    aggiungi(
        QStringLiteral("dividiNotturne"), QStringLiteral("date_range"),
        QStringLiteral("Dividi timbrature notturne"),
        [io]() -> QCoro::Task<void> {
            if (io)
                co_await io->dividiNotturne();
        },
        teal);
    aggiungi(
        QStringLiteral("ricalcolaComputo"), QStringLiteral("refresh"),
        QStringLiteral("Ricalcola computo"),
        [io]() -> QCoro::Task<void> {
            if (io)
                co_await io->ricalcolaComputo();
        },
        teal);
    // The name is copied for the same reason as the record. The history button below turns red
    // when the record's timRimoAgg is not empty and is teal otherwise.
    const QString nome = m_dati.nomeUtente;
    aggiungi(
        QStringLiteral("registroModifiche"), QStringLiteral("history"),
        QStringLiteral("Registro modifiche"),
        [io, record, nome]() -> QCoro::Task<void> {
            if (io)
                co_await io->apriFoglio(new SheetRegistroModifiche(record, nome));
        },
        record.timRimoAgg().isEmpty() ? teal : t->redErrorV2());
    l->addStretch(1);
    return riga;
}

// Lays out each clock-in as its time followed by a small delete button, centred between two
// stretches. An empty list gives an empty row, not null.
QWidget *TimeComputoGiornalieroQuadroV11Widget::orariConElimina(QWidget *parent) {
    const auto t = TesselFlowTheme::of(this);
    auto *riga = new QWidget(parent);
    riga->setObjectName(QStringLiteral("retro_orari"));
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addStretch(1);
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    for (const QDateTime &orario : m_dati.timbrature) {
        // The text stops at the minute, so two clock-ins at 08:30 look alike and share an object
        // name. The handler therefore captures the full orario, which tells them apart down to the
        // millisecond.
        const QString hm = dateTimeFormat(QStringLiteral("Hm"), orario);
        l->addWidget(testoConStile(hm, t->bodyLarge(), riga));
        auto *elimina = new QPushButton(riga);
        elimina->setObjectName(QStringLiteral("elimina_timbratura_") + hm);
        elimina->setFlat(true);
        elimina->setCursor(Qt::PointingHandCursor);
        elimina->setIcon(QIcon(
            iconPixmap(QStringLiteral("delete"), 20, t->tealPrimaryV2(), devicePixelRatioF())));
        elimina->setIconSize(QSize(20, 20));
        elimina->setFixedSize(26, 26);
        elimina->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; }"));
        elimina->setToolTip(QStringLiteral("Elimina timbratura"));
        // The returned task is dropped on purpose of no further use here: the coroutine runs on by
        // itself and reports its own outcome.
        connect(elimina, &QPushButton::clicked, this, [io, orario] {
            if (io)
                io->eliminaTimbratura(orario);
        });
        // The callback goes through click(), so this route ends in the same handler as the mouse
        // and can't drift from it.
        rendiRaggiungibile(
            elimina, [elimina] { elimina->click(); }, kAnelloPillola);
        l->addWidget(elimina);
        l->addSpacing(8);
    }
    l->addStretch(1);
    return riga;
}

// Shows a sheet and waits until it closes, then rebuilds the card whether or not anything was
// saved. The card can be destroyed while the sheet is open, so after the wait it is reached only
// through the guarded pointer.
QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::apriFoglio(QWidget *foglio) {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    ui::OverlayOptions opzioni{ui::OverlayPlacement::bottomSheet};
    opzioni.transparentBackground = true;
    co_await ui::showBottomSheet(this, foglio, opzioni);
    if (io)
        io->ricostruisci();
}

// Same course as apriFoglio, but through mostraSheetMalattia; both the new absence sheet and the
// sickness protocol pass through here.
QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::apriFoglioMalattia(QWidget *foglio) {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    co_await mostraSheetMalattia(this, foglio);
    if (io)
        io->ricostruisci();
}

// Deletes one clock-in without asking first. The arguments of the call are all gathered before it
// starts, so a change of the day during the wait can't mix values of two records.
QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::eliminaTimbratura(QDateTime orario) {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    const QString codice = m_record ? m_record->codiceTimbrComp() : QString();
    // The server gets the time in the text form made by orarioTimbraturaPerServer, so the two must
    // keep the same format for the clock-in to be matched.
    const QString quando = orarioTimbraturaPerServer(orario);
    const QString azienda = m_dati.azienda;
    const QString id = QString::number(m_dati.idUtente);
    BSloadingAperto caricamento = apriBSloading(this, QStringLiteral("Cancellazione In Corso"),
                                                QStringLiteral("Attendere..."));
    const ResultMap esito = co_await chiamaEliminaTimbratura(codice, quando, azienda, id);
    // Closed before the check below, so the loading sheet goes away even when the card no longer
    // exists.
    caricamento.chiudi();
    if (!io)
        co_return;
    mostraEsitoCF(this, esito, QStringLiteral("Flusso Completato"),
                  QStringLiteral("Errore: {error}"));
    ricostruisci();
}

// Finds the request behind the day's absence, asks for confirmation, then deletes it by its
// document id. Each wait is followed by a check that the card still exists, except the last: once
// the deletion has been sent, its outcome is reported either way.
QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::eliminaAssenza() {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    // A copy, because m_dati can change during the waits; the lookup and the question must speak
    // of the same day and employee.
    const DatiCardGiorno d = m_dati;
    const RichiestaTrovata trovata = co_await trovaAssenzaPerGiorno(d.idUtente, d.azienda, d.data);
    if (!io)
        co_return;
    // Two cases are kept apart: a lookup that failed, and one that worked but found nothing. The
    // order matters, since value() may be read only after ok().
    if (!trovata.ok()) {
        messaggio(QStringLiteral("Errore nel recupero dell'assenza giustificata"));
        co_return;
    }
    if (!trovata.value()) {
        messaggio(QStringLiteral("Assenza non trovata"));
        co_return;
    }
    const TutteLeRichiesteRecord richiesta = *trovata.value();
    const QString domanda =
        domandaEliminaAssenza(richiesta.tipoAssenzaGiust(), richiesta.dataInizioAssenzaGiust(),
                              richiesta.dataFineAssenzaGiust(), d.nomeUtente);
    const QList<BottoneScelta> bottoni = {
        {QStringLiteral("annulla"), QStringLiteral("ANNULLA")},
        {QStringLiteral("elimina"), QStringLiteral("ELIMINA"), true}};
    const QString scelta =
        co_await chiediScelta(this, QStringLiteral("Elimina assenza"), domanda, bottoni);
    // Only the explicit key goes on. "annulla" and the empty text of a dialog closed in another
    // way both stop here, before anything is sent.
    if (!io || scelta != QLatin1String("elimina"))
        co_return;
    BSloadingAperto caricamento = apriBSloading(this, QStringLiteral("Eliminazione in corso"),
                                                QStringLiteral("Attendere..."));
    // Window and style are taken while the card is surely alive; after the call there may be no
    // card to ask. The window is held by a guarded pointer because it can close too.
    const QPointer<QWidget> finestra = window();
    const ui::MessageStyle stile = stileMessaggio();
    const QString id = richiesta.reference().id();
    const ResultMap esito = co_await chiamaEliminaAssenzaHR(id);
    caricamento.chiudi();
    // Emptied on failure as well as on success, and before the outcome is shown, because that step
    // rebuilds the card.
    svuotaCachePeriodi();
    const QString testo = esitoTesto(esito, QStringLiteral("Assenza eliminata"),
                                     QStringLiteral("Eliminazione fallita: "));
    esitoAncheDaChiusa(io, finestra, stile, testo);
}

// Follows the same course as eliminaAssenza, with one more choice: a leave over several days can
// lose just the card's day or be deleted whole.
QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::eliminaFerie() {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    const DatiCardGiorno d = m_dati;
    const RichiestaTrovata trovata = co_await trovaFeriePerGiorno(d.idUtente, d.azienda, d.data);
    if (!io)
        co_return;
    if (!trovata.ok()) {
        messaggio(QStringLiteral("Errore nel recupero delle ferie"));
        co_return;
    }
    if (!trovata.value()) {
        messaggio(QStringLiteral("Ferie non trovate"));
        co_return;
    }
    const TutteLeRichiesteRecord richiesta = *trovata.value();
    const DomandaFerie domanda =
        domandaEliminaFerie(richiesta.inizioFerie(), richiesta.fineFerie(), d.data, d.nomeUtente);
    // A one-day leave offers ANNULLA and ELIMINA; a longer one offers ANNULLA, the single day and
    // TUTTO IL PERIODO. Whole deletion has the key "tutto" in both cases, so the code below needs
    // no second look at piuGiorni.
    QList<BottoneScelta> bottoni = {{QStringLiteral("annulla"), QStringLiteral("ANNULLA")}};
    if (domanda.piuGiorni) {
        bottoni << BottoneScelta{QStringLiteral("giorno"), domanda.soloGiorno}
                << BottoneScelta{QStringLiteral("tutto"), QStringLiteral("TUTTO IL PERIODO"), true};
    } else {
        bottoni << BottoneScelta{QStringLiteral("tutto"), QStringLiteral("ELIMINA"), true};
    }
    const QString scelta = co_await chiediScelta(this, domanda.titolo, domanda.testo, bottoni);
    // Both accepted keys are listed by name. A new button added above does nothing until its key
    // is allowed here and handled below.
    if (!io || (scelta != QLatin1String("giorno") && scelta != QLatin1String("tutto")))
        co_return;
    const bool soloGiorno = scelta == QLatin1String("giorno");
    BSloadingAperto caricamento = apriBSloading(
        this,
        soloGiorno ? QStringLiteral("Modifica in corso") : QStringLiteral("Eliminazione in corso"),
        QStringLiteral("Attendere..."));
    const QPointer<QWidget> finestra = window();
    const ui::MessageStyle stile = stileMessaggio();
    const QString id = richiesta.reference().id();
    ResultMap esito;
    // Taking out a day sends the request's id with the card's date; deleting the whole leave needs
    // the id alone.
    if (soloGiorno) {
        const QDateTime giorno = d.data;
        esito = co_await chiamaRimuoviGiornoFerieHR(id, giorno);
    } else {
        esito = co_await chiamaEliminaFerieHR(id);
    }
    caricamento.chiudi();
    svuotaCachePeriodi();
    const QString testo = esitoTesto(esito,
                                     soloGiorno ? QStringLiteral("Giorno tolto dalle ferie")
                                                : QStringLiteral("Ferie eliminate"),
                                     QStringLiteral("Operazione fallita: "));
    esitoAncheDaChiusa(io, finestra, stile, testo);
}

// Looks up the sickness notice for the day and opens its detail sheet. A failed lookup and a
// missing notice each give their own message and open nothing.
QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::protocolloMalattia() {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    const DatiCardGiorno d = m_dati;
    const core::Result<std::optional<QString>> trovata =
        co_await trovaDocMalattiaPerGiorno(d.idUtente, d.azienda, d.data);
    if (!io)
        co_return;
    if (!trovata.ok()) {
        messaggio(QStringLiteral("Errore nel recupero della comunicazione di malattia"));
        co_return;
    }
    if (!trovata.value()) {
        messaggio(QStringLiteral("Comunicazione di malattia non trovata"));
        co_return;
    }
    // Waiting here, rather than just starting the sheet, keeps the button's action and its page
    // guard alive until the sheet is closed.
    co_await apriFoglioMalattia(new SheetDettaglioMalattia(*trovata.value()));
}

// Shows no loading sheet. On success the text returned by the call is itself the message; on
// failure the error's message follows "Errore: ", and the card is rebuilt in both cases.
QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::dividiNotturne() {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    const DatiCardGiorno d = m_dati;
    const core::Result<QString> esito =
        co_await timeSplitTimbratureNotturne(d.data, d.idUtente, d.azienda);
    if (!io)
        co_return;
    messaggio(esito.ok() ? esito.value() : QStringLiteral("Errore: ") + esito.error().message);
    ricostruisci();
}

QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::ricalcolaComputo() {
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    // The three values sent come from one copy of the day, so they belong together even if the
    // card receives another record.
    const DatiCardGiorno d = m_dati;
    BSloadingAperto caricamento =
        apriBSloading(this, QStringLiteral("Nuovo Calcolo"), QStringLiteral("Attendi..."));
    const QString id = QString::number(d.idUtente);
    const ResultMap esito = co_await timeChiamaCFCalcoloTimeComputo(id, d.data, d.azienda);
    // The handle is a local of the coroutine, so closing it needs no card; only the message below
    // does.
    caricamento.chiudi();
    // Success stays silent: the recomputed day comes back through the page's list.
    if (io && !esito.isSuccess())
        messaggio(QStringLiteral("Errore: ") + esito.value(QStringLiteral("error")).toString());
}

} // namespace orv
