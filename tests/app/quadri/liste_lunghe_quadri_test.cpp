/*
 * Checks that the permit, travel and leave approval pages build few cards, rebuild as little as
 * possible when documents change, and come back where the user left them. A test keeps guarded
 * pointers to cards, lists, body or selector, changes one document and looks at which pointers
 * became null: null means the widget was destroyed, anything else that it was kept. Changes are
 * awaited by polling, while "nothing happened" is checked only after settling, since a rebuild
 * that comes late would otherwise be missed. Scroll position, ticked boxes and tab are compared in
 * the same way, before and after.
 */
#include "tests/app/quadri/quadri_test.h"

#include "backend/schema/util/firestore_util.h"
#include "componenti_a/componenti/componenti_time/quadri_time/dropdown_aziende_pending.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_permessi_widget.h"
#include "components/navigazione/stato_query.h"
#include "platform/ui/long_list.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_ferie_v2_widget.h"
#include "time_quadri/time_quadri_permessi_v2_widget.h"
#include "time_quadri/time_quadri_trasferte_v2_widget.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The approval pages at a company's scale and their lists under live changes.
class ListeLungheQuadriTest : public QuadriFerieTest {
protected:
    // `quanti` pending permits addressed to the head, written in batches as a
    // server's job would; "p0000" ends first, so the newest is listed first.
    void permessiInAttesa(int quanti) {
        // Permit n starts n × 600 seconds after this moment and lasts an hour, so a higher number
        // ends later. p1499 starts on 12 March at 18:50 and is the first card in the list.
        const QTimeZone roma("Europe/Rome");
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 0), roma);
        int n = 0;
        // `n` runs over all the batches and `i` inside one: 1500 permits go out as 450, 450, 450
        // and 150. With `quanti` at 0 nothing is written.
        while (n < quanti) {
            db::WriteBatch batch(m_db.get());
            for (int i = 0; i < 450 && n < quanti; ++i, ++n) {
                const QVariantMap campi = {{"nomeUtente", QStringLiteral("Persona %1").arg(n)},
                                           {"idUtente", 100 + n},
                                           {"Inizio", base.addSecs(n * 600)},
                                           {"fine", base.addSecs(n * 600 + 3600)},
                                           {"durataPermesso", "1 ore e 0 minuti"},
                                           {"statoRichiesta", "zero"},
                                           {"referenteEmail", kCapo},
                                           {"azienda", "Acme"}};
                // The number is padded to four digits, so 7 becomes p0007. Card names are built
                // from these ids, and the tests look them up in this form.
                batch.set(db::DocumentReference(
                              QStringLiteral("Richieste/p%1").arg(n, 4, 10, QLatin1Char('0'))),
                          mapToFirestore(campi));
            }
            const core::Status ok = QCoro::waitFor(batch.commit());
            ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
        }
    }
    // Writes one travel request. Without `campi` it is open, belongs to Acme and names kCapo in
    // all three address fields; tests for HR therefore replace `quadroEmail`.
    void trasferta(const QString &id, const QVariantMap &campi = {}) {
        QVariantMap f = {{"nome", "Mario"},
                         {"cognome", "Rossi"},
                         {"IDutente", 7},
                         {"inizioTrasferta", m_inizio},
                         {"fineTrasferta", m_fine},
                         {"cliente", "Enel"},
                         {"destinazione", "Milano"},
                         {"statoRichiesta", "zero"},
                         {"approvatoreEmail", kCapo},
                         {"referenteEmail", kCapo},
                         {"quadroEmail", kCapo},
                         {"azienda", "Acme"}};
        scrivi("richiestaTrasferta/" + id, conCampi(f, campi));
    }
    // The list holding the card named `scheda`.
    ListaSchedeQuadri *listaDi(const QString &scheda) const {
        // Climbs from the card through its parents to the first list. If the card is not built,
        // `trova` gives null and the loop ends at once, so callers must be ready for a null list.
        for (QWidget *w = trova(scheda); w; w = w->parentWidget())
            if (auto *l = qobject_cast<ListaSchedeQuadri *>(w))
                return l;
        return nullptr;
    }
    // A QPointer turns null when its widget is destroyed, so these copies can be examined safely
    // after a change that may have removed some of the cards.
    static QList<QPointer<QWidget>> guardie(const QList<QWidget *> &schede) {
        QList<QPointer<QWidget>> out;
        for (QWidget *s : schede)
            out << s;
        return out;
    }
    // The search covers all descendants of the body, including the lists of tabs that are not in
    // front. Comparing two results shows whether a list was replaced.
    static QList<QPointer<ListaSchedeQuadri>> listeDi(CorniceQuadri *cornice) {
        QList<QPointer<ListaSchedeQuadri>> out;
        for (ListaSchedeQuadri *l : cornice->corpo()->findChildren<ListaSchedeQuadri *>())
            out << l;
        return out;
    }
    // `isVisible` is false when a parent is hidden, so a spinner waiting in a tab that is not
    // shown does not count.
    static int spinnerVisibili(QWidget *w) {
        int n = 0;
        for (AttesaStandard *a : w->findChildren<AttesaStandard *>())
            n += a->isVisible() ? 1 : 0;
        return n;
    }
    QCheckBox *boxNome(const QString &nome) const { return trova<QCheckBox>(nome); }
    // Searches inside the given card only, so it still describes that very widget if a newer card
    // with the same name exists; `boxNome` goes by name alone.
    static QCheckBox *box(QWidget *scheda, const QString &nome) {
        return scheda->findChild<QCheckBox *>(nome);
    }
};

