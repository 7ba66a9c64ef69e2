/*
 * Keeps accounts, sessions, wrong-password times and e-mailed action codes in SQLite through one
 * connection. open() creates or upgrades the tables and hands out the store; from then on a query
 * prepares a short-lived Statement, binds its values in order, steps it and turns the SQLite code
 * into a Status or Result. A lookup that finds nothing succeeds with an empty value, and an update
 * or delete that matches no row succeeds too. applyActionCode ties the pieces together: it checks
 * a code and makes its changes inside one transaction, so a failure leaves nothing half done.
 */
#include "platform/auth/account_store.h"

#include "platform/auth/password_hash.h"
#include "platform/core/private_files.h"
#include "platform/core/short_resources.h"
#include "platform/db/sqlite_memory.h"

#include <QRegularExpression>

#include <algorithm>

#include <sodium.h>
#include <sqlite3.h>

namespace orv::auth {

namespace {

// Runs on each open, so it must stay repeatable. IF NOT EXISTS leaves an existing table as it is:
// a column added here reaches older files only through migrate(). A code is pending while
// applied_at and cancelled_at are both NULL. No foreign keys link the tables, so deleting an
// account leaves its rows in the others.
const char *const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS auth_accounts(
  uid TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  photo_url TEXT NOT NULL DEFAULT '',
  phone_number TEXT NOT NULL DEFAULT '',
  email_verified INTEGER NOT NULL DEFAULT 0,
  disabled INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  last_sign_in_at INTEGER,
  locked_until INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS auth_failed_sign_ins(
  uid TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS auth_failed_sign_ins_uid ON auth_failed_sign_ins(uid, at);
CREATE TABLE IF NOT EXISTS auth_sessions(
  secret_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  signed_in_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS auth_outbox(
  code TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  uid TEXT NOT NULL,
  recipient TEXT NOT NULL,
  new_email TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  applied_at INTEGER,
  cancelled_at INTEGER);
)sql";

// readAccount reads these columns by position, 0 to 9, so the two must change together.
// locked_until is not among them; lockedUntil() reads it on its own.
const char *const kAccountColumns =
    "uid, email, password_hash, display_name, photo_url, phone_number, email_verified, "
    "disabled, created_at, last_sign_in_at";

// Reads the connection's latest error, so it has to be called before anything else uses the
// connection. A memory shortage is reported apart from other failures, which become
// "internal-error".
core::Error dbError(sqlite3 *db) {
    if (db::sqliteMemoryShort(db, sqlite3_extended_errcode(db)))
        return core::memoryShort();
    return core::Error{QStringLiteral("internal-error"),
                       QStringLiteral("errore del database degli account: %1")
                           .arg(QString::fromUtf8(sqlite3_errmsg(db)))};
}

// A prepared statement with bound values, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db) {
        // A failed prepare is not reported here: m_stmt stays null and step() then returns
        // SQLITE_ERROR, so callers that only check the step still notice it.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool valid() const { return m_stmt != nullptr; }

    // Each bind fills the next placeholder, so the order of the calls must match the order of the
    // question marks in the SQL. A null QString is stored as empty text, not as NULL, which the
    // NOT NULL columns rely on.
    Statement &bind(const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is gone when this method returns,
        // before the statement is stepped.
        sqlite3_bind_text(m_stmt, ++m_index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(qint64 value) {
        sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    Statement &bind(bool value) { return bind(qint64(value ? 1 : 0)); }
    Statement &bind(std::optional<qint64> value) {
        if (value)
            return bind(*value);
        // A NULL still uses up a placeholder, so the values bound after it keep their places.
        sqlite3_bind_null(m_stmt, ++m_index);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }

    QString text(int column) const {
        // The text is fetched before its byte count, because sqlite3_column_bytes then gives the
        // length of that same UTF-8 form. SQL NULL becomes a null QString.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // sqlite3_column_int64 gives 0 for NULL, so the type is looked at first to tell "never
    // happened" from a time of 0.
    std::optional<qint64> optionalInteger(int column) const {
        if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
            return std::nullopt;
        return integer(column);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    // SQLite numbers placeholders from 1, hence the increment before each use. It is never reset:
    // a Statement serves one set of values.
    int m_index = 0;
};

AccountRecord readAccount(const Statement &s) {
    AccountRecord a;
    a.uid = s.text(0);
    a.email = s.text(1);
    a.passwordHash = s.text(2);
    a.displayName = s.text(3);
    a.photoUrl = s.text(4);
    a.phoneNumber = s.text(5);
    a.emailVerified = s.integer(6) != 0;
    a.disabled = s.integer(7) != 0;
    a.createdAt = s.integer(8);
    a.lastSignInAt = s.optionalInteger(9);
    return a;
}

// Expects the column order code, kind, uid, recipient, new_email, created_at, applied_at,
// cancelled_at, as selected by outbox() and findCode(). A row whose kind is unknown gives nothing,
// so outbox() leaves it out and findCode() treats it as a missing code.
std::optional<OutboxEntry> readOutbox(const Statement &s) {
    const auto kind = actionKindFromName(s.text(1));
    if (!kind) {
        qWarning("auth: outbox entry with an unknown kind skipped");
        return std::nullopt;
    }
    OutboxEntry e;
    e.code = s.text(0);
    e.kind = *kind;
    e.uid = s.text(2);
    e.recipient = s.text(3);
    e.newEmail = s.text(4);
    e.createdAt = s.integer(5);
    e.appliedAt = s.optionalInteger(6);
    e.cancelledAt = s.optionalInteger(7);
    return e;
}

// For statements that return no rows; a returned row would count as an error. SQLITE_DONE says
// nothing about how many rows changed, so an unknown uid or code also ends in success.
core::Status doneOrError(sqlite3 *db, Statement &s) {
    if (!s.valid() || s.step() != SQLITE_DONE)
        return dbError(db);
    return {};
}

// As doneOrError, but an e-mail address already in use is told as such.
core::Status doneOrEmailTaken(sqlite3 *db, Statement &s) {
    // The step gives the primary result code, so every kind of broken constraint lands in the
    // branch below, a duplicate uid on insert included.
    const int rc = s.step();
    if (rc == SQLITE_CONSTRAINT)
        return core::Status::failure(
            QStringLiteral("email-already-in-use"),
            QStringLiteral("questa email è già usata da un altro account"));
    if (rc != SQLITE_DONE)
        return dbError(db);
    return {};
}

} // namespace

// These names are stored in auth_outbox.kind. Changing one makes the rows already written under
// the old name unreadable.
QString actionKindName(ActionKind kind) {
    switch (kind) {
    case ActionKind::PasswordReset:
        return QStringLiteral("PASSWORD_RESET");
    case ActionKind::VerifyEmail:
        return QStringLiteral("VERIFY_EMAIL");
    case ActionKind::VerifyAndChangeEmail:
        return QStringLiteral("VERIFY_AND_CHANGE_EMAIL");
    }
    return {};
}

// Searches the names given by actionKindName, so the two directions cannot drift apart; a new kind
// must still be added to this list. The comparison is case-sensitive.
std::optional<ActionKind> actionKindFromName(const QString &name) {
    for (ActionKind k :
         {ActionKind::PasswordReset, ActionKind::VerifyEmail, ActionKind::VerifyAndChangeEmail})
        if (actionKindName(k) == name)
            return k;
    return std::nullopt;
}

// A change of e-mail gets 72 hours, 259,200,000 ms; the other kinds get one hour, 3,600,000 ms.
qint64 actionCodeLifetimeMs(ActionKind kind) {
    constexpr qint64 hour = 60 * 60 * 1000;
    return kind == ActionKind::VerifyAndChangeEmail ? 72 * hour : hour;
}

// Both the writes and findByEmail go through this, which makes the UNIQUE constraint on email work
// regardless of case. Nothing is trimmed.
QString normalizedEmail(const QString &email) {
    return email.toLower();
}

// The domain needs no dot, but its labels cannot be empty: "a@localhost" passes, while "a@b..c"
// and "a@b." fail. The limit of 254 counts UTF-16 units, not bytes. Invisible format characters
// are refused too, since two addresses could otherwise look alike.
core::Status checkEmail(const QString &email) {
    // Anchored as a whole: "$" alone would also match before a final line break.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([^@\s]+@[^@\s.]+(\.[^@\s.]+)*)")));
    const bool control = std::any_of(email.begin(), email.end(), [](QChar ch) {
        return ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format;
    });
    if (email.size() > 254 || control || !form.match(email).hasMatch())
        return core::Status::failure(QStringLiteral("invalid-email"),
                                     QStringLiteral("l'indirizzo email non è valido"));
    return {};
}

// The argument counts random bytes, not characters: 24 bytes give 32 characters, and 16 give 22
// once the padding is dropped.
QString randomToken(int bytes) {
    // sodium_init gives 1 when the library is already running, so repeated calls are fine and only
    // a negative value is a failure.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString newAccountUid() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    QString uid;
    // sizeof counts the closing null character, so subtracting 1 leaves 62 and indexes from 0 to
    // 61. randombytes_uniform gives each of them the same chance, which a plain remainder of a
    // random byte would not.
    for (int i = 0; i < 28; ++i)
        uid.append(QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]));
    return uid;
}

AccountStore::AccountStore(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path)) {}

AccountStore::~AccountStore() {
    sqlite3_close_v2(m_db);
}

// The steps depend on their order: the file is created before SQLite opens it, the busy timeout is
// set before the first statement that may meet a lock, and migrate() needs the table made by
// kSchema.
core::Result<std::unique_ptr<AccountStore>> AccountStore::open(const QString &path) {
    using R = core::Result<std::unique_ptr<AccountStore>>;
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    // A new file is the owner's alone (its logs take its mode).
    if (!path.isEmpty() && !path.startsWith(QLatin1Char(':')))
        core::createPrivateFile(path);
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not
    // use one store at the same time.
    if (sqlite3_open_v2(file.constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied into the error before the close.
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // as well.
        const core::Error error =
            db::sqliteMemoryShort(db, sqlite3_extended_errcode(db))
                ? core::memoryShort()
                : core::Error{QStringLiteral("unavailable"),
                              QStringLiteral("impossibile aprire il database %1: %2")
                                  .arg(path, QString::fromUtf8(sqlite3_errmsg(db)))};
        sqlite3_close_v2(db);
        return R(error);
    }
    // From here the store owns the connection, and each early return below closes it through the
    // destructor.
    std::unique_ptr<AccountStore> store(new AccountStore(db, path));
    sqlite3_busy_timeout(db, 5000);
    if (auto s = store->exec("PRAGMA journal_mode=WAL"); !s)
        return R(s.error());
    if (auto s = store->exec(kSchema); !s)
        return R(s.error());
    if (auto s = store->migrate(); !s)
        return R(s.error());
    return R(std::move(store));
}

// For SQL without values or wanted results. SQLite allocates the message, so both failure paths
// free it, the second one only after copying its text.
core::Status AccountStore::exec(const char *sql) {
    char *message = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
        if (db::sqliteMemoryShort(m_db, rc)) {
            sqlite3_free(message);
            return core::memoryShort();
        }
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        return core::Status::failure(
            QStringLiteral("internal-error"),
            QStringLiteral("errore del database degli account: %1").arg(text));
    }
    return {};
}

// Files made before codes could be voided lack the column. Its name counts
// in either case, as SQLite counts it.
core::Status AccountStore::migrate() {
    Statement s(m_db, "SELECT count(*) FROM pragma_table_info('auth_outbox') "
                      "WHERE name = 'cancelled_at' COLLATE NOCASE");
    if (s.step() != SQLITE_ROW)
        return dbError(m_db);
    if (s.integer(0) > 0)
        return {};
    return exec("ALTER TABLE auth_outbox ADD COLUMN cancelled_at INTEGER");
}

// BEGIN IMMEDIATE takes the write lock before body runs, so what body reads cannot be changed by
// another connection before it writes. Calls cannot be nested, as SQLite refuses a BEGIN inside a
// transaction. A failed ROLLBACK is not reported; the caller gets the error that led to it.
core::Status AccountStore::transaction(const std::function<core::Status()> &body) {
    if (auto s = exec("BEGIN IMMEDIATE"); !s)
        return s;
    core::Status result = body();
    if (result.ok()) {
        if (auto s = exec("COMMIT"); !s) {
            exec("ROLLBACK");
            return s;
        }
    } else {
        exec("ROLLBACK");
    }
    return result;
}

core::Result<std::optional<AccountRecord>> AccountStore::findByUid(const QString &uid) const {
    const QByteArray sql =
        QByteArray("SELECT ") + kAccountColumns + " FROM auth_accounts WHERE uid = ?";
    Statement s(m_db, sql.constData());
    s.bind(uid);
    const int rc = s.step();
    if (rc == SQLITE_ROW)
        return std::optional<AccountRecord>(readAccount(s));
    if (rc == SQLITE_DONE)
        return std::optional<AccountRecord>();
    return dbError(m_db);
}

core::Result<std::optional<AccountRecord>> AccountStore::findByEmail(const QString &email) const {
    const QByteArray sql =
        QByteArray("SELECT ") + kAccountColumns + " FROM auth_accounts WHERE email = ?";
    Statement s(m_db, sql.constData());
    s.bind(normalizedEmail(email));
    const int rc = s.step();
    if (rc == SQLITE_ROW)
        return std::optional<AccountRecord>(readAccount(s));
    if (rc == SQLITE_DONE)
        return std::optional<AccountRecord>();
    return dbError(m_db);
}

// The uid settles ties between accounts created in the same millisecond, which keeps the order
// stable. An error partway drops the rows already read instead of returning a partial list.
core::Result<QList<AccountRecord>> AccountStore::accounts() const {
    const QByteArray sql =
        QByteArray("SELECT ") + kAccountColumns + " FROM auth_accounts ORDER BY created_at, uid";
    Statement s(m_db, sql.constData());
    QList<AccountRecord> list;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        list.append(readAccount(s));
    if (rc != SQLITE_DONE)
        return dbError(m_db);
    return list;
}

// The values are bound in the order of the column list. locked_until is not given and takes its
// default of 0.
core::Status AccountStore::insert(const AccountRecord &a) {
    Statement s(m_db, "INSERT INTO auth_accounts(uid, email, password_hash, display_name, "
                      "photo_url, phone_number, email_verified, disabled, created_at, "
                      "last_sign_in_at) VALUES(?,?,?,?,?,?,?,?,?,?)");
    s.bind(a.uid).bind(normalizedEmail(a.email)).bind(a.passwordHash).bind(a.displayName);
    s.bind(a.photoUrl).bind(a.phoneNumber).bind(a.emailVerified).bind(a.disabled);
    s.bind(a.createdAt).bind(a.lastSignInAt);
    return doneOrEmailTaken(m_db, s);
}

core::Status AccountStore::remove(const QString &uid) {
    Statement s(m_db, "DELETE FROM auth_accounts WHERE uid = ?");
    s.bind(uid);
    return doneOrError(m_db, s);
}

// Cancels the pending codes only once the new address is stored; if it is taken, they stay usable.
// These are two statements, so a caller that needs both or neither wraps the call in
// transaction(), as applyActionCode does.
core::Status AccountStore::setEmail(const QString &uid, const QString &email, bool verified,
                                    qint64 at) {
    Statement s(m_db, "UPDATE auth_accounts SET email = ?, email_verified = ? WHERE uid = ?");
    s.bind(normalizedEmail(email)).bind(verified).bind(uid);
    if (auto done = doneOrEmailTaken(m_db, s); !done)
        return done;
    return cancelCodesOf(uid, at);
}

core::Status AccountStore::setEmailVerified(const QString &uid) {
    Statement s(m_db, "UPDATE auth_accounts SET email_verified = 1 WHERE uid = ?");
    s.bind(uid);
    return doneOrError(m_db, s);
}

core::Status AccountStore::setPasswordHash(const QString &uid, const QString &hash, qint64 at) {
    Statement s(m_db, "UPDATE auth_accounts SET password_hash = ? WHERE uid = ?");
    s.bind(hash).bind(uid);
    if (auto done = doneOrError(m_db, s); !done)
        return done;
    return cancelCodesOf(uid, at);
}

core::Status AccountStore::setLastSignIn(const QString &uid, qint64 at) {
    Statement s(m_db, "UPDATE auth_accounts SET last_sign_in_at = ? WHERE uid = ?");
    s.bind(at).bind(uid);
    return doneOrError(m_db, s);
}

// Old rows are removed first, then the new one is added and the rest counted. With at = 1000 and
// window = 300, a failure at 700 is deleted and one at 701 still counts. The result includes the
// failure just recorded, so it is at least 1 for a positive window.
core::Result<int> AccountStore::recordFailedSignIn(const QString &uid, qint64 at, qint64 window) {
    {
        Statement del(m_db, "DELETE FROM auth_failed_sign_ins WHERE uid = ? AND at <= ?");
        del.bind(uid).bind(at - window);
        if (auto s = doneOrError(m_db, del); !s)
            return s.error();
        Statement add(m_db, "INSERT INTO auth_failed_sign_ins(uid, at) VALUES(?, ?)");
        add.bind(uid).bind(at);
        if (auto s = doneOrError(m_db, add); !s)
            return s.error();
    }
    Statement count(m_db, "SELECT count(*) FROM auth_failed_sign_ins WHERE uid = ? AND at > ?");
    count.bind(uid).bind(at - window);
    if (count.step() != SQLITE_ROW)
        return dbError(m_db);
    return static_cast<int>(count.integer(0));
}

core::Status AccountStore::clearFailedSignIns(const QString &uid) {
    Statement s(m_db, "DELETE FROM auth_failed_sign_ins WHERE uid = ?");
    s.bind(uid);
    return doneOrError(m_db, s);
}

// An unknown uid gives 0, the same as an account that was never locked.
core::Result<qint64> AccountStore::lockedUntil(const QString &uid) const {
    Statement s(m_db, "SELECT locked_until FROM auth_accounts WHERE uid = ?");
    s.bind(uid);
    const int rc = s.step();
    if (rc == SQLITE_ROW)
        return s.integer(0);
    if (rc == SQLITE_DONE)
        return qint64(0);
    return dbError(m_db);
}

core::Status AccountStore::setLockedUntil(const QString &uid, qint64 until) {
    Statement s(m_db, "UPDATE auth_accounts SET locked_until = ? WHERE uid = ?");
    s.bind(until).bind(uid);
    return doneOrError(m_db, s);
}

// Storing a hash that is already present replaces its row, uid and time included.
core::Status AccountStore::putSession(const QString &secretHash, const SessionRecord &session) {
    Statement s(m_db, "INSERT OR REPLACE INTO auth_sessions(secret_hash, uid, signed_in_at) "
                      "VALUES(?, ?, ?)");
    s.bind(secretHash).bind(session.uid).bind(session.signedInAt);
    return doneOrError(m_db, s);
}

core::Result<std::optional<SessionRecord>>
AccountStore::findSession(const QString &secretHash) const {
    Statement s(m_db, "SELECT uid, signed_in_at FROM auth_sessions WHERE secret_hash = ?");
    s.bind(secretHash);
    const int rc = s.step();
    if (rc == SQLITE_ROW)
        return std::optional<SessionRecord>(SessionRecord{s.text(0), s.integer(1)});
    if (rc == SQLITE_DONE)
        return std::optional<SessionRecord>();
    return dbError(m_db);
}

core::Status AccountStore::removeSession(const QString &secretHash) {
    Statement s(m_db, "DELETE FROM auth_sessions WHERE secret_hash = ?");
    s.bind(secretHash);
    return doneOrError(m_db, s);
}

// An empty keptSecretHash matches no stored hash, so every session of the account goes.
core::Status AccountStore::removeSessionsOf(const QString &uid, const QString &keptSecretHash) {
    Statement s(m_db, "DELETE FROM auth_sessions WHERE uid = ? AND secret_hash != ?");
    s.bind(uid).bind(keptSecretHash);
    return doneOrError(m_db, s);
}

// The two times left out of the INSERT stay NULL, which makes the code pending. Codes sent earlier
// are not cancelled by a new one.
core::Result<OutboxEntry> AccountStore::addToOutbox(ActionKind kind, const QString &uid,
                                                    const QString &recipient,
                                                    const QString &newEmail, qint64 at) {
    OutboxEntry e{randomToken(24), kind, uid, recipient, newEmail, at, std::nullopt, std::nullopt};
    Statement s(m_db, "INSERT INTO auth_outbox(code, kind, uid, recipient, new_email, created_at) "
                      "VALUES(?,?,?,?,?,?)");
    s.bind(e.code).bind(actionKindName(kind)).bind(uid).bind(recipient).bind(newEmail).bind(at);
    if (auto st = doneOrError(m_db, s); !st)
        return st.error();
    return e;
}

core::Result<QList<OutboxEntry>> AccountStore::outbox() const {
    // rowid keeps entries with the same created_at in the order they were inserted.
    Statement s(m_db, "SELECT code, kind, uid, recipient, new_email, created_at, applied_at, "
                      "cancelled_at FROM auth_outbox ORDER BY created_at, rowid");
    QList<OutboxEntry> list;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        if (auto e = readOutbox(s))
            list.append(*e);
    if (rc != SQLITE_DONE)
        return dbError(m_db);
    return list;
}

core::Result<std::optional<OutboxEntry>> AccountStore::findCode(const QString &code) const {
    Statement s(m_db, "SELECT code, kind, uid, recipient, new_email, created_at, applied_at, "
                      "cancelled_at FROM auth_outbox WHERE code = ?");
    s.bind(code);
    const int rc = s.step();
    if (rc == SQLITE_ROW)
        return readOutbox(s);
    if (rc == SQLITE_DONE)
        return std::optional<OutboxEntry>();
    return dbError(m_db);
}

// Matches on the code alone, without looking at its state; applyActionCode checks that beforehand
// in the same transaction.
core::Status AccountStore::markApplied(const QString &code, qint64 at) {
    Statement s(m_db, "UPDATE auth_outbox SET applied_at = ? WHERE code = ?");
    s.bind(at).bind(code);
    return doneOrError(m_db, s);
}

// The two NULL conditions keep the times of codes already applied or cancelled from being
// overwritten.
core::Status AccountStore::cancelCodesOf(const QString &uid, qint64 at) {
    Statement s(m_db, "UPDATE auth_outbox SET cancelled_at = ? "
                      "WHERE uid = ? AND applied_at IS NULL AND cancelled_at IS NULL");
    s.bind(at).bind(uid);
    return doneOrError(m_db, s);
}

core::Result<AppliedAction> applyActionCode(AccountStore &store, const QString &code,
                                            const QString &newPasswordHash, qint64 at) {
    AppliedAction applied;
    // The lookup, the checks and the changes share one write transaction, so two attempts with the
    // same code cannot both find it unused: the second waits, then sees appliedAt set.
    const core::Status status = store.transaction([&]() -> core::Status {
        const auto invalid = core::Status::failure(
            QStringLiteral("invalid-action-code"),
            QStringLiteral("il codice non è valido oppure è già stato usato"));
        auto found = store.findCode(code);
        if (!found)
            return found.error();
        if (!found->has_value() || (*found)->appliedAt || (*found)->cancelledAt)
            return invalid;
        const OutboxEntry entry = **found;
        // The last millisecond still counts: a reset code created at 0 works at 3,600,000 and has
        // expired at 3,600,001.
        if (at - entry.createdAt > actionCodeLifetimeMs(entry.kind))
            return core::Status::failure(QStringLiteral("invalid-action-code"),
                                         QStringLiteral("il codice è scaduto"));
        auto account = store.findByUid(entry.uid);
        if (!account)
            return account.error();
        // A code can outlive its account, since remove() deletes only the account's own row.
        if (!account->has_value())
            return invalid;
        QString email = (*account)->email;
        core::Status s;
        switch (entry.kind) {
        case ActionKind::PasswordReset:
            // A link sent to an address the account no longer has resets nothing.
            if (normalizedEmail(entry.recipient) != email)
                return invalid;
            // Checked before anything is written, so a missing hash does not use up the code and
            // the same link can be tried again.
            if (!isPasswordHash(newPasswordHash))
                return core::Status::failure(QStringLiteral("weak-password"),
                                             QStringLiteral("manca la nuova password"));
            s = store.setPasswordHash(entry.uid, newPasswordHash, at);
            // Each step runs only if the one before it succeeded; the first failure is carried in
            // s to the end and rolls everything back. Passing no kept hash ends all sessions, and
            // the wrong-password count and the lock are cleared along with the old password.
            if (s)
                s = store.removeSessionsOf(entry.uid, QString());
            if (s)
                s = store.clearFailedSignIns(entry.uid);
            if (s)
                s = store.setLockedUntil(entry.uid, 0);
            break;
        case ActionKind::VerifyEmail:
            // A link sent to an address the account no longer has verifies nothing.
            if (normalizedEmail(entry.recipient) != email)
                return invalid;
            s = store.setEmailVerified(entry.uid);
            break;
        case ActionKind::VerifyAndChangeEmail:
            s = store.setEmail(entry.uid, entry.newEmail, true, at);
            // setEmail stores the lower-case form, so the same form is reported back.
            email = normalizedEmail(entry.newEmail);
            break;
        }
        // For a reset or a change of e-mail, cancelCodesOf has by now set cancelled_at on this
        // code as well, as it was still pending. The stored row then carries both times, while the
        // returned entry, copied earlier, shows only appliedAt.
        if (s)
            s = store.markApplied(code, at);
        if (s) {
            applied.entry = entry;
            applied.entry.appliedAt = at;
            applied.email = email;
        }
        return s;
    });
    // A failed COMMIT also ends up here, so applied is returned only for changes that were really
    // committed.
    if (!status)
        return status.error();
    return applied;
}

} // namespace orv::auth
