#pragma once

#include "auth/base_auth_user_provider.h"
#include "auth/session_hooks.h"
#include "backend/backend.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "main/my_app.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/core/clock.h"
#include "platform/db/embedded.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/http_fetcher.h"
#include "platform/desktop/link_opener.h"
#include "platform/desktop/share_service.h"
#include "platform/functions/fake_functions_client.h"
#include "platform/messaging/messaging.h"
#include "platform/storage/embedded_file_storage.h"
#include "tests/app/support/database_con_guasti.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"
#include "tests/support/test_support.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orv {
class RoutePage;
}

namespace orv::test {

// The running program for page tests: its root (`MyApp`, with the desktop
// navigation column) on a fresh embedded database in strict index mode, the
// embedded accounts on the same file, the fake server functions and the
// manual clock. Every page test derives from it:
//
//   class MiaPaginaTest : public PaginaTest {};
//   TEST_F(MiaPaginaTest, ...) {
//       account("anna@example.com", {{"azienda", "Acme"}, {"privacy", true}});
//       rispondi("miaFunzione", [](const QJsonObject &args) { return successo({...}); });
//       avvia();                              // or avviaProgramma(): the real start-up
//       accediDalLogin("anna@example.com");   // lands on the time home page
//       m_app->router()->pushNamed("miaPagina");
//       ASSERT_TRUE(attendiPagina("orv::MiaPaginaWidget"));
//       digita("campo", "testo"); clicca("bottone");
//       EXPECT_EQ(messaggio(), "...");
//       salvaPng("mia_pagina");
//   }
class PaginaTest : public ::testing::Test {
protected:
    // The password of every account made by `account`.
    static constexpr const char *kPassword = "segreta123";

    using Chiamata = functions::FakeFunctionsClient::Call;
    using Risposta = functions::FakeFunctionsClient::Answer;
    // Answers one call of a server function from its arguments.
    using Gestore = std::function<Risposta(const QJsonObject &args)>;

    void SetUp() override;
    void TearDown() override;

    // --- Server functions -------------------------------------------------
    // Every call of `nome` from now on is answered by `gestore` (replacing an
    // earlier one). "contaPendingPerTipo" is answered from `m_pending`,
    // `m_fallisce` and `m_ritardo` unless a test gives its own. A function
    // nobody answers fails with "not-found".
    void rispondi(const QString &nome, Gestore gestore);
    static Risposta successo(const QJsonValue &risultato = {},
                             std::chrono::milliseconds ritardo = {});
    static Risposta fallimento(const QString &codice, const QString &messaggio = {},
                               std::chrono::milliseconds ritardo = {});
    // The calls made so far to `nome`.
    QList<Chiamata> chiamate(const QString &nome) const { return m_functions->callsTo(nome); }

