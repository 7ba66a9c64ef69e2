/*
 * Puts text with markup characters, or with a directional control, into stored records and checks
 * how the program's pages draw it. A row of kRighe picks a method of PagineConDati, which writes
 * the records, signs an account in and opens the page; a row of kValori gives the text. The
 * parameterised test then polls cerca, which walks the widgets of the open windows and sorts
 * labels and tooltips into those that show the value and those that would parse it as markup. A
 * value that is found nowhere fails the test too, so a page that stays empty cannot pass. The last
 * test uses the same staff list page, but looks for a control character that must be dropped on
 * screen and kept in the record.
 */
#include "platform/core/clock.h"
#include "tests/app/support/pagina_test.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <tuple>

// Text typed by other users is drawn as the characters it holds: a label or
// tooltip that shows it is plain text, or rich text holding it escaped.
namespace orv::test {
namespace {

// Builds a full hour in Rome's zone, midnight when no hour is given, so a record's day does not
// depend on the zone of the machine that runs the tests.
QDateTime oraDiRoma(int anno, int mese, int giorno, int ora = 0) {
    return QDateTime(QDate(anno, mese, giorno), QTime(ora, 0), core::romeTimeZone());
}

// A value and the part of it that must be found as typed.
struct Valore {
    // Becomes part of the test's name and of the picture's file name, so it holds only letters,
    // digits and underscores.
    const char *nome;
    QString testo;
    // This is what cerca looks for. It may be shorter than testo, as in the first value, where
    // only the bold element is searched.
    QString segno;
};

// The second value is an ordinary comparison that Qt also takes for markup: mightBeRichText skips
// the space after the opening bracket, reads the name b and finds it among the HTML elements. A
// label left on automatic format would therefore swallow part of it.
const Valore kValori[] = {
    {"tags", QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">"),
     QStringLiteral("<b>x</b>")},
    {"minore_maggiore", QStringLiteral("a < b > c"), QStringLiteral("a < b > c")},
};

// Declared ahead because Prepara is a pointer to one of its methods and Riga, which holds one,
// comes before the class.
class PagineConDati;
using Prepara = void (PagineConDati::*)(const QString &valore);

// A field of the data and the page that shows it.
struct Riga {
    const char *nome;
    // Called on the running test object, so it works on that test's own data and program.
    Prepara prepara;
};

// The pages that show text typed by users, each opened on one value.
class PagineConDati : public PaginaTest {
public:
    // --- The pages, each showing `valore` in one field -------------------

