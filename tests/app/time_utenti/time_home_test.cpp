/*
 * Tests the home page an employee lands on after login: today's status box with its clock-in
 * chips, the greeting and picture, the buttons of the bottom bar and the ways out. Data goes in as
 * account fields, day documents and prepared answers; the user then signs in through the login
 * page, and the tests read the widgets by object name. Documents and calls may arrive later than
 * the page, so a test waits for a text or a call before it checks colours and chips. Several users
 * can share one running app in a test, with esci between them.
 */
#include "components/foto_rotonda/foto_rotonda.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tests/app/support/pagina_test.h"
#include "time_utenti/header_utente_home_widget.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimeZone>

using namespace orv;
using namespace orv::test;

namespace {

const QString kHome = QStringLiteral("orv::TimeHomeV2Widget");
// The manual clock starts on 15 January 2026 at 10:00 in Rome.
const QString kOggi57 = QStringLiteral("57 - 15/01/2026");

// Rome times on the day the manual clock starts, so that they belong to today's document.
QDateTime alle(const char *hhmm) {
    return QDateTime(QDate(2026, 1, 15), QTime::fromString(QString::fromLatin1(hhmm), "HH:mm"),
                     QTimeZone("Europe/Rome"));
}

// Encodes a small red image in memory, so the picture test has bytes that decode without an image
// file beside it.
QByteArray png() {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray out;
    // The buffer writes straight into out, so out must outlive it; img.save needs it open for
    // writing.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

class TimeHomeTest : public PaginaTest {
protected:
    // Creates the account, signs it in and waits for the home page. privacy is set here for all
    // callers and replaces a value in campi.
    void entra(const QString &email, QVariantMap campi) {
        campi.insert(QStringLiteral("privacy"), true);
        account(email, campi);
        // A test with several users comes back here while the app is still running, so only the
        // first call starts it.
        if (!m_app)
            avvia();
        accediDalLogin(email);
        ASSERT_TRUE(attendiPagina(kHome)) << paginaMostrata().toStdString();
    }
    QString stato() const {
        auto *l = trova<QLabel>(QStringLiteral("home_stato"));
        // The marker equals none of the expected texts, so a wait goes on while the label is
        // missing, and the failure output shows that it was.
        return l ? l->text() : QStringLiteral("<nessuno stato>");
    }
    QColor coloreStato() const {
        // The colour belongs to the box around the label. The label must exist, so call this after
        // attendiStato. A parent of another type gives an invalid QColor, which differs from the
        // theme colours.
        auto *box = qobject_cast<RiquadroNav *>(
            trova<QLabel>(QStringLiteral("home_stato"))->parentWidget());
        return box ? box->riempimento : QColor();
    }
    QStringList chip() const {
        // Collects the first label of each chip in the order of the widget tree, so the checks pin
        // the order of the times too.
        QStringList out;
        for (QWidget *c :
             paginaCorrente()->findChildren<QWidget *>(QStringLiteral("home_chip_timbratura")))
            out << c->findChild<QLabel *>()->text();
        return out;
    }
    bool attendiStato(const QString &testo) {
        return QTest::qWaitFor([&] { return stato() == testo; }, 5000);
    }
    void giorno(const QString &id, const QVariantMap &campi) {
        scrivi(QStringLiteral("timeComputoGiornaliero/") + id, campi);
        // Tests also change the day while the page is open, so pending work is left to finish
        // after the write.
        settle();
    }
    // Expected colours come from the theme itself, so the checks follow a change of palette.
    const std::unique_ptr<TesselFlowTheme> m_tema = TesselFlowTheme::of(nullptr);
};

TEST_F(TimeHomeTest, GiornoSenzaDocumentoPoiTurnoApertoPoiGiornataChiusa) {
    // The same day code in another company is never shown.
    giorno(QStringLiteral("altra"), {{QStringLiteral("azienda"), QStringLiteral("Beta")},
                                     {QStringLiteral("codiceTimbrComp"), kOggi57},
                                     {QStringLiteral("stato"), QStringLiteral("aperto")},
                                     {QStringLiteral("numTimb"), 1}});
    // The spaces around the name must not reach the greeting: " Anna " and "Rossi" give "Benvenuto
    // Anna Rossi!".
    entra(QStringLiteral("anna@example.com"),
          {{QStringLiteral("name"), QStringLiteral(" Anna ")},
           {QStringLiteral("surname"), QStringLiteral("Rossi")},
           {QStringLiteral("numeroID"), 57},
           {QStringLiteral("azienda"), QStringLiteral("Acme")}});
    // With no document for number 57 in Acme the page stays in its grey empty state, without the
    // heading and the chips.
    ASSERT_TRUE(attendiStato(QStringLiteral("Oggi non hai ancora timbrato")))
        << stato().toStdString();
    EXPECT_EQ(coloreStato(), m_tema->grayBgV2());
    EXPECT_FALSE(trova(QStringLiteral("home_etichetta_timbrature")));
    EXPECT_TRUE(chip().isEmpty());
    EXPECT_EQ(trova<QLabel>(QStringLiteral("header_saluto"))->accessibleName(),
              QStringLiteral("Benvenuto Anna Rossi!"));
    QStringList orologio;
    for (QLabel *l : trova(QStringLiteral("home_orologio"))->findChildren<QLabel *>())
        orologio << l->text();
    // The month has no leading zero, so 15 January is "15/1"; date and time come from the manual
    // clock.
    EXPECT_EQ(orologio, (QStringList{QStringLiteral("15/1"), QStringLiteral("10:00")}));

    // The day document is followed live.
    const QVariantList aperto = {alle("08:00"), alle("12:00"), alle("13:00")};
    // Three times and no numTimb: the 3 in the text comes from the length of the list, and its
    // last entry, 13:00, is the start of the open session.
    giorno(QStringLiteral("oggi"), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                    {QStringLiteral("codiceTimbrComp"), kOggi57},
                                    {QStringLiteral("IdUtente"), 57},
                                    {QStringLiteral("stato"), QStringLiteral("aperto")},
                                    {QStringLiteral("timbrature"), aperto}});
    ASSERT_TRUE(attendiStato(QStringLiteral("Sessione aperta dalle 13:00 · 3 timbrature")))
        << stato().toStdString();
    EXPECT_EQ(coloreStato(), m_tema->alertV2());
    EXPECT_TRUE(trova(QStringLiteral("home_etichetta_timbrature")));
    EXPECT_EQ(chip(), (QStringList{QStringLiteral("08:00"), QStringLiteral("12:00"),
                                   QStringLiteral("13:00")}));
    salvaPng(QStringLiteral("time_home_aperta"));

    // Now numTimb without a list: the text takes its 2 from there, and the chips of the earlier
    // state must go, as there are no times to show.
    giorno(QStringLiteral("oggi"), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                    {QStringLiteral("codiceTimbrComp"), kOggi57},
                                    {QStringLiteral("IdUtente"), 57},
                                    {QStringLiteral("stato"), QStringLiteral("chiuso")},
                                    {QStringLiteral("numTimb"), 2}});
    ASSERT_TRUE(attendiStato(QStringLiteral("Sessione chiusa · 2 timbrature")))
        << stato().toStdString();
    EXPECT_EQ(coloreStato(), m_tema->tealPrimaryV2());
    EXPECT_FALSE(trova(QStringLiteral("home_etichetta_timbrature")));
    EXPECT_TRUE(chip().isEmpty());

