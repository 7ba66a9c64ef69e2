#pragma once

#include <QString>

#include <ostream>

class QWidget;

// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orv::test {

// Folder in the build tree where tests leave files for review (rendered PNGs).
QString outputDir();

// Runs what is queued, deferred deletions included, so a widget test sees the
// settled screen.
void settle();

// Saves a picture of the widget as `nome`.png in outputDir(), for review.
void salvaPng(QWidget *w, const QString &nome);

} // namespace orv::test
