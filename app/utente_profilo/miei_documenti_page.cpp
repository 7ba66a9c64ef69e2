/*
 * Shows the signed-in user's documents as a live list of cards and opens the file of a tapped one.
 * The constructor puts a waiting view under the page bar and subscribes to the query; each answer
 * goes to mostra(), which builds a new list or, with no documents, calls messaggio(). Both replace
 * m_vista, the single view inside m_corpo. A tap runs apri(), which takes the address from the
 * document or asks the server for it, then hands it to the link opener.
 */
#include "utente_profilo/miei_documenti_page.h"

#include "auth/base_auth_user_provider.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/action_services.h"
#include "platform/core/cancelled.h"
#include "platform/core/clock.h"
#include "platform/desktop/link_opener.h"
#include "platform/ui/messages.h"
#include "rspp/apertura_documenti.h"
#include "rspp/documenti_archivio.h"
#include "rspp/scadenze_documenti.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

// The result can be empty; mostra() then leaves the date out of the subtitle.
std::optional<QDateTime> dataDocumento(const DocumentiRecord &doc) {
    if (auto d = dataSe(doc.hasDataEmissione(), doc.dataEmissione()))
        return d;
    return dataSe(doc.hasDataCaricamento(), doc.dataCaricamento());
}

// Green, pale yellow and pale red stand for the three states named below. No expiry gives white,
// and so does a state that matches none of them.
QColor coloreScadenza(const std::optional<QDateTime> &scadenza, const QDate &oggi) {
    if (!scadenza)
        return QColor(0xFF, 0xFF, 0xFF);
    const QString stato = statoDaScadenza(scadenza, oggi);
    if (stato == kStatoOk)
        return QColor(0xA8, 0xD8, 0xA8);
    if (stato == kStatoInScadenza)
        return QColor(0xFD, 0xEF, 0xC2);
    if (stato == kStatoCritico)
        return QColor(0xF5, 0xA8, 0xA8);
    return QColor(0xFF, 0xFF, 0xFF);
}

MieiDocumentiPage::MieiDocumentiPage(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->primaryBackground());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(barraPagina(QStringLiteral("I miei documenti"), this,
                               QStringLiteral("documenti_indietro")));
    m_corpo = new QWidget(this);
    auto *corpoL = new QVBoxLayout(m_corpo);
    corpoL->setContentsMargins(12, 12, 12, 12);
    // The waiting view goes into m_vista like the later ones, so the first answer or error removes
    // it the same way.
    m_vista = statoQuery(StatoConnessione::inAttesa, false, m_corpo);
    corpoL->addWidget(m_vista);
    col->addWidget(m_corpo, 1);

    const QString uid = currentUserUid();
    // With nobody signed in there is no id to filter by: the page shows the message for an empty
    // list and never subscribes.
    if (uid.isEmpty()) {
        mostra({});
        return;
    }
    QueryOptions opzioni;
    // The builder holds its own copy of uid, since the local one ends with the constructor.
    opzioni.queryBuilder = [uid](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("userId")), db::Op::Equal, uid);
    };
    // The callbacks hold a QPointer, so an answer that comes after the page is gone finds self
    // null and is dropped.
    QPointer<MieiDocumentiPage> self(this);
    m_stream = queryDocumentiRecord(opzioni).subscribe(
        [self](const QList<DocumentiRecord> &documenti) {
            if (self)
                self->mostra(documenti);
        },
        [self](const core::StreamError &) {
            // After a first answer the list keeps what it shows.
            if (self && !self->m_arrivato)
                self->messaggio(QStringLiteral("error_outline"),
                                QStringLiteral("Non è stato possibile caricare i documenti."));
        });
}

