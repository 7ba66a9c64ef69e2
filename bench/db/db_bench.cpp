// The embedded document database against raw SQLite holding the same time
// cards in a plain table (queried fields as columns, the same composite index),
// with the rows materialised into variant maps. Prints ratios to the baseline.
#include "platform/core/freed_memory.h"
#include "platform/db/codec.h"
#include "platform/db/embedded.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include <sys/resource.h>
#include <time.h>

using namespace orv::db;

namespace {

// Imports one set of generated cards into an embedded file with composite indexes, one without
// them and a raw SQLite table, then times reads, queries and live queries on them. Calls to the
// embedded database mostly go through timed(), which runs the event loop until the answer is in
// and files the longest busy spell under the operation's name in longestStall. Collector keeps
// times and counters by benchmark name, and the table at the end of main looks them up by those
// same names, so a renamed benchmark must be renamed there too. Memory is measured in child
// processes started with --memory-probe.
template <typename T> QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T> *out) {
    out->emplace(co_await std::move(task));
}

// Blocks like timed() but notes no stall, for calls whose cost to the thread is not reported. The
// event loop runs meanwhile, so other callbacks can fire inside it.
template <typename T> T wait(QCoro::Task<T> &&task) {
    std::optional<T> out;
    QCoro::waitFor(storeResult(std::move(task), &out));
    return std::move(*out);
}

// ORVANTO_BENCH_DOCS overrides the size for a quick run.
const int kDocs = qEnvironmentVariableIsSet("ORVANTO_BENCH_DOCS")
                      ? qEnvironmentVariableIntValue("ORVANTO_BENCH_DOCS")
                      : 200'000;
// At 200,000 cards a company has about 10,000 of them and an employee about 400, since makeCards
// draws both evenly.
constexpr int kCompanies = 20;
constexpr int kEmployees = 500;
constexpr qint64 kYearStart = 1'735'689'600; // 2025-01-01 UTC
constexpr qint64 kDay = 86'400;
const QString kCards = QStringLiteral("cards");

// These are the same two indexes that Baseline creates on its table; change both together or the
// ratios compare different plans.
const char *kIndexJson = R"({"indexes": [
  {"collectionGroup": "cards", "queryScope": "COLLECTION",
   "fields": [{"fieldPath": "company", "order": "ASCENDING"}, {"fieldPath": "date", "order": "DESCENDING"}]},
  {"collectionGroup": "cards", "queryScope": "COLLECTION",
   "fields": [{"fieldPath": "emp", "order": "ASCENDING"}, {"fieldPath": "date", "order": "DESCENDING"}]}
]})";

// The map holds the whole document, including company and emp. The copies beside it allow a choice
// of cards without a map lookup, as main does by emp; day counts from 1 January, 0 to 364.
struct Card {
    QString id;
    QString company;
    qint64 emp;
    qint64 day;
    Map map;
};

QString companyName(int c) {
    return QStringLiteral("AZ%1").arg(c, 2, 10, QLatin1Char('0'));
}

// About 40 fields, shaped like a daily time card.
std::vector<Card> makeCards(int n) {
    // The seed is fixed, so each run gets the same cards. A pick added or moved in the loop shifts
    // all the draws after it and so changes the data set.
    std::mt19937_64 rng(42);
    // Gives 0 to k - 1; k must be positive. The division is unsigned, so the result is never
    // negative.
    auto pick = [&](int k) { return int(rng() % quint64(k)); };
    const QStringList sites{"Milano", "Torino", "Roma", "Napoli", "Bari", "Genova"};
    const QStringList roles{"operaio", "impiegato", "quadro", "tecnico"};
    std::vector<Card> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        Card c;
        c.id = QStringLiteral("tc%1").arg(i, 7, 10, QLatin1Char('0'));
        c.company = companyName(pick(kCompanies));
        c.emp = pick(kEmployees);
        c.day = pick(365);
        const qint64 date = kYearStart + c.day * kDay;
        // Clock-in falls between 08:00:00 and 08:29:59 UTC, the morning lasts from 4 h to 4 h 9
        // min 59 s, the break exactly one hour, and the afternoon up to 14 min 59 s over four
        // hours.
        const qint64 in1 = date + 8 * 3600 + pick(1800), out1 = in1 + 4 * 3600 + pick(600);
        const qint64 in2 = out1 + 3600, out2 = in2 + 4 * 3600 + pick(900);
        Map m;
        m.insert(QStringLiteral("company"), c.company);
        m.insert(QStringLiteral("emp"), c.emp);
        m.insert(QStringLiteral("date"), Timestamp{date, 0});
        m.insert(QStringLiteral("clockIn"), Array{Timestamp{in1, 0}, Timestamp{in2, 0}});
        m.insert(QStringLiteral("clockOut"), Array{Timestamp{out1, 0}, Timestamp{out2, 0}});
        m.insert(QStringLiteral("name"), QStringLiteral("Nome%1").arg(c.emp));
        m.insert(QStringLiteral("surname"), QStringLiteral("Cognome%1").arg(c.emp));
        m.insert(QStringLiteral("email"),
                 QStringLiteral("dip%1@%2.example").arg(c.emp).arg(c.company.toLower()));
        m.insert(QStringLiteral("site"), sites[pick(int(sites.size()))]);
        m.insert(QStringLiteral("dept"), QStringLiteral("Reparto %1").arg(pick(12)));
        m.insert(QStringLiteral("role"), roles[pick(int(roles.size()))]);
        m.insert(QStringLiteral("status"),
                 pick(10) == 0 ? QStringLiteral("zero") : QStringLiteral("positivo"));
        m.insert(QStringLiteral("note"),
                 pick(4) == 0 ? QStringLiteral("Uscita anticipata per visita medica") : QString());
        m.insert(QStringLiteral("shift"), QStringLiteral("T%1").arg(pick(3)));
        m.insert(QStringLiteral("contract"), QStringLiteral("CCNL metalmeccanico"));
        m.insert(QStringLiteral("approvedBy"), QStringLiteral("resp%1@example.it").arg(pick(30)));
        m.insert(QStringLiteral("device"), QStringLiteral("terminale-%1").arg(pick(40)));
        m.insert(QStringLiteral("hoursWorked"), double(out1 - in1 + out2 - in2) / 3600.0);
        m.insert(QStringLiteral("overtime"), pick(5) == 0 ? 0.5 * pick(4) : 0.0);
        m.insert(QStringLiteral("breakMinutes"), 60);
        m.insert(QStringLiteral("lateMinutes"), pick(20));
        m.insert(QStringLiteral("nightHours"), 0.0);
        m.insert(QStringLiteral("holidayHours"), pick(30) == 0 ? 8.0 : 0.0);
        m.insert(QStringLiteral("travelKm"), double(pick(900)) / 10.0);
        m.insert(QStringLiteral("mealVoucher"), pick(2) == 0);
        m.insert(QStringLiteral("remote"), pick(5) == 0);
        m.insert(QStringLiteral("approved"), pick(10) != 0);
        // Sunday is 0: day 0, Wednesday 1 January 2025, gives 3, and day 4 gives 0.
        m.insert(QStringLiteral("weekday"), (c.day + 3) % 7);
        // Blocks of 31 days, not calendar months: day 59, 1 March, still gives 2. The month
        // queries filter on date and do not use this field.
        m.insert(QStringLiteral("month"), c.day / 31 + 1);
        m.insert(QStringLiteral("year"), 2025);
        m.insert(QStringLiteral("week"), c.day / 7 + 1);
        m.insert(QStringLiteral("costCenter"), QStringLiteral("CC-%1").arg(pick(50)));
        m.insert(QStringLiteral("project"), QStringLiteral("PRJ-%1").arg(pick(200)));
        m.insert(QStringLiteral("hourlyRate"), 12.5 + pick(100) / 10.0);
        m.insert(QStringLiteral("totalPay"), double(pick(30000)) / 100.0);
        m.insert(QStringLiteral("pausa"), Map{{QStringLiteral("start"), Timestamp{out1, 0}},
                                              {QStringLiteral("end"), Timestamp{in2, 0}},
                                              {QStringLiteral("minutes"), 60}});
        m.insert(QStringLiteral("createdAt"), Timestamp{out2, 0});
        m.insert(QStringLiteral("updatedAt"), Timestamp{out2 + 60, 0});
        m.insert(QStringLiteral("version"), 1);
        c.map = std::move(m);
        out.push_back(std::move(c));
    }
    return out;
}

