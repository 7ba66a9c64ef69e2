#pragma once

#include <QByteArray>
#include <QString>

namespace orv::admin {

// What a JSON parser lets pass but an import must not: an integer beyond 64
// bits (it would turn into an inexact number) and a key repeated in one object
// (only one of the values would count). The text is valid JSON already. Gives
// the first such fault with its byte position, or an empty text.
QString strictJsonProblem(const QByteArray &json);

} // namespace orv::admin
