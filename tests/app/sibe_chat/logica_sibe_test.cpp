/*
 * Checks the chat's pure logic with hand-made values, without opening a database or a window. The
 * first tests cover the session list: date labels, ordering, titles and the reading of a session
 * document. The others cover the conversation: how a message document becomes an entry, and when a
 * message just sent must still be shown beside the stored ones. Documents are built in memory as
 * snapshots, so field conversion is exercised on its own.
 */
#include "backend/schema/util/firestore_util.h"
#include "custom_code/widgets/sibe_chat_list.h"
#include "platform/db/snapshot.h"
#include "sibe_chat/logica_sessioni.h"
#include "sibe_chat/sessioni_sibe.h"
#include "tessel_flow/utils/date_format.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// Takes wall-clock time in Rome, so the cases below can be read as a user would see them and the
// offset follows the date.
QDateTime roma(int y, int m, int d, int h, int min) {
    return romeDateTime(QDate(y, m, d), QTime(h, min));
}

// The label depends on calendar days in Rome, not on elapsed hours: the same day gives the time,
// the day before gives "ieri", an earlier day of the same year gives day and month, and another
// year adds the year. No date gives an empty label.
TEST(EtichettaDataSessione, GiorniDelCalendarioDiRoma) {
    struct Caso {
        const char *nome;
        std::optional<QDateTime> data;
        QDateTime adesso;
        QString attesa;
    };
    const QDateTime giugno = roma(2026, 6, 10, 15, 0);
    // The current time is part of each case, so results do not depend on the day the test runs.
    // From 24/10 23:30 to 26/10 00:30 about 26 hours pass, yet two calendar days lie between them,
    // so the label is "24/10". New Year's Eve seen on 1 January is "ieri", because that check
    // comes before the year matters.
    const Caso casi[] = {
        {"oggi", roma(2026, 6, 10, 9, 5), giugno, QStringLiteral("oggi 09:05")},
        {"oggi, a mezzanotte", roma(2026, 6, 10, 0, 0), giugno, QStringLiteral("oggi 00:00")},
        {"ieri", roma(2026, 6, 9, 23, 59), giugno, QStringLiteral("ieri")},
        // 23 hours between the two midnights: still yesterday.
        {"ieri dopo l'ora legale", roma(2026, 3, 29, 10, 0), roma(2026, 3, 30, 8, 0),
         QStringLiteral("ieri")},
        {"oggi nel giorno dell'ora legale", roma(2026, 3, 29, 0, 30), roma(2026, 3, 29, 23, 0),
         QStringLiteral("oggi 00:30")},
        // 25 hours between the two midnights: yesterday, not two days ago.
        {"ieri dopo l'ora solare", roma(2026, 10, 25, 10, 0), roma(2026, 10, 26, 0, 30),
         QStringLiteral("ieri")},
        {"due giorni attraverso l'ora solare", roma(2026, 10, 24, 23, 30),
         roma(2026, 10, 26, 0, 30), QStringLiteral("24/10")},
        {"prima quest'anno", roma(2026, 3, 7, 12, 0), giugno, QStringLiteral("07/03")},
        {"un altro anno", roma(2024, 3, 7, 12, 0), giugno, QStringLiteral("07/03/2024")},
        {"ieri a capodanno", roma(2025, 12, 31, 20, 0), roma(2026, 1, 1, 9, 0),
         QStringLiteral("ieri")},
        {"senza data", std::nullopt, giugno, QString()},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(etichettaDataSessione(c.data, c.adesso), c.attesa) << c.nome;
}

// Sessions come newest first, with undated ones at the end. Blank titles get a default, and a
// context title is put in front of the session's own.
TEST(LogicaSessioni, OrdineETitoli) {
    const SessioneSibe senzaA{QStringLiteral("a"), {}, std::nullopt, {}};
    const SessioneSibe gennaio{QStringLiteral("b"), {}, roma(2026, 1, 1, 9, 0), {}};
    const SessioneSibe febbraio{QStringLiteral("c"), {}, roma(2026, 2, 1, 9, 0), {}};
    const SessioneSibe senzaD{QStringLiteral("d"), {}, std::nullopt, {}};
    const QList<SessioneSibe> in{senzaA, gennaio, febbraio, senzaD};
    const QList<SessioneSibe> out = ordinaSessioni(in);
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0].id, QStringLiteral("c"));
    EXPECT_EQ(out[1].id, QStringLiteral("b"));
    // Compared as a set, because the order between two undated sessions is not part of what is
    // checked.
    EXPECT_EQ((QSet<QString>{out[2].id, out[3].id}), (QSet<QString>{"a", "d"}));
    EXPECT_EQ(in[0].id, QStringLiteral("a")); // the input is left alone

    EXPECT_EQ(titoloSessione(QStringLiteral("   ")), QStringLiteral("Nuova conversazione"));
    EXPECT_EQ(titoloSessione(QStringLiteral(" Ferie ")), QStringLiteral("Ferie"));
    // A context of one blank still counts as present: the expected text has three spaces after the
    // icon, one from the context itself and two from the separators around it.
    const struct {
        QString titolo, contesto, atteso;
    } titoli[] = {
        {QString(), QStringLiteral("DVR 2025.pdf"),
         QStringLiteral("📄 DVR 2025.pdf · Nuova conversazione")},
        {QStringLiteral("Scadenze"), QString(), QStringLiteral("Scadenze")},
        // The context title is not trimmed for the test.
        {QStringLiteral("Scadenze"), QStringLiteral(" "), QStringLiteral("📄   · Scadenze")},
    };
    for (const auto &t : titoli) {
        EXPECT_EQ(
            titoloSessioneConContesto({QStringLiteral("x"), t.titolo, std::nullopt, t.contesto}),
            t.atteso);
    }
}

