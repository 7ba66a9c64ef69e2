/*
 * Exercises the choice of a superior for an employee, from the list sheet on the credentials page
 * through the confirmation page to the two documents it writes, infoUtenti/<id> and users/<id>.
 * Some tests go through the sheet as a user would; others use apriConferma() to push the
 * confirmation page directly, which lets them hand it a record and a reference that disagree. The
 * tests call entra() before opening a page, then compare widgets, stored fields and the navigation
 * stack returned by pile().
 */
#include "amministrazione/hr_conferma_quadro_v2_widget.h"
#include "backend/firestore.h"
#include "componenti_a/componenti/hr/fogli_credenziali/h_rlista_superiori_widget.h"
#include "components/navigazione/righe_etichetta.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

// Compared whole with what paginaMostrata() and pile() return, so the namespace is part of the
// text. Route names given to pushNamed, such as HRConfermaQuadroV2, carry neither the namespace
// nor the Widget suffix.
const QString kConferma = QStringLiteral("orv::HRConfermaQuadroV2Widget");
const QString kCredenziali = QStringLiteral("orv::HRCredenzialiUtenteV2Widget");
const QString kScheda = QStringLiteral("orv::HRGestioneUtenteV2Widget");
const QString kHome = QStringLiteral("orv::TimeHomeV2Widget");

class SuperioriTest : public SchedaDipendenteTest {
public:
    // Gives the object names in row order. The result is empty both when the list is not on screen
    // and when it has no rows, so a test about an empty list must also look for the list widget
    // itself.
    QStringList righe(const QString &lista) {
        QStringList out;
        if (auto *l = trova<HRlistaSuperioriWidget>(lista)) {
            for (QWidget *r : l->righe())
                out << r->objectName();
        }
        return out;
    }
    // Takes the bare document id and adds the collection here. The read happens once, so
    // apriConferma() passes on the record as it was at that moment.
    UsersRecord utente(const QString &id) {
        const auto r = esegui(
            UsersRecord::getDocumentOnce(db::DocumentReference(QStringLiteral("users/") + id)));
        EXPECT_TRUE(r.ok());
        return r.value();
    }
    // The confirmation page as a list would open it, with a chosen record and
    // a reference that may name another document.
    void apriConferma(const QString &dipendente, const QString &scelto,
                      const QString &riferimento) {
        const QString ref = QStringLiteral("users/") + riferimento;
        // The first map carries the reference as a bare id, the second the records themselves.
        // With scelto "luca" and riferimento "carla" the page receives Luca's record next to a
        // reference to Carla's document.
        m_app->router()->pushNamed(
            QStringLiteral("HRConfermaQuadroV2"),
            {{QStringLiteral("ricevoQuadroRef"), riferimento}},
            {{QStringLiteral("ricevoUtente"), QVariant::fromValue(record(dipendente))},
             {QStringLiteral("ricevoQuadro"), QVariant::fromValue(utente(scelto))}});
        // A failed ASSERT_TRUE returns from this helper only, not from the test that called it.
        ASSERT_TRUE(attendiPagina(kConferma));
    }
};

