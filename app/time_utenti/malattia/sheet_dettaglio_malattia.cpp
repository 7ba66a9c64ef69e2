/*
 * Shows one sickness absence from the assenzeGiustificate collection and lets its protocol number
 * be changed. The constructor draws the waiting state and starts leggi(), which stores the outcome
 * in m_doc and calls mostra() again; mostra() picks what to draw from m_doc. The button built
 * there runs salva(), which sends the number to the server and then closes the sheet. Both
 * coroutines may outlive the sheet, so they hold a QPointer to it across their waits.
 */
#include "time_utenti/malattia/sheet_dettaglio_malattia.h"

#include "backend/firestore.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/azioni_hr.h"
#include "platform/core/clock.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "time_utenti/malattia/logica_malattia.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

QLabel *centrato(const QString &testo, const TextStyle &stile, QWidget *parent,
                 const QString &nome) {
    QLabel *l = testoConStile(testo, stile, parent);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The timestamp is moved to Rome time before formatting, since the day can differ: 23:30 UTC on 9
// March is already 10/03 there.
QString giorno(const db::Value &v) {
    return dateTimeFormat(QStringLiteral("dd/MM/yyyy"),
                          v.toDateTime().toTimeZone(core::romeTimeZone()));
}

} // namespace

SheetDettaglioMalattia::SheetDettaglioMalattia(QString idAssenza, QWidget *parent)
    : RiquadroNav(parent)
    , m_id(std::move(idAssenza)) {
    setObjectName(QStringLiteral("sheet_dettaglio_malattia"));
    preparaPannelloFoglio(this);
    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(20, 16, 20, 24);
    m_corpo->setSpacing(12);
    // Created once and kept through the redraws of mostra(), so its text survives them; it stays
    // hidden until a document is shown.
    m_protocollo = new QLineEdit(this);
    m_protocollo->setObjectName(QStringLiteral("campo_protocollo"));
    m_protocollo->setMaxLength(50);
    m_protocollo->setMinimumHeight(40);
    m_protocollo->setPlaceholderText(QStringLiteral("Numero di protocollo"));
    m_protocollo->hide();
    // Drawn while m_doc is still empty, so the progress circle shows during the read. The task
    // returned by leggi() is dropped because its outcome arrives through m_doc.
    mostra();
    static_cast<void>(leggi());
}

QCoro::Task<void> SheetDettaglioMalattia::leggi() {
    QPointer<SheetDettaglioMalattia> self(this);
    // The id names one document of the collection: anything else is not looked up.
    if (m_id.isEmpty() || m_id.contains(QLatin1Char('/'))) {
        // An outcome must be stored here too: with m_doc left empty, mostra() would go on showing
        // the progress circle.
        m_doc = db::DocumentSnapshot(db::DocumentReference(), std::nullopt);
        mostra();
        co_return;
    }
    const db::DocumentReference ref(QStringLiteral("assenzeGiustificate/") + m_id);
    core::Result<db::DocumentSnapshot> letto = co_await firestore().get(ref);
    // The sheet may have been destroyed during the read, and m_doc and the layout with it.
    if (!self)
        co_return;
    m_doc = std::move(letto);
    mostra();
}