// Converts the fields with mapToFirestore, so the readers under test receive database values, not
// raw Qt variants.
db::DocumentSnapshot documento(const QString &path, const QVariantMap &campi) {
    return db::DocumentSnapshot(db::DocumentReference(path), mapToFirestore(campi));
}

// The id comes from the last part of the document's path, not from a field. The context title is
// stored here as the number 2025 and must come out as the text "2025".
TEST(LogicaSessioni, RigaDaDocumento) {
    const SessioneSibe piena = SessioniSibe::daDocumento(
        documento(QStringLiteral("chatSibe/session-1-a"),
                  {{QStringLiteral("titolo"), QStringLiteral("Ferie")},
                   {QStringLiteral("ultimoMessaggio"), roma(2026, 2, 3, 10, 0)},
                   {QStringLiteral("contesto"), QVariantMap{{QStringLiteral("titolo"), 2025}}}}));
    EXPECT_EQ(piena.id, QStringLiteral("session-1-a"));
    EXPECT_EQ(piena.titolo, QStringLiteral("Ferie"));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(piena.ultimoMessaggio);
    EXPECT_EQ(*piena.ultimoMessaggio, roma(2026, 2, 3, 10, 0));
    EXPECT_EQ(piena.titoloContesto, QStringLiteral("2025"));
    // A document with no fields must still give a usable row, with its id, empty texts and no
    // date.
    const SessioneSibe vuota =
        SessioniSibe::daDocumento(documento(QStringLiteral("chatSibe/s2"), {}));
    EXPECT_EQ(vuota, (SessioneSibe{QStringLiteral("s2"), {}, std::nullopt, {}}));
}

// Missing fields are tolerated: without a role the entry is not the user's, without a timestamp
// its time is empty, and without a text the text is empty. A timestamp is shown as hours and
// minutes, here "08:07".
TEST(MessaggiSibe, VoceDaDocumento) {
    const VoceSibe senzaRuolo =
        VoceSibe::daDocumento(documento(QStringLiteral("chatSibe/s/messaggi/m1"),
                                        {{QStringLiteral("testo"), QStringLiteral("**ok**")}}));
    EXPECT_EQ(senzaRuolo, (VoceSibe{QStringLiteral("**ok**"), QString(), false}));
    const VoceSibe utente =
        VoceSibe::daDocumento(documento(QStringLiteral("chatSibe/s/messaggi/m2"),
                                        {{QStringLiteral("ruolo"), QStringLiteral("user")},
                                         {QStringLiteral("timestamp"), roma(2026, 7, 1, 8, 7)}}));
    EXPECT_EQ(utente, (VoceSibe{QString(), QStringLiteral("08:07"), true}));
    // The role must be exactly "user". The capitalised "User" shows that case matters.
    for (const char *ruolo : {"assistant", "system", "User"}) {
        EXPECT_FALSE(VoceSibe::daDocumento(
                         documento(QStringLiteral("chatSibe/s/messaggi/m3"),
                                   {{QStringLiteral("ruolo"), QString::fromLatin1(ruolo)}}))
                         .utente)
            << ruolo;
    }
}

// The message in flight is shown until the same text is among the recent ones, so it does not
// appear twice once stored. Both sides are trimmed before comparing: "ciao" matches the stored "
// ciao ", and " ferie? " matches "ferie?". A missing or blank message is not shown.
TEST(MessaggiSibe, MessaggioInVolo) {
    const QStringList recenti{QStringLiteral("  ciao "), QStringLiteral("ferie?")};
    EXPECT_FALSE(mostraMessaggioInVolo(recenti, std::nullopt));
    EXPECT_FALSE(mostraMessaggioInVolo(recenti, QStringLiteral("  \n")));
    EXPECT_FALSE(mostraMessaggioInVolo(recenti, QStringLiteral("ciao")));
    EXPECT_FALSE(mostraMessaggioInVolo(recenti, QStringLiteral(" ferie? ")));
    EXPECT_TRUE(mostraMessaggioInVolo(recenti, QStringLiteral("permessi")));
    EXPECT_TRUE(mostraMessaggioInVolo({}, QStringLiteral("ciao")));

    // Only the user's texts among the last four messages count.
    const auto u = [](const char *t) { return VoceSibe{QString::fromUtf8(t), {}, true}; };
    const auto a = [](const char *t) { return VoceSibe{QString::fromUtf8(t), {}, false}; };
    // The last four entries are "uno", "due", "tre" and "quattro". Dropping the assistant's two
    // leaves "uno" and "tre", returned latest first.
    const QList<VoceSibe> voci{u("quinta"), u("uno"), a("due"), u("tre"), a("quattro")};
    EXPECT_EQ(testiRecentiUtente(voci),
              (QStringList{QStringLiteral("tre"), QStringLiteral("uno")}));
    // "quinta" is the user's own text but lies outside the last four, so an identical new message
    // counts as not stored yet and is shown.
    EXPECT_TRUE(mostraMessaggioInVolo(testiRecentiUtente(voci), QStringLiteral("quinta")));
    EXPECT_FALSE(mostraMessaggioInVolo(testiRecentiUtente(voci), QStringLiteral("uno")));
}

} // namespace
} // namespace orv::test
