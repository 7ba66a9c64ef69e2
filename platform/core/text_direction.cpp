/*
 * Finds and strips the invisible Unicode characters that change the direction of text, and
 * supplies the message for refusing them.
 */
#include "platform/core/text_direction.h"

namespace orv::core {

namespace {

// Both ranges include their ends: embeddings and overrides with their terminator, then isolates
// with theirs. The plain marks U+200E and U+200F pass.
bool isDirectionalControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

bool hasDirectionalControls(const QString &text) {
    for (QChar c : text)
        if (isDirectionalControl(c))
            return true;
    return false;
}

QString withoutDirectionalControls(const QString &text) {
    if (!hasDirectionalControls(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isDirectionalControl(c))
            out.append(c);
    return out;
}

QString directionalControlsError() {
    return QStringLiteral("Il testo contiene caratteri che invertono la direzione della scrittura: "
                          "toglierli e riprovare");
}

} // namespace orv::core
