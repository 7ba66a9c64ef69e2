/*
 * Pins down how streams, subjects, the stream combinators and firstWithin deliver values and
 * errors, and when they let go of their upstreams. The combinators run mostly through a table: a
 * row's steps drive two subjects and a manual clock, and the log of what the listeners saw is
 * compared with the expected text. Separate tests cover what a script cannot say, such as
 * listeners that cancel, join, add values or destroy the subject in the middle of a delivery.
 * Listener counts and pending timers are checked after cancelling, because a leftover there would
 * keep work running for nobody.
 */
#include "platform/core/delay.h"
#include "platform/core/stream.h"
#include "platform/core/stream_ops.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

using namespace std::chrono_literals;

// Readable failure output.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orv::core {
namespace {

// The plain overloads stand before the tuple template and Recorder on purpose: for an int
// argument, a template finds just the overloads declared ahead of it.
QString show(int v) {
    return QString::number(v);
}
QString show(const QString &v) {
    return v;
}
QString show(const std::vector<int> &v) {
    QStringList parts;
    for (int x : v)
        parts << QString::number(x);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}
// Elements are turned into text left to right by the overloads above, so the tuple (1, "x", 9)
// reads "(1,x,9)".
template <typename... Ts> QString show(const std::tuple<Ts...> &t) {
    QStringList parts;
    std::apply([&](const auto &...x) { (parts << ... << show(x)); }, t);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Records what a listener sees: values as text, errors as "!code".
template <typename T> struct Recorder {
    // Declared before sub, so it is destroyed after it: the subscription ends while the list its
    // handlers write to still exists.
    QStringList events;
    Subscription sub;

    // The handlers hold this, so a Recorder must stay where it is while it listens. Values
    // delivered inside subscribe() are recorded too, though sub is not assigned until the call
    // returns.
    void listen(const Stream<T> &s) {
        sub = s.subscribe([this](const T &v) { events << show(v); },
                          [this](const StreamError &e) { events << QLatin1Char('!') + e.code; });
    }
};

// A cold source over a subject that counts how often it is subscribed.
struct CountedSource {
    // Streams made by stream() point back to this object, so it must outlive their subscriptions.
    Subject<int> subject;
    int subscribes = 0;

    Stream<int> stream() {
        // The lambda runs again for each subscription, which is what subscribes counts. Returning
        // the subject's own subscription ties the two together: when the listener cancels, the
        // subject loses it as well.
        return Stream<int>::create([this](Observer<int> o) {
            ++subscribes;
            return subject.stream().subscribe([o](const int &v) { o.next(v); },
                                              [o](const StreamError &e) { o.error(e); });
        });
    }
    // Unlike subscribes, which only grows, this falls when a listener leaves. Comparing the two
    // tells a shared upstream from a renewed one.
    int listeners() const { return subject.listenerCount(); }
};

// --- Scripted table tests ---------------------------------------------------
// A script is a list of steps: "a3" adds 3 to subject a, "b!" adds an error
// "e" to subject b, "+100" advances the manual clock by 100 ms, "x" cancels the
// listener, "L" subscribes a late second listener whose events show as "L:…".
struct ScriptRow {
    const char *name;
    QStringList steps;
    QStringList expected;
};

using StreamFactory = std::function<Stream<int>(std::map<char, Subject<int>> &)>;

// Builds one stream with make, plays the row's steps on it in order and returns everything both
// listeners logged, in order of arrival.
QStringList runScript(const ScriptRow &row, const StreamFactory &make) {
    // Comes first so that it is in place before the operator starts a timer, and is destroyed
    // after the subscriptions that may still have one pending.
    ScopedClock clock;
    std::map<char, Subject<int>> subjects;
    subjects['a'];
    subjects['b'];
    QStringList log;
    // log is shared by reference, but prefix is copied, since the handlers live on after this
    // helper has returned.
    auto listen = [&log](const Stream<int> &stream, QString prefix) {
        return stream.subscribe(
            [&log, prefix](const int &v) { log << prefix + show(v); },
            [&log, prefix](const StreamError &e) { log << prefix + QLatin1Char('!') + e.code; });
    };
    // Built once and used by both listeners. A second make() for the late one would give it an
    // upstream of its own, and the shareReplay rows would no longer test sharing.
    const Stream<int> stream = make(subjects);
    Subscription main = listen(stream, QString());
    Subscription late;
    for (const QString &step : row.steps) {
        if (step == QLatin1String("x")) {
            // Ends the main listener alone; a late one goes on, as the shareReplay row with "L",
            // "x", "a2" expects with its final "L:2".
            main.reset();
        } else if (step == QLatin1String("L")) {
            late = listen(stream, QStringLiteral("L:"));
        } else if (step.startsWith(QLatin1Char('+'))) {
            // Timers that fall due run inside this call, so their events are in the log before the
            // next step.
            clock.advance(std::chrono::milliseconds(step.mid(1).toInt()));
        } else {
            // The first character names the subject and the rest is the value: "a3" adds 3 to a.
            // Since toInt gives 0 for text that is no number, a mistyped step adds 0 instead of
            // failing.
            auto &subject = subjects[step.at(0).toLatin1()];
            if (step.mid(1) == QLatin1String("!"))
                subject.addError({QStringLiteral("e"), QStringLiteral("boom")});
            else
                subject.add(step.mid(1).toInt());
        }
    }
    return log;
}

// Test names may hold only letters, digits and underscores, so "error passes, stream goes on"
// becomes "error_passes__stream_goes_on". The cast to unsigned char is needed because std::isalnum
// is undefined for negative values.
std::string rowName(const char *name) {
    std::string out = name;
    for (char &ch : out)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return out;
}

// op does two jobs: it selects the stream in factoryFor and prefixes the test's name.
struct OpCase {
    const char *op;
    ScriptRow row;
};
// The row's name in test names and failures, not a dump of its bytes.
void PrintTo(const OpCase &c, std::ostream *os) {
    *os << c.op << ": " << c.row.name;
}

// Maps an op name to a function that builds the stream over the script's subjects. An unknown name
// records a failure and gives an empty function, which throws std::bad_function_call once
// runScript calls it. A new op in the table therefore needs a branch here.
StreamFactory factoryFor(const std::string &op) {
    if (op == "map")
        return [](auto &s) { return map(s['a'].stream(), [](int v) { return v * 10; }); };
    if (op == "distinct")
        return [](auto &s) { return distinct(s['a'].stream()); };
    if (op == "shareReplay")
        return [](auto &s) { return shareReplay(s['a'].stream()); };
    if (op == "startWith")
        return [](auto &s) { return startWith(s['a'].stream(), 0); };
    if (op == "debounce")
        return [](auto &s) { return debounce(s['a'].stream(), 100ms); };
    if (op == "combineLatest")
        return [](auto &s) {
            // Packs both values into one number so that the log shows which pair was combined: a
            // at 2 and b at 3 give 23. Values in these rows must stay single digits for that to be
            // readable.
            return map(combineLatest(std::vector<Stream<int>>{s['a'].stream(), s['b'].stream()}),
                       [](const std::vector<int> &v) { return v[0] * 10 + v[1]; });
        };
    if (op == "switchMap") // a picks which inner: 1 -> b, 2 -> b times 100
        return [](auto &s) {
            Stream<int> b = s['b'].stream();
            // The factor of 100 shows which inner stream a value came through. For b1, a1, b2, a2,
            // b3, a1, b4 the first b1 is lost because nothing listens to b yet, then come 2, 300
            // and 4.
            return switchMap(s['a'].stream(), [b](int v) {
                return v == 1 ? b : map(b, [](int x) { return x * 100; });
            });
        };
    ADD_FAILURE() << "unknown op " << op;
    return {};
}

// The table's rows run as the suite Table/Combinators; the plain tests named Combinators further
// down do not use this fixture.
class Combinators : public ::testing::TestWithParam<OpCase> {};

TEST_P(Combinators, DeliverTheScriptedEvents) {
    const auto &c = GetParam();
    EXPECT_EQ(runScript(c.row, factoryFor(c.op)), c.row.expected) << c.op << ": " << c.row.name;
}

// The debounce rows depend on its 100 ms. In the burst, a3 arrives at 100 ms, so it is still held
// at 199 and comes out at 200; an error overtakes a held value without dropping it, giving "!e"
// and then "1". In the late debounce row a2 arrives at 60 ms and restarts the main listener's
// wait, so both listeners get 2 at 160.
INSTANTIATE_TEST_SUITE_P(
    Table, Combinators,
    ::testing::Values(
        OpCase{"map", {"values in order", {"a1", "a2", "a3"}, {"10", "20", "30"}}},
        OpCase{"map", {"error passes, stream goes on", {"a1", "a!", "a2"}, {"10", "!e", "20"}}},
        OpCase{"map", {"nothing after cancel", {"a1", "x", "a2", "a!"}, {"10"}}},
        OpCase{"distinct",
               {"consecutive repeats dropped",
                {"a1", "a1", "a2", "a2", "a2", "a1", "a1"},
                {"1", "2", "1"}}},
        OpCase{"distinct", {"error does not reset", {"a1", "a!", "a1", "a3"}, {"1", "!e", "3"}}},
        OpCase{"startWith", {"first value then source", {"a5", "a6"}, {"0", "5", "6"}}},
        OpCase{"startWith", {"first value even when quiet", {}, {"0"}}},
        OpCase{"debounce",
               {"burst gives the last value",
                {"a1", "+50", "a2", "+50", "a3", "+99", "+1", "+500"},
                {"3"}}},
        OpCase{"debounce", {"spaced values all pass", {"a1", "+100", "a2", "+100"}, {"1", "2"}}},
        OpCase{"debounce", {"error passes at once", {"a1", "a!", "+100"}, {"!e", "1"}}},
        OpCase{"debounce", {"cancel drops pending", {"a1", "+50", "x", "+100"}, {}}},
        OpCase{"combineLatest",
               {"waits for every source", {"a1", "a2", "b3", "a4", "b5"}, {"23", "43", "45"}}},
        OpCase{
            "combineLatest",
            {"errors pass, latest kept", {"a1", "b!", "b2", "a!", "a3"}, {"!e", "12", "!e", "32"}}},
        OpCase{"combineLatest", {"cancel stops both", {"a1", "b2", "x", "a3", "b4"}, {"12"}}},
        OpCase{"switchMap",
               {"follows the newest inner",
                {"b1", "a1", "b2", "a2", "b3", "a1", "b4"},
                {"2", "300", "4"}}},
        OpCase{"switchMap",
               {"outer and inner errors pass", {"a!", "a1", "b!", "b5"}, {"!e", "!e", "5"}}},
        OpCase{"switchMap", {"cancel stops inner", {"a1", "b1", "x", "b2", "a2"}, {"1"}}},
        // A late listener of a cold stream starts from scratch.
        OpCase{"map", {"late listener", {"a1", "L", "a2"}, {"10", "20", "L:20"}}},
        OpCase{
            "distinct",
            {"late listener has its own last", {"a1", "L", "a1", "a2"}, {"1", "L:1", "2", "L:2"}}},
        OpCase{"startWith", {"late listener", {"a1", "L", "a2"}, {"0", "1", "L:0", "2", "L:2"}}},
        OpCase{"debounce",
               {"late listener has its own timer", {"a1", "+60", "L", "a2", "+100"}, {"2", "L:2"}}},
        OpCase{"combineLatest",
               {"late listener waits for both again",
                {"a1", "b2", "L", "a3", "b4"},
                {"12", "32", "34", "L:34"}}},
        OpCase{"switchMap",
               {"late listener", {"a1", "L", "b1", "a2", "b2"}, {"1", "200", "L:200"}}},
        // The shared stream: one upstream, the last value replayed to a late listener.
        OpCase{"shareReplay",
               {"late listener gets the last value",
                {"a1", "a2", "L", "a3"},
                {"1", "2", "L:2", "3", "L:3"}}},
        OpCase{"shareReplay",
               {"errors reach everyone",
                {"a1", "L", "a!", "a2"},
                {"1", "L:1", "!e", "L:!e", "2", "L:2"}}},
        OpCase{"shareReplay",
               {"first listener leaving keeps the late one",
                {"a1", "L", "x", "a2"},
                {"1", "L:1", "L:2"}}}),
    [](const auto &info) {
        // The op prefix keeps names unique: "late listener" is a row of map, startWith and
        // switchMap alike, and a repeated name would be rejected.
        return std::string(info.param.op) + "_" + rowName(info.param.row.name);
    });

// --- Subjects -----------------------------------------------------------------

TEST(Subject, DeliversToCurrentListenersOnlyInOrder) {
    // A plain subject keeps no value, so the 1 added before anyone listens is gone for good. The
    // error in the middle is an event like the others and ends nothing: both listeners still get
    // 4.
    Subject<int> s;
    s.add(1); // nobody listens
    Recorder<int> first, late;
    first.listen(s.stream());
    s.add(2);
    late.listen(s.stream());
    s.add(3);
    s.addError({QStringLiteral("unavailable"), {}});
    s.add(4);
    EXPECT_EQ(first.events, (QStringList{"2", "3", "!unavailable", "4"}));
    EXPECT_EQ(late.events, (QStringList{"3", "!unavailable", "4"}));
    first.sub.reset();
    late.sub.reset();
    EXPECT_EQ(s.listenerCount(), 0);
    EXPECT_FALSE(first.sub.active());
}

TEST(Subject, ListenerMayCancelItselfOrOthersOrAddListenersDuringDelivery) {
    Subject<int> s;
    QStringList log;
    Subscription a, b, c, added;
    // While 1 is being delivered, a removes itself and b and adds a new listener. b must be
    // skipped although it was registered when the delivery began, the new one must wait for the
    // next value, and c must not be missed. For 2 the order is c, then the new one, as they were
    // registered.
    a = s.stream().subscribe([&](const int &v) {
        log << QStringLiteral("a%1").arg(v);
        a.reset(); // self
        b.reset(); // a later listener in the same delivery
        added = s.stream().subscribe([&](const int &w) { log << QStringLiteral("new%1").arg(w); });
    });
    b = s.stream().subscribe([&](const int &v) { log << QStringLiteral("b%1").arg(v); });
    c = s.stream().subscribe([&](const int &v) { log << QStringLiteral("c%1").arg(v); });
    s.add(1);
    s.add(2);
    EXPECT_EQ(log, (QStringList{"a1", "c1", "c2", "new2"}));
}

TEST(Subject, ListenerMayDestroyTheSubjectDuringDelivery) {
    auto s = std::make_unique<Subject<int>>();
    QStringList log;
    // Taken out beforehand because the test subscribes through it again once s is gone.
    auto stream = s->stream();
    auto a = stream.subscribe([&](const int &v) {
        log << QStringLiteral("a%1").arg(v);
        s.reset();
    });
    auto b = stream.subscribe([&](const int &v) { log << QStringLiteral("b%1").arg(v); });
    s->add(1);
    EXPECT_EQ(log, (QStringList{"a1", "b1"})); // the event under way completes
    // A stream of a destroyed subject is quiet; cancelling late is harmless.
    auto c = stream.subscribe([&](const int &) { log << "c"; });
    // These handles refer to a subject that no longer exists. The size check after them also shows
    // that the handler of c did not run.
    a.reset();
    b.reset();
    EXPECT_EQ(log.size(), 2);
}

TEST(BehaviorSubject, ReplaysTheCurrentValueExactlyOnce) {
    // Without a starting value there is nothing to replay, so a listener that comes this early
    // sees no event until the first add.
    BehaviorSubject<int> s;
    EXPECT_FALSE(s.hasValue());
    Recorder<int> early;
    early.listen(s.stream());
    EXPECT_TRUE(early.events.isEmpty());
    s.add(1);
    EXPECT_TRUE(s.hasValue());
    EXPECT_EQ(s.value(), 1);

    // Joins while 2 is being delivered. It could get 2 twice, once as the replayed value and once
    // from the delivery still under way; a single "2" is expected.
    Recorder<int> addedDuring;
    auto trigger = s.stream().subscribe([&](const int &v) {
        if (v == 2 && !addedDuring.sub.active())
            addedDuring.listen(s.stream());
    });
    s.add(2);
    Recorder<int> late;
    late.listen(s.stream());
    EXPECT_EQ(early.events, (QStringList{"1", "2"}));
    EXPECT_EQ(addedDuring.events, QStringList{"2"});
    EXPECT_EQ(late.events, QStringList{"2"});

    // A value given to the constructor counts as current, so it is replayed on subscribing without
    // an add.
    BehaviorSubject<QString> seeded(QStringLiteral("x"));
    Recorder<QString> r;
    r.listen(seeded.stream());
    EXPECT_EQ(r.events, QStringList{"x"});
}

TEST(BehaviorSubject, NewerValueAddedDuringDeliveryIsTheLastEverybodySees) {
    BehaviorSubject<int> s(0);
    Recorder<int> before, after;
    before.listen(s.stream());
    // Adds 5 while -5 is still being handed out. The listener before it has seen -5 and then gets
    // 5; the one after it gets 5 from the inner add, and the rest of the outer delivery must be
    // dropped, or the stale -5 would reach it last.
    auto corrector = s.stream().subscribe([&](const int &v) {
        if (v < 0)
            s.add(-v);
    });
    after.listen(s.stream());
    s.add(-5);
    EXPECT_EQ(before.events, (QStringList{"0", "-5", "5"}));
    EXPECT_EQ(after.events, (QStringList{"0", "5"}));
    EXPECT_EQ(s.value(), 5);
}

TEST(BehaviorSubject, ListenerCancellingOnReplayIsNotRegistered) {
    BehaviorSubject<int> s(7);
    int seen = 0;
    Subscription sub;
    bool cancelInside = true;
    // Both values arrive inside subscribe(): 0 from startWith, then the replayed 7, which makes
    // seen 2. sub is assigned after that, so the reset below the call is what detaches from s.
    auto stream = startWith(s.stream(), 0);
    sub = stream.subscribe([&](const int &) {
        ++seen;
        if (cancelInside && sub.active())
            sub.reset();
    });
    sub.reset();
    EXPECT_EQ(s.listenerCount(), 0);
    EXPECT_EQ(seen, 2);
}

// --- Cold streams ---------------------------------------------------------------

TEST(Stream, FactoriesAreColdAndRunPerSubscriber) {
    Recorder<int> a, b, never, failed;
    // One stream object with two listeners, each getting its own 4: the value belongs to the
    // subscription and is not used up by the first.
    auto just = Stream<int>::just(4);
    a.listen(just);
    b.listen(just);
    never.listen(Stream<int>::never());
    failed.listen(Stream<int>::fail({QStringLiteral("not-found"), QStringLiteral("gone")}));
    EXPECT_EQ(a.events, QStringList{"4"});
    EXPECT_EQ(b.events, QStringList{"4"});
    EXPECT_TRUE(never.events.isEmpty());
    EXPECT_TRUE(never.sub.active());
    EXPECT_EQ(failed.events, QStringList{"!not-found"});

    // Two listeners of one cold stream mean two runs of the source, in contrast to shareReplay
    // further down.
    CountedSource src;
    auto stream = src.stream();
    Recorder<int> x, y;
    x.listen(stream);
    y.listen(stream);
    EXPECT_EQ(src.subscribes, 2);
    EXPECT_EQ(src.listeners(), 2);
    x.sub.reset();
    EXPECT_EQ(src.listeners(), 1);
    {
        // Moving hands over the duty to cancel. The emptied handle turns inactive, and the source
        // loses its last listener when the new owner goes out of scope.
        Subscription moved = std::move(y.sub);
        EXPECT_FALSE(y.sub.active());
        EXPECT_TRUE(moved.active());
    }
    EXPECT_EQ(src.listeners(), 0);
}

TEST(Stream, UnhandledErrorIsPrintedAndListeningGoesOn) {
    Subject<int> s;
    QStringList seen;
    // Subscribes without an error handler. The error must neither stop the subscription nor keep
    // the following 1 from arriving.
    auto sub = s.stream().subscribe([&](const int &v) { seen << show(v); });
    s.addError({QStringLiteral("internal"), QStringLiteral("x")});
    s.add(1);
    EXPECT_EQ(seen, QStringList{"1"});
}

// --- Combinators: cancellation and sharing --------------------------------------

TEST(Combinators, CancellingReleasesEveryUpstream) {
    CountedSource a, b;
    std::vector<Subscription> subs;
    subs.push_back(map(a.stream(), [](int v) { return v; }).subscribe([](const int &) {}));
    subs.push_back(distinct(a.stream()).subscribe([](const int &) {}));
    subs.push_back(startWith(a.stream(), 1).subscribe([](const int &) {}));
    subs.push_back(debounce(a.stream(), 10ms).subscribe([](const int &) {}));
    subs.push_back(combineLatest(a.stream(), b.stream()).subscribe([](const auto &) {}));
    subs.push_back(
        combineLatest(std::vector<Stream<int>>{a.stream(), b.stream()}).subscribe([](const auto &) {
        }));
    subs.push_back(
        switchMap(a.stream(), [&b](int) { return b.stream(); }).subscribe([](const int &) {}));
    // Until this value switchMap has no inner stream. All seven subscriptions listen to a, while b
    // has three listeners: the two combineLatest forms and the inner stream just chosen.
    a.subject.add(1); // switchMap subscribes to b
    EXPECT_EQ(a.listeners(), 7);
    EXPECT_EQ(b.listeners(), 3);
    subs.clear();
    EXPECT_EQ(a.listeners(), 0);
    EXPECT_EQ(b.listeners(), 0);
}

TEST(Combinators, ListenerMayCancelItselfFromInsideEachCombinator) {
    ScopedClock clock;
    Subject<int> a, b;
    // The streams are built once but stay idle until the loop subscribes to them one by one. They
    // share a and b, so a listener left behind by one would upset the counts of those after it.
    // The inner stream of switchMap starts with a value and combineLatest is paired with just(1),
    // so that a value from a alone is enough to make both deliver.
    std::vector<std::pair<const char *, Stream<int>>> streams = {
        {"map", map(a.stream(), [](int v) { return v; })},
        {"distinct", distinct(a.stream())},
        {"startWith", startWith(a.stream(), 1)},
        {"debounce", debounce(a.stream(), 10ms)},
        {"shareReplay", shareReplay(a.stream())},
        {"switchMap", switchMap(a.stream(), [&b](int) { return startWith(b.stream(), 1); })},
        {"combineLatest", map(combineLatest(a.stream(), Stream<int>::just(1)),
                              [](const std::tuple<int, int> &t) { return std::get<0>(t); })},
    };
    for (auto &[name, stream] : streams) {
        int calls = 0;
        bool subscribed = false; // a value delivered inside subscribe() has no handle yet
        Subscription sub;
        // Values that arrive during subscribe(), such as the leading 1 of startWith, are passed
        // over because sub cannot cancel anything yet. The first one after that is counted and
        // cancels from inside the handler.
        sub = stream.subscribe([&](const int &) {
            if (!subscribed)
                return;
            ++calls;
            sub.reset();
        });
        subscribed = true;
        a.add(5);
        // Longer than the 10 ms debounce, which delivers its 5 here; the others have done so in
        // add(5). The 6 and 7 that follow must reach nobody, so calls stays 1.
        clock.advance(20ms);
        a.add(6);
        b.add(7);
        clock.advance(20ms);
        EXPECT_EQ(calls, 1) << name;
        EXPECT_EQ(a.listenerCount(), 0) << name;
        EXPECT_EQ(b.listenerCount(), 0) << name;
        EXPECT_EQ(clock->pendingTimers(), 0) << name;
    }
}

// Two listeners cause one upstream subscription, and the late one starts from the last value, 2,
// without the earlier 1. An error is passed to all three but does not replace the remembered value
// or restart the source.
TEST(ShareReplay, OneUpstreamWhileListenedAndLastValueForLateListeners) {
    CountedSource src;
    auto shared = shareReplay(src.stream());
    Recorder<int> first, second, late;
    first.listen(shared);
    second.listen(shared);
    EXPECT_EQ(src.subscribes, 1);
    src.subject.add(1);
    src.subject.add(2);
    late.listen(shared);
    src.subject.addError({QStringLiteral("e"), {}});
    src.subject.add(3);
    EXPECT_EQ(first.events, (QStringList{"1", "2", "!e", "3"}));
    EXPECT_EQ(second.events, first.events);
    EXPECT_EQ(late.events, (QStringList{"2", "!e", "3"}));
    EXPECT_EQ(src.subscribes, 1);

    first.sub.reset();
    second.sub.reset();
    // The upstream does not belong to the listener that started it: with first and second gone,
    // late alone keeps it open.
    EXPECT_EQ(src.listeners(), 1);
    late.sub.reset();
    EXPECT_EQ(src.listeners(), 0); // the last one leaving cancels upstream

    // A fresh listener gets a fresh upstream and no stale value.
    Recorder<int> again;
    again.listen(shared);
    EXPECT_EQ(src.subscribes, 2);
    EXPECT_TRUE(again.events.isEmpty());
    src.subject.add(4);
    EXPECT_EQ(again.events, QStringList{"4"});
}

// The listener's own handle has to keep the shared state alive. If the Stream object were its sole
// owner, the upstream would end with that temporary and 1 would be lost.
TEST(ShareReplay, ListenersOutliveTheSharedStreamObject) {
    CountedSource src;
    Recorder<int> r;
    r.listen(shareReplay(src.stream())); // the shared stream is a temporary
    src.subject.add(1);
    EXPECT_EQ(r.events, QStringList{"1"});
    r.sub.reset();
    EXPECT_EQ(src.listeners(), 0);
}

TEST(ShareReplay, SynchronousSourceAndListenersJoiningOrLeavingDuringDelivery) {
    int subscribes = 0;
    // Emits before its subscribe function returns, so the shared stream has to handle a value
    // while it is still connecting to its upstream.
    auto source = Stream<int>::create([&](Observer<int> o) {
        ++subscribes;
        o.next(1);
        return Subscription();
    });
    auto shared = shareReplay(source);
    Recorder<int> a;
    Recorder<int> joined;
    Subscription b;
    // joined comes in during that first value and must neither start a second upstream nor get 1
    // twice. The active() check keeps a later value from subscribing it again.
    b = shared.subscribe([&](const int &v) {
        if (!joined.sub.active())
            joined.listen(shared); // joins while upstream delivers
        (void)v;
    });
    a.listen(shared);
    EXPECT_EQ(subscribes, 1);
    EXPECT_EQ(joined.events, QStringList{"1"});
    EXPECT_EQ(a.events, QStringList{"1"});

    // The only listener leaving during the first delivery leaves no upstream behind.
    CountedSource counted;
    Subject<int> trigger;
    auto shared2 = shareReplay(startWith(counted.stream(), 0));
    Subscription outer;
    int calls = 0;
    // Going through switchMap means that outer is already assigned when shared2 delivers its first
    // 0, so the handler can really cancel. At that moment shared2 is still subscribing to its
    // source, and this half-made connection has to be dropped too.
    outer = switchMap(trigger.stream(), [&](int) { return shared2; }).subscribe([&](const int &) {
        ++calls;
        outer.reset();
    });
    trigger.add(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(counted.listeners(), 0);
    EXPECT_EQ(trigger.listenerCount(), 0);
}

TEST(ShareReplay, NewerValueFromInsideAListenerIsTheLastEverybodySees) {
    Subject<int> src;
    auto shared = shareReplay(src.stream());
    Recorder<int> before, after, late;
    before.listen(shared);
    // As with BehaviorSubject, the 5 added from inside replaces the -5 still being handed out. The
    // remembered value must be 5 as well, which late checks: the outer delivery may not put -5
    // back when it resumes.
    auto corrector = shared.subscribe([&](const int &v) {
        if (v < 0)
            src.add(-v);
    });
    after.listen(shared);
    src.add(-5);
    late.listen(shared);
    EXPECT_EQ(before.events, (QStringList{"-5", "5"}));
    EXPECT_EQ(after.events, QStringList{"5"});
    EXPECT_EQ(late.events, QStringList{"5"});
}

TEST(CombineLatest, EmptyListGivesOneEmptyVectorAndTriplesCombine) {
    Recorder<std::vector<int>> empty;
    // With no sources there is nothing to wait for, so the empty vector comes at once. Waiting for
    // a first value would leave such a listener without an event for good.
    empty.listen(combineLatest(std::vector<Stream<int>>{}));
    EXPECT_EQ(empty.events, QStringList{"[]"});

    Subject<int> a;
    BehaviorSubject<QString> b(QStringLiteral("x"));
    Recorder<std::tuple<int, QString, int>> r;
    // b and just(9) have values from the start, so a is the one being waited for. The 9 stays in
    // use as the latest value for each later combination.
    r.listen(combineLatest(a.stream(), b.stream(), Stream<int>::just(9)));
    a.add(1);
    b.add(QStringLiteral("y"));
    EXPECT_EQ(r.events, (QStringList{"(1,x,9)", "(1,y,9)"}));
}

// --- firstWithin ------------------------------------------------------------------

template <typename T>
QCoro::Task<> capture(QCoro::Task<std::optional<T>> task, std::optional<std::optional<T>> *out) {
    *out = co_await std::move(task);
}

TEST(FirstWithin, ValueTimeoutErrorAndImmediateValue) {
    ScopedClock clock;
    Subject<int> s;

    // The outer optional tells whether the wait has ended, the inner one what it gave: no outer
    // value means still waiting, an empty inner one means no value came.
    std::optional<std::optional<int>> got;
    auto t1 = capture(firstWithin(s.stream(), 1s), &got);
    clock.advance(500ms);
    EXPECT_FALSE(got.has_value());
    // The first value ends the wait inside this call. The 4 comes too late to change the result,
    // and both the listener and the timeout's timer must be gone.
    s.add(3);
    s.add(4);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::optional<int>(3));
    EXPECT_EQ(s.listenerCount(), 0);
    EXPECT_EQ(clock->pendingTimers(), 0);

    got.reset();
    auto t2 = capture(firstWithin(s.stream(), 1s), &got);
    // Tests the exact limit: 999 ms is still waiting, and the next millisecond makes up the full
    // second.
    clock.advance(999ms);
    EXPECT_FALSE(got.has_value());
    clock.advance(1ms);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::nullopt);
    EXPECT_EQ(s.listenerCount(), 0);

    got.reset();
    auto t3 = capture(firstWithin(s.stream(), 1s), &got);
    // An error ends the wait at once, without the clock moving, and gives the same empty result as
    // a timeout, so a caller cannot tell the two apart.
    s.addError({QStringLiteral("permission-denied"), {}});
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::nullopt);
    EXPECT_EQ(clock->pendingTimers(), 0);