// ---- the baseline: one plain table ----------------------------------------

const char *kScalarColumns[] = {
    "name",        "surname",     "email",        "site",        "dept",       "role",
    "status",      "note",        "shift",        "contract",    "approvedBy", "device",
    "hoursWorked", "overtime",    "breakMinutes", "lateMinutes", "nightHours", "holidayHours",
    "travelKm",    "mealVoucher", "remote",       "approved",    "weekday",    "month",
    "year",        "week",        "costCenter",   "project",     "hourlyRate", "totalPay",
    "createdAt",   "updatedAt",   "version"};

// The column order is a contract between the CREATE TABLE, the binding loop in import and
// materialise: id, company, emp and date, then kScalarColumns, then seven columns for the two
// clock arrays and the pause. import must run once before any read, as it opens the file and
// prepares the statements.
class Baseline {
public:
    ~Baseline() {
        sqlite3_finalize(m_point);
        sqlite3_finalize(m_month);
        sqlite3_close(m_db);
    }

    // Returns the seconds spent on the inserts alone: the clock starts after the schema is made
    // and the statement prepared. Taking each value out of the card's map is included.
    double import(const QString &file, const std::vector<Card> &cards) {
        sqlite3_open(file.toUtf8().constData(), &m_db);
        exec("PRAGMA journal_mode=WAL");
        // With a write-ahead log, FULL syncs the log at every commit, so each batch of 500 pays
        // for its own durability.
        exec("PRAGMA synchronous=FULL");
        // A negative cache size is in KiB, so this is 64 MiB.
        exec("PRAGMA cache_size=-65536");
        QString create = QStringLiteral(
            "CREATE TABLE cards(id TEXT PRIMARY KEY, company TEXT, emp INTEGER, date INTEGER");
        // These columns get no declared type, so SQLite converts nothing on insert and column()
        // later finds the storage class that bindValue chose: a double of 0.0 stays a double.
        for (const char *c : kScalarColumns)
            create += QStringLiteral(", %1").arg(QString::fromLatin1(c));
        create += QStringLiteral(", in1 INTEGER, in2 INTEGER, out1 INTEGER, out2 INTEGER, pstart "
                                 "INTEGER, pend INTEGER, pmin INTEGER)");
        exec(create.toUtf8().constData());
        // The indexes exist before the first insert, so their upkeep is part of the timed import.
        exec("CREATE INDEX cards_company_date ON cards(company, date DESC)");
        exec("CREATE INDEX cards_emp_date ON cards(emp, date DESC)");
        QString insert = QStringLiteral("INSERT INTO cards VALUES(?, ?, ?, ?");
        // Four placeholders are there already; 33 scalar columns and 7 more make 44, the number of
        // columns in the table.
        for (size_t i = 0; i < std::size(kScalarColumns) + 7; ++i)
            insert += QStringLiteral(", ?");
        insert += QLatin1Char(')');
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(m_db, insert.toUtf8().constData(), -1, &s, nullptr);
        QElapsedTimer t;
        t.start();
        // Transactions take 500 cards, and the last one closes on the final card: 1,200 cards
        // commit after numbers 499, 999 and 1199.
        for (size_t i = 0; i < cards.size(); ++i) {
            if (i % 500 == 0)
                exec("BEGIN");
            const Card &c = cards[i];
            // Parameters count from 1, whereas the result columns read in materialise count from
            // 0.
            int col = 1;
            bindText(s, col++, c.id);
            bindText(s, col++, c.company);
            sqlite3_bind_int64(s, col++, c.emp);
            sqlite3_bind_int64(s, col++, c.map.value(QStringLiteral("date")).toTimestamp().seconds);
            for (const char *name : kScalarColumns)
                bindValue(s, col++, c.map.value(QString::fromLatin1(name)));
            const Array &in = c.map.value(QStringLiteral("clockIn")).toArray();
            const Array &out = c.map.value(QStringLiteral("clockOut")).toArray();
            const Map &pausa = c.map.value(QStringLiteral("pausa")).toMap();
            sqlite3_bind_int64(s, col++, in[0].toTimestamp().seconds);
            sqlite3_bind_int64(s, col++, in[1].toTimestamp().seconds);
            sqlite3_bind_int64(s, col++, out[0].toTimestamp().seconds);
            sqlite3_bind_int64(s, col++, out[1].toTimestamp().seconds);
            sqlite3_bind_int64(s, col++,
                               pausa.value(QStringLiteral("start")).toTimestamp().seconds);
            sqlite3_bind_int64(s, col++, pausa.value(QStringLiteral("end")).toTimestamp().seconds);
            sqlite3_bind_int64(s, col++, pausa.value(QStringLiteral("minutes")).toInteger());
            sqlite3_step(s);
            // A statement must be reset before new values can be bound to it for the next card.
            sqlite3_reset(s);
            if (i % 500 == 499 || i + 1 == cards.size())
                exec("COMMIT");
        }
        sqlite3_finalize(s);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        // Prepared once here, so the benchmarks time binding, stepping and reading rows but not
        // the parsing of SQL.
        sqlite3_prepare_v2(m_db, "SELECT * FROM cards WHERE id = ?", -1, &m_point, nullptr);
        sqlite3_prepare_v2(m_db,
                           "SELECT * FROM cards WHERE company = ? AND date >= ? AND date < ? ORDER "
                           "BY date DESC LIMIT 3000",
                           -1, &m_month, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT * FROM cards WHERE company = ? LIMIT 1", -1, &m_first,
                           nullptr);
        return seconds;
    }

