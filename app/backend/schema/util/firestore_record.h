#pragma once

// The pattern every record class follows. A record class lists its stored keys once, in
// reading order, as an X-macro of entries
//     X(getter, Getter, "storedKey", Kind, ARG | NOARG)
// from which the class gets its slots, getters, presence tests (hasGetter()), the reading of
// every key at construction and the parameters of its map builder (ARG keys only), so that a
// key's kind, default and builder cannot disagree.

#include "backend/firestore.h"
#include "backend/schema/util/firestore_util.h"
#include "backend/schema/util/schema_util.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"
#include "platform/db/database.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <type_traits>

namespace orv {

// A read-only snapshot of one document: its reference and its data in application form
// (every stored key, known to the record class or not).
class FirestoreRecord {
public:
    const db::DocumentReference &reference() const { return m_reference; }
    const QVariantMap &snapshotData() const { return m_data; }
    // The class name, "(reference: ", the document path, ", data: ", the data, ")".
    QString toString() const;
    // Records are equal when they are of the same class and read from the same path.
    bool equals(const FirestoreRecord &other) const {
        return m_className == other.m_className && m_reference.path() == other.m_reference.path();
    }

protected:
    FirestoreRecord(const char *className, db::DocumentReference reference, QVariantMap data)
        : m_className(className)
        , m_reference(std::move(reference))
        , m_data(std::move(data)) {}

private:
    const char *m_className;
    db::DocumentReference m_reference;
    QVariantMap m_data;
};

namespace schema {

// How each kind of key is read from the converted data; read() throws RecordReadError for a
// value of the wrong kind and gives nothing for an absent one.
namespace kind {

template <typename T> std::optional<T> readExact(const QVariant &v, const char *what) {
    if (isNullValue(v))
        return std::nullopt;
    if (v.metaType() != QMetaType::fromType<T>())
        throw RecordReadError(QStringLiteral("expected %1, found %2")
                                  .arg(QString::fromLatin1(what), describeValue(v)));
    return v.value<T>();
}

struct Text {
    using Type = QString;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v) { return readExact<QString>(v, "a text"); }
};
struct Whole {
    using Type = qint64;
    static Type fallback() { return 0; }
    static std::optional<Type> read(const QVariant &v) { return castToWhole(v); }
};
struct Decimal {
    using Type = double;
    static Type fallback() { return 0.0; }
    static std::optional<Type> read(const QVariant &v) { return castToDecimal(v); }
};
struct Bool {
    using Type = bool;
    static Type fallback() { return false; }
    static std::optional<Type> read(const QVariant &v) { return readExact<bool>(v, "a yes/no"); }
};
struct DateTime {
    using Type = QDateTime;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v) {
        return readExact<QDateTime>(v, "a date-time");
    }
};
struct Ref {
    using Type = db::DocumentReference;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v) {
        return readExact<db::DocumentReference>(v, "a document reference");
    }
};
struct TextList {
    using Type = QStringList;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v) {
        std::optional<QList<QString>> list = getDataList<QString>(v);
        if (!list)
            return std::nullopt;
        return QStringList(*list);
    }
};
struct WholeList {
    using Type = QList<qint64>;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v) { return getDataList<qint64>(v); }
};
struct DateTimeList {
    using Type = QList<QDateTime>;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v) { return getDataList<QDateTime>(v); }
};
// A list kept as stored; any other value counts as absent.
struct AnyList {
    using Type = QVariantList;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v);
};
// From a map: the entries whose value is a number of at least 1, cut to whole numbers; any
// other value counts as absent.
struct CountMap {
    using Type = QMap<QString, qint64>;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v);
};
// From a map: the entries whose value is a number, cut towards zero; any other value counts
// as absent.
struct WholeMap {
    using Type = QMap<QString, qint64>;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v);
};
// From a map: the entries whose value is a text; any other value counts as absent.
struct TextMap {
    using Type = QMap<QString, QString>;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v);
};
// A text when the stored value is one; any other value counts as absent.
struct LenientText {
    using Type = QString;
    static Type fallback() { return {}; }
    static std::optional<Type> read(const QVariant &v);
};

} // namespace kind

template <typename Kind>
std::optional<typename Kind::Type> readField(const QVariantMap &data, const QString &key) {
    const auto it = data.constFind(key);
    if (it == data.cend())
        return std::nullopt;
    try {
        return Kind::read(*it);
    } catch (const RecordReadError &e) {
        throw RecordReadError(QStringLiteral("field \"%1\": %2").arg(key, e.message()));
    }
}

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// No silent narrowing into a stored kind: a yes/no takes only a bool, a whole number only a
// whole number (not a bool, not a decimal), a decimal any number but a bool.
template <typename T, typename U>
inline constexpr bool AcceptsArg =
    std::is_same_v<T, bool>     ? std::is_same_v<U, bool>
    : std::is_same_v<T, qint64> ? std::is_integral_v<U> && !std::is_same_v<U, bool>
    : std::is_same_v<T, double> ? std::is_arithmetic_v<U> && !std::is_same_v<U, bool>
                                : true;