    // The ways out: requests and clock-in history, each pushed on the home page.
    for (const auto &[bottone, pagina] :
         {std::pair{"home_richieste", "orv::TimeCalendarioV2Widget"},
          std::pair{"home_storico", "orv::TimeStoricoTimbratureV2Widget"}}) {
        // Names the button in a failure below, since both rounds run the same lines.
        SCOPED_TRACE(bottone);
        clicca(QString::fromLatin1(bottone));
        EXPECT_TRUE(attendiPagina(QString::fromLatin1(pagina))) << paginaMostrata().toStdString();
        // The next round's button is on the home page, so the pushed page is taken off first.
        m_app->router()->pop();
        ASSERT_TRUE(attendiPagina(kHome));
    }
}

TEST_F(TimeHomeTest, SenzaNumeroNessunGiornoDiAltri) {
    // Another number-less employee of the same company has a day today.
    giorno(QStringLiteral("senzaNumero"),
           {{QStringLiteral("azienda"), QStringLiteral("Acme")},
            {QStringLiteral("codiceTimbrComp"), QStringLiteral("0 - 15/01/2026")},
            {QStringLiteral("stato"), QStringLiteral("aperto")},
            {QStringLiteral("timbrature"), QVariantList{alle("08:00")}}});
    // A day filed under no company: a user without one must not see it.
    giorno(QStringLiteral("senzaAzienda"), {{QStringLiteral("azienda"), QString()},
                                            {QStringLiteral("codiceTimbrComp"), kOggi57},
                                            {QStringLiteral("stato"), QStringLiteral("aperto")},
                                            {QStringLiteral("numTimb"), 1}});
    // Each user would match one of the two days above if the code were built without a check.
    // Number 0, or a missing one read as 0, gives "0 - 15/01/2026" in Acme; the empty company with
    // 57 gives the other day. All three must see the empty state.
    const QList<std::pair<const char *, QVariantMap>> utenti = {
        {"zero@example.com",
         {{QStringLiteral("azienda"), QStringLiteral("Acme")}, {QStringLiteral("numeroID"), 0}}},
        {"manca@example.com", {{QStringLiteral("azienda"), QStringLiteral("Acme")}}},
        {"vuota@example.com",
         {{QStringLiteral("azienda"), QString()}, {QStringLiteral("numeroID"), 57}}},
    };
    for (const auto &[email, campi] : utenti) {
        SCOPED_TRACE(email);
        entra(QString::fromLatin1(email), campi);
        ASSERT_TRUE(attendiStato(QStringLiteral("Oggi non hai ancora timbrato")))
            << stato().toStdString();
        EXPECT_TRUE(chip().isEmpty());
        // Signs out, because the next entra logs in again in the same app.
        esci();
    }
}