    // An unknown id gives an empty map. The reset ends the read and makes the statement ready for
    // the next bind.
    QVariantMap pointRead(const QString &id) {
        bindText(m_point, 1, id);
        QVariantMap row;
        if (sqlite3_step(m_point) == SQLITE_ROW)
            row = materialise(m_point);
        sqlite3_reset(m_point);
        return row;
    }

    QList<QVariantMap> firstOfCompany(const QString &company) {
        bindText(m_first, 1, company);
        QList<QVariantMap> rows;
        while (sqlite3_step(m_first) == SQLITE_ROW)
            rows.append(materialise(m_first));
        sqlite3_reset(m_first);
        return rows;
    }

    // from is included and to is not, both in seconds, as in monthQuery, so the two sides select
    // the same cards.
    QList<QVariantMap> month(const QString &company, qint64 from, qint64 to) {
        bindText(m_month, 1, company);
        sqlite3_bind_int64(m_month, 2, from);
        sqlite3_bind_int64(m_month, 3, to);
        QList<QVariantMap> rows;
        while (sqlite3_step(m_month) == SQLITE_ROW)
            rows.append(materialise(m_month));
        sqlite3_reset(m_month);
        return rows;
    }

private:
    void exec(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    static void bindText(sqlite3_stmt *s, int col, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the bytes here are gone when the
        // function returns, before the statement is stepped.
        sqlite3_bind_text(s, col, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    // Booleans become 0 or 1 and timestamps whole seconds, which loses nothing as the cards have
    // no nanoseconds. Arrays and the nested map do not come through here: import binds their parts
    // one by one.
    static void bindValue(sqlite3_stmt *s, int col, const Value &v) {
        switch (v.kind()) {
        case Value::Kind::Integer:
            sqlite3_bind_int64(s, col, v.toInteger());
            break;
        case Value::Kind::Double:
            sqlite3_bind_double(s, col, v.toDouble());
            break;
        case Value::Kind::Bool:
            sqlite3_bind_int(s, col, v.toBool() ? 1 : 0);
            break;
        case Value::Kind::Timestamp:
            sqlite3_bind_int64(s, col, v.toTimestamp().seconds);
            break;
        default:
            bindText(s, col, v.toString());
        }
    }

    // Goes by what is stored, not by the field's original type, so booleans and timestamps come
    // back as integers. NULL and blobs give an invalid QVariant.
    static QVariant column(sqlite3_stmt *s, int col) {
        switch (sqlite3_column_type(s, col)) {
        case SQLITE_INTEGER:
            return QVariant::fromValue(qint64(sqlite3_column_int64(s, col)));
        case SQLITE_FLOAT:
            return sqlite3_column_double(s, col);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col)),
                                     sqlite3_column_bytes(s, col));
        default:
            return {};
        }
    }

