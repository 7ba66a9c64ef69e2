/*
 * Checks that the mail trial page's send button does nothing but write a console line. The test
 * logs in, opens the page by its route, fills the fields and presses the button while Qt's
 * messages are diverted into a list.
 */
#include "tests/app/support/pagina_test.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

// Global because Qt takes the message handler as a plain function pointer, which cannot carry a
// test object.
QStringList g_righe;

void raccogli(QtMsgType, const QMessageLogContext &, const QString &testo) {
    g_righe << testo;
}

class MailProvaTest : public PaginaTest {};

// "Invia" neither checks nor sends: it only writes its console line.
TEST_F(MailProvaTest, InviaScriveSoloLaRiga) {
    account(QStringLiteral("anna@example.com"), {{QStringLiteral("privacy"), true}});
    avvia();
    accedi(QStringLiteral("anna@example.com"));
    m_app->router()->pushNamed(QStringLiteral("sendGridEmail"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::SendGridEmailWidget")));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("mail_destinatario"))->placeholderText(),
              QStringLiteral("TextField"));
    // Deliberately not an address: a check on the field would show a message here.
    digita(QStringLiteral("mail_destinatario"), QStringLiteral("non un indirizzo"));
    digita(QStringLiteral("mail_oggetto"), QStringLiteral("Prova"));
    digita(QStringLiteral("mail_contenuto"), QStringLiteral("Testo"));
    // Earlier steps may have called functions, so only the difference counts.
    const qsizetype chiamatePrima = m_functions->calls().size();
    g_righe.clear();
    const QtMessageHandler precedente = qInstallMessageHandler(raccogli);
    clicca(QStringLiteral("mail_invia"));
    settle();
    // Restored before the checks, so that later messages reach the usual handler again.
    qInstallMessageHandler(precedente);
    EXPECT_TRUE(g_righe.contains(QStringLiteral("SendEmail pressed ...")));
    EXPECT_EQ(m_functions->calls().size(), chiamatePrima);
    EXPECT_TRUE(messaggio().isEmpty());
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::SendGridEmailWidget"));
    EXPECT_EQ(trova<QPlainTextEdit>(QStringLiteral("mail_contenuto"))->toPlainText(),
              QStringLiteral("Testo"));
    salvaPng(QStringLiteral("mail_prova"));
}

} // namespace
