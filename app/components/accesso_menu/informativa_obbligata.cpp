#include "components/accesso_menu/informativa_obbligata.h"

#include "components/utente_corrente/utente_corrente.h"
#include "platform/core/stream.h"

#include <QDebug>

namespace orv {

namespace {

core::Subscription &seguiRecord() {
    static core::Subscription sub;
    return sub;
}

core::Subscription &seguiAccesso() {
    static core::Subscription sub;
    return sub;
}

} // namespace

InformativaObbligata &InformativaObbligata::instance() {
    static InformativaObbligata vincolo;
    return vincolo;
}

void InformativaObbligata::obbliga(const QString &uid) {
    m_uid = uid;
    const bool prima = m_attiva;
    m_attiva = true;
    // The acceptance may come from another device: the record says so.
    seguiRecord() = utenteCorrenteRecordStream().subscribe(
        [](const std::optional<UsersRecord> &record) {
            InformativaObbligata &v = instance();
            if (!v.m_attiva || !record)
                return;
            // Another account's record (a late one of an earlier sign-in)
            // says nothing about this one.
            if (record->privacy() && (v.m_uid.isEmpty() || record->reference().id() == v.m_uid))
                v.libera();
        },
        [](const core::StreamError &e) {
            // The hold stays until accepted or signed out: it only fails closed.
            qWarning().noquote() << QStringLiteral("Informativa: record utente non letto: ") +
                                        e.message;
        });
    // Signing out, or another account signing in, ends the hold.
    seguiAccesso() = utenteCorrenteAccessoStream().subscribe(
        [](const QString &uidOra) {
            InformativaObbligata &v = instance();
            if (v.m_attiva && !v.m_uid.isEmpty() && uidOra != v.m_uid)
                v.libera();
        },
        [](const core::StreamError &e) {
            qWarning().noquote() << QStringLiteral("Informativa: stato di accesso non letto: ") +
                                        e.message;
        });
    if (!prima && m_attiva)
        Q_EMIT cambiata();
}

void InformativaObbligata::libera() {
    seguiRecord().reset();
    seguiAccesso().reset();
    m_uid.clear();
    if (!m_attiva)
        return;
    m_attiva = false;
    Q_EMIT cambiata();
}

bool informativaObbligata() {
    return InformativaObbligata::instance().attiva();
}

} // namespace orv
