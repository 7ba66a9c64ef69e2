/*
 * Checks how pending requests are split into those addressed to the user and the rest, and how a
 * company is chosen automatically. The request kind gives the recipient field, the company gives
 * the e-mail address to look for, and contaMieEAltre counts the documents by comparing the two.
 * The selector test is separate: it joins two company lists and asks which entry, if one, should
 * be picked.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/pending_conteggi.h"
#include "components/elenco_aziende/elenco_aziende.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// An invalid QVariant leaves the field out of the map altogether, which lets a case tell a missing
// field from an empty text.
QVariantMap doc(const QString &campo, const QVariant &valore) {
    QVariantMap m;
    if (valore.isValid())
        m.insert(campo, valore);
    return m;
}

TEST(ContaMieEAltre, CountsExactRecipientMatchesAsMine) {
    const QString q = QStringLiteral("quadroEmail");
    struct Caso {
        const char *nome;
        QList<QVariantMap> documenti;
        QString email;
        ConteggioPending atteso;
    };
    // The counts are mine first, then others, and the comparison is exact: a different case or a
    // leading space makes a request someone else's. An empty address matches nothing, not even an
    // empty field, hence {0, 2}. The number 5 does not match the text "5", because only text
    // values count.
    const QList<Caso> casi = {
        {"nessun documento", {}, "io@x.it", {0, 0}},
        {"tre per me",
         {doc(q, "io@x.it"), doc(q, "io@x.it"), doc(q, "io@x.it")},
         "io@x.it",
         {3, 0}},
        {"maiuscole contano come altre", {doc(q, "IO@x.it")}, "io@x.it", {0, 1}},
        {"spazi non tolti", {doc(q, " io@x.it")}, "io@x.it", {0, 1}},
        {"campo mancante", {doc(q, {})}, "io@x.it", {0, 1}},
        {"email vuota: tutte altre", {doc(q, ""), doc(q, "io@x.it")}, "", {0, 2}},
        {"misti", {doc(q, "io@x.it"), doc(q, "lei@x.it")}, "io@x.it", {1, 1}},
        {"valore non testo", {doc(q, 5)}, "5", {0, 1}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(contaMieEAltre(q, c.documenti, c.email), c.atteso) << c.nome;
}

TEST(ContaMieEAltre, KindTableAndEmailPerCompany) {
    EXPECT_EQ(tipoPendenti("ferie"), (TipoPendenti{"Ferie", "quadroEmail", true}));
    EXPECT_EQ(tipoPendenti("permesso"), (TipoPendenti{"Richieste", "referenteEmail", false}));
    EXPECT_EQ(tipoPendenti("timbratura"),
              (TipoPendenti{"richiesteTimbrature", "referenteEmail", false}));
    EXPECT_EQ(tipoPendenti("trasferta"),
              (TipoPendenti{"richiestaTrasferta", "approvatoreEmail", false}));
    // An unknown kind is returned as its own first text, with referenteEmail as the recipient
    // field and the flag off.
    EXPECT_EQ(tipoPendenti("altro"), (TipoPendenti{"altro", "referenteEmail", false}));

    const QMap<QString, QString> collegati{{"Beta", "io@beta.it"}};
    // A linked company uses the address stored for it; a company not in the map falls back to the
    // user's own address.
    EXPECT_EQ(emailPerAziendaPending(collegati, "Beta", "io@acme.it"), "io@beta.it");
    EXPECT_EQ(emailPerAziendaPending(collegati, "Acme", "io@acme.it"), "io@acme.it");
    // A request in the linked company addressed to the own e-mail is someone else's there.
    const QString e = emailPerAziendaPending(collegati, "Beta", "io@acme.it");
    EXPECT_EQ(contaMieEAltre("quadroEmail",
                             {doc("quadroEmail", "io@beta.it"), doc("quadroEmail", "io@acme.it")},
                             e),
              (ConteggioPending{1, 1}));
}

// The selector's automatic choice: the companies are joined as it lists them.
TEST(SelettoreAziende, AutomaticChoice) {
    struct Caso {
        const char *nome;
        std::optional<QString> selezionata;
        QString propria;
        QStringList aziende, collegate;
        std::optional<QString> attesa;
    };
    // An empty result means the selection is left as it is. A single company is taken even if it
    // is not the user's own; with several, only the user's own is taken, so Zeta against Acme and
    // Beta gives nothing. Blanks and repeats are dropped before counting: Acme, Acme and " " leave
    // one company, which is picked.
    const QList<Caso> casi = {
        {"scelta presente resta", QString("Beta"), "Acme", {"Acme", "Beta"}, {}, std::nullopt},
        {"lista vuota", std::nullopt, "Acme", {}, {}, std::nullopt},
        {"una sola azienda", std::nullopt, "Zeta", {"Acme"}, {}, QString("Acme")},
        {"la propria tra due", std::nullopt, "Acme", {"Beta"}, {"Acme"}, QString("Acme")},
        {"propria assente", std::nullopt, "Zeta", {"Acme"}, {"Beta"}, std::nullopt},
        {"ripetuta conta una volta", std::nullopt, "", {"Acme"}, {"Acme", " "}, QString("Acme")},
        {"scelta vuota come nessuna", QString(""), "", {"Acme"}, {}, QString("Acme")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(aziendaAutoSelezionata(c.selezionata, c.propria,
                                         aziendeDropdown(c.aziende, c.collegate)),
                  c.attesa)
            << c.nome;
}

} // namespace
} // namespace orv
