/*
 * Checks the notice pills on the archive page: when they appear, what they say, their colour, and
 * how they fit the window. The set-up seeds a category that asks for one holder per role and a
 * single employee, Anna. The tests give her certificates by role and wait for the pill to follow.
 * Deadlines are counted from a fixed day, 15 January 2026, so "within 30 days" gives the same
 * result on every run. Each test signs up its own officer before opening the page, because the
 * companies followed differ.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "rspp/azioni_cartelle.h"
#include "rspp/pill_carica_con_sibe.h"
#include "rspp/popup_sollecito.h"

#include <QLabel>

namespace orv::test {
namespace {

// Rita follows Acme (and Beta when a test says so); every company needs a
// first aider ("ps"), a fire warden ("anti") and a workers' representative
// ("rls"), one each.
class PilloleTest : public ArchivioPaginaTest {
protected:
    // The officer and the page are left to the tests: records they write before apri() are there
    // when the page first loads.
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        installaAzioniCartelle();
        installaAzioniSibe();
        // One holder per role is the minimum, and the roles apply to every company. Acme therefore
        // starts with 3 roles uncovered, and one valid certificate brings that to 2.
        categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false,
                  {{"minimiAzienda", QVariantMap{{"ps", 1}, {"anti", 1}, {"rls", 1}}},
                   {"incarichiPerTutte", QStringList{"ps", "anti", "rls"}}});
        dipendente(QStringLiteral("anna"), QStringLiteral("Acme"), QStringLiteral("Anna"),
                   QStringLiteral("Bianchi"));
    }
    // Gives Anna a certificate that expires the given number of days after 15 January 2026: 20
    // means 4 February 2026, inside the 30-day window, and 400 means 19 February 2027, well
    // outside it. The document id depends on the role alone, so a second call for the same role
    // renews the certificate instead of adding another.
    void attestato(const QString &ruolo, int giorni) {
        documento(QStringLiteral("att_") + ruolo, QStringLiteral("Acme"), QStringLiteral("anna"),
                  QStringLiteral("formazione"), ruolo, ruolo,
                  {{"dataScadenza", giorno(2026, 1, 15).addDays(giorni)}});
    }
    // Null while the pill isn't on the page, so tests wait for it before reading its text.
    PillolaAvviso *pill(const QString &nome) const { return trova<PillolaAvviso>(nome); }
};

TEST_F(PilloleTest, RolesPillFollowsTheHolders) {
    rspp({{"aziendeGestiteRspp", QStringList{"Acme"}}});
    attestato(QStringLiteral("ps"), 20);
    ASSERT_TRUE(apri());
    // Two roles uncovered today, one whose only holder goes within 30 days.
    ASSERT_TRUE(attendi([&] { return pill(QStringLiteral("pill_incarichi_scoperti")); }));
    // The first aider still has a holder, so that role isn't among the 2 uncovered ones; it is the
    // 1 in brackets.
    EXPECT_EQ(pill(QStringLiteral("pill_incarichi_scoperti"))->testo(),
              QStringLiteral("incarichi senza titolare: 2 (+1 in scadenza)"));
    // Uncovered roles decide the colour: red even though another role is merely expiring.
    EXPECT_EQ(sfondo(QStringLiteral("pill_incarichi_scoperti")), QColor(0xF8, 0xC8, 0xC8));
    EXPECT_FALSE(trova(QStringLiteral("pill_profilo_mancante")));
    tocca(QStringLiteral("pill_incarichi_scoperti"));
    ASSERT_TRUE(trova(QStringLiteral("popup_incarichi_scoperti")));
    salvaPng(QStringLiteral("incarichi_scoperti"));
    QStringList righe;
    // The bullet tells the role lines from the popup's other labels.
    for (auto *l : trova(QStringLiteral("popup_incarichi_scoperti"))->findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral("• ")))
            righe << l->text();
    // Two uncovered roles and the expiring one.
    EXPECT_EQ(righe.size(), 3);
    // The expiring role comes last. section(": ", 1) keeps what follows the first colon and space,
    // and that text ends the name of the widget looked up.
    EXPECT_TRUE(trova(QStringLiteral("in_scadenza_Acme_") + righe.last().section(": ", 1)));
    tocca(QStringLiteral("chiudi"));
    EXPECT_FALSE(trova(QStringLiteral("popup_incarichi_scoperti")));

    // The other two get a holder: only the expiring one is left, in orange.
    attestato(QStringLiteral("anti"), 400);
    attestato(QStringLiteral("rls"), 400);
    // Waits for the text, not just the pill: one with the old wording is already on the page, so
    // its presence would prove nothing.
    ASSERT_TRUE(attendi([&] {
        auto *p = pill(QStringLiteral("pill_incarichi_scoperti"));
        return p && p->testo() == QStringLiteral("incarichi in scadenza: 1");
    }));
    EXPECT_EQ(sfondo(QStringLiteral("pill_incarichi_scoperti")), QColor(0xFF, 0xD3, 0xA6));

    // Every role covered beyond 30 days: no pill.
    attestato(QStringLiteral("ps"), 400);
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("pill_incarichi_scoperti")); }));
}

TEST_F(PilloleTest, NarrowWindowShowsTheSum) {
    rspp({{"aziendeGestiteRspp", QStringList{"Acme"}}});
    attestato(QStringLiteral("ps"), 20);
    // At 699 wide the pill drops its wording and shows a bare number.
    ASSERT_TRUE(apri(kRspp, 699));
    ASSERT_TRUE(attendi([&] { return pill(QStringLiteral("pill_incarichi_scoperti")); }));
    // The 2 uncovered roles and the 1 expiring are added up.
    EXPECT_EQ(pill(QStringLiteral("pill_incarichi_scoperti"))->testo(), QStringLiteral("3"));
}

TEST_F(PilloleTest, ProfilePillUntilTheLastProfileIsWritten) {
    rspp({{"aziendeGestiteRspp", QStringList{"Acme", "Beta"}}});
    // A profile counts as written once the record has profiloAggiornatoIl. Acme has it and Beta
    // doesn't, hence "profilo mancante: 1".
    scrivi(QStringLiteral("liste/acme"),
           {{"azienda", "Acme"}, {"profiloAggiornatoIl", giorno(2026, 1, 2)}});
    scrivi(QStringLiteral("liste/beta"), {{"azienda", "Beta"}});
    ASSERT_TRUE(apri());
    ASSERT_TRUE(attendi([&] { return pill(QStringLiteral("pill_profilo_mancante")); }));
    EXPECT_EQ(pill(QStringLiteral("pill_profilo_mancante"))->testo(),
              QStringLiteral("profilo mancante: 1"));
    tocca(QStringLiteral("pill_profilo_mancante"));
    ASSERT_TRUE(trova(QStringLiteral("popup_profilo_mancante")));
    salvaPng(QStringLiteral("profilo_mancante"));
    tocca(QStringLiteral("chiudi"));

    // The page reads the profiles when it opens.
    scrivi(QStringLiteral("liste/beta"),
           {{"azienda", "Beta"}, {"profiloAggiornatoIl", giorno(2026, 1, 14)}});
    m_app->router()->pop();
    settle();
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    // The data must be in before the next check, or the pill could be absent just because the page
    // is still loading.
    ASSERT_TRUE(attendiDati());
    EXPECT_FALSE(trova(QStringLiteral("pill_profilo_mancante")));
}

// All companies in scope with every pill on the line: the scope label keeps
// a readable width and the pills are drawn whole, wrapping when needed.
TEST_F(PilloleTest, ScopeLabelAndWholePillsAtEveryWidth) {
    const QString uid = rspp({{"aziendeGestiteRspp", QStringList{"Acme", "Beta"}}});
    // Neither record has a profile date, no certificate is written and three proposals await
    // review, so the profile pill, the roles pill and the review badge are all due at once.
    scrivi(QStringLiteral("liste/acme"), {{"azienda", "Acme"}});
    scrivi(QStringLiteral("liste/beta"), {{"azienda", "Beta"}});
    for (int i = 0; i < 3; ++i)
        scrivi(QStringLiteral("documentiProposti/p%1").arg(i),
               {{"stato", "daRivedere"},
                {"nomeFile", QStringLiteral("p%1.pdf").arg(i)},
                {"aziende", QStringList{"Acme"}},
                {"azienda", "Acme"},
                {"caricatoDa", uid},
                {"creatoIl", giorno(2026, 1, 14)}});
    for (int larghezza : {1440, 820, 360}) {
        // The first width opens the page; the later ones resize the same window, so the layout
        // must also adapt while the page is open.
        if (!m_app) {
            ASSERT_TRUE(apri(kRspp, larghezza));
        } else {
            pagina()->window()->resize(larghezza, pagina()->window()->height());
            settle();
            ASSERT_TRUE(attendiDati());
        }
        // These three depend on loaded data, so they are awaited before anything is measured.
        ASSERT_TRUE(attendi([&] {
            return trova(QStringLiteral("badge_da_rivedere")) &&
                   trova(QStringLiteral("pill_profilo_mancante")) &&
                   trova(QStringLiteral("pill_incarichi_scoperti"));
        })) << larghezza;
        settle();
        auto *etichetta = trova(QStringLiteral("ambito_etichetta"));
        ASSERT_TRUE(etichetta) << larghezza;
        EXPECT_GE(etichetta->width(), 120) << larghezza;
        QWidget *pillole = trova(QStringLiteral("pillole_azioni"));
        ASSERT_TRUE(pillole) << larghezza;
        // The page's right edge in window coordinates. The pills' edges are mapped to the window
        // too, so the two can be compared however deeply the pills are nested.
        const int destra = pagina()->mapTo(pagina()->window(), QPoint(pagina()->width(), 0)).x();
        for (const char *nome : {"pill_profilo_mancante", "pill_incarichi_scoperti",
                                 "pill_sollecito", "pill_carica_con_sibe", "badge_da_rivedere"}) {
            QWidget *p = trova(QString::fromLatin1(nome));
            ASSERT_TRUE(p) << nome << " " << larghezza;
            // A width below the size hint would mean a clipped pill, and an edge past the page's
            // would mean one that ran off instead of wrapping.
            EXPECT_GE(p->width(), p->sizeHint().width()) << nome << " " << larghezza;
            EXPECT_LE(p->mapTo(p->window(), QPoint(p->width(), 0)).x(), destra)
                << nome << " " << larghezza;
        }
        salvaPng(QStringLiteral("archivio_pillole_%1").arg(larghezza));
    }
}

} // namespace
} // namespace orv::test
