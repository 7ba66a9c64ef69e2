/*
 * Checks how accounts of different companies are linked, from plain e-mail comparison up to the
 * panel and its search dialog. The first two tests call functions on values built in memory; the
 * others share a fixture that writes user documents, swaps the cloud functions client for a fake
 * and shows a real window. Data runs from those documents and the current user's record into the
 * tested code, and comes out as returned values, widget text or arguments recorded by the fake.
 * Documents, record and canned answers must be in place before the call or click that needs them.
 */
#include "components/multiazienda/account_collegati.h"
#include "components/multiazienda/pannello_account_collegati.h"
#include "components_fixture.h"
#include "custom_code/actions/action_services.h"
#include "platform/functions/fake_functions_client.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::test {
namespace {

// Decodes each literal as UTF-8, which matters for expected texts holding characters such as the
// dash and the ellipsis in the panel rows.
QStringList l(std::initializer_list<const char *> voci) {
    QStringList out;
    for (const char *v : voci)
        out << QString::fromUtf8(v);
    return out;
}

// Same as l, but yields a QVariantList, the form used here for list fields written into documents;
// l serves for lists inside a user record and for expected values.
QVariantList vl(std::initializer_list<const char *> voci) {
    QVariantList out;
    for (const char *v : voci)
        out << QString::fromUtf8(v);
    return out;
}

TEST(AccountCollegati, ConfrontoDelleEmail) {
    EXPECT_EQ(emailNormalizzata(QStringLiteral("  Ada@X.it ")), QStringLiteral("ada@x.it"));
    EXPECT_EQ(emailNormalizzata(std::nullopt), QString());
    // The user's own address is put in the linked list on purpose, to show below that it is still
    // treated as the user's own and not as another account.
    const QStringList collegati = l({"B@x.it", "me@x.it"});
    // A target of blanks is addressed to nobody, even though the comparison trims and ignores case
    // for real addresses.
    EXPECT_FALSE(eIndirizzatoAMe(collegati, QStringLiteral("me@x.it"), QStringLiteral("  ")));
    EXPECT_TRUE(eIndirizzatoAMe(collegati, QStringLiteral("me@x.it"), QStringLiteral(" ME@x.IT ")));
    EXPECT_TRUE(eIndirizzatoAMe(collegati, QStringLiteral("me@x.it"), QStringLiteral("b@x.it")));
    EXPECT_FALSE(eIndirizzatoAMe(collegati, QStringLiteral("me@x.it"), QStringLiteral("c@x.it")));
    EXPECT_FALSE(
        isDestinoCrossAccount(collegati, QStringLiteral("me@x.it"), QStringLiteral("Me@x.it")));
    EXPECT_TRUE(
        isDestinoCrossAccount(collegati, QStringLiteral("me@x.it"), QStringLiteral("b@X.it")));
    EXPECT_FALSE(isDestinoCrossAccount(collegati, QStringLiteral("me@x.it"), QString()));
}

TEST(AccountCollegati, RisultatiDellaRicerca) {
    // Four of these users are named or work under something containing "ro", and each of the first
    // three has a reason to be left out: p is the panel's own account, c is already linked, v has
    // no e-mail.
    QList<UsersRecord> tutti;
    tutti << utente(QStringLiteral("p"),
                    {{QStringLiteral("email"), "pannello@x.it"}, {QStringLiteral("name"), "Rosa"}});
    tutti << utente(QStringLiteral("c"),
                    {{QStringLiteral("email"), "Gia@x.it"}, {QStringLiteral("name"), "Rosa"}});
    tutti << utente(QStringLiteral("v"), {{QStringLiteral("name"), "Rosa"}});
    tutti << utente(QStringLiteral("n"), {{QStringLiteral("email"), "n@x.it"},
                                          {QStringLiteral("name"), "Mario"},
                                          {QStringLiteral("surname"), "Rossi"}});
    tutti << utente(QStringLiteral("a"), {{QStringLiteral("email"), "a@x.it"},
                                          {QStringLiteral("azienda"), "ROSticceria"}});
    // Twenty users match "zeta" through their e-mail domain, more than the search returns, so the
    // cap of 15 becomes visible.
    for (int i = 0; i < 20; ++i)
        tutti << utente(QStringLiteral("z%1").arg(i),
                        {{QStringLiteral("email"), QStringLiteral("z%1@zeta.it").arg(i)}});
    const auto ids = [&](const QString &ricerca) {
        QStringList out;
        for (const UsersRecord &u : risultatiCollegaAccount(
                 tutti, ricerca, QStringLiteral(" Pannello@x.it"), l({"gia@x.it"})))
            out << u.reference().id();
        return out;
    };
    // One letter gives no result at all, although "r" occurs in several of the names; a search
    // needs at least two characters.
    EXPECT_EQ(ids(QStringLiteral("r")), QStringList());
    // The text is trimmed and compared without case: "ro" finds n through the surname Rossi and a
    // through the company ROSticceria, in the order of the input list.
    EXPECT_EQ(ids(QStringLiteral(" RO ")), l({"n", "a"}));
    // "mario r" spans two fields, so name and surname must be searched as one joined text.
    EXPECT_EQ(ids(QStringLiteral("mario r")), l({"n"}));
    EXPECT_EQ(ids(QStringLiteral("zeta")).size(), 15);
}

// Gives each test a visible window to host panels and dialogs, and a fake functions client whose
// recorded calls can be inspected.
class MultiaziendaTest : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        // The base set-up runs first and the fake is installed after it, so that the fake is the
        // client in force when the test body starts.
        setFunctionsClient(fake);
        finestra.resize(600, 500);
        new QVBoxLayout(&finestra);
        // The window must be shown, because trova accepts a widget only if isVisible() is true,
        // and that needs every ancestor visible too.
        finestra.show();
    }
    void TearDown() override {
        // Undoes the installation before the base tears down, in the reverse of the set-up order,
        // so the fake does not stay registered for the next test.
        setFunctionsClient(nullptr);
        ComponentsTest::TearDown();
    }
    void utenteDoc(const QString &id, const QVariantMap &campi) {
        scrivi(QStringLiteral("users/") + id, campi);
    }
    // Polls for up to 3 seconds while events are processed, since widgets appear after
    // asynchronous reads. Returns null when the name is not found or its widget stays hidden, so a
    // null result can mean either.
    template <typename W> W *trova(const char *nome) {
        W *w = nullptr;
        const bool visto = QTest::qWaitFor(
            [&] {
                w = finestra.findChild<W *>(QString::fromLatin1(nome));
                return w && w->isVisible();
            },
            3000);
        return visto ? w : nullptr;
    }

    std::shared_ptr<functions::FakeFunctionsClient> fake =
        std::make_shared<functions::FakeFunctionsClient>();
    QWidget finestra;
};

