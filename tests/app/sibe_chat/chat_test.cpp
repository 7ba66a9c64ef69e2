/*
 * Drives the Sibe chat page from the user's side, from signing in to reading what is drawn. Each
 * test signs in with entra, prepares scripted replies, stored conversations or failures, and only
 * then opens the page with apriChat, so the page starts on known data. Actions go through widgets
 * found by object name; results are read from the page's model, the drawn entries, the recorded
 * chatSibe calls and the stored documents. Scripted replies move forward with avanza, while rows
 * that come from stored data are awaited with qWaitFor.
 */
#include "custom_code/widgets/bolla_sibe.h"
#include "custom_code/widgets/sibe_chat_list.h"
#include "platform/ui/markdown_view.h"
#include "platform/ui/side_drawer.h"
#include "sibe_chat/sessioni_sibe.h"
#include "sibe_chat/sibe_chat_widget.h"
#include "tests/app/sibe_chat/sibe_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// Both flags must be on for the chat itself to open: with consensoSibe false, the menu entry leads
// to the consent page instead.
const QVariantMap kConsenso{{QStringLiteral("puoUsareSibe"), true},
                            {QStringLiteral("consensoSibe"), true}};

// Looks widgets up afresh on each call instead of keeping pointers, so a helper still works after
// the page has remade its rows or bubbles.
class ChatTest : public SibeTest {
protected:
    // Null when the page on show is of another type. The helpers below use the result unchecked,
    // so call them only once apriChat has brought up the chat.
    SibeChatWidget *chat() const { return qobject_cast<SibeChatWidget *>(paginaCorrente()); }
    SibeChatList *lista() const { return chat()->lista(); }
    QLineEdit *campo() const { return trova<QLineEdit>(QStringLiteral("sibe_campo")); }
    // The user's entries with this text now drawn.
    int bolleUtente(const QString &testo) const {
        // Counts matches instead of stopping at the first, because a result of 2 is the failure to
        // catch: the local entry and the server's copy of the same message both drawn. Both texts
        // are trimmed, and a reply that repeats the question is left out.
        int n = 0;
        for (const VoceSibe &v : lista()->vociMostrate())
            n += v.utente && v.testo.trimmed() == testo.trimmed() ? 1 : 0;
        return n;
    }
    // The row of a saved conversation in the list on show.
    QWidget *riga(const QString &id) const {
        // Matches on the sessioneId property, since two conversations may share a title. Null
        // means that no row widget exists now: the list may still be loading, or the row may lie
        // outside the part in view.
        for (QWidget *w :
             chat()->sessioni()->findChildren<QWidget *>(QStringLiteral("sessione_riga")))
            if (w->property("sessioneId").toString() == id)
                return w;
        return nullptr;
    }
    // Sends with the button, because Return does nothing in this field.
    void invia(const QString &testo) {
        digita(QStringLiteral("sibe_campo"), testo);
        clicca(QStringLiteral("sibe_invia"));
    }
};

class LarghezzaChat : public ChatTest, public ::testing::WithParamInterface<int> {};