// 1,500 pending permits: a screenful of cards exists, each with its model and
// no other; a changed request builds only its own card again, keeps the
// scroll, and a box ticked on a card beside it stays ticked.
TEST_F(ListeLungheQuadriTest, ManyPendingPermitsBuildOnlyWhatIsSeenAndAChangeTouchesOneCard) {
    permessiInAttesa(1500);
    // The answer needs 10 seconds of the test clock, so the approval stays open, with its box
    // ticked, through all the changes below.
    approvazioneRiuscita("processaApprovazionePermesso", 10s);
    auto *pagina = qobject_cast<TimeQuadriPermessiV2Widget *>(
        apriRotta(kCapo, "timeQuadriPermessiV2", "orv::TimeQuadriPermessiV2Widget"));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_p1499"));
    ListaSchedeQuadri *lista = listaDi("approvatoreNuovi_p1499");
    ASSERT_TRUE(lista && lista->vista());
    auto *modelli = pagina->modello()->timeAmmPermessiNuoviModels2.get();
    const auto nelModello = [&] { return lista->vista()->model()->rowCount(); };
    // The row count covers all 1500 requests, while `schede` holds only the cards built. The
    // difference between the two is what this test is about.
    ASSERT_TRUE(presto([&] { return nelModello() == 1500; }));
    settle();
    EXPECT_GT(lista->schede().size(), 1);
    EXPECT_LT(lista->schede().size(), 30);
    // A card's model lives as long as its card: none for the cards not built.
    EXPECT_EQ(modelli->size(), std::size_t(lista->schede().size()));
    salvaPng("permessi_lista_lunga_inizio");
    const QPointer<QWidget> prima = trova("approvatoreNuovi_p1499");

    // Half-way down: other cards, as few; the first one and its model are gone.
    QScrollBar *barra = lista->vista()->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    settle();
    EXPECT_TRUE(prima.isNull());
    EXPECT_FALSE(modelli->contains("p1499"));
    EXPECT_LT(lista->schede().size(), 30);
    EXPECT_EQ(modelli->size(), std::size_t(lista->schede().size()));

    // Approve a card in view: its call stays open on the test clock.
    QList<QWidget *> inVista;
    // `contains` with a rectangle is true only when the whole card lies in the viewport. Cards cut
    // off at an edge are left out, and two whole ones are needed: one to tick and one to change.
    for (QWidget *s : lista->schede())
        if (lista->vista()->viewport()->rect().contains(s->geometry()))
            inVista << s;
    ASSERT_GE(inVista.size(), 2);
    QWidget *spuntata = inVista[0];
    QWidget *cambiata = inVista[1];
    // Takes what follows the first underscore of the card's name, so `approvatoreNuovi_p0750`
    // gives `p0750`, the id of the request.
    const QString idSpuntata = spuntata->objectName().section('_', 1);
    const QString idCambiata = cambiata->objectName().section('_', 1);
    clicca("approva_" + idSpuntata);
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazionePermesso").size() == 1; }));
    ASSERT_TRUE(box(spuntata, "approva_" + idSpuntata)->isChecked());

    const int valore = barra->value();
    const QPoint posto = spuntata->pos();
    const QPointer<QWidget> vecchia(cambiata);
    // Guards the other built cards, with the ticked one among them. The changed card is taken out
    // because its fate is checked separately through `vecchia`.
    QList<QPointer<QWidget>> altre = guardie(lista->schede());
    altre.removeAll(vecchia);
    unisci("Richieste/" + idCambiata, {{"durataPermesso", "3 ore e 0 minuti"}});
    // The card is looked up again at each poll, because at this point the test cannot know whether
    // it will be the same widget.
    ASSERT_TRUE(presto([&] {
        auto *s = qobject_cast<TimeQuadroPermessiWidget *>(trova("approvatoreNuovi_" + idCambiata));
        return s && s->righe().contains("DURATA: 3 ore e 0 minuti");
    }));
    settle();
    EXPECT_EQ(vecchia.data(), trova("approvatoreNuovi_" + idCambiata))
        << "a change of a text alone is shown on the same card";
    for (const QPointer<QWidget> &s : altre)
        EXPECT_FALSE(s.isNull()) << "a card of an unchanged request was rebuilt";
    EXPECT_EQ(barra->value(), valore);
    EXPECT_EQ(spuntata->pos(), posto);
    EXPECT_TRUE(box(spuntata, "approva_" + idSpuntata)->isChecked());

    // A re-evaluation asked changes more than texts: that card is built
    // again, with its new row, and still only that one.
    unisci("Richieste/" + idCambiata,
           {{"rivalutazioneRichiesta", true}, {"rivalutazioneMotivo", "Orario sbagliato"}});
    ASSERT_TRUE(presto([&] {
        auto *s = qobject_cast<TimeQuadroPermessiWidget *>(trova("approvatoreNuovi_" + idCambiata));
        return s && s->righe().contains("RIVALUTAZIONE: Orario sbagliato");
    }));
    settle();
    EXPECT_TRUE(vecchia.isNull()) << "a card whose request changed more than texts is kept";
    for (const QPointer<QWidget> &s : altre)
        EXPECT_FALSE(s.isNull()) << "a card of an unchanged request was rebuilt";
    EXPECT_EQ(barra->value(), valore);
    EXPECT_TRUE(box(spuntata, "approva_" + idSpuntata)->isChecked());

    // A request above the view leaves the list: the cards in view stay put.
    unisci("Richieste/p1498", {{"statoRichiesta", "positivo"}});
    ASSERT_TRUE(presto([&] { return nelModello() == 1499; }));
    settle();
    for (const QPointer<QWidget> &s : altre)
        EXPECT_FALSE(s.isNull());
    // Only the place in the viewport is compared here, not the scroll value: with one card fewer
    // above, the value may have to change for the visible cards to stay put.
    EXPECT_EQ(spuntata->pos(), posto);
    EXPECT_TRUE(box(spuntata, "approva_" + idSpuntata)->isChecked());
    salvaPng("permessi_lista_lunga_dopo_modifica");

    // Lets the open approval finish within the test, so that no call is still pending when the
    // fixture is taken down.
    m_clock.advance(10s);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));
    settle();
}

