/*
 * Drives the archive page through its scope chips and checks which employees are listed, how the
 * layout follows the width, and what is shown when reads fail. The fixture writes accounts and
 * employees first; a test then opens the page, either with apri() or by signing in and pushing the
 * route itself when it needs the signed-in record or a refusal in place beforehand. Taps change
 * the page's model, and the tests read the outcome back from chip colours, row texts and the
 * presence of named widgets. Order matters: what a test writes or refuses before the route is
 * pushed shapes the page's first reading.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "components/navigazione/stato_query.h"

#include <QLabel>

namespace orv::test {
namespace {

// Background of a chosen chip; scelto() compares with it exactly, so a change of shade in the page
// must be made here too.
const QColor kScelto(0xFB, 0xE3, 0x8B);

// Rita follows Acme, Beta and Gamma; one employee each.
class PaginaAmbitoTest : public ArchivioPaginaTest {
protected:
    // The base fixture is set up first, since the helpers used afterwards come from it. The page
    // is not opened here, which leaves each test free to add data before the first reading.
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        rspp({{"aziendeGestiteRspp", QStringList{"Acme", "Beta", "Gamma"}},
              {"display_name", "Rita Sala"}});
        dipendente(QStringLiteral("anna"), QStringLiteral("Acme"), QStringLiteral("Anna"),
                   QStringLiteral("Bianchi"));
        dipendente(QStringLiteral("bea"), QStringLiteral("Beta"), QStringLiteral("Bea"),
                   QStringLiteral("Conti"));
        dipendente(QStringLiteral("gino"), QStringLiteral("Gamma"), QStringLiteral("Gino"),
                   QStringLiteral("Dori"));
    }
    // Keeps the part of each row before the first " | ", so "Anna Bianchi | 0 doc" gives "Anna
    // Bianchi". The page's order is kept, so comparing with a list checks the sorting as well.
    QStringList nomi() const {
        QStringList out;
        for (const QString &r : righeDipendenti())
            out << r.section(QStringLiteral(" | "), 0, 0);
        return out;
    }
    bool scelto(const QString &chip) const { return sfondo(chip) == kScelto; }
};

TEST_F(PaginaAmbitoTest, WithoutFoldersOnlyTheLooseCompanies) {
    ASSERT_TRUE(apri());
    EXPECT_TRUE(trova(QStringLiteral("senzagruppo_Acme")));
    EXPECT_TRUE(trova(QStringLiteral("senzagruppo_Gamma")));
    EXPECT_FALSE(trova(QStringLiteral("aziende_cartella")));
    EXPECT_EQ(nomi(), (QStringList{"Anna Bianchi", "Bea Conti", "Gino Dori"}));

    // The same chip works as a switch: the first tap narrows the scope to Beta, the second returns
    // to the three companies.
    tocca(QStringLiteral("senzagruppo_Beta"));
    EXPECT_TRUE(scelto(QStringLiteral("senzagruppo_Beta")));
    EXPECT_EQ(nomi(), QStringList{"Bea Conti"});
    tocca(QStringLiteral("senzagruppo_Beta"));
    EXPECT_FALSE(scelto(QStringLiteral("senzagruppo_Beta")));
    EXPECT_EQ(nomi().size(), 3);
}

TEST_F(PaginaAmbitoTest, FolderNarrowsToItsCompaniesAndBack) {
    // apri() is not used here because the folder must carry the id of the signed-in user, which is
    // known only after accedi(). The folder is then written before the route is pushed, so the
    // page finds it when it opens.
    avvia();
    accedi(kRspp);
    scrivi(QStringLiteral("gruppiAziendeRspp/nord"),
           {{"nome", "Nord"},
            {"rsppId", currentUserRecord()->reference().id()},
            {"aziende", QStringList{"Beta", "Acme"}}});
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());
    // Companies in a folder are not offered loose.
    EXPECT_TRUE(trova(QStringLiteral("cartella_nord")));
    EXPECT_FALSE(trova(QStringLiteral("senzagruppo_Acme")));
    EXPECT_TRUE(trova(QStringLiteral("senzagruppo_Gamma")));

    tocca(QStringLiteral("cartella_nord"));
    EXPECT_TRUE(scelto(QStringLiteral("cartella_nord")));
    ASSERT_TRUE(trova(QStringLiteral("aziende_cartella")));
    // The folder stores Beta before Acme, yet Anna of Acme comes first: the rows do not follow the
    // order of the folder's list.
    EXPECT_EQ(nomi(), (QStringList{"Anna Bianchi", "Bea Conti"}));
    salvaPng(QStringLiteral("archivio_cartella"));

    // A company of the folder narrows, and widens back.
    tocca(QStringLiteral("azienda_Acme"));
    EXPECT_TRUE(scelto(QStringLiteral("azienda_Acme")));
    // Choosing a company inside the folder keeps the folder chosen, so both chips are highlighted
    // and a second tap on the company has a folder to widen back to.
    EXPECT_TRUE(scelto(QStringLiteral("cartella_nord")));
    EXPECT_EQ(nomi(), QStringList{"Anna Bianchi"});
    tocca(QStringLiteral("azienda_Acme"));
    EXPECT_EQ(nomi(), (QStringList{"Anna Bianchi", "Bea Conti"}));

    // A loose company leaves the folder.
    tocca(QStringLiteral("senzagruppo_Gamma"));
    EXPECT_FALSE(scelto(QStringLiteral("cartella_nord")));
    EXPECT_TRUE(scelto(QStringLiteral("senzagruppo_Gamma")));
    // The row of the folder's companies goes together with the folder's choice.
    EXPECT_FALSE(trova(QStringLiteral("aziende_cartella")));
    EXPECT_EQ(nomi(), QStringList{"Gino Dori"});

    // The highlighted folder returns to all companies.
    tocca(QStringLiteral("cartella_nord"));
    tocca(QStringLiteral("cartella_nord"));
    EXPECT_FALSE(scelto(QStringLiteral("cartella_nord")));
    EXPECT_EQ(nomi().size(), 3);
    // Three rows alone could hide a leftover choice, so the model's scope is also compared with a
    // default one.
    EXPECT_EQ(pagina()->modello()->ambito, ScopeRspp());
}

TEST_F(PaginaAmbitoTest, ScopeLabelLineAndTabBodyByWidth) {
    ASSERT_TRUE(apri(kRspp, 650));
    auto *etichetta = trova(QStringLiteral("ambito_etichetta"));
    ASSERT_TRUE(etichetta);
    EXPECT_NE(etichetta->parentWidget()->objectName(), QStringLiteral("linea_azioni"));
    salvaPng(QStringLiteral("archivio_650"));

    // At 700 the label moves into the action line. It is looked up again at every attempt, because
    // the pointer taken at 650 may not outlive the new layout.
    pagina()->window()->resize(700, pagina()->window()->height());
    ASSERT_TRUE(attendi([this] {
        QWidget *e = trova(QStringLiteral("ambito_etichetta"));
        return e && e->parentWidget()->objectName() == QLatin1String("linea_azioni");
    }));

    // The tab body gets the window's extra width: give it 899, then 900.
    const auto larghezzaCorpo = [this] {
        // A missing body gives -1, which equals neither wanted width, so the wait goes on until
        // the body exists.
        auto *corpo = trova<CorpoScheda>(QStringLiteral("corpo_scheda"));
        return corpo ? corpo->width() : -1;
    };
    QWidget *finestra = pagina()->window();
    for (int voluta : {899, 900}) {
        // Grows the window by what the body lacks. A body of 660 in a window of 700 would need 700
        // + 899 - 660 = 939; on the second pass the body already has 899, so the window grows by
        // exactly 1.
        finestra->resize(finestra->width() + voluta - larghezzaCorpo(), finestra->height());
        ASSERT_TRUE(attendi([&] { return larghezzaCorpo() == voluta; })) << larghezzaCorpo();
        ASSERT_TRUE(attendiDati());
        auto *corpo = trova<CorpoScheda>(QStringLiteral("corpo_scheda"));
        // 900 is the first width with the filter column. At 899 the bar takes its place, and the
        // two are never expected together.
        EXPECT_EQ(corpo->conColonna(), voluta == 900);
        EXPECT_EQ(trova(QStringLiteral("colonna_filtri")) != nullptr, voluta == 900);
        EXPECT_EQ(trova(QStringLiteral("barra_filtri")) != nullptr, voluta == 899);
    }
}

TEST_F(PaginaAmbitoTest, HeaderGreetsAndOpensTheProfile) {
    ASSERT_TRUE(apri());
    // A tap on the page outside any field drops the keyboard focus.
    auto *ricerca = trova(QStringLiteral("ricerca_dipendente"));
    ASSERT_TRUE(ricerca);
    // Qt gives a widget keyboard focus only in the active window, so without this the wait for
    // hasFocus() could not be met.
    ricerca->window()->activateWindow();
    ricerca->setFocus();
    ASSERT_TRUE(attendi([ricerca] { return ricerca->hasFocus(); }));
    clicca(QStringLiteral("ambito_etichetta"));
    EXPECT_FALSE(ricerca->hasFocus());

    auto *nome = trova<QLabel>(QStringLiteral("header_nome"));
    ASSERT_TRUE(nome);
    EXPECT_EQ(nome->text(), QStringLiteral("Rita Sala"));
    clicca(QStringLiteral("header_profilo"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::UtenteHomeV2Widget")));
}

// An undeclared composite index refuses the documents query before its
// first answer: both lists show the read failure, not an empty archive.
TEST_F(PaginaAmbitoTest, RefusedDocumentsQueryShowsTheReadFailure) {
    avvia();
    accedi(kRspp);
    // Only the documents are refused: the folders answer, so the body with
    // its tabs is shown (a refused folder query fails the whole body).
    rifiutaQuery([](const db::Query &q) {
        // The returned code refuses the query, while an empty string lets it through. The rule is
        // installed before the route is pushed, so it meets the page's first documents query.
        return q.collection().id() == QLatin1String("documenti")
                   ? QStringLiteral("failed-precondition")
                   : QString();
    });
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());
    EXPECT_EQ(pagina()->datiArchivio()->dati().statoDocumenti, StatoLettura::fallita);
    EXPECT_TRUE(pagina()->findChild<ErroreLettura *>());
    // The text for an empty list must stay absent: a failed reading says nothing about whether
    // documents exist.
    EXPECT_TRUE(testoVuoto().isEmpty());
    tocca(QStringLiteral("scheda_documenti"));
    EXPECT_TRUE(pagina()->findChild<ErroreLettura *>());
    EXPECT_TRUE(testoVuoto().isEmpty());
}

// Unreadable categories: the filter sections show the read failure in place
// of their spinner; the lists still work.
TEST_F(PaginaAmbitoTest, UnreadableCategoriesShowTheReadFailure) {
    avvia();
    accedi(kRspp);
    // Set after signing in and before the page opens, so that the reads that fail are the page's
    // own.
    falliscanoLetture(QStringLiteral("unavailable"));
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());
    auto *colonna = trova(QStringLiteral("colonna_filtri"));
    ASSERT_TRUE(colonna);
    EXPECT_TRUE(colonna->findChild<ErroreLettura *>());
    // The spinner must be gone as well, or the section would seem to be still loading beside its
    // error.
    EXPECT_FALSE(colonna->findChild<AttesaStandard *>());
    EXPECT_EQ(righeDipendenti().size(), 3);
    tocca(QStringLiteral("scheda_documenti"));
    ASSERT_TRUE(attendi([this] {
        QWidget *sezione = trova(QStringLiteral("sezione_etichetta"));
        return sezione && sezione->findChild<ErroreLettura *>();
    }));
}

TEST_F(PaginaAmbitoTest, OverThirtyCompaniesSaysOnlyTheFirstAreShown) {
    QStringList aziende;
    // Numbers are padded to two digits, from "Azienda 01" to "Azienda 31". 31 is the smallest
    // count that goes over the limit of 30.
    for (int i = 1; i <= 31; ++i)
        aziende << QStringLiteral("Azienda %1").arg(i, 2, 10, QLatin1Char('0'));
    avvia();
    accedi(kRspp);
    // The record is read whole and written back with one field replaced, so the write still
    // carries the officer's other fields.
    QVariantMap rita = leggi(QStringLiteral("users/") + currentUserRecord()->reference().id());
    rita.insert(QStringLiteral("aziendeGestiteRspp"), aziende);
    scrivi(QStringLiteral("users/") + currentUserRecord()->reference().id(), rita);
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("oltre_30")); }));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("oltre_30"))->text(),
              QStringLiteral("Ambito oltre 30 aziende: mostro solo le prime 30"));
    tocca(QStringLiteral("scheda_documenti"));
    // The notice concerns the scope and not one list, so it must also stand on the documents tab.
    EXPECT_TRUE(trova(QStringLiteral("oltre_30")));
}

} // namespace
} // namespace orv::test
