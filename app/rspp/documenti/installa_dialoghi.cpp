/*
 * Fills the hooks of the archive page with the dialogs that add, show and delete documents. The
 * hooks live in shared objects, so the installation must run before a page is drawn: a row drawn
 * earlier finds no detail hook and gets no action. Each dialog function builds its popup, hands it
 * to mostraPopupRspp() and completes when that does. The plus button leads to a menu that chooses
 * between adding and deleting company documents.
 */
#include "rspp/documenti/installa_dialoghi.h"

#include "rspp/azioni_archivio.h"
#include "rspp/categorie_documenti.h"
#include "rspp/dati_archivio.h"
#include "rspp/documenti/popup_aggiungi_documento.h"
#include "rspp/documenti/popup_dettaglio_documento.h"
#include "rspp/documenti/popup_elimina_documento.h"
#include "rspp/interfaccia_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/requisiti_dipendenti.h"
#include "sibe_chat/chiedi_a_sibe.h"
#include "tessel_flow/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>

#include <QPointer>

namespace orv {

namespace {

QCoro::Task<void> aggiungiDocumentoA(QWidget *context, UsersRecord persona) {
    auto *popup =
        new PopupAggiungiDocumento({persona.azienda()}, persona.reference().id(),
                                   NomeDipendenteRspp(persona).nomeRspp(), &categoriePersonali);
    QCoro::Task<QVariant> attesa = mostraPopupRspp(context, popup);
    co_await attesa;
}

QCoro::Task<void> dettaglioDocumento(QWidget *context, DocumentiRecord documento,
                                     std::optional<QString> nomePersona) {
    auto *popup = new PopupDettaglioDocumento(std::move(documento), std::move(nomePersona));
    QCoro::Task<QVariant> attesa = mostraPopupRspp(context, popup);
    co_await attesa;
}

QCoro::Task<void> apriMenuDocumenti(QPointer<QWidget> context, QStringList aziende,
                                    QList<DocumentiRecord> documenti) {
    if (!context)
        co_return;
    // The menu receives factories, not finished popups. Unlike the popup for a person, the adding
    // one gets an empty uid, no name and the company categories. The deleting one works on the
    // list copied at the tap, so later changes do not reach it.
    auto *menu = new MenuDocPopup(
        [aziende] {
            return new PopupAggiungiDocumento(aziende, QString(), std::nullopt,
                                              &categorieAziendali);
        },
        [documenti] { return new PopupEliminaDocumento(documenti); });
    QCoro::Task<QVariant> attesa = mostraPopupRspp(context, menu);
    co_await attesa;
}

// The round plus button of the company documents.
QWidget *piuDocumenti(QWidget *parent, const DatiPaginaArchivio &dati) {
    auto *piu = new RiquadroPopup(Qt::black, Qt::black, 1, RiquadroPopup::kPillola, parent);
    piu->setObjectName(QStringLiteral("piu_documenti"));
    piu->setFixedSize(32, 32);
    piu->setCursor(Qt::PointingHandCursor);
    auto *h = new QHBoxLayout(piu);
    h->setContentsMargins(6, 6, 6, 6);
    auto *icona = new QLabel(piu);
    icona->setPixmap(iconPixmap(QStringLiteral("add"), 20, Qt::white));
    h->addWidget(icona);
    // Copied because dati is a reference the button may outlive. The companies are thus fixed when
    // the button is built, unlike the documents.
    const QStringList aziende = dati.aziendeAmbito;
    QPointer<QWidget> self(piu);
    piu->setAzione([self, aziende] {
        // Read at the tap: the button lives across changes of the documents.
        if (!self)
            return;
        // A button outside an archive page does nothing. The task is not awaited, since the
        // handler is a plain function; the menu runs on by itself.
        if (PaginaArchivio *pagina = PaginaArchivio::di(self))
            apriMenuDocumenti(self, aziende, pagina->datiArchivio()->dati().documentiAziendali);
    });
    return piu;
}

} // namespace

void installaDialoghiDocumenti() {
    AzioniArchivio &azioni = azioniArchivio();
    azioni.aggiungiDocumentoA = &aggiungiDocumentoA;
    azioni.dettaglioDocumento = &dettaglioDocumento;
    azioni.piuDocumenti = &piuDocumenti;
    // Captures nothing, so the coroutine reads its own parameters and does not depend on the
    // lambda object after it suspends.
    chiediASibeDocumento() = [](QWidget *context, QString tipo, QString id,
                                QString etichetta) -> QCoro::Task<void> {
        const ContestoSibe contesto{tipo, id};
        co_await apriChiediASibe(context, contesto, etichetta);
    };
}

} // namespace orv
