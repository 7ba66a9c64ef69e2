#include "tools/orvanto-admin/strict_json.h"

#include <QList>
#include <QSet>

namespace orv::admin {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks the text once; containers are tracked on a stack, objects with the
// keys seen so far.
class Scanner {
public:
    explicit Scanner(const QByteArray &json)
        : m_text(json) {}

    QString run() {
        while (m_pos < m_text.size() && m_problem.isEmpty()) {
            const char c = m_text[m_pos];
            if (c == '{') {
                m_stack.append(Container{true, {}, true});
                ++m_pos;
            } else if (c == '[') {
                m_stack.append(Container{false, {}, false});
                ++m_pos;
            } else if (c == '}' || c == ']') {
                if (!m_stack.isEmpty())
                    m_stack.removeLast();
                ++m_pos;
            } else if (c == ',') {
                if (!m_stack.isEmpty() && m_stack.last().isObject)
                    m_stack.last().expectKey = true;
                ++m_pos;
            } else if (c == '"') {
                string();
            } else if (c == '-' || isDigit(c)) {
                number();
            } else {
                ++m_pos; // blanks, ':', and the letters of true, false, null
            }
        }
        return m_problem;
    }

private:
    struct Container {
        bool isObject;
        QSet<QString> keys;
        bool expectKey;
    };

    char at(qsizetype i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    void string() {
        const qsizetype start = m_pos++;
        QByteArray utf8;
        QString decoded;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            if (m_text[m_pos] != '\\') {
                utf8.append(m_text[m_pos++]);
                continue;
            }
            const char e = at(m_pos + 1);
            m_pos += 2;
            if (e == 'u') {
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i)
                    unit = char16_t(unit * 16 + std::max(0, hexValue(at(m_pos + i))));
                m_pos += 4;
                decoded += QString::fromUtf8(std::exchange(utf8, {}));
                decoded += QChar(unit);
                continue;
            }
            static const QByteArray from = "bfnrt\"\\/";
            static const QByteArray to = "\b\f\n\r\t\"\\/";
            const qsizetype k = from.indexOf(e);
            utf8.append(k >= 0 ? to[k] : e);
        }
        ++m_pos; // the closing quote
        if (m_stack.isEmpty() || !m_stack.last().isObject || !m_stack.last().expectKey)
            return;
        decoded += QString::fromUtf8(utf8);
        Container &object = m_stack.last();
        object.expectKey = false;
        if (object.keys.contains(decoded)) {
            m_problem =
                QStringLiteral("chiave \"%1\" ripetuta al carattere %2").arg(decoded).arg(start);
            return;
        }
        object.keys.insert(decoded);
    }

    void number() {
        const qsizetype start = m_pos;
        bool whole = true;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '.' || c == 'e' || c == 'E')
                whole = false;
            else if (!isDigit(c) && c != '-' && c != '+')
                break;
            ++m_pos;
        }
        if (!whole)
            return;
        const QByteArray literal = m_text.mid(start, m_pos - start);
        bool fits = false;
        literal.toLongLong(&fits);
        if (!fits)
            m_problem = QStringLiteral("numero intero %1 oltre i 64 bit al carattere %2")
                            .arg(QString::fromLatin1(literal))
                            .arg(start);
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QList<Container> m_stack;
    QString m_problem;
};

} // namespace

QString strictJsonProblem(const QByteArray &json) {
    return Scanner(json).run();
}

} // namespace orv::admin
