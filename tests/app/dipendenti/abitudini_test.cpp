/*
 * Checks the page that shows an employee's name, last access and allergies. The tests seed
 * infoUtenti documents, enter, open the page on one record and read its labels by object name.
 * Seeding comes before entering, and the page title is awaited before any label is read.
 */
#include "components/navigazione/menu_bottom.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

const QString kAbitudini = QStringLiteral("orv::HRabitudiniAlimentariV2Widget");

class AbitudiniTest : public SchedaDipendenteTest {
public:
    // Collects the labels under the list in child order, so comparing the result checks order as
    // well as content. A missing list widget gives an empty result, which differs from the single
    // placeholder row expected for an employee without allergies.
    QStringList allergie() {
        QStringList out;
        if (QWidget *l = trova(QStringLiteral("lista_allergie"))) {
            for (QLabel *t : l->findChildren<QLabel *>())
                out << t->text();
        }
        return out;
    }
};

TEST_F(AbitudiniTest, AllergieInOrdineListaVuotaEAccessoMancante) {
    m_pending.insert(QStringLiteral("totale"), 1);
    // The allergies are not in alphabetical order, so a page that sorted them would fail the
    // comparison below.
    scrivi(QStringLiteral("infoUtenti/anna"),
           {{"idUtente", 70},
            {"azienda", "Acme"},
            {"name", "Anna"},
            {"surname", "Neri"},
            {"listaAllergie", QStringList{"Sedano", "Arachidi", "Glutine"}},
            {"ultimoAccesso", romeDateTime(QDate(2026, 5, 16), QTime(16, 2))}});
    // With no name, the page must show the surname alone, without a leading space.
    scrivi(QStringLiteral("infoUtenti/bruno"), {{"idUtente", 71},
                                                {"azienda", "Acme"},
                                                {"surname", "Gialli"},
                                                {"listaAllergie", QStringList{}}});
    entra();
    apri(QStringLiteral("HRabitudiniAlimentariV2"), QStringLiteral("utenteInfoHRDieta"),
         record(QStringLiteral("anna")), kAbitudini);
    ASSERT_TRUE(compare(QStringLiteral("titolo_abitudini")));
    EXPECT_EQ(testo(QStringLiteral("nome_persona")), QStringLiteral("Anna Neri"));
    EXPECT_EQ(testo(QStringLiteral("ultimo_accesso")),
              QStringLiteral("<b>Ultimo Accesso Utente: </b>16/5 16:02"));
    EXPECT_EQ(allergie(), (QStringList{"Sedano", "Arachidi", "Glutine"}));
    const auto tema = TesselFlowTheme::of(paginaCorrente());
    // The colour is polled because it may settle after the title appears; the null check covers a
    // button not built yet.
    EXPECT_TRUE(attendi([&] {
        auto *b = trova<BottoneBarra>(QStringLiteral("bottone_menu"));
        return b && b->riempimento() == tema->redErrorV2();
    }));
    salvaPng(QStringLiteral("abitudini_alimentari"));

    apri(QStringLiteral("HRabitudiniAlimentariV2"), QStringLiteral("utenteInfoHRDieta"),
         record(QStringLiteral("bruno")), kAbitudini);
    ASSERT_TRUE(compare(QStringLiteral("titolo_abitudini")));
    EXPECT_EQ(testo(QStringLiteral("nome_persona")), QStringLiteral("Gialli"));
    EXPECT_EQ(testo(QStringLiteral("ultimo_accesso")),
              QStringLiteral("<b>Ultimo Accesso Utente: </b>n.a."));
    EXPECT_EQ(allergie(), QStringList{"Nessuna Indicata"});
}

TEST_F(AbitudiniTest, FuoriPerimetroComeSenzaRecord) {
    // This record belongs to Zeta, not Acme. The page still opens, but Ugo and Uova must give way
    // to the placeholders.
    scrivi(QStringLiteral("infoUtenti/estraneo"), {{"idUtente", 7},
                                                   {"azienda", "Zeta"},
                                                   {"name", "Ugo"},
                                                   {"listaAllergie", QStringList{"Uova"}}});
    entra();
    apri(QStringLiteral("HRabitudiniAlimentariV2"), QStringLiteral("utenteInfoHRDieta"),
         record(QStringLiteral("estraneo")), kAbitudini);
    ASSERT_TRUE(compare(QStringLiteral("titolo_abitudini")));
    EXPECT_EQ(testo(QStringLiteral("nome_persona")), QStringLiteral("nome cognome"));
    EXPECT_EQ(allergie(), QStringList{"Nessuna Indicata"});
}

} // namespace
