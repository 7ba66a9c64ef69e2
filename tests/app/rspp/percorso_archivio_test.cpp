/*
 * Runs the application from sign-in to the documents tab on seeded records and checks what the
 * archive page shows along the way. Categories, employees, documents, an expected-document list
 * and a folder are written before the program starts, so the page finds them on its first load.
 * The test then looks up one employee and his documents, closes that popup, and moves on to one
 * company's document list. Waits stand between the steps wherever the next one needs widgets that
 * the last one brings up or removes.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "rspp/dip_doc_personali_popup.h"

namespace orv::test {
namespace {

class PercorsoArchivioTest : public ArchivioPaginaTest {};

// The real start-up: a safety officer following two companies signs in at
// 1280 wide, opens "Archivio documenti" from the side column, finds an
// employee and his documents, then Acme's expected-but-absent document.
TEST_F(PercorsoArchivioTest, SafetyOfficerFromSignInToTheExpectedDocument) {
    // The id is kept because the folder seeded below names its owner through rsppId.
    const QString rita = rspp({{"privacy", true}});
    categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false);
    categoria(QStringLiteral("valutazione_rischi"), QStringLiteral("Valutazione rischi"), true);
    dipendente(QStringLiteral("anna"), QStringLiteral("Acme"), QStringLiteral("Anna"),
               QStringLiteral("Bianchi"), 4);
    dipendente(QStringLiteral("dario"), QStringLiteral("Beta"), QStringLiteral("Dario"),
               QStringLiteral("Esposito"), 9);
    documento(QStringLiteral("f_anna"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("formazione"), QStringLiteral("generale"),
              QStringLiteral("Formazione generale"), {{"dataScadenza", giorno(2027, 6, 1)}});
    // The nearest of the three deadlines: its holder's row is expected in red, while Anna's June
    // 2027 gives green.
    documento(QStringLiteral("f_dario"), QStringLiteral("Beta"), QStringLiteral("dario"),
              QStringLiteral("formazione"), QStringLiteral("generale"),
              QStringLiteral("Formazione generale"), {{"dataScadenza", giorno(2026, 1, 20)}});
    // The empty employee id makes this a document of the company itself, so Dario's row still
    // counts "1 doc".
    documento(QStringLiteral("pos"), QStringLiteral("Beta"), QString(),
              QStringLiteral("valutazione_rischi"), QStringLiteral("dvr"),
              QStringLiteral("DVR Beta"), {{"dataScadenza", giorno(2029, 1, 1)}});
    // An expected entry joins category and subcategory with a slash. The only DVR stored is
    // Beta's, so Acme's entry stays unmatched and ends up as "assente".
    scrivi(QStringLiteral("liste/acme"),
           {{"azienda", "Acme"}, {"documentiAttesi", QStringList{"valutazione_rischi/dvr"}}});
    scrivi(QStringLiteral("gruppiAziendeRspp/sud"),
           {{"nome", "Sud"}, {"rsppId", rita}, {"aziende", QStringList{"Beta"}}});

    avviaProgramma(1280);
    accediDalLogin(kRspp);
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_rspp")); }));
    clicca(QStringLiteral("nav_rspp"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());
    ASSERT_TRUE(attendi([this] { return righeDipendenti().size() == 2; }));
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("Anna Bianchi | 1 doc")));
    EXPECT_TRUE(righeDipendenti().value(1).startsWith(QStringLiteral("Dario Esposito | 1 doc")));
    EXPECT_EQ(sfondo(QStringLiteral("dip_anna")), QColor(0xA8, 0xD8, 0xA8));
    EXPECT_EQ(sfondo(QStringLiteral("dip_dario")), QColor(0xF5, 0xA8, 0xA8));

    digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("Esposito"));
    // The filter must have taken effect before the eye button is used: one row left means Dario's.
    ASSERT_TRUE(attendi([this] { return righeDipendenti().size() == 1; }));
    clicca(QStringLiteral("dip_dario_occhio"));
    ASSERT_TRUE(attendi([this] { return !righeDocumenti().isEmpty(); }));
    EXPECT_EQ(righeDocumenti(),
              QStringList{"dipdoc_f_dario | Formazione generale | GENERALE | 20/01/2026"});
    clicca(QStringLiteral("fuori_popup"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_doc_personali")); }));

    // Beta sits in Rita's folder; Acme is loose.
    EXPECT_TRUE(trova(QStringLiteral("cartella_sud")));
    // Narrowing to Acme drops Beta's DVR from the documents tab, so only the expected entry is
    // left to list.
    tocca(QStringLiteral("senzagruppo_Acme"));
    tocca(QStringLiteral("scheda_documenti"));
    ASSERT_TRUE(attendi([this] { return !righeDocumenti().isEmpty(); }));
    // The row name is "atteso", the company and the two halves of the expected entry: Acme with
    // valutazione_rischi/dvr gives atteso_Acme_valutazione_rischi_dvr. Anna's training document
    // belongs to an employee and isn't listed here.
    EXPECT_EQ(righeDocumenti(),
              QStringList{"atteso_Acme_valutazione_rischi_dvr | atteso dal profilo · Acme | DVR | "
                          "assente"});
    salvaPng(QStringLiteral("archivio_percorso"));
}

} // namespace
} // namespace orv::test
