#pragma once

#include "tessel_flow/theme/theme_look.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orv::test {

// A shown window with the theme's look installed, like the application's.
struct TestWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    explicit TestWindow(QSize size = {420, 640}) {
        installThemeLook();
        window->resize(size);
        window->show();
    }
    QWidget *get() const { return window.get(); }
};

// Leaves a render of the widget for review in the test-output folder.
inline void save(QWidget *w, const QString &name) {
    const QString path = outputDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
}

} // namespace orv::test
