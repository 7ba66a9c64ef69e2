/*
 * Removes a document's stored file and asks for confirmation before a deletion. The path comes
 * from percorsoDaEliminare(), which is given the viewer's companies; without a path the file stays
 * where it is. Neither function calls the other, so a caller that wants the question must ask it
 * first.
 */
#include "rspp/documenti/elimina_documenti.h"

#include "components/accesso_menu/accesso_menu.h"
#include "custom_code/actions/action_services.h"
#include "platform/storage/file_storage.h"
#include "platform/ui/dialogs.h"
#include "rspp/documenti/regole_documento.h"

#include <QDebug>

namespace orv {

QCoro::Task<void> _eliminaFileStorage(DocumentiRecord documento) {
    const std::shared_ptr<storage::FileStorage> archivio = fileStorage();
    if (!archivio || !documento.haFile())
        co_return;
    // Turns an address into a path of the archive. The lambda shares ownership of the service, so
    // the lookup stays valid for as long as it is held.
    const PercorsoDiIndirizzo percorsoDi = [archivio](const QUrl &url) {
        return archivio->pathOf(url);
    };
    const std::optional<QString> percorso =
        percorsoDaEliminare(documento, aziendeArchivioCorrente(), percorsoDi);
    if (!percorso) {
        qWarning().noquote() << "Documento" << documento.reference().id()
                             << ": file fuori dalle cartelle dell'archivio, non eliminato";
        co_return;
    }
    const QString daEliminare = *percorso;
    const core::Status esito = co_await archivio->remove(daEliminare);
    if (!esito.ok())
        qWarning().noquote() << "Documento" << documento.reference().id()
                             << ": file non eliminato:" << esito.error().message;
}

QCoro::Task<bool> _conferma(QWidget *context, QString testo) {
    const QString titolo;
    const QString si = QStringLiteral("Elimina");
    const QString no = QStringLiteral("Annulla");
    const bool elimina = co_await ui::showConfirm(context, titolo, testo, si, no);
    co_return elimina;
}

} // namespace orv
