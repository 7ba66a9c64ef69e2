#include "platform/files/pdf_pages.h"

#include <QRegularExpression>
#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>

namespace orv::files {

namespace {

// The page count qpdf reads from the page tree; none when it refuses the bytes.
std::optional<int> pagineDaAlbero(const QByteArray &bytes) {
    try {
        QPDF pdf;
        // A private logger that drops everything: damaged files are expected
        // here and must not fill the console.
        std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
        logger->setInfo(logger->discard());
        logger->setWarn(logger->discard());
        logger->setError(logger->discard());
        pdf.setLogger(logger);
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("memory", bytes.constData(), static_cast<size_t>(bytes.size()));
        return static_cast<int>(pdf.getAllPages().size());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

int countPageObjects(const QByteArray &bytes) {
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    const QString testo = QString::fromLatin1(bytes);
    int conteggio = 0;
    for (auto it = pagina.globalMatch(testo); it.hasNext(); it.next())
        ++conteggio;
    return conteggio;
}

std::optional<int> pdfPageCount(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return std::nullopt;
    const std::optional<int> albero = pagineDaAlbero(bytes);
    if (albero && *albero > 0)
        return albero;
    const int oggetti = countPageObjects(bytes);
    if (oggetti > 0)
        return oggetti;
    return std::nullopt;
}

} // namespace orv::files
