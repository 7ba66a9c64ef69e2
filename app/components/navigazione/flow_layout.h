/*
 * Declares a wrapping layout that owns its items and derives its height from the width it is
 * given.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace orv {

// Lays its items out in rows at their natural size, wrapping at the width.
class FlowLayout : public QLayout {
public:
    // A negative spazioRighe means the same gap between rows as between items.
    FlowLayout(QWidget *parent, int spazio, int spazioRighe = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null past the end, which is how Qt's walk over a layout stops.
    QLayoutItem *itemAt(int i) const override { return m_items.value(i); }
    QLayoutItem *takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return disponi(QRect(0, 0, w, 0), false); }
    void setGeometry(const QRect &r) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int disponi(const QRect &r, bool applica) const;

    QList<QLayoutItem *> m_items;
    int m_spazio;
    int m_spazioRighe;
};

} // namespace orv
