/*
 * Counts PDF pages in two ways, the second only when the first yields no positive number.
 * pdfPageCount asks pagineDaAlbero, which calls a C function found in a separately loaded module,
 * and falls back to countPageObjects, a text search over the bytes.
 */
#include "platform/files/pdf_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace orv::files {

namespace {

using PageTreeCount = int (*)(const char *data, std::size_t size);

// qpdf's module, loaded at the first PDF (thread-safe: measuring runs on
// worker threads) and kept until the program ends.
PageTreeCount pageTreeCount() {
    // The lookup runs once. A failure is remembered too, as a null pointer, so the warning appears
    // at most once and later calls go straight to the text search.
    static const PageTreeCount entry = [] {
        QStringList folders{QCoreApplication::applicationDirPath()};
#ifdef ORVANTO_PDF_MODULE_DIR
        folders << QStringLiteral(ORVANTO_PDF_MODULE_DIR);
#endif
        QString why;
        for (const QString &folder : folders) {
            QLibrary module(QDir(folder).filePath(QStringLiteral("orvanto_pdf_pages")));
            // Destroying the QLibrary object does not unload the library, so the returned pointer
            // stays valid.
            if (auto found =
                    reinterpret_cast<PageTreeCount>(module.resolve("orvanto_pdf_page_tree_count")))
                return found;
            why = module.errorString();
        }
        qWarning("PDF: page tree reader not loaded, counting page objects instead: %s",
                 qPrintable(why));
        return PageTreeCount(nullptr);
    }();
    return entry;
}

// The page count qpdf reads from the page tree; none when it refuses the bytes.
std::optional<int> pagineDaAlbero(const QByteArray &bytes) {
    const PageTreeCount count = pageTreeCount();
    if (!count)
        return std::nullopt;
    const int pages = count(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (pages < 0)
        return std::nullopt;
    return pages;
}

} // namespace

int countPageObjects(const QByteArray &bytes) {
    // "/Type /Page" and "/Type/Page" match; "/Type /Pages" and "/Type /PageLabel" do not.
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
    // Zero pages from the tree is treated like a refusal.
    if (albero && *albero > 0)
        return albero;
    const int oggetti = countPageObjects(bytes);
    if (oggetti > 0)
        return oggetti;
    return std::nullopt;
}

} // namespace orv::files
