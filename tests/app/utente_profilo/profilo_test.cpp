/*
 * Checks the profile page against the signed-in user's record, and the sign-out started from its
 * header. apri() creates the account, signs in and opens the page; cambia() then rewrites the
 * record while the page stays open, and righe() and persona() read back what is shown. The
 * sign-out tests slow down the fake keyring to fix the order of three events: the header's
 * rebuild, the end of the sign-out and the closing of the page. One plain test covers the text
 * rule the rows share.
 */
#include "components/navigazione/righe_etichetta.h"
#include "tests/app/support/pagina_test.h"
#include "utente_profilo/header_utente_widget.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

const QString kProfilo = QStringLiteral("orv::UtenteHomeV2Widget");

class ProfiloTest : public PaginaTest {
protected:
    // The `privacy` field is forced to true whatever the caller passes, so that the notice does
    // not come into these tests. ASSERT in a helper leaves only the helper: after a failure here
    // the calling test still goes on.
    void apri(const QString &email, QVariantMap campi) {
        campi.insert(QStringLiteral("privacy"), true);
        m_uid = account(email, campi);
        avvia();
        accedi(email);
        m_app->router()->pushNamed(QStringLiteral("utenteHomeV2"));
        ASSERT_TRUE(attendiPagina(kProfilo)) << paginaMostrata().toStdString();
    }
    // Changes fields of the signed-in user's record, as another program would.
    void cambia(const QVariantMap &campi) {
        // The current document is read first and the new fields are laid over it, so that fields
        // not named in `campi` are written back unchanged. It needs the m_uid set by apri().
        QVariantMap d = leggi(QStringLiteral("users/") + m_uid);
        for (auto it = campi.begin(); it != campi.end(); ++it)
            d.insert(it.key(), it.value());
        scrivi(QStringLiteral("users/") + m_uid, d);
        settle();
    }
    // The card's rows, label to value shown.
    QMap<QString, QString> righe() const {
        // The map is ordered by label, so comparing it checks the set of rows and their values but
        // not their order on the card. Each visible row must have a "riga_etichetta" child, since
        // it is read without a null check.
        QMap<QString, QString> out;
        for (auto *r : paginaCorrente()->findChildren<RigaInformativa *>())
            if (r->isVisible())
                out.insert(r->findChild<QLabel *>(QStringLiteral("riga_etichetta"))->text(),
                           r->valoreMostrato());
        return out;
    }
    // The marker separates a box that is not on the page from a box that is there and shows a
    // dash.
    QString persona(const char *box) const {
        auto *b = trova<BoxRiferimentoWidget>(QString::fromLatin1(box));
        return b ? b->personaMostrata() : QStringLiteral("<assente>");
    }
    // Set by apri() and used by cambia() to build the document path.
    QString m_uid;
};

TEST(ValoreLeggibileTest, SpaziEVuoto) {
    EXPECT_EQ(RigaInformativa::valoreLeggibile(QStringLiteral("   ")), QStringLiteral("\u2014"));
    EXPECT_EQ(RigaInformativa::valoreLeggibile(QString()), QStringLiteral("\u2014"));
    EXPECT_EQ(RigaInformativa::valoreLeggibile(QStringLiteral("  Acme ")), QStringLiteral("Acme"));
}

