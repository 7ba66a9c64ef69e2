/*
 * Runs the account manager through sign-in, password reset and e-mail change, and checks the three
 * places where each leaves a trace: the account held by the auth service with its outbox, the
 * users document, and the message shown on the page. run() completes one call, while settle() lets
 * the reactions of the user and record streams finish. Those streams work only after follow(), so
 * tests on the current user's values or on a change confirmed by link call it before signing in.
 * Time comes from m_clock, which tests move forward by hand.
 */
#include "session_fixture.h"

#include "auth/base_auth_user_provider.h"

#include <QPointer>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kAnna = QStringLiteral("anna@example.com");

class AuthManagerTest : public SessionTest {
protected:
    // Signs in through the manager and follows the account like the root does.
    BaseAuthUserPtr signIn(const QString &email, const QString &password) {
        // Messages of the manager go to m_page. A refused sign-in gives a null user, so callers
        // can test the result directly.
        return run(authManager().signInWithEmail(m_page, email, password));
    }
    // The callbacks are empty because the subscriptions themselves matter: they keep the streams
    // running, and through these the current record is refreshed and a confirmed address reaches
    // the users document.
    void follow() {
        m_userStream = orvantoFirebaseUserStream().subscribe([](const BaseAuthUserPtr &) {});
        m_recordStream = authenticatedUserStream().subscribe([](const auto &) {});
    }
    void TearDown() override {
        // The subscriptions end before the base fixture is taken down, so no stream reacts while
        // what it reads from is going away.
        m_userStream.reset();
        m_recordStream.reset();
        SessionTest::TearDown();
    }

    // Held as members because the streams must stay subscribed for the whole test, beyond the
    // return of follow().
    core::Subscription m_userStream;
    core::Subscription m_recordStream;
};

struct SignInRow {
    const char *name;
    QString email;
    QString password;
    QString message; // empty: the sign-in succeeds
};

TEST_F(AuthManagerTest, SignInTrimsTheEmailOnlyAndShowsTheFixedTexts) {
    const QString uid = createAccount(kAnna);
    // Blanks are removed from the e-mail but kept in the password, where they make it wrong. An
    // unknown account and a wrong password share one text, so the answer does not tell which of
    // the two was at fault.
    const std::vector<SignInRow> rows = {
        {"blanks around the e-mail", QStringLiteral("  anna@example.com \t"),
         QString::fromLatin1(kPassword), QString()},
        {"wrong password", kAnna, QStringLiteral("sbagliata1"),
         QStringLiteral("Errore: email o password non corretti")},
        {"password is never trimmed", kAnna, QStringLiteral(" segreta123 "),
         QStringLiteral("Errore: email o password non corretti")},
        {"unknown account", QStringLiteral("nessuno@example.com"), QString::fromLatin1(kPassword),
         QStringLiteral("Errore: email o password non corretti")},
        {"malformed e-mail", QStringLiteral("anna"), QString::fromLatin1(kPassword),
         QStringLiteral("Errore: l'indirizzo email non è valido")},
    };
    for (const SignInRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A message is put up first so that silence can be checked: after a success this text must
        // still be there, and after a refusal it must have been replaced.
        ui::showMessage(m_page, QStringLiteral("messaggio precedente"));
        const BaseAuthUserPtr user = signIn(row.email, row.password);
        if (row.message.isEmpty()) {
            ASSERT_TRUE(user);
            EXPECT_TRUE(user->loggedIn());
            EXPECT_EQ(user->uid(), uid);
            EXPECT_EQ(user->email(), kAnna);
            EXPECT_EQ(shownMessage(), QStringLiteral("messaggio precedente"));
            // Without this sign-out the account would still be current in the next rows, which
            // expect no current user after a refusal.
            run(authManager().signOut());
        } else {
            EXPECT_FALSE(user);
            EXPECT_EQ(shownMessage(), row.message);
            EXPECT_FALSE(m_auth->currentUser());
        }
    }
}

