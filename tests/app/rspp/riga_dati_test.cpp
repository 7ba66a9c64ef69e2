/*
 * Drives the RSPP archive page through its widgets and checks the row that shows HR and RSPP
 * referents and document deadlines. The tests write users, companies and documents first, then
 * open the page with apri(), tap a pill and read the result back by object name. testoDi() reads a
 * single label, while righe() flattens the visible rows of an open popup into strings that can be
 * compared whole. Permission rules and the document action are replaced inside the tests that need
 * them.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "rspp/azioni_cartelle.h"
#include "rspp/pill_carica_con_sibe.h"

#include <QLabel>

namespace orv::test {
namespace {

// The data row's referents and deadlines; Rita follows Acme and Beta.
class RigaDatiTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        installaAzioniCartelle();
        installaAzioniSibe();
    }
    // A missing label yields a marker instead of an empty text, so a failed comparison shows that
    // the widget was absent. A negative contains() check passes on the marker too, so it means
    // something only after a positive check on the same label.
    QString testoDi(const QString &nome) const {
        auto *l = trova<QLabel>(nome);
        return l ? l->text() : QStringLiteral("<assente>");
    }
    // The rows of the open popup named `prefisso`..., as their texts joined by " | ".
    QStringList righe(const QString &popup, const QString &prefisso) const {
        // An absent popup and a popup without matching rows both give an empty list, so callers
        // assert that the popup is open first.
        QStringList out;
        QWidget *p = trova(popup);
        if (!p)
            return out;
        for (QWidget *r : p->findChildren<QWidget *>()) {
            if (!r->isVisible() || !r->objectName().startsWith(prefisso))
                continue;
            QStringList testi;
            // The TestoRidotto texts come before the QLabel ones whatever the layout, so changing
            // the widget class of a text can reorder the joined string that the tests compare.
            for (auto *t : r->findChildren<TestoRidotto *>())
                testi << t->testo();
            for (auto *l : r->findChildren<QLabel *>())
                testi << l->text();
            out << testi.join(QStringLiteral(" | "));
        }
        return out;
    }
    // Adds an HR user with the fixed surname Hr. Entries in altri are merged last and replace
    // equal keys, so a caller can add onOff or even override livelloGestione.
    void hr(const QString &uid, const QString &azienda, const QString &nome,
            const QVariantMap &altri = {}) {
        QVariantMap campi{{"livelloGestione", "QuadroHR"}};
        campi.insert(altri);
        dipendente(uid, azienda, nome, QStringLiteral("Hr"), 0, campi);
    }
};

TEST_F(RigaDatiTest, DeadlinesBySectionAndExpiry) {
    rspp();
    dipendente(QStringLiteral("anna"), QStringLiteral("Acme"), QStringLiteral("Anna"),
               QStringLiteral("Bianchi"));
    struct Doc {
        const char *id;
        int giorni; // from today; 999: no expiry
        const char *uid;
    };
    // The pairs 10/11 and 30/31 sit on either side of the two section limits. Owners vary as well:
    // none, the known user anna, and ignoto, for whom no user is written. The entries are out of
    // date order, so the popup has to sort them.
    const Doc docs[] = {{"d30", 30, ""},       {"d10", 10, "anna"}, {"d31", 31, ""},
                        {"d11", 11, "ignoto"}, {"oggi", 0, ""},     {"scaduto", -5, ""},
                        {"senza", 999, ""}};
    // Each of its own type, so that none supersedes another.
    for (const Doc &d : docs) {
        QVariantMap date;
        if (d.giorni != 999)
            date.insert("dataScadenza", giorno(2026, 1, 15).addDays(d.giorni));
        documento(QString::fromLatin1(d.id), QStringLiteral("Acme"), QString::fromLatin1(d.uid),
                  QStringLiteral("formazione"), QString::fromLatin1(d.id),
                  QStringLiteral("Doc ") + QString::fromLatin1(d.id), date);
    }
    ASSERT_TRUE(apri());
    tocca(QStringLiteral("pill_scadenze"));
    ASSERT_TRUE(trova(QStringLiteral("popup_scadenze")));
    salvaPng(QStringLiteral("scadenze"));
    const QStringList r = righe(QStringLiteral("popup_scadenze"), QStringLiteral("scadenza_"));
    QStringList titoli;
    for (const QString &riga : r)
        titoli << riga.section(QStringLiteral(" | "), 0, 0);
    // Rows run by ascending expiry: -5, 0 and 10 days are critical, 11 and 30 are expiring soon.
    // The documents at 31 days and without an expiry give no row.
    EXPECT_EQ(titoli, (QStringList{"Doc scaduto", "Doc oggi", "Doc d10", "Doc d11", "Doc d30"}));
    // A wrong count stops the test here, because the checks below index into the list.
    ASSERT_EQ(r.size(), 5);
    EXPECT_TRUE(r[2].contains(QStringLiteral("Acme · Anna Bianchi · "))) << r[2].toStdString();
    // An owner without a user record leaves the row with the company alone; the raw uid must not
    // reach the screen.
    EXPECT_FALSE(r[3].contains(QStringLiteral("ignoto"))) << r[3].toStdString();
    EXPECT_TRUE(r[3].contains(QStringLiteral(" | Acme · "))) << r[3].toStdString();
    EXPECT_FALSE(trova(QStringLiteral("sezione_critiche_nessuna")));

    // A row opens the document's detail with its owner's name when known.
    QStringList aperti;
    azioniArchivio().dettaglioDocumento =
        [&aperti](QWidget *, DocumentiRecord d, std::optional<QString> nome) -> QCoro::Task<void> {
        aperti << d.reference().id() + QStringLiteral(" ") + nome.value_or(QStringLiteral("-"));
        co_return;
    };
    clicca(QStringLiteral("fuori_popup"));
    // The popup must be gone before the pill is tapped again, or the row taps could hit the old
    // one.
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("popup_scadenze")); }));
    tocca(QStringLiteral("pill_scadenze"));
    // Both rows are tapped in one opening, so opening a document must leave the popup in place.
    tocca(QStringLiteral("scadenza_d10"));
    tocca(QStringLiteral("scadenza_d11"));
    EXPECT_EQ(aperti, (QStringList{"d10 Anna Bianchi", "d11 -"}));
}

TEST_F(RigaDatiTest, NoCriticalDocumentShowsNessuna) {
    rspp();
    // 4 February is 20 days after 15 January, so the document falls in the 11 to 30 day section
    // and leaves the critical one empty.
    documento(QStringLiteral("d20"), QStringLiteral("Acme"), QString(),
              QStringLiteral("formazione"), QStringLiteral("generale"), QStringLiteral("Doc"),
              {{"dataScadenza", giorno(2026, 2, 4)}});
    ASSERT_TRUE(apri());
    tocca(QStringLiteral("pill_scadenze"));
    EXPECT_EQ(testoDi(QStringLiteral("sezione_critiche_nessuna")), QStringLiteral("nessuna"));
    EXPECT_FALSE(trova(QStringLiteral("sezione_in_scadenza_nessuna")));
}

// Esterna is outside Rita's companies, and its group lists Acme. As a
// server's rules do, the people of a company she does not reach are refused
// when asked by company, except the HR office of a company whose group lists
// one of hers, asked by that one company: nothing on the HR account links it.
TEST_F(RigaDatiTest, ReferentsThroughGroupsAndFollowedCompanies) {
    rspp();
    scrivi(QStringLiteral("liste/esterna"),
           {{"azienda", "Esterna"}, {"aziendeGrup", QStringList{"Acme"}}});
    hr(QStringLiteral("ugo"), QStringLiteral("Esterna"), QStringLiteral("Ugo"));
    // Of Esterna too, but not its HR office: never shown.
    dipendente(QStringLiteral("eva"), QStringLiteral("Esterna"), QStringLiteral("Eva"),
               QStringLiteral("Neri"), 3);
    // The predicate returns an error code for a refused query and a null string otherwise. Only
    // queries on users are judged, and one without a filter on azienda passes.
    rifiutaQuery([](const db::Query &q) {
        if (q.collection().id() != QLatin1String("users"))
            return QString();
        // This needs its own pass over the filters, since the HR filter may come after the company
        // one that depends on it.
        bool soloHr = false;
        for (const db::Filter &f : q.filters())
            soloHr = soloHr || (f.field.toString() == QLatin1String("livelloGestione") &&
                                f.value.toString() == QLatin1String("QuadroHR"));
        for (const db::Filter &f : q.filters()) {
            if (f.field.toString() != QLatin1String("azienda"))
                continue;
            // The exemption holds for an equality filter only. A list filter naming Acme and
            // Esterna is refused as a whole because of Esterna, even when restricted to HR.
            if (f.op == db::Op::Equal && soloHr && f.value.toString() == QLatin1String("Esterna"))
                continue;
            const db::Array valori = f.op == db::Op::Equal ? db::Array{f.value} : f.value.toArray();
            for (const db::Value &v : valori)
                if (v.toString() != QLatin1String("Acme") && v.toString() != QLatin1String("Beta"))
                    return QStringLiteral("permission-denied");
        }
        return QString();
    });
    // A switched-off HR user of a followed company must not appear as a referent.
    hr(QStringLiteral("spento"), QStringLiteral("Acme"), QStringLiteral("Spento"),
       {{"onOff", false}});
    // Rino belongs to Beta but manages Acme, so the popup row shows his own company rather than
    // the managed one.
    dipendente(QStringLiteral("rino"), QStringLiteral("Beta"), QStringLiteral("Rino"),
               QStringLiteral("Rspp"), 0,
               {{"isRspp", true}, {"aziendeGestiteRspp", QStringList{"Acme"}}});
    ASSERT_TRUE(apri());
    // Waiting for a loaded name comes first, because the negative checks below would also pass on
    // a label not yet filled.
    ASSERT_TRUE(attendi([&] { return testoDi(QStringLiteral("dati_rspp")).contains("Rino"); }));
    EXPECT_TRUE(testoDi(QStringLiteral("dati_hr")).contains(QStringLiteral("Ugo Hr")));
    EXPECT_FALSE(testoDi(QStringLiteral("dati_hr")).contains(QStringLiteral("Spento")));
    EXPECT_FALSE(testoDi(QStringLiteral("dati_hr")).contains(QStringLiteral("Eva")));
    tocca(QStringLiteral("pill_hr"));
    ASSERT_TRUE(trova(QStringLiteral("popup_referenti")));
    salvaPng(QStringLiteral("referenti"));
    EXPECT_EQ(righe(QStringLiteral("popup_referenti"), QStringLiteral("referenti_hr_riga")),
              QStringList{"Ugo Hr | Esterna"});
    EXPECT_EQ(righe(QStringLiteral("popup_referenti"), QStringLiteral("referenti_rspp_riga")),
              QStringList{"Rino Rspp | Beta"});
}

TEST_F(RigaDatiTest, OnlyTheFirst30CoveringCompaniesAreAsked) {
    rspp({{"aziendeGestiteRspp", QStringList{"Acme"}}});
    for (int i = 1; i <= 31; ++i) {
        // Zero padding gives Z01 to Z31, so text order matches numeric order and Z31 is the one
        // past the limit of 30.
        const QString z = QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0'));
        scrivi(QStringLiteral("liste/") + z,
               {{"azienda", z}, {"aziendeGrup", QStringList{"Acme"}}});
    }
    hr(QStringLiteral("primo"), QStringLiteral("Z01"), QStringLiteral("Primo"));
    hr(QStringLiteral("ultimo"), QStringLiteral("Z31"), QStringLiteral("Ultimo"));
    ASSERT_TRUE(apri());
    ASSERT_TRUE(attendi([&] { return testoDi(QStringLiteral("dati_hr")).contains("Primo"); }));
    // Checked only after Primo has appeared, so the absence of Ultimo is not just a pending load.
    EXPECT_FALSE(testoDi(QStringLiteral("dati_hr")).contains(QStringLiteral("Ultimo")));
}

TEST_F(RigaDatiTest, AScopeWithoutCompaniesKeepsThePageListAndEmptyPopup) {
    // With no company in scope the popup still opens, and each of its two lists shows its own
    // placeholder text.
    rspp({{"aziendeGestiteRspp", QStringList{}}});
    ASSERT_TRUE(apri());
    tocca(QStringLiteral("pill_rspp"));
    ASSERT_TRUE(trova(QStringLiteral("popup_referenti")));
    EXPECT_EQ(testoDi(QStringLiteral("referenti_hr_vuota")),
              QStringLiteral("Nessun utente HR per queste aziende"));
    EXPECT_EQ(testoDi(QStringLiteral("referenti_rspp_vuota")),
              QStringLiteral("Nessun RSPP assegnato a queste aziende"));
    salvaPng(QStringLiteral("referenti_vuoti"));
}

} // namespace
} // namespace orv::test