    // --- Data ------------------------------------------------------------
    // Writes a document (QStringList values become arrays); fails the test on error.
    void scrivi(const QString &path, const QVariantMap &data);
    // The same, merging the fields into the stored document (as a server's update does).
    void unisci(const QString &path, const QVariantMap &data);
    // From now on every one-shot read of the program fails with `codice`
    // (empty: reads work again); writes and live queries go on working.
    void falliscanoLetture(const QString &codice);
    // From now on every live query the program opens fails with `codice`
    // before its first answer (empty: they work again).
    void falliscanoAscolti(const QString &codice);
    // Every live query opened since the first fault call that has answered
    // fails now with `codice` and delivers nothing more; gives how many.
    int guastaAscoltiAperti(const QString &codice);
    // From now on every write to a document path for which `codice` gives a
    // code is refused with it (an empty function: writes work again).
    void rifiutaScritture(std::function<QString(const QString &percorso)> codice);
    // Live queries for which `tieni` is true get no answer until
    // `rifiutaAscoltiTrattenuti` refuses them with `codice`; gives how many.
    void trattieniAscolti(std::function<bool(const db::Query &query)> tieni);
    int rifiutaAscoltiTrattenuti(const QString &codice);
    // Queries for which `codice` gives a code fail with it (see DatabaseConGuasti).
    void rifiutaQuery(std::function<QString(const db::Query &query)> codice);
    // Reads of documents for which `codice` gives a code, one-shot or live,
    // are refused with it (an empty function: they work again).
    void rifiutaDocumenti(std::function<QString(const QString &percorso)> codice);
    // From now on every batch commit fails with `codice` and writes nothing
    // (empty: commits work again); the next `dopo` commits still go through.
    void falliscanoCommit(const QString &codice, int dopo = 0);
    // Batches committed since the first call (which starts counting and answers 0).
    int commitEseguiti();
    // From now on every write of the program fails with `codice` and the
    // message "scrittura rifiutata" (empty: writes work again).
    void falliscanoScritture(const QString &codice);
    // From now on one-shot query reads wait until `rilascia` lets them go on,
    // the latest first (so an earlier read answers late).
    void trattieniLetture();
    void rilasciaLetture();
    // From now on every write (commit) waits until `rilasciaScritture` lets
    // the held ones go on, in order; `scrittureInAttesa` counts them.
    void trattieniScritture();
    void rilasciaScritture();
    int scrittureInAttesa();
    // The program's commits since the first call (which starts recording and
    // answers none): per commit, the collections it writes to.
    QList<QStringList> commitFatti();
    // One-shot query reads of collection `raccolta` since the first call
    // (which starts counting and answers 0).
    int lettureDi(const QString &raccolta);
    // Live queries of collection `raccolta` opened since the first call
    // (which starts counting and answers 0).
    int ascoltiDi(const QString &raccolta);
    // Reads a document's fields (empty when missing).
    QVariantMap leggi(const QString &path);
    // A new account with password `kPassword` and its users document holding
    // `campi` plus "email" and "uid"; signed out again. Returns the uid.
    QString account(const QString &email, QVariantMap campi);
    // A new account made as the server makes it: through a second sign-in
    // service on the same file, so the program's own session is untouched.
    // Returns the uid (empty when refused, e.g. an e-mail already in use).
    QString accountEsterno(const QString &email, const QString &password);

    // --- The program -----------------------------------------------------
    // The program in a window `larghezza` wide, past its splash (login page shown).
    void avvia(int larghezza = 1280);
    // The real start-up instead (`runApplication` in a main window of
    // `larghezza`, with this fixture's services), past its splash.
    void avviaProgramma(int larghezza = 1280);
    // Signs in directly through the sign-in manager (not through the page),
    // waits for the record and, when the column is shown, for its first counts.
    void accedi(const QString &email);
    // Signs in as a user would: types into the login page's fields, presses
    // "Accedi" and waits until the login page has gone.
    void accediDalLogin(const QString &email,
                        const QString &password = QString::fromLatin1(kPassword));
    // Signs out and lets the login page come back.
    void esci();
    // The page on top of the router, and its class name ("splash" while it shows the splash).
    QWidget *paginaCorrente() const;
    QString paginaMostrata() const;
    // Waits (up to 5 s) until the page of class `classe` is on top.
    bool attendiPagina(const QString &classe);
    // Covers the page on top with two more, as the Home button pressed twice
    // does, and checks it was let go; runs `intanto` meanwhile, goes BACK to it
    // and returns it rebuilt once it shows `classe` (nullptr and a failure if not).
    QWidget *copriETorna(const QString &classe, const std::function<void()> &intanto = {});
    // The same while an action of the page is held half-way (a read, a batch
    // or a server call kept waiting by the test): the page must stay whole
    // while it waits; `rilascia` lets the action go on and waits for its
    // outcome, then the page must be let go before it comes back.
    QWidget *copriConAzioneInCorso(const QString &classe, const std::function<void()> &rilascia);
    // The desktop navigation column when shown.
    ColonnaNavDesktop *colonna() const;

