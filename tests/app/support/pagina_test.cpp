/*
 * Runs the whole desktop program inside a Google Test fixture, over an embedded database, an
 * embedded account service and fakes for the outside services, and drives its widgets the way a
 * user would. SetUp installs these services as process-wide globals and TearDown takes them out
 * again, so a test must not keep using them past its end. A test normally prepares accounts and
 * documents, starts the program, signs in, then clicks, types and waits. Program traffic can be
 * routed through a fault-injecting database wrapper, while the fixture's own reads and writes go
 * straight to the real one.
 */
#include "tests/app/support/pagina_test.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_auth_manager.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "backend/schema/util/firestore_util.h"
#include "components/accesso_menu/accesso_rotte.h"
#include "components/accesso_menu/informativa_obbligata.h"
#include "components/avvio_componenti/avvio_componenti.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/utente_corrente/utente_corrente.h"
#include "custom_code/actions/action_services.h"
#include "main/main.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/theme_look.h"
#include "tests/support/fake_keyring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>

#include <QCoro/QCoroTask>

namespace orv::test {

// Google Test skips the test body when an assertion here fails but still runs TearDown, so
// TearDown has to cope with services that were never created.
void PaginaTest::SetUp() {
    // The program's look: the theme's font and thin scroll bars.
    installThemeLook();
    ASSERT_TRUE(m_dir.isValid());
    // The database and the account service open this same file, and accountEsterno builds the same
    // path again; the three must stay equal for accounts to be shared.
    const QString path = m_dir.filePath(QStringLiteral("orvanto.sqlite"));
    db::EmbeddedOptions options;
    options.indexFile = QStringLiteral(ORVANTO_INDEX_FILE);
    options.strictIndexes = true;
    auto database = db::openEmbeddedDatabase(path, options);
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
    m_db = database.value();
    setFirestore(m_db);
    auth::EmbeddedAuthOptions authOptions;
    authOptions.databasePath = path;
    authOptions.hashCost = auth::PasswordHashCost::minimum();
    // Read once, here: changing the flag in a test body has no effect on the service already
    // opened.
    authOptions.allowDirectEmailChange = m_cambioEmailDiretto;
    m_portachiavi = std::make_shared<FakeKeyring>();
    auto service = auth::EmbeddedAuthService::open(authOptions, m_portachiavi);
    ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
    m_auth = std::shared_ptr<auth::EmbeddedAuthService>(std::move(service).value());

    m_functions = std::make_shared<functions::FakeFunctionsClient>();
    // The handler captures the fixture and looks answers up at call time, so rispondi, m_pending,
    // m_fallisce and m_ritardo can be changed while the program runs.
    m_functions->setHandler([this](const Chiamata &c) { return risposta(c); });
    setFunctionsClient(m_functions);
    m_http = std::make_shared<desktop::FakeHttpFetcher>();
    setHttpFetcher(m_http);
    m_link = std::make_shared<desktop::FakeLinkOpener>();
    setLinkOpener(m_link);
    m_appunti = std::make_shared<desktop::FakeClipboard>();
    setClipboard(m_appunti);
    m_storage = std::make_shared<storage::EmbeddedFileStorage>(
        storage::EmbeddedFileStorage::folderIn(m_dir.path()));
    setFileStorage(m_storage);
    m_picker = std::make_shared<desktop::FakeFilePicker>();
    setFilePicker(m_picker);
    m_saver = std::make_shared<desktop::FakeFileSaver>();
    setFileSaver(m_saver);
    m_share = std::make_shared<desktop::FakeShareService>();
    setShareService(m_share);

    // Must come before installSessionHooks, because the reset empties rootHooks and navHooks and
    // would wipe what that call installs.
    azzeraStatoGlobale();
    m_messaging = std::make_shared<messaging::LocalMessaging>();
    installSessionHooks(rootHooks(), navHooks(), m_auth, m_messaging);
}

// Takes things down in dependency order: first the widgets, then the session state, then the
// global services that both may still use.
void PaginaTest::TearDown() {
    // m_finestra is set only by avviaProgramma, and then the main window is deleted in place of
    // the root. The root made by avvia has no parent and is deleted directly; if neither start
    // ran, m_app is null and the delete does nothing.
    if (m_finestra)
        delete m_finestra;
    else
        delete m_app;
    settle();
    azzeraStatoGlobale();
    // Has to follow azzeraStatoGlobale, which installs the current-user sources again; clearing
    // them earlier would leave them set for the next test.
    fontiUtenteCorrente() = {};
    disinstallaAccessoRotte();
    setFunctionsClient(nullptr);
    setHttpFetcher(nullptr);
    setLinkOpener(nullptr);
    setClipboard(nullptr);
    setFileStorage(nullptr);
    setFilePicker(nullptr);
    setFileSaver(nullptr);
    setShareService(nullptr);
    setAuthService(nullptr);
    // The global reference to the account service is dropped just above, then the fixture's own,
    // both while the database global is still set.
    m_auth.reset();
    setFirestore(nullptr);
}

// The process-wide session state every test starts from and leaves behind.
void PaginaTest::azzeraStatoGlobale() {
    authManager().resetForTesting();
    setCurrentUser(nullptr);
    setCurrentUserRecord(std::nullopt);
    // The pages follow the signed-in user as the real start-up wires it, not
    // a record kept from an earlier test.
    installaFontiUtenteCorrente();
    CucineAziende::instance().reimposta();
    InformativaObbligata::instance().libera();
    // Replacing both hook sets with empty ones also removes hooks a test added itself. Whoever
    // resets the state must install the session hooks again before starting the program.
    rootHooks() = {};
    navHooks() = {};
    AppStateNotifier::instance()->resetForTesting();
}

// Chooses the answer in order: a handler registered by the test, then the built-in count for
// contaPendingPerTipo, then nullopt to say that nobody answers. A registered handler therefore
// also overrides the built-in one, including its delay and failures.
std::optional<PaginaTest::Risposta> PaginaTest::risposta(const Chiamata &chiamata) {
    if (const auto it = m_gestori.constFind(chiamata.name); it != m_gestori.constEnd())
        return (*it)(chiamata.args);
    if (chiamata.name != QLatin1String("contaPendingPerTipo"))
        return std::nullopt;
    const QString tipo = chiamata.args.value(QStringLiteral("tipo")).toString();
    // Failure wins over a count: a tipo present in both m_fallisce and m_pending fails.
    if (m_fallisce.contains(tipo))
        return fallimento(QStringLiteral("internal"), {}, m_ritardo);
    // With m_pending holding 3 for the requested tipo the result is {"count": 3}; a tipo that is
    // not listed gives {"count": 0} rather than an error.
    return successo(QJsonObject{{QStringLiteral("count"), m_pending.value(tipo, 0)}}, m_ritardo);
}

void PaginaTest::rispondi(const QString &nome, Gestore gestore) {
    m_gestori.insert(nome, std::move(gestore));
}

PaginaTest::Risposta PaginaTest::successo(const QJsonValue &risultato,
                                          std::chrono::milliseconds ritardo) {
    return Risposta{functions::CallResult::success(risultato), ritardo};
}

PaginaTest::Risposta PaginaTest::fallimento(const QString &codice, const QString &messaggio,
                                            std::chrono::milliseconds ritardo) {
    return Risposta{functions::CallResult::failure(codice, messaggio), ritardo};
}

void PaginaTest::scrivi(const QString &path, const QVariantMap &data) {
    scriviCon(path, data, false);
}

void PaginaTest::unisci(const QString &path, const QVariantMap &data) {
    scriviCon(path, data, true);
}

// Writes through m_db and not through the wrapper, so test data still gets in while writes are
// made to fail or wait, and is not counted among the program's commits. A failed assertion leaves
// only this helper; the calling test goes on with the failure recorded.
void PaginaTest::scriviCon(const QString &path, const QVariantMap &data, bool merge) {
    QVariantMap campi = data;
    for (auto it = campi.begin(); it != campi.end(); ++it) {
        // Only top-level values are converted. A QStringList nested inside a map or another list
        // reaches mapToFirestore unchanged.
        if (it->metaType() == QMetaType::fromType<QStringList>()) {
            QVariantList lista;
            for (const QString &v : it->toStringList())
                lista << v;
            *it = lista;
        }
    }
    const core::Status ok =
        QCoro::waitFor(m_db->set(db::DocumentReference(path), mapToFirestore(campi), {merge}));
    ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
}

// Puts the wrapper around m_db on first use and makes it the global database; later calls keep the
// same wrapper, so faults and counters set by different helpers add up. When it is installed
// before avviaProgramma, that start-up receives the wrapper as its database.
void PaginaTest::installaGuasti() {
    if (!m_guasti) {
        m_guasti = std::make_shared<DatabaseConGuasti>(m_db);
        setFirestore(m_guasti);
    }
}

void PaginaTest::falliscanoLetture(const QString &codice) {
    installaGuasti();
    m_guasti->letturaFallita = codice;
}

void PaginaTest::falliscanoAscolti(const QString &codice) {
    installaGuasti();
    m_guasti->ascoltoFallito = codice;
}

int PaginaTest::guastaAscoltiAperti(const QString &codice) {
    installaGuasti();
    return m_guasti->guastaAscoltiAperti(codice);
}

void PaginaTest::rifiutaScritture(std::function<QString(const QString &percorso)> codice) {
    installaGuasti();
    m_guasti->scritturaRifiutata = std::move(codice);
}

void PaginaTest::rifiutaQuery(std::function<QString(const db::Query &query)> codice) {
    installaGuasti();
    m_guasti->queryRifiutata = std::move(codice);
}

void PaginaTest::rifiutaDocumenti(std::function<QString(const QString &percorso)> codice) {
    installaGuasti();
    m_guasti->documentoRifiutato = std::move(codice);
}

void PaginaTest::trattieniAscolti(std::function<bool(const db::Query &query)> tieni) {
    installaGuasti();
    m_guasti->ascoltoTrattenuto = std::move(tieni);
}

int PaginaTest::rifiutaAscoltiTrattenuti(const QString &codice) {
    installaGuasti();
    return m_guasti->rifiutaAscoltiTrattenuti(codice);
}

// With dopo = 2, the next two commits are written and the third fails. Calling again replaces both
// the code and the remaining allowance.
void PaginaTest::falliscanoCommit(const QString &codice, int dopo) {
    installaGuasti();
    m_guasti->commitFallito = codice;
    m_guasti->commitPrimaDelGuasto = dopo;
}

// The wrapper sees only commits made after it was installed, and any of the fault or counting
// helpers may have installed it. A test that wants a difference should take a first reading before
// the action and subtract it.
int PaginaTest::commitEseguiti() {
    installaGuasti();
    return m_guasti->commitEseguiti;
}

void PaginaTest::falliscanoScritture(const QString &codice) {
    installaGuasti();
    m_guasti->scritturaFallita = codice;
}

void PaginaTest::trattieniLetture() {
    installaGuasti();
    m_guasti->letturaTrattenuta = true;
}

void PaginaTest::rilasciaLetture() {
    installaGuasti();
    // The flag goes down before the held reads resume; otherwise a read started by one of the
    // resumed ones would be held in its turn.
    m_guasti->letturaTrattenuta = false;
    m_guasti->rilasciaLetture();
}

void PaginaTest::trattieniScritture() {
    installaGuasti();
    m_guasti->commitTrattenuto = true;
}

void PaginaTest::rilasciaScritture() {
    installaGuasti();
    // Same order as for the reads: holding stops first, then the waiting commits go on, so
    // follow-up commits are not caught.
    m_guasti->commitTrattenuto = false;
    m_guasti->rilasciaCommit();
}

int PaginaTest::scrittureInAttesa() {
    installaGuasti();
    return m_guasti->commitInAttesa();
}

QList<QStringList> PaginaTest::commitFatti() {
    installaGuasti();
    return m_guasti->commitFatti;
}

int PaginaTest::lettureDi(const QString &raccolta) {
    installaGuasti();
    return m_guasti->lettureQuery.value(raccolta);
}

int PaginaTest::ascoltiDi(const QString &raccolta) {
    installaGuasti();
    return m_guasti->ascoltiQuery.value(raccolta);
}

// Reads from m_db directly, so injected read faults and held reads do not affect it. A failed
// read, a missing document and a document without fields all give an empty map, so an empty result
// alone does not prove the document is absent.
QVariantMap PaginaTest::leggi(const QString &path) {
    const auto snap = esegui(m_db->get(db::DocumentReference(path)));
    if (!snap.ok() || !snap.value().exists())
        return {};
    return mapFromFirestore(snap.value().data());
}

// Uses the program's own account service, so it ends whatever session is open there. Call it
// before signing in, and use accountEsterno when a user must stay signed in.
QString PaginaTest::account(const QString &email, QVariantMap campi) {
    const auto creato =
        esegui(m_auth->createUserWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
    EXPECT_TRUE(creato.ok()) << creato.errorCode().toStdString();
    QCoro::waitFor(m_auth->signOut());
    const QString uid = creato.ok() ? creato.value().uid : QString();
    // Inserted after the caller's fields, so "email" and "uid" passed in campi are overwritten
    // with the real ones.
    campi.insert(QStringLiteral("email"), email);
    campi.insert(QStringLiteral("uid"), uid);
    scrivi(QStringLiteral("users/") + uid, campi);
    return uid;
}

// The second service gets a keyring of its own, which keeps its session out of m_portachiavi. A
// refusal is returned as an empty string without failing the test, so a test can check for it; no
// users document is written here.
QString PaginaTest::accountEsterno(const QString &email, const QString &password) {
    auth::EmbeddedAuthOptions opzioni;
    opzioni.databasePath = m_dir.filePath(QStringLiteral("orvanto.sqlite"));
    opzioni.hashCost = auth::PasswordHashCost::minimum();
    auto server = auth::EmbeddedAuthService::open(opzioni, std::make_shared<FakeKeyring>());
    if (!server.ok())
        return {};
    const auto creato = esegui(server.value()->createUserWithEmailAndPassword(email, password));
    QCoro::waitFor(server.value()->signOut());
    return creato.ok() ? creato.value().uid : QString();
}

// The clock is manual, so the splash would stay up for good without the advance. The first settle
// lets the start-up reach its waits before time moves, and the second lets what became due take
// effect.
void PaginaTest::avvia(int larghezza) {
    m_app = new MyApp();
    m_posto = installaColonnaNavDesktop(m_app);
    m_app->resize(larghezza, 800);
    m_app->show();
    settle();
    m_clock.advance(std::chrono::milliseconds(1000));
    settle();
}

// Leaves m_posto unset, so after this start colonna() gives nullptr and accedi does not wait for
// the column's counts.
void PaginaTest::avviaProgramma(int larghezza) {
    // The start-up installs the session hooks itself.
    rootHooks() = {};
    navHooks() = {};
    ApplicationPlatform piattaforma;
    // The faults a test set up stay in place.
    if (m_guasti)
        piattaforma.database = m_guasti;
    else
        piattaforma.database = m_db;
    piattaforma.auth = m_auth;
    piattaforma.functions = m_functions;
    piattaforma.messaging = m_messaging;
    piattaforma.httpFetcher = m_http;
    piattaforma.linkOpener = m_link;
    piattaforma.clipboard = m_appunti;
    piattaforma.storage = m_storage;
    piattaforma.filePicker = m_picker;
    piattaforma.fileSaver = m_saver;
    piattaforma.share = m_share;
    // Any stored session is restored before the program starts, so the start-up finds the account
    // service already in its final state.
    QCoro::waitFor(m_auth->restoreSession());
    auto *finestra = new QMainWindow();
    m_finestra = finestra;
    finestra->resize(larghezza, 800);
    finestra->show();
    m_app = QCoro::waitFor(runApplication(piattaforma, finestra)).data();
    ASSERT_TRUE(m_app);
    settle();
    m_clock.advance(std::chrono::milliseconds(1000));
    settle();
}

// Needs a running program, since the sign-in is given the router's current page. The 5000 ms
// limits here and in the other waits are real time and do not move m_clock.
void PaginaTest::accedi(const QString &email) {
    QWidget *pagina = m_app->router()->currentPage();
    ASSERT_TRUE(
        esegui(authManager().signInWithEmail(pagina, email, QString::fromLatin1(kPassword))));
    // A successful sign-in does not yet mean that the user's record has arrived, and pages read
    // that record, so it is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([] { return currentUserRecord().has_value(); }, 5000));
    settle();
    if (ColonnaNavDesktop *c = colonna()) {
        // Both conditions are needed: before the first update starts nothing is in progress
        // either, and checking only that would end the wait too early.
        ASSERT_TRUE(QTest::qWaitFor(
            [c] { return !c->aggiornamentoInCorso() && c->aggiornamentiAvviati() > 0; }, 5000));
        settle();
    }
}

// Ends as soon as anything other than the login page is on top, the splash included. A test that
// needs a given page must follow with attendiPagina.
void PaginaTest::accediDalLogin(const QString &email, const QString &password) {
    ASSERT_EQ(paginaMostrata(), QStringLiteral("orv::UtenteLoginWidget"));
    digita(QStringLiteral("login_email"), email);
    digita(QStringLiteral("login_password"), password);
    clicca(QStringLiteral("login_accedi"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return paginaMostrata() != QLatin1String("orv::UtenteLoginWidget"); }, 5000))
        << "still on the login page; message: " << messaggio().toStdString();
    settle();
}

// Moves the clock on as avvia does, so that timed steps on the way back to the login page can
// finish.
void PaginaTest::esci() {
    QCoro::waitFor(authManager().signOut());
    settle();
    m_clock.advance(std::chrono::milliseconds(1000));
    settle();
}

// Gives nullptr before the program starts and also while the route on top holds no page widget.
QWidget *PaginaTest::paginaCorrente() const {
    RoutePage *page = m_app ? m_app->router()->currentPage() : nullptr;
    return page ? page->page() : nullptr;
}

// The name is the meta-object's, namespace included, for example "orv::UtenteLoginWidget". Without
// a running program the answer is "splash" too, and an empty string means the route has no page
// widget.
QString PaginaTest::paginaMostrata() const {
    RoutePage *page = m_app ? m_app->router()->currentPage() : nullptr;
    if (!page || page->showingSplash())
        return QStringLiteral("splash");
    return page->page() ? QString::fromLatin1(page->page()->metaObject()->className()) : QString();
}

// Reports a timeout as false instead of failing the test, so the result has to be checked by the
// caller.
bool PaginaTest::attendiPagina(const QString &classe) {
    const bool ok = QTest::qWaitFor([&] { return paginaMostrata() == classe; }, 5000);
    settle();
    return ok;
}

QWidget *PaginaTest::copriETorna(const QString &classe, const std::function<void()> &intanto) {
    // The QPointer becomes null when the page widget is destroyed, which is how the check below
    // proves the page was let go. The RoutePage stays in the router's stack and outlives it.
    // Widget pointers taken before this call are no longer valid afterwards; use the returned one.
    const QPointer<QWidget> prima = paginaCorrente();
    RoutePage *rotta = m_app->router()->currentPage();
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    settle();
    EXPECT_TRUE(rotta->resting());
    EXPECT_FALSE(prima) << "a page under two others still holds its data";
    if (intanto)
        intanto();
    return tornaA(rotta, classe);
}

// The test must already be holding the action when it calls this; with nothing pending the page
// would be let go at once and the first expectation would fail.
QWidget *PaginaTest::copriConAzioneInCorso(const QString &classe,
                                           const std::function<void()> &rilascia) {
    const QPointer<QWidget> prima = paginaCorrente();
    RoutePage *rotta = m_app->router()->currentPage();
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    settle();
    EXPECT_FALSE(rotta->resting()) << "a page was let go while its action was on its way";
    EXPECT_TRUE(prima);
    if (rilascia)
        rilascia();
    // Its action done, the page is let go at the router's next try.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rotta->resting(); }, 5000));
    EXPECT_FALSE(prima) << "a page under two others still holds its data";
    return tornaA(rotta, classe);
}

// The two pops match the two pushes of the callers, so the same RoutePage must be on top again,
// though with a newly built page inside it.
QWidget *PaginaTest::tornaA(RoutePage *rotta, const QString &classe) {
    m_app->router()->pop();
    m_app->router()->pop();
    EXPECT_EQ(m_app->router()->currentPage(), rotta);
    if (!attendiPagina(classe)) {
        ADD_FAILURE() << "the page did not come back";
        return nullptr;
    }
    return paginaCorrente();
}

ColonnaNavDesktop *PaginaTest::colonna() const {
    return m_posto && m_posto->isVisible() ? m_posto->colonna() : nullptr;
}

// Looks in the program's window first and then in the other top-level windows, so a name used in
// both resolves to the program's window. Hidden windows and widgets are passed over, which lets a
// name repeat on a covered page without being picked.
QWidget *PaginaTest::trova(const QString &nome) const {
    QWidgetList finestre;
    if (m_app)
        finestre << m_app->window();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!finestre.contains(w))
            finestre << w;
    }
    for (QWidget *finestra : finestre) {
        if (!finestra->isVisible())
            continue;
        // findChildren does not include the window itself, so a dialog looked up by its own name
        // is matched here.
        if (finestra->objectName() == nome)
            return finestra;
        for (QWidget *w : finestra->findChildren<QWidget *>(nome)) {
            if (w->isVisible())
                return w;
        }
    }
    return nullptr;
}