    got.reset();
    // The value is there during the call itself, so the wait ends without an advance and may not
    // leave its timeout pending.
    auto t4 = capture(firstWithin(Stream<int>::just(8), 1s), &got);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::optional<int>(8));
    EXPECT_EQ(clock->pendingTimers(), 0);
}

// Marks when the waiting frame is freed.
struct FirstWithinFreed {
    // Points to a flag in the test, since the frame that holds this object is gone by the time the
    // flag is read.
    bool *freed;
    ~FirstWithinFreed() { *freed = true; }
};

// source is taken by value so that the coroutine's frame owns it. The flags are pointers and must
// outlive the frame, however late it is freed.
QCoro::Task<> waitFirstOrFree(Stream<int> source, bool *freed, bool *ranOn) {
    FirstWithinFreed mark{freed};
    static_cast<void>(co_await firstWithin(std::move(source), 1s));
    *ranOn = true;
}

TEST(FirstWithin, ClockDestroyedWhileWaitingFreesTheWaitAndItsListener) {
    Subject<int> s;
    bool freed = false;
    bool ranOn = false;
    {
        // The inner scope destroys the clock halfway through the one-second wait, while the flags
        // and the subject live on to be checked.
        ScopedClock clock;
        waitFirstOrFree(s.stream(), &freed, &ranOn); // nobody keeps the task
        clock.advance(500ms);
        EXPECT_EQ(s.listenerCount(), 1);
    }
    // Freed with ranOn still false means the frame was destroyed where it was suspended, not
    // resumed and run to its end. Its listener on s has to go with it.
    EXPECT_TRUE(freed);
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(s.listenerCount(), 0);
}

} // namespace
} // namespace orv::core
