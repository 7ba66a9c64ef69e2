/*
 * Turns a JSON file of index definitions into a list of checked values. readIndexDefinitions loads
 * the bytes, parseIndexDefinitions validates them entry by entry, and parseFieldPathText splits
 * each field path into segments. The first problem ends the parse with an error built by bad, so
 * the caller gets either the complete list or none of it. IndexDefinition::signature works apart
 * from the parsing and renders a definition as one line of text.
 */
#include "platform/db/index_definitions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orv::db {

namespace {

// Each failure carries the same code, an unreadable file included; only the message tells them
// apart, with indexes and fields counted from 1.
core::Error bad(const QString &message) {
    return core::Error{QStringLiteral("invalid-argument"),
                       QStringLiteral("File degli indici non valido: %1").arg(message)};
}

} // namespace

// Splits at dots, except between backquotes, where a dot is an ordinary character: a.`b.c`.d gives
// the segments a, b.c and d. Malformed text gives nullopt. `wasQuoted` remembers that the current
// segment came from quotes, until the next dot clears it.
std::optional<FieldPath> parseFieldPathText(const QString &text) {
    QStringList segments;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character as it is, which is how a
            // backquote or a backslash gets into a segment. With nothing after it the text is
            // refused.
            if (c == QLatin1Char('\\')) {
                if (i + 1 >= text.size())
                    return std::nullopt;
                current.append(text[++i]);
            } else if (c == QLatin1Char('`')) {
                quoted = false;
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('`')) {
            // A quote may open only at the start of a segment, and once per segment: both a`b` and
            // `a``b` are refused.
            if (!current.isEmpty() || wasQuoted)
                return std::nullopt;
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char('.')) {
            // Refuses a leading dot, two dots in a row and an empty pair of quotes before a dot.
            if (current.isEmpty())
                return std::nullopt;
            segments << current;
            current.clear();
            wasQuoted = false;
        } else {
            // After a closing quote only a dot or the end may follow, so `a`b is refused.
            if (wasQuoted)
                return std::nullopt;
            current.append(c);
        }
    }
    // Catches an unclosed quote, an empty text and a trailing dot, none of which the loop can see.
    if (quoted || current.isEmpty())
        return std::nullopt;
    segments << current;
    return FieldPath(segments);
}

// Fields are written in their listed order, so the same fields in another order give another
// signature. The id direction is always written out, even when the file left it implicit.
QString IndexDefinition::signature() const {
    QString s = collectionGroup +
                (collectionGroupScope ? QStringLiteral("|group") : QStringLiteral("|coll"));
    for (const Field &f : fields) {
        s += QLatin1Char('|') + f.path.toString() + QLatin1Char(':');
        s += f.mode == Field::Mode::Ascending    ? QStringLiteral("asc")
             : f.mode == Field::Mode::Descending ? QStringLiteral("desc")
                                                 : QStringLiteral("contains");
    }
    s += idDescending ? QStringLiteral("|id:desc") : QStringLiteral("|id:asc");
    return s;
}

