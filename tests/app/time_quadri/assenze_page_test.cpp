/*
 * Drives the absences page through its widgets as HR, head of department or plain employee, and
 * compares the text of its rows with fixed strings. A test creates the account, starts the app and
 * signs in, then opens the page over the documents AssenzeTest has written. The page reads a month
 * once, so a later write shows up after a reload, and tests wait for loading to end after changing
 * month or company. The bulk tests add 1,500 documents to check that cards, scroll position and
 * filters survive reloads and navigation.
 */
#include "tests/app/time_quadri/assenze_test.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_auth_manager.h"
#include "backend/schema/util/firestore_util.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace orv::test {
namespace {

// Expected rows are a card's non-empty labels joined with " | ", as righe() builds them. Anna's
// absence crosses the year end, so the same text is also expected in December.
const QString kAnna =
    QStringLiteral("Anna Rossi | Malattia | 28/12 → 20/01 | Prot. P-1 | in corso");
// Built from two separate day documents, 9 and 12 January 2026. The days between are a Saturday
// and a Sunday, and the page shows one run.
const QString kBruno = QStringLiteral("Bruno Verdi | Non giustificata | 09/01 → 12/01");
// Comes from a day document with employee number 0 and no name.
const QString kSenzaNome = QStringLiteral("(senza nome) | Non giustificata | 07/01");
const QString kCapo = QStringLiteral("Carlo Capo | Lutto Familiare | 05/01 → 06/01");

// Adds sign-in, bulk data and menu helpers to the shared absence fixture.
class AssenzePageTest : public AssenzeTest {
protected:
    // The account has to exist before the sign-in with the same address, and the app has to be
    // running to receive it.
    void entra(const QString &email, const QVariantMap &campi) {
        account(email, campi);
        avvia();
        accedi(email);
    }
    // Number 9 belongs to no absence in the fixture, so the rows this user sees come from the
    // management level, not from being the absent person.
    void entraHR() {
        entra(QStringLiteral("hr@acme.it"),
              {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 9}});
    }
    // A missing label gives an empty string, so a comparison fails instead of crashing.
    QString mese() const {
        auto *l = trova<QLabel>(QStringLiteral("etichetta_mese"));
        return l ? l->text() : QString();
    }
    // 1,500 sick days of "Persona 0000" to "Persona 1499" in one month of a company.
    void millecinquecento(const QString &azienda, int anno, int mese) {
        // The inner loop advances n, so the batches hold 450, 450, 450 and 150 documents.
        for (int n = 0; n < 1500;) {
            db::WriteBatch batch(m_db.get());
            for (int i = 0; i < 450 && n < 1500; ++i, ++n) {
                // Padded to four digits and used in both the document id and the name: 7 gives
                // "x0007" and "Persona 0007". Tests rely on this to get from a card's name back to
                // its document.
                const QString nome = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
                // Employee numbers start at 100, clear of the fixture's. The day 1 + n % 28 exists
                // in any month: n = 27 gives the 28th and n = 28 starts again at the 1st.
                batch.set(db::DocumentReference(QStringLiteral("tutteLeRichieste/x") + nome),
                          mapToFirestore({{"azienda", azienda},
                                          {"tipoRichiesta", "assenzaGiustificata"},
                                          {"statoRichiesta", "positivo"},
                                          {"IdUtente", 100 + n},
                                          {"nomeUtente", QStringLiteral("Persona ") + nome},
                                          {"tipoAssenzaGiust", "Malattia"},
                                          {"dataInizioAssenzaGiust", roma(anno, mese, 1 + n % 28)},
                                          {"dataFineAssenzaGiust", roma(anno, mese, 1 + n % 28)}}));
            }
            // An ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
            // stop the test as well.
            const core::Status ok = QCoro::waitFor(batch.commit());
            ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
        }
    }
    // Options are named by position alone, whichever menu they belong to, so the right menu must
    // be opened first. This does not wait for a load; after a change of company the caller must.
    void scegli(const QString &menu, int voce) {
        clicca(menu);
        clicca(QStringLiteral("dropdown_option_%1").arg(voce));
        settle();
    }
};

