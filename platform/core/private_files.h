#pragma once

#include <QString>

#include <optional>

namespace orv::core {

// The data files hold every account's password hash and every company's
// data: what the program creates is for the computer account running it.

// Makes `folder` and its missing parents with mode 0700; folders that exist
// keep their mode. False when it cannot be made.
bool makePrivateFolder(const QString &folder);

// Creates `file` empty with mode 0600 when it does not exist (an existing
// file is left as it is). False when it cannot be created.
bool createPrivateFile(const QString &file);

// Takes the rights of group and others off an existing folder or file (one an
// older version or a person made readable to others). Nothing when it is for
// its owner only or does not exist; else why it could not be changed.
std::optional<QString> restrictToOwner(const QString &path);

} // namespace orv::core