core::Result<QList<IndexDefinition>> parseIndexDefinitions(const QByteArray &json) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return bad(parseError.errorString());
    if (!doc.isObject())
        return bad(QStringLiteral("manca l'oggetto principale"));
    const QJsonObject root = doc.object();
    const QJsonValue indexesValue = root.value(QLatin1String("indexes"));
    // A missing key is fine and becomes an empty array below, so the result is an empty list. An
    // explicit JSON null is not undefined and is refused.
    if (!indexesValue.isUndefined() && !indexesValue.isArray())
        return bad(QStringLiteral("\"indexes\" non è un array"));
    // Only the type is checked; the entries have no effect on the result.
    const QJsonValue overrides = root.value(QLatin1String("fieldOverrides"));
    if (!overrides.isUndefined() && !overrides.isArray())
        return bad(QStringLiteral("\"fieldOverrides\" non è un array"));

    QList<IndexDefinition> out;
    const QJsonArray indexes = indexesValue.toArray();
    for (qsizetype n = 0; n < indexes.size(); ++n) {
        const QString where = QStringLiteral("indice %1: ").arg(n + 1);
        if (!indexes[n].isObject())
            return bad(where + QStringLiteral("non è un oggetto"));
        const QJsonObject index = indexes[n].toObject();
        IndexDefinition def;
        const QJsonValue group = index.value(QLatin1String("collectionGroup"));
        // checkId answers with an empty text when the id is acceptable.
        if (!group.isString() || !checkId(group.toString()).isEmpty())
            return bad(where + QStringLiteral("\"collectionGroup\" mancante o non valido"));
        def.collectionGroup = group.toString();
        const QJsonValue scope = index.value(QLatin1String("queryScope"));
        // A missing scope means a single collection. A value that is not a string converts to an
        // empty text, matches neither name and ends in the error.
        if (scope.isUndefined() || scope.toString() == QLatin1String("COLLECTION"))
            def.collectionGroupScope = false;
        else if (scope.toString() == QLatin1String("COLLECTION_GROUP"))
            def.collectionGroupScope = true;
        else
            return bad(where + QStringLiteral("\"queryScope\" non valido"));
        const QJsonValue fieldsValue = index.value(QLatin1String("fields"));
        if (!fieldsValue.isArray() || fieldsValue.toArray().isEmpty())
            return bad(where + QStringLiteral("\"fields\" mancante o vuoto"));
        const QJsonArray fields = fieldsValue.toArray();
        int contains = 0;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (!fields[i].isObject())
                return bad(where + QStringLiteral("campo %1 non è un oggetto").arg(i + 1));
            const QJsonObject f = fields[i].toObject();
            const QJsonValue pathValue = f.value(QLatin1String("fieldPath"));
            if (!pathValue.isString())
                return bad(where + QStringLiteral("campo %1 senza \"fieldPath\"").arg(i + 1));
            const QJsonValue order = f.value(QLatin1String("order"));
            const QJsonValue arrayConfig = f.value(QLatin1String("arrayConfig"));
            // The two tests are equal when both keys are present or both are missing, so exactly
            // one of them must be given.
            if (order.isUndefined() == arrayConfig.isUndefined())
                return bad(
                    where +
                    QStringLiteral("campo %1: serve \"order\" oppure \"arrayConfig\"").arg(i + 1));
            IndexDefinition::Field field;
            if (!order.isUndefined()) {
                if (order.toString() == QLatin1String("ASCENDING"))
                    field.mode = IndexDefinition::Field::Mode::Ascending;
                else if (order.toString() == QLatin1String("DESCENDING"))
                    field.mode = IndexDefinition::Field::Mode::Descending;
                else
                    return bad(where + QStringLiteral("campo %1: \"order\" non valido").arg(i + 1));
            } else {
                if (arrayConfig.toString() != QLatin1String("CONTAINS"))
                    return bad(where +
                               QStringLiteral("campo %1: \"arrayConfig\" non valido").arg(i + 1));
                field.mode = IndexDefinition::Field::Mode::Contains;
                ++contains;
            }
            const QString text = pathValue.toString();
            // This name stands for the document id. It sets only the id direction and is not
            // stored among the fields, hence the `continue`; it must come last and cannot be an
            // array field.
            if (text == QLatin1String("__name__")) {
                if (i + 1 != fields.size() || field.mode == IndexDefinition::Field::Mode::Contains)
                    return bad(where +
                               QStringLiteral("\"__name__\" può essere solo l'ultimo campo"));
                def.idDescending = field.mode == IndexDefinition::Field::Mode::Descending;
                continue;
            }
            const auto path = parseFieldPathText(text);
            if (!path || !path->isValid())
                return bad(
                    where +
                    QStringLiteral("campo %1: percorso \"%2\" non valido").arg(i + 1).arg(text));
            field.path = *path;
            // Only the path is compared, so one field cannot appear both with an order and with an
            // array mode.
            for (const auto &other : def.fields) {
                if (other.path == field.path)
                    return bad(where + QStringLiteral("campo \"%1\" ripetuto").arg(text));
            }
            def.fields.append(field);
            // Each ordered field overwrites the id direction, so the last one decides it: a
            // ascending, then b descending, leaves ids descending. A closing "__name__" entry is
            // handled later still and so overrides this.
            if (field.mode != IndexDefinition::Field::Mode::Contains)
                def.idDescending = field.mode == IndexDefinition::Field::Mode::Descending;
        }
        if (contains > 1)
            return bad(where + QStringLiteral("al massimo un campo con \"arrayConfig\""));
        // Reached when "__name__" was the only entry: the array was not empty, yet nothing was
        // stored from it.
        if (def.fields.isEmpty())
            return bad(where + QStringLiteral("nessun campo oltre a \"__name__\""));
        out.append(def);
    }
    return out;
}

core::Result<QList<IndexDefinition>> readIndexDefinitions(const QString &filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return bad(QStringLiteral("impossibile leggere %1: %2").arg(filePath, file.errorString()));
    // The bytes are parsed whole, and an empty file fails as invalid JSON instead of giving an
    // empty list.
    return parseIndexDefinitions(file.readAll());
}

} // namespace orv::db
