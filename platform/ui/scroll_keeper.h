#pragma once

#include <QList>
#include <QPoint>

class QWidget;

namespace orv::ui {

// The scroll values of the scrolled views within `root` (itself included),
// in the order a tree built the same way gives them again.
QList<QPoint> scrollPositions(const QWidget *root);

// Gives `positions` back to the scrolled views within `root`, pairwise in the
// same order: each view is set to its value, clamped to its end, now and as
// its range grows while it is laid out, until it holds the value or the user
// scrolls it. Content built again in place of the old so keeps its place.
void restoreScrollPositions(QWidget *root, const QList<QPoint> &positions);

} // namespace orv::ui