TEST_F(SuperioriTest, LeListeNellOrdineGiustoEUnToccoApreLaConferma) {
    entra();
    apriCredenziali();
    modifica(QStringLiteral("box_capo_reparto"));
    // Waiting for rows covers both the opening of the sheet and the arrival of its data; comparing
    // at once could find righe() still empty.
    ASSERT_TRUE(attendi([&] { return !righe(QStringLiteral("lista_capi_reparto")).isEmpty(); }));
    EXPECT_EQ(righe(QStringLiteral("lista_capi_reparto")), QStringList{"persona_carla"});
    // A tap outside closes the sheet.
    QWidget *strato = ui::ModalOverlay::enclosing(trova(QStringLiteral("lista_capi_reparto")));
    ASSERT_TRUE(strato);
    // The point is centred, five pixels below the overlay's top edge: (200, 5) on one 400 wide.
    // The sheet must leave that strip free for the click to count as outside.
    QTest::mouseClick(strato, Qt::LeftButton, {}, QPoint(strato->width() / 2, 5));
    // The first sheet has to be gone before the next box is pressed, or two would be open
    // together.
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("lista_capi_reparto")); }));

    modifica(QStringLiteral("box_quadro"));
    ASSERT_TRUE(attendi([&] { return !righe(QStringLiteral("lista_quadri")).isEmpty(); }));
    // Directors first, then managers; never another company or a head.
    EXPECT_EQ(righe(QStringLiteral("lista_quadri")), (QStringList{"persona_dora", "persona_luca"}));
    ASSERT_TRUE(compare(QStringLiteral("persona_luca")));
    salvaPng(QStringLiteral("lista_quadri"));
    clicca(QStringLiteral("persona_luca"));
    ASSERT_TRUE(attendiPagina(kConferma));
    // Checked without attendi: a sheet still closing when the confirmation page appears would fail
    // here.
    EXPECT_FALSE(trova(QStringLiteral("lista_quadri"))) << "the sheet closed at once";
    ASSERT_TRUE(compare(QStringLiteral("conferma")));
    // Two people share the page: the name is that of the chosen manager, the address that of the
    // employee being assigned.
    EXPECT_EQ(testo(QStringLiteral("nome_scelto")), QStringLiteral("Luca Bianchi"));
    EXPECT_EQ(testo(QStringLiteral("email_dipendente")), QStringLiteral("mario@acme.it"));
    salvaPng(QStringLiteral("conferma_quadro"));
}

TEST_F(SuperioriTest, AvvisiDiListaVuota) {
    // The number 50 appears in both documents, as idUtente and as numeroID. Gino belongs to Beta,
    // where the first list finds no department head while the second finds beppe.
    scrivi(QStringLiteral("infoUtenti/gino"), {{"idUtente", 50}, {"azienda", "Beta"}});
    scrivi(QStringLiteral("users/gino"), {{"numeroID", 50}, {"azienda", "Beta"}, {"onOff", true}});
    entra();
    apriCredenziali(QStringLiteral("gino"));
    modifica(QStringLiteral("box_capo_reparto"));
    ASSERT_TRUE(compare(QStringLiteral("avviso_lista_vuota")));
    // The notice does not replace the sheet: the list widget is still there, with no rows.
    EXPECT_TRUE(trova(QStringLiteral("lista_capi_reparto")));
    salvaPng(QStringLiteral("lista_capi_vuota"));
    ui::ModalOverlay::enclosing(trova(QStringLiteral("lista_capi_reparto")))->dismiss();
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("lista_capi_reparto")); }));

    // The managers' list follows the company live: its only manager leaves.
    modifica(QStringLiteral("box_quadro"));
    // Seeing beppe first proves that the list had loaded before the removal. Without this step the
    // notice below could be that of a list not yet filled.
    ASSERT_TRUE(attendi(
        [&] { return righe(QStringLiteral("lista_quadri")) == QStringList{"persona_beppe"}; }));
    ASSERT_TRUE(
        esegui(firestore().remove(db::DocumentReference(QStringLiteral("users/beppe")))).ok());
    // The sheet is not reopened after the removal, so the notice has to come from the list already
    // on screen.
    ASSERT_TRUE(compare(QStringLiteral("avviso_lista_vuota")));
    EXPECT_TRUE(trova(QStringLiteral("lista_quadri")));
}