    // --- Driving the page ------------------------------------------------
    // The visible widget with objectName `nome` in the program's windows
    // (bottom sheets and dialogs included); nullptr when none.
    QWidget *trova(const QString &nome) const;
    template <typename T> T *trova(const QString &nome) const {
        return qobject_cast<T *>(trova(nome));
    }
    // Clicks the widget named `nome` in its centre (the click reaches the child
    // under the pointer first); fails the test when missing.
    void clicca(const QString &nome);
    // Replaces the text of the field named `nome` (a line edit, a text edit,
    // or a widget holding one) by typing `testo`.
    void digita(const QString &nome, const QString &testo);
    // Answers the open time picker as a user does: types the hour and the
    // minutes into its field, then presses "OK".
    void scegliOra(const QTime &ora);
    // Answers the open date picker with `giorno`, then presses "OK".
    void scegliData(const QDate &giorno);
    // Closes the open date or time picker with its cancel button.
    void annullaScelta();
    // The short message shown at the bottom of the window (empty when none).
    QString messaggio() const;
    // Saves a picture of the program's window (or of `w`) as `nome`.png in outputDir().
    void salvaPng(const QString &nome) const;
    static void salvaPng(QWidget *w, const QString &nome) { test::salvaPng(w, nome); }

    template <typename T> static T esegui(QCoro::Task<T> task) { return run(std::move(task)); }

    // Whether the sign-in service changes an e-mail at once (set in a derived
    // fixture's constructor; otherwise only through a verification link).
    bool m_cambioEmailDiretto = false;

    core::ScopedClock m_clock;
    QTemporaryDir m_dir;
    std::shared_ptr<db::EmbeddedDatabase> m_db;
    std::shared_ptr<auth::EmbeddedAuthService> m_auth;
    // The keyring of the program's sign-in (its delete job may be made slow).
    std::shared_ptr<FakeKeyring> m_portachiavi;
    std::shared_ptr<messaging::LocalMessaging> m_messaging;
    std::shared_ptr<functions::FakeFunctionsClient> m_functions;
    // Pictures by address (installed as the application's HTTP fetcher).
    std::shared_ptr<desktop::FakeHttpFetcher> m_http;
    // Records the links the program opens (installed as its link opener).
    std::shared_ptr<desktop::FakeLinkOpener> m_link;
    // Records what the program copies (installed as its clipboard).
    std::shared_ptr<desktop::FakeClipboard> m_appunti;
    // The file storage (in the test's folder) and the scripted file picker.
    std::shared_ptr<storage::EmbeddedFileStorage> m_storage;
    std::shared_ptr<desktop::FakeFilePicker> m_picker;
    // The scripted saver and share sheet (installed as the program's).
    std::shared_ptr<desktop::FakeFileSaver> m_saver;
    std::shared_ptr<desktop::FakeShareService> m_share;
    // Answers of "contaPendingPerTipo" by `tipo`; types in `m_fallisce` fail.
    QHash<QString, int> m_pending;
    QSet<QString> m_fallisce;
    std::chrono::milliseconds m_ritardo{0};
    MyApp *m_app = nullptr;
    std::shared_ptr<DatabaseConGuasti> m_guasti;
    QPointer<PostoColonnaNav> m_posto;

private:
    QWidget *m_finestra = nullptr;
    static void azzeraStatoGlobale();
    // BACK twice to `rotta`; the page rebuilt once it shows `classe`.
    QWidget *tornaA(RoutePage *rotta, const QString &classe);
    void scriviCon(const QString &path, const QVariantMap &data, bool merge);
    // The database in between that fails or counts on request (installed once).
    void installaGuasti();
    std::optional<Risposta> risposta(const Chiamata &chiamata);

    QHash<QString, Gestore> m_gestori;
};

} // namespace orv::test
