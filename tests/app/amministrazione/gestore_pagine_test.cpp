/*
 * Runs the page that creates a company and the page that edits a company's group, with its
 * employee switches, through their real widgets. In the usual course a test writes its starting
 * documents, signs in with entraGestore, opens a route, clicks or types, then waits until the page
 * shows the result and checks the recorded calls. entraGestore installs the fake server functions,
 * so a test that wants other answers registers them after it. Delayed answers follow the fixture's
 * m_clock, not real time, and arrive once the test advances it.
 */
#include "amministrazione/crea_azienda_page.h"
#include "amministrazione/gestione_liste/pannello_sibe/pannello_sibe.h"
#include "amministrazione/gestione_liste_page.h"
#include "components/navigazione/stato_query.h"
#include "platform/ui/messages.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/amministrazione/gestore_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

using namespace orv;
using namespace orv::test;

namespace {

const QString kCrea = QStringLiteral("orv::CreaAziendaPage");
const QString kGruppo = QStringLiteral("orv::GestioneListePage");

// The readers return false or an empty value when a widget is missing, so they can be polled while
// the page rebuilds itself. The two helpers that act contain ASSERT_TRUE and therefore must return
// void.
class GestorePagineTest : public GestoreTest {
public:
    bool abilitato(const QString &nome) {
        QWidget *w = trova(nome);
        return w && w->isEnabled();
    }
    QString aziendaScelta() {
        auto *d = trova<DropDownBox>(QStringLiteral("aziendaDropDown"));
        return d ? d->shownText() : QString();
    }
    // The chips of the group, in order.
    QStringList chip() {
        QStringList out;
        QWidget *card = trova(QStringLiteral("card_gruppo"));
        if (!card)
            return out;
        // The order is that of the child widgets, not of their places on screen, and hidden chips
        // are left out.
        for (QWidget *w : card->findChildren<QWidget *>()) {
            // The prefix has five characters, so mid(5) turns "chip_Acme" into "Acme".
            if (w->objectName().startsWith(QStringLiteral("chip_")) && w->isVisible())
                out << w->objectName().mid(5);
        }
        return out;
    }
    // An option's widget name carries its index, not its company, so the label is looked up in the
    // box and the index found is then clicked. The wait keeps the last press from falling on a
    // button that is still disabled.
    void aggiungi(const QString &azienda) {
        clicca(QStringLiteral("aggiungi_azienda"));
        auto *d = trova<DropDownBox>(QStringLiteral("aggiungi_azienda"));
        ASSERT_TRUE(d);
        for (int i = 0; i < d->optionCount(); ++i) {
            if (d->optionLabel(i) == azienda) {
                clicca(QStringLiteral("dropdown_option_%1").arg(i));
                break;
            }
        }
        ASSERT_TRUE(attendi([this] { return abilitato(QStringLiteral("aggiungi")); }));
        clicca(QStringLiteral("aggiungi"));
        settle();
    }
    // Works like aggiungi, but on the box that picks the page's company, and ends once that box
    // shows the new name. Callers wait for the chips themselves.
    void scegliAzienda(const QString &azienda) {
        clicca(QStringLiteral("aziendaDropDown"));
        auto *d = trova<DropDownBox>(QStringLiteral("aziendaDropDown"));
        ASSERT_TRUE(d);
        for (int i = 0; i < d->optionCount(); ++i) {
            if (d->optionLabel(i) == azienda) {
                clicca(QStringLiteral("dropdown_option_%1").arg(i));
                break;
            }
        }
        ASSERT_TRUE(attendi([&] { return aziendaScelta() == azienda; }));
        settle();
    }
};

// Enter, wherever the focus is in the form, presses "CREA AZIENDA" itself:
// busy while the call runs, so a second Enter sends nothing more.
TEST_F(GestorePagineTest, InvioPremeCreaAzienda) {
    registro({QStringLiteral("Acme")});
    entraGestore();
    apri(QStringLiteral("CreaAzienda"));
    ASSERT_TRUE(attendiPagina(kCrea));
    // The fake function reads this delay at each call, so setting it after entraGestore still
    // works. It holds the answer back so that the busy state can be seen and the second Enter
    // sent.
    m_ritardoListe = std::chrono::milliseconds(500);
    clicca(QStringLiteral("nome_azienda"));
    // Keys go to whatever holds the focus, not to a field found by name, because the form as a
    // whole must react to Enter.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gamma"));
    // Qt reports the keypad's Enter as a key of its own, distinct from the Key_Return used below,
    // so a form that listened for Return alone would send nothing here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    auto *crea = trova<FFButtonWidget>(QStringLiteral("crea_azienda"));
    ASSERT_TRUE(crea);
    EXPECT_TRUE(crea->isBusy());
    // The first call is still waiting on the clock, so this press meets a busy button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    m_clock.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_creata")) != nullptr; }));
    const QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte.first().args.value("azienda").toString(), QStringLiteral("Gamma"));
}