// Under two other pages the approver's page holds no card. Back on top it is
// on the tab the user left it, and each tab's list is at the card it showed,
// with a change written meanwhile.
TEST_F(ListeLungheQuadriTest, CoveredByTwoPagesEachTabComesBackWhereItWas) {
    permessiInAttesa(1500);
    // Two approved permits give the second tab something to show and leave 1498 in the first,
    // which is the row count awaited below.
    unisci("Richieste/p0000", {{"statoRichiesta", "positivo"}});
    unisci("Richieste/p0001", {{"statoRichiesta", "positivo"}});
    auto *pagina = qobject_cast<TimeQuadriPermessiV2Widget *>(
        apriRotta(kCapo, "timeQuadriPermessiV2", "orv::TimeQuadriPermessiV2Widget"));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_p1499"));
    ListaSchedeQuadri *lista = listaDi("approvatoreNuovi_p1499");
    ASSERT_TRUE(presto([&] { return lista->vista()->model()->rowCount() == 1498; }));
    QScrollBar *barra = lista->vista()->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    // The anchor names the card at the top and its offset. Its key is the request's id, which is
    // why it can be used below to change exactly that document.
    const ui::LongListView::Anchor cima = lista->vista()->anchor();
    ASSERT_TRUE(cima.key.startsWith("p")) << cima.key.toStdString();
    // Leaving the page on the second tab puts the scrolled list in the background, so both the
    // chosen tab and the position of a list not in front have to survive.
    sceglieScheda(1);
    ASSERT_TRUE(attendiScheda("approvatoreApprovati_p0001"));

    QWidget *dopo = copriETorna("orv::TimeQuadriPermessiV2Widget", [&] {
        unisci("Richieste/" + cima.key, {{"durataPermesso", "3 ore e 0 minuti"}});
    });
    pagina = qobject_cast<TimeQuadriPermessiV2Widget *>(dopo);
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->modello()->tabApprovatore()->index(), 1);
    ASSERT_TRUE(attendiScheda("approvatoreApprovati_p0001"));
    salvaPng("permessi_dopo_indietro");
    sceglieScheda(0);
    ASSERT_TRUE(presto([&] {
        settle();
        auto *s = qobject_cast<TimeQuadroPermessiWidget *>(trova("approvatoreNuovi_" + cima.key));
        return s && s->righe().contains("DURATA: 3 ore e 0 minuti");
    }));
    // The earlier list belonged to the page that was let go, so it is fetched again from the new
    // card before its anchor is read.
    lista = listaDi("approvatoreNuovi_" + cima.key);
    ASSERT_TRUE(lista);
    // Key and offset must both match: the key alone would accept a list moved by part of a card.
    EXPECT_TRUE(presto([&] {
        settle();
        const ui::LongListView::Anchor ora = lista->vista()->anchor();
        return ora.key == cima.key && ora.offset == cima.offset;
    })) << lista->vista()->anchor().key.toStdString()
        << " " << lista->vista()->anchor().offset;
}

