#pragma once

#include "backend/schema/users_record.h"
#include "platform/core/stream.h"

#include <QString>

#include <functional>
#include <optional>

namespace orv {

// The signed-in account as the shared components read it. The sign-in layer
// plugs its own readers in at start-up (and tests plug theirs); each unset
// reader has a working default taken from the kept users record.
struct FontiUtenteCorrente {
    // The signed-in uid, "" when signed out. Default: the id of the kept
    // users record.
    std::function<QString()> uid;
    // The signed-in e-mail, "" when signed out. Default: the kept record's.
    std::function<QString()> email;
    // The live users record of the signed-in account; none while signed out
    // or before it arrives. Default: a stream fed by notificaRecordUtente.
    std::function<core::Stream<std::optional<UsersRecord>>()> record;
    // The sign-in state: the uid at once and at every sign-in and sign-out
    // ("" when signed out). Default: derived from the record stream.
    std::function<core::Stream<QString>()> accesso;
};
FontiUtenteCorrente &fontiUtenteCorrente();

QString utenteCorrenteUid();
QString utenteCorrenteEmail();
core::Stream<std::optional<UsersRecord>> utenteCorrenteRecordStream();
core::Stream<QString> utenteCorrenteAccessoStream();

// Feeds the default record stream (and keeps the record as the current one).
void notificaRecordUtente(const std::optional<UsersRecord> &record);

} // namespace orv