TEST_F(MultiaziendaTest, RisolveSoloICollegamentiValidi) {
    const QString me = QStringLiteral("me@x.it");
    const QVariantList indietro = vl({"ME@x.it "});
    utenteDoc(QStringLiteral("e1"), {{QStringLiteral("email"), "e1@x.it"},
                                     {QStringLiteral("azienda"), "Beta"},
                                     {QStringLiteral("accountCollegati"), indietro}});
    // Differs from e1 in having onOff set to false, which rules it out. e1 has no onOff field at
    // all, so a missing flag counts as active.
    utenteDoc(QStringLiteral("e3"), {{QStringLiteral("email"), "e3@x.it"},
                                     {QStringLiteral("azienda"), "Gamma"},
                                     {QStringLiteral("onOff"), false},
                                     {QStringLiteral("accountCollegati"), indietro}});
    // A company name made of blanks counts as no company, so this account is dropped.
    utenteDoc(QStringLiteral("e4"), {{QStringLiteral("email"), "e4@x.it"},
                                     {QStringLiteral("azienda"), "  "},
                                     {QStringLiteral("accountCollegati"), indietro}});
    // Active and with a company, but its own list names someone else: a link counts only when both
    // sides declare it.
    utenteDoc(QStringLiteral("e5"), {{QStringLiteral("email"), "e5@x.it"},
                                     {QStringLiteral("azienda"), "Delta"},
                                     {QStringLiteral("onOff"), true},
                                     {QStringLiteral("accountCollegati"), vl({"altro@x.it"})}});
    // e6 and e7 meet the same conditions as e1 and still stay out of the first result, where they
    // stand sixth and seventh in the user's list. e7 is returned by the second call, where it
    // stands second.
    utenteDoc(QStringLiteral("e6"), {{QStringLiteral("email"), "e6@x.it"},
                                     {QStringLiteral("azienda"), "Epsilon"},
                                     {QStringLiteral("accountCollegati"), indietro}});
    utenteDoc(QStringLiteral("e7"), {{QStringLiteral("email"), "e7@x.it"},
                                     {QStringLiteral("azienda"), "Zeta"},
                                     {QStringLiteral("accountCollegati"), indietro}});
    fontiUtenteCorrente().email = [me] { return me; };
    notificaRecordUtente(
        utente(QStringLiteral("me"),
               {{QStringLiteral("azienda"), "Alfa"},
                {QStringLiteral("accountCollegati"),
                 l({" e1@x.it ", " ", "e3@x.it", "e4@x.it", "e5@x.it", "e6@x.it", "e7@x.it"})}}));
    const QList<AccountCollegatoInfo> risolti = QCoro::waitFor(risolviAccountCollegati());
    EXPECT_EQ(risolti, (QList<AccountCollegatoInfo>{{QStringLiteral("e1@x.it"), "Beta"}}));

    // Written with capitals in the user's list: the read matches letter case, so not found.
    notificaRecordUtente(utente(QStringLiteral("me"),
                                {{QStringLiteral("accountCollegati"), l({"E6@x.it", "e7@x.it"})}}));
    EXPECT_EQ(QCoro::waitFor(risolviAccountCollegati()),
              (QList<AccountCollegatoInfo>{{QStringLiteral("e7@x.it"), "Zeta"}}));

    // Without an own address there is nothing the other side could link back to, so the result is
    // empty although the record still lists e7.
    fontiUtenteCorrente().email = [] { return QString(); };
    EXPECT_TRUE(QCoro::waitFor(risolviAccountCollegati()).isEmpty());
}

