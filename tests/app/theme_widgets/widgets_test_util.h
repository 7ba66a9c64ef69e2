#pragma once

#include "tessel_flow/theme/theme_fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <memory>

namespace orv::test {

inline void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A shown window with the theme's fonts loaded, like the application's.
struct TestWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    explicit TestWindow(QSize size = {420, 640}) {
        loadThemeFonts();
        window->resize(size);
        window->show();
    }
    QWidget *get() const { return window.get(); }
};

} // namespace orv::test