TEST_P(LarghezzaChat, ElencoAccantoOppureNelCassetto) {
    const int larghezza = GetParam();
    // Restates the page's threshold: 899 is the last narrow width and 900 the first wide one.
    const bool ampia = larghezza >= 900;
    entra(kConsenso, larghezza);
    conversazione(QStringLiteral("s-vecchia"), QStringLiteral("Ferie estive"),
                  m_clock.now().addDays(-1), {QStringLiteral("Ferie?"), QStringLiteral("Sì")});
    apriChat();
    ASSERT_EQ(chat()->width(), larghezza);
    EXPECT_EQ(chat()->layoutAmpio(), ampia);
    // The column and the history button exclude each other, so one of these two lookups must be
    // null at either width.
    EXPECT_EQ(trova(QStringLiteral("sibe_colonna_sessioni")) != nullptr, ampia);
    EXPECT_EQ(trova(QStringLiteral("sibe_cronologia")) != nullptr, !ampia);
    // A new, empty conversation that no saved one matches.
    EXPECT_TRUE(chat()->modello()->sessioneAperta.startsWith(QStringLiteral("session-")));
    EXPECT_TRUE(lista()->vociMostrate().isEmpty());
    EXPECT_EQ(campo()->placeholderText(), QStringLiteral("Scrivi un messaggio..."));
    // The stored conversation reaches the list some time after the page opens, so its row is
    // awaited before its properties are read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return riga(QStringLiteral("s-vecchia")); }, 5000));
    EXPECT_FALSE(riga(QStringLiteral("s-vecchia"))->property("corrente").toBool());
    salvaPng(QStringLiteral("sibe_chat_") + QString::number(larghezza));
    // The wide layout has the list always beside the messages; what follows needs the drawer and
    // applies to 899 only.
    if (ampia)
        return;
    clicca(QStringLiteral("sibe_cronologia"));
    ASSERT_TRUE(chat()->drawer()->isOpen());
    EXPECT_EQ(chat()->drawer()->panel()->width(), 280);
    salvaPng(QStringLiteral("sibe_chat_cassetto"));
    // Picking a conversation opens it and closes the drawer.
    QTest::mouseClick(riga(QStringLiteral("s-vecchia")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(chat()->drawer()->isOpen());
    EXPECT_EQ(chat()->modello()->sessioneAperta, QStringLiteral("s-vecchia"));
    // The two stored texts, question and answer, give two entries.
    EXPECT_EQ(lista()->vociMostrate().size(), 2);
}

// One value on each side of the threshold, so moving it by a single pixel either way fails a case.
INSTANTIATE_TEST_SUITE_P(Larghezze, LarghezzaChat, ::testing::Values(899, 900));

// Follows one message through its whole life: drawn locally at once, replaced by the server's
// copy, then answered. The user's bubble is counted at each stage, because the handover between
// the two copies is where a double would appear.
TEST_F(ChatTest, InvioRiuscitoMaiDueVolteLaStessaBolla) {
    entra(kConsenso);
    serverSibe(QStringLiteral("Hai **12 giorni** di ferie."));
    apriChat();
    // Read before sending, so that the call and the saved row can later be shown to belong to the
    // conversation that was open from the start.
    const QString sessione = chat()->modello()->sessioneAperta;
    // Enter does not send.
    digita(QStringLiteral("sibe_campo"), QStringLiteral("Quante ferie ho?"));
    QTest::keyClick(campo(), Qt::Key_Return);
    settle();
    // The recorded calls are checked as well as the page, so a message sent without being drawn
    // would still be noticed.
    EXPECT_TRUE(chiamate(QStringLiteral("chatSibe")).isEmpty());

    clicca(QStringLiteral("sibe_invia"));
    // On its way: the field is empty, the text drawn once, Sibe typing, send disabled.
    EXPECT_EQ(campo()->text(), QString());
    EXPECT_EQ(bolleUtente(QStringLiteral("Quante ferie ho?")), 1);
    EXPECT_TRUE(lista()->digitazioneMostrata());
    EXPECT_FALSE(trova(QStringLiteral("sibe_invia"))->isEnabled());
    salvaPng(QStringLiteral("sibe_chat_in_volo"));
    // The server's copy arrives: still drawn once.
    avanza(500ms);
    EXPECT_EQ(bolleUtente(QStringLiteral("Quante ferie ho?")), 1);
    // By now the last entry carries a time.
    EXPECT_FALSE(lista()->vociMostrate().last().ora.isEmpty());
    avanza(1500ms);
    // One question and one reply. A local copy left behind after the server's had arrived would
    // make three.
    ASSERT_EQ(lista()->vociMostrate().size(), 2);
    EXPECT_EQ(bolleUtente(QStringLiteral("Quante ferie ho?")), 1);
    EXPECT_FALSE(lista()->digitazioneMostrata());
    EXPECT_TRUE(trova(QStringLiteral("sibe_invia"))->isEnabled());
    EXPECT_FALSE(trova(QStringLiteral("sibe_errore")));
    // value(0) gives a default call when none was recorded, so the checks below fail instead of
    // reading past the end of an empty list.
    const Chiamata c = chiamate(QStringLiteral("chatSibe")).value(0);
    EXPECT_EQ(c.args.value(QStringLiteral("sessionId")).toString(), sessione);
    // A message from the page has no document attached. The dialog about a document does send
    // contesto, and it waits 120 s where the page waits 60 s.
    EXPECT_FALSE(c.args.contains(QStringLiteral("contesto")));
    EXPECT_EQ(c.timeout, 60s);
    // The saved conversation shows up, highlighted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return riga(sessione); }, 5000));
    EXPECT_TRUE(riga(sessione)->property("corrente").toBool());
    // A lower bound, so extra scroll requests during the exchange are accepted; fewer than three
    // are not.
    EXPECT_GE(lista()->scorrimentiRichiesti(), 3);

    // The reply's copy button.
    clicca(QStringLiteral("copia_risposta"));
    // The clipboard gets the Markdown source with its asterisks, not the text as rendered.
    EXPECT_EQ(m_appunti->text(), QStringLiteral("Hai **12 giorni** di ferie."));
    EXPECT_EQ(messaggio(), QStringLiteral("Risposta copiata"));
    salvaPng(QStringLiteral("sibe_chat_risposta"));
    avanza(1100ms);
    EXPECT_EQ(messaggio(), QString());
}

// A short question sits on one line of its bubble; a long one fills the
// bubble's width and wraps.
TEST_F(ChatTest, LaBollaDellUtenteTieneUnaDomandaCortaSuUnaRiga) {
    entra(kConsenso);
    serverSibe(QStringLiteral("Sì."));
    apriChat();
    const QString lunga =
        QStringLiteral("Quante ore di permesso mi restano quest'anno? ").repeated(6);
    // Each message is given its full 2000 ms before the next, since the send button stays disabled
    // while a reply is awaited.
    invia(QStringLiteral("Quante ferie ho ancora?"));
    avanza(2000ms);
    invia(lunga);
    avanza(2000ms);
    settle();
    QList<BollaSibe *> bolle;
    for (BollaSibe *b : lista()->findChildren<BollaSibe *>())
        if (b->utente())
            bolle << b;
    // Must hold before the indexing below, which takes the bubbles in the order sent: the short
    // question first, the long one second.
    ASSERT_EQ(bolle.size(), 2);
    auto *corta = qobject_cast<QLabel *>(bolle[0]->vistaTesto());
    auto *lungaVista = qobject_cast<QLabel *>(bolle[1]->vistaTesto());
    ASSERT_TRUE(corta && lungaVista);
    // Heights are compared with two lines, not one, to leave room for margins. With a line spacing
    // of 20, the short label must stay under 40 and the long one must go over it.
    const int riga = corta->fontMetrics().lineSpacing();
    EXPECT_LT(corta->height(), riga * 2) << corta->height();
    EXPECT_GT(lungaVista->height(), riga * 2);
    EXPECT_GT(lungaVista->width(), corta->width());
    salvaPng(QStringLiteral("sibe_chat_bolle_utente"));
}

TEST_F(ChatTest, InvioFallitoRestituisceIlTestoEsatto) {
    entra(kConsenso);
    // This failing answer stays in force until serverSibe replaces it further down, so the first
    // real message fails and the second goes through.
    rispondi(QStringLiteral("chatSibe"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("unavailable"), QStringLiteral("Sibe è in manutenzione"));
    });
    apriChat();
    // Blanks only: nothing happens.
    invia(QStringLiteral("   "));
    EXPECT_TRUE(chiamate(QStringLiteral("chatSibe")).isEmpty());

    invia(QStringLiteral("  Quante ferie ho?  "));
    ASSERT_TRUE(trova(QStringLiteral("sibe_errore")));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("sibe_errore_testo"))->text(),
              QStringLiteral("Sibe è in manutenzione"));
    // The outer blanks come back too, so the user can try again by pressing send, without typing
    // anything.
    EXPECT_EQ(campo()->text(), QStringLiteral("  Quante ferie ho?  "));
    // The entry drawn when the message left is taken away on failure; otherwise the text would
    // stand both in the list and in the field.
    EXPECT_TRUE(lista()->vociMostrate().isEmpty());
    salvaPng(QStringLiteral("sibe_chat_errore"));

    // Picking the open conversation keeps the error; sending again clears it.
    chat()->_apriSessione(chat()->modello()->sessioneAperta);
    EXPECT_TRUE(trova(QStringLiteral("sibe_errore")));
    serverSibe(QStringLiteral("Ok"));
    clicca(QStringLiteral("sibe_invia"));
    EXPECT_FALSE(trova(QStringLiteral("sibe_errore")));
    // last() is needed because the failed call was recorded as well. The text goes out with its
    // blanks: a message of blanks alone is held back, but one with content is not trimmed.
    EXPECT_EQ(chiamate(QStringLiteral("chatSibe")).last().args.value("messaggio").toString(),
              QStringLiteral("  Quante ferie ho?  "));
}