TEST_F(AssenzePageTest, HrSeesTheCompanyFiltersAndSwitchesWithinTheGroup) {
    entraHR();
    apri();
    EXPECT_EQ(mese(), QStringLiteral("gennaio 2026"));
    EXPECT_EQ(righe(), (QStringList{kAnna, kBruno, kSenzaNome, kCapo}))
        << "ongoing first, then latest start; refused and other companies' rows left out";
    salvaPng(QStringLiteral("assenze_hr"));

    // The search ignores case and surrounding spaces and matches inside the name: "ROS" finds
    // "Rossi".
    digita(QStringLiteral("cerca_dipendente"), QStringLiteral("  ROS "));
    EXPECT_EQ(righe(), QStringList{kAnna});
    // Cleared before the type filter is tried, because the two narrow the list together.
    digita(QStringLiteral("cerca_dipendente"), QString());
    // Option 8 selects the unjustified days, 3 a type nobody has this month, and 0 lifts the
    // filter.
    scegli(QStringLiteral("filtro_tipo"), 8);
    EXPECT_EQ(righe(), (QStringList{kBruno, kSenzaNome}));
    scegli(QStringLiteral("filtro_tipo"), 3);
    auto *vuoto = trova<QLabel>(QStringLiteral("nessuna_assenza"));
    ASSERT_TRUE(vuoto);
    EXPECT_EQ(vuoto->text(), QStringLiteral("Nessuna assenza nel periodo"));
    scegli(QStringLiteral("filtro_tipo"), 0);
    EXPECT_EQ(righe().size(), 4);

    auto *selettore = trova<DropDownBox>(QStringLiteral("selettore_azienda"));
    ASSERT_TRUE(selettore);
    // The fixture's group list holds "Beta" and " TUTTE", yet only Acme and Beta are offered: the
    // second entry is not shown as a company.
    ASSERT_EQ(selettore->optionCount(), 2);
    EXPECT_EQ(selettore->optionLabel(0), QStringLiteral("Acme"));
    EXPECT_EQ(selettore->shownText(), QStringLiteral("Acme"));
    scegli(QStringLiteral("selettore_azienda"), 1);
    // Unlike the filters, another company means another load, so the rows must be awaited.
    ASSERT_TRUE(attendiRighe());
    // Altro Bruno has the same employee number and day as Bruno Verdi of Acme; the two companies
    // must not mix.
    EXPECT_EQ(righe(), (QStringList{QStringLiteral("Altro Bruno | Non giustificata | 09/01"),
                                    QStringLiteral("Franco Beta | Malattia | 08/01")}));
}

TEST_F(AssenzePageTest, MonthBarCrossesTheYear) {
    entraHR();
    apri();
    clicca(QStringLiteral("mese_precedente"));
    ASSERT_TRUE(attendiRighe());
    EXPECT_EQ(mese(), QStringLiteral("dicembre 2025"));
    // Anna's absence overlaps both months and is listed in each. Gino's has no end date and shows
    // a single day.
    EXPECT_EQ(
        righe(),
        (QStringList{QStringLiteral("Anna Rossi | Malattia | 28/12 → 20/01 | Prot. P-1 | in corso"),
                     QStringLiteral("Gino | Donazione sangue | 10/12")}));
    clicca(QStringLiteral("mese_successivo"));
    ASSERT_TRUE(attendiRighe());
    // The second step starts once January has loaded, so the two month changes do not overlap.
    clicca(QStringLiteral("mese_successivo"));
    ASSERT_TRUE(attendiRighe());
    EXPECT_EQ(mese(), QStringLiteral("febbraio 2026"));
    // Anna's absence, the latest to end, stops on 20 January, so February is empty.
    EXPECT_TRUE(trova(QStringLiteral("nessuna_assenza")));
}

