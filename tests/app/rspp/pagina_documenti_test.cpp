/*
 * Covers the documents tab of the archive page and the popup with one employee's documents. The
 * first fixture sets the documents a company profile expects against those filed, so rows may be
 * expected, current, or archived in a folder for expired and superseded ones. Tests open the tab,
 * act on filters or hooks, and compare row keys, colours and the filter model. The second fixture
 * reaches the popup through the eye of an employee's row and applies the same division to personal
 * documents. Data, hooks and refusals have to be in place before the widget that uses them is
 * opened.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "components/navigazione/stato_query.h"

#include "rspp/dip_doc_personali_popup.h"
#include <QBoxLayout>
#include <QLabel>

namespace orv::test {
namespace {

// Row backgrounds: grey for a superseded document, red for an expired one, green for one in order,
// and a colour of its own for an expected document that is not there.
const QColor kGrigio(0xE0, 0xE0, 0xE0);
const QColor kRosso(0xF5, 0xA8, 0xA8);
const QColor kVerde(0xA8, 0xD8, 0xA8);
const QColor kAtteso(0xFF, 0xD3, 0xA6);

// Company documents: Acme's profile expects a risk assessment, whose only
// document expired yesterday; Beta's profile expects an emergency plan,
// held twice (the older one superseded but not expired).
class PaginaDocumentiTest : public ArchivioPaginaTest {
protected:
    // Prepares both companies so that each shows a different case: Acme has its expected document
    // filed but expired, Beta has it valid and held twice.
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        rspp();
        categoria(QStringLiteral("valutazione_rischi"), QStringLiteral("Valutazione rischi"), true,
                  {{"ordine", 1}});
        categoria(QStringLiteral("emergenze"), QStringLiteral("Emergenze"), true, {{"ordine", 2}});
        categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false);
        // An expected document is named as category/type. With the company in front the same parts
        // make the row key: "valutazione_rischi/dvr" for Acme gives
        // "atteso_Acme_valutazione_rischi_dvr".
        scrivi(QStringLiteral("liste/acme"),
               {{"azienda", "Acme"}, {"documentiAttesi", QStringList{"valutazione_rischi/dvr"}}});
        scrivi(QStringLiteral("liste/beta"),
               {{"azienda", "Beta"}, {"documentiAttesi", QStringList{"emergenze/piano"}}});
        // The empty employee id makes this a document of the company. It expires on 14 January
        // 2026, one day before the day the tests take as today.
        documento(QStringLiteral("dvr"), QStringLiteral("Acme"), QString(),
                  QStringLiteral("valutazione_rischi"), QStringLiteral("dvr"),
                  QStringLiteral("DVR 2025"),
                  {{"dataEmissione", giorno(2025, 1, 10)}, {"dataScadenza", giorno(2026, 1, 14)}});
        // Runs until 2027, so the date alone would keep it current. It is archived because the
        // plan below has the same company, category and type and a later issue date.
        documento(QStringLiteral("piano_vecchio"), QStringLiteral("Beta"), QString(),
                  QStringLiteral("emergenze"), QStringLiteral("piano"),
                  QStringLiteral("Piano emergenza 2024"),
                  {{"dataEmissione", giorno(2024, 5, 1)}, {"dataScadenza", giorno(2027, 5, 1)}});
        documento(QStringLiteral("piano"), QStringLiteral("Beta"), QString(),
                  QStringLiteral("emergenze"), QStringLiteral("piano"),
                  QStringLiteral("Piano emergenza 2025"),
                  {{"dataEmissione", giorno(2025, 5, 1)}, {"dataScadenza", giorno(2028, 5, 1)}});
    }
    // The tab is tapped just when the page did open. A null result is passed on, so the caller's
    // ASSERT_TRUE reports it instead of a tap on nothing.
    RsppHome2Widget *apriDocumenti(int larghezza = 1280) {
        RsppHome2Widget *p = apri(kRspp, larghezza);
        if (p)
            tocca(QStringLiteral("scheda_documenti"));
        return p;
    }
    // Reduces each row to the key before its first " | ", in page order, so one comparison covers
    // which rows are there and how they are sorted.
    QStringList chiavi() const {
        QStringList out;
        for (const QString &r : righeDocumenti())
            out << r.section(QStringLiteral(" | "), 0, 0);
        return out;
    }
};

TEST_F(PaginaDocumentiTest, ExpectedRowsCurrentRowsAndTheArchiveFolder) {
    ASSERT_TRUE(apriDocumenti());
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("sezione_etichetta")); }));
    // The assessment is filed, yet it is reported absent: an expired document does not meet the
    // profile's expectation.
    EXPECT_EQ(righeDocumenti().value(0),
              QStringLiteral("atteso_Acme_valutazione_rischi_dvr | atteso dal profilo · Acme | "
                             "DVR | assente"));
    EXPECT_EQ(sfondo(QStringLiteral("atteso_Acme_valutazione_rischi_dvr")), kAtteso);
    // Just two rows stand outside the folder. The expired assessment and the older plan are
    // reached through it, and nothing is expected of Beta, whose newer plan is valid.
    EXPECT_EQ(chiavi(), (QStringList{"atteso_Acme_valutazione_rischi_dvr", "doc_piano"}));
    EXPECT_EQ(sfondo(QStringLiteral("doc_piano")), kVerde);
    auto *cartella = trova<RigaCartellaArchivio>(QStringLiteral("cartella_archivio_aziendale"));
    ASSERT_TRUE(cartella);
    EXPECT_EQ(cartella->etichetta(), QStringLiteral("Scaduti e superati (2)"));

    tocca(QStringLiteral("cartella_archivio_aziendale"));
    // Newest first: the expired assessment, then the superseded plan.
    EXPECT_EQ(chiavi().mid(2), (QStringList{"doc_dvr", "doc_piano_vecchio"}));
    EXPECT_EQ(sfondo(QStringLiteral("doc_piano_vecchio")), kGrigio);
    // The word marks a document replaced by a newer one of its kind. The assessment below has
    // expired but has no successor, so it is red and does not carry the word.
    EXPECT_TRUE(righeDocumenti().value(3).contains(QStringLiteral("superato · PIANO")));
    EXPECT_EQ(sfondo(QStringLiteral("doc_dvr")), kRosso);
    EXPECT_FALSE(righeDocumenti().value(2).contains(QStringLiteral("superato")));
    salvaPng(QStringLiteral("archivio_documenti"));

    // The critical filter lists the expired document directly, without folder;
    // Beta's plans are hidden but still filed, so Beta misses nothing.
    tocca(QStringLiteral("stato_doc:Critici"));
    EXPECT_EQ(chiavi(), (QStringList{"atteso_Acme_valutazione_rischi_dvr", "doc_dvr"}));
    EXPECT_FALSE(trova(QStringLiteral("cartella_archivio_aziendale")));

    // The column's reset brings every default back.
    tocca(QStringLiteral("colonna_azzera"));
    // An unset state means no filter on it. With the filter gone the archived documents return to
    // their folder.
    EXPECT_FALSE(pagina()->modello()->filtriDocumenti.stato.has_value());
    EXPECT_TRUE(trova(QStringLiteral("cartella_archivio_aziendale")));
}

// A filter only hides rows: a filed, valid document that the filter hides is
// not reported missing, and an expected row offers nothing to view.
TEST_F(PaginaDocumentiTest, FiltersNeverMakeAFiledDocumentMissing) {
    ASSERT_TRUE(apriDocumenti());
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("riga_selezione_0")); }));
    // Ticking only the risk assessments hides Beta's plans, which stay filed.
    tocca(QStringLiteral("riga_selezione_0"));
    // Row 0 is the risk assessments because that category has "ordine" 1; the emergencies have 2
    // and so are row 1.
    EXPECT_EQ(pagina()->modello()->filtriDocumenti.etichette,
              QSet<QString>{QStringLiteral("valutazione_rischi")});
    EXPECT_FALSE(chiavi().contains(QStringLiteral("atteso_Beta_emergenze_piano")));
    EXPECT_FALSE(chiavi().contains(QStringLiteral("doc_piano")));
    // Acme's assessment did expire: it is missing whatever the filter.
    EXPECT_TRUE(chiavi().contains(QStringLiteral("atteso_Acme_valutazione_rischi_dvr")));

    // The same with the emergency category alone: Beta's plan is listed, and
    // nothing of Beta's is expected.
    tocca(QStringLiteral("riga_selezione_0"));
    // The tap before this one unticked the first category, so the emergencies are now the single
    // choice.
    tocca(QStringLiteral("riga_selezione_1"));
    // Acme's expected row stays although its category is not ticked: expectations are worked out
    // from what is filed and not from what the filter shows.
    EXPECT_EQ(chiavi(), (QStringList{"atteso_Acme_valutazione_rischi_dvr", "doc_piano"}));
    salvaPng(QStringLiteral("archivio_documenti_filtro_categoria"));
}

TEST_F(PaginaDocumentiTest, NarrowBarPopupsApplyOnlyWhenAsked) {
    ASSERT_TRUE(apriDocumenti(800));
    ASSERT_TRUE(trova(QStringLiteral("filtra_etichetta")));

    // Ticking and closing from outside changes nothing.
    clicca(QStringLiteral("filtra_etichetta"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("riga_selezione_1")); }));
    salvaPng(QStringLiteral("archivio_popup_etichetta"));
    // Ticks change the popup's own copy of the choice. They reach the page's model just when
    // applied, which is what the click outside must leave undone.
    clicca(QStringLiteral("riga_selezione_1"));
    settle();
    clicca(QStringLiteral("fuori_popup"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_filtro_etichetta")); }));
    ASSERT_TRUE(attendiDati());
    EXPECT_TRUE(pagina()->modello()->filtriDocumenti.etichette.isEmpty());
    // The chip is checked along with the model, so that neither keeps a trace of the abandoned
    // tick.
    EXPECT_EQ(sfondo(QStringLiteral("filtra_etichetta")), QColor(Qt::white));

    // The filter popup: critical, applied; then its reset.
    clicca(QStringLiteral("filtra_documenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_filtra_documenti")); }));
    clicca(QStringLiteral("stato_doc:Critici"));
    settle();
    // The ordering is changed too, so that the reset further down has something besides the state
    // to bring back.
    clicca(QStringLiteral("ordina_doc:Titolo A→Z"));
    settle();
    clicca(QStringLiteral("popup_applica"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_filtra_documenti")); }));
    ASSERT_TRUE(attendiDati());
    EXPECT_EQ(pagina()->modello()->filtriDocumenti.stato, FiltroStato::critico);
    EXPECT_EQ(sfondo(QStringLiteral("filtra_documenti")), QColor(0xFB, 0xE3, 0x8B));
    EXPECT_TRUE(chiavi().contains(QStringLiteral("doc_dvr")));

    clicca(QStringLiteral("filtra_documenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_filtra_documenti")); }));
    clicca(QStringLiteral("popup_azzera"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("popup_filtra_documenti")); }));
    ASSERT_TRUE(attendiDati());
    const FiltriDocumenti &f = pagina()->modello()->filtriDocumenti;
    EXPECT_FALSE(f.stato || f.dal || f.al);
    // The title order chosen earlier is gone: the reset returns the ordering to the most recent
    // date as well as clearing state and dates.
    EXPECT_EQ(f.ordinamento, OrdinamentoDoc::dataRecente);
}

TEST_F(PaginaDocumentiTest, FromDateAfterToDateShowsNothing) {
    ASSERT_TRUE(apriDocumenti());
    clicca(QStringLiteral("filtro_dal"));
    // The test waits for the chosen date to appear before it opens the other picker, so the second
    // choice cannot overtake the first.
    scegliData(QDate(2025, 6, 1));
    ASSERT_TRUE(attendi([this] {
        auto *v = trova<QLabel>(QStringLiteral("valore_dal"));
        return v && v->text() == QLatin1String("01/06/2025");
    }));
    clicca(QStringLiteral("filtro_al"));
    scegliData(QDate(2025, 1, 1));
    ASSERT_TRUE(attendi([this] {
        auto *v = trova<QLabel>(QStringLiteral("valore_al"));
        return v && v->text() == QLatin1String("01/01/2025");
    }));
    ASSERT_TRUE(attendiDati());
    // Dates in the wrong order are taken as they are and not swapped. Swapped, they would span 1
    // January to 1 June 2025, which holds the issue dates of doc_piano, 1 May, and of the
    // assessment, 10 January.
    EXPECT_FALSE(chiavi().contains(QStringLiteral("doc_piano")));
    EXPECT_FALSE(trova(QStringLiteral("cartella_archivio_aziendale")));
}

TEST_F(PaginaDocumentiTest, EmptyScopeSaysSo) {
    // Acme's profile is written without expected documents, and its assessment is moved to another
    // company. Both are needed: an expected row alone would keep the list from being empty.
    scrivi(QStringLiteral("liste/acme"), {{"azienda", "Acme"}});
    scrivi(QStringLiteral("documenti/dvr"), {{"azienda", "Altro"}});
    ASSERT_TRUE(apriDocumenti());
    // Narrows the scope to Acme, because Beta still has its plans and would fill the list.
    tocca(QStringLiteral("senzagruppo_Acme"));
    EXPECT_EQ(testoVuoto(), QStringLiteral("Nessun documento nell'ambito"));
    EXPECT_TRUE(righeDocumenti().isEmpty());
}

// What later pieces plug in appears where it belongs; an employer gets no
// plus button and the eye opens the detail that is plugged in.
TEST_F(PaginaDocumentiTest, HooksPlaceTheirControls) {
    QStringList aperti;
    AzioniArchivio &a = azioniArchivio();
    // Builds a hook that creates a label under the given name. The inner lambda captures the name
    // by copy, since it is called later by the page, when the parameter no longer exists.
    const auto bottone = [](const QString &nome) {
        return [nome](QWidget *parent, const DatiPaginaArchivio &) -> QWidget * {
            auto *b = new QLabel(QStringLiteral("+"), parent);
            b->setObjectName(nome);
            return b;
        };
    };
    a.creaGruppo = bottone(QStringLiteral("prova_crea_gruppo"));
    a.piuDocumenti = bottone(QStringLiteral("prova_piu"));
    // This hook gets the layout itself and has to add its widget there. Its text is the number of
    // companies in scope, which shows that the page hands over its current data.
    a.lineaAzioni = [](QBoxLayout *linea, QWidget *parent, const DatiPaginaArchivio &d) {
        auto *pill = new QLabel(QString::number(d.aziendeAmbito.size()), parent);
        pill->setObjectName(QStringLiteral("prova_pill"));
        linea->addWidget(pill);
    };
    // Records the ids in a local list captured by reference, so the hook must not run once this
    // test has ended. The record comes by value and stays valid while the coroutine runs.
    a.dettaglioDocumento = [&aperti](QWidget *, DocumentiRecord documento,
                                     std::optional<QString>) -> QCoro::Task<void> {
        aperti << documento.reference().id();
        co_return;
    };
    ASSERT_TRUE(apriDocumenti());
    EXPECT_TRUE(trova(QStringLiteral("prova_crea_gruppo")));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("prova_pill"))->text(), QStringLiteral("2"));
    EXPECT_TRUE(trova(QStringLiteral("prova_piu")));
    clicca(QStringLiteral("doc_piano_occhio"));
    ASSERT_TRUE(attendi([&] { return !aperti.isEmpty(); }));
    EXPECT_EQ(aperti, QStringList{"piano"});
    // The expected row shows the eye, which has nothing to open.
    QWidget *occhio = trova(QStringLiteral("atteso_Acme_valutazione_rischi_dvr_occhio"));
    ASSERT_TRUE(occhio);
    // The eye is drawn on expected rows too, but a click must reach no hook: there is no record
    // behind the row to hand over.
    EXPECT_TRUE(occhio->isVisible());
    clicca(QStringLiteral("atteso_Acme_valutazione_rischi_dvr_occhio"));
    settle();
    EXPECT_EQ(aperti.size(), 1);
    EXPECT_TRUE(trova(QStringLiteral("atteso_Acme_valutazione_rischi_dvr_occhio")));

    // The hooks stay set while the user changes, so the missing plus button depends on the
    // account. The page is opened again because its controls follow whoever is signed in.
    account(QStringLiteral("capo@acme.it"), {{"azienda", "Acme"}, {"datoreDi", "Acme"}});
    esci();
    accedi(QStringLiteral("capo@acme.it"));
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RsppHome2Widget")));
    ASSERT_TRUE(attendiDati());
    tocca(QStringLiteral("scheda_documenti"));
    EXPECT_FALSE(trova(QStringLiteral("prova_piu")));
}

// --- Personal documents popup --------------------------------------------------

class DocPersonaliTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        rspp();
        categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false);
        dipendente(QStringLiteral("anna"), QStringLiteral("Acme"), QStringLiteral("Anna"),
                   QStringLiteral("Bianchi"));
    }
    // Opens the popup and returns once it has an answer. It returns void because the ASSERT macros
    // leave the function with a plain return.
    void apriPopup() {
        ASSERT_TRUE(apri());
        clicca(QStringLiteral("dip_anna_occhio"));
        ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_doc_personali")); }));
        // Waits for the loading text to go and for either a row or a final message. Without the
        // first condition "Carico…" would itself count as a message, and the checks would start
        // too early.
        ASSERT_TRUE(attendi([this] {
            return testoVuoto() != QLatin1String("Carico…") &&
                   (!testoVuoto().isEmpty() || !righeDocumenti().isEmpty());
        }));
    }
};

TEST_F(DocPersonaliTest, OnlyAbsenceCertificatesGiveTheEmptyText) {
    // An absence certificate is not listed among personal documents, so an employee who has
    // nothing else gets the text for an empty list.
    documento(QStringLiteral("ass"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("assenza"), QStringLiteral("malattia"), QStringLiteral("Certificato"));
    apriPopup();
    EXPECT_EQ(testoVuoto(), QStringLiteral("Nessun documento personale"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dipdoc_titolo"))->text(),
              QStringLiteral("Anna Bianchi"));
}

TEST_F(DocPersonaliTest, FamiliesPrivacyAndUndatedDocuments) {
    // Two of one family: the older is superseded; an expired one alone is not.
    documento(QStringLiteral("vecchio"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("formazione"), QStringLiteral("generale"),
              QStringLiteral("Corso 2020"),
              {{"dataEmissione", giorno(2020, 1, 1)}, {"dataScadenza", giorno(2027, 1, 1)}});
    documento(QStringLiteral("nuovo"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("formazione"), QStringLiteral("generale"),
              QStringLiteral("Corso 2025"),
              {{"dataEmissione", giorno(2025, 1, 1)}, {"dataScadenza", giorno(2030, 1, 1)}});
    documento(QStringLiteral("scaduto"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("formazione"), QStringLiteral("antincendio"),
              QStringLiteral("Antincendio"),
              {{"dataEmissione", giorno(2019, 1, 1)}, {"dataScadenza", giorno(2025, 1, 1)}});
    // Without dates the document neither expires nor has an age to compare. It stays among the
    // current rows, after the dated one, with a dash in place of the expiry.
    documento(QStringLiteral("senza_data"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("formazione"), QStringLiteral("specifica"),
              QStringLiteral("Specifica"));
    // Not for a safety officer's eyes, and not counted.
    documento(QStringLiteral("priv"), QStringLiteral("Acme"), QStringLiteral("anna"),
              QStringLiteral("privacy"), QString(), QStringLiteral("Consenso"),
              {{"dataScadenza", giorno(2020, 1, 1)}});
    apriPopup();
    EXPECT_EQ(righeDocumenti(), (QStringList{"dipdoc_nuovo | Corso 2025 | GENERALE | 01/01/2030",
                                             "dipdoc_senza_data | Specifica | SPECIFICA | —"}));
    auto *cartella = trova<RigaCartellaArchivio>(QStringLiteral("cartella_archivio"));
    ASSERT_TRUE(cartella);
    // Two are archived: the course of 2020, superseded, and the expired fire training. The privacy
    // document has expired as well and would make three if it were counted.
    EXPECT_EQ(cartella->etichetta(), QStringLiteral("Scaduti e superati (2)"));
    clicca(QStringLiteral("cartella_archivio"));
    ASSERT_TRUE(attendi([this] { return righeDocumenti().size() == 4; }));
    // The folder is sorted by issue date with the newest first, so the course of 2020 precedes the
    // training of 2019. Each row keeps its reason: superseded in grey, expired in red.
    EXPECT_EQ(righeDocumenti().mid(2),
              (QStringList{"dipdoc_vecchio | Corso 2020 | superato · GENERALE | 01/01/2027",
                           "dipdoc_scaduto | Antincendio | ANTINCENDIO | 01/01/2025"}));
    EXPECT_EQ(sfondo(QStringLiteral("dipdoc_vecchio")), kGrigio);
    EXPECT_EQ(sfondo(QStringLiteral("dipdoc_scaduto")), kRosso);
    // 640 wide on a window of 700 or more, and resizable.
    auto *popup = trova<DipDocPersonaliPopup>(QStringLiteral("popup_doc_personali"));
    EXPECT_EQ(popup->larghezza(), 640);
    EXPECT_TRUE(popup->ridimensionabile());
    salvaPng(QStringLiteral("archivio_doc_personali"));
}

TEST_F(DocPersonaliTest, ARefusedQueryShowsTheReadFailure) {
    ASSERT_TRUE(apri());
    // Set after the page has loaded, so the refusal meets the popup's own query and the row with
    // the eye is still there to be clicked.
    falliscanoAscolti(QStringLiteral("failed-precondition"));
    clicca(QStringLiteral("dip_anna_occhio"));
    ASSERT_TRUE(attendi([this] {
        QWidget *popup = trova(QStringLiteral("popup_doc_personali"));
        return popup && popup->findChild<ErroreLettura *>();
    }));
    // The failure must take the place of the loading text, otherwise the popup would appear to
    // wait for an answer that has already been refused.
    EXPECT_NE(testoVuoto(), QStringLiteral("Carico…"));
}

} // namespace
} // namespace orv::test
