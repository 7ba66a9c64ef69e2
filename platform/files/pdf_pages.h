#pragma once

#include <QByteArray>

#include <optional>

namespace orv::files {

// The number of pages of a PDF held in memory, read through its page tree;
// when the document cannot be opened, the page objects written in the clear
// are counted instead. None when neither gives a page. Never throws and
// writes nothing to the console (but one line if qpdf's module cannot be
// loaded: then only the page objects are counted).
std::optional<int> pdfPageCount(const QByteArray &bytes);

// The page objects written in the clear ("/Type /Page", not "/Pages"), over
// the bytes as Latin-1 text. Misses pages kept in compressed object streams.
int countPageObjects(const QByteArray &bytes);

} // namespace orv::files