TEST_F(MultiaziendaTest, ConfermaPrimaDiAgirePerUnAltroAccount) {
    fontiUtenteCorrente().email = [] { return QStringLiteral("me@x.it"); };
    notificaRecordUtente(utente(QStringLiteral("me"),
                                {{QStringLiteral("azienda"), "Alfa"},
                                 {QStringLiteral("accountCollegati"), l({"b@x.it", "c@x.it"})}}));
    // The document has no link back to the user, and the question below still names the company
    // Beta: the dialog does not ask for the mutual link that risolviAccountCollegati requires.
    utenteDoc(QStringLiteral("b"),
              {{QStringLiteral("email"), "b@x.it"}, {QStringLiteral("azienda"), "Beta"}});
    // Addressed to the user: no dialog.
    EXPECT_TRUE(QCoro::waitFor(confermaSeCrossAccount(&finestra, QStringLiteral(" ME@x.it"))));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(&finestra).isEmpty());

    // The task is kept instead of awaited at once: it finishes only when a button is pressed, so
    // waiting here would block before the click below could happen.
    QCoro::Task<bool> risposta = confermaSeCrossAccount(&finestra, QStringLiteral(" b@x.it "));
    auto *messaggio = trova<QLabel>("dialog_message");
    ASSERT_TRUE(messaggio);
    EXPECT_EQ(messaggio->text(),
              QStringLiteral("Stai operando con l'account Alfa per una richiesta destinata al tuo "
                             "account Beta (b@x.it). Continuare?"));
    trova<QAbstractButton>("dialog_confirm")->click();
    EXPECT_TRUE(QCoro::waitFor(std::move(risposta)));

    // No document for the target: the company reads "collegato"; "Annulla" answers false.
    risposta = confermaSeCrossAccount(&finestra, QStringLiteral("c@x.it"));
    // Waits for the new text and not merely for a label of that name, because the label of the
    // dialog just confirmed could otherwise satisfy the search.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *m = finestra.findChild<QLabel *>(QStringLiteral("dialog_message"));
            return m && m->text().contains(QStringLiteral("account collegato (c@x.it)"));
        },
        3000));
    trova<QAbstractButton>("dialog_cancel")->click();
    EXPECT_FALSE(QCoro::waitFor(std::move(risposta)));
}

