/*
 * Drives the kitchen's customer list and the page of a single customer through the running app,
 * against a test database. Carts written by the fixture become coloured tiles; tapping one opens
 * the page, which moves the cart to state 1, and "Completato" moves it to state 2 and goes back
 * after a delay. Several customers share a number on purpose, so lines and allergies must follow
 * the cart's user reference. Failures, held writes and a clock advanced by hand control the
 * timing, and most steps wait for a stored state before provoking the next one.
 */
#include "components/navigazione/stato_query.h"
#include "cucina_fixture.h"
#include "cucina_operatori/chef_lista_clienti_v2_widget.h"
#include "cucina_operatori/chef_pop_up_widget.h"
#include "cucina_operatori/clienti_cucina.h"
#include "tessel_flow/router/serialization_util.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace orv::test {
namespace {

// Two customers numbered 5, of Acme and of Beta, both served by K1.
class ClientiTest : public CucinaTest {
protected:
    // The carts cover the cases of the list: ca is new, cb is in state 3 with takeaway, vuoto has
    // no products, servito is in state 2 and insolito has a state without a colour of its own.
    // Only the Acme customer has an allergy, so a mix-up between the two number 5 customers shows.
    void SetUp() override {
        CucinaTest::SetUp();
        scrivi(QStringLiteral("users/ua"), {{"numeroID", 5}, {"azienda", "Acme"}});
        scrivi(QStringLiteral("users/ub"), {{"numeroID", 5}, {"azienda", "Beta"}});
        scrivi(QStringLiteral("infoUtenti/ia"),
               {{"idUtente", 5}, {"azienda", "Acme"}, {"listaAllergie", QStringList{"Glutine"}}});
        scrivi(QStringLiteral("infoUtenti/ib"),
               {{"idUtente", 5}, {"azienda", "Beta"}, {"listaAllergie", QStringList{}}});
        carrello("ca", 5, "ua", 2, 0, {{"nomeUtente", "Anna Acme"}});
        carrello("cb", 5, "ub", 1, 3, {{"nomeUtente", "Bruno Beta"}, {"takeaway", 2.5}});
        carrello("vuoto", 6, "ua", 0, 0);
        carrello("servito", 8, "ua", 1, 2);
        carrello("insolito", 9, "ua", 1, 5);
        riga("r1", "Pasta", "ua");
        riga("r2", "Pasta", "ua");
        riga("r3", "Zuppa", "ub");
    }
    // Acme's kitchen staff, signed in.
    void accediChef() {
        // The account has to exist before the app starts and signs in with it. Its company is
        // Acme, which lets the tests tell the chef's company apart from the customer's.
        account(QStringLiteral("chef@acme.it"), {{"azienda", "Acme"},
                                                 {"livelloGestione", "Cucina"},
                                                 {"numeroID", 9},
                                                 {"privacy", true}});
        avvia();
        accedi(QStringLiteral("chef@acme.it"));
    }
    // The extra fields come in by value and the fixed ones are inserted over them, so a key
    // present in both takes the fixed value. Everything lands on the same day and kitchen.
    void carrello(const char *id, int numero, const char *utente, int prodotti, int stato,
                  QVariantMap altri = {}) {
        altri.insert("numIdUser", numero);
        altri.insert("userRifRef", QVariant::fromValue(db::DocumentReference(
                                       QStringLiteral("users/") + QString::fromLatin1(utente))));
        altri.insert("conteggioProdotti", prodotti);
        altri.insert("statoCarrello", stato);
        altri.insert("dataMenu", roma(7, 13));
        altri.insert("cucina", "K1");
        scrivi(QStringLiteral("app2Carrello/") + QString::fromLatin1(id), altri);
    }
    // Every line carries the number 5, whoever ordered it; userRifRef is the only field that tells
    // Anna's lines from Bruno's.
    void riga(const char *id, const char *nome, const char *utente) {
        scrivi(QStringLiteral("app2Ordini/") + QString::fromLatin1(id),
               {{"nome", nome},
                {"numIdUser", 5},
                {"userRifRef", QVariant::fromValue(db::DocumentReference(
                                   QStringLiteral("users/") + QString::fromLatin1(utente)))},
                {"dataMenu", roma(7, 13)},
                {"cucina", "K1"}});
    }
    // Waits in stages: page, tile, then the first label in the tiles of ca and cb. A tile exists
    // before its customer has been read, so checking its texts any earlier would find nothing.
    void apriClienti() {
        apri(QStringLiteral("ChefListaClientiV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefListaClientiV2Widget")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("cliente_ca")); }, 5000));
        // Each tile has read its customer.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return trova(QStringLiteral("cliente_ca"))->findChild<QLabel *>(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return trova(QStringLiteral("cliente_cb"))->findChild<QLabel *>(); }, 5000));
        settle();
    }
    // The tile must already be on the page, since the result of trova is used without a test for
    // null. Texts come in the order of the child labels, which the expected lists rely on.
    QStringList testiTile(const char *id) const {
        QStringList out;
        for (QLabel *l :
             trova(QStringLiteral("cliente_") + QString::fromLatin1(id))->findChildren<QLabel *>())
            out << l->text();
        return out;
    }
    // Reads the colour from the tile's "colore" property, so no pixels have to be sampled.
    QColor colore(const char *id) const {
        return trova(QStringLiteral("cliente_") + QString::fromLatin1(id))
            ->property("colore")
            .value<QColor>();
    }
    // Returns once the order lines have been read: righe() is an optional, and having a value,
    // even an empty list, differs from still loading. It checks with EXPECT because the fatal
    // ASSERT macros cannot be used in a function that returns a value. The result is null if the
    // page did not open.
    ClienteCucina *apriCliente(const char *id) {
        clicca(QStringLiteral("cliente_") + QString::fromLatin1(id));
        EXPECT_TRUE(attendiPagina(QStringLiteral("orv::ChefPopUpWidget")));
        auto *p = qobject_cast<ChefPopUpWidget *>(paginaCorrente());
        EXPECT_TRUE(QTest::qWaitFor(
            [p] { return p && p->cliente() && p->cliente()->righe().has_value(); }, 5000));
        settle();
        return p ? p->cliente() : nullptr;
    }
    // Hidden labels are skipped, so the result is what a person would see on the current page.
    QStringList righeMostrate() const {
        QStringList out;
        for (QLabel *l : paginaCorrente()->findChildren<QLabel *>(QStringLiteral("riga_ordine")))
            if (l->isVisible())
                out << l->text();
        return out;
    }
    // Reads the stored cart and not the screen, so it tells when a write has really arrived.
    int stato(const char *id) {
        return leggi(QStringLiteral("app2Carrello/") + QString::fromLatin1(id))
            .value("statoCarrello")
            .toInt();
    }
};