    // An employee's first name on the staff list.
    void nomeNelPersonale(const QString &valore) {
        scrivi(QStringLiteral("liste/acme"), {{"azienda", "Acme"}});
        scrivi(QStringLiteral("infoUtenti/p1"), {{"azienda", "Acme"},
                                                 {"idUtente", 7},
                                                 {"name", valore},
                                                 {"surname", "Rossi"},
                                                 {"email", "p1@persone.it"}});
        // The signed-in account has number 900, so it cannot be mistaken for employee 7, whose
        // name is under test.
        entra({{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 900}},
              QStringLiteral("hRDipendentiSearchV2"),
              QStringLiteral("orv::HRDipendentiSearchV2Widget"));
    }
    // The requester's name, the note and the re-evaluation reason of a leave
    // request, on its head of department's page.
    void nomeNelleFerie(const QString &valore) { ferie({{"nomeUtente", valore}}); }
    // The note is shown on the request's detail sheet, which a tap on its card opens.
    void notaDelleFerie(const QString &valore) {
        ferie({{"note", valore}});
        // A failed ASSERT inside ferie returns from ferie only. Without this check the method
        // would go on to wait for a card on a page that never opened.
        if (::testing::Test::HasFatalFailure())
            return;
        // The card appears only once the request has reached the page, so the tap has to wait for
        // it.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return trova(QStringLiteral("riga_UTENTE:")); }, 5000));
        clicca(QStringLiteral("riga_UTENTE:"));
        // The sheet must be up before the test body starts its search; a failure here also tells a
        // tap that opened nothing from a note that is not shown.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return trova(QStringLiteral("dettaglio_ferie")); }, 5000));
    }
    void motivoRivalutazione(const QString &valore) {
        ferie({{"rivalutazioneRichiesta", true}, {"rivalutazioneMotivo", valore}});
    }
    // A day's note on HR's clock-in cards.
    void notaDelGiorno(const QString &valore) {
        scrivi(QStringLiteral("liste/acme"),
               {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Acme"}}});
        // The figures agree with each other: stamps at 8:00 and 16:00 make 480 minutes, which is
        // the 08:00 of the two worked totals.
        QVariantMap giorno{
            {"IdUtente", 7},
            {"azienda", "Acme"},
            {"data", oraDiRoma(2026, 1, 12)},
            {"nomeUtente", "Dipendente 7"},
            {"stato", "chiuso"},
            {"wsHM", "08:00"},
            {"effectiveHM", "08:00"},
            {"realEffectiveMinutes", 480},
            {"note", valore},
            {"timbrature", QVariantList{oraDiRoma(2026, 1, 12, 8), oraDiRoma(2026, 1, 12, 16)}}};
        // The remaining totals are stored as a written zero, not left out of the record.
        for (const char *zero : {"overtimeHM", "straordinarioNotturnoHM", "permitHM",
                                 "permitAutoHM", "ferieHM", "forfeHM"})
            giorno.insert(QString::fromLatin1(zero), QStringLiteral("00:00"));
        scrivi(QStringLiteral("timeComputoGiornaliero/g12"), giorno);
        entra({{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 1}},
              QStringLiteral("timeHRTimbratureV2"),
              QStringLiteral("orv::TimeHRTimbratureV2Widget"));
    }
    // A dish's name on the kitchen's menu.
    void nomeDelPiatto(const QString &valore) {
        // The clock is set before the page opens. The dish is dated 13:00 of the same 7 January,
        // so it belongs to the page's current day.
        m_clock.setNow(oraDiRoma(2026, 1, 7, 10));
        // K1 ties the company to its kitchen; the dish below carries the same code.
        scrivi(QStringLiteral("cucineAziende/Acme"), {{"cucina", "K1"}});
        scrivi(QStringLiteral("app2Menu/a"), {{"name", valore},
                                              {"dataMenu", oraDiRoma(2026, 1, 7, 13)},
                                              {"cucina", "K1"},
                                              {"categoria", "Primo"},
                                              {"price", 5.5}});
        entra({{"azienda", "Acme"}, {"livelloGestione", "Cucina"}, {"numeroID", 9}},
              QStringLiteral("ChefMenuV2"), QStringLiteral("orv::ChefMenuV2Widget"));
    }
    // A document's title among the signed-in user's documents.
    void titoloDelDocumento(const QString &valore) {
        // The document must name its owner, and the uid is known only once the account exists. So
        // this signs in without opening a page, writes the record and opens the route last.
        const QString uid = entra({}, QString(), QString(), true);
        scrivi(QStringLiteral("documenti/d1"), {{"userId", uid},
                                                {"categoria", "sicurezza"},
                                                {"titolo", valore},
                                                {"dataEmissione", oraDiRoma(2026, 1, 10)},
                                                {"dataScadenza", oraDiRoma(2026, 2, 25)}});
        apriRotta(QStringLiteral("MieiDocumenti"), QStringLiteral("orv::MieiDocumentiPage"));
    }
    // The company's name on its settings page.
    void nomeAzienda(const QString &valore) {
        // The record's path stays liste/acme while its azienda field holds the value; the account
        // below gets the same value, so the two still match.
        scrivi(QStringLiteral("liste/acme"),
               {{"azienda", valore}, {"giornoStandardOre", 8.0}, {"clusterM", 15}});
        scrivi(QStringLiteral("liste/tutte"),
               {{"azienda", "TUTTE"}, {"tipologiaAssenze", QStringList{"Ferie", "Malattia"}}});
        entra({{"azienda", valore}, {"livelloGestione", "QuadroHR"}, {"numeroID", 3}},
              QStringLiteral("timeHRsettingV2"), QStringLiteral("orv::TimeHRsettingV2Widget"));
    }
    // The assistant's note on an item it proposes for the company profile.
    void notaDellaProposta(const QString &valore) {
        // The proposed item, antincendio, is one of the subcategories listed here but not one of
        // the duties already set for all companies.
        scrivi(QStringLiteral("docCategorie/formazione"),
               {{"categoria", "formazione"},
                {"sottocategorie", QStringList{"ps", "rls", "antincendio"}},
                {"incarichiPerTutte", QStringList{"rls", "ps"}}});
        scrivi(QStringLiteral("liste/acme"), {{"azienda", "Acme"}});
        scrivi(QStringLiteral("profiliProposti/Acme"),
               {{"stato", "aperta"},
                {"costoUsd", 0.5},
                {"voci", QVariantList{QVariantMap{{"id", "v1"},
                                                  {"campo", "incaricoRichiesto"},
                                                  {"valore", "antincendio"},
                                                  {"numero", 2},
                                                  {"motivazione", valore}}}}});
        entra({{"azienda", "Acme"},
               {"livelloGestione", "QuadroHR"},
               {"name", "Ugo"},
               {"surname", "Risorse"},
               {"onOff", true}},
              QStringLiteral("ProfiloAzienda"), QStringLiteral("orv::ProfiloAziendaPage"));
    }

protected:
    // Signs in a new account holding `campi` and opens `rotta` (none: stays
    // on the home page). Gives the account's uid.
    QString entra(QVariantMap campi, const QString &rotta, const QString &classe,
                  bool soloAccesso = false) {
        // One address per test: the signed-in user's record stream outlives a test.
        const QString email = QStringLiteral("utente%1@acme.it").arg(++s_conto);
        // Set here for all callers; a privacy value passed in campi would be replaced.
        campi.insert(QStringLiteral("privacy"), true);
        const QString uid = account(email, campi);
        avvia();
        accedi(email);
        // Only soloAccesso skips the route. An empty rotta alone would still be pushed.
        if (!soloAccesso)
            apriRotta(rotta, classe);
        // Returned even when apriRotta failed: that failure is already recorded, and the test body
        // checks for it.
        return uid;
    }
    // Returns void because ASSERT_TRUE can only be used in a function that does. On failure the
    // message carries what paginaMostrata reports.
    void apriRotta(const QString &rotta, const QString &classe) {
        m_app->router()->pushNamed(rotta);
        ASSERT_TRUE(attendiPagina(classe)) << paginaMostrata().toStdString();
    }
    // A leave request of employee 7 with `campi`, on the page of its head of
    // department (first level).
    void ferie(const QVariantMap &campi) {
        scrivi(QStringLiteral("liste/acme"), {{"azienda", "Acme"},
                                              {"aziendeGrup", QStringList{"Acme"}},
                                              {"emailHR", "ufficio.hr@acme.it"}});
        // Draws on the same counter as entra, so the two never hand out the same number.
        const QString capo = QStringLiteral("capo%1@acme.it").arg(++s_conto);
        account(capo, {{"azienda", "Acme"},
                       {"grado", 2},
                       {"name", "Carla"},
                       {"surname", "Capo"},
                       {"privacy", true}});
        // A complete request by default. The referenteEmail field holds the address of the account
        // just made, which ties the request to the person who signs in.
        QVariantMap f{{"nomeUtente", "Mario Rossi"},
                      {"idUtente", 7},
                      {"inizio", oraDiRoma(2026, 3, 5)},
                      {"fine", oraDiRoma(2026, 3, 7)},
                      {"statoRichiesta", "zero"},
                      {"livelloRichiesta", 1},
                      {"email", "mario@acme.it"},
                      {"referenteEmail", capo},
                      {"quadroEmail", "quadro@acme.it"},
                      {"azienda", "Acme"},
                      {"note", "Matrimonio"}};
        // Comes after the defaults because insert replaces keys already there: a note passed in
        // takes the place of Matrimonio, while the re-evaluation fields are simply added.
        f.insert(campi);
        scrivi(QStringLiteral("Ferie/f1"), f);
        // The same request as a second record. Employee, dates, state and level must stay equal to
        // those of Ferie/f1.
        scrivi(QStringLiteral("tutteLeRichieste/if1"), {{"statoRichiesta", "zero"},
                                                        {"livelloPermesso", 1},
                                                        {"azienda", "Acme"},
                                                        {"inizioFerie", oraDiRoma(2026, 3, 5)},
                                                        {"fineFerie", oraDiRoma(2026, 3, 7)},
                                                        {"IdUtente", 7},
                                                        {"tipoRichiesta", "ferie"}});
        // Both records and the account are written before the program starts, so the page finds
        // them at its first read.
        avvia();
        accedi(capo);
        apriRotta(QStringLiteral("timeQuadriFerieV2"),
                  QStringLiteral("orv::TimeQuadriFerieV2Widget"));
    }

    // --- What is shown ----------------------------------------------------

    struct Visto {
        // Labels and tooltips showing the value (as typed or escaped).
        QStringList mostrati;
        // Those that would draw it as markup.
        QStringList comeMarkup;
    };
    static QString dove(const QWidget *w) {
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    }
    // Every label and tooltip of the program's windows, hidden ones too (a
    // card's back, a row not yet scrolled to).
    static Visto cerca(const QString &segno) {
        // The form the value takes inside rich text, with each angle bracket turned into its
        // entity.
        const QString escapato = segno.toHtmlEscaped();
        Visto v;
        for (QWidget *finestra : QApplication::topLevelWidgets()) {
            QList<QWidget *> tutti = finestra->findChildren<QWidget *>();
            // findChildren leaves out the window itself, whose own tooltip must be looked at as
            // well.
            tutti.prepend(finestra);
            for (QWidget *w : std::as_const(tutti)) {
                if (auto *l = qobject_cast<QLabel *>(w)) {
                    const QString t = l->text();
                    // Automatic format is QLabel's default and decides by the text, so it is
                    // judged with the same Qt function that the label uses.
                    const bool ricco = l->textFormat() == Qt::RichText ||
                                       (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t));
                    // The raw value counts as shown in either format; in a rich label it is also
                    // listed as markup, with the full text for the failure message.
                    if (t.contains(segno)) {
                        v.mostrati << dove(l);
                        if (ricco)
                            v.comeMarkup << dove(l) + QStringLiteral(": ") + t;
                    } else if (t.contains(escapato) && ricco) {
                        // Escaped text counts only in a rich label, which draws the entities back
                        // as brackets. A plain label would show the entities themselves, which is
                        // not what was typed.
                        v.mostrati << dove(l);
                    }
                }
                // A tooltip has no format of its own: Qt draws it as rich text whenever
                // mightBeRichText says so, hence the same test on the bare string.
                const QString suggerimento = w->toolTip();
                if (suggerimento.contains(segno)) {
                    v.mostrati << dove(w) + QStringLiteral(" (tooltip)");
                    if (Qt::mightBeRichText(suggerimento))
                        v.comeMarkup << dove(w) + QStringLiteral(" (tooltip): ") + suggerimento;
                } else if (suggerimento.contains(escapato) && Qt::mightBeRichText(suggerimento)) {
                    v.mostrati << dove(w) + QStringLiteral(" (tooltip)");
                }
            }
        }
        return v;
    }

    // Increased before use and kept for the whole run, so the first address ends in 1 and later
    // tests go on from there.
    static inline int s_conto = 0;
};

class TestoSempliceTest : public PagineConDati,
                          public ::testing::WithParamInterface<std::tuple<Riga, Valore>> {};
// A suite of its own, since its test takes no parameters.
class DirezioneTest : public PagineConDati {};

TEST_P(TestoSempliceTest, IlValoreSiVedeComeTestoMaiComeMarkup) {
    const auto &[riga, valore] = GetParam();
    (this->*riga.prepara)(valore.testo);
    // Stops here if the page never opened, instead of searching some other page for five seconds.
    if (HasFatalFailure())
        return;
    Visto visto;
    // Records reach the page after it opens, so the search is repeated until something shows the
    // value. Each pass replaces visto, and the verdict rests on the last pass alone.
    const bool mostrato = QTest::qWaitFor(
        [&] {
            settle();
            visto = cerca(valore.segno);
            return !visto.mostrati.isEmpty();
        },
        5000);
    // Must come before the markup check, which an empty result would satisfy.
    ASSERT_TRUE(mostrato) << "the value is not shown on the page";
    EXPECT_TRUE(visto.comeMarkup.isEmpty())
        << visto.comeMarkup.join(QStringLiteral("\n")).toStdString();
    salvaPng(QStringLiteral("testo_semplice_%1_%2")
                 .arg(QString::fromLatin1(riga.nome), QString::fromLatin1(valore.nome)));
}

// A stored name holding a directional control is shown without it; what is
// stored stays as it is.
TEST_F(DirezioneTest, IControlliDiDirezioneNonSiDisegnano) {
    // U+202E is the right-to-left override. Drawn as stored, the end of this name would read
    // exe.pdf QZ, passing a program off as a document.
    const QString salvato = QStringLiteral("Mario \u202EZQ fdp.exe");
    nomeNelPersonale(salvato);
    QStringList mostrati;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            // Without this, texts from earlier passes would be judged along with the current ones.
            mostrati.clear();
            // Searches for the part after the control, which matches whether or not the control is
            // still there. A label that kept it is thus found and fails below, instead of going
            // unseen.
            for (QWidget *finestra : QApplication::topLevelWidgets())
                for (QLabel *l : finestra->findChildren<QLabel *>())
                    if (l->text().contains(QStringLiteral("ZQ fdp")))
                        mostrati << l->text();
            return !mostrati.isEmpty();
        },
        5000));
    for (const QString &t : std::as_const(mostrati)) {
        EXPECT_FALSE(t.contains(QChar(0x202E))) << t.toStdString();
        // Only the control goes: the space before it stays, so the two parts are joined by exactly
        // one.
        EXPECT_TRUE(t.contains(QStringLiteral("Mario ZQ fdp"))) << t.toStdString();
    }
    // Reads the record back, control included, to show that the cleaning happens on display and
    // not in the data.
    EXPECT_EQ(leggi(QStringLiteral("infoUtenti/p1")).value(QStringLiteral("name")).toString(),
              salvato);
}