TEST_F(SuperioriTest, ConfermaScriveEntrambiInUnCommitEPoiMostraLeCredenziali) {
    entra();
    apriConferma(QStringLiteral("mario"), QStringLiteral("luca"), QStringLiteral("luca"));
    ASSERT_TRUE(compare(QStringLiteral("conferma")));
    // The value 2 makes the second write of the batch fail. Were the two documents written
    // separately, the first would stay changed; instead infoUtenti/mario keeps "Vecchio Capo" and
    // users/mario still has no quadro key.
    m_db->faults().failBatchWrite = 2;
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendi([&] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    EXPECT_EQ(leggi("infoUtenti/mario").value("quadro"), QStringLiteral("Vecchio Capo"));
    EXPECT_FALSE(leggi("users/mario").contains("quadro"));
    EXPECT_EQ(paginaMostrata(), kConferma);

    // Zero turns the fault off. The second click uses the same page, so a failed attempt must
    // leave the button working.
    m_db->faults().failBatchWrite = 0;
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendiPagina(kCredenziali));
    // The confirmation page was pushed over the home page. Two entries mean that the credentials
    // page took its place instead of being stacked on top of it.
    EXPECT_EQ(pile(), (QStringList{kHome, kCredenziali})) << "the page below is kept";
    for (const char *doc : {"infoUtenti/mario", "users/mario"}) {
        SCOPED_TRACE(doc);
        const QVariantMap d = leggi(QString::fromLatin1(doc));
        EXPECT_EQ(d.value("quadro"), QStringLiteral("Luca Bianchi"));
        EXPECT_EQ(d.value("quadroEmail"), QStringLiteral("luca@acme.it"));
        // The reference is stored as a document reference, not as text, and is compared by its
        // path.
        EXPECT_EQ(d.value("quadroRef").value<db::DocumentReference>().path(),
                  QStringLiteral("users/luca"));
        // The superiore keys belong to the department head's confirmation; choosing a quadro must
        // not create them.
        EXPECT_FALSE(d.contains("superiore"));
    }
    ASSERT_TRUE(compare(QStringLiteral("box_quadro")));
    EXPECT_EQ(trova<BoxRiferimentoWidget>(QStringLiteral("box_quadro"))->personaMostrata(),
              QStringLiteral("Luca Bianchi"));
}

// From the employee's card: the name sheet opens the credentials page, the
// superior sheet and its confirmation, then the level sheet each give way to
// a fresh credentials page, and BACK still leads to the card.
TEST_F(SuperioriTest, BackDopoFogliEConfermaTornaAllaScheda) {
    entra();
    apriScheda();
    modifica(QStringLiteral("riga_nome"));
    ASSERT_TRUE(compare(QStringLiteral("foglio_name")));
    digita(QStringLiteral("campo_testo"), QStringLiteral("Mario"));
    clicca(QStringLiteral("modifica"));
    ASSERT_TRUE(attendiPagina(kCredenziali));
    EXPECT_EQ(pile(), (QStringList{kHome, kScheda, kCredenziali}));

    modifica(QStringLiteral("box_quadro"));
    ASSERT_TRUE(compare(QStringLiteral("persona_luca")));
    clicca(QStringLiteral("persona_luca"));
    ASSERT_TRUE(attendiPagina(kConferma));
    ASSERT_TRUE(compare(QStringLiteral("conferma")));
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendiPagina(kCredenziali));
    // The stack is polled because the visible page says nothing about those below it. A
    // confirmation or a second credentials page left there would stop BACK before the card.
    ASSERT_TRUE(attendi([&] {
        return pile() == QStringList{kHome, kScheda, kCredenziali};
    })) << pile().join(',').toStdString();

    ASSERT_TRUE(compare(QStringLiteral("modifica_livello")));
    clicca(QStringLiteral("modifica_livello"));
    ASSERT_TRUE(compare(QStringLiteral("foglio_livello")));
    scegliVoce(QStringLiteral("livello_dropdown"), 1);
    clicca(QStringLiteral("modifica"));
    // The credentials page already lies under this sheet, so attendiPagina(kCredenziali) alone
    // could pass before anything has happened. The sheet's disappearance is awaited first.
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("foglio_livello")); }));
    ASSERT_TRUE(attendiPagina(kCredenziali));
    ASSERT_TRUE(attendi([&] {
        return pile() == QStringList{kHome, kScheda, kCredenziali};
    })) << pile().join(',').toStdString();

    ASSERT_TRUE(compare(QStringLiteral("bottone_sinistra")));
    clicca(QStringLiteral("bottone_sinistra"));
    ASSERT_TRUE(attendiPagina(kScheda)) << paginaMostrata().toStdString();
    salvaPng(QStringLiteral("back_dopo_conferma"));
}

