// The cloud database backend against the vendor's own Node.js server client,
// both on the database's emulator on loopback, in one run: a point read, the
// month query and a batch of 500 writes. Prints the medians and their ratios.
//
// The emulator is started here (Debian package google-cloud-cli-firestore-
// emulator) and the Node client installed beside this file with npm.
#include "platform/db/cloud/cloud_database.h"
#include "tests/peers/firestore_emulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace orv::db;

namespace {

// Seeds the emulator with generated cards through our client, then times four operations on it
// with our client and with a Node script, and prints both medians side by side. medianMs does the
// timing and wait turns a coroutine into a blocking call, while require ends the process on a
// failed operation, so that a failure cannot enter a median. The two sides meet in JSON objects
// keyed pointRead, monthQuery, batch500 and listen: the script gets its iteration counts under
// these names, its medians are looked up under them, and the final table reads both. Seeding must
// come before any measuring.
const QString kNodeDir = QStringLiteral(ORVANTO_BENCH_DIR "/node");
const QString kProject = QStringLiteral("demo-bench");
// ORVANTO_BENCH_CLOUD_DOCS overrides the number of stored cards.
const int kDocs = qEnvironmentVariableIsSet("ORVANTO_BENCH_CLOUD_DOCS")
                      ? qEnvironmentVariableIntValue("ORVANTO_BENCH_CLOUD_DOCS")
                      : 10'000;
constexpr int kPointReads = 300;
constexpr int kMonthQueries = 30;
constexpr int kBatches = 10;
constexpr int kListens = 100;
constexpr qint64 kYearStart = 1'735'689'600; // 2025-01-01 UTC
constexpr qint64 kDay = 86'400;

template <typename T> QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T> *out) {
    out->emplace(co_await std::move(task));
}

// The slot lives in this frame, which stays in place until storeResult has filled it, so the
// pointer remains valid. The event loop runs meanwhile, so listener callbacks can fire inside this
// call.
template <typename T> T wait(QCoro::Task<T> &&task) {
    std::optional<T> out;
    QCoro::waitFor(storeResult(std::move(task), &out));
    return std::move(*out);
}

// Pads to seven digits, so card 42 is tc0000042 and the ids sort as text in the order of their
// numbers.
QString cardId(int i) {
    return QStringLiteral("tc%1").arg(i, 7, 10, QLatin1Char('0'));
}

// The same card as node/cards.js makes for number i.
Map card(int i) {
    static const QStringList sites{"Milano", "Torino", "Roma", "Napoli", "Bari", "Genova"};
    const QString company = QStringLiteral("AZ%1").arg(i % 20, 2, 10, QLatin1Char('0'));
    const int emp = i % 500;
    const qint64 date = kYearStart + (i % 365) * kDay;
    // Card 63, for example, falls on day 63, 5 March: in at 08:01:03 UTC, out at 12:01:03, back at
    // 13:01:03 and out at 17:02:06.
    const qint64 in1 = date + 8 * 3600 + (i % 1800), out1 = in1 + 4 * 3600;
    const qint64 in2 = out1 + 3600, out2 = in2 + 4 * 3600 + (i % 900);
    // hoursWorked runs from 8.25 to just under 8.5, so it is never a whole number, which
    // JavaScript could not tell from an integer.
    return Map{
        {"company", company},
        {"emp", emp},
        {"date", Timestamp{date, 0}},
        {"clockIn", Array{Timestamp{in1, 0}, Timestamp{in2, 0}}},
        {"clockOut", Array{Timestamp{out1, 0}, Timestamp{out2, 0}}},
        {"name", QStringLiteral("Nome%1").arg(emp)},
        {"surname", QStringLiteral("Cognome%1").arg(emp)},
        {"email", QStringLiteral("dip%1@%2.example").arg(emp).arg(company.toLower())},
        {"site", sites[i % sites.size()]},
        {"dept", QStringLiteral("Reparto %1").arg(i % 12)},
        {"status", i % 10 == 0 ? "zero" : "positivo"},
        {"hoursWorked", double(out1 - in1 + out2 - in2) / 3600.0 + 0.25},
        {"breakMinutes", 60},
        {"approved", i % 10 != 0},
        {"remote", i % 5 == 0},
        {"costCenter", QStringLiteral("CC-%1").arg(i % 50)},
        {"pausa", Map{{"start", Timestamp{out1, 0}}, {"end", Timestamp{in2, 0}}, {"minutes", 60}}},
        {"createdAt", Timestamp{out2, 0}},
        {"version", 1},
    };
}