TEST_F(AssenzePageTest, RouteCompanyAcceptedOnlyWithinTheGroup) {
    // Scenario label for failure messages, company passed in the route, and company the page must
    // end up showing.
    struct Caso {
        const char *nome;
        QString parametro;
        QString mostrata;
    } casi[] = {
        {"a company of the group", QStringLiteral("Beta"), QStringLiteral("Beta")},
        {"a company outside the group", QStringLiteral("Gamma"), QStringLiteral("Acme")},
    };
    entraHR();
    for (const Caso &c : casi) {
        AssenzePage *p = apri(c.parametro);
        ASSERT_TRUE(p) << c.nome;
        EXPECT_EQ(p->aziendaInEffetto(), c.mostrata) << c.nome;
        // Beta has two rows in January and Acme four, so the count shows that the data follows the
        // company and not just the label.
        EXPECT_EQ(righe().size(), c.mostrata == QLatin1String("Beta") ? 2 : 4) << c.nome;
        // Closes the page so that the next case opens a new one with its own parameter.
        m_app->router()->pop();
        settle();
    }
}

TEST_F(AssenzePageTest, NonHrUserOutsideTheGroupCannotReadAnotherCompany) {
    // No management level is given, which is what separates this user from the HR account that may
    // open Beta.
    entra(QStringLiteral("bruno@acme.it"), {{"azienda", "Acme"}, {"numeroID", 2}});
    AssenzePage *p = apri(QStringLiteral("Beta"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->aziendaInEffetto(), QStringLiteral("Acme"));
    // Altro Bruno of Beta also has number 2, so a match on the number alone would bring in a
    // foreign row.
    EXPECT_EQ(righe(), QStringList{kBruno});
    EXPECT_FALSE(trova(QStringLiteral("selettore_azienda")));
}

TEST_F(AssenzePageTest, HeadOfDepartmentSeesOwnAndSubordinatesRowsReadingTheHierarchyOnce) {
    scrivi(QStringLiteral("users/bruno"), {{"azienda", "Acme"},
                                           {"email", "bruno@acme.it"},
                                           {"superioreEmail", " CAPO@acme.it "},
                                           {"numeroID", 2}});
    // Anna reports to someone else, so her absence must stay hidden from this head.
    scrivi(QStringLiteral("users/anna"), {{"azienda", "Acme"},
                                          {"email", "anna@acme.it"},
                                          {"superioreEmail", "altro@acme.it"},
                                          {"numeroID", 1}});
    entra(QStringLiteral("capo@acme.it"), {{"azienda", "Acme"}, {"numeroID", 3}});
    // Counted after the sign-in, so the difference covers just the opening of the page.
    const int prima = lettureDi(QStringLiteral("users"));
    apri();
    EXPECT_EQ(righe(), (QStringList{kBruno, kCapo}));
    const int dopo = lettureDi(QStringLiteral("users"));
    EXPECT_EQ(dopo - prima, 1);
    clicca(QStringLiteral("mese_precedente"));
    ASSERT_TRUE(attendiRighe());
    // December holds Anna and Gino, neither of them the head nor a subordinate.
    EXPECT_TRUE(righe().isEmpty());
    EXPECT_EQ(lettureDi(QStringLiteral("users")), dopo) << "no second hierarchy read";
}

TEST_F(AssenzePageTest, OwnAbsenceSheetOffersAttachingButNoHrControls) {
    entra(QStringLiteral("capo@acme.it"), {{"azienda", "Acme"}, {"numeroID", 3}});
    apri();
    // With no subordinates on record, the head sees the one absence of their own, and index 0
    // below depends on that.
    ASSERT_EQ(righe(), QStringList{kCapo});
    apriAssenza(0);
    EXPECT_TRUE(trova(QStringLiteral("nessun_documento")));
    EXPECT_TRUE(trova(QStringLiteral("aggiungi_documento"))) << "the absent employee may attach";
    EXPECT_FALSE(trova(QStringLiteral("tipo_assenza")));
    EXPECT_FALSE(trova(QStringLiteral("salva_assenza")));
}

TEST_F(AssenzePageTest, HrRecordArrivingAfterThePageStillShowsTheWholeCompany) {
    // The id is kept because the user's record is written again later under the same document.
    const QString uid = account(QStringLiteral("tardi@acme.it"),
                                {{"azienda", "Acme"}, {"livelloGestione", "Amministratore"}});
    avvia();
    ASSERT_TRUE(esegui(authManager().signInWithEmail(
        paginaCorrente(), QStringLiteral("tardi@acme.it"), QString::fromLatin1(kPassword))));
    // The route is open to every signed-in user, so the page may open before
    // the record is there; it arrives afterwards.
    setCurrentUserRecord(std::nullopt);
    // Pushed directly rather than through apri(), which would also wait for the rows; here the
    // record has to be written between the page and its rows.
    m_app->router()->pushNamed(QStringLiteral("TimeQuadriAssenzeV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::AssenzePage")));
    // The page is already open, so it must pick up the new record and widen its view by itself.
    scrivi(QStringLiteral("users/") + uid, {{"azienda", "Acme"},
                                            {"email", "tardi@acme.it"},
                                            {"uid", uid},
                                            {"livelloGestione", "Amministratore"},
                                            {"nome", "Tardi"}});
    ASSERT_TRUE(attendiRighe());
    EXPECT_EQ(righe().size(), 4);
    EXPECT_TRUE(trova(QStringLiteral("selettore_azienda")));
}

