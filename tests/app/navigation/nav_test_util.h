#pragma once

#include "tessel_flow/theme/theme_fonts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orv::test {

// A shown top-level window with the theme's fonts loaded.
struct Finestra {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    explicit Finestra(QSize size = {1200, 800}) {
        loadThemeFonts();
        window->resize(size);
        window->show();
        settle();
    }
    QWidget *get() const { return window.get(); }
};

// A mouse event at a screen position; the widget may have moved meanwhile.
inline void inviaMouse(QWidget *w, QEvent::Type type, QPointF globale, Qt::MouseButtons buttons) {
    QMouseEvent e(type, w->mapFromGlobal(globale), globale, Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A left-button drag on `w` from its centre by `delta`, in `steps` moves.
inline void trascina(QWidget *w, QPointF delta, int steps = 2) {
    const QPointF start = w->mapToGlobal(QRectF(w->rect()).center());
    inviaMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i)
        inviaMouse(w, QEvent::MouseMove, start + delta * (qreal(i) / steps), Qt::LeftButton);
    inviaMouse(w, QEvent::MouseButtonRelease, start + delta, Qt::NoButton);
    settle();
}

} // namespace orv::test
