#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

namespace orv::ui {

struct MessageStyle {
    QColor background = QColor(0x32, 0x32, 0x32);
    QColor textColor = QColor(0xFF, 0xFF, 0xFF);
    std::optional<QFont> font;
    std::chrono::milliseconds duration{4000};
};

// A short message at the bottom of a window (at its top when the bottom
// would cover an enabled button). One at a time per window: a new message
// replaces the one on show. It goes away after its duration on the platform
// clock. Clicks pass through it.
void showMessage(QWidget *context, const QString &text, const MessageStyle &style = {});

// The message on show in the window of `context` (empty when none), and the
// widget that shows it (objectName "orv_message").
QString currentMessage(const QWidget *context);
QWidget *currentMessageWidget(const QWidget *context);
void hideCurrentMessage(const QWidget *context);

} // namespace orv::ui
