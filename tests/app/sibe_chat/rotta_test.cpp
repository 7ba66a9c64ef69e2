#include "tests/app/sibe_chat/sibe_test.h"

#include "tessel_flow/router/nav.h"

namespace orv::test {
namespace {

class RottaSibeTest : public SibeTest {};

// The real start-up's route guard: the chat opened by name without consent
// shows the consent page.
TEST_F(RottaSibeTest, LaChatSenzaConsensoMostraIlConsenso) {
    account(QString::fromLatin1(kEmail), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                          {QStringLiteral("privacy"), true},
                                          {QStringLiteral("puoUsareSibe"), true}});
    avviaProgramma(1280);
    accediDalLogin(QString::fromLatin1(kEmail));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    m_app->router()->pushNamed(QStringLiteral("SibeChat"));
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::PrivacySibeWidget")))
        << paginaMostrata().toStdString();
    EXPECT_EQ(m_app->router()->currentPath(), QStringLiteral("/privacySibe"));
}

} // namespace
} // namespace orv::test
