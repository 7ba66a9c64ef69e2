/*
 * Reads a document snapshot's fields, giving an empty result instead of failing when it holds no
 * data.
 */
#include "platform/db/snapshot.h"

namespace orv::db {

const Map &DocumentSnapshot::data() const {
    // Shared and static, so the returned reference stays valid after the call.
    static const Map empty;
    return m_data ? *m_data : empty;
}

std::optional<Value> DocumentSnapshot::get(const FieldPath &field) const {
    if (!m_data || field.isEmpty())
        return std::nullopt;
    const Map *map = &*m_data;
    const QStringList &segments = field.segments();
    for (qsizetype i = 0; i < segments.size(); ++i) {
        auto it = map->constFind(segments[i]);
        if (it == map->cend())
            return std::nullopt;
        // Returns a copy, independent of the snapshot.
        if (i + 1 == segments.size())
            return *it;
        if (it->kind() != Value::Kind::Map)
            return std::nullopt;
        map = &it->toMap();
    }
    return std::nullopt;
}

} // namespace orv::db