// The rows follow the record while the page stays open: a user who skips the
// head level, without number or grade, then the same user changed elsewhere.
TEST_F(ProfiloTest, RigheSeguonoIlRecord) {
    apri(QStringLiteral("anna@example.com"),
         {{QStringLiteral("name"), QStringLiteral(" Anna ")},
          {QStringLiteral("surname"), QStringLiteral("Rossi")},
          {QStringLiteral("azienda"), QStringLiteral("Acme")},
          {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")},
          {QStringLiteral("saltaGrado"), true},
          {QStringLiteral("numeroID"), 0},
          {QStringLiteral("quadro"), QStringLiteral("  ")}});
    // The rows are filled from the record after the page has opened, so one known value is awaited
    // before the others are read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return righe().value("Azienda") == "Acme"; }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("header_nome"))->text(), QStringLiteral("Anna Rossi"));
    // Number 0 counts as no number and shows a dash; 1234 further down is shown as it is.
    EXPECT_EQ(trova<QLabel>(QStringLiteral("profilo_id"))->text(), QStringLiteral("ID \u2014"));
    // The complete set of visible rows, so an unexpected one fails the comparison. Without `grado`
    // the level reads "0" and the letter a dash, while the code QuadroHR is replaced by a readable
    // description.
    const QMap<QString, QString> prima = {
        {"Azienda", "Acme"},
        {"Mansione", "Ufficio personale e amministrazione"},
        {"Livello", "0"},
        {"Lettera", "\u2014"},
        {"Salta livello", "S\u00EC"},
        {"Esente da timbrature", "No"},
        {"Email", "anna@example.com"},
    };
    EXPECT_EQ(righe(), prima);
    EXPECT_EQ(persona("profilo_quadro"), QStringLiteral("\u2014"));
    // A blank `quadro` keeps its box and shows a dash, but the box of the department head is not
    // there at all for this user. It must appear once `saltaGrado` is false and `superiore` is
    // given.
    EXPECT_EQ(persona("profilo_capo_reparto"), QStringLiteral("<assente>"));
    salvaPng(QStringLiteral("profilo_salta_grado"));

    // " Cucina " is not replaced by a description as QuadroHR was; it is only trimmed.
    cambia({{QStringLiteral("azienda"), QStringLiteral("Beta")},
            {QStringLiteral("livelloGestione"), QStringLiteral(" Cucina ")},
            {QStringLiteral("saltaGrado"), false},
            {QStringLiteral("noTimb"), true},
            {QStringLiteral("numeroID"), 1234},
            {QStringLiteral("grado"), 3},
            {QStringLiteral("quadro"), QStringLiteral("Carla Bianchi")},
            {QStringLiteral("superiore"), QStringLiteral("Dario Verdi")}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return righe().value("Azienda") == "Beta"; }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("profilo_id"))->text(), QStringLiteral("ID 1234"));
    EXPECT_EQ(righe().value("Mansione"), QStringLiteral("Cucina"));
    EXPECT_EQ(righe().value("Livello"), QStringLiteral("3"));
    EXPECT_EQ(righe().value("Salta livello"), QStringLiteral("No"));
    EXPECT_EQ(righe().value("Esente da timbrature"), QStringLiteral("S\u00EC"));
    EXPECT_EQ(persona("profilo_quadro"), QStringLiteral("Carla Bianchi"));
    EXPECT_EQ(persona("profilo_capo_reparto"), QStringLiteral("Dario Verdi"));
    salvaPng(QStringLiteral("profilo_cambiato"));

    auto *scorri = paginaCorrente()->findChild<QScrollArea *>();
    // The version text is at the bottom of the page, so the page is scrolled to its end before the
    // picture is saved.
    scorri->verticalScrollBar()->setValue(scorri->verticalScrollBar()->maximum());
    settle();
    // The space at the end is part of the expected text.
    EXPECT_EQ(trova<QLabel>(QStringLiteral("profilo_versione"))->text(),
              QStringLiteral("2026.09.11 V.4.20 (178) "));
    salvaPng(QStringLiteral("profilo_fondo"));
}

// The sign-out leads to the login page alone in the stack, also when it ends
// later than the header's rebuild for the emptied record (a keyring's delete
// job); a page closed before the sign-out ends navigates nowhere.
TEST_F(ProfiloTest, EsceDallaTestata) {
    apri(QStringLiteral("anna@example.com"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    clicca(QStringLiteral("header_esci"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::UtenteLoginWidget")))
        << paginaMostrata().toStdString();
    EXPECT_TRUE(currentUserUid().isEmpty());
    // With nothing left to pop, going back cannot return to the profile of the user who has left.
    EXPECT_FALSE(m_app->router()->canPop());
}

TEST_F(ProfiloTest, EsceDallaTestataQuandoLUscitaFiniscePiuTardi) {
    apri(QStringLiteral("anna@example.com"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    // Deleting from the keyring now takes 400 ms, which keeps the sign-out running while the
    // header is rebuilt.
    m_portachiavi->removeTakes = std::chrono::milliseconds(400);
    QPointer<QWidget> testata = trova(QStringLiteral("header_esci"));
    clicca(QStringLiteral("header_esci"));
    // The QPointer turns null when the pressed button is destroyed. The 300 ms limit is shorter
    // than the 400 ms deletion, so the rebuild has to come before the end of the sign-out; the
    // login page must then open although the button that started it is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !testata; }, 300)) << "the header is rebuilt first";
    EXPECT_EQ(paginaMostrata(), kProfilo);
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::UtenteLoginWidget")))
        << paginaMostrata().toStdString();
    EXPECT_TRUE(currentUserUid().isEmpty());
    EXPECT_FALSE(m_app->router()->canPop());
    salvaPng(QStringLiteral("profilo_uscito_piu_tardi"));
}

TEST_F(ProfiloTest, UnaPaginaChiusaPrimaDellaFineDellUscitaNonNaviga) {
    apri(QStringLiteral("anna@example.com"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    m_portachiavi->removeTakes = std::chrono::milliseconds(400);
    const int pagine = int(m_app->router()->pages().size());
    // At least two pages are needed, so that the pop below leaves one to stay on.
    ASSERT_GE(pagine, 2);
    clicca(QStringLiteral("header_esci"));
    // BACK while the sign-out runs.
    m_app->router()->pop();
    settle();
    // 600 ms outlast the 400 ms deletion, so a late navigation would have happened by the time of
    // the checks.
    QTest::qWait(600);
    EXPECT_TRUE(currentUserUid().isEmpty());
    // Exactly one page fewer: the pop took it away, and the finished sign-out neither added nor
    // replaced any.
    EXPECT_EQ(int(m_app->router()->pages().size()), pagine - 1);
    EXPECT_NE(paginaMostrata(), QStringLiteral("orv::UtenteLoginWidget"));
}

} // namespace
