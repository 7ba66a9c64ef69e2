/*
 * Encodes a WriteBatch as the API's Write messages, stopping at the first bad write. For each set
 * or update, encodeWrites names the document, then encodeSet or encodeUpdate goes through the
 * fields and feeds a WriteBuilder, which puts plain values in the document and transforms in a
 * list beside it. The field mask decides what the server touches: a path in both mask and document
 * is set, one in the mask alone is deleted, and fields outside the mask are kept.
 */
#include "platform/db/cloud/proto_writes.h"

namespace orv::db::cloud {

namespace {

core::Error invalid(const QString &message) {
    return core::Error{QString::fromLatin1(code::InvalidArgument), message};
}

std::string fieldPathText(const FieldPath &path) {
    return utf8(path.toString());
}

// One write being built: its document fields, mask and transforms.
class WriteBuilder {
public:
    WriteBuilder(const DatabasePath &db, api::Write *write)
        : m_db(db)
        , m_write(write) {}

    // Puts `value` at `path` in the document: plain values as they are, maps
    // walked into (a transform inside becomes a field transform, the map stays
    // in the document), deletes allowed only where `allowDelete`.
    bool put(const FieldPath &path, const Value &value, bool allowDelete, QString *error) {
        // Transforms leave before slotFor runs, since slotFor would create the field in the
        // document, and a deleted field must be missing from it.
        if (const Transform *t = value.transform())
            return addTransform(path, *t, allowDelete, error);
        api::Value *slot = slotFor(path);
        if (value.kind() != Value::Kind::Map)
            return toProto(value, m_db, slot, error);
        // Chooses the map kind even if the loop adds no field, so an empty map, or one holding
        // only transforms, is still sent as a map.
        slot->mutable_map_value();
        const Map &m = value.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            const QString why = checkFieldSegment(it.key());
            if (!why.isEmpty()) {
                *error = QStringLiteral("Campo non valido: %1").arg(why);
                return false;
            }
            // Each key starts again from the document's root; slotFor goes through the maps
            // already made, so siblings end up in the same parent.
            if (!put(child(path, it.key()), it.value(), allowDelete, error))
                return false;
        }
        return true;
    }

    void addMask(const FieldPath &path) {
        m_write->mutable_update_mask()->add_field_paths(fieldPathText(path));
    }

private:
    static FieldPath child(const FieldPath &parent, const QString &key) {
        QStringList segments = parent.segments();
        segments.append(key);
        return FieldPath(segments);
    }

    bool addTransform(const FieldPath &path, const Transform &t, bool allowDelete, QString *error) {
        // A delete has no field transform in the API. It is expressed by the mask alone, to which
        // encodeSet or encodeUpdate has added the path before calling put.
        if (t.kind == Transform::Kind::Delete) {
            if (!allowDelete) {
                *error =
                    QStringLiteral("deleteField() è ammesso solo in update() e in set() con merge");
                return false;
            }
            return true; // in the mask, absent from the document
        }
        api::DocumentTransform::FieldTransform *ft = m_write->add_update_transforms();
        ft->set_field_path(fieldPathText(path));
        switch (t.kind) {
        case Transform::Kind::ServerTimestamp:
            ft->set_set_to_server_value(api::DocumentTransform::FieldTransform::REQUEST_TIME);
            return true;
        case Transform::Kind::Increment:
            // `operands` can be null, so it is tested before it is read.
            if (!t.operands || t.operands->size() != 1 || !t.operands->first().isNumber()) {
                *error = QStringLiteral("increment() richiede un numero");
                return false;
            }
            return toProto(t.operands->first(), m_db, ft->mutable_increment(), error);
        case Transform::Kind::ArrayUnion:
        case Transform::Kind::ArrayRemove: {
            api::ArrayValue *elements = t.kind == Transform::Kind::ArrayUnion
                                            ? ft->mutable_append_missing_elements()
                                            : ft->mutable_remove_all_from_array();
            // The transform's kind was chosen by the mutable call above, so without operands an
            // empty list is sent, not a field transform with no kind.
            if (!t.operands)
                return true;
            for (const Value &e : *t.operands) {
                // Operands are elements of the stored array, so one that is itself an array is
                // refused.
                if (!toProto(e, m_db, elements->add_values(), error, true))
                    return false;
            }
            return true;
        }
        // Handled before the switch; listed to keep the cases complete.
        case Transform::Kind::Delete:
            break;
        }
        return true;
    }

    // The value slot at `path` inside the document, making the maps on the way.
    api::Value *slotFor(const FieldPath &path) {
        auto *fields = m_write->mutable_update()->mutable_fields();
        const QStringList &segments = path.segments();
        // The path needs at least one segment, as the loop ends only at the last one. For a.b.c,
        // the slots of a and b become maps and the slot of c is returned.
        for (qsizetype i = 0;; ++i) {
            api::Value &slot = (*fields)[utf8(segments[i])];
            if (i + 1 == segments.size())
                return &slot;
            fields = slot.mutable_map_value()->mutable_fields();
        }
    }