TEST_F(ClientiTest, TileColoriAllergieEPaginaDelCliente) {
    apriClienti();
    // A cart with a product count of 0 gets no tile.
    EXPECT_FALSE(trova(QStringLiteral("cliente_vuoto")));
    const auto tema = TesselFlowTheme::of(paginaCorrente());
    EXPECT_EQ(colore("ca"), tema->appleVerde());
    EXPECT_EQ(colore("cb"), tema->grigio());
    EXPECT_EQ(colore("servito"), tema->appleRosso());
    EXPECT_EQ(colore("insolito"), QColor(0xF3, 0xF0, 0xE8));
    // Two customers numbered 5: each tile its own allergies.
    EXPECT_EQ(testiTile("ca"), (QStringList{"5", "Allergie!"}));
    // Bruno has the same number as Anna but no allergies, so there is no warning; "Asporto" comes
    // from his cart's takeaway value.
    EXPECT_EQ(testiTile("cb"), (QStringList{"5", "Asporto"}));
    salvaPng(QStringLiteral("clienti_cucina"));

    // A tap: state 1 at once, the page with that cart's dishes.
    apriCliente("cb");
    EXPECT_EQ(righeMostrate(), QStringList{"Zuppa"});
    EXPECT_EQ(trova<QLabel>(QStringLiteral("nome_cliente"))->text(), QStringLiteral("Bruno Beta"));
    // Opening the page writes the state even though this cart started at 3, not at 0. The write is
    // asynchronous, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return stato("cb") == 1; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("bottone_completato")) != nullptr; }, 3000));
    // Passes both when there is no chip widget and when there is one without chips.
    EXPECT_FALSE(trova(QStringLiteral("allergie_chip")) &&
                 trova<TesselFlowChoiceChips>(QStringLiteral("allergie_chip"))->chipCount() > 0);
    m_app->router()->pop();
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefListaClientiV2Widget")));

    apriCliente("ca");
    EXPECT_EQ(righeMostrate(), (QStringList{"Pasta", "Pasta"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("allergie_chip")); }, 3000));
    // The allergy is displayed as a chip but not as a selected one: one chip, no chosen values.
    EXPECT_EQ(trova<TesselFlowChoiceChips>(QStringLiteral("allergie_chip"))->choiceChipValues(),
              QStringList{});
    EXPECT_EQ(trova<TesselFlowChoiceChips>(QStringLiteral("allergie_chip"))->chipCount(), 1);
    salvaPng(QStringLiteral("cliente_cucina"));
}