TEST_F(AssenzePageTest, UnjustifiedRunSheetOffersGiustificaOnlyToHrForANumber) {
    entraHR();
    apri();
    apriRiga(1, QStringLiteral("sheet_non_giustificata"));
    QStringList giorni;
    for (QLabel *l : trova(QStringLiteral("giorni_non_giustificati"))->findChildren<QLabel *>())
        giorni << l->text();
    // The run is spelled out day by day, including the 10th and 11th, which have no document of
    // their own.
    EXPECT_EQ(giorni, (QStringList{"09/01", "10/01", "11/01", "12/01"}));
    salvaPng(QStringLiteral("assenze_giorni_non_giustificati"));
    clicca(QStringLiteral("giustifica"));
    // The insertion sheet does not have to be there right after the click, so it is polled for up
    // to five seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            settle();
            return trova(QStringLiteral("sheet_inserisci_assenza_hr")) != nullptr;
        },
        5000));
    // The first sheet must give way to the new one, not stay open beneath it.
    EXPECT_FALSE(trova(QStringLiteral("sheet_non_giustificata")));
    ui::ModalOverlay::openOverlays(m_app).last()->dismiss();
    // The next row can be clicked only when the overlay is gone and the list is ready again.
    ASSERT_TRUE(attendiRighe());

    apriRiga(2, QStringLiteral("sheet_non_giustificata"));
    EXPECT_FALSE(trova(QStringLiteral("giustifica"))) << "employee number 0 stands for nobody";
}

TEST_F(AssenzePageTest, EmployeeSeesOwnRunWithoutGiustifica) {
    entra(QStringLiteral("bruno@acme.it"), {{"azienda", "Acme"}, {"numeroID", 2}});
    apri();
    EXPECT_EQ(righe(), QStringList{kBruno});
    apriRiga(0, QStringLiteral("sheet_non_giustificata"));
    EXPECT_FALSE(trova(QStringLiteral("giustifica")));
}