// March, company AZ03 (as in node/cards.js).
const QString kMonthCompany = QStringLiteral("AZ03");
// Day 59 is 1 March (31 + 28 days before it) and day 90 is 1 April; the upper end is exclusive.
constexpr qint64 kMonthFrom = kYearStart + 59 * kDay;
constexpr qint64 kMonthTo = kYearStart + 90 * kDay;

// Repeats the arithmetic of card() to learn what the month query must return. For 10,000 cards it
// gives 42: six of every 1,460 numbers match, and the last stretch of 1,240 holds all six again.
int monthSize() {
    int n = 0;
    for (int i = 0; i < kDocs; ++i) {
        const qint64 date = kYearStart + (i % 365) * kDay;
        n += i % 20 == 3 && date >= kMonthFrom && date < kMonthTo;
    }
    return n;
}

// The warm-up calls count from 0 and the timed calls start again from 0, so op must bear a
// repeated number. count must be at least 1, or there is no median to take.
double medianMs(int count, int warmUp, const std::function<void(int)> &op) {
    for (int i = 0; i < warmUp; ++i)
        op(i);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        op(i);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper of the two middle values: the 151st smallest of 300.
    return times[times.size() / 2];
}

void require(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "bench_cloud_db: %s\n", what);
        std::exit(1);
    }
}