TEST_F(MultiaziendaTest, PannelloSenzaEmail) {
    auto *pannello = new PannelloAccountCollegati(QString());
    // Adding the panel to the layout makes the window its parent, which then owns and deletes it.
    finestra.layout()->addWidget(pannello);
    ASSERT_TRUE(trova<QLabel>("nessun_account_collegato"));
    EXPECT_FALSE(
        pannello->findChild<QPushButton *>(QStringLiteral("scollega_gruppo"))->isVisible());
    // Linking from it ends with the message about the missing parameters.
    utenteDoc(QStringLiteral("x"), {{QStringLiteral("email"), "x@x.it"},
                                    {QStringLiteral("azienda"), "Alfa"},
                                    {QStringLiteral("name"), "Xeno"}});
    // The signed-in user shares the company Alfa with x, which is what lets the dialog offer x.
    accedi(utente(QStringLiteral("hr"), {{QStringLiteral("azienda"), "Alfa"},
                                         {QStringLiteral("livelloGestione"), "QuadroHR"}}),
           false);
    trova<QPushButton>("collega_account")->click();
    auto *ricerca = trova<QLineEdit>("cerca_collega");
    ASSERT_TRUE(ricerca);
    QTest::keyClicks(ricerca, QStringLiteral("xe"));
    auto *lista = trova<QListWidget>("lista_collega");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->count(), 1);
    // The signal is emitted directly, which selects the row without depending on mouse
    // coordinates.
    lista->itemClicked(lista->item(0));
    trova<QPushButton>("conferma_collega")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ui::currentMessage(&finestra) ==
                   QStringLiteral("Errore: Parametri obbligatori mancanti: azione, email");
        },
        3000))
        << ui::currentMessage(&finestra).toStdString();
    // The missing address is caught before any request leaves: the fake has recorded no call, and
    // the panel is no longer busy, so it can be used again.
    EXPECT_TRUE(fake->calls().isEmpty());
    EXPECT_FALSE(pannello->occupato());
}