TEST_F(SuperioriTest, IlCapoRepartoScriveSoloLeSueTreChiavi) {
    entra();
    // The same shape as apriConferma(), with this route's own parameter names. Record and
    // reference both name Carla.
    m_app->router()->pushNamed(
        QStringLiteral("HRConfermaResponsabileV2"),
        {{QStringLiteral("ricevoResponsabileRef"), QStringLiteral("carla")}},
        {{QStringLiteral("ricevoUtente"), QVariant::fromValue(record(QStringLiteral("mario")))},
         {QStringLiteral("ricevoResponsabile"),
          QVariant::fromValue(utente(QStringLiteral("carla")))}});
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRConfermaResponsabileV2Widget")));
    ASSERT_TRUE(compare(QStringLiteral("conferma")));
    EXPECT_EQ(testo(QStringLiteral("nome_scelto")), QStringLiteral("Carla Bianchi"));
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendiPagina(kCredenziali));
    const QVariantMap d = leggi(QStringLiteral("users/mario"));
    EXPECT_EQ(d.value("superiore"), QStringLiteral("Carla Bianchi"));
    EXPECT_EQ(d.value("superioreEmail"), QStringLiteral("carla@acme.it"));
    // The two confirmations keep to separate keys: users/mario gains no quadro, and the one in
    // infoUtenti/mario keeps its old value.
    EXPECT_FALSE(d.contains("quadro"));
    EXPECT_EQ(leggi("infoUtenti/mario").value("quadro"), QStringLiteral("Vecchio Capo"));
}

TEST_F(SuperioriTest, UnCandidatoSbagliatoNonScriveNulla) {
    // In the first two cases record and reference agree on an unsuitable person. In the last two
    // the record is Luca's, accepted in other tests, but the reference points to Carla's document
    // or to one that does not exist. The four share one message.
    struct Caso {
        const char *nome;
        const char *scelto;
        const char *riferimento;
    } casi[] = {
        {"grado 2 come quadro", "carla", "carla"},
        {"altra azienda", "beppe", "beppe"},
        {"riferimento a un altro documento", "luca", "carla"},
        {"documento mancante", "luca", "nessuno"},
    };
    entra();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apriConferma(QStringLiteral("mario"), QString::fromLatin1(c.scelto),
                     QString::fromLatin1(c.riferimento));
        ASSERT_TRUE(compare(QStringLiteral("conferma")));
        clicca(QStringLiteral("conferma"));
        ASSERT_TRUE(attendi([&] { return !messaggio().isEmpty(); }));
        EXPECT_EQ(messaggio(),
                  QStringLiteral("Errore: la persona scelta non può essere assegnata"));
        EXPECT_EQ(leggi("infoUtenti/mario").value("quadro"), QStringLiteral("Vecchio Capo"));
        EXPECT_FALSE(leggi("users/mario").contains("quadro"));
        // The wait above accepts any message, so one left on screen would satisfy the next case
        // before its own click had an effect. The pop likewise keeps attendiPagina from being met
        // by the previous confirmation page.
        ui::hideCurrentMessage(m_app);
        m_app->router()->pop();
    }

    // An employee without an account: header and bar only.
    scrivi(QStringLiteral("infoUtenti/solo"), {{"idUtente", 40}, {"azienda", "Acme"}});
    apriConferma(QStringLiteral("solo"), QStringLiteral("luca"), QStringLiteral("luca"));
    ASSERT_TRUE(compare(QStringLiteral("testata_conferma")));
    ASSERT_TRUE(compare(QStringLiteral("bottone_home")));
    // An absence cannot be waited for. Header and home button show that the page is built, then
    // 100 ms give late content the time to appear before the two checks.
    QTest::qWait(100);
    EXPECT_FALSE(trova(QStringLiteral("conferma")));
    EXPECT_FALSE(trova(QStringLiteral("nome_scelto")));
}

} // namespace
