/*
 * Hands text to the desktop clipboard through QGuiApplication, and does nothing when Qt gives no
 * clipboard object.
 */
#include "platform/desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orv::desktop {

Clipboard::~Clipboard() = default;

void SystemClipboard::setText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace orv::desktop
