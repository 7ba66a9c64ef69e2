// What the review page does with a row's decisions: saving a correction,
// confirming or discarding, confirming all, opening the file, asking Sibe.
#include "rspp/archivista/revisione_archivista_page.h"

#include "custom_code/actions/action_services.h"
#include "platform/core/cancelled.h"
#include "platform/desktop/link_opener.h"
#include "platform/ui/messages.h"
#include "rspp/apertura_documenti.h"
#include "rspp/archivista/archivista_backend.h"
#include "rspp/archivista/lista_revisione.h"
#include "sibe_chat/chiedi_a_sibe.h"

#include <QPointer>
#include <QUrl>

#include <vector>

namespace orv {

// True while a decision is running, a correction is being saved, or a typed title has not left the
// page. The first two are kept by the coroutines below, which must undo their mark after the wait
// on success and failure alike.
bool RevisioneArchivistaPage::lavoroInCorso() const {
    return !m_inCorso.isEmpty() || m_salvataggi > 0 || (m_lista && m_lista->bozze().nonInviate());
}

QCoro::Task<void> RevisioneArchivistaPage::_modifica(QString id, PropostaSibe proposta) {
    QPointer<RevisioneArchivistaPage> self(this);
    // A counter and not a set of ids, because two corrections of the same proposal may be under
    // way together: after the first ends, the count is 1 and the page still reads as busy.
    ++m_salvataggi;
    QCoro::Task<core::Status> salvataggio = archivista::salvaProposta(id, proposta);
    const core::Status esito = co_await std::move(salvataggio);
    // The page may have been destroyed during the wait, so no member may be touched before this
    // test. The same holds after each wait below.
    if (!self)
        co_return;
    --m_salvataggi;
    if (esito.ok())
        co_return;
    // An error without a message is shown by its code, so the text never ends at the colon unless
    // both are empty.
    const QString testo =
        esito.error().message.isEmpty() ? esito.error().code : esito.error().message;
    ui::showMessage(this, QStringLiteral("Modifica non salvata: ") + testo);
}

QCoro::Task<void> RevisioneArchivistaPage::_chiudi(QString id, bool conferma,
                                                   std::optional<PropostaSibe> scelta) {
    // A second decision on a proposal already being decided is dropped. The id enters the set
    // before the first wait, so a double click cannot send two calls.
    if (m_inCorso.contains(id))
        co_return;
    QPointer<RevisioneArchivistaPage> self(this);
    m_inCorso.insert(id);
    ridisegna();
    QCoro::Task<std::optional<QString>> chiamata =
        archivista::chiudiProposta(conferma, id, std::move(scelta));
    const std::optional<QString> motivo = co_await std::move(chiamata);
    if (!self)
        co_return;
    // Removed whether the server accepted or refused, so that a refused row can be decided again.
    m_inCorso.remove(id);
    ridisegna();
    if (motivo)
        ui::showMessage(this, (conferma ? QStringLiteral("Conferma") : QStringLiteral("Scarto")) +
                                  QStringLiteral(" rifiutato: ") + *motivo);
}

QCoro::Task<void> RevisioneArchivistaPage::_confermaTutte(QList<PropostaDocumento> proposte) {
    if (proposte.isEmpty())
        co_return;
    QPointer<RevisioneArchivistaPage> self(this);
    // Every id is marked before the first call starts, so one redraw shows all the rows busy and
    // `_chiudi` turns away a single decision on any of them.
    for (const PropostaDocumento &p : std::as_const(proposte))
        m_inCorso.insert(p.id);
    ridisegna();
    // All at once: each call starts here and runs while the others wait.
    std::vector<QCoro::Task<std::optional<QString>>> chiamate;
    chiamate.reserve(proposte.size());
    for (const PropostaDocumento &p : std::as_const(proposte)) {
        std::optional<PropostaSibe> scelta = p.proposta;
        chiamate.push_back(archivista::chiudiProposta(true, p.id, std::move(scelta)));
    }
    QStringList motivi;
    // Awaited in list order although they run together, so the whole wait is about that of the
    // slowest call. The loop touches no member of the page and collects each refusal without
    // stopping, so one refused proposal does not hide the outcome of the rest.
    for (QCoro::Task<std::optional<QString>> &chiamata : chiamate) {
        const std::optional<QString> motivo = co_await std::move(chiamata);
        if (motivo)
            motivi << *motivo;
    }
    if (!self)
        co_return;
    for (const PropostaDocumento &p : std::as_const(proposte))
        m_inCorso.remove(p.id);
    ridisegna();
    ui::showMessage(this, esitoConfermaTutte(int(proposte.size()), motivi));
}

QCoro::Task<void> RevisioneArchivistaPage::_apri(PropostaDocumento proposta) {
    QPointer<RevisioneArchivistaPage> self(this);
    if (proposta.percorsoStorage.isEmpty()) {
        ui::showMessage(this, QStringLiteral("File non trovato"));
        co_return;
    }
    QString indirizzo;
    // The exception is carried out of the handler and turned into a message below. A cancellation
    // is thrown on instead, so it shows no error.
    std::exception_ptr errore;
    try {
        const QString azione = QStringLiteral("apri");
        const std::optional<QString> documentoId;
        const std::optional<QString> propostaId = proposta.id;
        QCoro::Task<LinkDocumento> richiesta = apriDocumentoRemoto(azione, documentoId, propostaId);
        const LinkDocumento link = co_await std::move(richiesta);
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
    // Only through the application's link opener, which refuses other schemes.
    const std::shared_ptr<desktop::LinkOpener> opener = linkOpener();
    // Starts as a failure, so a missing opener ends in the same message as a link that could not
    // be opened.
    core::Status aperto = core::Status::failure(QStringLiteral("unavailable"));
    if (opener) {
        const QUrl url(indirizzo);
        QCoro::Task<core::Status> apertura = opener->openLink(url);
        aperto = co_await std::move(apertura);
    }
    if (!aperto.ok() && self)
        ui::showMessage(this, QStringLiteral("Impossibile aprire il file"));
}

QCoro::Task<void> RevisioneArchivistaPage::_chiedi(PropostaDocumento proposta) {
    const ContestoSibe contesto{QStringLiteral("proposta"), proposta.id};
    const QString etichetta = proposta.nomeFile;
    QCoro::Task<void> dialogo = apriChiediASibe(this, contesto, etichetta);
    co_await std::move(dialogo);
}

} // namespace orv
