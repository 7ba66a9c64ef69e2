/*
 * Exercises the credentials page and the sheets it opens for level, role and names, comparing what
 * the widgets show with what the users and infoUtenti documents hold. Tests act on widgets by
 * object name and then poll, because writes, messages and page changes do not arrive at once.
 * Refused saves are produced through failBatchWrite, whose number picks the write of the batch
 * that fails, and 0 lets the batch through. After a refusal the documents must be unchanged, and
 * the control goes back or the sheet stays open for another try.
 */
#include "backend/firestore.h"
#include "components/navigazione/righe_etichetta.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

using namespace orv;
using namespace orv::test;

namespace {

const QString kCredenziali = QStringLiteral("orv::HRCredenzialiUtenteV2Widget");

class CredenzialiTest : public SchedaDipendenteTest {
public:
    // Null until the switch exists. The tests use the result directly, so they first assert that
    // switch_operativo has appeared.
    QAbstractButton *interruttore() {
        return trova<QAbstractButton>(QStringLiteral("switch_operativo"));
    }
    // False both when the row is missing and when it has no edit icon.
    bool iconaNome() {
        auto *r = trova<RowInfoLabelWidget>(QStringLiteral("riga_nome"));
        return r && r->iconaModifica();
    }
    // Stores the value as a document reference, not as a plain string. The ASSERT inside leaves
    // only this helper, so the calling test goes on after a failure.
    void conRiferimento(const QString &doc, const QString &chiave, const QString &a) {
        const db::Map dati{{chiave, db::Value::reference(a)}};
        ASSERT_TRUE(esegui(firestore().update(db::DocumentReference(doc), dati)).ok());
    }
};

TEST_F(CredenzialiTest, LInterruttoreScriveSoloLeSueDueChiaviETornaIndietroSeFallisce) {
    entra();
    apriCredenziali();
    ASSERT_TRUE(compare(QStringLiteral("switch_operativo")));
    EXPECT_TRUE(interruttore()->isChecked());
    EXPECT_TRUE(iconaNome());
    EXPECT_EQ(testo(QStringLiteral("riga_privacy")), QStringLiteral("<b>Privacy: </b>ACCETTATA"));
    EXPECT_EQ(testo(QStringLiteral("riga_email")), QStringLiteral("mario@acme.it"));
    EXPECT_FALSE(trova(QStringLiteral("account_collegati"))) << "administrator only";
    salvaPng(QStringLiteral("credenziali_utente"));

    clicca(QStringLiteral("switch_operativo"));
    // Only the account document takes the new state and the modification stamp; the checks on
    // infoUtenti below make sure neither key leaks into it.
    ASSERT_TRUE(attendi([&] { return leggi("users/mario").value("onOff") == false; }));
    EXPECT_TRUE(leggi("users/mario").contains("modificatoDaAmministrazione"));
    EXPECT_FALSE(leggi("infoUtenti/mario").contains("modificatoDaAmministrazione"));
    EXPECT_FALSE(leggi("infoUtenti/mario").contains("onOff"));
    EXPECT_TRUE(attendi([&] { return !iconaNome(); })) << "no edits while not operative";

    // The switch is off by now, so this click tries to turn it on and the first write of the batch
    // is refused.
    m_db->faults().failBatchWrite = 1;
    clicca(QStringLiteral("switch_operativo"));
    // Waiting for the message first matters: the switch was already off before the click, so
    // looking at it too early would prove nothing.
    ASSERT_TRUE(attendi([&] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    EXPECT_TRUE(attendi([&] { return !interruttore()->isChecked(); }));
    EXPECT_EQ(leggi("users/mario").value("onOff"), false);
}

TEST_F(CredenzialiTest, IlRiquadroDelCapoRepartoSenzaAccountEPaginaSenzaRecord) {
    // One row of the table: campi is laid over the base record, and capo says whether the
    // department head's box must appear. A missing grado counts like grado 1, while saltaGrado
    // hides the box even at grado 1.
    struct Caso {
        const char *nome;
        QVariantMap campi;
        bool capo;
    } casi[] = {
        {"grado 1", {{"grado", 1}}, true},
        {"senza grado", {}, true},
        {"grado 2", {{"grado", 2}}, false},
        {"grado 1 che salta il livello", {{"grado", 1}, {"saltaGrado", true}}, false},
    };
    // The account is tied to the employee by number: numeroID 30 here matches idUtente 30 in the
    // records written by the loop.
    scrivi(QStringLiteral("users/ezio"), {{"numeroID", 30}, {"azienda", "Acme"}, {"onOff", true}});
    entra();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QVariantMap campi = {{"idUtente", 30}, {"azienda", "Acme"}, {"name", "Ezio"}};
        campi.insert(c.campi);
        scrivi(QStringLiteral("infoUtenti/ezio"), campi);
        apriCredenziali(QStringLiteral("ezio"));
        ASSERT_TRUE(compare(QStringLiteral("box_quadro")));
        EXPECT_EQ(trova(QStringLiteral("box_capo_reparto")) != nullptr, c.capo);
        // Leaves the page so that each case opens its own from the same starting point.
        m_app->router()->pop();
    }

    // An employee who never signed up: the switch is off and disabled.
    scrivi(QStringLiteral("infoUtenti/solo"), {{"idUtente", 40}, {"azienda", "Acme"}});
    // No users document carries number 40, so the account rows fall back to their placeholders and
    // the name cannot be edited.
    apriCredenziali(QStringLiteral("solo"));
    ASSERT_TRUE(compare(QStringLiteral("switch_operativo")));
    EXPECT_FALSE(interruttore()->isEnabled());
    EXPECT_FALSE(interruttore()->isChecked());
    EXPECT_EQ(testo(QStringLiteral("riga_privacy")), QStringLiteral("<b>Privacy: </b>n.a."));
    EXPECT_EQ(testo(QStringLiteral("riga_email")), QStringLiteral("nome utente"));
    EXPECT_FALSE(iconaNome());

    // Without a record the page says so and leaves.
    const int prima = int(m_app->router()->pages().size());
    // The page of the previous step is still open and counted in prima, so the final count shows
    // that only the newly pushed page went away.
    m_app->router()->pushNamed(QStringLiteral("HRCredenzialiUtenteV2"));
    ASSERT_TRUE(
        attendi([&] { return messaggio().startsWith(QStringLiteral("Utente non trovato")); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Utente non trovato: riapri la scheda dal personale"));
    EXPECT_TRUE(attendi([&] { return int(m_app->router()->pages().size()) == prima; }));
}

TEST_F(CredenzialiTest, PerPercorsoLaPaginaAttendeIlRecordInveceDiAndarsene) {
    entra();
    const int prima = int(m_app->router()->pages().size());
    // The parameter carries just the id, so the record still has to be read. Until then the page
    // must not take it for a missing record, which would show the message and leave, as in the
    // test above.
    m_app->router()->pushNamed(QStringLiteral("HRCredenzialiUtenteV2"),
                               {{QStringLiteral("infoUtenteHRModCredenziali"), "mario"}});
    ASSERT_TRUE(attendiPagina(kCredenziali));
    ASSERT_TRUE(compare(QStringLiteral("switch_operativo")));
    EXPECT_EQ(int(m_app->router()->pages().size()), prima + 1);
    EXPECT_TRUE(messaggio().isEmpty()) << messaggio().toStdString();
}

TEST_F(CredenzialiTest, LivelloSenzaMansioneCambioDAziendaInUnSoloCommit) {
    // Both documents start with a reference to the superior, so that its removal after the change
    // of company can be observed.
    conRiferimento(QStringLiteral("infoUtenti/mario"), QStringLiteral("quadroRef"),
                   QStringLiteral("users/luca"));
    conRiferimento(QStringLiteral("users/mario"), QStringLiteral("quadroRef"),
                   QStringLiteral("users/luca"));
    entra();
    apriCredenziali();
    ASSERT_TRUE(compare(QStringLiteral("modifica_livello")));
    clicca(QStringLiteral("modifica_livello"));
    ASSERT_TRUE(compare(QStringLiteral("foglio_livello")));
    ASSERT_TRUE(compare(QStringLiteral("azienda_dropdown")));
    // Fails only when the box is enabled and its style does not mark it as disabled; either sign
    // of being disabled is enough.
    EXPECT_FALSE(trova<DropDownBox>(QStringLiteral("mansione_dropdown"))->isEnabled() &&
                 !trova<DropDownBox>(QStringLiteral("mansione_dropdown"))->style().disabled);
    salvaPng(QStringLiteral("foglio_livello"));
    // Choice 1 is stored as grado 2, as the checks after the successful save show.
    scegliVoce(QStringLiteral("livello_dropdown"), 1);
    scegliVoce(QStringLiteral("azienda_dropdown"), 1); // Beta

    // The second write of the batch fails: neither document changes.
    m_db->faults().failBatchWrite = 2;
    clicca(QStringLiteral("modifica"));
    ASSERT_TRUE(attendi([&] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    // The sheet has to survive the refusal with its choices, because the retry below clicks the
    // button again without picking anything.
    EXPECT_TRUE(trova(QStringLiteral("foglio_livello")));
    EXPECT_EQ(leggi("infoUtenti/mario").value("azienda"), QStringLiteral("Acme"));
    EXPECT_EQ(leggi("users/mario").value("azienda"), QStringLiteral("Acme"));

    m_db->faults().failBatchWrite = 0;
    clicca(QStringLiteral("modifica"));
    ASSERT_TRUE(attendi([&] { return !trova(QStringLiteral("foglio_livello")); }));
    // A change of company clears the chain of superiors in both documents: the two text fields
    // become empty strings, while the reference is removed altogether.
    for (const char *doc : {"infoUtenti/mario", "users/mario"}) {
        SCOPED_TRACE(doc);
        const QVariantMap d = leggi(QString::fromLatin1(doc));
        EXPECT_EQ(d.value("azienda"), QStringLiteral("Beta"));
        EXPECT_EQ(d.value("grado"), 2);
        EXPECT_EQ(d.value("quadro"), QString());
        EXPECT_EQ(d.value("superioreEmail"), QString());
        EXPECT_FALSE(d.contains("quadroRef"));
    }
    // No role was picked, so the function that assigns one must not be called.
    EXPECT_TRUE(chiamate(QStringLiteral("assegnaMansione")).isEmpty());
    EXPECT_TRUE(attendiPagina(kCredenziali));
    EXPECT_EQ(pile(), (QStringList{QStringLiteral("orv::TimeHomeV2Widget"), kCredenziali}))
        << "the credentials page is replaced, the page below kept";
}

TEST_F(CredenzialiTest, LeCaselleSiSalvanoSubitoETornanoIndietroSeFalliscono) {
    entra();
    apriCredenziali();
    ASSERT_TRUE(compare(QStringLiteral("modifica_livello")));
    clicca(QStringLiteral("modifica_livello"));
    ASSERT_TRUE(compare(QStringLiteral("esente_timb")));
    // The checkboxes save on the click itself, with no need for the modifica button, and to both
    // documents.
    clicca(QStringLiteral("esente_timb"));
    ASSERT_TRUE(attendi([&] { return leggi("users/mario").value("noTimb") == true; }));
    EXPECT_EQ(leggi("infoUtenti/mario").value("noTimb"), true);
    EXPECT_TRUE(trova(QStringLiteral("foglio_livello"))) << "the sheet stays";

    m_db->faults().failBatchWrite = 1;
    clicca(QStringLiteral("salta_livello"));
    ASSERT_TRUE(attendi([&] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    // Read once, without polling: the box must already be back when the error message shows.
    EXPECT_FALSE(trova<QCheckBox>(QStringLiteral("salta_livello"))->isChecked());
    EXPECT_FALSE(leggi("users/mario").contains("saltaGrado"));
}

TEST_F(CredenzialiTest, LAmministratoreAssegnaLaMansioneEUnRifiutoNonScriveNulla) {
    // The function refuses at first, to show that the role is assigned before any document is
    // written.
    rispondi(QStringLiteral("assegnaMansione"),
             [](const QJsonObject &) { return fallimento(QStringLiteral("internal"), "no"); });
    // Enters as administrator, which is what makes account_collegati appear, unlike in the first
    // test.
    entra(true);
    apriCredenziali();
    ASSERT_TRUE(compare(QStringLiteral("account_collegati")));
    clicca(QStringLiteral("modifica_livello"));
    ASSERT_TRUE(compare(QStringLiteral("mansione_dropdown")));
    scegliVoce(QStringLiteral("mansione_dropdown"), 2); // QuadroHR
    // Choice 2 would be stored as grado 3; after the refusal the account must still hold 1.
    scegliVoce(QStringLiteral("livello_dropdown"), 2);
    clicca(QStringLiteral("modifica"));
    ASSERT_TRUE(attendi([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Mansione non salvata: no"));
    // Asserted, not just expected, because the next line takes the first call and needs one to be
    // there.
    ASSERT_EQ(chiamate(QStringLiteral("assegnaMansione")).size(), 1);
    const QJsonObject args = chiamate(QStringLiteral("assegnaMansione")).first().args;
    EXPECT_EQ(args.value("targetUid").toString(), QStringLiteral("mario"));
    EXPECT_EQ(args.value("mansione").toString(), QStringLiteral("QuadroHR"));
    EXPECT_EQ(leggi("users/mario").value("grado"), 1) << "nothing written";
    EXPECT_TRUE(trova(QStringLiteral("foglio_livello")));

    rispondi(QStringLiteral("assegnaMansione"), [](const QJsonObject &) {
        return successo(QJsonObject{{"ok", true}});
    });
    // The same sheet is submitted again with its choices kept, and this time the level reaches
    // both documents.
    clicca(QStringLiteral("modifica"));
    ASSERT_TRUE(attendi([&] { return leggi("users/mario").value("grado") == 3; }));
    EXPECT_EQ(leggi("infoUtenti/mario").value("grado"), 3);
    EXPECT_FALSE(leggi("users/mario").contains("quadroEmail")) << "same company: superiors stay";
}

// A directional control would show the name reordered ("Mario U+202E ZQ fdp.exe"
// as "Mario exe.pdf QZ"): refused with its message, nothing written.
TEST_F(CredenzialiTest, UnNomeConControlliDiDirezioneNonSiSalva) {
    entra();
    apriCredenziali();
    const QString errore = QStringLiteral(
        "Il testo contiene caratteri che invertono la direzione della scrittura: toglierli e "
        "riprovare");
    // Name and surname have separate sheets, so the refusal is checked on each.
    for (const QString &riga : {QStringLiteral("riga_nome"), QStringLiteral("riga_cognome")}) {
        SCOPED_TRACE(riga.toStdString());
        modifica(riga);
        // One text has a lone right-to-left override, the other a properly closed isolate pair:
        // closing the pair does not make the text acceptable.
        for (const QString &digitato :
             {QStringLiteral("Mario \u202EZQ fdp.exe"), QStringLiteral("\u2066Rossi\u2069")}) {
            // Pasted: the test library cannot type characters outside Latin-1.
            auto *campo = trova<QLineEdit>(QStringLiteral("campo_testo"));
            ASSERT_TRUE(campo);
            // With everything selected, the insert replaces the previous content, so the second
            // text is not appended to the first.
            campo->selectAll();
            campo->insert(digitato);
            clicca(QStringLiteral("modifica"));
            ASSERT_TRUE(compare(QStringLiteral("errore_campo")));
            EXPECT_EQ(testo(QStringLiteral("errore_campo")), errore);
        }
        EXPECT_EQ(leggi("users/mario").value("name"), QStringLiteral("Mario"));
        EXPECT_EQ(leggi("users/mario").value("surname"), QStringLiteral("Rossi"));
        EXPECT_EQ(leggi("infoUtenti/mario").value("name"), QStringLiteral("Mario"));
        // A refused save leaves the sheet open, so it is closed by hand before the next row is
        // edited.
        clicca(QStringLiteral("chiudi"));
        settle();
    }
}

// Both twin sheets: Enter on an empty field shows why it cannot save; a
// save writes the text as typed and pushes the credentials page above the
// sheet, which stays beneath it with the typed text: BACK shows it again.
TEST_F(CredenzialiTest, IFogliDelNomeScrivonoIlTestoComeDigitatoEAprononoLaPagina) {
    entra();
    apriCredenziali();
    // What differs between the two sheets. prima is both the stored value and the text the field
    // must start with; digitato has outer spaces in the first case, so any trimming would show up.
    struct Caso {
        const char *riga, *foglio, *chiave, *prima, *errore, *digitato;
    };
    const Caso casi[] = {
        {"riga_nome", "foglio_name", "name", "Mario", "nomeUtente is required", "  Anna "},
        {"riga_cognome", "foglio_surname", "surname", "Rossi", "cognome is required", "Bianchi"},
    };
    // The refused save is tried on the first sheet only.
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.foglio);
        const QString foglio = QString::fromLatin1(c.foglio);
        const QString chiave = QString::fromLatin1(c.chiave);
        modifica(QString::fromLatin1(c.riga));
        ASSERT_TRUE(compare(foglio));
        // The field has the keyboard; Enter on an empty field shows why it cannot save.
        auto *campo = trova<QLineEdit>(QStringLiteral("campo_testo"));
        ASSERT_TRUE(campo);
        EXPECT_EQ(campo->text(), QString::fromLatin1(c.prima));
        EXPECT_EQ(QApplication::focusWidget(), campo);
        campo->selectAll();
        // Backspace deletes the whole selection, leaving the field empty for Enter to reject.
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClick(campo, Qt::Key_Return);
        ASSERT_TRUE(compare(QStringLiteral("errore_campo")));
        EXPECT_EQ(testo(QStringLiteral("errore_campo")), QString::fromLatin1(c.errore));

        if (primo) {
            // Failing the second write shows that the first is not kept on its own: the account
            // still holds the old name.
            m_db->faults().failBatchWrite = 2;
            digita(QStringLiteral("campo_testo"), QString::fromUtf8(c.digitato));
            clicca(QStringLiteral("modifica"));
            ASSERT_TRUE(
                attendi([&] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
            EXPECT_EQ(leggi("users/mario").value(chiave), QString::fromLatin1(c.prima));
            EXPECT_TRUE(trova(foglio));
            m_db->faults().failBatchWrite = 0;
            primo = false;
        }
        digita(QStringLiteral("campo_testo"), QString::fromUtf8(c.digitato));
        // Taken just before the save, so one more page means the push happened and the same number
        // again means BACK has finished.
        const int prima = int(m_app->router()->pages().size());
        // This time Enter saves, where the refused attempt used the button.
        QTest::keyClick(trova(QStringLiteral("campo_testo")), Qt::Key_Return);
        ASSERT_TRUE(attendi([&] { return int(m_app->router()->pages().size()) == prima + 1; }));
        EXPECT_EQ(leggi("users/mario").value(chiave), QString::fromUtf8(c.digitato));
        EXPECT_EQ(leggi("infoUtenti/mario").value(chiave), QString::fromUtf8(c.digitato));
        EXPECT_EQ(paginaMostrata(), kCredenziali);
        EXPECT_FALSE(trova(foglio)) << "beneath the new page";
        salvaPng(QStringLiteral("credenziali_sopra_") + foglio);
        // BACK: the card again, with the sheet and the text as typed.
        clicca(QStringLiteral("bottone_sinistra"));
        ASSERT_TRUE(attendi([&] { return int(m_app->router()->pages().size()) == prima; }));
        ASSERT_TRUE(compare(foglio));
        EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_testo"))->text(),
                  QString::fromUtf8(c.digitato));
        salvaPng(QStringLiteral("credenziali_di_nuovo_") + foglio);
        clicca(QStringLiteral("chiudi"));
        // The next case opens another sheet, so this one must be completely gone first.
        ASSERT_TRUE(attendi([&] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
        settle();
    }
    // Checked after both saves: writing the surname must not have touched the name, spaces
    // included.
    EXPECT_EQ(leggi("users/mario").value("name"), QStringLiteral("  Anna "));
    EXPECT_EQ(leggi("users/mario").value("surname"), QStringLiteral("Bianchi"));
}

} // namespace