    // Rebuilds the nested shape of a card, so that the baseline also pays for making maps and
    // lists and not just for reading columns.
    static QVariantMap materialise(sqlite3_stmt *s) {
        QVariantMap m;
        const int n = sqlite3_column_count(s);
        // With 44 columns the tail starts at 37: 37 and 38 are the clock-ins, 39 and 40 the
        // clock-outs, 41 to 43 the pause.
        const int tail = n - 7;
        for (int i = 0; i < tail; ++i)
            m.insert(QString::fromUtf8(sqlite3_column_name(s, i)), column(s, i));
        m.insert(QStringLiteral("clockIn"), QVariantList{column(s, tail), column(s, tail + 1)});
        m.insert(QStringLiteral("clockOut"),
                 QVariantList{column(s, tail + 2), column(s, tail + 3)});
        m.insert(QStringLiteral("pausa"),
                 QVariantMap{{QStringLiteral("start"), column(s, tail + 4)},
                             {QStringLiteral("end"), column(s, tail + 5)},
                             {QStringLiteral("minutes"), column(s, tail + 6)}});
        return m;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_point = nullptr;
    sqlite3_stmt *m_month = nullptr;
    sqlite3_stmt *m_first = nullptr;
};

// ---- our side --------------------------------------------------------------

std::shared_ptr<EmbeddedDatabase>
openDb(const QString &file, const QString &indexFile, bool strict,
       std::chrono::milliseconds poll = std::chrono::milliseconds(0)) {
    EmbeddedOptions o;
    o.indexFile = indexFile;
    o.strictIndexes = strict;
    // Zero unless the caller asks otherwise; only the benchmark with a second connection passes an
    // interval.
    o.changePollInterval = poll;
    auto r = openEmbeddedDatabase(file, o);
    // A failed open ends the program, so callers use the returned database without checking it.
    if (!r.ok()) {
        std::fprintf(stderr, "open %s: %s\n", qPrintable(file), qPrintable(r.error().message));
        std::exit(1);
    }
    return r.value();
}

// One spell of the event loop's thread: its length and when it began. With
// ORVANTO_BENCH_STALL_DETAIL set, also what the thread's own counters say
// happened in it, so that an outlier shows whether it was work, a wait (a
// lock, the disk) or time spent ready but without a CPU. The counters are
// system calls, which would slow the small reads' figures: off by default.
struct SpellCost {
    double seconds = 0;
    double startedAt = 0; // CLOCK_MONOTONIC, for perf's --clockid monotonic
    double cpuSeconds = 0;
    double readySeconds = 0; // runnable, waiting for a CPU
    // Minor and major faults together; majorFaults is the part of them that had to read from disk.
    long pageFaults = 0;
    long majorFaults = 0;
    long waits = 0;       // voluntary switches
    long preemptions = 0; // involuntary switches
};

const bool kStallDetail = qEnvironmentVariableIsSet("ORVANTO_BENCH_STALL_DETAIL");

// Starts on construction and can be read any number of times, as cost() does not stop it. Start
// and read it on the same thread: the CPU clock and the usage counters are those of the calling
// thread.
class Spell {
public:
    Spell() { start(); }
    void start() {
        m_wall.start();
        m_startedAt = monotonicSeconds();
        if (kStallDetail)
            m_at = counters();
    }
    SpellCost cost() const {
        SpellCost c;
        // The wall time is read first, so the system calls for the closing counters are not
        // counted in the spell.
        c.seconds = double(m_wall.nsecsElapsed()) / 1e9;
        c.startedAt = m_startedAt;
        if (kStallDetail) {
            const Counters now = counters();
            c.cpuSeconds = now.cpuSeconds - m_at.cpuSeconds;
            c.readySeconds = now.readySeconds - m_at.readySeconds;
            c.pageFaults = now.usage.ru_minflt + now.usage.ru_majflt - m_at.usage.ru_minflt -
                           m_at.usage.ru_majflt;
            c.majorFaults = now.usage.ru_majflt - m_at.usage.ru_majflt;
            c.waits = now.usage.ru_nvcsw - m_at.usage.ru_nvcsw;
            c.preemptions = now.usage.ru_nivcsw - m_at.usage.ru_nivcsw;
        }
        return c;
    }

private:
    // Totals since the thread began; only the difference of two readings means anything.
    struct Counters {
        double cpuSeconds = 0;
        double readySeconds = 0;
        rusage usage{};
    };
    static double seconds(clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    static double monotonicSeconds() { return seconds(CLOCK_MONOTONIC); }
    static Counters counters() {
        Counters c;
        // Exact, unlike rusage's times, which move by scheduler ticks.
        c.cpuSeconds = seconds(CLOCK_THREAD_CPUTIME_ID);
        getrusage(RUSAGE_THREAD, &c.usage);
        // schedstat: time on a CPU, time waiting for one (ns), slices.
        if (FILE *f = std::fopen("/proc/thread-self/schedstat", "r")) {
            // The second number is the time spent runnable but waiting. Where the file cannot be
            // read both readings stay 0, and so does the difference.
            unsigned long long onCpu = 0, ready = 0;
            if (std::fscanf(f, "%llu %llu", &onCpu, &ready) == 2)
                c.readySeconds = double(ready) / 1e9;
            std::fclose(f);
        }
        return c;
    }

    QElapsedTimer m_wall;
    double m_startedAt = 0;
    Counters m_at;
};

// The longest spell the event loop's thread was held by one operation, by
// operation.
std::map<std::string, SpellCost> longestStall;

void noteStall(const std::string &op, const Spell &spell) {
    const SpellCost c = spell.cost();
    // When it happened, to find it in a profile taken with perf's
    // --clockid monotonic (ORVANTO_BENCH_STALL_MS lowers the threshold).
    static const double shownFrom =
        qEnvironmentVariableIsSet("ORVANTO_BENCH_STALL_MS")
            ? qEnvironmentVariableIntValue("ORVANTO_BENCH_STALL_MS") / 1e3
            : 0.016;
    // The variable is in whole milliseconds: 5 gives a threshold of 0.005 s. Text that is not a
    // number counts as 0, so practically every spell is printed.
    if (c.seconds > shownFrom)
        std::fprintf(stderr, "stall: %s, %.2f ms from %.6f\n", op.c_str(), c.seconds * 1e3,
                     c.startedAt);
    SpellCost &worst = longestStall[op];
    // A new entry starts at 0 s, and with >= even a first spell of zero length replaces it along
    // with its start time.
    if (c.seconds >= worst.seconds)
        worst = c;
}

// Runs the event loop until pred holds. The thread's busy spells (from its
// waking to its next sleep) are noted as stalls of op; its sleeps are not.
template <typename Pred> void pumpUntil(const std::string &op, Pred pred) {
    auto *dispatcher = QAbstractEventDispatcher::instance();
    // Starts now, so the first spell also covers the work done before the loop first goes to
    // sleep.
    Spell busy;
    const auto awake =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { busy.start(); });
    const auto sleeping = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                           [&] { noteStall(op, busy); });
    // pred is tested before the first wait, so an answer that is already there costs no sleep.
    // WaitForMoreEvents blocks until something arrives, which is what makes the dispatcher signal
    // the sleeps.
    while (!pred())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The last spell ends with pred holding rather than with a sleep, so no signal reports it.
    noteStall(op, busy);
    // Both connections refer to local variables and must be cut before this function returns.
    QObject::disconnect(awake);
    QObject::disconnect(sleeping);
}

// Makes a call and waits for its answer as the UI thread would: the call
// itself and each pass of the event loop until the answer arrives are noted
// as stalls of op.
template <typename Call> auto timed(const std::string &op, Call &&makeCall) {
    using T = typename decltype(makeCall())::value_type;
    std::optional<T> out;
    // Covers the call and the part of the coroutine that runs before it first suspends, since a
    // QCoro task starts at once.
    const Spell call;
    // The task writes through a pointer to out, so both must stay alive until pumpUntil has seen
    // the value.
    auto running = storeResult(makeCall(), &out);
    noteStall(op, call);
    pumpUntil(op, [&] { return out.has_value(); });
    return std::move(*out);
}

// Rows come out in the alphabetical order of the operation names, as longestStall is a sorted map.
void printStalls() {
    if (!kStallDetail) {
        std::printf("| operation | longest stall |\n|---|---|\n");
        for (const auto &[op, c] : longestStall)
            std::printf("| %s | %.2f ms |\n", op.c_str(), c.seconds * 1e3);
        return;
    }
    std::printf("| operation | longest stall | on a CPU | ready, without a CPU | page faults "
                "(major) | waits | preempted |\n|---|---|---|---|---|---|---|\n");
    for (const auto &[op, c] : longestStall)
        std::printf("| %s | %.2f ms | %.2f ms | %.2f ms | %ld (%ld) | %ld | %ld |\n", op.c_str(),
                    c.seconds * 1e3, c.cpuSeconds * 1e3, c.readySeconds * 1e3, c.pageFaults,
                    c.majorFaults, c.waits, c.preemptions);
}