TEST_F(ChatTest, NuovaConversazioneMentreSiAttende) {
    entra(kConsenso);
    serverSibe(QStringLiteral("Risposta lenta"), 5s, 4s);
    apriChat();
    // The id has to be kept here, since pressing the new conversation button replaces
    // sessioneAperta and the late reply is looked up under the old one.
    const QString prima = chat()->modello()->sessioneAperta;
    invia(QStringLiteral("Prima domanda"));
    clicca(QStringLiteral("sibe_nuova"));
    const QString dopo = chat()->modello()->sessioneAperta;
    ASSERT_NE(dopo, prima);
    // Still busy, the text on its way drawn in the new conversation.
    EXPECT_TRUE(chat()->modello()->occupato);
    EXPECT_EQ(bolleUtente(QStringLiteral("Prima domanda")), 1);
    EXPECT_TRUE(lista()->digitazioneMostrata());
    avanza(5s);
    EXPECT_FALSE(chat()->modello()->occupato);
    // Once the reply is in, the entry that was on its way leaves the new conversation, which stays
    // empty: neither question nor answer belongs to it.
    EXPECT_TRUE(lista()->vociMostrate().isEmpty());
    EXPECT_EQ(leggi(QStringLiteral("chatSibe/") + prima + QStringLiteral("/messaggi/r1"))
                  .value(QStringLiteral("testo")),
              QVariant(QStringLiteral("Risposta lenta")));
}

