/*
 * Answers who is signed in, either through a plugged-in reader or from the kept users record. The
 * readers are looked up at each call, so one set later serves later calls, while streams already
 * handed out keep their source.
 */
#include "components/utente_corrente/utente_corrente.h"

#include "backend/backend.h"
#include "platform/core/stream_ops.h"

namespace orv {

namespace {

core::BehaviorSubject<std::optional<UsersRecord>> &recordSubject() {
    // Created at first use from the record kept at that moment; later records reach it through
    // notificaRecordUtente.
    static core::BehaviorSubject<std::optional<UsersRecord>> subject(currentUserRecord());
    return subject;
}

} // namespace

FontiUtenteCorrente &fontiUtenteCorrente() {
    static FontiUtenteCorrente fonti;
    return fonti;
}

QString utenteCorrenteUid() {
    if (const auto &uid = fontiUtenteCorrente().uid)
        return uid();
    const std::optional<UsersRecord> record = currentUserRecord();
    return record ? record->reference().id() : QString();
}

QString utenteCorrenteEmail() {
    if (const auto &email = fontiUtenteCorrente().email)
        return email();
    const std::optional<UsersRecord> record = currentUserRecord();
    return record ? record->email() : QString();
}

core::Stream<std::optional<UsersRecord>> utenteCorrenteRecordStream() {
    if (const auto &record = fontiUtenteCorrente().record)
        return record();
    return recordSubject().stream();
}

core::Stream<QString> utenteCorrenteAccessoStream() {
    if (const auto &accesso = fontiUtenteCorrente().accesso)
        return accesso();
    // Built on the record stream, so a plugged-in `record` reader drives it too. An edited record
    // of the same account maps to the same id, and distinct keeps that from looking like a new
    // sign-in.
    return core::distinct(
        core::map(utenteCorrenteRecordStream(), [](const std::optional<UsersRecord> &record) {
            return record ? record->reference().id() : QString();
        }));
}

void notificaRecordUtente(const std::optional<UsersRecord> &record) {
    // The record is kept before it is sent, so a listener that asks for the default uid already
    // gets the new one.
    setCurrentUserRecord(record);
    recordSubject().add(record);
}

} // namespace orv
