/*
 * Carries a document's bytes in and out of the program: download, save, share and pick. Each of
 * these steps asks for its desktop service at the call and copes with its absence: reading and
 * saving throw ErroreDocumento, sharing falls back to the link, picking gives an empty list.
 * testoErrore() turns what was thrown into text for the user, and rifiutoFileDocumento() judges a
 * picked file before it is stored.
 */
#include "rspp/documenti/file_documento.h"

#include "custom_code/actions/action_services.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/http_fetcher.h"
#include "platform/desktop/share_service.h"
#include "platform/storage/file_storage.h"
#include "rspp/documenti/regole_documento.h"

#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace orv {

// The pointer must hold an exception, since rethrowing a null one is undefined. ErroreDocumento is
// caught before its base class because motivo() falls back to the code when the text is empty,
// which what() does not.
QString testoErrore(const std::exception_ptr &errore) {
    try {
        std::rethrow_exception(errore);
    } catch (const ErroreDocumento &e) {
        return e.motivo();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("errore sconosciuto");
    }
}

QCoro::Task<QByteArray> leggiByteDaUrl(QString url) {
    const std::shared_ptr<desktop::HttpFetcher> fetcher = httpFetcher();
    if (!fetcher)
        throw ErroreDocumento(QStringLiteral("unavailable"),
                              QStringLiteral("Download non disponibile"));
    const QUrl indirizzo(url);
    const core::Result<QByteArray> r = co_await fetcher->get(indirizzo);
    if (r.ok())
        co_return r.value();
    if (r.error().code == QLatin1String("http-error")) {
        // Takes the first three digits in a row as the status: a message ending in 404 gives
        // "(HTTP 404)". A message without them goes between the brackets whole.
        static const QRegularExpression stato(QStringLiteral("(\\d{3})"));
        const QRegularExpressionMatch m = stato.match(r.error().message);
        const QString codice = m.hasMatch() ? m.captured(1) : r.error().message;
        throw ErroreDocumento(QStringLiteral("http-error"),
                              QStringLiteral("Lettura del file fallita (HTTP ") + codice +
                                  QStringLiteral(")"));
    }
    throw ErroreDocumento(r.error().code, r.error().message);
}

NomeEstensione nomeEdEstensione(const QString &fileName) {
    const qsizetype punto = fileName.lastIndexOf(QLatin1Char('.'));
    // Covers a missing dot (-1), a leading one (0) and a final one. "Verbale.PDF" gives "Verbale"
    // and "pdf", "a.tar.gz" gives "a.tar" and "gz", while ".env" and "nota." stay whole.
    if (punto <= 0 || punto == fileName.size() - 1)
        return {fileName, {}};
    return {fileName.left(punto), fileName.mid(punto + 1).toLower()};
}

QString tipoSalvataggio(const QString &fileName) {
    const QString estensione = nomeEdEstensione(fileName).estensione;
    if (estensione == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (estensione == QLatin1String("jpg") || estensione == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (estensione == QLatin1String("png"))
        return QStringLiteral("image/png");
    // Matches by name alone, so no file of that name has to exist; an unknown extension gives Qt's
    // default type, application/octet-stream.
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

QCoro::Task<void> salvaFileDocumento(QString fileName, QByteArray byte) {
    const std::shared_ptr<desktop::FileSaver> saver = fileSaver();
    if (!saver)
        throw ErroreDocumento(QStringLiteral("unavailable"),
                              QStringLiteral("Salvataggio non disponibile"));
    const NomeEstensione parti = nomeEdEstensione(fileName);
    desktop::SaveOptions opzioni;
    // Joining the parts again puts the extension in lower case: "Foto.JPG" is suggested as
    // "Foto.jpg".
    opzioni.suggestedName =
        parti.estensione.isEmpty() ? parti.nome : parti.nome + QLatin1Char('.') + parti.estensione;
    opzioni.bytes = std::move(byte);
    opzioni.mimeType = tipoSalvataggio(fileName);
    const core::Result<QString> r = co_await saver->saveFile(std::move(opzioni));
    if (!r.ok())
        throw ErroreDocumento(r.error().code, r.error().message);
}

QCoro::Task<EsitoCondivisione> condividiDocumento(QByteArray byte, QString fileName, QString titolo,
                                                  QString url, std::optional<QRect> origine) {
    const std::shared_ptr<desktop::ShareService> share = shareService();
    // Starting from Unavailable sends a missing service down the same path as a failed share, to
    // the copied link.
    desktop::ShareOutcome esito = desktop::ShareOutcome::Unavailable;
    if (share) {
        desktop::ShareRequest richiesta{std::move(byte), fileName, titolo, titolo,
                                        origine.value_or(QRect())};
        try {
            esito = co_await share->shareFile(std::move(richiesta));
        } catch (const std::exception &e) {
            qWarning().noquote() << "Condivisione fallita:" << e.what();
            esito = desktop::ShareOutcome::Unavailable;
        }
    }
    if (esito == desktop::ShareOutcome::Shared)
        co_return EsitoCondivisione::condiviso;
    if (esito == desktop::ShareOutcome::Dismissed)
        co_return EsitoCondivisione::annullato;
    if (const std::shared_ptr<desktop::Clipboard> appunti = clipboard())
        appunti->setText(url);
    co_return EsitoCondivisione::linkCopiato;
}

QCoro::Task<core::Result<QList<desktop::PickedFile>>> scegliFileDocumento(QWidget *parent) {
    const std::shared_ptr<desktop::FilePicker> picker = filePicker();
    if (!picker)
        co_return QList<desktop::PickedFile>{};
    desktop::PickOptions opzioni;
    opzioni.extensions = estensioniAmmesse();
    opzioni.maxBytes = kMassimoCaricamento;
    opzioni.parent = parent;
    co_return co_await picker->pickFiles(std::move(opzioni));
}

// A file of exactly kMassimoCaricamento bytes passes. The size comes first, so a file that is too
// large and was not read gets the size text and not the advice to retry.
std::optional<QString> rifiutoFileDocumento(const desktop::PickedFile &file) {
    if (file.size > kMassimoCaricamento)
        return testoFileTroppoGrande();
    // An empty file is a file like any other; only content that was not read
    // (fewer bytes than the file holds) is refused.
    if (file.bytes.size() != file.size)
        return QStringLiteral("File non leggibile, riprova");
    return std::nullopt;
}

} // namespace orv