TEST_F(TimeHomeTest, BottoneMenuSecondoRuoloETotaleInAttesa) {
    struct Caso {
        const char *email;
        int grado;
        int pending;
        bool mostrato;
        QColor colore;
    };
    // The button shows for grade 2 or for a total above zero: grade 1 with 0 hides it, grade 1
    // with 3 shows it in red, grade 2 with 0 in light teal. The hidden row's colour is not
    // compared.
    const QList<Caso> casi = {
        {"uno@example.com", 1, 0, false, {}},
        {"tre@example.com", 1, 3, true, m_tema->redErrorV2()},
        {"capo@example.com", 2, 0, true, m_tema->tealLightV2()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.email);
        // Set before entra, because the home page asks for the total without any action by the
        // test.
        m_pending = {{QStringLiteral("totale"), c.pending}};
        // Drops the calls made for earlier users, which would otherwise add to the count of
        // exactly one below.
        m_functions->clearCalls();
        entra(QString::fromLatin1(c.email), {{QStringLiteral("grado"), c.grado},
                                             {QStringLiteral("azienda"), QStringLiteral("Acme")},
                                             {QStringLiteral("numeroID"), 7}});
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // The same function can be called for other types, so only a call for "totale"
                // ends the wait.
                for (const auto &ch : chiamate(QStringLiteral("contaPendingPerTipo")))
                    if (ch.args.value(QStringLiteral("tipo")).toString() == QLatin1String("totale"))
                        return true;
                return false;
            },
            5000));
        // Leaves time for a second call to show up; without it the count could be taken too early
        // to notice a repeat.
        settle();
        QList<QJsonObject> totali;
        for (const auto &ch : chiamate(QStringLiteral("contaPendingPerTipo")))
            if (ch.args.value(QStringLiteral("tipo")).toString() == QLatin1String("totale"))
                totali << ch.args;
        // An ASSERT, since totali[0] on the next line needs an entry.
        ASSERT_EQ(totali.size(), 1);
        // Comparing the whole object also catches an argument too many.
        EXPECT_EQ(totali[0], (QJsonObject{{QStringLiteral("tipo"), QStringLiteral("totale")},
                                          {QStringLiteral("email"), QString::fromLatin1(c.email)},
                                          {QStringLiteral("azienda"), QStringLiteral("Acme")}}));
        auto *menu = trova<BottoneBarra>(QStringLiteral("bottone_menu"));
        EXPECT_EQ(menu != nullptr, c.mostrato);
        // A failed EXPECT doesn't stop the test, so the pointer is tested again before it is used.
        if (menu && c.mostrato) {
            EXPECT_EQ(menu->riempimento(), c.colore);
        }
        // No home button on the home page.
        EXPECT_FALSE(trova(QStringLiteral("bottone_home")));
        if (c.mostrato) {
            // The managers' menu opens over the page.
            clicca(QStringLiteral("bottone_menu"));
            auto *foglio = trova<BSMenuQuadroEtcWidget>(QStringLiteral("bs_menu_quadro_etc"));
            ASSERT_TRUE(foglio);
            EXPECT_TRUE(foglio->modoQuadro());
            // The sheet lies over the page, so it is closed before signing out.
            ui::closeOverlay(foglio);
            settle();
        }
        esci();
    }
}

