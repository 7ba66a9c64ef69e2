/*
 * Keeps a map from document id to trimmed kitchen text in memory, fed by a listener on one
 * Firestore collection. The sign-in hook opens the listener when a uid arrives and drops listener
 * and map when it becomes empty; a lookup also opens the listener if it is down. Each snapshot
 * replaces the map and notifies, while a failure keeps the last map and schedules a new attempt.
 * Callbacks carry the generation they were made in and do nothing once reimposta has moved it on.
 */
#include "components/cucine_aziende/cucine_aziende.h"

#include "backend/backend.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/db/query.h"

#include <QDebug>

#include <algorithm>
#include <chrono>

namespace orv {

namespace {

const QString kCollezione = QStringLiteral("cucineAziende");
const QString kCampoCucina = QStringLiteral("cucina");

} // namespace

CucineAziende &CucineAziende::instance() {
    // Never deleted, so no destructor runs at process exit.
    static CucineAziende *unica = new CucineAziende();
    return *unica;
}

void CucineAziende::avviaSuAuth() {
    // Without a database the flag stays false, so a later call can still install the hook.
    if (m_agganciato || !hasFirestore())
        return;
    m_agganciato = true;
    const quint64 generazione = m_generazione;
    m_aggancio = utenteCorrenteAccessoStream().subscribe([this, generazione](const QString &uid) {
        if (generazione != m_generazione)
            return;
        if (!uid.isEmpty())
            _avvia();
        else
            suDisconnessione();
    });
}

void CucineAziende::_avvia() {
    if (m_inAscolto || !hasFirestore())
        return;
    if (utenteCorrenteUid().isEmpty())
        return;
    // Set before listen is called, so a lookup made while it runs does not open a second listener.
    m_inAscolto = true;
    const quint64 generazione = m_generazione;
    m_ascolto = firestore().listen(
        db::Query(db::CollectionReference(kCollezione)),
        [this, generazione](const db::QuerySnapshot &snapshot) {
            if (generazione != m_generazione)
                return;
            // Built from nothing for each snapshot, so a company whose document is gone also
            // leaves the map.
            Mappa nuova;
            for (const db::DocumentSnapshot &doc : snapshot.docs) {
                QString cucina;
                const auto it = doc.data().constFind(kCampoCucina);
                if (it != doc.data().cend())
                    cucina = it->toString().trimmed(); // a value that is not a text: no kitchen
                nuova.insert(doc.id(), cucina);
            }
            m_mappa = std::move(nuova);
            m_ritardo = 1;
            m_fallita = false;
            notifica();
        },
        [this, generazione](const core::Error &error) {
            if (generazione != m_generazione)
                return;
            suFallimento(error.message.isEmpty()
                             ? error.code
                             : error.code + QStringLiteral(": ") + error.message);
        });
}

void CucineAziende::suDisconnessione() {
    m_timerRiprova.reset();
    m_ascolto.reset();
    m_inAscolto = false;
    m_fallita = false;
    m_mappa.reset();
    m_ritardo = 1;
    notifica();
}

void CucineAziende::suFallimento(const QString &testo) {
    qWarning().noquote() << QStringLiteral("CucineAziende: listener caduto (%1), riarmo tra %2 s")
                                .arg(testo)
                                .arg(m_ritardo);
    // Dropped later: this runs inside the listener's own callback.
    core::Subscription vecchio = std::move(m_ascolto);
    // Must be false before the timer fires, since _avvia returns at once while it is true.
    m_inAscolto = false;
    m_timerRiprova.reset();
    if (utenteCorrenteUid().isEmpty())
        return;
    const quint64 generazione = m_generazione;
    m_timerRiprova = core::clock().schedule(std::chrono::seconds(m_ritardo), [this, generazione] {
        if (generazione != m_generazione)
            return;
        _avvia();
    });
    // The timer above already took the old value: the waits run 1, 2, 4, 8, 16 and then 30, as 32
    // is clamped.
    m_ritardo = std::clamp(m_ritardo * 2, 1, 30);
    m_fallita = true;
    Q_EMIT fallita();
}

void CucineAziende::notifica() {
    Q_EMIT cambiata();
}

QString CucineAziende::cucinaDi(const QString &azienda) {
    // The answer comes from the map as it is now, so before the first snapshot it can be empty;
    // cambiata tells when to ask again.
    _avvia();
    return cucinaDaMappa(m_mappa.value_or(Mappa()), azienda);
}

core::Subscription CucineAziende::aggiungiAscoltatore(std::function<void()> callback) {
    auto connessione = std::make_shared<QMetaObject::Connection>(
        connect(this, &CucineAziende::cambiata, this, [callback = std::move(callback)] {
            if (callback)
                callback();
        }));
    // Cuts this one connection only; other callbacks share the same sender and receiver and stay
    // connected.
    return core::Subscription([connessione] { QObject::disconnect(*connessione); });
}

void CucineAziende::reimposta() {
    // Raised first, so a callback still pending from before the reset finds another number and
    // returns.
    ++m_generazione;
    m_aggancio.reset();
    m_agganciato = false;
    m_timerRiprova.reset();
    m_ascolto.reset();
    m_inAscolto = false;
    m_fallita = false;
    m_mappa.reset();
    m_ritardo = 1;
}

QString cucinaDaMappa(const CucineAziende::Mappa &mappa, const QString &azienda) {
    if (azienda.isEmpty())
        return QString();
    return mappa.value(azienda);
}

QString cucinaUtenteCorrente() {
    const std::optional<UsersRecord> record = currentUserRecord();
    return CucineAziende::instance().cucinaDi(record ? record->azienda() : QString());
}

bool haMensaCorrente() {
    return !cucinaUtenteCorrente().isEmpty();
}

} // namespace orv
