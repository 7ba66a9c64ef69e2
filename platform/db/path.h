#pragma once

#include <QString>
#include <QStringList>

namespace orv::db {

class Query;

// A path to a field: explicit segments, or dotted text ("address.city"). A
// segment may contain any character; only the dotted form splits on ".".
class FieldPath {
public:
    FieldPath() = default;
    FieldPath(const char *dotted)
        : FieldPath(fromDotted(QString::fromUtf8(dotted))) {}
    FieldPath(const QString &dotted)
        : FieldPath(fromDotted(dotted)) {}
    explicit FieldPath(QStringList segments)
        : m_segments(std::move(segments)) {}

    static FieldPath fromDotted(const QString &dotted);

    const QStringList &segments() const { return m_segments; }
    bool isEmpty() const { return m_segments.isEmpty(); }
    // Valid: at least one segment and no empty segment.
    bool isValid() const;
    // Segments joined with "."; segments that are not plain identifiers are
    // quoted with backticks, as the cloud database writes them.
    QString toString() const;
    bool isPrefixOf(const FieldPath &other) const;

    bool operator==(const FieldPath &) const = default;
    bool operator<(const FieldPath &other) const { return m_segments < other.m_segments; }

private:
    QStringList m_segments;
};

class CollectionReference;

// The path of one document ("users/abc", "a/x/b/y"). A reference built from a
// bad path is kept but invalid: every operation on it fails with
// "invalid-argument" and the message of error().
class DocumentReference {
public:
    DocumentReference() = default;
    explicit DocumentReference(const QString &path);

    bool isValid() const { return m_error.isEmpty() && !m_segments.isEmpty(); }
    QString error() const;

    QString id() const { return m_segments.isEmpty() ? QString() : m_segments.last(); }
    QString path() const { return m_segments.join(QLatin1Char('/')); }
    const QStringList &segments() const { return m_segments; }
    CollectionReference parent() const;
    CollectionReference collection(const QString &relativePath) const;

    bool operator==(const DocumentReference &other) const {
        return m_segments == other.m_segments && m_error == other.m_error;
    }

private:
    friend class CollectionReference;
    QStringList m_segments;
    QString m_error;
};

// The path of one collection ("users", "a/x/b").
class CollectionReference {
public:
    CollectionReference() = default;
    explicit CollectionReference(const QString &path);

    bool isValid() const { return m_error.isEmpty() && !m_segments.isEmpty(); }
    QString error() const;

    QString id() const { return m_segments.isEmpty() ? QString() : m_segments.last(); }
    QString path() const { return m_segments.join(QLatin1Char('/')); }
    const QStringList &segments() const { return m_segments; }
    // The document that holds this subcollection; invalid for a top collection.
    DocumentReference parent() const;
    DocumentReference doc(const QString &relativePath) const;

    // The whole collection as a query, to add filters and orderings to.
    Query query() const;
    operator Query() const;

    bool operator==(const CollectionReference &other) const {
        return m_segments == other.m_segments && m_error == other.m_error;
    }

private:
    friend class DocumentReference;
    QStringList m_segments;
    QString m_error;
};

// Checks one document or collection id: non-empty, no "/", not "." or "..", not
// "__x__", at most 1500 bytes, no unpaired surrogate. Empty result when valid,
// else the reason.
QString checkId(const QString &id);
// Checks one field name segment (non-empty, not "__x__", no unpaired surrogate).
QString checkFieldSegment(const QString &segment);

} // namespace orv::db