// F5, a drag of the list down past its top (started on a row) and a wheel
// or touchpad scroll past the top each reload the month; the release of a
// pull opens no row; one wheel notch is not yet a pull.
TEST_F(AssenzePageTest, F5AndAPullPastTheTopReload) {
    entraHR();
    AssenzePage *p = apri();
    ASSERT_TRUE(p);
    ASSERT_EQ(righe().size(), 4);
    // Writes a one-day Acme absence. The number 20 + day (22 for the 2nd) keeps each new person
    // apart from the fixture's employees.
    const auto nuova = [this](const QString &id, const QString &nome, int giorno) {
        assenza(id, {{"IdUtente", 20 + giorno},
                     {"nomeUtente", nome},
                     {"tipoAssenzaGiust", "Lutto Familiare"},
                     {"dataInizioAssenzaGiust", roma(2026, 1, giorno)},
                     {"dataFineAssenzaGiust", roma(2026, 1, giorno)}});
    };
    // Waits for the row count as well as for the end of loading: just after the gesture the page
    // may not have started reloading, and would look ready with its old rows.
    const auto attendiN = [this](int n) {
        return QTest::qWaitFor(
            [&] {
                settle();
                AssenzePage *pg = pagina();
                return pg && !pg->caricamento() && righe().size() == n;
            },
            5000);
    };

    nuova(QStringLiteral("n1"), QStringLiteral("Nina"), 2);
    settle();
    EXPECT_EQ(righe().size(), 4) << "a one-shot read: nothing comes alone";
    // Qt matches a window's shortcuts while that window is active, so it is activated before the
    // key is sent.
    QApplication::setActiveWindow(p->window());
    QTest::keyClick(p->window(), Qt::Key_F5);
    ASSERT_TRUE(attendiN(5)) << righe().join('\n').toStdString();

    nuova(QStringLiteral("n2"), QStringLiteral("Olga"), 3);
    QWidget *riga = trova(QStringLiteral("riga_assenza_0"));
    ASSERT_TRUE(riga);
    // Positions are relative to the row: the drag starts 10 pixels below its top edge and ends 120
    // pixels further down.
    const QPoint da(riga->width() / 2, 10);
    QTest::mousePress(riga, Qt::LeftButton, {}, da);
    // An intermediate move makes this a drag in steps rather than one jump.
    QTest::mouseMove(riga, da + QPoint(0, 50));
    QTest::mouseMove(riga, da + QPoint(0, 120));
    QTest::mouseRelease(riga, Qt::LeftButton, {}, da + QPoint(0, 120));
    ASSERT_TRUE(attendiN(6)) << righe().join('\n').toStdString();
    // The press began on a row, so its release could be taken for a click; neither kind of sheet
    // may open.
    EXPECT_FALSE(trova(QStringLiteral("sheet_assenza")));
    EXPECT_FALSE(trova(QStringLiteral("sheet_non_giustificata")));

    nuova(QStringLiteral("n3"), QStringLiteral("Pia"), 4);
    auto *elenco = trova<QAbstractScrollArea>(QStringLiteral("elenco_assenze"));
    ASSERT_TRUE(elenco);
    // The wheel events go to the viewport, where a scroll area receives them.
    QWidget *vista = elenco->viewport();
    const QPoint centro = vista->rect().center();
    // Qt measures the angle in eighths of a degree, so 120 is one 15-degree notch; a positive
    // value scrolls up, here past the top.
    const auto rotella = [&](int angolo) {
        QWheelEvent e(centro, vista->mapToGlobal(centro), QPoint(), QPoint(0, angolo), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vista, &e);
    };
    rotella(120);
    settle();
    EXPECT_EQ(righe().size(), 6) << "one notch is no pull";
    // The second notch brings the total to 240, which does count as a pull.
    rotella(120);
    ASSERT_TRUE(attendiN(7)) << righe().join('\n').toStdString();
    salvaPng(QStringLiteral("assenze_ricaricate"));
}

// A row's sheet is a sheet of its own width, centred at the bottom, not a
// band across the whole window.
TEST_F(AssenzePageTest, RowSheetsAreSheetsNotBands) {
    entraHR();
    AssenzePage *p = apri();
    ASSERT_TRUE(p);
    // Wide enough to tell a card of at most 640 pixels from a band across the window.
    m_app->window()->resize(1440, 900);
    settle();
    // Row 0 is Anna's justified absence and row 1 Bruno's unjustified run, so both kinds of sheet
    // are covered.
    for (const auto &[indice, foglio] :
         {std::pair{0, "sheet_assenza"}, std::pair{1, "sheet_non_giustificata"}}) {
        SCOPED_TRACE(foglio);
        apriRiga(indice, QString::fromLatin1(foglio));
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(p);
        ASSERT_EQ(aperti.size(), 1);
        QWidget *carta = aperti.first()->card();
        EXPECT_LE(carta->width(), 640);
        // The tolerance absorbs integer rounding: a 640-pixel card from x = 400 in a 1440-pixel
        // overlay has its centre at 719, not 720.
        EXPECT_NEAR(carta->geometry().center().x(), aperti.first()->width() / 2, 2);
        salvaPng(QStringLiteral("assenze_") + QString::fromLatin1(foglio) +
                 QStringLiteral("_1440"));
        aperti.first()->dismiss();
        ASSERT_TRUE(attendiRighe());
    }
}