TEST_F(ChatTest, RiapreUnaConversazioneSalvata) {
    entra(kConsenso);
    // The three conversations are written out of date order, 40 days, 1 day and 1 year old, so a
    // list that kept the order of writing would fail the title checks.
    conversazione(QStringLiteral("s-marzo"), QStringLiteral("Permessi"), m_clock.now().addDays(-40),
                  {QStringLiteral("Permessi?"), QStringLiteral("Ne hai *tre*.")});
    conversazione(QStringLiteral("s-ieri"), QStringLiteral("   "), m_clock.now().addDays(-1),
                  {QStringLiteral("Ciao")});
    const QString lungo = QStringLiteral("Una domanda molto lunga sulle ferie ").repeated(6);
    conversazione(QStringLiteral("s-lunga"), lungo, m_clock.now().addYears(-1),
                  {QStringLiteral("?")});
    apriChat();
    ASSERT_TRUE(QTest::qWaitFor([this] { return riga(QStringLiteral("s-lunga")); }, 5000));
    settle();
    // Newest first, a blank title read as a new conversation.
    const QList<QLabel *> titoli =
        chat()->sessioni()->findChildren<QLabel *>(QStringLiteral("sessione_titolo"));
    // Guards the fixed indexes used on the titles below.
    ASSERT_EQ(titoli.size(), 3);
    EXPECT_EQ(titoli[0]->text(), QStringLiteral("Nuova conversazione"));
    EXPECT_EQ(titoli[1]->text(), QStringLiteral("Permessi"));
    // A long title: two lines, the rest cut with an ellipsis.
    EXPECT_EQ(titoli[2]->text().count(QLatin1Char('\n')), 1) << titoli[2]->text().toStdString();
    // The cut is made in the label's own text, with a real newline and the character U+2026, which
    // is why it can be read back from text().
    EXPECT_TRUE(titoli[2]->text().endsWith(QChar(0x2026))) << titoli[2]->text().toStdString();
    QTest::mouseClick(riga(QStringLiteral("s-marzo")), Qt::LeftButton);
    settle();
    EXPECT_EQ(chat()->modello()->sessioneAperta, QStringLiteral("s-marzo"));
    EXPECT_TRUE(riga(QStringLiteral("s-marzo"))->property("corrente").toBool());
    ASSERT_EQ(lista()->vociMostrate().size(), 2);
    EXPECT_TRUE(lista()->vociMostrate()[0].utente);
    EXPECT_EQ(lista()->vociMostrate()[1].testo, QStringLiteral("Ne hai *tre*."));
    // The second bubble is the reply; value() gives null if it was never made, which the next
    // check catches.
    auto *bolla = lista()->findChildren<BollaSibe *>().value(1);
    ASSERT_TRUE(bolla);
    auto *markdown = qobject_cast<ui::MarkdownView *>(bolla->vistaTesto());
    ASSERT_TRUE(markdown);
    // The entry keeps the source with asterisks while the view's document has lost them, which
    // shows that the reply is rendered as Markdown and not just displayed.
    EXPECT_EQ(markdown->document()->toPlainText(), QStringLiteral("Ne hai tre."));
    salvaPng(QStringLiteral("sibe_chat_riaperta"));
}

