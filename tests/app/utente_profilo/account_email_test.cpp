/*
 * Tests the two account pages that send e-mail: password reset, used without signing in, and
 * change of address, used after it. A typical test types into the field, presses the button and
 * checks the message shown, the outbox by kind of mail and, for a change, the stored address.
 * Messages and mails may come after the click, so they are awaited before the rest is read. The
 * last fixture repeats the change in direct mode, where the new address replaces the old one at
 * once.
 */
#include "platform/auth/account_store.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <chrono>

using namespace orv;
using namespace orv::test;

namespace {

const QString kReset = QStringLiteral("orv::UtenteResetPasswordV2Widget");
const QString kCambio = QStringLiteral("orv::UtenteCambioEmailV2Widget");
const QString kLogin = QStringLiteral("orv::UtenteLoginWidget");

class AccountEmailTest : public PaginaTest {
protected:
    // The outbox's recipients of one kind of e-mail.
    QStringList destinatari(auth::ActionKind tipo) const {
        QStringList out;
        // Held in a local so that the entries live through the loop; a temporary inside the range
        // expression could be gone before the first step.
        const auto posta = m_auth->outbox();
        for (const auth::OutboxEntry &e : posta.value())
            if (e.kind == tipo)
                out << e.recipient;
        return out;
    }
    bool attendiMessaggio(const QString &testo) {
        return QTest::qWaitFor([&] { return messaggio() == testo; }, 5000);
    }
    QString errore(const QString &campo) const {
        // The error label is named after its field. A missing label and an empty text both give an
        // empty string, read as no error.
        auto *l = trova<QLabel>(campo + QStringLiteral("_errore"));
        return l ? l->text() : QString();
    }
    bool abilitato(const QString &campo) const {
        // The button must exist, so the page has to be open before this is called.
        return trova(campo + QStringLiteral("_invia"))->isEnabled();
    }
    void apriCambio(const QString &email) {
        // The uid is kept so that a test can read the users record after the attempt.
        m_uid = account(email, {{QStringLiteral("privacy"), true}});
        avvia();
        accedi(email);
        m_app->router()->pushNamed(QStringLiteral("utenteCambioEmailV2"));
        ASSERT_TRUE(attendiPagina(kCambio)) << paginaMostrata().toStdString();
    }
    QString m_uid;
};

// The field's message is shown from the start and follows the text; the
// button waits for a text but not for a valid one.
TEST_F(AccountEmailTest, ResetMessaggioDelCampo) {
    avvia();
    clicca(QStringLiteral("login_dimenticata"));
    ASSERT_TRUE(attendiPagina(kReset));
    EXPECT_EQ(errore("reset_email"), QStringLiteral("Scrivi la tua Email"));
    EXPECT_FALSE(abilitato("reset_email"));
    // The trailing space alone makes the address invalid, yet the button is enabled: the message
    // depends on the format, the button on there being text.
    digita(QStringLiteral("reset_email"), QStringLiteral("anna@example.com "));
    EXPECT_EQ(errore("reset_email"), QStringLiteral("Has to be a valid email address."));
    EXPECT_TRUE(abilitato("reset_email"));
    digita(QStringLiteral("reset_email"), QStringLiteral("anna@example.com"));
    EXPECT_TRUE(errore("reset_email").isEmpty());
    salvaPng(QStringLiteral("reset_password"));
}

// At 1440 by 900 the card holds the whole INFO text: no line is cut at its
// bottom.
TEST_F(AccountEmailTest, ResetInfoInteraNellaCarta) {
    avvia(1440);
    // The height is set too, since text cut at the bottom is what the test looks for; settle lets
    // the layout follow before sizes are read.
    m_app->window()->resize(1440, 900);
    settle();
    clicca(QStringLiteral("login_dimenticata"));
    ASSERT_TRUE(attendiPagina(kReset));
    settle();
    auto *info = trova<QLabel>(QStringLiteral("reset_email_info"));
    ASSERT_TRUE(info);
    // A wrapped label needs heightForWidth pixels at its actual width; with fewer, its last line
    // would be cut.
    EXPECT_GE(info->height(), info->heightForWidth(info->width()))
        << info->width() << " wide, " << info->height() << " high";
    QWidget *carta = info->parentWidget();
    // geometry() is in the card's coordinates and bottom() is y + height - 1, so in a card 300
    // high the lowest row allowed is 299.
    EXPECT_LE(info->geometry().bottom(), carta->height() - 1);
    salvaPng(QStringLiteral("reset_password_1440"));
}

// Enter in the field presses "Invia Link di Ripristino", not while it is
// disabled.
TEST_F(AccountEmailTest, ResetConInvio) {
    account(QStringLiteral("anna@example.com"), {});
    avvia();
    m_app->router()->pushNamed(QStringLiteral("utenteResetPasswordV2"));
    ASSERT_TRUE(attendiPagina(kReset));
    auto *campo = trova<QLineEdit>(QStringLiteral("reset_email"));
    ASSERT_TRUE(campo);
    // The field is still empty and the button disabled, so Enter must leave the page as it is.
    QTest::keyClick(campo, Qt::Key_Return);
    settle();
    EXPECT_EQ(paginaMostrata(), kReset);
    digita(QStringLiteral("reset_email"), QStringLiteral("anna@example.com"));
    QTest::keyClick(campo, Qt::Key_Return);
    ASSERT_TRUE(attendiMessaggio(QStringLiteral("Email di ripristino inviata")));
    // A single entry also shows that the first Enter sent nothing.
    EXPECT_EQ(destinatari(auth::ActionKind::PasswordReset),
              QStringList{QStringLiteral("anna@example.com")});
}

// A known and an unknown address read the same; only the known one gets the
// mail; the login page then lies on top of the reset page.
TEST_F(AccountEmailTest, ResetPerIndirizzoNotoEIgnoto) {
    account(QStringLiteral("anna@example.com"), {});
    avvia();
    // The outbox is read once after both rounds, so its single entry proves that the unknown
    // address got no mail although the message was the same.
    for (const char *indirizzo : {"ignoto@example.com", "anna@example.com"}) {
        SCOPED_TRACE(indirizzo);
        m_app->router()->pushNamed(QStringLiteral("utenteResetPasswordV2"));
        ASSERT_TRUE(attendiPagina(kReset));
        digita(QStringLiteral("reset_email"), QString::fromLatin1(indirizzo));
        clicca(QStringLiteral("reset_email_invia"));
        ASSERT_TRUE(attendiMessaggio(QStringLiteral("Email di ripristino inviata")));
        ASSERT_TRUE(attendiPagina(kLogin));
        // A page is left underneath, so login was pushed and did not replace the reset page.
        EXPECT_TRUE(m_app->router()->canPop());
    }
    EXPECT_EQ(destinatari(auth::ActionKind::PasswordReset),
              QStringList{QStringLiteral("anna@example.com")});
}

TEST_F(AccountEmailTest, CambioRifiutatoPerAccessoNonRecente) {
    apriCambio(QStringLiteral("anna@example.com"));
    EXPECT_EQ(errore("cambio_email"), QStringLiteral("Scrivi la tua Email"));
    EXPECT_FALSE(abilitato("cambio_email"));
    // Moves the clock 360 seconds past the sign-in, which makes it too old for a change of
    // address. The tests that leave the clock alone are not refused for this reason.
    m_clock->setNow(m_clock->now().addSecs(6 * 60));
    digita(QStringLiteral("cambio_email"), QStringLiteral("nuova@example.com"));
    clicca(QStringLiteral("cambio_email_invia"));
    ASSERT_TRUE(attendiMessaggio(QStringLiteral(
        "Too long since most recent sign in. Sign in again before updating your email.")));
    // The mail may follow the message, so it has its own wait. It is a plain verification sent to
    // the old address, because the refused change leaves the account as it was.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !destinatari(auth::ActionKind::VerifyEmail).isEmpty(); }, 5000));
    EXPECT_EQ(destinatari(auth::ActionKind::VerifyEmail),
              QStringList{QStringLiteral("anna@example.com")});
    EXPECT_TRUE(destinatari(auth::ActionKind::VerifyAndChangeEmail).isEmpty());
    EXPECT_EQ(leggi(QStringLiteral("users/") + m_uid).value(QStringLiteral("email")),
              QStringLiteral("anna@example.com"));
    salvaPng(QStringLiteral("cambio_email_rifiutato"));
}

TEST_F(AccountEmailTest, CambioRifiutatoPerIndirizzoGiaUsato) {
    // This account must exist before the attempt, or the address would be free to take.
    account(QStringLiteral("bruno@example.com"), {});
    apriCambio(QStringLiteral("anna@example.com"));
    digita(QStringLiteral("cambio_email"), QStringLiteral("bruno@example.com"));
    clicca(QStringLiteral("cambio_email_invia"));
    ASSERT_TRUE(
        attendiMessaggio(QStringLiteral("Errore: questa email è già usata da un altro account")));
    // After the refusal the record keeps the old address and no mail to confirm a change goes out.
    EXPECT_EQ(leggi(QStringLiteral("users/") + m_uid).value(QStringLiteral("email")),
              QStringLiteral("anna@example.com"));
    EXPECT_TRUE(destinatari(auth::ActionKind::VerifyAndChangeEmail).isEmpty());
}

class CambioEmailDirettoTest : public AccountEmailTest {
protected:
    // GoogleTest builds the fixture before SetUp and the test body, so the flag is in place when
    // the app starts.
    CambioEmailDirettoTest() { m_cambioEmailDiretto = true; }
};

TEST_F(CambioEmailDirettoTest, CambioDirettoAggiornaAccountERecord) {
    apriCambio(QStringLiteral("anna@example.com"));
    digita(QStringLiteral("cambio_email"), QStringLiteral("nuova@example.com"));
    clicca(QStringLiteral("cambio_email_invia"));
    // Success shows no message in this mode, so the wait is on the mail.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !destinatari(auth::ActionKind::VerifyEmail).isEmpty(); }, 5000));
    // The verification goes to the new address, while in the refused change it goes to the old
    // one.
    EXPECT_EQ(destinatari(auth::ActionKind::VerifyEmail),
              QStringList{QStringLiteral("nuova@example.com")});
    EXPECT_EQ(leggi(QStringLiteral("users/") + m_uid).value(QStringLiteral("email")),
              QStringLiteral("nuova@example.com"));
    // The address is held both in the signed-in user and in the users record, and the two must
    // agree after the change.
    EXPECT_EQ(m_auth->currentUser()->email, QStringLiteral("nuova@example.com"));
    EXPECT_TRUE(messaggio().isEmpty());
    EXPECT_EQ(paginaMostrata(), kCambio);
}

} // namespace