// Placed after the class because its methods must be declared before their addresses can be taken.
// A new page needs a method above and a row here, with a name not used by another row.
const Riga kRighe[] = {
    {"nome_personale", &PagineConDati::nomeNelPersonale},
    {"nome_ferie", &PagineConDati::nomeNelleFerie},
    {"nota_ferie", &PagineConDati::notaDelleFerie},
    {"motivo_rivalutazione", &PagineConDati::motivoRivalutazione},
    {"nota_giorno", &PagineConDati::notaDelGiorno},
    {"nome_piatto", &PagineConDati::nomeDelPiatto},
    {"titolo_documento", &PagineConDati::titoloDelDocumento},
    {"nome_azienda", &PagineConDati::nomeAzienda},
    {"nota_proposta", &PagineConDati::notaDellaProposta},
};

// Each page is crossed with each value: 9 rows by 2 values make 18 tests.
INSTANTIATE_TEST_SUITE_P(CampiEPagine, TestoSempliceTest,
                         ::testing::Combine(::testing::ValuesIn(kRighe),
                                            ::testing::ValuesIn(kValori)),
                         [](const ::testing::TestParamInfo<std::tuple<Riga, Valore>> &info) {
                             // Joins the two names, as in nome_personale_tags. GoogleTest requires
                             // the result to be unique and made of letters, digits and
                             // underscores.
                             return std::string(std::get<0>(info.param).nome) + "_" +
                                    std::get<1>(info.param).nome;
                         });

} // namespace
} // namespace orv::test
