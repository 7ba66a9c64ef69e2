#include "amministrazione/time_hr_setting_v2_widget.h"
#include "backend/firestore.h"
#include "components/navigazione/menu_bottom.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/amministrazione/parametri_azienda_fixture.h"

#include <QJsonArray>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

TEST_F(ParametriAziendaTest, ScegliDaSolaLAziendaPropriaOUnica) {
    apri(QStringLiteral("QuadroHR"), {QStringLiteral("Beta"), QStringLiteral("Gamma")});
    ASSERT_TRUE(modulo());
    EXPECT_TRUE(trova(QStringLiteral("liste-Acme")));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_clusterM"))->text(), QStringLiteral("15"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_giornoStandardOre"))->text(),
              QStringLiteral("8"));
    EXPECT_FALSE(trova(QStringLiteral("salvaParametriAzienda"))); // read-only until "Modifica"
    salvaPng(QStringLiteral("parametri_azienda"));
}

TEST_F(ParametriAziendaTest, AltraAziendaAzzeraIValoriEBloccaIlSalvataggioFinoAllaLettura) {
    scrivi(QStringLiteral("liste/beta"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}, {QStringLiteral("clusterM"), 30}});
    apri(QStringLiteral("QuadroHR"), {QStringLiteral("Beta")});
    ASSERT_TRUE(modulo());
    modifica();
    EXPECT_FALSE(trova<DropDownBox>(QStringLiteral("aziendaDropDown"))->isEnabled() &&
                 !trova<DropDownBox>(QStringLiteral("aziendaDropDown"))->style().disabled);
    digita(QStringLiteral("campo_clusterM"), QStringLiteral("99"));
    clicca(QStringLiteral("switchModifica"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("salvaParametriAzienda")); }));

    auto *pagina = qobject_cast<TimeHRsettingV2Widget *>(paginaCorrente());
    clicca(QStringLiteral("aziendaDropDown"));
    // Chosen without letting the loop run: Beta's read has not answered yet.
    QTest::mouseClick(trova(QStringLiteral("dropdown_option_1")), Qt::LeftButton);
    EXPECT_FALSE(esegui(pagina->salva())) << "nothing may be saved before Beta's read answered";
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("liste-Beta")) != nullptr; }));
    EXPECT_EQ(leggi(QStringLiteral("liste/acme")).value(QStringLiteral("clusterM")), 15);
    ASSERT_TRUE(attendi([this] {
        auto *c = trova<QLineEdit>(QStringLiteral("campo_clusterM"));
        return c && c->text() == QStringLiteral("30");
    }));
    EXPECT_TRUE(chiamate(QStringLiteral("gestisciListe")).isEmpty());
}

// One save stopped (or not) at each step of the chain.
struct Arresto {
    const char *nome;
    const char *livello;
    void (*prepara)(PaginaTest &t);
    QStringList attese;
    const char *messaggio; // the start of the message shown
};

void nessuna(PaginaTest &) {}

class CatenaTest : public ParametriAziendaTest, public ::testing::WithParamInterface<Arresto> {
public:
    // The steps drive the page through the fixture's public helpers.
    static void oreNonValide(PaginaTest &t) {
        static_cast<CatenaTest &>(t).digita(QStringLiteral("campo_giornoStandardOre"),
                                            QStringLiteral("sei"));
    }
    // The document read with the company is replaced by another one of Acme:
    // the form stays, but the write to the one read is refused.
    static void documentoSostituito(PaginaTest &t) {
        auto &c = static_cast<CatenaTest &>(t);
        c.scrivi(QStringLiteral("liste/acme2"),
                 {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
        const db::DocumentReference ref(QStringLiteral("liste/acme"));
        ASSERT_TRUE(esegui(firestore().remove(ref)).ok());
        ASSERT_TRUE(c.modulo());
    }
    static void tipologieRiordinate(PaginaTest &t) {
        auto &c = static_cast<CatenaTest &>(t);
        c.clicca(QStringLiteral("rimuoviTipologia_Ferie"));
        ASSERT_TRUE(
            c.attendi([&c] { return c.trova(QStringLiteral("nuovaTipologia")) != nullptr; }));
        c.digita(QStringLiteral("nuovaTipologia"), QStringLiteral("Ferie"));
        c.clicca(QStringLiteral("aggiungiTipologia"));
    }
    static void aziendaRifiutata(PaginaTest &t) {
        auto &c = static_cast<CatenaTest &>(t);
        c.rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
            return fallimento(QStringLiteral("invalid-argument"), QStringLiteral("no"));
        });
        tipologieRiordinate(t);
    }
};

TEST_P(CatenaTest, SiFermaAlPrimoPassoNonRiuscito) {
    const Arresto &c = GetParam();
    apri(QString::fromLatin1(c.livello));
    ASSERT_TRUE(modulo());
    modifica();
    c.prepara(*this);
    QTest::qWait(50);
    salvaEAttendi(int(c.attese.size()));
    EXPECT_EQ(operazioni(), c.attese);
    EXPECT_TRUE(messaggio().startsWith(QString::fromUtf8(c.messaggio)))
        << messaggio().toStdString();
    // A step that fails before the server keeps editing on; a written save ends it.
    EXPECT_EQ(trova(QStringLiteral("salvaParametriAzienda")) != nullptr, c.attese.isEmpty());
    if (c.attese.size() == 2) {
        EXPECT_EQ(chiamate(QStringLiteral("gestisciListe")).last().args.value("tipologie"),
                  (QJsonArray{"Malattia", "Ferie"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passi, CatenaTest,
    ::testing::Values(
        Arresto{"OreNonValide",
                "QuadroHR",
                &CatenaTest::oreNonValide,
                {},
                "Ore giornaliere non valide: inserisci un numero, ad esempio 6,5"},
        Arresto{"ScritturaRifiutata", "QuadroHR", &CatenaTest::documentoSostituito, {}, "Errore: "},
        Arresto{"AziendaRifiutata",
                "Amministratore",
                &CatenaTest::aziendaRifiutata,
                {QStringLiteral("aggiornaAzienda")},
                "Errore: no"},
        Arresto{"NonAmministratore",
                "QuadroHR",
                &nessuna,
                {QStringLiteral("aggiornaAzienda")},
                "Configurazione di \"Acme\" salvata"},
        Arresto{"TipologieRiordinate",
                "Amministratore",
                &CatenaTest::tipologieRiordinate,
                {QStringLiteral("aggiornaAzienda"), QStringLiteral("aggiornaTipologieAssenze")},
                "Tipologie di assenza aggiornate"}),
    [](const ::testing::TestParamInfo<Arresto> &info) { return std::string(info.param.nome); });

} // namespace
