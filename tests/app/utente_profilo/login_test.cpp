/*
 * Drives the login page and its invitation tab through their widgets, found by object name, then
 * reads back the messages, the page shown and the login state. The tests type and click as a user
 * would and wait for the asynchronous results. LoginTest covers signing in with email and
 * password. InvitoTest builds on it: its setup registers the server's answer, starts the app and
 * opens the second tab, so each of its tests begins on the sign-up form.
 */
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_button_tab_bar.h"
#include "tests/app/support/pagina_test.h"
#include "utente_profilo/iscrizione_invito_form.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

const QString kLogin = QStringLiteral("orv::UtenteLoginWidget");
const QString kHome = QStringLiteral("orv::TimeHomeV2Widget");
const QString kPrivacy = QStringLiteral("orv::UtentePrivacyV2Widget");

class LoginTest : public PaginaTest {
protected:
    // The message under a field ("" when none is shown).
    QString sotto(const QString &nome) const {
        // A missing label and a label with empty text both give "", so a check against QString()
        // accepts either.
        auto *l = trova<QLabel>(nome);
        return l ? l->text() : QString();
    }
};

// The first press on "Accedi" switches the checks on; before it, an untouched form shows no
// message.
TEST_F(LoginTest, CampiVuotiPoiMessaggiCheSeguonoLaDigitazione) {
    avvia();
    EXPECT_EQ(sotto(QStringLiteral("login_email_errore")), QString());
    clicca(QStringLiteral("login_accedi"));
    EXPECT_EQ(sotto(QStringLiteral("login_email_errore")), QStringLiteral("Campo Obbligatorio"));
    EXPECT_EQ(sotto(QStringLiteral("login_password_errore")), QStringLiteral("Campo Obbligatorio"));
    EXPECT_FALSE(loggedIn());
    salvaPng(QStringLiteral("login_campi_vuoti"));

    // From now on every change is checked at once.
    digita(QStringLiteral("login_email"), QStringLiteral("anna"));
    EXPECT_EQ(sotto(QStringLiteral("login_email_errore")), QStringLiteral("Indirizzo non valido"));
    // A single blank is enough for the password: unlike the fields of the invitation tab, it is
    // not trimmed before the check for emptiness.
    digita(QStringLiteral("login_password"), QStringLiteral(" "));
    EXPECT_EQ(sotto(QStringLiteral("login_password_errore")), QString());
    digita(QStringLiteral("login_email"), QStringLiteral("anna@example.com"));
    EXPECT_EQ(sotto(QStringLiteral("login_email_errore")), QString());
}

// From 1280 up the column is 40 % of the window, not of the page (whose
// width the router caps); below, the whole page less its margins.
TEST_F(LoginTest, ColonnaAlQuarantaPerCentoDellaFinestra) {
    avvia(1440);
    auto *colonna = trova(QStringLiteral("login_colonna"));
    ASSERT_TRUE(colonna);
    // 40 % of 1440 is 576.
    EXPECT_EQ(colonna->width(), 576);
    salvaPng(QStringLiteral("login_1440"));
    // One pixel below the 1280 limit, so the column must change to the narrow layout while the
    // page is open.
    m_app->window()->resize(1279, 800);
    settle();
    // The 32 pixels are both side margins together.
    EXPECT_EQ(colonna->width(), colonna->parentWidget()->width() - 32);
    // Back above the limit, the wide rule must return: 40 % of 1600 is 640.
    m_app->window()->resize(1600, 800);
    settle();
    EXPECT_EQ(colonna->width(), 640);
}

// The account exists and the password is right, so only the form of the address can stop the
// login. Outer blanks are refused rather than trimmed, and so is a domain without a dot.
TEST_F(LoginTest, IndirizzoMalformatoNonParte) {
    account(QStringLiteral("anna@example.com"), {{QStringLiteral("privacy"), true}});
    avvia();
    for (const QString &email :
         {QStringLiteral(" anna@example.com"), QStringLiteral("anna@example.com "),
          QStringLiteral("anna@example")}) {
        SCOPED_TRACE(email.toStdString());
        digita(QStringLiteral("login_email"), email);
        digita(QStringLiteral("login_password"), QString::fromLatin1(kPassword));
        clicca(QStringLiteral("login_accedi"));
        EXPECT_EQ(sotto(QStringLiteral("login_email_errore")),
                  QStringLiteral("Indirizzo non valido"));
        EXPECT_FALSE(loggedIn());
        EXPECT_EQ(paginaMostrata(), kLogin);
    }
}