// The customer's page: from 1280 up a column 40 % of the window wide, the
// page's own capped width notwithstanding.
TEST_F(ClientiTest, LaColonnaDelClienteEIlQuarantaPerCentoDellaFinestra) {
    apriClienti();
    ClienteCucina *cliente = apriCliente("cb");
    ASSERT_TRUE(cliente);
    // 40 % of 1440 is 576; the tolerance of 2 pixels absorbs rounding in the layout.
    m_app->window()->resize(1440, 900);
    settle();
    auto *colonna = cliente->findChild<QWidget *>(QStringLiteral("colonna_cliente"));
    ASSERT_TRUE(colonna);
    EXPECT_NEAR(colonna->width(), 576, 2);
    salvaPng(QStringLiteral("cliente_cucina_1440"));
    // One pixel below the threshold of 1280 the column takes the full width of the customer view.
    m_app->window()->resize(1279, 900);
    settle();
    EXPECT_NEAR(colonna->width(), cliente->width(), 2);
}

// The customer's users document cannot be read (refused, as a kitchen that
// may not read another company's people): the tile and the customer's page
// say the allergies could not be read, never show them as none.
TEST_F(ClientiTest, AllergieNonLetteMostranoIlGuasto) {
    accediChef();
    // Reads start failing only after the sign-in, so that signing in itself is not affected.
    falliscanoLetture(QStringLiteral("permission-denied"));
    m_app->router()->pushNamed(QStringLiteral("ChefListaClientiV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefListaClientiV2Widget")));
    // Gives null both when the tile is missing and when it has no error label, so it can be polled
    // while the page is still loading.
    const auto nonLetto = [this](const char *id) -> QLabel * {
        QWidget *tile = trova(QStringLiteral("cliente_") + QString::fromLatin1(id));
        return tile ? tile->findChild<QLabel *>(QStringLiteral("errore_lettura_testo")) : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return nonLetto("ca") && nonLetto("cb"); }, 5000))
        << testiTile("ca").join(QLatin1Char('|')).toStdString();
    settle();
    // The number stays, so the kitchen knows whose allergies are unknown.
    EXPECT_EQ(testiTile("ca"), (QStringList{"5", "Lettura non riuscita."}));
    EXPECT_EQ(nonLetto("ca")->toolTip(), ErroreLettura::testoStandard());
    // Takeaway comes from the cart, which was read, so it stays visible beside the failed
    // allergies.
    EXPECT_TRUE(testiTile("cb").contains(QStringLiteral("Asporto")));
    salvaPng(QStringLiteral("clienti_cucina_allergie_non_lette"));

    apriCliente("ca");
    // Searches by type and visibility, because an error widget may exist on the page while hidden.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            for (ErroreLettura *e : paginaCorrente()->findChildren<ErroreLettura *>())
                if (e->isVisible())
                    return true;
            return false;
        },
        3000));
    // Not even an empty chip row may appear, as that would look like a customer without allergies.
    EXPECT_FALSE(trova(QStringLiteral("allergie_chip")));
    salvaPng(QStringLiteral("cliente_cucina_allergie_non_lette"));
}

