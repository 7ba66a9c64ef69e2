/*
 * Checks the dialog that puts questions to Sibe about one document, opened with apriChiediASibe
 * over the page on show. Every question becomes a chatSibe call answered by a scripted reply, and
 * the tests compare the recorded calls with what the dialog shows. They cover the limit of eight
 * questions, the conversation shared by one opening, the fixed place of the frame, its two widths,
 * and the permission and consent needed before it opens.
 */
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "sibe_chat/chiedi_a_sibe.h"
#include "sibe_chat/popup_chiedi_a_sibe.h"
#include "tests/app/sibe_chat/sibe_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QVariantMap kConsenso{{QStringLiteral("puoUsareSibe"), true},
                            {QStringLiteral("consensoSibe"), true}};
// The two values come back as tipo and id in the call's contesto.
const ContestoSibe kDocumento{QStringLiteral("documento"), QStringLiteral("doc-7")};

// The dialog is found by its object name, so popup() is null both before it opens and after it has
// closed; the tests use that to show that it did not appear.
class ChiediTest : public SibeTest {
protected:
    // Opens the dialog over the page on show, as the archive's dialogs do.
    void apri(const QString &etichetta) {
        // The returned value is dropped on purpose: the tests look for the dialog on screen, which
        // also covers the cases where none opens.
        static_cast<void>(apriChiediASibe(paginaCorrente(), kDocumento, etichetta));
        settle();
    }
    PopupChiediASibe *popup() const {
        return trova<PopupChiediASibe>(QStringLiteral("popup_chiedi_a_sibe"));
    }
    QLineEdit *campo() const { return trova<QLineEdit>(QStringLiteral("sibe_doc_campo")); }
};