void PaginaTest::clicca(const QString &nome) {
    QWidget *w = trova(nome);
    ASSERT_TRUE(w) << "no visible widget " << nome.toStdString();
    // As a user's click: to the widget under the pointer, passed up from there.
    QPoint punto = w->rect().center();
    // For a 100 by 40 widget the centre is (49, 19); a child placed at (40, 10) that covers it
    // receives the click at (9, 9) in its own coordinates.
    if (QWidget *figlio = w->childAt(punto)) {
        punto = figlio->mapFrom(w, punto);
        w = figlio;
    }
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, punto);
    settle();
}

void PaginaTest::digita(const QString &nome, const QString &testo) {
    QWidget *w = trova(nome);
    ASSERT_TRUE(w) << "no visible widget " << nome.toStdString();
    // A composite widget is replaced by the first text field found inside it, trying line edits
    // before rich and plain text edits. If it holds several line edits, name the wanted one
    // directly.
    if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QTextEdit *>(w) &&
        !qobject_cast<QPlainTextEdit *>(w)) {
        if (auto *campo = w->findChild<QLineEdit *>())
            w = campo;
        else if (auto *testoLungo = w->findChild<QTextEdit *>())
            w = testoLungo;
        else if (auto *semplice = w->findChild<QPlainTextEdit *>())
            w = semplice;
    }
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->clear();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->clear();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->clear();
    else
        FAIL() << nome.toStdString() << " holds no text field";
    w->setFocus();
    // The test library types Latin-1 only: anything else is sent as the text
    // of a key event, as an input method does.
    for (const QChar c : testo) {
        // For example "è" is 0xE8 and is typed as a key, while "€" is 0x20AC and goes through the
        // event below.
        if (c.unicode() <= 0xFF) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            // Key code 0 leaves only the text for the field to insert, so no shortcut can match;
            // no release event is sent.
            QKeyEvent premuto(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &premuto);
        }
    }
    settle();
}