TEST_F(AssenzePageTest, FailedLoadShowsTheError) {
    entraHR();
    apri();
    // Set after the first load, so that the failure hits the change of month and not the opening.
    falliscanoLetture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("mese_successivo"));
    // This waits for loading to end, which a failed read must also bring about.
    ASSERT_TRUE(attendiRighe());
    auto *errore = trova<QLabel>(QStringLiteral("errore_assenze"));
    ASSERT_TRUE(errore);
    // Just the fixed first line is compared; what follows the line break is left open.
    EXPECT_TRUE(
        errore->text().startsWith(QStringLiteral("Non è stato possibile caricare le assenze.\n")));
    EXPECT_FALSE(trova(QStringLiteral("riga_assenza_0")));
    falliscanoLetture(QString());
    // Once reads work again, an ordinary change of month must be enough to recover from the error.
    clicca(QStringLiteral("mese_precedente"));
    ASSERT_TRUE(attendiRighe());
    EXPECT_EQ(righe().size(), 4);
}

// A month of a large company: only about a screenful of cards exists; a
// reload where one absence changed remakes that card alone and keeps the
// view; a search narrows keeping the cards of the rows it keeps.
TEST_F(AssenzePageTest, AThousandAbsencesBuildOnlyWhatIsSeen) {
    ASSERT_NO_FATAL_FAILURE(millecinquecento(QStringLiteral("Acme"), 2026, 1));
    entraHR();
    AssenzePage *p = apri();
    ASSERT_TRUE(p);
    auto *elenco = trova<ui::LongListView>(QStringLiteral("elenco_assenze"));
    ASSERT_TRUE(elenco);
    // The 1,500 new documents plus the fixture's four January rows for Acme.
    EXPECT_EQ(elenco->model()->rowCount(), 1504);
    EXPECT_GT(elenco->rowWidgets().size(), 3);
    EXPECT_LT(elenco->rowWidgets().size(), 40);

    QScrollBar *barra = elenco->verticalScrollBar();
    // Halfway down there are rows above and below, so a reload that lost the position would show.
    barra->setValue(barra->maximum() / 2);
    settle();
    const int valore = barra->value();
    // QPointer turns null when its widget is deleted, so cards removed by the reload can be
    // checked without touching freed memory.
    QList<QPointer<QWidget>> prima;
    for (QWidget *w : elenco->rowWidgets())
        prima << w;
    ASSERT_GE(prima.size(), 5);
    // Takes a card from the middle of those built, away from the edges of the view.
    const QString chi =
        prima[prima.size() / 2]->findChild<QLabel *>(QStringLiteral("nome_riga"))->text();
    ASSERT_TRUE(chi.startsWith(QStringLiteral("Persona ")));
    // "Persona " is eight characters long, so mid(8) leaves the digits: "Persona 0750" leads to
    // document x0750.
    unisci(QStringLiteral("tutteLeRichieste/x") + chi.mid(8), {{"numeroProtocollo", "P-9"}});
    QApplication::setActiveWindow(p->window());
    QTest::keyClick(p->window(), Qt::Key_F5);
    ASSERT_TRUE(attendiRighe());
    QWidget *cambiata = nullptr;
    // Looked up again by name, since the reload is expected to replace this card.
    for (QWidget *w : elenco->rowWidgets())
        if (w->findChild<QLabel *>(QStringLiteral("nome_riga"))->text() == chi)
            cambiata = w;
    ASSERT_TRUE(cambiata);
    QStringList testi;
    for (QLabel *l : cambiata->findChildren<QLabel *>())
        testi << l->text();
    EXPECT_TRUE(testi.contains(QStringLiteral("Prot. P-9"))) << testi.join('|').toStdString();
    int stesse = 0;
    for (const QPointer<QWidget> &w : prima)
        if (w && elenco->rowWidgets().contains(w.data()))
            ++stesse;
    // Cards are compared by identity: all but the changed one must be the same widgets as before.
    EXPECT_EQ(stesse, prima.size() - 1);
    EXPECT_EQ(barra->value(), valore);
    salvaPng(QStringLiteral("assenze_lunghe"));

    // Row names carry the index, so the view goes back to the top where row 0 is built.
    barra->setValue(0);
    settle();
    const QPointer<QWidget> primo = trova(QStringLiteral("riga_assenza_0"));
    ASSERT_TRUE(primo);
    const QString nome = primo->findChild<QLabel *>(QStringLiteral("nome_riga"))->text();
    digita(QStringLiteral("cerca_dipendente"), nome.toUpper());
    settle();
    ASSERT_EQ(righe().size(), 1) << righe().join('\n').toStdString();
    EXPECT_TRUE(righe().value(0).startsWith(nome + QStringLiteral(" | Malattia")));
    // The same widget must still be row 0: the search kept the card instead of building an equal
    // one.
    EXPECT_EQ(trova(QStringLiteral("riga_assenza_0")), primo.data());
}

