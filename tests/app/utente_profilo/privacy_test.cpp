/*
 * Runs the privacy notice page inside the application, from the sign-in that leads to it up to the
 * decision that ends it. entra() creates the account, starts the application, signs in through the
 * login page and returns the uid; the tests then check the page, press its buttons by object name
 * and read users/<uid> back from the database. Two kinds of start are used: the plain one, and the
 * real start-up where the route rules must turn other navigation back. Because sign-in and
 * navigation finish later, a change of page is awaited before the next step relies on it.
 */
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

const QString kLogin = QStringLiteral("orv::UtenteLoginWidget");
const QString kPrivacy = QStringLiteral("orv::UtentePrivacyV2Widget");
const QString kProfilo = QStringLiteral("orv::UtenteHomeV2Widget");

// The helpers read what is on screen at the moment of the call, so a test must first have reached
// the page it wants to inspect. entra() does not check where the sign-in landed; each test does
// that itself.
class PrivacyTest : public PaginaTest {
protected:
    // Signs in through the login page; a user who has not accepted lands here.
    // `programma`: the real start-up, which installs the route access rules.
    QString entra(const QVariantMap &campi, bool programma = false) {
        // The account has to exist, with its fields, before the sign-in below looks for it.
        const QString uid = account(QStringLiteral("anna@example.com"), campi);
        if (programma)
            avviaProgramma();
        else
            avvia();
        accediDalLogin(QStringLiteral("anna@example.com"));
        return uid;
    }
    // Every text shown on the page, in one list.
    QStringList testi() const {
        // isVisible() is also false when a parent widget is hidden, so a text in a hidden section
        // does not count as shown.
        QStringList out;
        for (QLabel *l : paginaCorrente()->findChildren<QLabel *>())
            if (l->isVisible())
                out << l->text();
        return out;
    }
    // The desktop column, also when the real start-up placed it.
    ColonnaNavDesktop *colonnaMostrata() const {
        if (ColonnaNavDesktop *c = colonna())
            return c;
        // colonna() comes first; the search through the whole window is the fallback. m_app may
        // still be null before the start, and a column that exists but is hidden is reported as
        // none.
        ColonnaNavDesktop *c = m_app ? m_app->window()->findChild<ColonnaNavDesktop *>() : nullptr;
        return c && c->isVisible() ? c : nullptr;
    }
    // The ids of the column's entries, in order.
    QStringList vociColonna() const {
        // Without a column the list stays empty, so a test that looks for an entry fails instead
        // of reading through a null pointer.
        QStringList out;
        if (ColonnaNavDesktop *c = colonnaMostrata())
            for (PillVoceNav *p : c->pillMostrate())
                out << p->voce().id;
        return out;
    }
    // Matches only the fixed beginning of the sentence, so it answers whether a company is named
    // at all, whichever it is.
    bool nominaTitolare() const {
        for (const QString &t : testi())
            if (t.startsWith(QLatin1String("Titolare del trattamento: ")))
                return true;
        return false;
    }
};

