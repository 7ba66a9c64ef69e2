#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orv::admin {

// What a JSON parser lets pass but an import must not: an integer beyond 64
// bits (it would turn into an inexact number) and a key repeated in one object
// (only one of the values would count). The text is valid JSON already. Gives
// the first such fault with its byte position, or an empty text.
QString strictJsonProblem(const QByteArray &json);

// Where the items of the file's two arrays lie in its text, [start, end) each,
// for a text of the form the export writes: one object with at most the keys
// "documents" and "accounts" (each once, escapes in them read), each holding
// an array, after a byte-order mark or none. Each item's text can then be parsed and read on its
// own, so that the whole file is never held parsed at once. The items' own contents are not checked
// here. Nothing for a text of any other form.
struct TopLevelItems {
    QList<std::pair<qsizetype, qsizetype>> documents;
    QList<std::pair<qsizetype, qsizetype>> accounts;
};
std::optional<TopLevelItems> topLevelItems(const QByteArray &json);

// What the JSON text json[from, to) of one document tells before it is
// parsed: at least the size its fields will have once stored, as
// db::documentSize() counts them (each stored text by its bytes, an escape
// as one; each number as 8 bytes; true, false and null as 1; a tag ("$...")
// and a text tagged by it as nothing), so that a document far over the
// limit is refused without being parsed; and where the text of its "path"
// lies (quotes included; empty when it has none), to name it.
struct DocumentText {
    qint64 leastFieldsSize = 0;
    std::pair<qsizetype, qsizetype> path{0, 0};
};
DocumentText documentText(const QByteArray &json, qsizetype from, qsizetype to);

} // namespace orv::admin