// A refusal's message leaves the bottom bar free, on a wide and a narrow window.
TEST_F(GestorePagineTest, LErroreDiCreazioneLasciaLiberaLaBarra) {
    entraGestore();
    apri(QStringLiteral("CreaAzienda"));
    ASSERT_TRUE(attendiPagina(kCrea));
    // The handler holds this string by reference, so each case changes the answer by assigning to
    // it, without registering the function again.
    QString motivo;
    rispondi(QStringLiteral("gestisciListe"), [&motivo](const QJsonObject &) {
        return fallimento(QStringLiteral("permission-denied"), motivo);
    });
    const QString lungo = QStringLiteral(
        "il documento di configurazione non può essere creato adesso perché il servizio ha "
        "rifiutato la richiesta dopo il controllo dei permessi sul gruppo di aziende indicato");
    // Both widths are tried with both lengths, since a long reason on a narrow window needs the
    // most room.
    const struct {
        int larghezza;
        QString motivo;
    } casi[] = {{1280, QStringLiteral("vietato")},
                {420, QStringLiteral("vietato")},
                {1280, lungo},
                {420, lungo}};
    int n = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.larghezza);
        SCOPED_TRACE(c.motivo.toStdString());
        m_app->resize(c.larghezza, 800);
        settle();
        // The first two cases expect the same text. Without this line the second could find the
        // first one's message still up and measure that instead.
        ui::hideCurrentMessage(m_app);
        motivo = c.motivo;
        digita(QStringLiteral("nome_azienda"), QStringLiteral("Gamma"));
        clicca(QStringLiteral("crea_azienda"));
        ASSERT_TRUE(attendi([&] { return messaggio() == QStringLiteral("Errore: ") + c.motivo; }));
        settle();
        salvaPng(QStringLiteral("gestore_crea_azienda_errore_%1").arg(++n));
        QWidget *barra = ui::currentMessageWidget(m_app);
        ASSERT_TRUE(barra);
        // Message and buttons may have different parents, so both rectangles are mapped to the
        // window's coordinates before they are compared.
        const QRect occupato(barra->mapTo(m_app, QPoint()), barra->size());
        for (const char *nome : {"bottone_sinistra", "bottone_menu", "bottone_home"}) {
            QWidget *b = trova(QString::fromLatin1(nome));
            ASSERT_TRUE(b) << nome;
            EXPECT_FALSE(QRect(b->mapTo(m_app, QPoint()), b->size()).intersects(occupato)) << nome;
        }
    }
}