TEST_F(TimeHomeTest, FotoDelProfiloDaIndirizzoOIcona) {
    const QString foto = QStringLiteral("https://foto.example/anna.png");
    // The bytes must be in place before entra, as the page loads the picture without being asked.
    m_http->set(QUrl(foto), png());
    // The account has no name or surname, so the greeting must fall back to kNomeDiRiserva.
    entra(
        QStringLiteral("anna@example.com"),
        {{QStringLiteral("photo_url"), foto}, {QStringLiteral("azienda"), QStringLiteral("Acme")}});
    auto *rotonda = trova(QStringLiteral("header_foto"))->findChild<FotoRotonda *>();
    ASSERT_TRUE(rotonda);
    // Loading can go on after the page is shown, so mostraFoto is checked only once it has
    // finished.
    ASSERT_TRUE(QTest::qWaitFor([rotonda] { return rotonda->caricamentoFinito(); }, 5000));
    EXPECT_TRUE(rotonda->mostraFoto());
    EXPECT_EQ(trova<QLabel>(QStringLiteral("header_saluto"))->accessibleName(),
              QStringLiteral("Benvenuto ") + QString::fromUtf8(kNomeDiRiserva) +
                  QStringLiteral("!"));
    // A tap on the picture opens the profile page.
    clicca(QStringLiteral("header_foto"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::UtenteHomeV2Widget")));
}

// The bottom bar's canteen button follows the company's kitchen: the real
// start-up runs the kitchen map.
TEST_F(TimeHomeTest, MensaSoloPerLAziendaConCucina) {
    // Acme gets a kitchen and Beta none. The document is written before avviaProgramma so that the
    // start-up finds it.
    scrivi(QStringLiteral("cucineAziende/Acme"),
           {{QStringLiteral("cucina"), QStringLiteral("K1")}});
    account(
        QStringLiteral("acme@example.com"),
        {{QStringLiteral("azienda"), QStringLiteral("Acme")}, {QStringLiteral("privacy"), true}});
    account(
        QStringLiteral("beta@example.com"),
        {{QStringLiteral("azienda"), QStringLiteral("Beta")}, {QStringLiteral("privacy"), true}});
    avviaProgramma();
    for (const auto &[email, mensa] :
         {std::pair{"acme@example.com", true}, std::pair{"beta@example.com", false}}) {
        SCOPED_TRACE(email);
        // Both accounts exist already, so the login is done directly; entra would write them
        // again.
        accediDalLogin(QString::fromLatin1(email));
        ASSERT_TRUE(attendiPagina(kHome));
        // For Beta the wait has to run out: two seconds without the button count as its absence,
        // so this round takes the full time.
        EXPECT_EQ(
            QTest::qWaitFor([this] { return trova(QStringLiteral("bottone_sinistra")); }, 2000),
            mensa);
        if (mensa) {
            clicca(QStringLiteral("bottone_sinistra"));
            EXPECT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")))
                << paginaMostrata().toStdString();
        }
        esci();
    }
}

} // namespace
