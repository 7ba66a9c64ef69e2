// qpdf's reading of a PDF's page tree, in a module of its own: qpdf and the
// crypto libraries behind it load the first time a PDF is measured, not
// with the program (pdf_pages.cpp loads it).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>

#include <cstddef>
#include <memory>

// The number of pages in the page tree; -1 when qpdf refuses the bytes.
extern "C" __attribute__((visibility("default"))) int
orvanto_pdf_page_tree_count(const char *data, std::size_t size) {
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
        pdf.processMemoryFile("memory", data, size);
        return static_cast<int>(pdf.getAllPages().size());
    } catch (...) {
        return -1;
    }
}