TEST_F(PrivacyTest, AccettaScriveIlProprioDocumentoEApreIlProfilo) {
    // Another account of the same number and company: it must stay untouched.
    const QString altro = account(QStringLiteral("altro@example.com"),
                                  {{QStringLiteral("numeroID"), 57},
                                   {QStringLiteral("azienda"), QStringLiteral("Acme")},
                                   {QStringLiteral("privacy"), false}});
    // The company is stored with spaces around it, while the page below must show "Acme." without
    // them.
    const QString uid = entra({{QStringLiteral("numeroID"), 57},
                               {QStringLiteral("azienda"), QStringLiteral(" Acme ")},
                               {QStringLiteral("privacy"), false}});
    // The landing is asserted, not just expected, because the clicks further down need this page.
    ASSERT_EQ(paginaMostrata(), kPrivacy);
    EXPECT_TRUE(trova(QStringLiteral("privacy_accetta")));
    EXPECT_TRUE(trova(QStringLiteral("privacy_rifiuta")));
    EXPECT_TRUE(trova(QStringLiteral("privacy_esci")));
    // There is no way back while the decision is open; the button belongs to the page of a user
    // who has already accepted.
    EXPECT_FALSE(trova(QStringLiteral("privacy_indietro")));
    EXPECT_TRUE(testi().contains(QStringLiteral("Titolare del trattamento: Acme.")));
    EXPECT_TRUE(testi().contains(
        QStringLiteral("Puoi entrare in Orvanto solo dopo aver accettato questa informativa.")));
    salvaPng(QStringLiteral("privacy_da_decidere"));

    clicca(QStringLiteral("privacy_accetta"));
    ASSERT_TRUE(attendiPagina(kProfilo)) << paginaMostrata().toStdString();
    const QVariantMap proprio = leggi(QStringLiteral("users/") + uid);
    EXPECT_EQ(proprio.value(QStringLiteral("privacy")), QVariant(true));
    // The date must equal the fixture's clock exactly, so it has to be taken from that clock and
    // not from the system time.
    EXPECT_EQ(proprio.value(QStringLiteral("dataPrivacy")).toDateTime(), m_clock.now());
    // Both accounts hold number 57 and company Acme. A write that found its record by those fields
    // instead of by uid could change this one too.
    EXPECT_EQ(leggi(QStringLiteral("users/") + altro).value(QStringLiteral("privacy")),
              QVariant(false));

    // The next sign-in goes straight to the home page.
    esci();
    // The same account signs in again, so the landing now depends on the `privacy` value stored by
    // the click above.
    accediDalLogin(QStringLiteral("anna@example.com"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
}

// A sign-in that lands on the notice holds the user there: the column offers
// only the notice and signing out, and every other route, by the column or
// by the router, leads back to the notice until it is accepted.
TEST_F(PrivacyTest, LInformativaTieneFinoAllaDecisione) {
    // The last argument asks for the real start-up: without the route access rules the router
    // calls below would not be tested against them.
    entra({{QStringLiteral("numeroID"), 57},
           {QStringLiteral("azienda"), QStringLiteral("Acme")},
           {QStringLiteral("privacy"), false}},
          true);
    ASSERT_EQ(paginaMostrata(), kPrivacy);
    ASSERT_TRUE(colonnaMostrata());
    // The whole list is compared, in order, so an additional entry fails as well as a missing one.
    EXPECT_EQ(vociColonna(), QStringList({QStringLiteral("informativa"), QStringLiteral("esci")}));
    EXPECT_FALSE(trova(QStringLiteral("nav_richieste")));
    salvaPng(QStringLiteral("privacy_obbligata"));

    // The trace puts the name of the attempted way into the failure message. The check is an
    // EXPECT so that one route that gets through does not stop the others from being tried.
    const auto tornaAllInformativa = [this](const char *come) {
        SCOPED_TRACE(come);
        EXPECT_TRUE(attendiPagina(kPrivacy)) << paginaMostrata().toStdString();
    };
    // Three ways of navigating are tried in turn: the application's own naviga(), the router by
    // route name, and the router by path, which starts with a slash.
    m_app->naviga(QStringLiteral("timeCalendarioV2"));
    tornaAllInformativa("colonna");
    for (const char *rotta : {"timeCalendarioV2", "timeHomeV2", "utenteHomeV2"}) {
        m_app->router()->pushNamed(QString::fromLatin1(rotta));
        tornaAllInformativa(rotta);
    }
    m_app->router()->go(QStringLiteral("/timeCalendarioV2"));
    tornaAllInformativa("percorso");
    m_app->router()->go(QStringLiteral("/"));
    tornaAllInformativa("radice");

    clicca(QStringLiteral("privacy_accetta"));
    ASSERT_TRUE(attendiPagina(kProfilo)) << paginaMostrata().toStdString();
    // The column may be updated after the page has changed, so its full set of entries is awaited
    // before navigating.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return vociColonna().contains(QStringLiteral("richieste")); }, 5000));
    // This is the same call that was turned back before the acceptance; now it must reach the
    // calendar.
    m_app->naviga(QStringLiteral("timeCalendarioV2"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
}

// The column's "Esci" signs the held user out; the next user is not held.
TEST_F(PrivacyTest, EsciDallaColonnaLiberaLaSessione) {
    // The second user has accepted already, so any holding seen after the change of user would be
    // left over from the first.
    account(QStringLiteral("bruno@example.com"), {{QStringLiteral("privacy"), true}});
    entra({{QStringLiteral("privacy"), false}});
    ASSERT_EQ(paginaMostrata(), kPrivacy);
    clicca(QStringLiteral("nav_esci"));
    ASSERT_TRUE(attendiPagina(kLogin)) << paginaMostrata().toStdString();
    EXPECT_FALSE(loggedIn());
    // Signing in again without restarting the application is the point: state kept from the held
    // session would show up here.
    accediDalLogin(QStringLiteral("bruno@example.com"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    m_app->router()->pushNamed(QStringLiteral("timeCalendarioV2"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
}

// Only a sign-in holds: a session already open (the program started signed
// in) reaches the pages whatever `privacy` holds.
TEST_F(PrivacyTest, SessioneGiaApertaNonVieneTrattenuta) {
    // entra() is not used because it goes through the login page, and that is the step that holds
    // the user. accedi() opens the session without it.
    account(QStringLiteral("anna@example.com"), {{QStringLiteral("privacy"), false}});
    avvia();
    accedi(QStringLiteral("anna@example.com"));
    m_app->router()->go(QStringLiteral("/"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    EXPECT_TRUE(vociColonna().contains(QStringLiteral("richieste")));
    m_app->naviga(QStringLiteral("timeCalendarioV2"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
}

// The parameter is the object name of the button to press. TEST_P needs both bases: the fixture
// and the parameter interface.
class UscitaPrivacy : public PrivacyTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(UscitaPrivacy, EsceSenzaScrivere) {
    const QString uid = entra({{QStringLiteral("privacy"), false}});
    ASSERT_EQ(paginaMostrata(), kPrivacy);
    // The record is copied before the click and compared whole afterwards, so a refusal that
    // stored `privacy` or a date would be noticed.
    const QVariantMap prima = leggi(QStringLiteral("users/") + uid);
    clicca(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(attendiPagina(kLogin)) << paginaMostrata().toStdString();
    EXPECT_FALSE(loggedIn());
    // The login page must be alone in the stack, otherwise going back would reopen a page of the
    // closed session.
    EXPECT_EQ(m_app->router()->pages().size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("users/") + uid), prima);
}

INSTANTIATE_TEST_SUITE_P(Bottoni, UscitaPrivacy,
                         ::testing::Values("privacy_rifiuta", "privacy_esci"));

TEST_F(PrivacyTest, GiaAccettataMostraAccettataEIndietro) {
    entra({{QStringLiteral("privacy"), true}, {QStringLiteral("azienda"), QStringLiteral("Acme")}});
    // A user who has accepted is not taken to the notice by the sign-in, so the test opens it by
    // name on top of the home page. That is also why the back button must end on the home page.
    m_app->router()->pushNamed(QStringLiteral("utentePrivacyV2"));
    ASSERT_TRUE(attendiPagina(kPrivacy));
    EXPECT_TRUE(trova(QStringLiteral("privacy_accettata")));
    EXPECT_TRUE(trova(QStringLiteral("privacy_indietro")));
    EXPECT_TRUE(trova(QStringLiteral("privacy_esci")));
    EXPECT_FALSE(trova(QStringLiteral("privacy_accetta")));
    EXPECT_FALSE(trova(QStringLiteral("privacy_rifiuta")));
    salvaPng(QStringLiteral("privacy_accettata"));
    clicca(QStringLiteral("privacy_indietro"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
}

TEST_F(PrivacyTest, SenzaRecordSiPuoUscireEUnAccettazioneFallitaLoDice) {
    const QString uid = entra(
        {{QStringLiteral("privacy"), false}, {QStringLiteral("azienda"), QStringLiteral("Acme")}});
    ASSERT_EQ(paginaMostrata(), kPrivacy);
    // The record is gone (it could not be read or created at sign-in).
    ASSERT_TRUE(
        QCoro::waitFor(m_db->remove(db::DocumentReference(QStringLiteral("users/") + uid))).ok());
    // The signed-in user's record is held apart from the database as well, so it is cleared too;
    // the page is then opened again to be built without a record.
    setCurrentUserRecord(std::nullopt);
    m_app->router()->pushNamed(QStringLiteral("utentePrivacyV2"));
    ASSERT_TRUE(attendiPagina(kPrivacy));
    // With no record there is no company to name, so the sentence must be left out entirely.
    EXPECT_FALSE(nominaTitolare());
    EXPECT_TRUE(trova(QStringLiteral("privacy_esci")));
    ASSERT_TRUE(trova(QStringLiteral("privacy_accetta")));
    clicca(QStringLiteral("privacy_accetta"));
    // The failure arrives after the click returns, so the message is awaited for up to five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messaggio().isEmpty(); }, 5000));
    EXPECT_TRUE(messaggio().startsWith(QLatin1String("Errore: "))) << messaggio().toStdString();
    EXPECT_EQ(paginaMostrata(), kPrivacy);
    EXPECT_TRUE(trova(QStringLiteral("privacy_accetta")));
    // An empty map means the document is still absent: the failed acceptance must not create a
    // record holding only the privacy fields.
    EXPECT_TRUE(leggi(QStringLiteral("users/") + uid).isEmpty());
    // Signing out must still work after the failure, or a user without a record would be stuck on
    // this page.
    clicca(QStringLiteral("privacy_esci"));
    EXPECT_TRUE(attendiPagina(kLogin));
}

} // namespace