TEST_F(LoginTest, CredenzialiErrateRestaSullaPagina) {
    account(QStringLiteral("anna@example.com"), {{QStringLiteral("privacy"), true}});
    avvia();
    digita(QStringLiteral("login_email"), QStringLiteral("anna@example.com"));
    digita(QStringLiteral("login_password"), QStringLiteral("sbagliata"));
    clicca(QStringLiteral("login_accedi"));
    // The refusal arrives asynchronously, so the test waits for a message before it compares the
    // text.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messaggio().isEmpty(); }, 5000));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: email o password non corretti"));
    EXPECT_EQ(paginaMostrata(), kLogin);
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("login_email"))->text(),
              QStringLiteral("anna@example.com"));
    // A button left busy would ignore the next press, and the user could not try again.
    EXPECT_FALSE(trova<FFButtonWidget>(QStringLiteral("login_accedi"))->isBusy());
}

// Only a stored true leads to the home page; false and a missing field both lead to the privacy
// page. The three accounts log in one after the other in the same running app, so each round must
// end back on the login page.
TEST_F(LoginTest, LaPrivacyDecideLaPaginaSeguente) {
    struct Caso {
        const char *email;
        QVariantMap campi;
        QString pagina;
    };
    const QList<Caso> casi = {
        {"si@example.com", {{QStringLiteral("privacy"), true}}, kHome},
        {"no@example.com", {{QStringLiteral("privacy"), false}}, kPrivacy},
        {"manca@example.com", {}, kPrivacy},
    };
    for (const Caso &c : casi)
        account(QString::fromLatin1(c.email), c.campi);
    avvia();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.email);
        accediDalLogin(QString::fromLatin1(c.email));
        EXPECT_TRUE(attendiPagina(c.pagina)) << paginaMostrata().toStdString();
        // The login page stays below the next page.
        EXPECT_EQ(m_app->router()->pages().size(), 2);
        esci();
        // Fatal, because the next round types into the login page and would otherwise fail for a
        // misleading reason.
        ASSERT_EQ(paginaMostrata(), kLogin);
    }
}

TEST_F(LoginTest, SecondaPressioneDuranteLAccessoNonFaNulla) {
    account(QStringLiteral("anna@example.com"), {{QStringLiteral("privacy"), true}});
    avvia();
    digita(QStringLiteral("login_email"), QStringLiteral("anna@example.com"));
    digita(QStringLiteral("login_password"), QString::fromLatin1(kPassword));
    auto *bottone = trova<FFButtonWidget>(QStringLiteral("login_accedi"));
    QTest::mouseClick(bottone, Qt::LeftButton, {}, bottone->rect().center());
    // Without this the second click might come after the login had ended, and the test would prove
    // nothing.
    ASSERT_TRUE(bottone->isBusy());
    QTest::mouseClick(bottone, Qt::LeftButton, {}, bottone->rect().center());
    ASSERT_TRUE(attendiPagina(kHome));
    // Gives a second navigation, if one had been started, the time to show up as a third page in
    // the count below.
    settle();
    EXPECT_EQ(m_app->router()->pages().size(), 2);
}

// Enter in a field presses "Accedi", as a click does.
TEST_F(LoginTest, InvioDallaPasswordAccede) {
    account(QStringLiteral("anna@example.com"), {{QStringLiteral("privacy"), true}});
    avvia();
    auto *password = trova<QLineEdit>(QStringLiteral("login_password"));
    ASSERT_TRUE(password);
    // With both fields empty, Enter must give the same required-field message that a click gives.
    QTest::keyClick(password, Qt::Key_Return);
    settle();
    EXPECT_EQ(sotto(QStringLiteral("login_password_errore")), QStringLiteral("Campo Obbligatorio"));
    EXPECT_FALSE(loggedIn());

    digita(QStringLiteral("login_email"), QStringLiteral("anna@example.com"));
    digita(QStringLiteral("login_password"), QString::fromLatin1(kPassword));
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(attendiPagina(kHome)) << paginaMostrata().toStdString();
    EXPECT_TRUE(loggedIn());
}