TEST_F(ChiediTest, SuggerimentiFinoAllaPrimaDomandaEOttoDomande) {
    entra(kConsenso);
    // Every other answer fails: failed questions count too.
    int n = 0;
    // Question 8 has to be singled out before the test for even numbers, or it would fail like 2,
    // 4 and 6. Questions 1, 3, 5 and 7 succeed at once, and the 8th is held for 10 s so that the
    // waiting state can be seen. The counter is captured by reference and lives as long as the
    // test body.
    rispondi(QStringLiteral("chatSibe"), [&n](const QJsonObject &) {
        ++n;
        if (n == 8)
            return successo(QJsonObject{{QStringLiteral("risposta"), "ultima"}}, 10s);
        if (n % 2 == 0)
            return fallimento(QStringLiteral("internal"), QStringLiteral("Errore del modello"));
        return successo(QJsonObject{{QStringLiteral("risposta"), "**Perché** sì"}});
    });
    apri(QStringLiteral("DVR 2025.pdf"));
    ASSERT_TRUE(popup());
    EXPECT_EQ(trova<EtichettaTroncata>(QStringLiteral("sibe_doc_titolo"))->testoCompleto(),
              QStringLiteral("Chiedi a Sibe · DVR 2025.pdf"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(trova(QStringLiteral("suggerita_") + QString::number(i))) << i;
    EXPECT_EQ(campo()->placeholderText(), QStringLiteral("chiedi a Sibe… (0/8)"));
    salvaPng(QStringLiteral("sibe_chiedi_aperto"));

    // Pressing a suggestion sends it straight away and counts as the first question.
    clicca(QStringLiteral("suggerita_2"));
    EXPECT_FALSE(trova(QStringLiteral("suggerita_0")));
    ASSERT_EQ(chiamate(QStringLiteral("chatSibe")).size(), 1);
    const Chiamata prima = chiamate(QStringLiteral("chatSibe")).first();
    EXPECT_EQ(prima.args.value(QStringLiteral("messaggio")).toString(),
              QStringLiteral("Cosa le manca?"));
    EXPECT_EQ(
        prima.args.value(QStringLiteral("contesto")).toObject(),
        (QJsonObject{{QStringLiteral("tipo"), "documento"}, {QStringLiteral("id"), "doc-7"}}));
    EXPECT_EQ(prima.timeout, 120s);

    // Blanks add nothing.
    digita(QStringLiteral("sibe_doc_campo"), QStringLiteral("   "));
    // Return does send here, unlike in the chat page's field, so it is the right key to show that
    // blanks are refused.
    QTest::keyClick(campo(), Qt::Key_Return);
    settle();
    EXPECT_EQ(popup()->domande(), 1);
    // Starts from 2 because the suggestion was question 1. Each pass raises the counter by one,
    // also on the even questions, which fail.
    for (int i = 2; i <= 7; ++i) {
        digita(QStringLiteral("sibe_doc_campo"), QStringLiteral("domanda ") + QString::number(i));
        QTest::keyClick(campo(), Qt::Key_Return);
        settle();
        EXPECT_EQ(campo()->placeholderText(), QStringLiteral("chiedi a Sibe… (%1/8)").arg(i));
    }
    // Question 7 succeeded, yet the error is still found: a failed answer stays in the
    // conversation and is not cleared by the next good one.
    EXPECT_EQ(trova<QLabel>(QStringLiteral("sibe_doc_errore"))->text(),
              QStringLiteral("Errore del modello"));
    salvaPng(QStringLiteral("sibe_chiedi_sette"));
    // The 8th: the limit text takes the input row's place while its reply is awaited.
    digita(QStringLiteral("sibe_doc_campo"), QStringLiteral("ultima domanda"));
    clicca(QStringLiteral("sibe_doc_invia"));
    EXPECT_TRUE(popup()->occupato());
    EXPECT_TRUE(trova(QStringLiteral("sibe_doc_tetto")));
    EXPECT_FALSE(trova(QStringLiteral("sibe_doc_campo")));
    EXPECT_TRUE(trova(QStringLiteral("sibe_doc_attesa")));
    salvaPng(QStringLiteral("sibe_chiedi_tetto"));
    avanza(10s);
    EXPECT_FALSE(popup()->occupato());
    EXPECT_FALSE(trova(QStringLiteral("sibe_doc_attesa")));
    // Eight questions and eight answers, with each failure taking the place of an answer.
    EXPECT_EQ(popup()->messaggi().size(), 16);
    // One conversation for the whole opening.
    const QList<Chiamata> tutte = chiamate(QStringLiteral("chatSibe"));
    ASSERT_EQ(tutte.size(), 8);
    for (const Chiamata &c : tutte)
        EXPECT_EQ(c.args.value(QStringLiteral("sessionId")), prima.args.value("sessionId"));

    // Closing drops it all; opening again starts over.
    ui::closeOverlay(popup());
    settle();
    EXPECT_FALSE(popup());
    apri(QStringLiteral("DVR 2025.pdf"));
    ASSERT_TRUE(popup());
    EXPECT_TRUE(trova(QStringLiteral("suggerita_0")));
    // A fresh dialog has no conversation id yet, so nothing links it to the one just closed.
    EXPECT_FALSE(popup()->sessionId());
}

// The dialog keeps its place and size from the opening on: the suggestions
// going and the answers coming only change what the conversation shows.
TEST_F(ChiediTest, LaFinestraNonSaltaDopoLaPrimaDomanda) {
    entra(kConsenso);
    const QString lunga = QStringLiteral("Il documento copre la formazione generale e quella "
                                         "specifica del rischio medio; manca l'aggiornamento. ");
    // The sentence is repeated three times to make an answer long enough to push the frame if its
    // size followed the content.
    rispondi(QStringLiteral("chatSibe"), [lunga](const QJsonObject &) {
        return successo(QJsonObject{{QStringLiteral("risposta"), lunga + lunga + lunga}});
    });
    apri(QStringLiteral("DVR 2025.pdf"));
    ASSERT_TRUE(popup());
    // Place and size are taken in one rectangle, in window coordinates, so both a shift and a
    // resize break the comparison. The dialog is looked up again at each call.
    const auto posto = [this] {
        QWidget *c = popup()->cornice();
        return QRect(c->mapTo(c->window(), QPoint(0, 0)), c->size());
    };
    const QRect aperta = posto();
    salvaPng(QStringLiteral("sibe_chiedi_stabile_prima"));

    clicca(QStringLiteral("suggerita_0"));
    settle();
    EXPECT_FALSE(trova(QStringLiteral("suggerita_0")));
    EXPECT_EQ(posto(), aperta);
    for (int i = 2; i <= 4; ++i) {
        digita(QStringLiteral("sibe_doc_campo"), QStringLiteral("domanda ") + QString::number(i));
        QTest::keyClick(campo(), Qt::Key_Return);
        settle();
        EXPECT_EQ(posto(), aperta) << i;
    }
    // Four questions, the suggestion and then 2 to 4, each with its answer.
    EXPECT_EQ(popup()->messaggi().size(), 8);
    salvaPng(QStringLiteral("sibe_chiedi_stabile_dopo"));
}

// A window width and the frame width expected in it.
struct CasoLarghezza {
    int finestra;
    int cornice;
};
class LarghezzaChiedi : public ChiediTest, public ::testing::WithParamInterface<CasoLarghezza> {};

TEST_P(LarghezzaChiedi, EtichettaVuotaELarghezza) {
    entra(kConsenso, GetParam().finestra);
    apri(QString());
    ASSERT_TRUE(popup());
    // With no label the separator and its trailing space stay in the title.
    EXPECT_EQ(trova<EtichettaTroncata>(QStringLiteral("sibe_doc_titolo"))->testoCompleto(),
              QStringLiteral("Chiedi a Sibe · "));
    EXPECT_EQ(popup()->cornice()->width(), GetParam().cornice);
    salvaPng(QStringLiteral("sibe_chiedi_") + QString::number(GetParam().finestra));
}

// The frame's width jumps at 700: a window of 699 gives 320, one pixel more gives 640.
INSTANTIATE_TEST_SUITE_P(Larghezze, LarghezzaChiedi,
                         ::testing::Values(CasoLarghezza{699, 320}, CasoLarghezza{700, 640}));

// Consent alone is not enough: without puoUsareSibe the request ends silently, with neither dialog
// nor consent page.
TEST_F(ChiediTest, SenzaPermessoNienteSenzaConsensoLaPaginaDelConsenso) {
    entra({{QStringLiteral("consensoSibe"), true}});
    // Counted before the call, so a page pushed behind the user's back would show as a difference.
    const int pagine = m_app->router()->pages().size();
    apri(QStringLiteral("x"));
    EXPECT_FALSE(popup());
    EXPECT_EQ(m_app->router()->pages().size(), pagine);
}

// The opposite case: the permission is there and the consent is not, so the user is led to the
// page that asks for it.
TEST_F(ChiediTest, SenzaConsensoApreLaPaginaDelConsenso) {
    entra({{QStringLiteral("puoUsareSibe"), true}, {QStringLiteral("consensoSibe"), false}});
    apri(QStringLiteral("x"));
    EXPECT_FALSE(popup());
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::PrivacySibeWidget")))
        << paginaMostrata().toStdString();
}

} // namespace
} // namespace orv::test
