#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

namespace orv::files::test {

// A PDF of `pages` pages with a line of text on each, as Qt writes it (page
// objects in the clear).
inline QByteArray qtPdf(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(200, 200, QStringLiteral("Pagina %1").arg(i + 1));
        }
    }
    return buffer.data();
}

// The same document rewritten by qpdf with its objects packed into compressed
// object streams, as most office suites and scanners write them.
inline QByteArray withObjectStreams(const QByteArray &pdf) {
    QPDF input;
    input.setSuppressWarnings(true);
    input.processMemoryFile("input", pdf.constData(), static_cast<size_t>(pdf.size()));
    QPDFWriter writer(input);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()),
                      static_cast<qsizetype>(out->getSize()));
}

// The bytes with the cross-reference table and the trailer garbled, so that
// no reader can find the document's root.
inline QByteArray damaged(QByteArray pdf) {
    pdf.replace("startxref", "xxxxxxxxx");
    pdf.replace("trailer", "xxxxxxx");
    pdf.replace("/Root", "/Xoot");
    pdf.replace("/Catalog", "/Xatalog");
    return pdf;
}

// Whether qpdf opens the bytes at all.
inline bool qpdfOpens(const QByteArray &pdf) {
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("probe", pdf.constData(), static_cast<size_t>(pdf.size()));
        return !q.getAllPages().empty();
    } catch (...) {
        return false;
    }
}

} // namespace orv::files::test
