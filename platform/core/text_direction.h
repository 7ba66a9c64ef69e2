#pragma once

#include <QString>

namespace orv::core {

// Whether `text` holds an explicit directional control (U+202A–U+202E,
// U+2066–U+2069): drawn, it reorders what follows it (a name ending "U+202E ZQ fdp.exe"
// shows as "exe.pdf QZ").
bool hasDirectionalControls(const QString &text);
// `text` without its explicit directional controls.
QString withoutDirectionalControls(const QString &text);
// The error shown when a typed name, title or file name holds one.
QString directionalControlsError();

} // namespace orv::core