TEST_F(ClientiTest, CompletatoEGuasto) {
    apriClienti();
    apriCliente("ca");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("bottone_completato")) != nullptr; }, 3000));
    // State 1 must be stored before commits are made to fail; otherwise the failure could hit the
    // write made on opening instead of the one made by "Completato".
    ASSERT_TRUE(QTest::qWaitFor([this] { return stato("ca") == 1; }, 3000));
    // A failed write: the message, the page stays.
    falliscanoCommit(QStringLiteral("unavailable"));
    clicca(QStringLiteral("bottone_completato"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio().startsWith(QStringLiteral("Errore: ")); }, 3000));
    // The clock moves 1.5 s, past the 1.2 s after which a successful write goes back, so a return
    // wrongly started by the failure would show here.
    m_clock.advance(std::chrono::milliseconds(1500));
    settle();
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::ChefPopUpWidget"));
    EXPECT_EQ(stato("ca"), 1);
    // Then it works: state 2, back 1.2 s later.
    falliscanoCommit(QString());
    clicca(QStringLiteral("bottone_completato"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return stato("ca") == 2; }, 3000));
    // The delay is pinned from both sides: at 1100 ms the customer's page is still there, and the
    // further 100 ms reach 1200 and bring the list back.
    m_clock.advance(std::chrono::milliseconds(1100));
    settle();
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::ChefPopUpWidget"));
    m_clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefListaClientiV2Widget")));
    // The list shows the new state by itself: the tile turns red without the page being reopened.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return colore("ca") == TesselFlowTheme::of(paginaCorrente())->appleRosso(); },
        3000));
}

// The customer's page left while "Completato" writes: the write goes on, and
// the page below is neither popped nor given a message.
TEST_F(ClientiTest, CompletatoConPaginaLasciata) {
    apriClienti();
    apriCliente("ca");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("bottone_completato")) != nullptr; }, 3000));
    // As above, the write made on opening has to finish first, or it would be the one held back
    // and counted below.
    ASSERT_TRUE(QTest::qWaitFor([this] { return stato("ca") == 1; }, 3000));
    trattieniScritture();
    clicca(QStringLiteral("bottone_completato"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return scrittureInAttesa() > 0; }, 3000));
    // QPointer becomes null when the page is destroyed. Waiting for that ensures the held write
    // completes when its page no longer exists, not merely when it is covered.
    QPointer<QWidget> lasciata(paginaCorrente());
    m_app->router()->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lasciata.isNull(); }, 5000));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefListaClientiV2Widget")));
    rilasciaScritture();
    ASSERT_TRUE(QTest::qWaitFor([this] { return stato("ca") == 2; }, 3000));
    // Goes beyond the 1.2 s delay, then lets real time pass for events still queued, so that a
    // late return or message would have its chance to appear.
    m_clock.advance(std::chrono::milliseconds(1500));
    QTest::qWait(50);
    settle();
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::ChefListaClientiV2Widget"));
    EXPECT_EQ(messaggio(), QString());
}

TEST_F(ClientiTest, SenzaOraOClienteNessunaLettura) {
    accediChef();
    // Only a name is passed: the page shows it with number 0, and offers neither the button nor a
    // waiting indicator, since there is nothing to load.
    m_app->router()->pushNamed(QStringLiteral("ChefPopUp"), {{"nomeUtente", "Senza Dati"}});
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefPopUpWidget")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("numero_cliente")); }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("numero_cliente"))->text(), QStringLiteral("0"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("nome_cliente"))->text(), QStringLiteral("Senza Dati"));
    settle();
    EXPECT_FALSE(trova(QStringLiteral("bottone_completato")));
    EXPECT_FALSE(trova(QStringLiteral("attesa_standard")));
    // Number 0 is nobody: a cart and lines numbered 0 are not picked up.
    scrivi(
        QStringLiteral("app2Carrello/zero"),
        {{"numIdUser", 0}, {"dataMenu", roma(7, 13)}, {"cucina", "K1"}, {"conteggioProdotti", 1}});
    // Route parameters are strings, so the date goes through serializeParam. This time number and
    // day are both given and match the cart just written, which leaves the number 0 as the only
    // reason to ignore it.
    m_app->router()->pushNamed(
        QStringLiteral("ChefPopUp"),
        {{"ordineClienteGiornataIdUser", "0"},
         {"ordineClienteGiornataDataMenu",
          serializeParam(roma(7, 13), ParamType::DateTime).value_or(QString())}});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // The page underneath has the same class, so the number and the presence of cliente()
            // are checked too before going on.
            auto *p = qobject_cast<ChefPopUpWidget *>(paginaCorrente());
            return p && p->ordineClienteGiornataIdUser() == 0 && p->cliente();
        },
        5000));
    settle();
    EXPECT_FALSE(trova(QStringLiteral("bottone_completato")));
}

