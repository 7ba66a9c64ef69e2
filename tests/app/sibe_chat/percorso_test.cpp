/*
 * Drives the whole program through one conversation, from the login page to the formatted reply on
 * screen. Clicks and typed text lead through home, consent and chat, while the fixture's fake
 * server stores both messages and answers on the manual clock. The test then follows the result
 * outwards: the call's arguments, the stored documents, the reply bubble and the session list. The
 * steps depend on one another, so most checks between them are fatal.
 */
#include "custom_code/widgets/bolla_sibe.h"
#include "custom_code/widgets/sibe_chat_list.h"
#include "platform/ui/markdown_view.h"
#include "sibe_chat/sessioni_sibe.h"
#include "sibe_chat/sibe_chat_widget.h"
#include "tests/app/sibe_chat/sibe_test.h"

#include <QTest>
#include <QTextBlock>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

class PercorsoSibeTest : public SibeTest {};

// The real start-up: an employee enabled for the assistant signs in through
// the login page, opens "Sibe" from the side column, consents and asks.
TEST_F(PercorsoSibeTest, DalLoginAllaRisposta) {
    // `consensoSibe` is left out, which is why opening the assistant leads to the consent page
    // first.
    m_uid =
        account(QString::fromLatin1(kEmail), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                              {QStringLiteral("privacy"), true},
                                              {QStringLiteral("grado"), 1},
                                              {QStringLiteral("puoUsareSibe"), true}});
    serverSibe(QStringLiteral("Ti restano **12 giorni** di ferie."), 1s, 200ms);
    avviaProgramma(1280);
    accediDalLogin(QString::fromLatin1(kEmail));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    // The side column's entry may appear later than the page, so it is polled for up to five
    // seconds of real time before the click.
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("nav_sibe")); }, 5000));
    clicca(QStringLiteral("nav_sibe"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::PrivacySibeWidget")))
        << paginaMostrata().toStdString();

    clicca(QStringLiteral("privacy_sibe_accetto"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::SibeChatWidget")))
        << paginaMostrata().toStdString();
    auto *chat = qobject_cast<SibeChatWidget *>(paginaCorrente());
    ASSERT_TRUE(chat);
    settle();
    // Read before sending, since the call, the stored paths and the highlighted row are all
    // checked against this id.
    const QString sessione = chat->modello()->sessioneAperta;
    digita(QStringLiteral("sibe_campo"), QStringLiteral("Quante ferie mi restano?"));
    clicca(QStringLiteral("sibe_invia"));
    // Reaches the 200 ms at which the fake server stores the question. The next step completes the
    // full second, when the reply is stored and the call answers.
    avanza(200ms);
    avanza(800ms);

    const QList<Chiamata> chiamateSibe = chiamate(QStringLiteral("chatSibe"));
    ASSERT_EQ(chiamateSibe.size(), 1);
    // Whole objects are compared, so an unexpected extra key such as `contesto` would fail here.
    EXPECT_EQ(chiamateSibe[0].args,
              (QJsonObject{{QStringLiteral("idAzienda"), "Acme"},
                           {QStringLiteral("idUtente"), m_uid},
                           {QStringLiteral("sessionId"), sessione},
                           {QStringLiteral("messaggio"), "Quante ferie mi restano?"}}));
    // The fake server numbers its turns from 1, so the first question is `u1` and its reply is
    // `r1`.
    const QString conv = QStringLiteral("chatSibe/") + sessione + QStringLiteral("/messaggi/");
    EXPECT_EQ(leggi(conv + QStringLiteral("u1")).value(QStringLiteral("testo")),
              QVariant(QStringLiteral("Quante ferie mi restano?")));
    EXPECT_EQ(leggi(conv + QStringLiteral("r1")).value(QStringLiteral("testo")),
              QVariant(QStringLiteral("Ti restano **12 giorni** di ferie.")));

    // The reply bubble shows its bold text; the conversation is listed, highlighted.
    ASSERT_TRUE(
        QTest::qWaitFor([chat] { return chat->lista()->vociMostrate().size() == 2; }, 5000));
    settle();
    // Index 1 is the reply, after the user's question. value() gives a null pointer when there are
    // fewer bubbles, which the next check catches.
    auto *bolla = chat->lista()->findChildren<BollaSibe *>().value(1);
    ASSERT_TRUE(bolla);
    auto *markdown = qobject_cast<ui::MarkdownView *>(bolla->vistaTesto());
    ASSERT_TRUE(markdown);
    // The asterisks must be gone from the plain text, which shows that the markdown was
    // interpreted.
    EXPECT_EQ(markdown->document()->toPlainText(),
              QStringLiteral("Ti restano 12 giorni di ferie."));
    bool grassetto = false;
    // Walks the text fragments of the first block. A change of format starts a new fragment, so
    // the bold words are expected as a fragment reading exactly "12 giorni".
    for (auto it = markdown->document()->begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().text() == QStringLiteral("12 giorni"))
            grassetto = it.fragment().charFormat().fontWeight() >= QFont::Bold;
    }
    EXPECT_TRUE(grassetto);
    QWidget *riga = nullptr;
    // The list may be filled later, so the search is repeated. `riga` is captured by reference and
    // keeps the row found for the check that follows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget *w :
                 chat->sessioni()->findChildren<QWidget *>(QStringLiteral("sessione_riga")))
                if (w->property("sessioneId").toString() == sessione)
                    riga = w;
            return riga != nullptr;
        },
        5000));
    EXPECT_TRUE(riga->property("corrente").toBool());
    salvaPng(QStringLiteral("sibe_percorso_risposta"));
}

} // namespace
} // namespace orv::test