// One optional parameter of a map builder: a value of the key's kind, a field transform
// (db::FieldValue::...) passed on unchanged, or nothing (the key is left out of the map).
// An invalid date-time or reference counts as nothing.
template <typename T> class Arg {
public:
    Arg() = default;
    Arg(std::nullopt_t) {}
    template <typename U>
    requires(std::is_convertible_v<U &&, T> && !std::is_same_v<std::remove_cvref_t<U>, db::Value> &&
             !IsOptional<std::remove_cvref_t<U>>::value && AcceptsArg<T, std::remove_cvref_t<U>>)
        Arg(U &&value) {
        set(T(std::forward<U>(value)));
    }
    Arg(const std::optional<T> &value) {
        if (value)
            set(*value);
    }
    Arg(const db::Value &transform)
        : m_value(QVariant::fromValue(transform)) {}

    bool present() const { return m_value.has_value(); }
    const QVariant &value() const { return *m_value; }
    void putInto(QVariantMap &map, const QString &key) const {
        if (m_value)
            map.insert(key, *m_value);
    }

private:
    void set(const T &value) {
        if constexpr (std::is_same_v<T, QDateTime> || std::is_same_v<T, db::DocumentReference>) {
            if (!value.isValid())
                return;
        }
        m_value = QVariant::fromValue(value);
    }
    std::optional<QVariant> m_value;
};

// Builds a record of class R from a document's data; fails (as a result, never an exception)
// for a missing document or a value of the wrong kind under a known key.
template <typename R>
core::Result<R> recordFromData(const db::DocumentReference &reference, const db::Map &data) {
    try {
        return R(reference, mapFromFirestore(data));
    } catch (const RecordReadError &e) {
        return core::Error{
            QStringLiteral("invalid-argument"),
            QStringLiteral("%1 %2: %3")
                .arg(QString::fromLatin1(R::className()), reference.path(), e.message())};
    }
}

template <typename R> core::Result<R> recordFromSnapshot(const db::DocumentSnapshot &snapshot) {
    if (!snapshot.exists())
        return core::Error{
            QStringLiteral("not-found"),
            QStringLiteral("%1 %2: the document does not exist")
                .arg(QString::fromLatin1(R::className()), snapshot.reference().path())};
    return recordFromData<R>(snapshot.reference(), snapshot.data());
}

// Live: a new record at every snapshot of the document; an unreadable or missing document is
// an error event, and later snapshots still arrive.
template <typename R> core::Stream<R> recordStream(const db::DocumentReference &reference) {
    return core::Stream<R>::create([reference](core::Observer<R> observer) {
        return firestore().listen(
            reference,
            [observer](const db::DocumentSnapshot &snapshot) {
                core::Result<R> record = recordFromSnapshot<R>(snapshot);
                if (record.ok())
                    observer.next(record.value());
                else
                    observer.error(core::StreamError{record.error().code, record.error().message});
            },
            [observer](const core::Error &error) {
                observer.error(core::StreamError{error.code, error.message});
            });
    });
}

template <typename R> QCoro::Task<core::Result<R>> recordOnce(db::DocumentReference reference) {
    core::Result<db::DocumentSnapshot> snapshot = co_await firestore().get(reference);
    if (!snapshot.ok())
        co_return snapshot.error();
    co_return recordFromSnapshot<R>(snapshot.value());
}

} // namespace schema
} // namespace orv

#define ORV_FIELD_ARG(...) __VA_ARGS__
#define ORV_FIELD_NOARG(...)

#define ORV_RECORD_SLOT(name, Name, key, Kind, flag)                                               \
    std::optional<::orv::schema::kind::Kind::Type> m_##name;

#define ORV_RECORD_GETTER(name, Name, key, Kind, flag)                                             \
    ::orv::schema::kind::Kind::Type name() const {                                                 \
        return has##Name() ? *m_campi->m_##name : ::orv::schema::kind::Kind::fallback();           \
    }                                                                                              \
    bool has##Name() const {                                                                       \
        return m_campi && m_campi->m_##name.has_value();                                           \
    }

#define ORV_RECORD_READ(name, Name, key, Kind, flag)                                               \
    letti->m_##name =                                                                              \
        ::orv::schema::readField<::orv::schema::kind::Kind>(data, QStringLiteral(key));