// Opened from a notification with the number alone: the allergies are those of
// the customer of that number's cart, never another company's person who has
// the same number.
TEST_F(ClientiTest, DaNotificaLeAllergieDelClienteDelCarrello) {
    // Number 7 has allergies under both companies, Glutine at Acme and Lattosio at Beta. The cart
    // refers to uc, of Beta, while the chef belongs to Acme, so Lattosio can only come from
    // following the cart's customer.
    scrivi(QStringLiteral("users/uc"), {{"numeroID", 7}, {"azienda", "Beta"}});
    scrivi(QStringLiteral("infoUtenti/i7a"),
           {{"idUtente", 7}, {"azienda", "Acme"}, {"listaAllergie", QStringList{"Glutine"}}});
    scrivi(QStringLiteral("infoUtenti/i7b"),
           {{"idUtente", 7}, {"azienda", "Beta"}, {"listaAllergie", QStringList{"Lattosio"}}});
    carrello("c7", 7, "uc", 1, 0, {{"nomeUtente", "Carla Beta"}});
    accediChef();
    m_app->router()->pushNamed(
        QStringLiteral("ChefPopUp"),
        {{"ordineClienteGiornataIdUser", "7"},
         {"ordineClienteGiornataDataMenu",
          serializeParam(roma(7, 13), ParamType::DateTime).value_or(QString())}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("allergie_chip")); }, 5000));
    settle();
    auto *chips = trova<TesselFlowChoiceChips>(QStringLiteral("allergie_chip"));
    ASSERT_EQ(chips->chipCount(), 1);
    EXPECT_EQ(chips->chip(0)->text(), QStringLiteral("Lattosio"));
}

// Opened from a notification with number 5, which Anna of Acme and Bruno of
// Beta share: the lines are those of the found cart's customer, never the
// other's; with no cart of that number, none.
TEST_F(ClientiTest, DaNotificaLeRigheDelClienteDelCarrello) {
    accediChef();
    // Each call puts one more page on top of the last. The wait compares the number as well as the
    // class, because the previous customer page may still be the current one, and then requires
    // the lines to have been read.
    const auto apriDaNotifica = [this](const char *numero) {
        m_app->router()->pushNamed(
            QStringLiteral("ChefPopUp"),
            {{"ordineClienteGiornataIdUser", QString::fromLatin1(numero)},
             {"ordineClienteGiornataDataMenu",
              serializeParam(roma(7, 13), ParamType::DateTime).value_or(QString())}});
        EXPECT_TRUE(QTest::qWaitFor(
            [this, numero] {
                auto *p = qobject_cast<ChefPopUpWidget *>(paginaCorrente());
                return p &&
                       p->ordineClienteGiornataIdUser() == QString::fromLatin1(numero).toInt() &&
                       p->cliente() && p->cliente()->righe().has_value();
            },
            5000));
        settle();
    };
    apriDaNotifica("5");
    // The cart found first is Anna's ("ca"): her two lines, her allergy.
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("allergie_chip")); }, 5000));
    EXPECT_EQ(righeMostrate(), (QStringList{"Pasta", "Pasta"}));
    auto *chips = trova<TesselFlowChoiceChips>(QStringLiteral("allergie_chip"));
    ASSERT_EQ(chips->chipCount(), 1);
    EXPECT_EQ(chips->chip(0)->text(), QStringLiteral("Glutine"));
    salvaPng(QStringLiteral("cliente_da_notifica"));

    // Bruno's cart alone left with that number: his line, not Anna's.
    scrivi(QStringLiteral("app2Carrello/ca"), {{"numIdUser", 4}, {"cucina", "K1"}});
    apriDaNotifica("5");
    // The page below was opened with number 5 too, so the wait inside apriDaNotifica cannot tell
    // the two apart; waiting for Bruno's line can.
    ASSERT_TRUE(QTest::qWaitFor([this] { return righeMostrate() == QStringList{"Zuppa"}; }, 5000));

    // Nobody's cart: nothing to prepare.
    apriDaNotifica("12");
    EXPECT_TRUE(righeMostrate().isEmpty());
    EXPECT_FALSE(trova(QStringLiteral("bottone_completato")));
}