TEST_F(AuthManagerTest, FirstSignInCreatesTheUsersDocumentLaterOnesReadIt) {
    const QString uid = createAccount(kAnna);
    // Creating the account does not write the document; the first sign-in does.
    ASSERT_FALSE(usersDoc(uid));

    ASSERT_TRUE(signIn(kAnna, QString::fromLatin1(kPassword)));
    std::optional<UsersRecord> created = usersDoc(uid);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->email(), kAnna);
    EXPECT_EQ(created->uid(), uid);
    ASSERT_TRUE(currentUserRecord());
    EXPECT_EQ(currentUserRecord()->reference().path(), QStringLiteral("users/") + uid);

    // A later sign-in keeps what others wrote into the document.
    const db::Map grade = createUsersRecordData({.displayName = QStringLiteral("Anna Rossi")});
    // Stands for an edit made outside the sign-in. If the next sign-in created the document anew,
    // this name would be lost.
    ASSERT_TRUE(run(firestore().update(UsersRecord::collection().doc(uid), grade)).ok());
    run(authManager().signOut());
    // The record is cleared by hand, so the checks below pass only if the sign-in loads it again.
    setCurrentUserRecord(std::nullopt);
    ASSERT_TRUE(signIn(kAnna, QString::fromLatin1(kPassword)));
    ASSERT_TRUE(currentUserRecord());
    EXPECT_EQ(currentUserRecord()->displayName(), QStringLiteral("Anna Rossi"));
    // An unchanged creation time shows that the document was read and not written a second time.
    EXPECT_EQ(usersDoc(uid)->createdTime(), created->createdTime());
}

TEST_F(AuthManagerTest, NoMessageOnceTheAskingPageIsGone) {
    createAccount(kAnna);
    // Created without a parent or a smart pointer because the test itself deletes it while the
    // sign-in is still running.
    auto *page = new QWidget();
    page->show();
    QPointer<QWidget> guard(page);
    // Starts as a non-null user, so the null found at the end must have been assigned by the
    // sign-in.
    BaseAuthUserPtr result = std::make_shared<OrvantoFirebaseUser>(std::nullopt);
    bool done = false;
    // The lambda stays in a named variable because its coroutine reaches the captured locals
    // through it, and it resumes after the page has been deleted.
    auto body = [&]() -> QCoro::Task<> {
        result = co_await authManager().signInWithEmail(page, kAnna, QStringLiteral("sbagliata1"));
        done = true;
    };
    auto task = body();
    // The task starts at once and runs to its first suspension. It must still be waiting here,
    // otherwise the page would be deleted after the sign-in and the test would prove nothing.
    ASSERT_FALSE(done) << "the password check should run off the UI thread";
    delete page;
    // Runs the event loop until the sign-in finishes, now with its page gone.
    QCoro::waitFor(std::move(task));
    EXPECT_FALSE(result);
    EXPECT_EQ(shownMessage(), QString());
}

TEST_F(AuthManagerTest, CurrentUserValuesPreferTheUsersRecord) {
    // With nobody signed in, the text values are empty and the reference is absent, so callers
    // need no check of their own before reading the texts.
    EXPECT_FALSE(loggedIn());
    EXPECT_EQ(currentUserUid(), QString());
    EXPECT_EQ(currentUserEmail(), QString());
    EXPECT_EQ(currentUserDisplayName(), QString());
    EXPECT_FALSE(currentUserReference());

    const QString uid = createAccount(kAnna);
    follow();
    m_clock.advance(1s);
    ASSERT_TRUE(signIn(kAnna, QString::fromLatin1(kPassword)));
    settle();
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(currentUserUid(), uid);
    ASSERT_TRUE(currentUserReference());
    EXPECT_EQ(currentUserReference()->path(), QStringLiteral("users/") + uid);
    EXPECT_EQ(currentUserEmail(), kAnna);

    // The record wins, even with an empty e-mail.
    const db::Map emptyEmail =
        createUsersRecordData({.email = QString(), .displayName = QStringLiteral("Anna")});
    ASSERT_TRUE(run(firestore().update(UsersRecord::collection().doc(uid), emptyEmail)).ok());
    // The new values arrive through the record stream, not with the end of the write, so the
    // events must run before they are read.
    settle();
    EXPECT_EQ(currentUserEmail(), QString());
    EXPECT_EQ(currentUserDisplayName(), QStringLiteral("Anna"));

    // Without a record, the account's values.
    setCurrentUserRecord(std::nullopt);
    EXPECT_EQ(currentUserEmail(), kAnna);
    // The name "Anna" was written only in the record; the account was created without one.
    EXPECT_EQ(currentUserDisplayName(), QString());

    run(authManager().signOut());
    settle();
    EXPECT_FALSE(loggedIn());
    EXPECT_EQ(currentUserEmail(), QString());
    EXPECT_FALSE(currentUserReference());
}

