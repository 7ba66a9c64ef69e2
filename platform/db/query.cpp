/*
 * Builds queries step by step and checks filters as they are added. Each builder works on a copy,
 * so a query already handed out does not change. A bad argument does not stop the chain:
 * withError() records the message in the copy, and error() reports it, or else that of the
 * collection. Cursor values and orderings are only stored here; eval::normalize matches them up
 * later, so orderBy() may follow startAt() or startAfter().
 */
#include "platform/db/query.h"

#include "platform/db/snapshot.h"

namespace orv::db {

namespace {

// Arrays directly inside arrays and transforms are not values a query can hold.
QString checkQueryValue(const Value &v, bool insideArray) {
    // Walks nested values depth first and returns the first reason found, empty when there is
    // none. A map resets insideArray, so [{a: [1]}] passes while [[1]] is refused.
    switch (v.kind()) {
    case Value::Kind::Transform:
        return QStringLiteral("Una trasformazione non può comparire in una query");
    case Value::Kind::Array:
        if (insideArray)
            return QStringLiteral("Un array non può contenere direttamente un array");
        for (const Value &e : v.toArray()) {
            const QString why = checkQueryValue(e, true);
            if (!why.isEmpty())
                return why;
        }
        return {};
    case Value::Kind::Map:
        for (const Value &e : v.toMap()) {
            const QString why = checkQueryValue(e, false);
            if (!why.isEmpty())
                return why;
        }
        return {};
    case Value::Kind::String:
        // A lone half of a surrogate pair would be sent or compared as "?".
        if (!v.toString().isValidUtf16())
            return QStringLiteral("Testo UTF-16 non valido (surrogato spaiato)");
        return {};
    default:
        return {};
    }
}

} // namespace

QString opName(Op op) {
    switch (op) {
    case Op::Equal:
        return QStringLiteral("==");
    case Op::NotEqual:
        return QStringLiteral("!=");
    case Op::Less:
        return QStringLiteral("<");
    case Op::LessOrEqual:
        return QStringLiteral("<=");
    case Op::Greater:
        return QStringLiteral(">");
    case Op::GreaterOrEqual:
        return QStringLiteral(">=");
    case Op::ArrayContains:
        return QStringLiteral("array-contains");
    case Op::ArrayContainsAny:
        return QStringLiteral("array-contains-any");
    case Op::In:
        return QStringLiteral("in");
    case Op::NotIn:
        return QStringLiteral("not-in");
    }
    // Reached only by a value outside the enumerators; the switch has no default, which lets a
    // compiler warn when a new operator is left out.
    return {};
}

Query::Query(CollectionReference collection)
    : m_collection(std::move(collection)) {}

QString Query::error() const {
    if (!m_error.isEmpty())
        return m_error;
    return m_collection.error();
}

Query Query::withError(const QString &message) const {
    Query q = *this;
    // The first error wins: later failures in the same chain are mostly consequences of it and
    // must not hide the cause.
    if (q.m_error.isEmpty())
        q.m_error = message;
    return q;
}

// The checks run from the value alone to its fit with the operator, and then to its fit with the
// filters already present. When one fails, the returned copy carries the error and lacks the new
// filter.
Query Query::where(const FieldPath &field, Op op, const Value &value) const {
    if (!field.isValid())
        return withError(QStringLiteral("Percorso di campo non valido \"%1\"")
                             .arg(field.segments().join(QLatin1Char('.'))));
    // The value list of in and not-in is compared by equality, so it may hold
    // arrays; array-contains-any compares array elements, which are no arrays.
    QString why;
    // Each element is checked as a value of its own, so 'in' accepts [[1, 2]] but refuses [[[1]]].
    // A value that is not an array takes the other branch and is refused by the list check below.
    if ((op == Op::In || op == Op::NotIn) && value.kind() == Value::Kind::Array) {
        for (const Value &e : value.toArray()) {
            why = checkQueryValue(e, false);
            if (!why.isEmpty())
                break;
        }
    } else {
        why = checkQueryValue(value, false);
    }
    if (!why.isEmpty())
        return withError(why);
    const bool isList = op == Op::In || op == Op::NotIn || op == Op::ArrayContainsAny;
    if (isList) {
        const int max = op == Op::NotIn ? 10 : 30;
        if (value.kind() != Value::Kind::Array || value.toArray().isEmpty())
            return withError(
                QStringLiteral("L'operatore '%1' richiede un array non vuoto").arg(opName(op)));
        if (value.toArray().size() > max)
            return withError(QStringLiteral("L'operatore '%1' ammette al massimo %2 valori")
                                 .arg(opName(op))
                                 .arg(max));
    }
    const bool isRange =
        op == Op::Less || op == Op::LessOrEqual || op == Op::Greater || op == Op::GreaterOrEqual;
    // Null has no useful place in a range, so it is refused here rather than left to match
    // nothing.
    if (isRange && value.isNull())
        return withError(QStringLiteral("null ammette solo i confronti '==' e '!='"));
    int arrayOps = 0;
    for (const Filter &f : m_filters) {
        // The comparison yields a bool that adds 0 or 1, so this counts the array filters already
        // present.
        arrayOps += f.op == Op::ArrayContains || f.op == Op::ArrayContainsAny;
    }
    if ((op == Op::ArrayContains || op == Op::ArrayContainsAny) && arrayOps > 0)
        return withError(QStringLiteral(
            "Una query ammette un solo filtro 'array-contains' o 'array-contains-any'"));
    // This check and the next one cover the same pairs from both sides, so the order of where()
    // calls does not matter: '!=' then 'not-in' fails here, 'not-in' then '!=' fails below. A
    // change to one needs the matching change to the other. Two 'in' filters pass both.
    if (op == Op::NotIn) {
        for (const Filter &f : m_filters) {
            if (f.op == Op::NotIn || f.op == Op::NotEqual || f.op == Op::In ||
                f.op == Op::ArrayContainsAny)
                return withError(QStringLiteral(
                    "'not-in' non si combina con '!=', 'in', 'not-in' o 'array-contains-any'"));
        }
    }
    if ((op == Op::NotEqual || op == Op::In || op == Op::ArrayContainsAny)) {
        for (const Filter &f : m_filters) {
            if (f.op == Op::NotIn || (op == Op::NotEqual && f.op == Op::NotEqual))
                return withError(
                    QStringLiteral("Combinazione di filtri non ammessa con '%1'").arg(opName(op)));
        }
    }
    Query q = *this;
    q.m_filters.append(Filter{field, op, value});
    return q;
}

Query Query::orderBy(const FieldPath &field, Direction direction) const {
    if (!field.isValid())
        return withError(QStringLiteral("Percorso di campo non valido \"%1\"")
                             .arg(field.segments().join(QLatin1Char('.'))));
    Query q = *this;
    // The order of calls is the order of precedence: a later ordering only decides between
    // documents that are equal in the earlier ones.
    q.m_orderings.append(Ordering{field, direction});
    return q;
}

Query Query::limit(int n) const {
    Query q = *this;
    // limit(0) also removes a cap set earlier in the chain.
    if (n >= 1)
        q.m_limit = n;
    else
        q.m_limit.reset();
    return q;
}

Query Query::startAfter(const DocumentSnapshot &snapshot) const {
    if (!snapshot.exists())
        return withError(
            QStringLiteral("Un cursore non può partire da un documento che non esiste"));
    Query q = *this;
    // The cursor holds its own copy of the snapshot, so the caller's may go away; copies of this
    // query share that one object. Any cursor set before is replaced, since a query has a single
    // start.
    q.m_start = Cursor{{}, std::make_shared<const DocumentSnapshot>(snapshot), false};
    return q;
}

Query Query::startAfter(const QList<Value> &values) const {
    Query q = *this;
    // The values belong to the orderings by position, the first value to the first ordering. Their
    // number is not checked here, because orderings can still be added.
    q.m_start = Cursor{values, nullptr, false};
    return q;
}

Query Query::startAt(const DocumentSnapshot &snapshot) const {
    if (!snapshot.exists())
        return withError(
            QStringLiteral("Un cursore non può partire da un documento che non esiste"));
    Query q = *this;
    q.m_start = Cursor{{}, std::make_shared<const DocumentSnapshot>(snapshot), true};
    return q;
}

Query Query::startAt(const QList<Value> &values) const {
    Query q = *this;
    q.m_start = Cursor{values, nullptr, true};
    return q;
}

QString Query::toString() const {
    QString s = QStringLiteral("Query(") + m_collection.path();
    // The three texts go into one arg() call, which fills the places in a single pass; with
    // chained calls, a "%2" inside a field name or value would be taken for a place to fill. The
    // cursor is not printed, so queries that differ only in their start read the same.
    for (const Filter &f : m_filters)
        s += QStringLiteral(" where %1 %2 %3")
                 .arg(f.field.toString(), opName(f.op), f.value.debugString());
    for (const Ordering &o : m_orderings)
        s += QStringLiteral(" order by %1%2")
                 .arg(o.field.toString(),
                      o.direction == Direction::Descending ? QStringLiteral(" desc") : QString());
    if (m_limit)
        s += QStringLiteral(" limit %1").arg(*m_limit);
    return s + QLatin1Char(')');
}

} // namespace orv::db
