#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

const QString kLogin = QStringLiteral("orv::UtenteLoginWidget");
const QString kPrivacy = QStringLiteral("orv::UtentePrivacyV2Widget");
const QString kProfilo = QStringLiteral("orv::UtenteHomeV2Widget");

class PrivacyTest : public PaginaTest {
protected:
    // Signs in through the login page; a user who has not accepted lands here.
    QString entra(const QVariantMap &campi) {
        const QString uid = account(QStringLiteral("anna@example.com"), campi);
        avvia();
        accediDalLogin(QStringLiteral("anna@example.com"));
        return uid;
    }
    // Every text shown on the page, in one list.
    QStringList testi() const {
        QStringList out;
        for (QLabel *l : paginaCorrente()->findChildren<QLabel *>())
            if (l->isVisible())
                out << l->text();
        return out;
    }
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
    const QString uid = entra({{QStringLiteral("numeroID"), 57},
                               {QStringLiteral("azienda"), QStringLiteral(" Acme ")},
                               {QStringLiteral("privacy"), false}});
    ASSERT_EQ(paginaMostrata(), kPrivacy);
    EXPECT_TRUE(trova(QStringLiteral("privacy_accetta")));
    EXPECT_TRUE(trova(QStringLiteral("privacy_rifiuta")));
    EXPECT_TRUE(trova(QStringLiteral("privacy_esci")));
    EXPECT_FALSE(trova(QStringLiteral("privacy_indietro")));
    EXPECT_TRUE(testi().contains(QStringLiteral("Titolare del trattamento: Acme.")));
    EXPECT_TRUE(testi().contains(
        QStringLiteral("Puoi entrare in Orvanto solo dopo aver accettato questa informativa.")));
    salvaPng(QStringLiteral("privacy_da_decidere"));

    clicca(QStringLiteral("privacy_accetta"));
    ASSERT_TRUE(attendiPagina(kProfilo)) << paginaMostrata().toStdString();
    const QVariantMap proprio = leggi(QStringLiteral("users/") + uid);
    EXPECT_EQ(proprio.value(QStringLiteral("privacy")), QVariant(true));
    EXPECT_EQ(proprio.value(QStringLiteral("dataPrivacy")).toDateTime(), m_clock.now());
    EXPECT_EQ(leggi(QStringLiteral("users/") + altro).value(QStringLiteral("privacy")),
              QVariant(false));

    // The next sign-in goes straight to the home page.
    esci();
    accediDalLogin(QStringLiteral("anna@example.com"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
}

class UscitaPrivacy : public PrivacyTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(UscitaPrivacy, EsceSenzaScrivere) {
    const QString uid = entra({{QStringLiteral("privacy"), false}});
    ASSERT_EQ(paginaMostrata(), kPrivacy);
    const QVariantMap prima = leggi(QStringLiteral("users/") + uid);
    clicca(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(attendiPagina(kLogin)) << paginaMostrata().toStdString();
    EXPECT_FALSE(loggedIn());
    EXPECT_EQ(m_app->router()->pages().size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("users/") + uid), prima);
}

INSTANTIATE_TEST_SUITE_P(Bottoni, UscitaPrivacy,
                         ::testing::Values("privacy_rifiuta", "privacy_esci"));

TEST_F(PrivacyTest, GiaAccettataMostraAccettataEIndietro) {
    entra({{QStringLiteral("privacy"), true}, {QStringLiteral("azienda"), QStringLiteral("Acme")}});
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
    setCurrentUserRecord(std::nullopt);
    m_app->router()->pushNamed(QStringLiteral("utentePrivacyV2"));
    ASSERT_TRUE(attendiPagina(kPrivacy));
    EXPECT_FALSE(nominaTitolare());
    EXPECT_TRUE(trova(QStringLiteral("privacy_esci")));
    ASSERT_TRUE(trova(QStringLiteral("privacy_accetta")));
    clicca(QStringLiteral("privacy_accetta"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messaggio().isEmpty(); }, 5000));
    EXPECT_TRUE(messaggio().startsWith(QLatin1String("Errore: "))) << messaggio().toStdString();
    EXPECT_EQ(paginaMostrata(), kPrivacy);
    EXPECT_TRUE(trova(QStringLiteral("privacy_accetta")));
    EXPECT_TRUE(leggi(QStringLiteral("users/") + uid).isEmpty());
    clicca(QStringLiteral("privacy_esci"));
    EXPECT_TRUE(attendiPagina(kLogin));
}

} // namespace