TEST_F(AuthManagerTest, ResetPasswordTellsTheOutcome) {
    createAccount(kAnna);
    run(authManager().resetPassword(kAnna, m_page));
    EXPECT_EQ(shownMessage(), QStringLiteral("Email di ripristino inviata"));
    auto outbox = m_auth->outbox();
    ASSERT_TRUE(outbox.ok());
    ASSERT_EQ(outbox->size(), 1);
    EXPECT_EQ(outbox->first().kind, auth::ActionKind::PasswordReset);
    EXPECT_EQ(outbox->first().recipient, kAnna);

    // The page shows the same text as for a known address, but no mail is produced, as the count
    // at the end confirms.
    run(authManager().resetPassword(QStringLiteral("nessuno@example.com"), m_page));
    // An unknown address answers as a known one, so no one can probe for accounts.
    EXPECT_EQ(shownMessage(), QStringLiteral("Email di ripristino inviata"));
    run(authManager().resetPassword(QStringLiteral("non-valida"), m_page));
    EXPECT_EQ(shownMessage(), QStringLiteral("Errore: l'indirizzo email non è valido"));
    // Still one mail after three requests: only the one for the existing account produced any.
    EXPECT_EQ(m_auth->outbox()->size(), 1);
}

TEST_F(AuthManagerTest, DirectEmailChangeWritesTheUsersDocumentAtOnce) {
    // Switches to accounts whose address may change at once, before the account is created.
    // Without this, as the next test shows, a change only sends a link.
    openAccounts(/*allowDirectEmailChange=*/true);
    const QString uid = createAccount(kAnna);
    follow();
    ASSERT_TRUE(signIn(kAnna, QString::fromLatin1(kPassword)));
    settle();

    const core::Status changed =
        run(authManager().updateEmail(QStringLiteral("anna.rossi@example.com"), m_page));
    ASSERT_TRUE(changed.ok()) << changed.errorCode().toStdString();
    EXPECT_EQ(m_auth->currentUser()->email, QStringLiteral("anna.rossi@example.com"));
    // Read before settle(): in this mode the document is already written when updateEmail returns,
    // without waiting for the streams. The current record does go through them, hence the settle()
    // further down.
    EXPECT_EQ(usersDoc(uid)->email(), QStringLiteral("anna.rossi@example.com"));
    EXPECT_TRUE(authManager().pendingEmailChanges().isEmpty());
    settle();
    EXPECT_EQ(currentUserEmail(), QStringLiteral("anna.rossi@example.com"));

    // The page then asks for the verification of the new address.
    ASSERT_TRUE(run(authManager().sendEmailVerification()).ok());
    const auto outbox = m_auth->outbox();
    ASSERT_TRUE(outbox.ok());
    ASSERT_FALSE(outbox->isEmpty());
    // Only the last mail is examined, so the check holds whatever was sent before it.
    EXPECT_EQ(outbox->last().kind, auth::ActionKind::VerifyEmail);
    EXPECT_EQ(outbox->last().recipient, QStringLiteral("anna.rossi@example.com"));
}

TEST_F(AuthManagerTest, EmailChangeByLinkWritesTheDocumentOnlyOnceTheLinkIsFollowed) {
    const QString uid = createAccount(kAnna);
    follow();
    ASSERT_TRUE(signIn(kAnna, QString::fromLatin1(kPassword)));
    settle();

    const QString next = QStringLiteral("anna.rossi@example.com");
    const core::Status asked = run(authManager().updateEmail(next, m_page));
    // Success here means that the link was sent, not that the address has changed.
    ASSERT_TRUE(asked.ok()) << asked.errorCode().toStdString();
    EXPECT_EQ(shownMessage(), QString());
    // Only a link went out: the account and its document keep the old address.
    const auto outbox = m_auth->outbox();
    ASSERT_TRUE(outbox.ok());
    ASSERT_EQ(outbox->size(), 1);
    EXPECT_EQ(outbox->first().kind, auth::ActionKind::VerifyAndChangeEmail);
    EXPECT_EQ(outbox->first().newEmail, next);
    EXPECT_EQ(m_auth->currentUser()->email, kAnna);
    EXPECT_EQ(usersDoc(uid)->email(), kAnna);
    settle();
    EXPECT_EQ(currentUserEmail(), kAnna);

    // An unrelated change of the account writes nothing.
    ASSERT_TRUE(run(m_auth->reload()).ok());
    settle();
    EXPECT_EQ(usersDoc(uid)->email(), kAnna);

    // Using the code changes the address of the account; the stream then carries it into the
    // document, which is why settle() comes before the checks.
    ASSERT_TRUE(run(m_auth->applyActionCode(outbox->first().code)).ok());
    settle();
    EXPECT_EQ(usersDoc(uid)->email(), next);
    EXPECT_EQ(currentUserEmail(), next);
    // Once written, the change is no longer pending, so later reports of the account do not write
    // it again.
    EXPECT_TRUE(authManager().pendingEmailChanges().isEmpty());
}