void SheetDettaglioMalattia::mostra() {
    // Empties the layout before each redraw. Deleting a layout item does not delete its widget, so
    // the old widgets are hidden at once and destroyed later by the event loop, while the protocol
    // field is only detached and can be added again.
    while (QLayoutItem *item = m_corpo->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != m_protocollo) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto theme = TesselFlowTheme::of(this);
    if (!m_doc) {
        auto *box = new QWidget(this);
        box->setFixedHeight(160);
        auto *l = new QVBoxLayout(box);
        l->addWidget(new CerchioAvanzamento(36, box), 0, Qt::AlignCenter);
        m_corpo->addWidget(box);
        return;
    }
    if (!m_doc->ok()) {
        QLabel *e = centrato(QStringLiteral("Errore: ") + m_doc->error().message,
                             theme->bodyMedium().override({.color = theme->redErrorV2()}), this,
                             QStringLiteral("avviso_errore"));
        e->setMinimumHeight(120);
        m_corpo->addWidget(e);
        return;
    }
    const db::DocumentSnapshot &doc = m_doc->value();
    if (!doc.exists()) {
        QLabel *n = centrato(QStringLiteral("Comunicazione non trovata"), theme->bodyMedium(), this,
                             QStringLiteral("malattia_non_trovata"));
        n->setFixedHeight(120);
        m_corpo->addWidget(n);
        return;
    }
    const db::Map &dati = doc.data();
    m_corpo->addWidget(
        testoConStile(QStringLiteral("Malattia"),
                      theme->titleMedium().override({.fontSize = 18, .fontWeight = 600}), this));
    const db::Value inizio = dati.value(QStringLiteral("dataInizio"));
    const db::Value fine = dati.value(QStringLiteral("dataFine"));
    // The period line is left out unless both dates are timestamps; the rest of the sheet is drawn
    // all the same.
    if (inizio.kind() == db::Value::Kind::Timestamp && fine.kind() == db::Value::Kind::Timestamp) {
        QLabel *p = testoConStile(QStringLiteral("Dal ") + giorno(inizio) + QStringLiteral(" al ") +
                                      giorno(fine),
                                  theme->bodyMedium(), this);
        p->setObjectName(QStringLiteral("malattia_periodo"));
        m_corpo->addWidget(p);
    }
    const QString nota = dati.value(QStringLiteral("note")).toString();
    if (!nota.isEmpty()) {
        QLabel *n = testoConStile(QStringLiteral("Note: ") + nota, theme->bodyMedium(), this);
        n->setObjectName(QStringLiteral("malattia_note"));
        n->setWordWrap(true);
        m_corpo->addWidget(n);
    }
    m_corpo->addWidget(testoConStile(QStringLiteral("Numero di protocollo"),
                                     theme->labelMedium().override({.color = theme->grayTextV2()}),
                                     this));
    const QString salvato = dati.value(QStringLiteral("numeroProtocollo")).toString();
    // The stored number goes in only when the field is empty, so text already there is not
    // overwritten.
    if (m_protocollo->text().isEmpty() && !salvato.isEmpty())
        m_protocollo->setText(salvato);
    m_protocollo->show();
    m_corpo->addWidget(m_protocollo);
    QPointer<SheetDettaglioMalattia> self(this);
    FFButtonWidget *b = bottoneFoglio(
        QStringLiteral("SALVA PROTOCOLLO"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->salva();
        },
        this);
    b->setObjectName(QStringLiteral("salva_protocollo"));
    ui::setMainButton(this, b);
    m_corpo->addWidget(b);
}

QCoro::Task<void> SheetDettaglioMalattia::salva() {
    QPointer<SheetDettaglioMalattia> self(this);
    // A refused number leaves the sheet open with its text, ready to be corrected.
    if (const std::optional<QString> rifiuto = validaProtocolloClient(m_protocollo->text())) {
        ui::showMessage(window(), *rifiuto);
        co_return;
    }
    // The message comes after the sheet has closed, so the window is remembered apart from it, by
    // a pointer that turns null if the window goes first.
    const QPointer<QWidget> finestra = window();
    // Named before the await: g++ 12 destroys temporaries inside co_await twice.
    const QString numero = m_protocollo->text();
    const ResultMap esito = co_await chiamaAggiornaProtocolloAssenza(m_id, numero);
    const QString testo =
        esito.isSuccess() ? QStringLiteral("Numero di protocollo salvato")
                          : QStringLiteral("Salvataggio fallito: ") + motivoFallimento(esito, true);
    // Failure closes the sheet as well as success; the message tells which it was.
    if (self && foglioInCima(self))
        chiudiFoglio(self);
    if (finestra)
        ui::showMessage(finestra, testo);
}

} // namespace orv