// One pass from the empty field to the group page. The calls are counted on the way: blanks and
// the reserved name send none, the refusal is call 1 and the creation of "Gamma srl" is call 2.
TEST_F(GestorePagineTest, CreazioneDalNomeAllaPaginaDelGruppo) {
    registro({QStringLiteral("Acme")});
    entraGestore();
    apri(QStringLiteral("CreaAzienda"));
    ASSERT_TRUE(attendiPagina(kCrea));
    EXPECT_FALSE(abilitato(QStringLiteral("crea_azienda")));

    // Blanks: the button stays off and Enter sends nothing.
    digita(QStringLiteral("nome_azienda"), QStringLiteral("   "));
    EXPECT_FALSE(abilitato(QStringLiteral("crea_azienda")));
    // The key goes straight to the field, because a disabled button does not by itself stop Enter
    // from sending.
    QTest::keyClick(trova(QStringLiteral("nome_azienda")), Qt::Key_Return);
    // A reserved name is refused under the field, before any call.
    digita(QStringLiteral("nome_azienda"), QStringLiteral("tutte"));
    EXPECT_TRUE(trova(QStringLiteral("errore_nome")));
    EXPECT_FALSE(abilitato(QStringLiteral("crea_azienda")));
    QTest::keyClick(trova(QStringLiteral("nome_azienda")), Qt::Key_Return);
    settle();
    EXPECT_TRUE(chiamate(QStringLiteral("gestisciListe")).isEmpty());

    // A refusal keeps the name typed and shows no card.
    rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("permission-denied"), QStringLiteral("vietato"));
    });
    // The outer blanks are typed on purpose: the field must keep them after a refusal, while the
    // call carries the name trimmed.
    digita(QStringLiteral("nome_azienda"), QStringLiteral(" Gamma srl "));
    EXPECT_FALSE(trova(QStringLiteral("errore_nome")));
    clicca(QStringLiteral("crea_azienda"));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: vietato"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("nome_azienda"))->text(),
              QStringLiteral(" Gamma srl "));
    EXPECT_FALSE(trova(QStringLiteral("card_creata")));

    // Puts the accepting functions back in place of the refusal.
    serverFinto();
    clicca(QStringLiteral("crea_azienda"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_creata")) != nullptr; }));
    const QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(fatte.size(), 2);
    EXPECT_EQ(fatte.last().args.value("operazione").toString(), QStringLiteral("creaDocAzienda"));
    EXPECT_EQ(fatte.last().args.value("azienda").toString(), QStringLiteral("Gamma srl"));
    EXPECT_EQ(fatte.last().timeout, std::chrono::seconds(60));
    EXPECT_EQ(messaggio(), QStringLiteral("Azienda \"Gamma srl\" creata coi valori standard"));
    EXPECT_TRUE(trova<QLineEdit>(QStringLiteral("nome_azienda"))->text().isEmpty());

    // A second one by Enter: one card, naming it.
    digita(QStringLiteral("nome_azienda"), QStringLiteral("Delta"));
    QTest::keyClick(trova(QStringLiteral("nome_azienda")), Qt::Key_Return);
    // The card of the first company is already on the page, so waiting for a card to exist would
    // end at once; the wait is on the new name.
    ASSERT_TRUE(attendi([this] {
        return mostraTesto(QStringLiteral("card_creata"), QStringLiteral("Azienda «Delta» creata"));
    }));
    EXPECT_EQ(paginaCorrente()->findChildren<QWidget *>(QStringLiteral("card_creata")).size(), 1);
    salvaPng(QStringLiteral("gestore_crea_azienda"));

    // The group page opens on Delta, which the register does not list.
    clicca(QStringLiteral("vai_gestione_gruppo"));
    ASSERT_TRUE(attendiPagina(kGruppo));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_gruppo")) != nullptr; }));
    EXPECT_EQ(aziendaScelta(), QStringLiteral("Delta"));
    // The fake function stores a new company as the only member of its own group, hence a single
    // chip.
    EXPECT_EQ(chip(), QStringList{QStringLiteral("Delta")});
}

// With no parameter the page picks the operator's own company, Acme, if the register lists it,
// even after Beta; otherwise it takes the first by name, so {Gamma, Beta} opens on Beta. A company
// given as parameter is kept even when the register lacks it.
TEST_F(GestorePagineTest, ApreSenzaAziendaOConUnaSconosciuta) {
    struct Caso {
        const char *nome;
        QStringList registro;
        std::optional<QString> parametro;
        QString attesa;
    };
    const Caso casi[] = {
        {"the only one", {"Beta"}, std::nullopt, "Beta"},
        {"the own one", {"Beta", "Acme"}, std::nullopt, "Acme"},
        {"the first", {"Gamma", "Beta"}, std::nullopt, "Beta"},
        {"unknown company", {"Beta"}, QStringLiteral("Zeta"), "Zeta"},
    };
    entraGestore();
    for (const Caso &c : casi) {
        // A register of its own for each case.
        for (int i = 0; i < 4; ++i)
            esegui(
                m_db->remove(db::DocumentReference(QStringLiteral("aziendePubbliche/a%1").arg(i))));
        // registro numbers its documents from a0 at every call, so a shorter list does not
        // overwrite all of a longer one: the last case writes a0 alone, and a1 would still be
        // there from {Gamma, Beta} but for the removal above.
        registro(c.registro);
        QMap<QString, QString> p;
        if (c.parametro)
            p.insert(QStringLiteral("azienda"), *c.parametro);
        apri(QStringLiteral("GestioneListe"), p);
        ASSERT_TRUE(attendiPagina(kGruppo)) << c.nome;
        // No case writes a settings document, so the page ends on the card for a missing one
        // whichever company it picks.
        ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_mancante")) != nullptr; }))
            << c.nome;
        EXPECT_EQ(aziendaScelta(), c.attesa) << c.nome;
        auto *d = trova<DropDownBox>(QStringLiteral("aziendaDropDown"));
        QStringList opzioni;
        for (int i = 0; i < d->optionCount(); ++i)
            opzioni << d->optionLabel(i);
        // The unknown company has to be among the options too, or the box would show a name it
        // does not offer.
        EXPECT_TRUE(opzioni.contains(c.attesa)) << c.nome;
        // Leaves the page so that the next case opens a new one and chooses its company afresh.
        m_app->router()->pop();
        settle();
    }
}

// Follows one group through its edits: they live on the page until saved, survive a write from
// elsewhere and are lost on a change of company. Saving sends the whole list, not the difference.
TEST_F(GestorePagineTest, ModificheDelGruppoESalvataggio) {
    registro({QStringLiteral("Acme"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    // The stored group lacks Acme itself.
    liste(QStringLiteral("Acme"), {{"aziendeGrup", QStringList{"Beta", "Gamma"}}});
    // This document has no aziendeGrup; the page then shows Beta alone in its group.
    liste(QStringLiteral("Beta"));
    entraGestore();
    apri(QStringLiteral("GestioneListe"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_gruppo")) != nullptr; }));
    // The stored list holds only Beta and Gamma; the page itself puts Acme in front.
    EXPECT_EQ(chip(), (QStringList{"Acme", "Beta", "Gamma"}));
    EXPECT_FALSE(trova(QStringLiteral("rimuovi_Acme"))) << "the own chip stays";
    EXPECT_FALSE(trova(QStringLiteral("riga_aggiungi"))) << "every company is in the group";

    clicca(QStringLiteral("rimuovi_Beta"));
    ASSERT_TRUE(attendi([this] { return chip() == QStringList({"Acme", "Gamma"}); }));
    aggiungi(QStringLiteral("Beta"));
    EXPECT_EQ(chip(), (QStringList{"Acme", "Gamma", "Beta"})) << "added again, last";
    EXPECT_FALSE(trova(QStringLiteral("riga_aggiungi")));

    // A change made elsewhere keeps the edits.
    scriviDopo(percorsoListe(QStringLiteral("Acme")), {{"clusterM", 10}});
    // The chips must not change, so there is no visible event to wait for; a short real pause
    // gives the write time to reach the page.
    QTest::qWait(100);
    settle();
    EXPECT_EQ(chip(), (QStringList{"Acme", "Gamma", "Beta"}));
    // Switching company and back drops them.
    scegliAzienda(QStringLiteral("Beta"));
    ASSERT_TRUE(attendi([this] { return chip() == QStringList({"Beta"}); }));
    scegliAzienda(QStringLiteral("Acme"));
    // The order tells the two lists apart: the edits had Beta last, the stored group has it before
    // Gamma.
    ASSERT_TRUE(attendi([this] { return chip() == QStringList({"Acme", "Beta", "Gamma"}); }));

    clicca(QStringLiteral("rimuovi_Gamma"));
    ASSERT_TRUE(attendi([this] { return chip() == QStringList({"Acme", "Beta"}); }));
    // The button stays busy while the call runs, through the page's rebuilds,
    // and a second press sends nothing.
    m_ritardoListe = std::chrono::milliseconds(500);
    clicca(QStringLiteral("salva_gruppo"));
    // The button is looked up again at each try, because a rebuild can replace it and a pointer
    // kept from before would then be stale.
    ASSERT_TRUE(attendi([this] {
        auto *b = trova<FFButtonWidget>(QStringLiteral("salva_gruppo"));
        return b && b->isBusy();
    }));
    clicca(QStringLiteral("salva_gruppo"));
    m_clock.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Configurazione di \"Acme\" salvata"));
    // Message and button are waited for separately, so no order between them is assumed.
    ASSERT_TRUE(attendi([this] {
        auto *b = trova<FFButtonWidget>(QStringLiteral("salva_gruppo"));
        return b && !b->isBusy();
    }));
    const QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte[0].args.value("operazione").toString(), QStringLiteral("aggiornaAzienda"));
    // Acme is sent although the stored list lacked it.
    EXPECT_EQ(fatte[0].args.value("aziendeGrup").toArray(), (QJsonArray{"Acme", "Beta"}));
    salvaPng(QStringLiteral("gestore_gruppo_aziende"));
}

// Starts from a registered company that has no settings document. Pressing the button makes the
// fake function write one, and the page moves from the missing card to the group card without
// being reopened.
TEST_F(GestorePagineTest, ConfigurazioneMancanteCreataConValoriStandard) {
    registro({QStringLiteral("Acme"), QStringLiteral("Gamma")});
    entraGestore();
    apri(QStringLiteral("GestioneListe"), {{QStringLiteral("azienda"), QStringLiteral("Gamma")}});
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_mancante")) != nullptr; }));
    EXPECT_TRUE(trova(QStringLiteral("pannelloSibe-Gamma"))) << "the panel shows all the same";
    salvaPng(QStringLiteral("gestore_configurazione_mancante"));
    clicca(QStringLiteral("crea_doc"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_gruppo")) != nullptr; }));
    EXPECT_EQ(messaggio(),
              QStringLiteral("Configurazione di \"Gamma\" creata coi valori standard"));
    EXPECT_EQ(chip(), QStringList{QStringLiteral("Gamma")});
}

// The panel lists the enabled employees until a search is typed, then at most 12 matches. A switch
// ends on the stored value: changed after a success, unchanged after a refusal.
TEST_F(GestorePagineTest, PannelloSibeRicercaEInterruttori) {
    registro({QStringLiteral("Acme")});
    liste(QStringLiteral("Acme"));
    // Numbers are padded to two digits so that the names sort as the numbers do: v00 to v11 fill
    // the 12 rows and v12 is the one left out.
    for (int i = 0; i < 13; ++i) {
        scrivi(QStringLiteral("users/v%1").arg(i, 2, 10, QLatin1Char('0')),
               {{"azienda", "Acme"},
                {"display_name", QStringLiteral("Verdi %1").arg(i, 2, 10, QLatin1Char('0'))},
                {"email", QStringLiteral("verdi%1@acme.it").arg(i)}});
    }
    scrivi(QStringLiteral("users/rossi"), {{"azienda", "Acme"},
                                           {"display_name", "Anna Rossi"},
                                           {"email", "anna@acme.it"},
                                           {"puoUsareSibe", true}});
    scrivi(QStringLiteral("users/bruno"),
           {{"azienda", "Acme"}, {"email", "bruno@acme.it"}}); // no display name
    entraGestore();                                            // of Acme too: 16 employees
    apri(QStringLiteral("GestioneListe"), {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("conteggio_sibe")) != nullptr; }));
    // 13 numbered users, the two written singly and the signed-in operator make 16, and one of
    // them has the flag.
    EXPECT_EQ(trova<QLabel>(QStringLiteral("conteggio_sibe"))->text(),
              QStringLiteral("Abilitati 1 su 16 dipendenti. Qui sotto ci sono solo gli abilitati: "
                             "per abilitare qualcun altro, cercalo per nome."));
    EXPECT_TRUE(trova(QStringLiteral("sibe-rossi")));
    EXPECT_FALSE(trova(QStringLiteral("sibe-v00")));

    digita(QStringLiteral("cerca_sibe"), QStringLiteral("VERDI"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("conteggio_sibe"))->text(),
              QStringLiteral("Trovati 13 su 16 dipendenti."));
    EXPECT_TRUE(trova(QStringLiteral("sibe-v11")));
    EXPECT_FALSE(trova(QStringLiteral("sibe-v12")));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("altri_sibe"))->text(),
              QStringLiteral("Altri 1 corrispondono alla ricerca: scrivi qualche lettera in piu' "
                             "per restringere."));
    digita(QStringLiteral("cerca_sibe"), QStringLiteral("nessuno"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("vuoto_sibe"))->text(),
              QStringLiteral("Nessun dipendente trovato."));

    // A switch turned on: every switch waits for the call, then the row
    // follows the stored value.
    digita(QStringLiteral("cerca_sibe"), QStringLiteral("bruno@"));
    m_ritardoFlag = std::chrono::milliseconds(2000);
    serverFinto();
    // 15 employees match by e-mail, more than the 12 rows. The two rows used below are still shown
    // because names sort without regard to case: bruno, known only by a lower-case e-mail, comes
    // before the Verdi rows.
    digita(QStringLiteral("cerca_sibe"), QStringLiteral("acme"));
    clicca(QStringLiteral("interruttore_sibe-bruno"));
    settle();
    // One of these rows was clicked and the other was not; both are locked while the call is out.
    for (const QString &n :
         {QStringLiteral("interruttore_sibe-bruno"), QStringLiteral("interruttore_sibe-rossi")})
        EXPECT_FALSE(trova(n)->isEnabled()) << n.toStdString();
    salvaPng(QStringLiteral("gestore_pannello_sibe_in_corso"));
    m_clock.advance(std::chrono::milliseconds(2000));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Sibe attivata per il dipendente"));
    // The fake function merged the flag into bruno's document and the row must pick it up from
    // there. Asking for checked and enabled together keeps the wait from ending on a switch that
    // is still locked.
    ASSERT_TRUE(attendi([this] {
        auto *b = trova<QAbstractButton>(QStringLiteral("interruttore_sibe-bruno"));
        return b && b->isChecked() && b->isEnabled();
    }));
    const QList<Chiamata> fatte = chiamate(QStringLiteral("impostaFlagSibe"));
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte[0].args, (QJsonObject{{"targetUid", "bruno"}, {"abilitato", true}}));

    // A refusal leaves the stored value.
    rispondi(QStringLiteral("impostaFlagSibe"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("permission-denied"), QStringLiteral("no"));
    });
    clicca(QStringLiteral("interruttore_sibe-rossi"));
    // The exact text is awaited, since the message of the earlier success may still be showing.
    ASSERT_TRUE(attendi([this] { return messaggio() == QStringLiteral("Errore: no"); }));
    settle();
    // The click asked to turn an enabled employee off, so a switch found on has gone back to the
    // stored value.
    EXPECT_TRUE(trova<QAbstractButton>(QStringLiteral("interruttore_sibe-rossi"))->isChecked());
    EXPECT_TRUE(leggi(QStringLiteral("users/rossi")).value("puoUsareSibe").toBool());
}

// Listening is made to fail after sign-in, so that sign-in can complete, and before the panel is
// built, so that the panel meets the failure from its first read.
TEST_F(GestorePagineTest, PannelloSibeConLetturaFallita) {
    entraGestore();
    falliscanoAscolti(QStringLiteral("failed-precondition"));
    // Built without a parent, the panel is a window of its own: the test sizes it, shows it and
    // has to delete it.
    auto *pannello = new PannelloSibe(QStringLiteral("Acme"));
    pannello->resize(500, 300);
    pannello->show();
    ASSERT_TRUE(attendi([pannello] { return pannello->findChild<ErroreLettura *>() != nullptr; }));
    // The error must replace the waiting placeholder, not appear beside it.
    EXPECT_FALSE(pannello->findChild<AttesaStandard *>());
    delete pannello;
}

} // namespace