// A role tick and an approval on the travel page keep its lists: the same
// lists and cards, no new live query, no spinner.
TEST_F(ListeLungheQuadriTest, TravelRoleTickAndApprovalKeepTheLists) {
    trasferta("t1");
    trasferta("t2");
    trasferta("t4", {{"statoRichiesta", "positivo"}, {"ruolo", "addetto"}});
    approvazioneRiuscita("processaApprovazioneTrasferta", 100ms);
    auto *pagina = qobject_cast<TimeQuadriTrasferteV2Widget *>(
        apriRotta(kCapo, "timeQuadriTrasferteV2", "orv::TimeQuadriTrasferteV2Widget"));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t2"));
    // Called for its effect and not for its result: it sets the starting point, so the 0 expected
    // in `restano` means that no live query was opened since.
    ascoltiDi("richiestaTrasferta");
    const auto liste = listeDi(pagina->cornice());
    ASSERT_EQ(liste.size(), 3);
    const QPointer<QWidget> corpo = pagina->cornice()->corpo();
    const QPointer<QWidget> t1 = trova("approvatoreNuovi_t1");
    const QPointer<QWidget> t2 = trova("approvatoreNuovi_t2");
    // Run after each step: body, both cards and the three lists must be the same objects, with no
    // spinner visible. The SCOPED_TRACE around each call tells which step a failure belongs to.
    const auto restano = [&] {
        EXPECT_FALSE(corpo.isNull());
        EXPECT_FALSE(t1.isNull());
        EXPECT_FALSE(t2.isNull());
        EXPECT_EQ(listeDi(pagina->cornice()), liste);
        EXPECT_EQ(spinnerVisibili(pagina), 0);
        EXPECT_EQ(ascoltiDi("richiestaTrasferta"), 0);
    };

    clicca("caposquadra_t1");
    // The role is shared between the open cards: ticking caposquadra on t1 also ticks it on t2 and
    // unlocks t2's approval. Ticking addetto on t2 then switches both cards over.
    ASSERT_TRUE(
        presto([&] { return boxNome("approva_t2") && boxNome("approva_t2")->isEnabled(); }));
    settle();
    {
        SCOPED_TRACE("role ticked");
        restano();
    }
    EXPECT_TRUE(boxNome("caposquadra_t1")->isChecked());
    EXPECT_TRUE(boxNome("caposquadra_t2")->isChecked());
    EXPECT_FALSE(boxNome("addetto_t2")->isChecked());
    clicca("addetto_t2");
    ASSERT_TRUE(
        presto([&] { return boxNome("addetto_t1") && boxNome("addetto_t1")->isChecked(); }));
    EXPECT_FALSE(boxNome("caposquadra_t1")->isChecked());
    EXPECT_FALSE(boxNome("caposquadra_t2")->isChecked());
    {
        SCOPED_TRACE("other role ticked");
        restano();
    }
    salvaPng("trasferte_ruolo_senza_ricostruire");

    clicca("approva_t1");
    // The scripted approval answers after 100 ms of the test clock, so without this step the
    // message would not arrive.
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));
    settle();
    {
        SCOPED_TRACE("approved");
        restano();
    }
    // After the approval the cards show their own roles again (none here).
    EXPECT_FALSE(boxNome("addetto_t2")->isChecked());
    EXPECT_FALSE(boxNome("approva_t2")->isEnabled());
    // addetto was ticked on t2 and t1 was approved, so the role sent is the shared choice and not
    // something kept per card.
    EXPECT_EQ(chiamate("processaApprovazioneTrasferta")[0].args.value("ruolo"), "addetto");
}

