/*
 * Turns keys typed into a time field into whole times. An event filter gathers the characters,
 * checks that they can still form a time and sets the field whenever they parse to one within its
 * range. Keys it uses never reach the field, while other keys clear the gathered text and pass
 * through.
 */
#include "platform/ui/typed_time.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimeEdit>

namespace orv::ui {

namespace {

const QRegularExpression &typedTimePattern() {
    // "153" and "15:" match; "12345", "15:301" and a lone ":" do not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4}|\\d{1,2}[:.]\\d{0,2})$"));
    return pattern;
}

// Keeps what was typed into one time field since it last started over.
class TypedTimeKeys : public QObject {
public:
    explicit TypedTimeKeys(QTimeEdit *field)
        : QObject(field)
        , m_field(field) {
        // setTime() in show() also raises this signal; m_applying keeps it from wiping the text
        // being typed.
        connect(field, &QTimeEdit::timeChanged, this, [this] {
            if (!m_applying)
                m_typed.clear();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::FocusIn) {
            m_typed.clear();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad digits carry their own modifier, which must not count as a shortcut.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace && !m_typed.isEmpty() && mods == Qt::NoModifier) {
            m_typed.chop(1);
            show();
            return true;
        }
        const bool typing =
            text.size() == 1 && mods == Qt::NoModifier &&
            (text[0].isDigit() || text == QLatin1String(":") || text == QLatin1String("."));
        if (!typing) {
            m_typed.clear();
            return false;
        }
        // Minutes picked out with the mouse take digits the field's own way.
        if (m_typed.isEmpty() && m_field->currentSection() == QDateTimeEdit::MinuteSection)
            return false;
        QString next = m_typed + text;
        // After "1530" a "9" starts a new time, while a separator that does not fit empties the
        // text.
        if (!couldBeTypedTime(next))
            next = text[0].isDigit() ? text : QString();
        m_typed = next;
        show();
        return true;
    }

private:
    void show() {
        const std::optional<QTime> t = parseTypedTime(m_typed);
        // Typing "1530" passes through 01:00, 15:00 and 01:53 before 15:30. A time out of range
        // leaves the field alone but keeps the digits, as more may follow.
        if (!t || *t < m_field->minimumTime() || *t > m_field->maximumTime())
            return;
        m_applying = true;
        m_field->setTime(*t);
        m_applying = false;
    }

    QTimeEdit *m_field;
    QString m_typed;
    bool m_applying = false;
};

} // namespace

bool couldBeTypedTime(const QString &typed) {
    return typedTimePattern().match(typed).hasMatch();
}

std::optional<QTime> parseTypedTime(const QString &typed) {
    if (!couldBeTypedTime(typed))
        return std::nullopt;
    int hour = 0;
    int minute = 0;
    const qsizetype sep = typed.indexOf(QRegularExpression(QStringLiteral("[:.]")));
    if (sep >= 0) {
        hour = typed.left(sep).toInt();
        // Nothing after the separator reads as 0, so "15:" is 15:00 and "15:3" is 15:03.
        minute = typed.mid(sep + 1).toInt();
    } else if (typed.size() <= 2) {
        hour = typed.toInt();
    } else {
        // The last two digits are the minutes: "930" splits into 9 and 30.
        hour = typed.left(typed.size() - 2).toInt();
        minute = typed.right(2).toInt();
    }
    // The pattern admits no sign, so only the upper bounds need a check.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

void acceptTypedTimes(QTimeEdit *field) {
    if (field)
        field->installEventFilter(new TypedTimeKeys(field));
}

} // namespace orv::ui
