#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

namespace orv::ui {

struct TextSpan {
    QString text;
    bool match = false;
};

// The text split into plain and matching parts: every occurrence of `term`,
// regardless of letter case and anywhere inside words. An empty term matches
// nothing.
QList<TextSpan> highlightSpans(const QString &text, const QString &term);

struct SpanStyle {
    QFont font;
    QColor color = QColor(0, 0, 0);
    QColor background = QColor(0, 0, 0, 0);
};

// Rich text (for a QLabel) of the text with its matches in the highlight
// style; the text itself is escaped.
QString highlightHtml(const QString &text, const QString &term, const SpanStyle &base,
                      const SpanStyle &highlight);

} // namespace orv::ui