TEST_F(MultiaziendaTest, PannelloMostraCollegaEScollega) {
    // Two links are declared, but only b has a user document; q is there to show how a row looks
    // when its company cannot be found.
    utenteDoc(QStringLiteral("p"),
              {{QStringLiteral("email"), "p@x.it"},
               {QStringLiteral("accountCollegati"), vl({"b@x.it", "q@x.it"})}});
    utenteDoc(QStringLiteral("b"), {{QStringLiteral("email"), "b@x.it"},
                                    {QStringLiteral("azienda"), "Beta"},
                                    {QStringLiteral("name"), "Bruno"}});
    utenteDoc(QStringLiteral("r"), {{QStringLiteral("email"), "r@x.it"},
                                    {QStringLiteral("azienda"), "Brina"},
                                    {QStringLiteral("name"), "Rita"}});
    // Outside the signed-in HR user's group: never read, never offered.
    utenteDoc(QStringLiteral("fuori"), {{QStringLiteral("email"), "brenda@fuori.it"},
                                        {QStringLiteral("azienda"), "Fuori"},
                                        {QStringLiteral("name"), "Brenda"}});
    // The group document widens the HR user's reach from Alfa to Beta and Brina, which is why Rita
    // of Brina can be found below.
    scrivi(QStringLiteral("liste/alfa"),
           {{QStringLiteral("azienda"), "Alfa"},
            {QStringLiteral("aziendeGrup"), vl({"Alfa", "Beta", "Brina"})}});
    accedi(utente(QStringLiteral("hr"), {{QStringLiteral("azienda"), "Alfa"},
                                         {QStringLiteral("livelloGestione"), "QuadroHR"}}),
           false);
    // One canned success serves both requests of this test, linking and unlinking, since they go
    // to the same function. It changes no document by itself.
    fake->answer(QStringLiteral("collegaAccountUtente"),
                 functions::CallResult::success(QJsonObject{{QStringLiteral("gruppo"), 1}}));
    auto *pannello = new PannelloAccountCollegati(QStringLiteral(" p@x.it"));
    finestra.layout()->addWidget(pannello);
    // Rows are sorted before comparing, so the check does not depend on the order in which
    // findChildren returns them. A company that is not known shows as "…".
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QStringList testi;
            for (auto *r : pannello->findChildren<RigaAccountCollegato *>())
                testi << r->testo();
            testi.sort();
            return testi == l({"b@x.it — Beta", "q@x.it — …"});
        },
        3000));
    auto *scollega = trova<QPushButton>("scollega_gruppo");
    ASSERT_TRUE(scollega);
    EXPECT_EQ(scollega->toolTip(), QStringLiteral("Scollega  p@x.it dal gruppo"));

    // The dialog never lists the panel's own account or those already linked.
    trova<QPushButton>("collega_account")->click();
    auto *ricerca = trova<QLineEdit>("cerca_collega");
    ASSERT_TRUE(ricerca);
    // One letter leaves the results hidden; the "r" typed next makes the text "br", which matches
    // Bruno, Brina and Brenda.
    QTest::keyClicks(ricerca, QStringLiteral("b"));
    EXPECT_FALSE(finestra.findChild<QWidget *>(QStringLiteral("risultati_collega"))->isVisible());
    QTest::keyClicks(ricerca, QStringLiteral("r"));
    auto *lista = trova<QListWidget>("lista_collega");
    ASSERT_TRUE(lista);
    // Only Rita is left, through her company Brina: Bruno is already linked and Brenda's company
    // is outside the group.
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Rita  — Brina\nr@x.it"));
    // Confirming needs a chosen row; the choice is also kept in the row's UserRole data as a
    // boolean.
    EXPECT_FALSE(trova<QPushButton>("conferma_collega")->isEnabled());
    lista->itemClicked(lista->item(0));
    EXPECT_TRUE(trova<QPushButton>("conferma_collega")->isEnabled());
    EXPECT_TRUE(lista->item(0)->data(Qt::UserRole).toBool());
    trova<QPushButton>("conferma_collega")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui::currentMessage(&finestra) == QStringLiteral("Account collegato"); },
        3000));
    // Asserting the count first guards the call to first(), which needs a non-empty list.
    ASSERT_EQ(fake->callsTo(QStringLiteral("collegaAccountUtente")).size(), 1);
    const QJsonObject args = fake->callsTo(QStringLiteral("collegaAccountUtente")).first().args;
    EXPECT_EQ(args.value(QStringLiteral("azione")).toString(), QStringLiteral("collega"));
    // The address travels as it was given to the panel, leading space included, while the other
    // one is taken from Rita's document.
    EXPECT_EQ(args.value(QStringLiteral("email")).toString(), QStringLiteral(" p@x.it"));
    EXPECT_EQ(args.value(QStringLiteral("emailAltro")).toString(), QStringLiteral("r@x.it"));

    scollega->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui::currentMessage(&finestra) == QStringLiteral("Account scollegato"); },
        3000));
    // Both requests are recorded under the same function name, so the later one is read with
    // last().
    const QJsonObject scollegato =
        fake->callsTo(QStringLiteral("collegaAccountUtente")).last().args;
    EXPECT_EQ(scollegato.value(QStringLiteral("azione")).toString(), QStringLiteral("scollega"));
    // Unlinking takes the account out of its whole group, so no second address is sent.
    EXPECT_FALSE(scollegato.contains(QStringLiteral("emailAltro")));

    // The list follows the server's change of the document.
    utenteDoc(QStringLiteral("p"), {{QStringLiteral("email"), "p@x.it"}});
    // The faked answer left the document untouched; what empties the list is the document
    // rewritten without accountCollegati, which the open panel picks up without being rebuilt.
    ASSERT_TRUE(trova<QLabel>("nessun_account_collegato"));
}

} // namespace
} // namespace orv::test
