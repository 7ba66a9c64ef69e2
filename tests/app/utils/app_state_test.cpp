/*
 * Checks state shared by the whole application: the single FFAppState object, the default locale
 * and the Italian texts for sign-in errors. The state and the locale are global to the process, so
 * what one test sets remains for the next.
 */
#include "app_state/app_locale.h"
#include "app_state/app_state.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/tessel_flow_util.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(AppState, OneInstanceSharedByEveryReference) {
    FFAppState &first = FFAppState::instance();
    FFAppState &second = FFAppState::instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.aziendePredefinite.size(), 5);

    int notified = 0;
    QObject::connect(&first, &FFAppState::changed, [&] { ++notified; });
    first.ricercaAttiva = true;
    EXPECT_TRUE(second.ricercaAttiva);
    EXPECT_EQ(notified, 0); // plain writes tell nobody
    second.notifyListeners();
    EXPECT_EQ(notified, 1);
    // The flag is put back because the object outlives this test. Loading the persisted state must
    // then leave it false.
    first.ricercaAttiva = false;
    QCoro::waitFor(first.initializePersistedState());
    EXPECT_FALSE(first.ricercaAttiva);
}

TEST(AppLocale, ItalianBecomesTheDefault) {
    // Starting from another locale makes sure that the Italian one comes from the call below.
    setDefaultLocale(QStringLiteral("en_US"));
    QCoro::waitFor(configuraLocaleItaliano());
    EXPECT_EQ(defaultLocale(), QStringLiteral("it_IT"));
    const QDateTime day(QDate(2026, 3, 5), QTime(8, 5), Qt::LocalTime);
    EXPECT_EQ(dateTimeFormat(QStringLiteral("yMMMM"), day), QStringLiteral("marzo 2026"));
    // The Italian format uses a point between thousands and a comma for decimals, here with the
    // euro sign in front.
    EXPECT_EQ(formatNumber(1234.5, DecimalType::automatic), QStringLiteral("€1.234,5"));
}

TEST(AppLocale, SignInErrorTexts) {
    struct Case {
        const char *code;
        std::optional<QString> message;
        const char *expected;
    };
    // A recognised code has a fixed text that wins over the message supplied. The comparison is
    // exact: the upper-case INVALID_LOGIN_CREDENTIALS is recognised and the lower-case one is not,
    // so its own message is shown. An unknown code without a message gives "imprevisto".
    const Case cases[] = {
        {"email-already-in-use", QStringLiteral("x"),
         "Errore: questa email è già usata da un altro account"},
        {"INVALID_LOGIN_CREDENTIALS", std::nullopt, "Errore: email o password non corretti"},
        {"invalid-credential", QStringLiteral("bad"), "Errore: email o password non corretti"},
        {"invalid_login_credentials", QStringLiteral("Credenziali errate"),
         "Errore: Credenziali errate"},
        {"network-request-failed", QStringLiteral("Rete assente"), "Errore: Rete assente"},
        {"network-request-failed", std::nullopt, "Errore: imprevisto"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(messaggioErroreAuth(QString::fromUtf8(c.code), c.message),
                  QString::fromUtf8(c.expected))
            << c.code;
    }
}

} // namespace
} // namespace orv