// Installs the pinned Node client beside this file unless it is there.
bool installNodeClient() {
    // Only the presence of this file is checked, so a changed pin takes effect once node_modules
    // has been removed.
    if (QFileInfo::exists(kNodeDir +
                          QStringLiteral("/node_modules/@google-cloud/firestore/package.json")))
        return true;
    std::fprintf(stderr, "bench_cloud_db: npm ci in %s\n", qPrintable(kNodeDir));
    QProcess npm;
    npm.setWorkingDirectory(kNodeDir);
    npm.setProcessChannelMode(QProcess::ForwardedChannels);
    npm.start(QStandardPaths::findExecutable(QStringLiteral("npm")),
              {QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund")});
    // waitForFinished is false as well when npm could not be started, so a missing npm ends here
    // as a failed install.
    if (npm.waitForFinished(15 * 60 * 1000) && npm.exitStatus() == QProcess::NormalExit &&
        npm.exitCode() == 0)
        return true;
    std::fprintf(stderr, "bench_cloud_db: npm ci failed in %s\n", qPrintable(kNodeDir));
    return false;
}

// From the start of a write to the snapshot that shows it (and the write's
// own answer), through a listener on the written document.
double listenLatencyMs(Database &db) {
    // Static, so that the values keep rising over the rounds: each call makes 105 writes, and the
    // second starts at 106. A value left in the document by an earlier round thus never passes for
    // a new write.
    static qint64 next = 0;
    const DocumentReference doc = Database::doc(QStringLiteral("listen_ours/x"));
    std::optional<qint64> seen;
    bool first = false;
    // Declared after seen and first, so it is destroyed before the variables its callback writes
    // to.
    auto registration = db.listen(doc, [&](const DocumentSnapshot &s) {
        first = true;
        if (const auto v = s.get(QStringLiteral("v")))
            seen = v->toInteger();
    });
    // Polls without sleeping, so that no wake-up delay is added to the latency. Each wait has ten
    // seconds of its own before the run is ended.
    const auto spinUntil = [](const std::function<bool()> &done, const char *what) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            require(t.elapsed() < 10'000, what);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    };
    // The first snapshot shows the document as it stood before the writes; waiting for it here
    // keeps it out of the timings.
    spinUntil([&] { return first; }, "no first snapshot");
    return medianMs(kListens, 5, [&](int) {
        const qint64 v = ++next;
        require(wait(db.set(doc, Map{{"v", v}})).ok(), "listened write failed");
        // The snapshot may have come already while wait ran the event loop; then this returns at
        // once.
        spinUntil([&] { return seen == v; }, "no snapshot of the write");
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    auto emulator = orv::test::FirestoreEmulator::start();
    if (!emulator) {
        std::fprintf(stderr, "bench_cloud_db: %s\n",
                     qPrintable(orv::test::FirestoreEmulator::lastError()));
        return 1;
    }
    if (!installNodeClient())
        return 1;

    CloudDatabaseOptions options;
    options.projectId = kProject;
    options.emulatorAddress = emulator->hostPort();
    // The emulator accepts this token as an administrator's, to which security rules do not apply.
    options.idToken = [](bool) -> QCoro::Task<orv::core::Result<QString>> {
        co_return QStringLiteral("owner");
    };
    const std::shared_ptr<Database> db = openCloudDatabase(options).value();

    for (int start = 0; start < kDocs; start += 500) {
        WriteBatch batch = db->batch();
        for (int i = start; i < std::min(kDocs, start + 500); ++i)
            batch.set(Database::doc(QStringLiteral("cards/") + cardId(i)), card(i));
        require(wait(batch.commit()).ok(), "seeding failed");
    }
    const int expectedMonth = monthSize();

    const Query month = Database::collection(QStringLiteral("cards"))
                            .query()
                            .where("company", Op::Equal, kMonthCompany)
                            .where("date", Op::GreaterOrEqual, Timestamp{kMonthFrom, 0})
                            .where("date", Op::Less, Timestamp{kMonthTo, 0})
                            .orderBy("date", Direction::Descending)
                            .limit(3000);
    const auto measureOurs = [&] {
        QJsonObject ours;
        ours.insert("pointRead", medianMs(kPointReads, 20, [&](int i) {
                        // 37 and the default 10,000 share no factor, so the 300 reads hit 300
                        // different cards: read 271 fetches card 27 (10,027 modulo 10,000).
                        const auto snap = wait(db->get(
                            Database::doc(QStringLiteral("cards/") + cardId(i * 37 % kDocs))));
                        require(snap.ok() && snap->exists(), "point read failed");
                    }));
        ours.insert("monthQuery", medianMs(kMonthQueries, 3, [&](int) {
                        const auto snap = wait(db->get(month));
                        require(snap.ok() && snap->size() == expectedMonth, "month query failed");
                    }));
        // Every round overwrites the same 500 documents but with other cards: round 3 writes cards
        // 1500 to 1999. Building the batch is part of the timed work.
        ours.insert("batch500", medianMs(kBatches, 2, [&](int round) {
                        WriteBatch batch = db->batch();
                        for (int i = 0; i < 500; ++i)
                            batch.set(Database::doc(QStringLiteral("writes_ours/w%1").arg(i)),
                                      card(round * 500 + i));
                        require(wait(batch.commit()).ok(), "batch failed");
                    }));
        ours.insert("listen", listenLatencyMs(*db));
        return ours;
    };
    const QJsonObject iterations{
        {"docs", kDocs},        {"pointRead", kPointReads}, {"monthQuery", kMonthQueries},
        {"batch500", kBatches}, {"listen", kListens},       {"monthSize", expectedMonth}};
    const auto measureNode = [&] {
        QProcess node;
        node.setWorkingDirectory(kNodeDir);
        node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
                   {QStringLiteral("baseline.js"), emulator->hostPort(), kProject,
                    QString::fromUtf8(QJsonDocument(iterations).toJson(QJsonDocument::Compact))});
        // The message is built before require is called, so standard error is drained on success
        // too; standard output is a separate channel and is still there to parse.
        require(node.waitForFinished(10 * 60 * 1000) && node.exitCode() == 0,
                qPrintable(QStringLiteral("the Node client failed: %1")
                               .arg(QString::fromUtf8(node.readAllStandardError()))));
        return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    };
    // Three rounds in turn, each side's better median kept: neither side gains
    // from running on an emulator the other has warmed up.
    QJsonObject ours, baseline;
    // Works key by key: rounds of 1.20, 1.05 and 1.10 ms leave 1.05, and two rows of the table may
    // come from different rounds.
    const auto keepBest = [](QJsonObject &best, const QJsonObject &round) {
        for (auto it = round.begin(); it != round.end(); ++it) {
            if (!best.contains(it.key()) || it->toDouble() < best.value(it.key()).toDouble())
                best.insert(it.key(), *it);
        }
    };
    for (int round = 0; round < 3; ++round) {
        keepBest(ours, measureOurs());
        keepBest(baseline, measureNode());
    }

    std::printf("%d cards stored, month query gives %d\n\n", kDocs, expectedMonth);
    std::printf("| measure | ours | vendor's Node client | ratio | target |\n");
    std::printf("|---|---|---|---|---|\n");
    const std::pair<const char *, const char *> rows[] = {{"pointRead", "point read"},
                                                          {"monthQuery", "month query"},
                                                          {"batch500", "batch of 500 writes"},
                                                          {"listen", "write to snapshot"}};
    for (const auto &[key, label] : rows) {
        // A ratio below 1 means ours was faster: 0.80 ms against 1.00 ms prints 0.80x. Without a
        // baseline figure the ratio prints as 0.00x, which avoids a division by zero.
        const double a = ours.value(key).toDouble(), b = baseline.value(key).toDouble();
        std::printf("| %s | %.2f ms | %.2f ms | %.2fx | <= 1.0x |\n", label, a, b,
                    b > 0 ? a / b : 0.0);
    }
    return 0;
}
