/*
 * Turns an address string into a URL, checks it and hands it to the link opener. A refused
 * address, a lacking opener or a caught error is logged and then shown to the user, while a failed
 * status from the opener is only shown. The message goes to the window that held the caller's
 * widget, if it still exists by then.
 */
#include "components/navigazione/apri_link.h"

#include "custom_code/actions/action_services.h"
#include "platform/core/cancelled.h"
#include "platform/desktop/link_opener.h"
#include "platform/ui/messages.h"

#include <QPointer>
#include <QUrl>

#include <exception>

namespace orv {

namespace {

const QString kMessaggio = QStringLiteral("Non riesco ad aprire il link");

void mostra(const QPointer<QWidget> &finestra) {
    if (finestra)
        ui::showMessage(finestra, kMessaggio);
}

void errore(const QPointer<QWidget> &finestra, const QString &indirizzo, const QString &motivo) {
    qWarning().noquote() << QStringLiteral("apriLink: non riesco ad aprire «") + indirizzo +
                                QStringLiteral("» — ") + motivo;
    mostra(finestra);
}

} // namespace

QCoro::Task<void> apriLink(QWidget *context, QString indirizzo) {
    // The message area of the window, taken before anything opens.
    const QPointer<QWidget> finestra = context ? context->window() : nullptr;
    try {
        const QUrl url(indirizzo, QUrl::StrictMode);
        // A text such as "pagina/uno" parses as a valid relative URL, so the scheme is tested on
        // its own.
        if (!url.isValid() || url.scheme().isEmpty()) {
            errore(finestra, indirizzo,
                   url.isValid() ? QStringLiteral("indirizzo senza schema") : url.errorString());
            co_return;
        }
        const std::shared_ptr<desktop::LinkOpener> opener = linkOpener();
        if (!opener) {
            errore(finestra, indirizzo, QStringLiteral("nessun servizio per aprire i link"));
            co_return;
        }
        const core::Status esito = co_await opener->openLink(url);
        if (!esito.ok())
            mostra(finestra);
    } catch (const std::exception &e) {
        errore(finestra, indirizzo, QString::fromUtf8(e.what()));
    } catch (const core::Cancelled &) {
        // Passed on, as the catch-all below would turn a cancellation into an error message.
        throw;
    } catch (...) {
        errore(finestra, indirizzo, QStringLiteral("errore sconosciuto"));
    }
}

} // namespace orv
