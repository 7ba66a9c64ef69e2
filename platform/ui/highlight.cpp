/*
 * Splits a text around the matches of a term, then wraps the pieces in inline-styled spans: the
 * base style encloses everything and each match nests its own span inside.
 */
#include "platform/ui/highlight.h"

namespace orv::ui {

QList<TextSpan> highlightSpans(const QString &text, const QString &term) {
    QList<TextSpan> spans;
    // An empty term would be found at every position with length zero, so the loop below would
    // never advance.
    if (term.isEmpty()) {
        if (!text.isEmpty())
            spans.append({text, false});
        return spans;
    }
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(term, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        if (at > from)
            spans.append({text.mid(from, at - from), false});
        // Taken from the text, so its own letter case stays; "Banana" with "an" gives B, an, an,
        // a.
        spans.append({text.mid(at, term.size()), true});
        from = at + term.size();
    }
    if (from < text.size())
        spans.append({text.mid(from), false});
    return spans;
}

namespace {

QString cssOf(const SpanStyle &s) {
    // A font sized in points reports no pixel size, so 12 pt becomes 16 px.
    QString css =
        QStringLiteral("font-family:'%1';font-size:%2px;font-weight:%3;color:%4;")
            .arg(s.font.family())
            .arg(s.font.pixelSize() > 0 ? s.font.pixelSize() : qRound(s.font.pointSizeF() * 4 / 3))
            .arg(int(s.font.weight()))
            .arg(s.color.name(QColor::HexRgb));
    if (s.font.italic())
        css += QStringLiteral("font-style:italic;");
    // HexRgb drops alpha: the transparent default would come out solid black.
    if (s.background.alpha() > 0)
        css += QStringLiteral("background-color:%1;").arg(s.background.name(QColor::HexRgb));
    return css;
}

} // namespace

QString highlightHtml(const QString &text, const QString &term, const SpanStyle &base,
                      const SpanStyle &highlight) {
    QString html = QStringLiteral("<span style=\"%1\">").arg(cssOf(base));
    for (const TextSpan &span : highlightSpans(text, term)) {
        // Escaped after splitting, so a term like "amp" cannot match inside an entity.
        const QString escaped = span.text.toHtmlEscaped();
        if (span.match)
            html += QStringLiteral("<span style=\"%1\">%2</span>").arg(cssOf(highlight), escaped);
        else
            html += escaped;
    }
    html += QStringLiteral("</span>");
    return html;
}

} // namespace orv::ui