// The header row and the lists follow the signed-in user's company; a write
// to the user's record that changes neither rebuilds nothing.
TEST_F(ListeLungheQuadriTest, HeaderAndListsFollowTheUsersCompany) {
    scrivi("liste/beta", {{"azienda", "Beta"}, {"aziendeGrup", QStringList{"Beta"}}});
    // t1 and t9 are addressed to HR, a1 and a9 keep kCapo's address. In each pair the first
    // belongs to Acme and the second to Beta, so one change of company must swap one card for the
    // other.
    trasferta("t1", {{"quadroEmail", kHR}});
    trasferta("t9", {{"azienda", "Beta"}, {"quadroEmail", kHR}});
    trasferta("a1");
    trasferta("a9", {{"azienda", "Beta"}});
    avvia();
    struct Caso {
        const char *nome;
        const char *email;
        const char *primo;
        const char *secondo;
    };
    for (const Caso &c : {Caso{"HR", kHR, "hrNuovi_t1", "hrNuovi_t9"},
                          Caso{"approver", kCapo, "approvatoreNuovi_a1", "approvatoreNuovi_a9"}}) {
        SCOPED_TRACE(c.nome);
        const QString email = c.email;
        accedi(email);
        m_app->router()->pushNamed("timeQuadriTrasferteV2");
        ASSERT_TRUE(attendiPagina("orv::TimeQuadriTrasferteV2Widget"));
        auto *pagina = qobject_cast<TimeQuadriTrasferteV2Widget *>(paginaCorrente());
        ASSERT_TRUE(pagina);
        ASSERT_TRUE(attendiScheda(c.primo));
        EXPECT_FALSE(trova(c.secondo));
        // For a user without a selector this is null, and the comparison below then checks that
        // none has appeared.
        const QPointer<DropdownAziendePending> selettore = pagina->cornice()->selettore();
        const QPointer<QWidget> scheda = trova(c.primo);
        const QPointer<QWidget> corpo = pagina->cornice()->corpo();

        // A write that changes neither the company nor the address.
        unisci("users/" + m_uid.value(email), {{"phoneNumber", "+39 333 1234567"}});
        settle();
        settle();
        EXPECT_FALSE(scheda.isNull());
        EXPECT_FALSE(corpo.isNull());
        EXPECT_EQ(pagina->cornice()->selettore(), selettore.data());

        // The new company's card is awaited first; only after settling is the old one required to
        // be gone.
        unisci("users/" + m_uid.value(email), {{"azienda", "Beta"}});
        ASSERT_TRUE(presto([&] { return trova(c.secondo) != nullptr; }));
        settle();
        EXPECT_FALSE(trova(c.primo));
        // Only HR has a chosen company and a selector to compare, so this part is skipped for the
        // approver.
        if (email == kHR) {
            EXPECT_EQ(pagina->modello()->aziendaScelta, QString("Beta"));
            ASSERT_TRUE(pagina->cornice()->selettore());
            EXPECT_EQ(pagina->cornice()->selettore()->selezionata(), QString("Beta"));
            salvaPng("trasferte_hr_azienda_cambiata");
        }
        // Signs out so that the second round starts with its own account and a newly opened page.
        esci();
    }
}