TEST_F(LoginTest, OcchioEPasswordDimenticata) {
    avvia();
    auto *password = trova<QLineEdit>(QStringLiteral("login_password"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The eye is an action inside the line edit, not a widget of its own, so it is looked up as a
    // child QAction.
    QAction *occhio = password->findChild<QAction *>(QStringLiteral("login_occhio"));
    ASSERT_TRUE(occhio);
    occhio->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    occhio->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    clicca(QStringLiteral("login_dimenticata"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::UtenteResetPasswordV2Widget")))
        << paginaMostrata().toStdString();
}

// The invitation tab, with the server's sign-up answered here.
class InvitoTest : public LoginTest {
protected:
    // The server's answer is registered before the app starts, so it is in place for any press. A
    // fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the
    // invitation form being shown.
    void SetUp() override {
        LoginTest::SetUp();
        rispondi(QStringLiteral("completaIscrizione"), [this](const QJsonObject &args) {
            // Only 123456 is accepted; any other code, a shorter one included, gets the refusal
            // whose text the error test expects.
            if (args.value(QStringLiteral("codice")).toString() != QLatin1String("123456"))
                return fallimento(QStringLiteral("invalid-argument"),
                                  QStringLiteral("Codice non valido o scaduto"));
            const QString email = args.value(QStringLiteral("email")).toString();
            // The account has to exist by the time the call succeeds, because the page then logs
            // in with the same email and password. Its uid also names the user record written
            // next.
            const QString uid =
                accountEsterno(email, args.value(QStringLiteral("password")).toString());
            // The new record may already say accepted: joining still shows the notice.
            scrivi(QStringLiteral("users/") + uid, {{QStringLiteral("email"), email},
                                                    {QStringLiteral("uid"), uid},
                                                    {QStringLiteral("privacy"), true}});
            return successo(QJsonObject{{QStringLiteral("uid"), uid}});
        });
        avvia();
        clicca(QStringLiteral("tab_1"));
        auto *schede = trova<TesselFlowButtonTabBar>(QStringLiteral("login_schede"));
        // The tab change is animated; the fields are looked up only once the second tab is fully
        // blended in.
        ASSERT_TRUE(QTest::qWaitFor([schede] { return schede->blendOf(1) >= 1.0; }, 2000));
        ASSERT_TRUE(trova(QStringLiteral("campoEmail")));
        ASSERT_FALSE(trova(QStringLiteral("login_email")));
    }

    void compila(const QString &email, const QString &codice, const QString &password,
                 const QString &conferma) {
        digita(QStringLiteral("campoEmail"), email);
        digita(QStringLiteral("campoCodice"), codice);
        digita(QStringLiteral("campoPassword"), password);
        digita(QStringLiteral("campoConferma"), conferma);
    }
    // Reads "" while no error label is found, through the same lookup as the login messages.
    QString errore() const { return sotto(QStringLiteral("erroreIscrizione")); }
};

TEST_F(InvitoTest, IscrizioneAccettataAccedeEMostraLaPrivacy) {
    auto *bottone = trova<FFButtonWidget>(QStringLiteral("bottoneIscriviti"));
    ASSERT_TRUE(bottone);
    EXPECT_FALSE(bottone->isEnabled());
    // The code's digits are 123456789, of which the first six stay. The confirmation is three
    // blanks, which alone keeps the button disabled.
    compila(QStringLiteral("  nuovo@example.com "), QStringLiteral("12a3456789"),
            QStringLiteral("Segreta 1"), QStringLiteral("   "));
    // Letters and a seventh digit are not taken; blanks alone do not fill a field.
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campoCodice"))->text(), QStringLiteral("123456"));
    EXPECT_FALSE(bottone->isEnabled());
    digita(QStringLiteral("campoConferma"), QStringLiteral("Segreta 1"));
    EXPECT_TRUE(bottone->isEnabled());
    // "Segreta 1" has nine characters with its inner blank, hence nine bullets.
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campoPassword"))->displayText(),
              QString(9, QChar(0x2022)));
    salvaPng(QStringLiteral("login_invito"));
    clicca(QStringLiteral("bottoneIscriviti"));
    ASSERT_TRUE(attendiPagina(kPrivacy)) << paginaMostrata().toStdString();
    // The local variable hides the method of the same name, so the call needs "this->".
    const auto chiamate = this->chiamate(QStringLiteral("completaIscrizione"));
    ASSERT_EQ(chiamate.size(), 1);
    // The email goes out without its outer blanks, while the password keeps the blank inside it.
    EXPECT_EQ(chiamate[0].args,
              (QJsonObject{{QStringLiteral("email"), QStringLiteral("nuovo@example.com")},
                           {QStringLiteral("codice"), QStringLiteral("123456")},
                           {QStringLiteral("password"), QStringLiteral("Segreta 1")}}));
    EXPECT_EQ(currentUserEmail(), QStringLiteral("nuovo@example.com"));
}

// Enter presses "Iscriviti" only once the form is complete.
TEST_F(InvitoTest, InvioIscriveSoloAModuloCompleto) {
    compila(QStringLiteral("nuovo@example.com"), QStringLiteral("123456"),
            QStringLiteral("Segreta 1"), QString());
    auto *conferma = trova<QLineEdit>(QStringLiteral("campoConferma"));
    QTest::keyClick(conferma, Qt::Key_Return);
    // Lets a call that was wrongly started reach the log before the log is checked for being
    // empty.
    settle();
    EXPECT_TRUE(chiamate(QStringLiteral("completaIscrizione")).isEmpty());
    digita(QStringLiteral("campoConferma"), QStringLiteral("Segreta 1"));
    // The keypad's Enter is a different key code from Return, which the first half of the test
    // uses; both must submit.
    QTest::keyClick(conferma, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(attendiPagina(kPrivacy)) << paginaMostrata().toStdString();
    EXPECT_EQ(chiamate(QStringLiteral("completaIscrizione")).size(), 1);
}

// A pasted code keeps its digits, the first six, wherever the blanks and
// letters stand; a paste into a full field adds nothing.
TEST_F(InvitoTest, CodiceIncollatoTieneLeCifre) {
    struct Caso {
        const char *incollato;
        const char *atteso;
    };
    // In " 12-34 5" the blanks and the dash drop out and leave five digits; "codice" has none and
    // leaves the field empty.
    const Caso casi[] = {
        {"12a3456789", "123456"}, {"123456 ", "123456"}, {" 12-34 5", "12345"}, {"codice", ""}};
    auto *campo = trova<QLineEdit>(QStringLiteral("campoCodice"));
    ASSERT_TRUE(campo);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.incollato);
        campo->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.incollato));
        campo->setFocus();
        QTest::keySequence(campo, QKeySequence::Paste);
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.atteso));
    }
    // The last case left the field empty, so this paste gives "7".
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    QTest::keySequence(campo, QKeySequence::Paste);
    EXPECT_EQ(campo->text(), QStringLiteral("7"));
    // The clipboard still holds "7", so the field becomes "77". The next paste has room for four
    // more digits, which makes "771234".
    QTest::keySequence(campo, QKeySequence::Paste);
    QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
    QTest::keySequence(campo, QKeySequence::Paste);
    EXPECT_EQ(campo->text(), QStringLiteral("771234"));
}