#define ORV_RECORD_DATA_MEMBER(name, Name, key, Kind, flag)                                        \
    ORV_FIELD_##flag(::orv::schema::Arg<::orv::schema::kind::Kind::Type> name;)

#define ORV_RECORD_DATA_PUT(name, Name, key, Kind, flag)                                           \
    ORV_FIELD_##flag(args.name.putInto(map, QStringLiteral(key));)

#define ORV_RECORD_KEY(name, Name, key, Kind, flag) QStringLiteral(key),
#define ORV_RECORD_BUILDER_KEY(name, Name, key, Kind, flag) ORV_FIELD_##flag(QStringLiteral(key), )

// The body of a record class: construction, the shared operations and one getter per key.
#define ORV_RECORD_CLASS(Class, FIELDS)                                                            \
public:                                                                                            \
    static constexpr const char *className() {                                                     \
        return #Class;                                                                             \
    }                                                                                              \
    static ::orv::db::CollectionReference collection();                                            \
    static ::orv::core::Result<Class> fromSnapshot(const ::orv::db::DocumentSnapshot &snapshot) {  \
        return ::orv::schema::recordFromSnapshot<Class>(snapshot);                                 \
    }                                                                                              \
    static ::orv::core::Result<Class> getDocumentFromData(                                         \
        const ::orv::db::Map &data, const ::orv::db::DocumentReference &ref) {                     \
        return ::orv::schema::recordFromData<Class>(ref, data);                                    \
    }                                                                                              \
    static ::orv::core::Stream<Class> getDocument(const ::orv::db::DocumentReference &ref) {       \
        return ::orv::schema::recordStream<Class>(ref);                                            \
    }                                                                                              \
    static QCoro::Task<::orv::core::Result<Class>> getDocumentOnce(                                \
        const ::orv::db::DocumentReference &ref) {                                                 \
        return ::orv::schema::recordOnce<Class>(ref);                                              \
    }                                                                                              \
    /* The stored keys the class reads, in reading order. */                                       \
    static QStringList storedKeys() {                                                              \
        return {FIELDS(ORV_RECORD_KEY)};                                                           \
    }                                                                                              \
    bool operator==(const Class &other) const {                                                    \
        return reference().path() == other.reference().path();                                     \
    }                                                                                              \
    FIELDS(ORV_RECORD_GETTER)                                                                      \
                                                                                                   \
    /* Reads every known key; throws RecordReadError (use fromSnapshot). */                        \
    Class(const ::orv::db::DocumentReference &reference, const QVariantMap &data)                  \
        : ::orv::FirestoreRecord(#Class, reference, data) {                                        \
        auto letti = std::make_shared<Campi>();                                                    \
        FIELDS(ORV_RECORD_READ)                                                                    \
        m_campi = std::move(letti);                                                                \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    /* Read once and shared by every copy: lists of thousands of records are */                    \
    /* copied at each live answer, and a copy is then one count, not one per key. */               \
    struct Campi {                                                                                 \
        FIELDS(ORV_RECORD_SLOT)                                                                    \
    };                                                                                             \
    std::shared_ptr<const Campi> m_campi;

#define ORV_RECORD_HASH(Class)                                                                     \
    inline size_t qHash(const Class &record, size_t seed = 0) {                                    \
        return ::qHash(record.reference().path(), seed);                                           \
    }

// The parameters of a record's map builder and the builder's own declaration:
//     const db::Map data = createUsersRecordData({.email = e, .grado = 2});
// Designators follow the reading order of the keys. g++ 12 destroys a braced temporary inside
// a co_await expression twice, so build the map in its own statement before awaiting the write.
#define ORV_RECORD_BUILDER_DECL(Class, FIELDS)                                                     \
    struct Class##Data {                                                                           \
        FIELDS(ORV_RECORD_DATA_MEMBER)                                                             \
        /* The keys the builder can write, in order. */                                            \
        static QStringList keys() { return {FIELDS(ORV_RECORD_BUILDER_KEY)}; }                     \
    };                                                                                             \
    ::orv::db::Map create##Class##Data(const Class##Data &args = {});

#define ORV_RECORD_DEFINE(Class, collectionPath)                                                   \
    ::orv::db::CollectionReference Class::collection() {                                           \
        return ::orv::db::CollectionReference(QStringLiteral(collectionPath));                     \
    }

// Absent values are left out, so a builder call never clears a stored key.
#define ORV_RECORD_BUILDER_DEFINE(Class, FIELDS)                                                   \
    ::orv::db::Map create##Class##Data(const Class##Data &args) {                                  \
        QVariantMap map;                                                                           \
        FIELDS(ORV_RECORD_DATA_PUT)                                                                \
        return ::orv::mapToFirestore(map);                                                         \
    }