// A write to the company's `liste` document keeps the leave lists (they only
// wait for it); the header row is built again only when its companies change.
TEST_F(ListeLungheQuadriTest, CompanyDocumentWritesKeepTheLeaveLists) {
    ferie("f1", {{"livelloRichiesta", 2}});
    auto *pagina = apriPagina(kHR);
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("hrNuovi_f1"));
    const auto liste = listeDi(pagina->cornice());
    ASSERT_EQ(liste.size(), 3);
    const QPointer<QWidget> scheda = trova("hrNuovi_f1");
    const QPointer<DropdownAziendePending> selettore = pagina->cornice()->selettore();
    ASSERT_TRUE(selettore);
    // Sets the starting point for the count of live queries on the leave requests; the 0 expected
    // below is measured from here.
    ascoltiDi("Ferie");

    unisci("liste/acme", {{"emailHR", "nuovo.hr@acme.it"}});
    settle();
    settle();
    EXPECT_FALSE(scheda.isNull());
    EXPECT_EQ(listeDi(pagina->cornice()), liste);
    EXPECT_EQ(pagina->cornice()->selettore(), selettore.data());
    EXPECT_EQ(ascoltiDi("Ferie"), 0);

    // The new selector counts each company's requests; the lists stay.
    unisci("liste/acme", {{"aziendeGrup", QStringList{"Acme", "Beta"}}});
    // Both conditions are needed: the old selector must be destroyed and a new one in place, as
    // there can be a moment between the two with none.
    ASSERT_TRUE(presto([&] { return selettore.isNull() && pagina->cornice()->selettore(); }));
    settle();
    EXPECT_EQ(pagina->cornice()->selettore()->aziendeTutte(), QStringList({"Acme", "Beta"}));
    EXPECT_FALSE(scheda.isNull());
    EXPECT_EQ(listeDi(pagina->cornice()), liste);
    EXPECT_EQ(spinnerVisibili(pagina), 0);
}

} // namespace
} // namespace orv::test
