/*
 * Reads JSON as bytes, without building a tree, to answer three separate questions. One pass looks
 * for a key repeated within an object or a whole number outside the signed 64-bit range. Another
 * accepts only a top-level object of "documents" and "accounts" arrays and returns the byte range
 * of each item. The third goes over one range of the text for a lower bound on the size of its
 * fields and the place of its path. Offsets refer to the text as passed in, so ranges from the
 * second pass fit the third. None of this is a full syntax check.
 */
#include "tools/orvanto-admin/strict_json.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <utility>

namespace orv::admin {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for anything but a hex digit. Scanner counts such a digit as 0 and goes on, while
// Outline gives the key up.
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

    // Stops at the first problem and returns its message, or an empty string when there is none.
    // Every branch moves m_pos forward, which is what ends the loop on malformed text too.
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
                // A closing bracket without an opening one is stepped over, and the two kinds are
                // not matched against each other.
                if (!m_stack.isEmpty())
                    m_stack.removeLast();
                ++m_pos;
            } else if (c == ',') {
                // Only a comma directly inside an object brings a key next; in an array the
                // following string is a value.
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
    // expectKey tells keys from values: it is set by '{' and ',' and cleared once a key is read.
    // In {"a":"a"} the first string is therefore a key and the second is not, so nothing counts as
    // repeated.
    struct Container {
        bool isObject;
        QSet<QString> keys;
        bool expectKey;
    };

    // Reading past the end gives a null character, so an escape cut off by the end of the text
    // needs no check of its own.
    char at(qsizetype i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    void string() {
        // The byte offset of the opening quote, counted from 0, is the position the message
        // reports.
        const qsizetype start = m_pos++;
        // Plain bytes gather here and are decoded together, since decoding them singly would break
        // characters of several bytes.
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
                // The bytes gathered so far are decoded first to keep the order. Units are
                // appended one by one, so the two halves of a surrogate pair end up side by side
                // and form one character.
                decoded += QString::fromUtf8(std::exchange(utf8, {}));
                decoded += QChar(unit);
                continue;
            }
            // The two arrays run in parallel: the letter at place k of `from` stands for the byte
            // at place k of `to`, so n gives a line feed. An unknown escape yields the character
            // itself.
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

    // Only literals without a point or exponent are checked: 9223372036854775807 passes,
    // 9223372036854775808 is reported, and 1e30 is let through.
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

    // A reference, not a copy: the text has to outlive the scanner.
    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QList<Container> m_stack;
    QString m_problem;
};

// Walks the outline of the file: the top-level object, its keys and the
// items of its arrays, each item skipped whole (strings and nesting
// respected) without looking into it.
class Outline {
public:
    explicit Outline(const QByteArray &json)
        : m_text(json) {}

    // Returns nothing unless the whole text has the expected shape. The two keys may come in
    // either order, and one that is absent leaves its list empty, as {} does for both.
    std::optional<TopLevelItems> run() {
        TopLevelItems items;
        bool documents = false;
        bool accounts = false;
        // The byte-order mark some editors write first.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        if (!take('{'))
            return std::nullopt;
        if (!take('}')) {
            do {
                const QString key = keyText();
                QList<std::pair<qsizetype, qsizetype>> *into = nullptr;
                // The flag is set on first sight, so a second "documents" leaves `into` null and
                // the outline is refused, just as with an unknown key.
                if (key == QLatin1String("documents") && !std::exchange(documents, true))
                    into = &items.documents;
                else if (key == QLatin1String("accounts") && !std::exchange(accounts, true))
                    into = &items.accounts;
                // A comma before the closing brace also ends here: no key follows it, so `into`
                // stays null.
                if (!into || !take(':') || !array(*into))
                    return std::nullopt;
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        blanks();
        if (m_pos != m_text.size())
            return std::nullopt;
        return items;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void blanks() {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    // Skips blanks, then takes `c` when it comes next.
    bool take(char c) {
        blanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // A key's text with its escapes read (a key written "\u0064ocuments" is
    // "documents"); empty when no whole string comes next.
    QString keyText() {
        blanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '"')
            return {};
        QString key;
        QByteArray utf8;
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return key + QString::fromUtf8(utf8);
            }
            if (c != '\\') {
                utf8.append(c);
                continue;
            }
            const char e = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0';
            if (e == 'u') {
                int unit = 0;
                // All four digits must be there and valid; a short or bad escape makes the key
                // empty, which matches neither name.
                for (qsizetype i = m_pos + 2; i < m_pos + 6; ++i) {
                    const int digit = i < m_text.size() ? hexValue(m_text[i]) : -1;
                    if (digit < 0)
                        return {};
                    unit = unit * 16 + digit;
                }
                key += QString::fromUtf8(std::exchange(utf8, {}));
                key += QChar(char16_t(unit));
                // Moves to the last digit of the six-byte escape; the loop's own step then goes
                // past it.
                m_pos += 5;
                continue;
            }
            static const QByteArray from = "bfnrt\"\\/";
            static const QByteArray to = "\b\f\n\r\t\"\\/";
            const qsizetype k = from.indexOf(e);
            if (k < 0)
                return {};
            utf8.append(to[k]);
            ++m_pos;
        }
        return {};
    }

    // Past the closing quote of the string that starts at m_pos.
    bool skipString() {
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            // Steps over the escaped character as well, so that \" does not end the string.
            if (m_text[m_pos] == '\\')
                ++m_pos;
            else if (m_text[m_pos] == '"') {
                ++m_pos;
                return true;
            }
        }
        return false;
    }

    // Past one value, however deep; its contents are left to the parser.
    bool skipValue() {
        blanks();
        if (m_pos >= m_text.size())
            return false;
        const char first = m_text[m_pos];
        if (first == '"')
            return skipString();
        // A plain value runs up to a blank, comma or closing bracket, and its spelling is not
        // checked. It can be of no length at all, which array() has to catch.
        if (first != '{' && first != '[') {
            while (m_pos < m_text.size() && !isBlank(m_text[m_pos]) && m_text[m_pos] != ',' &&
                   m_text[m_pos] != ']' && m_text[m_pos] != '}')
                ++m_pos;
            return true;
        }
        // Counts both kinds of brackets together and skips strings, whose brackets don't count.
        // For {"a":[1]} the depth goes 1, 2, 1, 0, and m_pos ends just past the last brace.
        qsizetype depth = 0;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                if (!skipString())
                    return false;
                continue;
            }
            ++m_pos;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    }

    // Adds one range per item, the end exclusive. With the bracket at offset 0, [1, {"a":2}] gives
    // {1, 2} and {4, 11}.
    bool array(QList<std::pair<qsizetype, qsizetype>> &into) {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            blanks();
            const qsizetype start = m_pos;
            // An item without any bytes, as after the comma in [1,], is refused.
            if (!skipValue() || m_pos == start)
                return false;
            into.append({start, m_pos});
        } while (take(','));
        return take(']');
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString strictJsonProblem(const QByteArray &json) {
    return Scanner(json).run();
}

std::optional<TopLevelItems> topLevelItems(const QByteArray &json) {
    return Outline(json).run();
}

// In {"path":"a/b","fields":{"n":5}} taken from offset 0, the path is {8, 13}, quotes included.
// The size is 10: the key n counts 1 + 1 and the number 8, while the outer keys and the path count
// nothing.
DocumentText documentText(const QByteArray &json, qsizetype from, qsizetype to) {
    to = std::min(to, json.size());
    DocumentText text;
    qint64 &size = text.leastFieldsSize;
    // The next string is the value of the document's "path".
    bool pathValue = false;
    // Per open container: whether it is an object whose next string is a key.
    QList<bool> objects;
    bool expectKey = false;
    // The value that follows a tag is not counted when it is a text.
    bool tagged = false;
    const auto at = [&](qsizetype i) { return i < to ? json[i] : '\0'; };
    for (qsizetype pos = from; pos < to;) {
        const char c = json[pos];
        if (c == '{' || c == '[') {
            objects.append(c == '{');
            expectKey = c == '{';
            tagged = false;
            pathValue = false;
            ++pos;
        } else if (c == '}' || c == ']') {
            if (!objects.isEmpty())
                objects.removeLast();
            expectKey = false;
            pathValue = false;
            ++pos;
        } else if (c == ',') {
            expectKey = !objects.isEmpty() && objects.last();
            ++pos;
        } else if (c == '"') {
            const qsizetype start = ++pos;
            // Counts each escape as a single byte even where its character takes more in UTF-8, so
            // the sum can fall short of the real length but not exceed it.
            qint64 bytes = 0;
            while (pos < to && json[pos] != '"') {
                if (json[pos] == '\\') {
                    // One escape, one byte at least.
                    pos += at(pos + 1) == 'u' ? 6 : 2;
                } else {
                    ++pos;
                }
                ++bytes;
            }
            ++pos;
            // The document's own keys and its path (depth 1) are not fields.
            const bool field = objects.size() > 1;
            if (!field && !expectKey && pathValue)
                text.path = {start - 1, std::min(pos, to)};
            // Remembers the key just read, so that only the string directly after "path" is taken.
            // Any other kind of value clears the flag.
            pathValue = !field && expectKey && json.mid(start, pos - 1 - start) == "path";
            if (expectKey) {
                // A key that starts with a dollar sign, plain or escaped, is a tag: neither it nor
                // a text right after it adds to the size. A number after it still counts, and a
                // bracket clears the mark, so the contents of a nested object or array count as
                // usual.
                const bool tag = at(start) == '$' ||
                                 json.mid(start, 6).toLower() == QByteArrayLiteral("\\u0024");
                if (field && !tag)
                    size += bytes + 1;
                tagged = tag;
                expectKey = false;
            } else {
                if (field && !tagged)
                    size += bytes + 1;
                tagged = false;
            }
        } else if (c == '-' || isDigit(c)) {
            pathValue = false;
            while (pos < to && (isDigit(json[pos]) || json[pos] == '-' || json[pos] == '+' ||
                                json[pos] == '.' || json[pos] == 'e' || json[pos] == 'E'))
                ++pos;
            if (objects.size() > 1)
                size += 8;
            tagged = false;
        } else if (c == 't' || c == 'f' || c == 'n') {
            pathValue = false;
            while (pos < to && json[pos] >= 'a' && json[pos] <= 'z')
                ++pos;
            if (objects.size() > 1)
                size += 1;
            tagged = false;
        } else {
            ++pos; // blanks and ':'
        }
    }
    return text;
}

} // namespace orv::admin