// A conversation stored without `ultimoMessaggio` is listed too, last and
// without a date; another user's never.
TEST_F(ChatTest, UnaConversazioneSenzaDataCompareInFondo) {
    entra(kConsenso);
    conversazione(QStringLiteral("s-ieri"), QStringLiteral("Ferie"), m_clock.now().addDays(-1),
                  {QStringLiteral("Ferie?")});
    // Written field by field because the conversazione helper takes a date, and here the document
    // must have no ultimoMessaggio at all.
    scrivi(
        QStringLiteral("chatSibe/s-senza-data"),
        {{QStringLiteral("idUtente"), m_uid}, {QStringLiteral("titolo"), QStringLiteral("Turni")}});
    scrivi(QStringLiteral("chatSibe/s-altrui"), {{QStringLiteral("idUtente"), QStringLiteral("x")},
                                                 {QStringLiteral("titolo"), QStringLiteral("No")}});
    apriChat();
    ASSERT_TRUE(QTest::qWaitFor([this] { return riga(QStringLiteral("s-senza-data")); }, 5000));
    settle();
    const QList<QLabel *> titoli =
        chat()->sessioni()->findChildren<QLabel *>(QStringLiteral("sessione_titolo"));
    // Exactly two: a third title would be the conversation whose idUtente is another user's.
    ASSERT_EQ(titoli.size(), 2);
    EXPECT_EQ(titoli[0]->text(), QStringLiteral("Ferie"));
    EXPECT_EQ(titoli[1]->text(), QStringLiteral("Turni"));
    EXPECT_FALSE(riga(QStringLiteral("s-altrui")));
    // The date label must be missing altogether, not present with no text.
    EXPECT_FALSE(
        riga(QStringLiteral("s-senza-data"))->findChild<QLabel *>(QStringLiteral("sessione_data")));
    salvaPng(QStringLiteral("sibe_chat_senza_data"));
}

TEST_F(ChatTest, ElenchiNonDisponibili) {
    entra(kConsenso);
    // Set before the page opens, so that the listeners it starts meet the refusal from the
    // beginning.
    falliscanoAscolti(QStringLiteral("permission-denied"));
    apriChat();
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("sessioni_errore")); }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("sessioni_errore"))->text(),
              QStringLiteral("Cronologia non disponibile."));
    EXPECT_FALSE(trova(QStringLiteral("sessione_nuova")));
    // The history and the messages report their failure separately, so each has its own wait. The
    // history shows a fixed sentence, the message list also gives the reason.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !lista()->erroreMostrato().isEmpty(); }, 5000));
    EXPECT_EQ(lista()->erroreMostrato(), QStringLiteral("Errore: ascolto rifiutato"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("sibe_messaggi_errore"))->text(),
              QStringLiteral("Errore: ascolto rifiutato"));
    salvaPng(QStringLiteral("sibe_chat_elenchi_non_disponibili"));
}

