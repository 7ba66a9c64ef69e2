#include "rspp/documenti/installa_dialoghi.h"

#include "rspp/azioni_archivio.h"
#include "rspp/categorie_documenti.h"
#include "rspp/documenti/popup_aggiungi_documento.h"
#include "rspp/documenti/popup_dettaglio_documento.h"
#include "rspp/requisiti_dipendenti.h"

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

} // namespace

void installaDialoghiDocumenti() {
    AzioniArchivio &azioni = azioniArchivio();
    azioni.aggiungiDocumentoA = &aggiungiDocumentoA;
    azioni.dettaglioDocumento = &dettaglioDocumento;
}

} // namespace orv
