/*
 * Follows one document from the login page to the updated list, through the pages a user would
 * cross. The fake server's handler stores both the document and the new count, so the last check
 * depends on the list picking up a changed absence. Each step waits for its page or widget, since
 * the next click needs it on screen.
 */
#include "tests/app/time_quadri/assenze_test.h"

namespace orv::test {
namespace {

class PercorsoAssenzeTest : public AssenzeTest {};

// The real start-up: an HR member signs in through the login page, opens
// "Assenze" from the home page's menu, attaches a document to an absence and
// sees the count the server wrote once the sheet has closed.
TEST_F(PercorsoAssenzeTest, HrAttachesADocumentFromTheMenu) {
    // Anna needs an account of her own, tied to her absence by the number 1: the sheet refuses a
    // document for an employee it cannot find.
    account(QStringLiteral("anna@acme.it"), {{"azienda", "Acme"}, {"numeroID", 1}});
    account(
        QStringLiteral("hr@acme.it"),
        {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 9}, {"privacy", true}});
    rispondi(QStringLiteral("allegaDocumentoAssenza"), [this](const QJsonObject &args) {
        const QString id = args.value("assenzaId").toString();
        scrivi(QStringLiteral("documenti/nuovo"),
               {{"assenzaId", id},
                {"azienda", "Acme"},
                {"fileName", args.value("fileName").toString()}});
        // The absence is read first and written back with its other fields kept; only the count is
        // added.
        QVariantMap richiesta = leggi(QStringLiteral("tutteLeRichieste/") + id);
        richiesta.insert(QStringLiteral("numeroDocumenti"), 1);
        scrivi(QStringLiteral("tutteLeRichieste/") + id, richiesta);
        return successo(QJsonObject{{"success", true}});
    });

    avviaProgramma();
    accediDalLogin(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("bottone_menu")); }, 5000));
    clicca(QStringLiteral("bottone_menu"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            settle();
            return trova(QStringLiteral("menu_Assenze")) != nullptr;
        },
        5000));
    clicca(QStringLiteral("menu_Assenze"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::AssenzePage")));
    ASSERT_TRUE(attendiRighe());
    ASSERT_TRUE(righe().value(0).startsWith(QStringLiteral("Anna Rossi")));
    // No count may show yet, or the final wait for "1 doc" would prove nothing.
    EXPECT_FALSE(righe().value(0).contains(QStringLiteral(" doc")));

    apriAssenza(0);
    scegliFile(QStringLiteral("certificato.pdf"));
    EXPECT_EQ(esito(), QStringLiteral("Documento allegato"));
    clicca(QStringLiteral("chiudi"));
    // Both conditions are polled together because the sheet's closing and the row's new count need
    // not come in the same turn.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            settle();
            return !trova(QStringLiteral("sheet_assenza")) &&
                   righe().value(0).contains(QStringLiteral("1 doc"));
        },
        5000))
        << righe().join('\n').toStdString();
}

} // namespace
} // namespace orv::test