// Writes the first count cards and returns the seconds taken, filling the batches included.
// Batches hold 500, the last one the rest: 1,200 cards go in as 500, 500 and 200.
double importCards(Database &db, const std::vector<Card> &cards, size_t count) {
    QElapsedTimer t;
    t.start();
    for (size_t i = 0; i < count; i += 500) {
        WriteBatch b = db.batch();
        for (size_t j = i; j < std::min(count, i + 500); ++j)
            b.set(Database::doc(kCards + QLatin1Char('/') + cards[j].id), cards[j].map);
        const auto st = timed("import, batch of 500", [&] { return b.commit(); });
        if (!st.ok()) {
            std::fprintf(stderr, "import: %s\n", qPrintable(st.error().message));
            std::exit(1);
        }
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// A month here is a window of 30 days: month 1 covers days 30 to 59. Months 0 to 11 reach day 359,
// so each window lies inside the year. At 200,000 cards one company has about 820 cards in a
// window, well below the default limit.
Query monthQuery(const QString &company, int month, int limit = 3000) {
    const qint64 from = kYearStart + qint64(month) * 30 * kDay;
    return Database::collection(kCards)
        .query()
        .where(QStringLiteral("company"), Op::Equal, company)
        .where(QStringLiteral("date"), Op::GreaterOrEqual, Timestamp{from, 0})
        .where(QStringLiteral("date"), Op::Less, Timestamp{from + 30 * kDay, 0})
        .orderBy(QStringLiteral("date"), Direction::Descending)
        .limit(limit);
}

struct Env {
    // Declared first and so destroyed last: the two embedded handles below are released before the
    // directory is removed.
    QTemporaryDir dir;
    std::vector<Card> cards;
    std::shared_ptr<EmbeddedDatabase> indexed;   // composite indexes declared, strict
    std::shared_ptr<EmbeddedDatabase> unindexed; // single-field indexes only
    Baseline baseline;
    double importIndexed = 0;
    double importUnindexed = 0;
    double importBaseline = 0;
    // Both startup times count from the same moment, so the first answer includes the opening.
    double startupOpen = 0;
    double startupFirstAnswer = 0;
};

Env *env = nullptr;

// The peak memory of one indexed query in a fresh process, in KiB.
long probeMemory(const QString &self, const QString &file, const QString &indexFile) {
    // A fresh process, because this one already holds all the cards and its resident memory would
    // hide what a query adds. main recognises the four arguments and goes to memoryProbe.
    QProcess p;
    p.start(self, {QStringLiteral("--memory-probe"), file, indexFile});
    p.waitForFinished(120000);
    return p.readAllStandardOutput().trimmed().toLong();
}

// field must include the colon. A line such as "VmRSS:   1234 kB" gives 1234; an absent field
// gives -1.
long statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Prints how far the resident memory rose above its level after opening while
// the queries ran, cold (the peak is reset through /proc first).
int memoryProbe(const QString &file, const QString &indexFile) {
    auto db = openDb(file, indexFile, true);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    // Read after the file is open and the peak is reset, so the cost of opening is not charged to
    // the queries.
    const long before = statusKiB("VmRSS:");
    qint64 total = 0;
    // Five companies over days 120 to 149. Even a quarter of 200,000 cards leaves about 205 per
    // company in that window, so the limit of 150 is reached in both files.
    for (int c = 0; c < 5; ++c) {
        // The same number of results from either file.
        const auto r = wait(db->get(monthQuery(companyName(c), 4, 150)));
        total += r.ok() ? r->size() : 0;
    }
    std::printf("%ld\n", statusKiB("VmHWM:") - before);
    return total > 0 ? 0 : 1;
}

// Prints the usual console lines through the base class and keeps the figures for the table in
// main. A benchmark reported again under the same name overwrites its earlier entry.
struct Collector : benchmark::ConsoleReporter {
    std::map<std::string, double> secondsPerIteration;
    std::map<std::string, double> counters;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            // A run that was skipped with an error has no usable time, and one without iterations
            // would divide by zero.
            if (r.error_occurred || r.iterations == 0)
                continue;
            secondsPerIteration[r.benchmark_name()] =
                r.real_accumulated_time / double(r.iterations);
            for (const auto &[name, counter] : r.counters)
                counters[r.benchmark_name() + ":" + name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// The files are written first and measured afterwards, and the memory probes come last, as they
// open files made here. ORVANTO_BENCH_IMPORT_ONLY stops after one indexed import and its stall
// table.
int main(int argc, char **argv) {
    // As the program does: the raw SQLite baseline runs with it too.
    orv::core::mergeFreedMemoryAtOnce();
    orv::core::reuseLargeBlocks();
    QCoreApplication app(argc, argv);
    // Taken before any cards are made, so the child's memory holds little besides the opened
    // database.
    if (argc == 4 && QByteArray(argv[1]) == "--memory-probe")
        return memoryProbe(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    Env e;
    env = &e;
    const QString indexFile = e.dir.filePath(QStringLiteral("firestore.indexes.json"));
    {
        // The block closes the file, which flushes it, before openDb is given its path.
        QFile f(indexFile);
        f.open(QIODevice::WriteOnly);
        f.write(kIndexJson);
    }
    std::fprintf(stderr, "Generating %d cards...\n", kDocs);
    e.cards = makeCards(kDocs);

    std::fprintf(stderr, "Importing...\n");
    if (qEnvironmentVariableIsSet("ORVANTO_BENCH_IMPORT_ONLY")) {
        auto db = openDb(e.dir.filePath(QStringLiteral("indexed.sqlite")), indexFile, true);
        const double s = importCards(*db, e.cards, e.cards.size());
        std::printf("%.0f docs/s\n", kDocs / s);
        printStalls();
        return 0;
    }
    e.indexed = openDb(e.dir.filePath(QStringLiteral("indexed.sqlite")), indexFile, true);
    e.importIndexed = importCards(*e.indexed, e.cards, e.cards.size());
    // Without an index file the month query has to work from single-field indexes, which is the
    // case the second import and its benchmark measure.
    e.unindexed = openDb(e.dir.filePath(QStringLiteral("plain.sqlite")), QString(), false);
    e.importUnindexed = importCards(*e.unindexed, e.cards, e.cards.size());
    e.importBaseline =
        e.baseline.import(e.dir.filePath(QStringLiteral("baseline.sqlite")), e.cards);
    // The first start after an import that left no composite index: the
    // declared indexes are built at opening, off the UI thread. The opening
    // itself is a stall; the first query waits (on the worker) for the build.
    {
        const QString file = e.dir.filePath(QStringLiteral("startup.sqlite"));
        {
            // The inner block drops this connection before the file is opened again with the index
            // declarations.
            auto imported = openDb(file, QString(), false);
            importCards(*imported, e.cards, e.cards.size());
        }
        QElapsedTimer startup;
        startup.start();
        const Spell opening;
        auto opened = openDb(file, indexFile, true);
        e.startupOpen = double(startup.nsecsElapsed()) / 1e9;
        noteStall("opening a file without its composite indexes", opening);
        const auto first = timed("first query while the composite indexes are built",
                                 [&] { return opened->get(monthQuery(companyName(0), 0)); });
        e.startupFirstAnswer = double(startup.nsecsElapsed()) / 1e9;
        if (!first.ok())
            std::fprintf(stderr, "startup query: %s\n", qPrintable(first.error().message));
    }
    // A quarter of the data, for the memory comparison.
    {
        auto small = openDb(e.dir.filePath(QStringLiteral("small.sqlite")), indexFile, true);
        importCards(*small, e.cards, e.cards.size() / 4);
    }

    // The first query on a field builds its single-field index: not part of the
    // figures below, but its stall is.
    const std::string building = "first query on a field (builds its index)";
    (void)timed(building, [&] { return e.unindexed->get(monthQuery(companyName(0), 0)); });
    (void)timed(building, [&] {
        // The queries here and below filter on the fields the benchmarks use: emp for the live
        // queries, company for the equality with a limit.
        return e.indexed->get(
            Database::collection(kCards).query().where(QStringLiteral("emp"), Op::Equal, 0));
    });
    (void)timed(building, [&] {
        return e.indexed->get(Database::collection(kCards).query().where(
            QStringLiteral("company"), Op::Equal, companyName(0)));
    });

    // One generator serves all the benchmarks, so the cards a benchmark draws depend on how many
    // iterations ran before it.
    std::mt19937 rng(7);
    // The benchmark lambdas refer to locals of main. That holds because they run inside
    // RunSpecifiedBenchmarks, before main returns.
    benchmark::RegisterBenchmark("point_read/embedded", [&](benchmark::State &state) {
        for (auto _ : state) {
            const auto r = timed("point read", [&] {
                return e.indexed->get(
                    Database::doc(kCards + QLatin1Char('/') + e.cards[rng() % kDocs].id));
            });
            benchmark::DoNotOptimize(r.ok() && r->exists());
        }
    });
    benchmark::RegisterBenchmark("point_read/sqlite", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(e.baseline.pointRead(e.cards[rng() % kDocs].id).size());
    });
    auto monthBench = [&](std::shared_ptr<EmbeddedDatabase> *db, const char *op) {
        // db and op are copied because they are parameters of the outer lambda and are gone when
        // the benchmark runs. The pointer to the handle avoids a further owner of the database.
        return [&, db, op](benchmark::State &state) {
            qint64 docs = 0;
            for (auto _ : state) {
                const auto r = timed(op, [&] {
                    return (*db)->get(
                        monthQuery(companyName(int(rng() % kCompanies)), int(rng() % 12)));
                });
                if (!r.ok()) {
                    state.SkipWithError(qPrintable(r.error().message));
                    return;
                }
                docs += r->size();
            }
            // The average result size, to compare with the baseline's: if the two differ much, the
            // ratio of times does too for that reason alone.
            state.counters["docs"] = double(docs) / double(state.iterations());
        };
    };
    benchmark::RegisterBenchmark("month_query/embedded_composite",
                                 monthBench(&e.indexed, "month query, composite index"));
    benchmark::RegisterBenchmark("month_query/embedded_single_field",
                                 monthBench(&e.unindexed, "month query, single-field indexes"));
    benchmark::RegisterBenchmark("equality_limit/embedded", [&](benchmark::State &state) {
        for (auto _ : state) {
            const auto r = timed("equality with limit 1", [&] {
                return e.indexed->get(Database::collection(kCards)
                                          .query()
                                          .where(QStringLiteral("company"), Op::Equal,
                                                 companyName(int(rng() % kCompanies)))
                                          .limit(1));
            });
            benchmark::DoNotOptimize(r.ok() && r->size() == 1);
        }
    });
    benchmark::RegisterBenchmark("equality_limit/sqlite", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(
                e.baseline.firstOfCompany(companyName(int(rng() % kCompanies))).size());
    });
    benchmark::RegisterBenchmark("month_query/sqlite", [&](benchmark::State &state) {
        qint64 docs = 0;
        for (auto _ : state) {
            const int month = int(rng() % 12);
            // Must stay the same window as in monthQuery, or the two month figures measure
            // different work.
            const qint64 from = kYearStart + qint64(month) * 30 * kDay;
            docs += e.baseline.month(companyName(int(rng() % kCompanies)), from, from + 30 * kDay)
                        .size();
        }
        state.counters["docs"] = double(docs) / double(state.iterations());
    });
    benchmark::RegisterBenchmark("listener/write_to_snapshot", [&](benchmark::State &state) {
        static qint64 step = 0; // every write changes the document, across runs too
        auto liveCard = [&] {
            // Day 400 lies past every generated date, so this card comes first among those of
            // employee 3 and stays inside the limit of 20. The added seconds make each write newer
            // than the last.
            Map card = e.cards[0].map;
            card.insert(QStringLiteral("emp"), 3);
            card.insert(QStringLiteral("date"), Timestamp{kYearStart + 400 * kDay + ++step, 0});
            return card;
        };
        // What one such write decodes by itself, with nobody listening (the
        // replaced version of the document, for its index entries).
        (void)wait(e.indexed->set(Database::doc(QStringLiteral("cards/live")), liveCard()));
        // The write above made sure that a version exists to be replaced, so this second one shows
        // the usual cost of a lone write.
        const quint64 alone = codec::decodedDocuments();
        (void)wait(e.indexed->set(Database::doc(QStringLiteral("cards/live")), liveCard()));
        const quint64 perWriteAlone = codec::decodedDocuments() - alone;
        // Ten live queries on the collection; each write changes one of them.
        std::vector<ListenerRegistration> regs;
        int delivered[10] = {};
        QElapsedTimer clock;
        qint64 deliveredAt = 0;
        for (int k = 0; k < 10; ++k) {
            regs.push_back(
                e.indexed->listen(Database::collection(kCards)
                                      .query()
                                      .where(QStringLiteral("emp"), Op::Equal, k)
                                      .orderBy(QStringLiteral("date"), Direction::Descending)
                                      .limit(20),
                                  [&, k](const QuerySnapshot &) {
                                      ++delivered[k];
                                      deliveredAt = clock.nsecsElapsed();
                                  }));
        }
        // All ten first answers must be in before the timing, or a late one could be taken for the
        // answer to a write.
        pumpUntil("first answers of 10 live queries", [&] {
            return std::all_of(std::begin(delivered), std::end(delivered),
                               [](int n) { return n > 0; });
        });
        std::vector<double> latencies;
        quint64 decodes = 0;
        for (auto _ : state) {
            const Map card = liveCard();
            // The written card has emp 3, so the query with k = 3 is the one that must deliver.
            const int before = delivered[3];
            const quint64 decodedBefore = codec::decodedDocuments();
            clock.start();
            const auto st = timed("one write into 10 live queries", [&] {
                return e.indexed->set(Database::doc(QStringLiteral("cards/live")), card);
            });
            // The snapshot may come before or after the write's own answer. Its time is taken in
            // the callback, so the way out of this loop is not counted.
            pumpUntil("one write into 10 live queries", [&] { return delivered[3] != before; });
            // Takes off what the write decodes by itself: if a lone write decodes one document and
            // this iteration counted one, the live queries added none.
            decodes += codec::decodedDocuments() - decodedBefore - perWriteAlone;
            latencies.push_back(double(deliveredAt) / 1e9);
            state.SetIterationTime(double(deliveredAt) / 1e9);
            benchmark::DoNotOptimize(st.ok());
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["median_ms"] =
            latencies.empty() ? 0 : latencies[latencies.size() / 2] * 1000;
        // The first answer of each query is taken off, so the sum stays 0 as long as no query but
        // the fourth hears of the writes.
        int others = 0;
        for (int k = 0; k < 10; ++k)
            others += k == 3 ? 0 : delivered[k] - 1;
        state.counters["other_snapshots"] = others;
        state.counters["listener_decodes"] = double(decodes);
        state.counters["write_decodes"] = double(perWriteAlone);
    })->UseManualTime();

    // One live query without a limit holding a tenth of the cards (emp < 50:
    // 20,000 rows at 200,000 cards); writes change cards inside it.
    std::vector<const Card *> held;
    // The pointers stay good because e.cards is not changed any more.
    for (const Card &c : e.cards) {
        if (c.emp < 50)
            held.push_back(&c);
    }
    const Query large =
        Database::collection(kCards).query().where(QStringLiteral("emp"), Op::Less, 50);
    static qint64 step = 0;
    // Starts from the generated card each time and changes one extra field. emp stays as it was,
    // so the card remains in the live query and the row count does not move, while the new step
    // makes every write a real change.
    auto changed = [&](const Card &c) {
        Map m = c.map;
        m.insert(QStringLiteral("benchStep"), ++step);
        return m;
    };
    auto largeListener = [&](Database &db, int *snapshots, qint64 *rows, QElapsedTimer *clock,
                             qint64 *deliveredAt) {
        const Spell listening;
        // The callback copies the pointers, as it outlives this function; what they point to
        // belongs to the caller and must live as long as the registration.
        auto reg = db.listen(large, [=](const QuerySnapshot &s) {
            ++*snapshots;
            *rows = s.size();
            *deliveredAt = clock->nsecsElapsed();
        });
        noteStall("first answer of the large live query", listening);
        pumpUntil("first answer of the large live query", [&] { return *snapshots > 0; });
        return reg;
    };
    // Writes perWrite held cards through the indexed database per iteration;
    // the time is from the write's start to the snapshot of the live query in
    // `listening` (the indexed database itself, or a second connection).
    enum class Listening { None, Here, OtherConnection };
    auto largeWrites = [&](const char *op, int perWrite, Listening where) {
        return [&, op, perWrite, where](benchmark::State &state) {
            // By default the listener sits on the connection that writes. OtherConnection opens
            // the same file a second time, while the writes still go through e.indexed.
            std::shared_ptr<EmbeddedDatabase> listening = e.indexed;
            if (where == Listening::OtherConnection)
                listening = openDb(e.dir.filePath(QStringLiteral("indexed.sqlite")), indexFile,
                                   true, std::chrono::milliseconds(1));
            int snapshots = 0;
            qint64 rows = 0, deliveredAt = 0;
            QElapsedTimer clock;
            // Declared after the counters and the clock, so it is destroyed before the variables
            // its callback uses. With nobody listening it stays empty.
            ListenerRegistration reg;
            if (where != Listening::None)
                reg = largeListener(*listening, &snapshots, &rows, &clock, &deliveredAt);
            std::vector<double> total, afterCommit;
            for (auto _ : state) {
                WriteBatch b = e.indexed->batch();
                for (int i = 0; i < perWrite; ++i) {
                    // Drawn with repetition: a batch of 500 can name a card twice and then changes
                    // slightly fewer than 500 rows.
                    const Card &c = *held[rng() % held.size()];
                    b.set(Database::doc(kCards + QLatin1Char('/') + c.id), changed(c));
                }
                const int before = snapshots;
                // Started once the batch is filled, so the making of the documents is not timed.
                clock.start();
                const auto st = timed(op, [&] { return b.commit(); });
                const qint64 committedAt = clock.nsecsElapsed();
                // With nobody listening the commit's answer is the end of the measurement, and the
                // time after the commit is 0.
                if (where == Listening::None)
                    deliveredAt = committedAt;
                else
                    pumpUntil(op, [&] { return snapshots > before; });
                total.push_back(double(deliveredAt) / 1e9);
                // Can be negative, as the snapshot may be delivered before the commit's answer
                // reaches this code.
                afterCommit.push_back(double(deliveredAt - committedAt) / 1e9);
                state.SetIterationTime(double(deliveredAt) / 1e9);
                benchmark::DoNotOptimize(st.ok());
            }
            // Sorts in place. The two lists are sorted apart, so the median total and the median
            // time after the commit may belong to different writes.
            const auto medianMs = [](std::vector<double> &v) {
                std::sort(v.begin(), v.end());
                return v.empty() ? 0 : v[v.size() / 2] * 1000;
            };
            state.counters["median_ms"] = medianMs(total);
            state.counters["after_commit_median_ms"] = medianMs(afterCommit);
            state.counters["rows"] = double(rows);
        };
    };
    benchmark::RegisterBenchmark(
        "listener/large_single_write",
        largeWrites("one write into a large live query", 1, Listening::Here))
        ->UseManualTime();
    benchmark::RegisterBenchmark(
        "listener/large_batch_of_500",
        largeWrites("a batch of 500 into a large live query", 500, Listening::Here))
        ->UseManualTime();
    benchmark::RegisterBenchmark(
        "listener/batch_of_500_unheard",
        largeWrites("a batch of 500 with nobody listening", 500, Listening::None))
        ->UseManualTime();
    // The same live query in a second connection, as another process has it:
    // it learns of the writes by polling the file every millisecond.
    benchmark::RegisterBenchmark("listener/cross_process_write",
                                 largeWrites("a write of another process into a large live query",
                                             1, Listening::OtherConnection))
        ->UseManualTime();

    Collector collector;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&collector);

    // Both probes ask for the same number of results, so a higher figure for the full file would
    // show memory growing with the size of the collection.
    const long smallPeak = probeMemory(QCoreApplication::applicationFilePath(),
                                       e.dir.filePath(QStringLiteral("small.sqlite")), indexFile);
    const long fullPeak = probeMemory(QCoreApplication::applicationFilePath(),
                                      e.dir.filePath(QStringLiteral("indexed.sqlite")), indexFile);

    // A benchmark that did not run, for example because of a filter, gives 0 here, and a ratio
    // made from it means nothing.
    auto t = [&](const char *name) { return collector.secondsPerIteration[name]; };
    std::printf("\nFigures (ratio = embedded / raw SQLite baseline)\n");
    std::printf("| measure | embedded | baseline | ratio | target |\n|---|---|---|---|---|\n");
    std::printf("| point read by path | %.1f us | %.1f us | %.2fx | <= 1.3x |\n",
                t("point_read/embedded") * 1e6, t("point_read/sqlite") * 1e6,
                t("point_read/embedded") / t("point_read/sqlite"));
    std::printf("| month query, composite index | %.2f ms | %.2f ms | %.2fx | <= 3x |\n",
                t("month_query/embedded_composite") * 1e3, t("month_query/sqlite") * 1e3,
                t("month_query/embedded_composite") / t("month_query/sqlite"));
    std::printf("| month query, single-field indexes | %.2f ms | %.2f ms | %.2fx | <= 15x |\n",
                t("month_query/embedded_single_field") * 1e3, t("month_query/sqlite") * 1e3,
                t("month_query/embedded_single_field") / t("month_query/sqlite"));
    std::printf("| write to snapshot of the writer's own 10 live queries (median) | %.3f ms | | | "
                "<= 0.2 ms |\n",
                collector.counters["listener/write_to_snapshot/manual_time:median_ms"]);
    // A total over all writes of the reported run, whereas the next row is the cost of a single
    // write.
    std::printf("| documents decoded by the 10 live queries, all writes | %.0f | | | 0 for the "
                "other nine |\n",
                collector.counters["listener/write_to_snapshot/manual_time:listener_decodes"]);
    std::printf("| documents decoded by each write itself (the replaced version) | %.0f | | | |\n",
                collector.counters["listener/write_to_snapshot/manual_time:write_decodes"]);
    std::printf("| snapshots of the nine unchanged queries | %.0f | | | 0 |\n",
                collector.counters["listener/write_to_snapshot/manual_time:other_snapshots"]);
    // The speeds are documents per second but the ratio is one of times: 4 s against 2 s for
    // 200,000 cards prints 50000, 100000 and 2.00x, so above 1 means slower than the baseline.
    std::printf("| import, batches of 500, composite indexes declared | %.0f docs/s | %.0f docs/s "
                "| %.2fx | >= 50000 docs/s |\n",
                kDocs / e.importIndexed, kDocs / e.importBaseline,
                e.importIndexed / e.importBaseline);
    std::printf("| import, batches of 500, single-field indexes only | %.0f docs/s | | %.2fx | >= "
                "50000 docs/s |\n",
                kDocs / e.importUnindexed, e.importUnindexed / e.importBaseline);
    std::printf("| memory the indexed query (150 results) adds at its peak, %d / %d docs "
                "| %ld KiB / %ld KiB | | "
                "| no growth |\n",
                kDocs / 4, kDocs, smallPeak, fullPeak);
    // Benchmarks with manual timing are reported with /manual_time after their name, and Collector
    // adds a colon and the counter's name.
    const auto median = [&](const char *name) {
        return collector.counters[std::string(name) + "/manual_time:median_ms"];
    };
    const auto afterCommit = [&](const char *name) {
        return collector.counters[std::string(name) + "/manual_time:after_commit_median_ms"];
    };
    std::printf("| one write to the snapshot of a live query holding %.0f rows (median; after "
                "the commit) | %.3f ms (%.3f ms) | | | well under 1 ms |\n",
                collector.counters["listener/large_single_write/manual_time:rows"],
                median("listener/large_single_write"), afterCommit("listener/large_single_write"));
    std::printf("| a batch of 500 writes to that snapshot (median; after the commit) | %.2f ms "
                "(%.2f ms) | | | < 10 ms |\n",
                median("listener/large_batch_of_500"), afterCommit("listener/large_batch_of_500"));
    std::printf("| the same batch with nobody listening (median) | %.2f ms | | | |\n",
                median("listener/batch_of_500_unheard"));
    std::printf("| a write of another process to that snapshot, polling every 1 ms (median; after "
                "the commit) | %.2f ms (%.2f ms) | | | |\n",
                median("listener/cross_process_write"),
                afterCommit("listener/cross_process_write"));
    std::printf("| equality with limit 1 (company == X) | %.1f us | %.1f us | %.2fx | <= 1.5x |\n",
                t("equality_limit/embedded") * 1e6, t("equality_limit/sqlite") * 1e6,
                t("equality_limit/embedded") / t("equality_limit/sqlite"));
    std::printf("| opening a file without its composite indexes (UI thread) | %.2f ms | | | "
                "< 16 ms |\n",
                e.startupOpen * 1e3);
    std::printf("| from opening to the first answer (the indexes built on the worker) | %.0f ms "
                "| | | |\n",
                e.startupFirstAnswer * 1e3);
    std::printf("\nLongest UI-thread stall per operation (target: 16 ms)\n");
    printStalls();
    return 0;
}