// The customers scroll with the whole page: under two other pages it holds
// none of its carts, and back on top it shows the day chosen, a cart's new
// state written meanwhile and the tile it was scrolled to.
TEST_F(ClientiTest, CopertaDaDuePagineTornaSulGiornoESulPunto) {
    // Ninety carts make the page long enough to scroll. Numbers are padded to two digits, giving
    // t00 to t89, and the day is the 8th, so none of them mixes with the fixture's carts of the
    // 7th.
    for (int i = 0; i < 90; ++i)
        scrivi(QStringLiteral("app2Carrello/t%1").arg(i, 2, 10, QLatin1Char('0')),
               {{"numIdUser", 100 + i},
                {"userRifRef", QVariant::fromValue(db::DocumentReference("users/ua"))},
                {"conteggioProdotti", 1},
                {"statoCarrello", 0},
                {"dataMenu", roma(8, 13)},
                {"cucina", "K1"}});
    apriClienti();
    clicca(QStringLiteral("day_2026-01-08"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("cliente_t89")); }, 5000));
    settle();
    // Looks up the scroll bar at each use: the page drops its carts while covered, so a stored
    // pointer might not outlive that.
    const auto barra = [this] {
        return paginaCorrente()->findChild<QScrollArea *>()->verticalScrollBar();
    };
    // Stops 40 short of the end, so that a position restored by simply jumping to the top or the
    // bottom would not match.
    barra()->setValue(barra()->maximum() - 40);
    settle();
    const int valore = barra()->value();
    auto *clienti = paginaCorrente()->findChild<ClientiGiornoCucina *>();
    // The anchor names the tile at the scroll position; the assertion makes sure it is one of the
    // t carts, as the steps below derive the document from its name.
    const std::optional<AncoraCucina> cima = clienti->ancora();
    ASSERT_TRUE(cima && cima->riga.startsWith(QStringLiteral("cliente_t"))) << valore;

    ASSERT_TRUE(copriETorna(QStringLiteral("orv::ChefListaClientiV2Widget"), [&] {
        // "cliente_" has 8 characters, so mid(8) turns "cliente_t57" into the cart id "t57". The
        // change is merged, because the cart must keep its day, kitchen and customer to stay in
        // the list.
        unisci(QStringLiteral("app2Carrello/") + cima->riga.mid(8), {{"statoCarrello", 2}});
    }));
    // The tile is searched again by name, since the widget seen before the page was covered may be
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trova(cima->riga); }, 5000));
    const QColor rosso = TesselFlowTheme::of(paginaCorrente())->appleRosso();
    EXPECT_EQ(trova(cima->riga)->property("colore").value<QColor>(), rosso);
    EXPECT_EQ(trova<TesselFlowCalendar>(QStringLiteral("calendario"))
                  ->selectedDay()
                  .date()
                  .toString(Qt::ISODate),
              QStringLiteral("2026-01-08"));
    // The scroll position returns some time after the tiles do, so it is awaited, and it must be
    // the exact earlier value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return barra()->value() == valore; }, 3000))
        << barra()->value() << " " << valore;
    salvaPng(QStringLiteral("clienti_cucina_dopo_indietro"));
}

TEST(ClientiCucina, ColoriDegliStati) {
    // Without a widget the theme comes as an owned object; it is kept in proprio because the
    // reference tema depends on it for the whole test.
    const std::unique_ptr<TesselFlowTheme> proprio = TesselFlowTheme::of(nullptr);
    const TesselFlowTheme &tema = *proprio;
    struct Caso {
        std::optional<qint64> stato;
        QColor colore;
    };
    // A cart without a state is coloured like state 0. Values outside 0 to 3, negative ones
    // included, share one neutral colour, the same one the insolito tile has.
    const Caso casi[] = {{std::nullopt, tema.appleVerde()},
                         {0, tema.appleVerde()},
                         {1, tema.appleGiallo()},
                         {2, tema.appleRosso()},
                         {3, tema.grigio()},
                         {5, QColor(0xF3, 0xF0, 0xE8)},
                         {-1, QColor(0xF3, 0xF0, 0xE8)}};
    for (const Caso &c : casi)
        EXPECT_EQ(coloreStatoCarrello(c.stato, tema), c.colore) << c.stato.value_or(-99);
}

} // namespace
} // namespace orv::test