// Swaps the current view for an icon with a centred text. mostra() uses it for an empty list, the
// subscription for an error before the first answer; an answer that follows such an error replaces
// the message in turn.
void MieiDocumentiPage::messaggio(const QString &icona, const QString &testo) {
    const auto tema = TesselFlowTheme::of(this);
    auto *vista = new QWidget(m_corpo);
    vista->setObjectName(QStringLiteral("documenti_messaggio"));
    auto *col = new QVBoxLayout(vista);
    col->addStretch();
    col->addWidget(iconaWidget(FFIcon{icona, 56, tema->secondaryText()}, vista), 0,
                   Qt::AlignHCenter);
    QLabel *l =
        testoConStile(testo, tema->bodyMedium().override({.color = tema->secondaryText()}), vista);
    l->setObjectName(QStringLiteral("documenti_messaggio_testo"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    col->addWidget(l);
    col->addStretch();
    // Deleting a widget also takes it out of its layout, so m_corpo never lays out two views at
    // once.
    delete m_vista;
    m_vista = vista;
    m_corpo->layout()->addWidget(vista);
}

void MieiDocumentiPage::mostra(const QList<DocumentiRecord> &documenti) {
    // Set for an empty answer too: from here on a stream error no longer replaces what the page
    // shows.
    m_arrivato = true;
    if (documenti.isEmpty()) {
        messaggio(QStringLiteral("folder_open"),
                  QStringLiteral("Non ci sono ancora documenti che ti riguardano"));
        return;
    }
    QList<DocumentiRecord> ordinati = documenti;
    // The stable sort leaves documents that compare as equal in the order of the answer, so their
    // cards do not swap places without cause.
    std::stable_sort(ordinati.begin(), ordinati.end(),
                     [](const DocumentiRecord &a, const DocumentiRecord &b) {
                         return confrontaPerData(dataDocumento(a), dataDocumento(b)) < 0;
                     });
    const auto tema = TesselFlowTheme::of(this);
    // Read once, so that all the cards of one list are coloured against the same day.
    const QDate oggi = core::romeDate(core::clock().now());
    auto *scorri = new QScrollArea(m_corpo);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    auto *lista = new QWidget(scorri);
    auto *col = new QVBoxLayout(lista);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    for (const DocumentiRecord &doc : ordinati) {
        // A card without file does not react to taps.
        AsyncAction azione;
        // The action keeps its own copy of the document, because ordinati ends with this method
        // while the card lives on.
        if (doc.haFile())
            azione = [this, doc]() -> QCoro::Task<void> { co_await apri(doc); };
        auto *card = new AreaCliccabile(std::move(azione), lista);
        card->setObjectName(QStringLiteral("documento_") + doc.reference().id());
        const auto scadenza = dataSe(doc.hasDataScadenza(), doc.dataScadenza());
        auto *fondo = new RiquadroNav(card);
        // The expiry decides the colour of the whole card, and further down it also decides what
        // stands at the right end.
        fondo->riempimento = coloreScadenza(scadenza, oggi);
        fondo->bordo = tema->grayBorderV2();
        fondo->spessoreBordo = 1;
        fondo->raggi = CornerRadii::all(12);
        // The background covers the whole card and would take the mouse events meant for it; with
        // this attribute they pass through it and its children to the clickable area.
        fondo->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Makes the colour readable as text: the green of a valid document gives "#A8D8A8".
        fondo->setAccessibleName(fondo->riempimento.name().toUpper());
        fondo->setObjectName(QStringLiteral("documento_fondo"));
        auto *cardL = new QVBoxLayout(card);
        cardL->setContentsMargins(0, 0, 0, 0);
        cardL->addWidget(fondo);
        auto *riga = new QHBoxLayout(fondo);
        riga->setContentsMargins(14, 10, 14, 10);
        riga->setSpacing(12);
        riga->addWidget(
            iconaWidget(FFIcon{QStringLiteral("description"), 26, tema->grayTextV2()}, fondo));
        auto *testi = new QVBoxLayout();
        testi->setSpacing(2);
        // A document without a title goes by its file name.
        QLabel *titolo = testoConStile(doc.titolo().isEmpty() ? doc.fileName() : doc.titolo(),
                                       tema->bodyLarge().override({.fontWeight = 600}), fondo);
        titolo->setObjectName(QStringLiteral("documento_titolo"));
        titolo->setWordWrap(true);
        testi->addWidget(titolo);
        QString sotto = etichettaTipo(doc.sottocategoria(), doc.categoria());
        // The date follows the type label after a middle dot; an undated document shows the label
        // alone.
        if (const auto data = dataDocumento(doc))
            sotto += QStringLiteral(" \u00B7 ") + testoGiorno(giornoArchivio(*data));
        QLabel *sottotitolo = testoConStile(
            sotto, tema->bodySmall().override({.color = tema->secondaryText()}), fondo);
        sottotitolo->setObjectName(QStringLiteral("documento_sottotitolo"));
        testi->addWidget(sottotitolo);
        riga->addLayout(testi, 1);
        // One or the other: the expiry date where there is one, else the opening icon.
        if (scadenza) {
            QLabel *scad =
                testoConStile(QStringLiteral("scad. ") + testoGiorno(giornoArchivio(*scadenza)),
                              tema->bodySmall(), fondo);
            scad->setObjectName(QStringLiteral("documento_scadenza"));
            riga->addWidget(scad);
        } else {
            riga->addWidget(
                iconaWidget(FFIcon{QStringLiteral("open_in_new"), 18, tema->grayTextV2()}, fondo));
        }
        col->addWidget(card);
    }
    col->addStretch();
    // The layout is filled before setWidget(), as QScrollArea needs in order to show and size the
    // content.
    scorri->setWidget(lista);
    // The list is rebuilt whole at each answer, so the scroll position starts again from the top.
    delete m_vista;
    m_vista = scorri;
    m_corpo->layout()->addWidget(scorri);
}

// The document comes by value and lives in the coroutine's frame: a new answer may delete the
// card, with its copy, while the link is awaited.
QCoro::Task<void> MieiDocumentiPage::apri(DocumentiRecord doc) {
    QPointer<MieiDocumentiPage> self(this);
    QString indirizzo;
    // The address stored in the document, not one the server just gave.
    const bool locale = doc.categoria() == QLatin1String("assenza") || !doc.assenzaId().isEmpty();
    // A document of category "assenza", or one with an absence id, needs no request to the server;
    // for the others the server is asked by document id.
    if (locale) {
        indirizzo = doc.fileUrl();
    } else {
        std::exception_ptr errore;
        try {
            const LinkDocumento link =
                co_await apriDocumentoRemoto(QStringLiteral("apri"), doc.reference().id());
            // Must stand before the catch-all, which would otherwise report a cancellation to the
            // user as a failed opening.
            indirizzo = link.url;
        } catch (const core::Cancelled &) {
            throw;
        } catch (...) {
            errore = std::current_exception();
        }
        if (errore) {
            if (self)
                ui::showMessage(this, messaggioApertura(errore));
            co_return;
        }
    }
    // No address means nothing to open, and the tap ends without a message.
    if (indirizzo.isEmpty())
        co_return;
    // Only the stored address has to pass indirizzoDellArchivio(); one that fails is logged and
    // never reaches the opener.
    if (locale && !indirizzoDellArchivio(QUrl(indirizzo))) {
        qWarning("Documento non aperto: indirizzo non dell'archivio: %s",
                 qUtf8Printable(indirizzo));
        if (self)
            ui::showMessage(this, QStringLiteral("Impossibile aprire il file"));
        co_return;
    }
    // This shared_ptr keeps the opener alive through the wait, whatever happens to the one
    // registered.
    const std::shared_ptr<desktop::LinkOpener> opener = linkOpener();
    // Starts as a failure, so a missing opener ends in the same message as an opening that did not
    // work.
    core::Status aperto = core::Status::failure(QStringLiteral("unavailable"));
    if (opener)
        aperto = co_await opener->openLink(QUrl(indirizzo));
    if (!aperto.ok() && self)
        ui::showMessage(this, QStringLiteral("Impossibile aprire il file"));
}

} // namespace orv