// Types two digits per section on a 24-hour clock: 08:05 becomes "08" in the hours and "05" in the
// minutes. Selecting each section first makes the digits replace its value.
void PaginaTest::scegliOra(const QTime &ora) {
    auto *campo = qobject_cast<QTimeEdit *>(trova(QStringLiteral("time_picker_edit")));
    ASSERT_TRUE(campo) << "no time picker open";
    // The picker's window is made active first so that the focus set next really takes hold and
    // the keys reach the field.
    QApplication::setActiveWindow(campo->window());
    campo->setFocus();
    campo->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(campo, ora.toString(QStringLiteral("HH")));
    campo->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(campo, ora.toString(QStringLiteral("mm")));
    // The picker may have opened at a time with seconds: only hours and minutes are picked.
    ASSERT_EQ(campo->time().toString(QStringLiteral("HH:mm")),
              ora.toString(QStringLiteral("HH:mm")));
    clicca(QStringLiteral("time_picker_ok"));
}

void PaginaTest::scegliData(const QDate &giorno) {
    auto *calendario =
        qobject_cast<QCalendarWidget *>(trova(QStringLiteral("date_picker_calendar")));
    ASSERT_TRUE(calendario) << "no date picker open";
    // Set on the calendar directly, not by clicking a day. The calendar keeps its selection within
    // its range, so reading the date back catches one that was not accepted before OK is pressed.
    calendario->setSelectedDate(giorno);
    ASSERT_EQ(calendario->selectedDate(), giorno) << "outside the picker's bounds";
    clicca(QStringLiteral("date_picker_ok"));
}

// With no picker open it falls through to the date picker's button, and clicca then fails the
// test.
void PaginaTest::annullaScelta() {
    if (trova(QStringLiteral("time_picker_cancel")))
        clicca(QStringLiteral("time_picker_cancel"));
    else
        clicca(QStringLiteral("date_picker_cancel"));
}

QString PaginaTest::messaggio() const {
    return m_app ? ui::currentMessage(m_app) : QString();
}

void PaginaTest::salvaPng(const QString &nome) const {
    // The namespace is needed: inside the class the plain name finds the member overloads and
    // hides the free function.
    test::salvaPng(m_app->window(), nome);
}

} // namespace orv::test