// A digit typed into a full code is not taken, wherever the cursor stands;
// a typed digit over a selection replaces it as usual.
TEST_F(InvitoTest, CifraDigitataInCodicePienoNonEntra) {
    auto *campo = trova<QLineEdit>(QStringLiteral("campoCodice"));
    ASSERT_TRUE(campo);
    digita(QStringLiteral("campoCodice"), QStringLiteral("123456"));
    ASSERT_EQ(campo->text(), QStringLiteral("123456"));
    // Start, middle and end: a filter that cut the text to six digits after inserting would pass
    // at the end but push out the last digit at 0 and 3.
    for (const int posizione : {0, 3, 6}) {
        SCOPED_TRACE(posizione);
        campo->setCursorPosition(posizione);
        QTest::keyClicks(campo, QStringLiteral("9"));
        EXPECT_EQ(campo->text(), QStringLiteral("123456"));
        QGuiApplication::clipboard()->setText(QStringLiteral("78"));
        QTest::keySequence(campo, QKeySequence::Paste);
        EXPECT_EQ(campo->text(), QStringLiteral("123456"));
    }
    // Removing the 6 leaves "12345", with room for one digit. At the front the 9 is taken, giving
    // "912345", and the 8 finds the field full.
    campo->setCursorPosition(6);
    QTest::keyClick(campo, Qt::Key_Backspace);
    campo->setCursorPosition(0);
    QTest::keyClicks(campo, QStringLiteral("98"));
    EXPECT_EQ(campo->text(), QStringLiteral("912345"));
    // Selects the "12" in "912345"; typing 0 over it gives "90345".
    campo->setSelection(1, 2);
    QTest::keyClicks(campo, QStringLiteral("0"));
    EXPECT_EQ(campo->text(), QStringLiteral("90345"));
}

