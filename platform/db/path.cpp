/*
 * Parses and checks slash-separated paths and field names, and steps between documents and
 * collections by path. Both reference constructors send their text through splitPath, which runs
 * checkId on the segments, and then test the count: even for a document, odd for a collection. A
 * failure throws nothing: its message stays in m_error, and a reference derived from a bad one is
 * invalid too, so a chain of calls can be checked once at its end.
 */
#include "platform/db/path.h"

#include "platform/db/query.h"

#include <QRegularExpression>

namespace orv::db {

namespace {

bool isReservedName(const QString &s) {
    // The size test keeps the two pairs of underscores from overlapping: "___" both starts and
    // ends with "__" but has 3 characters and is allowed, while "____" is reserved.
    return s.size() >= 4 && s.startsWith(QLatin1String("__")) && s.endsWith(QLatin1String("__"));
}

bool isPlainIdentifier(const QString &s) {
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // A digit may not come first: "a1" is plain, "1a" gets quoted.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Splits a slash-separated path and checks each segment; the error is empty
// when the path is good.
QStringList splitPath(const QString &path, QString *error) {
    if (path.isEmpty()) {
        *error = QStringLiteral("Percorso vuoto");
        return {};
    }
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &s : segments) {
        const QString why = checkId(s);
        // The segments are returned even on failure, so path() of an invalid reference still shows
        // the text it was built from.
        if (!why.isEmpty()) {
            *error = QStringLiteral("Percorso non valido \"%1\": %2").arg(path, why);
            return segments;
        }
    }
    return segments;
}

} // namespace

QString checkId(const QString &id) {
    if (id.isEmpty())
        return QStringLiteral("segmento vuoto");
    if (id.contains(QLatin1Char('/')))
        return QStringLiteral("\"/\" in un id");
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        return QStringLiteral("id \"%1\" non ammesso").arg(id);
    if (isReservedName(id))
        return QStringLiteral("id riservato \"%1\"").arg(id);
    if (!id.isValidUtf16())
        return QStringLiteral("id con testo UTF-16 non valido");
    // One UTF-16 unit takes at most 3 bytes in UTF-8, so 500 units cannot exceed 1500 bytes, and
    // the conversion is spared for short ids.
    if (id.size() > 500 && id.toUtf8().size() > 1500)
        return QStringLiteral("id troppo lungo");
    return {};
}

QString checkFieldSegment(const QString &segment) {
    if (segment.isEmpty())
        return QStringLiteral("nome di campo vuoto");
    if (isReservedName(segment))
        return QStringLiteral("nome di campo riservato \"%1\"").arg(segment);
    if (!segment.isValidUtf16())
        return QStringLiteral("nome di campo con testo UTF-16 non valido");
    return {};
}

FieldPath FieldPath::fromDotted(const QString &dotted) {
    // Empty parts are kept, so "a..b" gives three segments and "" gives one empty segment;
    // isValid() then refuses both.
    return FieldPath(dotted.split(QLatin1Char('.')));
}

bool FieldPath::isValid() const {
    if (m_segments.isEmpty())
        return false;
    for (const QString &s : m_segments) {
        if (!checkFieldSegment(s).isEmpty())
            return false;
    }
    return true;
}

QString FieldPath::toString() const {
    QStringList parts;
    for (const QString &s : m_segments) {
        if (isPlainIdentifier(s)) {
            parts << s;
        } else {
            QString quoted = s;
            // Backslashes must be doubled before backticks are escaped; the other way round, the
            // backslash added for a backtick would itself be doubled.
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            quoted.replace(QLatin1Char('`'), QLatin1String("\\`"));
            parts << QLatin1Char('`') + quoted + QLatin1Char('`');
        }
    }
    return parts.join(QLatin1Char('.'));
}

// Compares whole segments, so "a" is a prefix of "a.b" but not of "ab". A path is a prefix of
// itself, and an empty path of any other.
bool FieldPath::isPrefixOf(const FieldPath &other) const {
    if (m_segments.size() > other.m_segments.size())
        return false;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i] != other.m_segments[i])
            return false;
    }
    return true;
}

DocumentReference::DocumentReference(const QString &path) {
    m_segments = splitPath(path, &m_error);
    if (m_error.isEmpty() && m_segments.size() % 2 != 0)
        m_error = QStringLiteral("Il percorso \"%1\" non indica un documento").arg(path);
}

QString DocumentReference::error() const {
    if (!m_error.isEmpty())
        return m_error;
    if (m_segments.isEmpty())
        return QStringLiteral("Riferimento vuoto");
    return {};
}

CollectionReference DocumentReference::parent() const {
    CollectionReference c;
    c.m_segments = m_segments.mid(0, m_segments.size() - 1);
    c.m_error = m_error;
    return c;
}

CollectionReference DocumentReference::collection(const QString &relativePath) const {
    // Stores error() rather than m_error, because a default-constructed reference has an empty
    // m_error and its reason exists only as the result of error().
    if (!isValid()) {
        CollectionReference c;
        c.m_segments = m_segments;
        c.m_error = error();
        return c;
    }
    // The joined text is parsed again, so relativePath may span several levels if the total stays
    // odd: "users/abc" accepts "posts" or "posts/p1/comments", not "posts/p1".
    return CollectionReference(path() + QLatin1Char('/') + relativePath);
}

CollectionReference::CollectionReference(const QString &path) {
    m_segments = splitPath(path, &m_error);
    if (m_error.isEmpty() && m_segments.size() % 2 != 1)
        m_error = QStringLiteral("Il percorso \"%1\" non indica una collezione").arg(path);
}

QString CollectionReference::error() const {
    if (!m_error.isEmpty())
        return m_error;
    if (m_segments.isEmpty())
        return QStringLiteral("Riferimento vuoto");
    return {};
}

DocumentReference CollectionReference::parent() const {
    DocumentReference d;
    // A parent document needs two segments in front of the collection's own: "a/x/b" gives "a/x",
    // "users" has none.
    if (m_segments.size() < 3) {
        d.m_error = QStringLiteral("Una collezione principale non ha documento padre");
        return d;
    }
    d.m_segments = m_segments.mid(0, m_segments.size() - 1);
    d.m_error = m_error;
    return d;
}

DocumentReference CollectionReference::doc(const QString &relativePath) const {
    if (!isValid()) {
        DocumentReference d;
        d.m_segments = m_segments;
        d.m_error = error();
        return d;
    }
    return DocumentReference(path() + QLatin1Char('/') + relativePath);
}

Query CollectionReference::query() const {
    return Query(*this);
}

CollectionReference::operator Query() const {
    return Query(*this);
}

} // namespace orv::db