TEST_F(AuthManagerTest, EmailChangeLinkFollowedWhileSignedOutIsWrittenAtTheNextSignIn) {
    const QString uid = createAccount(kAnna);
    follow();
    ASSERT_TRUE(signIn(kAnna, QString::fromLatin1(kPassword)));
    const QString next = QStringLiteral("anna.rossi@example.com");
    ASSERT_TRUE(run(authManager().updateEmail(next, m_page)).ok());
    // The pending change has to outlive the sign-out, since it is completed only at the next
    // sign-in.
    run(authManager().signOut());
    const auto outbox = m_auth->outbox();
    ASSERT_TRUE(run(m_auth->applyActionCode(outbox->first().code)).ok());
    settle();
    // The account already has the new address, but with nobody signed in the document keeps the
    // old one.
    EXPECT_EQ(usersDoc(uid)->email(), kAnna);

    // Only the address has changed: the password is the same, and signing in with the new address
    // triggers the delayed write.
    ASSERT_TRUE(signIn(next, QString::fromLatin1(kPassword)));
    settle();
    EXPECT_EQ(usersDoc(uid)->email(), next);
}

TEST_F(AuthManagerTest, EmailChangeRefusals) {
    const QString uid = createAccount(kAnna);
    {
        // The block limits the console capture to this case. Without a signed-in user the refusal
        // is only logged, and the page shows nothing.
        ConsoleCapture console;
        const core::Status status =
            run(authManager().updateEmail(QStringLiteral("x@example.com"), m_page));
        EXPECT_FALSE(status.ok());
        EXPECT_TRUE(console.contains(
            QStringLiteral("Error: update email attempted with no logged in user!")));
        EXPECT_EQ(shownMessage(), QString());
    }
    follow();
    ASSERT_TRUE(signIn(kAnna, QString::fromLatin1(kPassword)));
    settle();

    // Another refusal of the service shows nothing.
    ui::showMessage(m_page, QStringLiteral("messaggio precedente"));
    EXPECT_FALSE(run(authManager().updateEmail(QStringLiteral("non-valida"), m_page)).ok());
    EXPECT_EQ(shownMessage(), QStringLiteral("messaggio precedente"));

    // One millisecond past the limit for a recent sign-in. This comes last because from here on
    // any change of address would be refused for its age, hiding other reasons.
    m_clock.advance(std::chrono::milliseconds(auth::EmbeddedAuthService::kRecentLoginMs + 1));
    const core::Status late =
        run(authManager().updateEmail(QStringLiteral("anna.rossi@example.com"), m_page));
    EXPECT_EQ(late.errorCode(), auth::errors::requiresRecentLogin());
    EXPECT_EQ(shownMessage(), QStringLiteral("Too long since most recent sign in. Sign in again "
                                             "before updating your email."));
    // A refused change leaves nothing behind: same document, no mail, and no pending entry that a
    // later sign-in could write.
    EXPECT_EQ(usersDoc(uid)->email(), kAnna);
    EXPECT_TRUE(m_auth->outbox()->isEmpty());
    EXPECT_TRUE(authManager().pendingEmailChanges().isEmpty());
}

TEST_F(AuthManagerTest, EmailVerificationWhileSignedOutDoesNothing) {
    createAccount(kAnna);
    // The result is a success although nothing is sent, so ok() does not prove that a mail went
    // out. The second call checks the same with the streams running.
    EXPECT_TRUE(run(authManager().sendEmailVerification()).ok());
    follow();
    m_clock.advance(1s);
    EXPECT_TRUE(run(authManager().sendEmailVerification()).ok());
    EXPECT_TRUE(m_auth->outbox()->isEmpty());
}

} // namespace
} // namespace orv::test