TEST_F(ChatTest, IlLinkDiUnaRispostaNonApreNiente) {
    entra(kConsenso);
    conversazione(QStringLiteral("s-link"), QStringLiteral("Link"), m_clock.now(),
                  {QStringLiteral("Dove?"), QStringLiteral("[Apri](https://example.org/x)")});
    apriChat();
    chat()->_apriSessione(QStringLiteral("s-link"));
    settle();
    auto *bolla = lista()->findChildren<BollaSibe *>().value(1);
    ASSERT_TRUE(bolla);
    auto *markdown = qobject_cast<ui::MarkdownView *>(bolla->vistaTesto());
    ASSERT_TRUE(markdown);
    QTextCursor cursore(markdown->document());
    // The link is the whole reply, so position 1 lies inside its text. cursorRect is in viewport
    // coordinates, which is why the click goes to the viewport and not to the view.
    cursore.setPosition(1);
    const QPoint punto = markdown->cursorRect(cursore).center();
    QTest::mouseClick(markdown->viewport(), Qt::LeftButton, {}, punto);
    settle();
    EXPECT_TRUE(m_link->requested().isEmpty());
    EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::SibeChatWidget"));
}

// Two hundred saved conversations: only about a screenful of rows exists; a
// renamed conversation remakes its row alone and the list keeps its place.
TEST_F(ChatTest, DuecentoConversazioniSoloQuelleInVista) {
    entra(kConsenso);
    // Ids are padded to three digits, s000 to s199, and each is ten minutes older than the one
    // before: s000 is 10 minutes old, s199 2000 minutes.
    for (int i = 0; i < 200; ++i)
        scrivi(QStringLiteral("chatSibe/s%1").arg(i, 3, 10, QLatin1Char('0')),
               {{QStringLiteral("idUtente"), m_uid},
                {QStringLiteral("titolo"), QStringLiteral("Domanda %1").arg(i)},
                {QStringLiteral("ultimoMessaggio"), m_clock.now().addSecs(-600LL * (i + 1))}});
    apriChat();
    ElencoSessioniSibe *elenco = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            // The list is looked up again on each pass, so the wait never holds a pointer to one
            // that has since been replaced.
            elenco = chat()->sessioni()->findChild<ElencoSessioniSibe *>();
            return elenco && elenco->vista()->rowWidgets().size() > 3;
        },
        5000));
    ui::LongListView *vista = elenco->vista();
    EXPECT_EQ(vista->model()->rowCount(), 200);
    EXPECT_LT(vista->rowWidgets().size(), 50);

    QScrollBar *barra = vista->verticalScrollBar();
    // Half way down there are rows above and below the view, so a list rebuilt from the top would
    // show up as a changed scroll value.
    barra->setValue(barra->maximum() / 2);
    settle();
    const int valore = barra->value();
    // QPointer turns null when its widget is deleted, so the later count can pass over a remade
    // row without touching freed memory.
    QList<QPointer<QWidget>> prima;
    for (QWidget *w : vista->rowWidgets())
        prima << w;
    ASSERT_GE(prima.size(), 5);
    const QString id = prima[prima.size() / 2]->property("sessioneId").toString();
    // Only the title changes, not the date that gives the order, so the row has no reason to move.
    unisci(QStringLiteral("chatSibe/") + id, {{QStringLiteral("titolo"), "Rinominata"}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            QWidget *r = vista->rowWidget(id);
            auto *t = r ? r->findChild<QLabel *>(QStringLiteral("sessione_titolo")) : nullptr;
            return t && t->text() == QStringLiteral("Rinominata");
        },
        5000));
    int stesse = 0;
    for (const QPointer<QWidget> &w : prima)
        if (w && vista->rowWidgets().contains(w.data()))
            ++stesse;
    // Just the renamed row may be a new widget: with 12 rows noted before, 11 must still be the
    // same objects.
    EXPECT_EQ(stesse, prima.size() - 1);
    EXPECT_EQ(barra->value(), valore);
    salvaPng(QStringLiteral("sibe_sessioni_lunghe"));
}

} // namespace
} // namespace orv::test