    // Both are borrowed and must outlive the builder, which encodeWrites makes anew for each set
    // or update.
    const DatabasePath &m_db;
    api::Write *m_write;
};

// The leaf paths of the data of a merging set: maps are walked into, except
// empty ones.
void mergeLeaves(const Map &data, QStringList &prefix, QList<std::pair<FieldPath, Value>> &out) {
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        // `prefix` is one list shared by the whole recursion and is back to its former content
        // after each key. {a: {b: 1, c: {}}} gives the leaves a.b = 1 and a.c = {}.
        prefix.append(it.key());
        // Walking into an empty map would yield no leaf and lose it. As a leaf it enters the mask
        // and replaces what the field held.
        if (it->kind() == Value::Kind::Map && !it->toMap().isEmpty())
            mergeLeaves(it->toMap(), prefix, out);
        else
            out.append({FieldPath(prefix), it.value()});
        prefix.removeLast();
    }
}

bool encodeSet(const WriteBatch::Write &w, WriteBuilder &builder, QString *error) {
    // A set without merge has no mask and replaces the whole document, so a delete has nothing to
    // act on and is refused.
    if (!w.merge) {
        for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
            const QString why = checkFieldSegment(it.key());
            if (!why.isEmpty()) {
                *error = QStringLiteral("Campo non valido: %1").arg(why);
                return false;
            }
            if (!builder.put(FieldPath(QStringList{it.key()}), it.value(), false, error))
                return false;
        }
        return true;
    }
    QStringList prefix;
    QList<std::pair<FieldPath, Value>> leaves;
    mergeLeaves(w.data, prefix, leaves);
    for (const auto &[path, value] : leaves) {
        // mergeLeaves joins keys unchecked, so bad ones are caught here.
        if (!path.isValid()) {
            *error = QStringLiteral("Percorso di campo non valido \"%1\"").arg(path.toString());
            return false;
        }
        const Transform *t = value.transform();
        // Other transforms stay out of the mask: listed there but absent from the document, the
        // field would be deleted first, and an increment would lose the number it adds to.
        if (!t || t->kind == Transform::Kind::Delete)
            builder.addMask(path);
        if (!builder.put(path, value, true, error))
            return false;
    }
    return true;
}

bool encodeUpdate(const WriteBatch::Write &w, WriteBuilder &builder, QString *error) {
    if (w.updates.isEmpty()) {
        *error = QStringLiteral("update() senza campi");
        return false;
    }
    for (qsizetype i = 0; i < w.updates.size(); ++i) {
        const auto &[path, value] = w.updates[i];
        if (!path.isValid()) {
            *error = QStringLiteral("Percorso di campo non valido \"%1\"")
                         .arg(path.segments().join(QLatin1Char('.')));
            return false;
        }
        // Every ordered pair is tested, so a and a.b clash whichever comes first. Otherwise one
        // put could overwrite what the other had placed in the document.
        for (qsizetype j = 0; j < w.updates.size(); ++j) {
            if (i != j && w.updates[j].first.isPrefixOf(path)) {
                *error = QStringLiteral("Percorsi di campo sovrapposti in update(): %1")
                             .arg(path.toString());
                return false;
            }
        }
        const Transform *t = value.transform();
        // The mask gets the given path, not its leaves as in a merge, so a map replaces the whole
        // field. Updating a to {n: increment(1), k: 2} masks a, sends a as {k: 2} and adds a field
        // transform on a.n.
        if (!t || t->kind == Transform::Kind::Delete)
            builder.addMask(path);
        // Only a whole field may be deleted, not a field inside a given map.
        if (!builder.put(path, value, t != nullptr, error))
            return false;
    }
    return true;
}

} // namespace

core::Status encodeWrites(const WriteBatch &batch, const DatabasePath &db,
                          google::protobuf::RepeatedPtrField<api::Write> *out) {
    if (!batch.error().isEmpty())
        return invalid(batch.error());
    if (batch.writes().size() > kMaxBatchWrites)
        return invalid(
            QStringLiteral("Un batch ammette al massimo %1 scritture").arg(kMaxBatchWrites));
    for (const WriteBatch::Write &w : batch.writes()) {
        if (!w.reference.isValid())
            return invalid(w.reference.error());
        api::Write *write = out->Add();
        const std::string name = db.name(w.reference.path());
        if (w.type == WriteBatch::Write::Type::Delete) {
            // The deletion and the updated document share one oneof: going on to mutable_update()
            // would clear the deletion, hence the `continue`.
            write->set_delete_(name);
            continue;
        }
        write->mutable_update()->set_name(name);
        WriteBuilder builder(db, write);
        QString error;
        bool ok;
        // A merge or an update always carries a mask, even an empty one (only
        // transforms): without one the write would replace the whole document.
        if (w.type == WriteBatch::Write::Type::Set) {
            ok = encodeSet(w, builder, &error);
            if (w.merge)
                write->mutable_update_mask();
        } else {
            ok = encodeUpdate(w, builder, &error);
            write->mutable_update_mask();
            // Without this condition, an update of a missing document would create it.
            write->mutable_current_document()->set_exists(true);
        }
        if (!ok)
            return invalid(error);
    }
    return {};
}

} // namespace orv::db::cloud
