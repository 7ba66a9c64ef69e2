/*
 * Places visible items left to right at their size hints and wraps them at the available width.
 * Measuring and placing share disponi, so the reported height matches the rows.
 */
#include "components/navigazione/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace orv {

FlowLayout::FlowLayout(QWidget *parent, int spazio, int spazioRighe)
    : QLayout(parent)
    , m_spazio(spazio)
    , m_spazioRighe(spazioRighe < 0 ? spazio : spazioRighe) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // takeAt passes ownership to the caller, so each item is deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QLayoutItem *FlowLayout::takeAt(int i) {
    return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr;
}

void FlowLayout::setGeometry(const QRect &r) {
    QLayout::setGeometry(r);
    disponi(r, true);
}

QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem *item : m_items)
        s = s.expandedTo(item->minimumSize());
    return s;
}

int FlowLayout::disponi(const QRect &r, bool applica) const {
    int x = r.x();
    int y = r.y();
    int altezzaRiga = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize s = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1. The height check keeps an item wider
        // than the row from wrapping below an empty row.
        if (x + s.width() > r.right() + 1 && altezzaRiga > 0) {
            x = r.x();
            y += altezzaRiga + m_spazioRighe;
            altezzaRiga = 0;
        }
        if (applica)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + m_spazio;
        altezzaRiga = std::max(altezzaRiga, s.height());
    }
    return y + altezzaRiga - r.y();
}

} // namespace orv
