/*
 * Gives a popup a column whose content can be swapped while it is open, and a scroll area that is
 * as tall as its content up to a limit.
 */
#include "rspp/popup_mattoni/posto_popup.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace orv {

namespace {
constexpr int kLarghezzaInterna = 284;
} // namespace

QWidget *nuovoPosto() {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("posto_popup"));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    return w;
}

void sostituisci(QWidget *posto, const QList<QWidget *> &nuovi) {
    for (QWidget *vecchio : posto->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Deletion waits, since the call may come from a click handler of one of these very
        // widgets. Until then the old widget is still in the layout, and hiding it keeps it from
        // taking room.
        vecchio->hide();
        vecchio->deleteLater();
    }
    for (QWidget *w : nuovi) {
        w->setParent(posto);
        posto->layout()->addWidget(w);
        w->show();
    }
}

QScrollArea *scorrimentoPopup(QWidget *contenuto, int massimo) {
    auto *s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                    "{ background: transparent; }"));
    s->setWidget(contenuto);
    contenuto->adjustSize();
    // Wrapped lines are as tall as they will be in a 320 frame less its padding.
    int altezza = contenuto->sizeHint().height();
    if (contenuto->hasHeightForWidth())
        altezza = std::max(altezza, contenuto->heightForWidth(kLarghezzaInterna));
    // With a limit of 300, content of 180 gives a minimum of 180; content of 500 gives 300 and the
    // rest scrolls.
    s->setMinimumHeight(std::min(massimo, altezza));
    return s;
}

} // namespace orv
