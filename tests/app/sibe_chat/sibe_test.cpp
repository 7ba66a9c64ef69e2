/*
 * Gives the assistant's tests their shared steps: sign in, open the chat, fake the server and move
 * time. The fake server answers a call and also writes the conversation through timers on the
 * manual clock, so nothing is stored or answered until a test advances it. The user's id is kept
 * from sign-in and marks the conversations prepared in advance.
 */
#include "tests/app/sibe_chat/sibe_test.h"

#include "backend/schema/util/firestore_util.h"
#include "tessel_flow/router/nav.h"

namespace orv::test {

// Company and privacy overwrite what the caller passes, while `grado` defaults to 1 just when it
// is absent. The account has to exist before the sign-in.
QString SibeTest::entra(QVariantMap campi, int larghezza) {
    campi.insert(QStringLiteral("azienda"), QStringLiteral("Acme"));
    campi.insert(QStringLiteral("privacy"), true);
    if (!campi.contains(QStringLiteral("grado")))
        campi.insert(QStringLiteral("grado"), 1);
    m_uid = account(QString::fromLatin1(kEmail), campi);
    avvia(larghezza);
    accedi(QString::fromLatin1(kEmail));
    return m_uid;
}

void SibeTest::apriChat() {
    m_app->router()->pushNamed(QStringLiteral("SibeChat"));
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::SibeChatWidget")))
        << paginaMostrata().toStdString();
    settle();
}

void SibeTest::salva(const QString &path, const QVariantMap &campi) {
    // Not awaited: the server writes while the call is still running.
    static_cast<void>(m_db->set(db::DocumentReference(path), mapToFirestore(campi)));
}

void SibeTest::serverSibe(const QString &risposta, std::chrono::milliseconds ritardo,
                          std::chrono::milliseconds salvaDopo) {
    // Captures by copy, because the handler runs long after the `risposta` reference passed in may
    // have ended.
    rispondi(QStringLiteral("chatSibe"), [=, this](const QJsonObject &a) {
        const QString id = a.value(QStringLiteral("sessionId")).toString();
        const QString conv = QStringLiteral("chatSibe/") + id;
        // Copied into both timers, so question and reply share a number even if another call
        // arrives meanwhile. The count runs across conversations.
        const int n = ++m_numero;
        // Stamped when the call arrives, not when it is stored. With a delay of 1 s the question
        // carries 0 s and the reply 1 s, so they sort correctly.
        const QVariantMap utente{
            {QStringLiteral("testo"), a.value(QStringLiteral("messaggio")).toString()},
            {QStringLiteral("ruolo"), QStringLiteral("user")},
            {QStringLiteral("timestamp"), m_clock.now()}};
        const QVariantMap testa{
            {QStringLiteral("idUtente"), a.value(QStringLiteral("idUtente")).toString()},
            {QStringLiteral("titolo"), QStringLiteral("Domanda ") + QString::number(n)},
            {QStringLiteral("ultimoMessaggio"), m_clock.now()}};
        // The tokens are kept in the fixture so that they outlive this handler.
        m_timer.push_back(core::clock().schedule(salvaDopo, [=, this] {
            salva(conv, testa);
            salva(conv + QStringLiteral("/messaggi/u") + QString::number(n), utente);
        }));
        m_timer.push_back(core::clock().schedule(ritardo, [=, this] {
            salva(conv + QStringLiteral("/messaggi/r") + QString::number(n),
                  {{QStringLiteral("testo"), risposta},
                   {QStringLiteral("ruolo"), QStringLiteral("assistant")},
                   {QStringLiteral("timestamp"), m_clock.now()}});
        }));
        // Uses the same delay as the stored reply, so both fall due at the same moment.
        return successo(QJsonObject{{QStringLiteral("risposta"), risposta}}, ritardo);
    });
}

void SibeTest::avanza(std::chrono::milliseconds quanto) {
    m_clock.advance(quanto);
    // Settles twice, giving work set off by the first round another round.
    settle();
    settle();
}

// Needs `m_uid`, so the account must be created first.
void SibeTest::conversazione(const QString &id, const QString &titolo, const QDateTime &ultimo,
                             const QStringList &testi) {
    scrivi(QStringLiteral("chatSibe/") + id, {{QStringLiteral("idUtente"), m_uid},
                                              {QStringLiteral("titolo"), titolo},
                                              {QStringLiteral("ultimoMessaggio"), ultimo}});
    // Messages alternate from the user and are one second apart, ending a second before `ultimo`:
    // two texts get -2 s and -1 s.
    for (int i = 0; i < testi.size(); ++i) {
        scrivi(QStringLiteral("chatSibe/%1/messaggi/m%2").arg(id).arg(i),
               {{QStringLiteral("testo"), testi[i]},
                {QStringLiteral("ruolo"),
                 i % 2 ? QStringLiteral("assistant") : QStringLiteral("user")},
                {QStringLiteral("timestamp"), ultimo.addSecs(i - testi.size())}});
    }
}

} // namespace orv::test
