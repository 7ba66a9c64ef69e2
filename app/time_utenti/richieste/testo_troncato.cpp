/*
 * Shortens the text at paint time instead of when it is set, so the ellipsis follows the label's
 * current width and a wider label shows more again.
 */
#include "time_utenti/richieste/testo_troncato.h"

#include "tessel_flow/theme/text_style.h"

#include <QPainter>

namespace orv {

TestoTroncato::TestoTroncato(const QString &testo, QWidget *parent)
    : QLabel(testo, parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TestoTroncato::minimumSizeHint() const {
    // Without this the label would ask for its whole text and a layout could not squeeze it.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height()};
}

void TestoTroncato::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = contentsRect();
    // The elided text takes its colour from WindowText, which testoTroncato sets from the style.
    p.drawText(r, int(alignment()) | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

TestoTroncato *testoTroncato(const QString &testo, const TextStyle &stile, QWidget *parent) {
    auto *l = new TestoTroncato(testo, parent);
    l->setFont(stile.toFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, stile.colorOr(Qt::black));
    l->setPalette(pal);
    return l;
}

} // namespace orv
