/*
 * Checks the page where the user accepts or refuses Sibe, and what each answer changes. The choice
 * is read back from the user's own record and from the page shown next: accepting leads to the
 * chat, refusing to the home page, and the menu entry then follows the stored consent. Other tests
 * cover a refused write, the policy link, the contrast of the home icon and the menu button, whose
 * presence and colour depend on the user's grade and pending items.
 */
#include "components/navigazione/menu_bottom.h"
#include "custom_code/actions/action_services.h"
#include "sibe_chat/privacy_sibe_widget.h"
#include "tests/app/sibe_chat/sibe_test.h"

#include <QImage>
#include <QLabel>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// Pages are recognised by their class name with its namespace, the form that paginaMostrata
// returns.
const QString kConsenso = QStringLiteral("orv::PrivacySibeWidget");
const QString kChat = QStringLiteral("orv::SibeChatWidget");

class ConsensoTest : public SibeTest {
protected:
    // The policy address is set through a free function and not held by the fixture, so it is
    // reset here to keep one test's link out of the next.
    void TearDown() override {
        setPrivacyPolicyUrl(QString());
        SibeTest::TearDown();
    }
    // Pushes the page on top of the current one. It returns void because ASSERT_TRUE can only be
    // used in such a function.
    void apriConsenso() {
        m_app->router()->pushNamed(QStringLiteral("privacySibe"));
        ASSERT_TRUE(attendiPagina(kConsenso)) << paginaMostrata().toStdString();
        settle();
    }
    QVariantMap proprio() { return leggi(QStringLiteral("users/") + m_uid); }
    MenuBottomWidget *barra() const { return paginaCorrente()->findChild<MenuBottomWidget *>(); }
};