// Under two other pages the page holds none of its rows. Back on top it loads
// again: the company, month and filters the user chose, a change written while
// it was covered, and the row it was scrolled to.
TEST_F(AssenzePageTest, CoveredByTwoPagesItComesBackWithItsChoicesAndCurrentRows) {
    ASSERT_NO_FATAL_FAILURE(millecinquecento(QStringLiteral("Beta"), 2025, 12));
    entraHR();
    apri();
    scegli(QStringLiteral("selettore_azienda"), 1);
    ASSERT_TRUE(attendiRighe());
    clicca(QStringLiteral("mese_precedente"));
    ASSERT_TRUE(attendiRighe());
    // Option 1 is "Malattia", the type of the bulk rows, so it narrows nothing by itself but must
    // be restored later.
    scegli(QStringLiteral("filtro_tipo"), 1);
    // Zero padding makes this match 1000 to 1499 and not, say, "Persona 0100", where a 0 follows
    // the space.
    digita(QStringLiteral("cerca_dipendente"), QStringLiteral("persona 1"));
    settle();
    auto *elenco = trova<ui::LongListView>(QStringLiteral("elenco_assenze"));
    ASSERT_TRUE(elenco);
    ASSERT_EQ(elenco->model()->rowCount(), 500); // Persona 1000 to 1499
    QScrollBar *barra = elenco->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    // The anchor records the row at the top by key, together with an offset, so it can be compared
    // after the list is rebuilt.
    const ui::LongListView::Anchor cima = elenco->anchor();
    ASSERT_TRUE(cima.key.startsWith(QStringLiteral("a_x"))) << cima.key.toStdString();

    ASSERT_TRUE(copriETorna(QStringLiteral("orv::AssenzePage"), [&] {
        // Runs while the page is covered. The key is "a_" plus the document id, so mid(2) turns
        // "a_x1234" into "x1234".
        unisci(QStringLiteral("tutteLeRichieste/") + cima.key.mid(2),
               {{"numeroProtocollo", "P-9"}});
    }));
    ASSERT_TRUE(attendiRighe());
    EXPECT_EQ(pagina()->aziendaInEffetto(), QStringLiteral("Beta"));
    EXPECT_EQ(mese(), QStringLiteral("dicembre 2025"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("cerca_dipendente"))->text(),
              QStringLiteral("persona 1"));
    EXPECT_EQ(trova<DropDownBox>(QStringLiteral("filtro_tipo"))->shownText(),
              QStringLiteral("Malattia"));
    EXPECT_EQ(trova<DropDownBox>(QStringLiteral("selettore_azienda"))->shownText(),
              QStringLiteral("Beta"));
    // Found again by name, because the earlier pointer may belong to a list that no longer exists.
    elenco = trova<ui::LongListView>(QStringLiteral("elenco_assenze"));
    // Finished loading does not yet mean scrolled back, so key and offset are polled until both
    // match.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return elenco->anchor().key == cima.key && elenco->anchor().offset == cima.offset;
        },
        5000))
        << elenco->anchor().key.toStdString() << " " << elenco->anchor().offset;
    EXPECT_EQ(elenco->model()->rowCount(), 500);
    QWidget *cambiata = elenco->rowWidget(cima.key);
    ASSERT_TRUE(cambiata);
    QStringList testi;
    for (QLabel *l : cambiata->findChildren<QLabel *>())
        testi << l->text();
    // The new protocol number proves that the rows were read again and not kept from before.
    EXPECT_TRUE(testi.contains(QStringLiteral("Prot. P-9"))) << testi.join('|').toStdString();
    salvaPng(QStringLiteral("assenze_dopo_indietro"));
}

} // namespace
} // namespace orv::test
