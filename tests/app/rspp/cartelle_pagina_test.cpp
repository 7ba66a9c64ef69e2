/*
 * Drives the folder menu of the archive page through real widgets and checks both the message
 * shown and the document left in gruppiAziendeRspp. A test writes its folders with cartella, opens
 * the page with apri, then reaches a dialog through apriVoce and confirms it with the red button.
 * Writes finish asynchronously, so the tests wait with attendi for a visible or stored effect
 * before they compare. The last test holds the writes back to close each dialog halfway.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "auth/base_auth_user_provider.h"
#include "rspp/azioni_cartelle.h"
#include "rspp/pill_carica_con_sibe.h"

#include "platform/ui/overlay.h"

#include <QLabel>
#include <QTest>

#include <functional>

namespace orv::test {
namespace {

// Rita follows Acme and Beta; her folders are written by each test.
class CartellePaginaTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        installaAzioniCartelle();
        installaAzioniSibe();
        // cartella stores this id as the owner, so it can be called only once SetUp has run.
        m_uid = rspp();
    }
    // Writing an id again puts the folder back to a known state, which the test with held writes
    // uses between its rounds.
    void cartella(const QString &id, const QString &nome, const QStringList &aziende) {
        scrivi(QStringLiteral("gruppiAziendeRspp/") + id,
               {{"nome", nome}, {"rsppId", m_uid}, {"aziende", aziende}});
    }
    // Opens the folder menu and one of its entries.
    void apriVoce(const QString &voce) {
        // The entries exist only while the menu is open. A failed assertion here returns from the
        // helper alone, and the test continues.
        tocca(QStringLiteral("crea_gruppo"));
        ASSERT_TRUE(trova(QStringLiteral("menu_cartelle")));
        tocca(voce);
    }
    // The chip of the folder shown with `nome`, or nullptr.
    RsppChipWidget *chipCartella(const QString &nome) const {
        // The name prefix keeps out other chips that carry the same label, and the visibility
        // check skips hidden ones. What follows the prefix is the folder's document id.
        for (auto *c : m_app->window()->findChildren<RsppChipWidget *>())
            if (c->isVisible() && c->objectName().startsWith(QStringLiteral("cartella_")) &&
                c->etichetta() == nome)
                return c;
        return nullptr;
    }
    // A tap on the dimmed window beside the popup on top.
    void toccaFuori() {
        QWidget *finestra = m_app->window();
        // Eight pixels in from the bottom left corner: in a window 800 high this is (8, 792).
        // childAt finds whichever widget lies on top there, and mapFrom turns the point into that
        // widget's coordinates.
        const QPoint punto(8, finestra->height() - 8);
        QWidget *sotto = finestra->childAt(punto);
        ASSERT_TRUE(sotto);
        QTest::mouseClick(sotto, Qt::LeftButton, {}, sotto->mapFrom(finestra, punto));
        settle();
    }
    // The empty text of the list in the popup `popup`.
    QString vuotoIn(const QString &popup) const {
        // The label is looked up inside the popup because other lists may use the same object
        // name. A missing popup or label gives an empty string.
        QWidget *p = trova(popup);
        auto *l = p ? p->findChild<QLabel *>(QStringLiteral("testo_vuoto")) : nullptr;
        return l ? l->text() : QString();
    }
    QString m_uid;
};

// The reserved and the duplicate name are refused with the dialog left open; a valid name without
// companies then goes through the same dialog.
TEST_F(CartellePaginaTest, CreateRefusesReservedAndDuplicateNamesAndAllowsAnEmptyFolder) {
    cartella(QStringLiteral("nord"), QStringLiteral("Nord"), {QStringLiteral("Acme")});
    ASSERT_TRUE(apri());
    EXPECT_EQ(trova(QStringLiteral("crea_gruppo"))->toolTip(),
              QStringLiteral("Crea gruppo aziende"));
    tocca(QStringLiteral("crea_gruppo"));
    salvaPng(QStringLiteral("cartelle_menu"));
    tocca(QStringLiteral("menu_crea_cartella"));
    ASSERT_TRUE(trova(QStringLiteral("popup_crea_cartella")));
    salvaPng(QStringLiteral("cartelle_crea"));

    struct Caso {
        const char *nome;
        QString digitato;
        QString messaggio;
    };
    const Caso casi[] = {
        {"riservato", QStringLiteral(" tutte* "), QStringLiteral("\"tutte*\" è un nome riservato")},
        {"doppione", QStringLiteral(" NORD "), QStringLiteral("Esiste già una cartella \"NORD\"")},
    };
    // Each refusal must leave the dialog in place, since the next case types into the same field.
    for (const Caso &c : casi) {
        digita(QStringLiteral("nome_cartella"), c.digitato);
        tocca(QStringLiteral("bottone_rosso_popup"));
        EXPECT_EQ(messaggio(), c.messaggio) << c.nome;
        EXPECT_TRUE(trova(QStringLiteral("popup_crea_cartella"))) << c.nome;
    }

    // No company is ticked, and the spaces around the name must not reach the document.
    digita(QStringLiteral("nome_cartella"), QStringLiteral("  Sud "));
    tocca(QStringLiteral("bottone_rosso_popup"));
    ASSERT_TRUE(attendi([&] { return chipCartella(QStringLiteral("Sud")) != nullptr; }));
    EXPECT_EQ(messaggio(), QStringLiteral("Cartella \"Sud\" creata"));
    EXPECT_FALSE(trova(QStringLiteral("popup_crea_cartella")));
    EXPECT_FALSE(trova(QStringLiteral("menu_cartelle")));
    // "cartella_" is nine characters long, so mid(9) leaves the document id.
    const QString id = chipCartella(QStringLiteral("Sud"))->objectName().mid(9);
    const QVariantMap scritta = leggi(QStringLiteral("gruppiAziendeRspp/") + id);
    EXPECT_EQ(scritta.value("nome").toString(), QStringLiteral("Sud"));
    EXPECT_EQ(scritta.value("rsppId").toString(), m_uid);
    // A missing field would also read as an empty list, so its presence is checked separately.
    ASSERT_TRUE(scritta.contains("aziende"));
    EXPECT_TRUE(scritta.value("aziende").toList().isEmpty());
}

TEST_F(CartellePaginaTest, CreateKeepsTheTickOrder) {
    ASSERT_TRUE(apri());
    apriVoce(QStringLiteral("menu_crea_cartella"));
    // "Tutte" without the asterisk is not reserved, so it can be stored.
    digita(QStringLiteral("nome_cartella"), QStringLiteral("Tutte"));
    // Row 0 is Acme and row 1 is Beta. Ticking Beta first must store {Beta, Acme}, the order of
    // the ticks and not that of the rows.
    tocca(QStringLiteral("riga_selezione_1"));
    tocca(QStringLiteral("riga_selezione_0"));
    // Enter in the name field creates, as "CREA" does.
    QTest::keyClick(trova(QStringLiteral("nome_cartella")), Qt::Key_Return);
    ASSERT_TRUE(attendi([&] { return chipCartella(QStringLiteral("Tutte")) != nullptr; }));
    const QString id = chipCartella(QStringLiteral("Tutte"))->objectName().mid(9);
    EXPECT_EQ(leggi(QStringLiteral("gruppiAziendeRspp/") + id).value("aziende").toStringList(),
              (QStringList{"Beta", "Acme"}));
}

// Covers both ends: a folder holding every company has nothing to add, and an empty one has
// nothing to remove. Each then gets the change that is possible. Row 0 of the folder choice is
// Piena and row 1 is Vuota.
TEST_F(CartellePaginaTest, AddToAFullFolderAndRemoveFromAnEmptyOne) {
    cartella(QStringLiteral("a_piena"), QStringLiteral("Piena"),
             {QStringLiteral("Beta"), QStringLiteral("Acme")});
    cartella(QStringLiteral("b_vuota"), QStringLiteral("Vuota"), {});
    ASSERT_TRUE(apri());

    apriVoce(QStringLiteral("menu_aggiungi_aziende"));
    ASSERT_TRUE(trova(QStringLiteral("popup_aggiungi_aziende")));
    tocca(QStringLiteral("riga_scelta_0"));
    EXPECT_EQ(vuotoIn(QStringLiteral("popup_aggiungi_aziende")),
              QStringLiteral("Tutte le tue aziende sono già nel folder"));
    // With no row to tick, confirming only shows a message and the dialog stays open.
    tocca(QStringLiteral("bottone_rosso_popup"));
    EXPECT_EQ(messaggio(), QStringLiteral("Seleziona almeno un'azienda"));
    // A tap outside the dialog closes the menu too.
    toccaFuori();
    EXPECT_FALSE(trova(QStringLiteral("popup_aggiungi_aziende")));
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("menu_cartelle")); }));

    apriVoce(QStringLiteral("menu_togli_aziende"));
    tocca(QStringLiteral("riga_scelta_1"));
    EXPECT_EQ(vuotoIn(QStringLiteral("popup_togli_aziende")), QStringLiteral("Il folder è vuoto"));
    toccaFuori();

    // Removing goes through the atomic removal and keeps the rest in order.
    apriVoce(QStringLiteral("menu_togli_aziende"));
    // Piena stores {Beta, Acme} and the rows follow that order, so row 0 takes out Beta and leaves
    // Acme.
    tocca(QStringLiteral("riga_scelta_0"));
    tocca(QStringLiteral("riga_selezione_0"));
    tocca(QStringLiteral("bottone_rosso_popup"));
    // A successful write closes the menu along with the dialog, so its disappearance marks the end
    // of the operation.
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("menu_cartelle")); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Aziende tolte da \"Piena\""));
    EXPECT_EQ(leggi(QStringLiteral("gruppiAziendeRspp/a_piena")).value("aziende").toStringList(),
              QStringList{"Acme"});

    apriVoce(QStringLiteral("menu_aggiungi_aziende"));
    tocca(QStringLiteral("riga_scelta_1"));
    // Vuota has no companies yet, so both are offered and row 1 is Beta.
    tocca(QStringLiteral("riga_selezione_1"));
    tocca(QStringLiteral("bottone_rosso_popup"));
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("menu_cartelle")); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Aziende aggiunte a \"Vuota\""));
    EXPECT_EQ(leggi(QStringLiteral("gruppiAziendeRspp/b_vuota")).value("aziende").toStringList(),
              QStringList{"Beta"});
}

// Folders are deleted one by one and not as a single unit: a_uno is gone for good although the
// deletion of b_due is refused.
TEST_F(CartellePaginaTest, DeleteStopsAtTheFirstRefusalAndKeepsEarlierDeletions) {
    cartella(QStringLiteral("a_uno"), QStringLiteral("Uno"), {QStringLiteral("Acme")});
    cartella(QStringLiteral("b_due"), QStringLiteral("Due"), {QStringLiteral("Beta")});
    ASSERT_TRUE(apri());
    apriVoce(QStringLiteral("menu_elimina_cartella"));
    tocca(QStringLiteral("bottone_rosso_popup"));
    EXPECT_EQ(messaggio(), QStringLiteral("Seleziona almeno una cartella"));
    tocca(QStringLiteral("riga_selezione_1"));
    tocca(QStringLiteral("riga_selezione_0"));
    salvaPng(QStringLiteral("cartelle_elimina"));
    // Armed after the setup writes, so that these do not count: one commit passes and the next is
    // refused.
    falliscanoCommit(QStringLiteral("permission-denied"), 1);
    tocca(QStringLiteral("bottone_rosso_popup"));
    // The earlier "Seleziona almeno una cartella" may still be showing, so the wait looks for the
    // start of the new text and the full text is compared afterwards.
    EXPECT_TRUE(attendi([&] { return messaggio().startsWith("Eliminazione"); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Eliminazione rifiutata: commit rifiutato"));
    EXPECT_TRUE(trova(QStringLiteral("popup_elimina_cartella")));
    // The dialog stays open and its button is free again, so the user can retry.
    EXPECT_FALSE(trova<BottoneRossoPopup>(QStringLiteral("bottone_rosso_popup"))->occupato());
    // A document that does not exist reads as an empty map, which is how a deletion is recognised
    // here.
    EXPECT_TRUE(leggi(QStringLiteral("gruppiAziendeRspp/a_uno")).isEmpty());
    EXPECT_FALSE(leggi(QStringLiteral("gruppiAziendeRspp/b_due")).isEmpty());
}

// Each folder dialog closed while its write is held: the write goes on once
// let through, and the dialog's outcome is not shown after its close.
TEST_F(CartellePaginaTest, DialoghiChiusiMentreScrivono) {
    cartella(QStringLiteral("a_piena"), QStringLiteral("Piena"),
             {QStringLiteral("Beta"), QStringLiteral("Acme")});
    cartella(QStringLiteral("b_vuota"), QStringLiteral("Vuota"), {});
    ASSERT_TRUE(apri());
    struct Caso {
        const char *nome;
        QString popup;
        // Sets the folders up, opens the dialog and fills it in.
        std::function<void()> prepara;
        // Tells whether the held write has reached its goal; it is polled after the release.
        std::function<bool()> scritto;
        // The success message, which must not appear. In the "crea" case it keeps its %1 until the
        // check, because the number changes with each round.
        QString esitoNonMostrato;
    };
    const auto aziendeDi = [this](const QString &id) {
        return leggi(QStringLiteral("gruppiAziendeRspp/") + id).value("aziende").toStringList();
    };
    // Raised by each "crea" round and shared by reference, so the name is new every time (Nuova 1,
    // then Nuova 2) and is not refused as a duplicate.
    int creata = 0;
    // Each case runs twice, so prepara has to undo what the previous round stored. "elimina" comes
    // after the two cases that use both folders, and it recreates the one it deletes.
    const Caso casi[] = {
        {"togli", QStringLiteral("popup_togli_aziende"),
         [&] {
             // The previous round removed Beta; writing it back makes row 0 Beta again.
             cartella(QStringLiteral("a_piena"), QStringLiteral("Piena"),
                      {QStringLiteral("Beta"), QStringLiteral("Acme")});
             settle();
             apriVoce(QStringLiteral("menu_togli_aziende"));
             tocca(QStringLiteral("riga_scelta_0"));
             tocca(QStringLiteral("riga_selezione_0"));
         },
         [&] { return aziendeDi(QStringLiteral("a_piena")) == QStringList{"Acme"}; },
         QStringLiteral("Aziende tolte da \"Piena\"")},
        {"aggiungi", QStringLiteral("popup_aggiungi_aziende"),
         [&] {
             // Emptied again so that Beta is still on offer as row 1.
             cartella(QStringLiteral("b_vuota"), QStringLiteral("Vuota"), {});
             settle();
             apriVoce(QStringLiteral("menu_aggiungi_aziende"));
             tocca(QStringLiteral("riga_scelta_1"));
             tocca(QStringLiteral("riga_selezione_1"));
         },
         [&] { return aziendeDi(QStringLiteral("b_vuota")) == QStringList{"Beta"}; },
         QStringLiteral("Aziende aggiunte a \"Vuota\"")},
        {"elimina", QStringLiteral("popup_elimina_cartella"),
         [&] {
             cartella(QStringLiteral("a_piena"), QStringLiteral("Piena"), {});
             // The second round starts with this folder deleted. Until its chip is back, row 0
             // could be Vuota and the wrong folder would be ticked.
             ASSERT_TRUE(attendi([&] { return chipCartella(QStringLiteral("Piena")); }));
             apriVoce(QStringLiteral("menu_elimina_cartella"));
             tocca(QStringLiteral("riga_selezione_0"));
         },
         [&] { return leggi(QStringLiteral("gruppiAziendeRspp/a_piena")).isEmpty(); },
         QStringLiteral("Cartelle eliminate")},
        // Last: its new folders are listed in no fixed place.
        {"crea", QStringLiteral("popup_crea_cartella"),
         [&] {
             apriVoce(QStringLiteral("menu_crea_cartella"));
             digita(QStringLiteral("nome_cartella"), QStringLiteral("Nuova %1").arg(++creata));
         },
         [&] { return chipCartella(QStringLiteral("Nuova %1").arg(creata)) != nullptr; },
         QStringLiteral("Cartella \"Nuova %1\" creata")},
    };
    for (const Caso &c : casi) {
        for (const bool esc : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (esc ? ", Esc" : ", clic fuori"));
            c.prepara();
            ASSERT_TRUE(trova(c.popup));
            // Holding starts only after prepara, whose own folder writes have to go through.
            trattieniScritture();
            tocca(QStringLiteral("bottone_rosso_popup"));
            // Without this wait the dialog could close before its write has started, and the round
            // would prove nothing.
            ASSERT_TRUE(attendi([&] { return scrittureInAttesa() > 0; }));
            if (esc) {
                // The menu may be open under the dialog, so Esc goes to the last overlay in the
                // list; the dialog must then disappear.
                const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
                ASSERT_FALSE(aperti.isEmpty());
                QTest::keyClick(aperti.last(), Qt::Key_Escape);
                settle();
            } else {
                toccaFuori();
            }
            ASSERT_TRUE(attendi([&] { return !trova(c.popup); }));

            // Released only once the dialog is gone, so the write completes with nobody left to
            // show its outcome.
            rilasciaScritture();
            ASSERT_TRUE(attendi([&] { return scrittureInAttesa() == 0; }));
            EXPECT_TRUE(attendi(c.scritto));
            // The absence of a message cannot be waited for, so a late one gets 50 ms to show up
            // before the check.
            QTest::qWait(50);
            settle();
            QString esito = c.esitoNonMostrato;
            // Fills in the current number: in the first "crea" round the text becomes Cartella
            // "Nuova 1" creata.
            if (esito.contains(QLatin1String("%1")))
                esito = esito.arg(creata);
            EXPECT_NE(messaggio(), esito);
            // Whatever is still open over the page goes before the next case.
            for (ui::ModalOverlay *o : ui::ModalOverlay::openOverlays(m_app))
                QTest::keyClick(o, Qt::Key_Escape);
            EXPECT_TRUE(attendi([&] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
        }
    }
}

} // namespace
} // namespace orv::test