TEST_F(ConsensoTest, AccettoScriveEntrambeLeChiaviEApreLaChat) {
    entra({{QStringLiteral("puoUsareSibe"), true}});
    setPrivacyPolicyUrl(QStringLiteral("https://example.org/privacy-sibe"));
    apriConsenso();
    EXPECT_EQ(
        trova<QLabel>(QStringLiteral("privacy_sibe_testo"))->text(),
        QStringLiteral("Sibe è un assistente AI che ti aiuta a consultare informazioni HR "
                       "(ferie, timbrature, documenti).\n\nPer funzionare, le tue domande "
                       "vengono inviate ad Anthropic (società che fornisce il modello Claude) "
                       "e processate sui loro server. Sibe può anche leggere dati dal tuo "
                       "account aziendale per rispondere alle tue richieste.\n\nI dati non "
                       "vengono usati per addestrare modelli AI. Trattamento conforme al "
                       "GDPR.\n\nToccando \"Accetto\" confermi di aver letto "
                       "l'informativa."));
    // The header button leads nowhere.
    clicca(QStringLiteral("privacy_sibe_testata"));
    EXPECT_EQ(paginaMostrata(), kConsenso);
    clicca(QStringLiteral("privacy_sibe_policy"));
    ASSERT_EQ(m_link->opened().size(), 1);
    EXPECT_EQ(m_link->opened().first(), QUrl(QStringLiteral("https://example.org/privacy-sibe")));
    salvaPng(QStringLiteral("sibe_consenso"));

    // Taken just before accepting, as the base for telling one pushed chat from two.
    const int pagine = m_app->router()->pages().size();
    // A second press while the first one runs does nothing.
    QWidget *accetto = trova(QStringLiteral("privacy_sibe_accetto"));
    QTest::mouseClick(accetto, Qt::LeftButton);
    // Nothing is awaited between the two clicks, so the second lands while the first write is
    // still under way. If both counted, the stack would grow by two pages instead of one.
    QTest::mouseClick(accetto, Qt::LeftButton);
    ASSERT_TRUE(attendiPagina(kChat)) << paginaMostrata().toStdString();
    settle();
    EXPECT_EQ(m_app->router()->pages().size(), pagine + 1);
    EXPECT_EQ(proprio().value(QStringLiteral("consensoSibe")), QVariant(true));
    // The date comes from the test's clock, so it can be compared exactly.
    EXPECT_EQ(proprio().value(QStringLiteral("dataConsensoSibe")).toDateTime(), m_clock.now());

    // The menu entry now opens the chat itself.
    m_app->router()->goNamed(QStringLiteral("timeHomeV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    clicca(QStringLiteral("nav_sibe"));
    EXPECT_TRUE(attendiPagina(kChat)) << paginaMostrata().toStdString();
}

// The "Home" icon stands out from its button: many pixels in the middle of
// the button are far from the button's own colour.
TEST_F(ConsensoTest, LIconaHomeSiVede) {
    entra({{QStringLiteral("puoUsareSibe"), true}});
    apriConsenso();
    auto *home = trova<BottoneBarra>(QStringLiteral("bottone_home"));
    ASSERT_TRUE(home);
    QImage icona;
    // The icon is the label that holds a pixmap; labels with text alone are passed over.
    for (QLabel *l : home->findChildren<QLabel *>())
        if (!l->pixmap().isNull())
            icona = l->pixmap().toImage();
    ASSERT_FALSE(icona.isNull());
    const int fondo = qGray(home->riempimento().rgb());
    int contrastati = 0;
    for (int y = 0; y < icona.height(); ++y)
        for (int x = 0; x < icona.width(); ++x) {
            const QRgb p = icona.pixel(x, y);
            // A pixel counts if it is mostly opaque, since a transparent one shows the button
            // behind it whatever colour it stores, and if its grey is more than 100 away from the
            // button's. On a button of grey 90, a pixel of 230 counts and one of 180 does not.
            contrastati += qAlpha(p) > 128 && std::abs(qGray(p) - fondo) > 100 ? 1 : 0;
        }
    EXPECT_GT(contrastati, 30);
    salvaPng(home, QStringLiteral("sibe_consenso_home"));
}

TEST_F(ConsensoTest, RifiutoScriveSoloIlConsensoEVaAllaHome) {
    // An old, fixed date, so that a refusal which stamped the current time would be seen.
    const QDateTime prima(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC);
    entra({{QStringLiteral("puoUsareSibe"), true},
           {QStringLiteral("consensoSibe"), true},
           {QStringLiteral("dataConsensoSibe"), prima}});
    apriConsenso();
    clicca(QStringLiteral("privacy_sibe_rifiuto"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")))
        << paginaMostrata().toStdString();
    // The refusal is stored as an explicit false; a removed key would give an invalid value and
    // not match.
    EXPECT_EQ(proprio().value(QStringLiteral("consensoSibe")), QVariant(false));
    EXPECT_EQ(proprio().value(QStringLiteral("dataConsensoSibe")).toDateTime(), prima);
    // The menu entry and the chat's route lead back here.
    settle();
    clicca(QStringLiteral("nav_sibe"));
    EXPECT_TRUE(attendiPagina(kConsenso)) << paginaMostrata().toStdString();
}

TEST_F(ConsensoTest, ScritturaRifiutataMostraIlMessaggio) {
    entra({{QStringLiteral("puoUsareSibe"), true}});
    apriConsenso();
    // The refusal starts only once the page is open, so the write it meets is the one made by the
    // button.
    falliscanoScritture(QStringLiteral("permission-denied"));
    clicca(QStringLiteral("privacy_sibe_accetto"));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: scrittura rifiutata"));
    EXPECT_EQ(paginaMostrata(), kConsenso);
    // A failed write must leave no trace of consent, or the menu entry would open the chat without
    // it.
    EXPECT_FALSE(proprio().contains(QStringLiteral("consensoSibe")));
    // The button works again.
    falliscanoScritture(QString());
    // This second press gets through only if the failure released the guard that ignores presses
    // during a write.
    clicca(QStringLiteral("privacy_sibe_accetto"));
    EXPECT_TRUE(attendiPagina(kChat)) << paginaMostrata().toStdString();
}

TEST_F(ConsensoTest, LinkDellaPolicyNonConfigurato) {
    entra({{QStringLiteral("puoUsareSibe"), true}});
    apriConsenso();
    clicca(QStringLiteral("privacy_sibe_policy"));
    // Both halves matter: nothing is opened, and the user is told why the button seems to do
    // nothing.
    EXPECT_TRUE(m_link->opened().isEmpty());
    EXPECT_EQ(messaggio(), QStringLiteral("Non riesco ad aprire il link"));
}

// One row of the menu table: the grade and pending count given to the account, then whether the
// menu button should exist and whether it should have the alert colour.
struct CasoMenu {
    const char *nome;
    int grado;
    int pendenti;
    bool menu;
    bool rosso;
};
// GoogleTest finds this by argument lookup and prints the case by name instead of dumping its
// bytes.
void PrintTo(const CasoMenu &c, std::ostream *os) {
    *os << c.nome;
}

class MenuConsenso : public ConsensoTest, public ::testing::WithParamInterface<CasoMenu> {};

// One account per run: the bar follows the signed-in user's record.
TEST_P(MenuConsenso, MenuSecondoIPendenti) {
    const CasoMenu &c = GetParam();
    // Put in before signing in, so that the count is already there when the page first asks for
    // it.
    m_pending.insert(QStringLiteral("totale"), c.pendenti);
    entra({{QStringLiteral("puoUsareSibe"), true}, {QStringLiteral("grado"), c.grado}});
    apriConsenso();
    settle();
    ASSERT_TRUE(barra());
    // The button starts in its quiet colour and changes when the count arrives, so only the alert
    // case has something to wait for. The wait ends at any other colour; the exact one is checked
    // below.
    if (c.rosso) {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return barra()->menu() &&
                       barra()->menu()->riempimento() != QColor(0xB2, 0xDF, 0xDB);
            },
            5000));
    }
    EXPECT_EQ(barra()->testoSinistra(), QStringLiteral("BACK"));
    EXPECT_EQ(trova(QStringLiteral("bottone_menu")) != nullptr, c.menu);
    if (c.menu) {
        const QColor atteso = c.rosso ? QColor(0xE5, 0x39, 0x35) : QColor(0xB2, 0xDF, 0xDB);
        EXPECT_EQ(barra()->menu()->riempimento(), atteso);
    }
    // Grade and count together differ in each case, so no picture overwrites another.
    salvaPng(QStringLiteral("sibe_consenso_grado") + QString::number(c.grado) +
             QStringLiteral("_pendenti") + QString::number(c.pendenti));
}

// The first two rows differ only in the pending count, which isolates the colour; the third has a
// lower grade and no menu at all. The names become test name suffixes, so they must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casi, MenuConsenso,
                         ::testing::Values(CasoMenu{"quadro_con_pendenti", 3, 2, true, true},
                                           CasoMenu{"quadro_senza_pendenti", 3, 0, true, false},
                                           CasoMenu{"dipendente_senza_menu", 1, 0, false, false}),
                         [](const ::testing::TestParamInfo<CasoMenu> &info) {
                             return std::string(info.param.nome);
                         });

} // namespace
} // namespace orv::test