// An edit is kept to its digits, the first six, over a selection too; only
// digits added to a full code with nothing selected are refused.
TEST_F(InvitoTest, IncollatoSuUnaSelezioneLaSostituisce) {
    struct Caso {
        const char *prima;
        int inizio, lunghezza; // the selection, or the cursor when lunghezza is 0
        const char *incollato;
        bool digitato;
        const char *atteso;
    };
    // Pasting "78" over the 4 of "123456" makes 1237856, cut to "123785", so the last old digit
    // falls out. Pasting into "12" at the front makes 345678912, cut to "345678". Letters pasted
    // over a full selection still remove it and leave the field empty.
    const Caso casi[] = {
        {"123456", 0, 6, "65432109", false, "654321"},
        {"123456", 3, 1, "78", false, "123785"},
        {"12", 0, 0, "3456789", false, "345678"},
        {"123456", 3, 0, "9", true, "123456"},
        {"123456", 0, 0, "78", false, "123456"},
        {"123456", 3, 1, "9", true, "123956"},
        {"123456", 0, 6, "ab", false, ""},
    };
    auto *campo = trova<QLineEdit>(QStringLiteral("campoCodice"));
    ASSERT_TRUE(campo);
    campo->setFocus();
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.prima) + " + " + c.incollato);
        campo->clear();
        QTest::keyClicks(campo, QString::fromUtf8(c.prima));
        // Confirms the starting text, so a wrong result below can only come from the edit under
        // test.
        ASSERT_EQ(campo->text(), QString::fromUtf8(c.prima));
        if (c.lunghezza > 0)
            campo->setSelection(c.inizio, c.lunghezza);
        else
            campo->setCursorPosition(c.inizio);
        // Typing and pasting reach the field as different events, so the table picks the way for
        // each row.
        if (c.digitato) {
            QTest::keyClicks(campo, QString::fromUtf8(c.incollato));
        } else {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.incollato));
            QTest::keySequence(campo, QKeySequence::Paste);
        }
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.atteso));
    }
}

TEST_F(InvitoTest, RifiutiEPasswordDiverseMostranoLErroreSottoICampi) {
    struct Caso {
        const char *nome;
        QString codice;
        QString conferma;
        QString errore;
        int chiamate;
    };
    // "Segreta1 " differs from "Segreta1" only by a trailing blank, and the page finds that
    // without calling the server. The code "999" is sent although it has three digits, so the
    // length is left to the server to judge.
    const QList<Caso> casi = {
        {"password_diverse", QStringLiteral("123456"), QStringLiteral("Segreta1 "),
         QStringLiteral("Le password non coincidono"), 0},
        {"codice_rifiutato", QStringLiteral("999"), QStringLiteral("Segreta1"),
         QStringLiteral("Codice non valido o scaduto"), 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Empties the call log so that the count below belongs to this case alone.
        m_functions->clearCalls();
        compila(QStringLiteral("nuovo@example.com"), c.codice, QStringLiteral("Segreta1"),
                c.conferma);
        clicca(QStringLiteral("bottoneIscriviti"));
        // Waits for the exact text, since the previous case's error may still be on the page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return errore() == c.errore; }, 5000))
            << errore().toStdString();
        EXPECT_EQ(chiamate(QStringLiteral("completaIscrizione")).size(), c.chiamate);
        EXPECT_EQ(paginaMostrata(), kLogin);
        EXPECT_FALSE(loggedIn());
        // Typing does not clear the error; the fields keep their text.
        digita(QStringLiteral("campoPassword"), QStringLiteral("Segreta1"));
        EXPECT_EQ(errore(), c.errore);
        EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campoEmail"))->text(),
                  QStringLiteral("nuovo@example.com"));
    }
}

} // namespace
