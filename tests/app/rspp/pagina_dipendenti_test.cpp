/*
 * Checks the employee tab of the archive page: row colours, counts, search, ordering, filters,
 * live updates and the bottom bar. The fixture writes a small staff with chosen expiry dates, and
 * a test may add documents or categories before apri() builds the page. Actions then go through
 * named widgets, and results are read from row texts, backgrounds and the page's filter model.
 * With the wide layout a tap on the column filters at once; with the narrow one choices are made
 * in a popup and reach the model when applied. Because the page reacts asynchronously, many checks
 * poll with attendi() before reading the result.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/stato_query.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace orv::test {
namespace {

// Row backgrounds: green for documents in order, yellow for one about to expire, red for an
// employee without documents. They are compared exactly with what the page paints.
const QColor kVerde(0xA8, 0xD8, 0xA8);
const QColor kGiallo(0xFD, 0xEF, 0xC2);
const QColor kRosso(0xF5, 0xA8, 0xA8);
// Background of a filter chip that has something to report; otherwise the chip is white.
const QColor kScelto(0xFB, 0xE3, 0x8B);

// Acme: Anna (7, a valid training), Bruno (12, training expiring in 17 days),
// Carlo (no longer working); Beta: Dario (3, no documents). No category
// declares a requirement.
class PaginaDipendentiTest : public ArchivioPaginaTest {
protected:
    // Writes the data without opening the page, so a test can still change a category or add
    // documents that the first reading must include.
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        rspp();
        categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false,
                  {{"ordine", 1}});
        categoria(QStringLiteral("idoneita"), QStringLiteral("Idoneità"), false, {{"ordine", 2}});
        dipendente(QStringLiteral("anna"), QStringLiteral("Acme"), QStringLiteral("Anna"),
                   QStringLiteral("Bianchi"), 7);
        dipendente(QStringLiteral("bruno"), QStringLiteral("Acme"), QStringLiteral("Bruno"),
                   QStringLiteral("Verdi"), 12);
        // onOff set to false takes Carlo out of the main list and puts him in the folder of people
        // no longer working, which is why tests on the plain list expect three rows and not four.
        dipendente(QStringLiteral("carlo"), QStringLiteral("Acme"), QStringLiteral("Carlo"),
                   QStringLiteral("Neri"), 0, {{"onOff", false}});
        dipendente(QStringLiteral("dario"), QStringLiteral("Beta"), QStringLiteral("Dario"),
                   QStringLiteral("Esposito"), 3);
        documento(QStringLiteral("d_anna"), QStringLiteral("Acme"), QStringLiteral("anna"),
                  QStringLiteral("formazione"), QStringLiteral("generale"),
                  QStringLiteral("Formazione generale"),
                  {{"dataEmissione", giorno(2025, 3, 1)}, {"dataScadenza", giorno(2027, 3, 1)}});
        // The expiry is a fixed date, so the yellow colour depends on the day the tests take as
        // today: from 15 January 2026 to 1 February 2026 are 17 days.
        documento(QStringLiteral("d_bruno"), QStringLiteral("Acme"), QStringLiteral("bruno"),
                  QStringLiteral("formazione"), QStringLiteral("specifica"),
                  QStringLiteral("Formazione specifica"),
                  {{"dataEmissione", giorno(2021, 2, 1)}, {"dataScadenza", giorno(2026, 2, 1)}});
    }
};

TEST_F(PaginaDipendentiTest, ColoursPillsAndTheEmptyFileEmployee) {
    // An identity document never colours a row, even expired.
    documento(QStringLiteral("d_id"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("identita"), QString(), QStringLiteral("Carta d'identità"),
              {{"dataScadenza", giorno(2025, 1, 1)}});
    ASSERT_TRUE(apri());
    EXPECT_EQ(righeDipendenti().size(), 3) << righeDipendenti().join('\n').toStdString();
    // The identity document does count among Anna's two; it is left out of the colour alone. Had
    // it weighed there, its expiry of 1 January 2025 would have spoiled the green.
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("Anna Bianchi | 2 doc")));
    EXPECT_EQ(sfondo(QStringLiteral("dip_anna")), kVerde);
    EXPECT_EQ(sfondo(QStringLiteral("dip_bruno")), kGiallo);
    EXPECT_EQ(sfondo(QStringLiteral("dip_dario")), kRosso);
    // Dario stands before Bruno because rows go by surname: Bianchi, Esposito, Verdi. By first
    // name Bruno would be second.
    EXPECT_TRUE(righeDipendenti().value(1).startsWith(QStringLiteral("Dario Esposito | 0 doc")));
    // The figure counts the working employees, so Carlo is left out.
    EXPECT_EQ(trova<RiquadroPopup>(QStringLiteral("pill_persone"))
                  ->findChild<QLabel *>(QStringLiteral("dati_persone"))
                  ->text(),
              QStringLiteral("3"));
    salvaPng(QStringLiteral("archivio_dipendenti"));

    tocca(QStringLiteral("stato:Senza documenti"));
    EXPECT_EQ(righeDipendenti().size(), 1);
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("Dario Esposito")));
    // A state filter hides the folder of the people no longer working.
    EXPECT_FALSE(trova(QStringLiteral("cartella_non_operativi")));
}

// Built again after BACK with its documents not read yet, the page waits:
// no row coloured, no "0 doc" and no counts drawn from no documents.
TEST_F(PaginaDipendentiTest, BackBeforeItsDocumentsArriveShowsNoVerdict) {
    ASSERT_TRUE(apri());
    // Establishes that the page had already given a verdict once, so that its absence after BACK
    // comes from the new page still waiting.
    ASSERT_EQ(sfondo(QStringLiteral("dip_dario")), kRosso);
    // A missing label gives an empty string, which differs from "0". The checks below therefore
    // accept a count not yet drawn and refuse just a false zero.
    const auto conto = [this](const char *nome) {
        auto *l = pagina()->findChild<QLabel *>(QString::fromLatin1(nome));
        return l ? l->text() : QString();
    };
    // Holds back the documents alone. Employees still arrive, which is the state where rows could
    // be drawn with nothing known about their documents.
    trattieniAscolti([](const db::Query &q) { return q.collection().id() == "documenti"; });
    ASSERT_TRUE(copriETorna(QStringLiteral("orv::RsppHome2Widget")));
    salvaPng(QStringLiteral("archivio_primo_quadro_dopo_indietro"));
    EXPECT_TRUE(righeDipendenti().isEmpty()) << righeDipendenti().join('\n').toStdString();
    EXPECT_FALSE(trova(QStringLiteral("dip_dario")));
    EXPECT_NE(conto("dati_in_scadenza"), QStringLiteral("0"));
    EXPECT_NE(conto("dati_critici"), QStringLiteral("0"));

    // Its documents read, the verdict comes.
    ASSERT_TRUE(copriETorna(QStringLiteral("orv::RsppHome2Widget"), [&] { trattieniAscolti({}); }));
    // The callback handed to copriETorna() has lifted the hold, so the documents now arrive. The
    // colour is polled because they may come after the page is shown.
    EXPECT_TRUE(attendi([&] { return sfondo(QStringLiteral("dip_dario")) == kRosso; }));
    // The one document about to expire is Bruno's training, 17 days from its date.
    EXPECT_EQ(conto("dati_in_scadenza"), QStringLiteral("1"));
}

TEST_F(PaginaDipendentiTest, SearchByNumberOrNameAndTheNumberOrder) {
    ASSERT_TRUE(apri());
    // The digit is matched against the employee number: of 7, 12 and 3 just Anna's fits.
    digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("7"));
    ASSERT_TRUE(attendi([this] { return righeDipendenti().size() == 1; }));
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("Anna Bianchi")));
    // Part of a surname is enough and case is ignored: "verd" finds "Verdi".
    digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("verd"));
    ASSERT_TRUE(attendi([this] { return righeDipendenti().size() == 1; }));
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("Bruno Verdi")));
    digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("zzz"));
    ASSERT_TRUE(attendi([this] { return righeDipendenti().isEmpty(); }));
    EXPECT_EQ(testoVuoto(), QStringLiteral("Nessun dipendente corrisponde al filtro"));
    // Emptying the field brings the three rows back, so the ordering is checked on the whole list.
    digita(QStringLiteral("ricerca_dipendente"), QString());

    tocca(QStringLiteral("ordina:Numero ID"));
    ASSERT_TRUE(attendi([this] { return righeDipendenti().size() == 3; }));
    // By company, then by number.
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("ID 7 · Anna Bianchi")))
        << righeDipendenti().join('\n').toStdString();
    // 12 comes after 7, so the numbers are compared as numbers; as text "12" would sort before
    // "7". Dario's 3 is last because Beta follows Acme, and the company weighs more than the
    // number.
    EXPECT_TRUE(righeDipendenti().value(1).startsWith(QStringLiteral("ID 12 · Bruno Verdi")));
    EXPECT_TRUE(righeDipendenti().value(2).startsWith(QStringLiteral("ID 3 · Dario Esposito")));
}

TEST_F(PaginaDipendentiTest, MissingModeListsAnExpiredOnlyHolder) {
    // The two documents differ just in their expiry: Anna's has passed and Bruno's has not. This
    // separates having once held a document from holding it now.
    documento(QStringLiteral("v_anna"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("idoneita"), QStringLiteral("visita"), QStringLiteral("Idoneità"),
              {{"dataScadenza", giorno(2025, 12, 1)}});
    documento(QStringLiteral("v_bruno"), QStringLiteral("Acme"), QStringLiteral("bruno"),
              QStringLiteral("idoneita"), QStringLiteral("visita"), QStringLiteral("Idoneità"),
              {{"dataScadenza", giorno(2026, 12, 1)}});
    ASSERT_TRUE(apri());
    // The column stays scrolled where the user left it.
    const auto scorrimento = [this] {
        // The scroll area is looked up at each call, since a tap may rebuild the column. If it is
        // missing the result is -1, which cannot equal the positive position saved below.
        auto *s = trova<QScrollArea>(QStringLiteral("scorri_colonna"));
        return s ? s->verticalScrollBar()->value() : -1;
    };
    auto *colonna = trova<QScrollArea>(QStringLiteral("scorri_colonna"));
    ASSERT_TRUE(colonna);
    colonna->verticalScrollBar()->setValue(colonna->verticalScrollBar()->maximum());
    const int fondo = scorrimento();
    // The column must really be scrolled: with a position of 0 a column that jumped back to the
    // top would pass the check unnoticed.
    ASSERT_GT(fondo, 0);
    tocca(QStringLiteral("categoria_idoneita"));
    EXPECT_TRUE(attendi([&] { return scorrimento() == fondo; })) << scorrimento();
    // With a category chosen the row shows the document held and its expiry in place of the number
    // of documents. Anna is absent because an expired document does not make her a holder.
    EXPECT_EQ(righeDipendenti(), QStringList{QStringLiteral("Bruno Verdi | VISITA | 01/12/2026")});
    EXPECT_EQ(sfondo(QStringLiteral("dip_bruno")), kVerde);
    EXPECT_FALSE(trova(QStringLiteral("cartella_non_operativi")));

    tocca(QStringLiteral("modalita_mancante"));
    // The complement of the holders: Anna, whose only document of this category has expired, and
    // Dario, who has none. Bruno drops out.
    EXPECT_EQ(righeDipendenti(), (QStringList{QStringLiteral("Anna Bianchi | MANCANTE | —"),
                                              QStringLiteral("Dario Esposito | MANCANTE | —")}));
    // Rows in this mode carry no verdict colour. Anna would be judged on other documents, while
    // the list is about this category.
    EXPECT_EQ(sfondo(QStringLiteral("dip_anna")), QColor(Qt::white));

    // A second tap on the chosen category clears it.
    tocca(QStringLiteral("categoria_idoneita"));
    EXPECT_EQ(righeDipendenti().size(), 3);
    salvaPng(QStringLiteral("archivio_dipendenti_colonna"));
}

TEST_F(PaginaDipendentiTest, NonOperativeFolderFollowsRoleFilterAndSearch) {
    // Declaring a minimum makes "antincendio" a role.
    categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false,
              {{"ordine", 1}, {"minimiAzienda", QVariantMap{{"antincendio", 1}}}});
    // Makes Anna a holder of the role until 2028, so the role filter has somebody to find.
    documento(QStringLiteral("a_anna"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("formazione"), QStringLiteral("antincendio"),
              QStringLiteral("Antincendio"), {{"dataScadenza", giorno(2028, 1, 1)}});
    ASSERT_TRUE(apri());
    ASSERT_TRUE(trova(QStringLiteral("cartella_non_operativi")));
    // The label carries the number of people inside, here just Carlo, and can be read while the
    // folder is closed.
    EXPECT_EQ(trova<RigaCartellaArchivio>(QStringLiteral("cartella_non_operativi"))->etichetta(),
              QStringLiteral("Non più operativi (1)"));
    tocca(QStringLiteral("cartella_non_operativi"));
    // Carlo's row is looked for after the tap that opens the folder. Its grey background replaces
    // the red that an employee without documents gets in the main list.
    EXPECT_TRUE(righeDipendenti().contains(QStringLiteral("Carlo Neri | 0 doc | non operativo")));
    EXPECT_EQ(sfondo(QStringLiteral("dip_carlo")), QColor(0xE0, 0xE0, 0xE0));

    ASSERT_TRUE(trova(QStringLiteral("filtro_incarico")));
    tocca(QStringLiteral("incarico:ANTINCENDIO"));
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("Anna Bianchi")));
    // Unlike a state filter, a role filter leaves the folder in place.
    EXPECT_TRUE(trova(QStringLiteral("cartella_non_operativi")));

    // The search narrows the folder too.
    digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("anna"));
    // "anna" does not match Carlo Neri. The folder is left with nobody to show and disappears,
    // instead of staying with a count of zero.
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("cartella_non_operativi")); }));

    tocca(QStringLiteral("colonna_azzera"));
    // The reset clears the choice and not the control: the role filter exists as long as a
    // category declares a minimum, and that data has not changed.
    EXPECT_FALSE(trova(QStringLiteral("filtro_incarico")) == nullptr);
}

TEST_F(PaginaDipendentiTest, NarrowBarFilterChipIgnoresModeOnly) {
    // At 800 the page is too narrow for the column, so the filters move into a bar with popups.
    ASSERT_TRUE(apri(kRspp, 800));
    ASSERT_TRUE(trova(QStringLiteral("barra_filtri")));
    EXPECT_FALSE(trova(QStringLiteral("colonna_filtri")));
    EXPECT_EQ(sfondo(QStringLiteral("filtra_dipendenti")), QColor(Qt::white));

    clicca(QStringLiteral("filtra_dipendenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_filtra_dipendenti")); }));
    // No category in this fixture declares a minimum, so there is no role to choose and the
    // control is not built.
    EXPECT_FALSE(trova(QStringLiteral("filtro_incarico")));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("categoria_idoneita")); }));
    salvaPng(QStringLiteral("archivio_popup_filtra_dipendenti"));
    clicca(QStringLiteral("modalita_mancante"));
    // Lets the popup take in the choice before the next click, which applies what the popup holds
    // at that moment.
    settle();
    clicca(QStringLiteral("popup_applica"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_filtra_dipendenti")); }));
    ASSERT_TRUE(attendiDati());
    EXPECT_EQ(pagina()->modello()->filtriDipendenti.modalita, ModalitaFiltroDoc::mancante);
    // The model did receive the missing mode, yet the chip stays white: a mode without a category
    // narrows nothing, so there is nothing to signal.
    EXPECT_EQ(sfondo(QStringLiteral("filtra_dipendenti")), QColor(Qt::white));

    clicca(QStringLiteral("filtra_dipendenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_filtra_dipendenti")); }));
    clicca(QStringLiteral("stato:Critici"));
    settle();
    clicca(QStringLiteral("popup_applica"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_filtra_dipendenti")); }));
    ASSERT_TRUE(attendiDati());
    // A state does hide rows, so now the chip is highlighted. The popup was opened a second time,
    // and the mode set earlier played no part in the first colour check.
    EXPECT_EQ(sfondo(QStringLiteral("filtra_dipendenti")), kScelto);
    EXPECT_EQ(righeDipendenti().size(), 1);

    // "AZZERA" of the popup brings back every default.
    clicca(QStringLiteral("filtra_dipendenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_filtra_dipendenti")); }));
    clicca(QStringLiteral("popup_azzera"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_filtra_dipendenti")); }));
    ASSERT_TRUE(attendiDati());
    // The reset closes the popup and applies by itself, without a click on popup_applica. The mode
    // goes back to holders and the three rows return.
    EXPECT_EQ(pagina()->modello()->filtriDipendenti.modalita, ModalitaFiltroDoc::detentore);
    EXPECT_EQ(righeDipendenti().size(), 3);

    // A role alone leaves the chip white too.
    FiltriDipendenti soloIncarico;
    // Checked on the filter structure directly, because this fixture has no role control to click.
    soloIncarico.incarico = QStringLiteral("antincendio");
    EXPECT_FALSE(soloIncarico.evidenziaBarra());
}

TEST_F(PaginaDipendentiTest, ALiveDocumentRecoloursTheRow) {
    ASSERT_TRUE(apri());
    ASSERT_EQ(sfondo(QStringLiteral("dip_dario")), kRosso);
    // Whoever is typing in the search keeps the field through the update.
    auto *ricerca = trova(QStringLiteral("ricerca_dipendente"));
    // The window has to be active before a field in it can hold the keyboard focus.
    ricerca->window()->activateWindow();
    ricerca->setFocus();
    ASSERT_TRUE(attendi([ricerca] { return ricerca->hasFocus(); }));
    // Written while the page is open and not reopened afterwards, so the new colour can come only
    // from the page following its data.
    documento(QStringLiteral("d_dario"), QStringLiteral("Beta"), QStringLiteral("dario"),
              QStringLiteral("formazione"), QStringLiteral("generale"),
              QStringLiteral("Formazione generale"), {{"dataScadenza", giorno(2027, 1, 1)}});
    ASSERT_TRUE(attendi([this] { return sfondo(QStringLiteral("dip_dario")) == kVerde; }));
    // The update may redraw the rows but must leave the search field in place; a field rebuilt by
    // it would lose the focus and interrupt the typing.
    EXPECT_TRUE(ricerca->hasFocus());
    EXPECT_TRUE(righeDipendenti().value(1).startsWith(QStringLiteral("Dario Esposito | 1 doc")))
        << righeDipendenti().join('\n').toStdString();
}

TEST_F(PaginaDipendentiTest, AddButtonOnlyForWhoMayAdd) {
    // The add popup comes from another piece; here it only has to exist.
    azioniArchivio().aggiungiDocumentoA = [](QWidget *, UsersRecord) -> QCoro::Task<void> {
        co_return;
    };
    // datoreDi makes this account an employer, and azienda also makes it one of Acme's people,
    // which explains the third row further down.
    account(QStringLiteral("capo@acme.it"),
            {{"azienda", "Acme"}, {"datoreDi", "Acme"}, {"name", "Ugo"}, {"surname", "Capo"}});
    ASSERT_TRUE(apri());
    EXPECT_TRUE(trova(QStringLiteral("dip_row_aggiungi")));
    esci();
    accedi(QStringLiteral("capo@acme.it"));
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());
    // The employer's own company: Anna, Bruno and himself.
    ASSERT_TRUE(attendi([this] { return righeDipendenti().size() == 3; }))
        << righeDipendenti().join('\n').toStdString();
    // The hook is still set, so the button is absent because of who is signed in and not because
    // the action is lacking.
    EXPECT_FALSE(trova(QStringLiteral("dip_row_aggiungi")));
}

TEST_F(PaginaDipendentiTest, BottomBarWithCanteenAndMenu) {
    // Written before the page opens. Without this record the bar has no left button, as the next
    // test checks.
    scrivi(QStringLiteral("cucineAziende/Studio"), {{"cucina", "K1"}});
    ASSERT_TRUE(apri());
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("bottone_sinistra")); }));
    EXPECT_TRUE(trova(QStringLiteral("bottone_menu")));
    tocca(QStringLiteral("bottone_sinistra"));
    // Passes when the canteen page is reached or when some page other than the archive is shown;
    // what matters is that the button leads away from here.
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")) ||
                paginaMostrata() != QStringLiteral("orv::RsppHome2Widget"));
}

TEST_F(PaginaDipendentiTest, BottomBarWithoutCanteen) {
    ASSERT_TRUE(apri());
    EXPECT_FALSE(trova(QStringLiteral("bottone_sinistra")));
    EXPECT_TRUE(trova(QStringLiteral("bottone_menu")));
    EXPECT_TRUE(trova(QStringLiteral("bottone_home")));
}

// The bar follows the signed-in user's record: without the rights of the
// managers' menu its button goes.
TEST_F(PaginaDipendentiTest, BottomBarDropsTheMenuWithTheRights) {
    ASSERT_TRUE(apri());
    ASSERT_TRUE(trova(QStringLiteral("bottone_menu")));
    // Starts from the stored record, so that just the two fields behind the rights change and the
    // others are written back as they were.
    QVariantMap rita = leggi(QStringLiteral("users/") + currentUserRecord()->reference().id());
    rita.insert(QStringLiteral("figureEsterne"), QStringList());
    rita.insert(QStringLiteral("isRspp"), false);
    scrivi(QStringLiteral("users/") + currentUserRecord()->reference().id(), rita);
    // No navigation happens in between: the bar must drop the button by following the record while
    // the page stays open.
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("bottone_menu")); }));
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::RsppHome2Widget"));
    EXPECT_TRUE(trova(QStringLiteral("bottone_home")));
}

} // namespace
} // namespace orv::test
