/*
 * Prepares untrimmed text for widgets that could otherwise read it as markup, removing directional
 * controls first on both paths.
 */
#include "platform/ui/plain_text.h"

#include "platform/core/text_direction.h"

#include <QLabel>
#include <QTextDocument>

namespace orv::ui {

void setPlainText(QLabel *label, const QString &text) {
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setText(core::withoutDirectionalControls(text));
}

QString plainToolTip(const QString &text) {
    const QString shown = core::withoutDirectionalControls(text);
    // The test runs on the stripped text, so it judges exactly what is shown.
    if (!Qt::mightBeRichText(shown))
        return shown;
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}

} // namespace orv::ui
