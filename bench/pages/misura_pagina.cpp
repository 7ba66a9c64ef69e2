/*
 * Drives a benchmark page, or repeated rounds of two long pages, inside the page-test set-up and
 * gives timings, stalls and memory as JSON. A run copies the data file, calls SetUp, starts the
 * shared stopwatch, signs in, puts the test clock on real time and waits for the database to go
 * quiet; only then does it measure. Waits go through gira, which pumps the event loop by hand
 * while the stall probe watches for gaps. The fields filled in PaginaBanco decide which
 * measurement follows the opening. The last function is the write that a second process makes.
 */
#include "bench/pages/misura_pagina.h"

#include "bench/pages/database_cronometrata.h"
#include "bench/pages/sonda.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "backend/schema/util/firestore_util.h"
#include "main/my_app.h"
#include "platform/db/embedded.h"
#include "platform/ui/form_keys.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/widgets/interruttore_on_off.h"
#include "tests/app/support/pagina_test.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <QCoro/QCoroTask>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace orv::bench {

namespace {

// The page-test set-up (the one every page test uses), driven by hand.
class BancoPagina : public test::PaginaTest {
public:
    // Empty because no test runner is involved: the object is made with new, and misura or giri
    // call the set-up steps themselves. Without this override the class would stay abstract.
    void TestBody() override {}
    QJsonObject misura(const PaginaBanco &p, const ScalaDati &scala, const QString &fileDati);
    QJsonObject giri(const QString &fileDati, int giri);

private:
    // A copy of the data file opened at the benchmark's time; false (and why in
    // `out`) when it could not be copied.
    bool preparaDati(const QString &fileDati, QJsonObject &out);
    // Runs the event loop for `ms` or until `fine` (looked at every `ogniMs`) holds.
    qint64 gira(qint64 ms, const std::function<bool()> &fine = {}, int ogniMs = 10);
    QList<QWidget *> righeVisibili(const PaginaBanco &p) const;
    bool schermoPieno(const PaginaBanco &p) const;
    bool marcatoreVisibile(const QString &marcatore) const;
    // Changes the document and measures until `finestraMs` after the write:
    // longest stall, and when the change showed (-1: not seen).
    std::pair<double, qint64> cambioLocale(const QString &documento, const QString &campo,
                                           const QString &valore, qint64 finestraMs);
    // Types `testo` into the line edit `campo` and measures until `finestraMs`
    // after it: longest stall, and when the suggestions showed (-1: never).
    std::pair<double, qint64> digita(const QString &campo, const QString &testo, qint64 finestraMs,
                                     std::function<bool()> visto = {});
    // Clicks `p.apreFoglio` and measures until `finestraMs` after its first
    // row showed: longest stall, and when that row showed (-1: never).
    std::pair<double, qint64> apriFoglio(const PaginaBanco &p, qint64 finestraMs);
    // Clicks `p.giroTab`, then `giri` rounds of the page's stops, by Tab and
    // by Shift+Tab in turn: each key's time to the frame showing the new
    // focus, by the kind of stop the focus went to.
    QJsonObject giroTab(const PaginaBanco &p, int giri);
    std::pair<double, qint64> cambioAltroProcesso(const QString &documento, const QString &campo,
                                                  const QString &valore, qint64 finestraMs);
    // Waits until what the sign-in started has finished: a small query on the
    // database's worker answers at once twice in a row. Gives how long it took.
    void seguiTempoReale();
    qint64 attendiQuiete();
    // Runs `misura` with the benchmark's own looking left out of the stalls.
    template <typename F> auto escludendo(F &&misura) const {
        // Needs m_sonda, which stays null until seguiTempoReale has run, so gira must not be given
        // a condition before that.
        QElapsedTimer t;
        t.start();
        auto esito = misura();
        m_sonda->escludi(t.nsecsElapsed());
        return esito;
    }

    // Started in preparaDati and shared with DatabaseCronometrata, so data arrivals and the times
    // taken in misura count from the same zero.
    QElapsedTimer m_orologio;
    std::unique_ptr<SondaStalli> m_sonda;
    // Milliseconds of m_orologio already handed to m_clock; the next advance is the difference
    // from here.
    qint64 m_avanzato = 0;
};

// Gives the milliseconds until `fine` held, or -1 at the deadline. Without a condition it runs for
// the whole `ms` and gives -1, which such callers ignore.
qint64 BancoPagina::gira(qint64 ms, const std::function<bool()> &fine, int ogniMs) {
    QElapsedTimer t;
    t.start();
    // Makes the first look due at once: with ogniMs = 10, 0 - (-10) reaches 10 at time 0.
    qint64 ultimoSguardo = -ogniMs;
    while (t.elapsed() < ms) {
        // Sleeps until an event comes instead of spinning. The deadline is looked at only between
        // two such calls, so something has to keep waking the loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Destroys what was given to deleteLater. processEvents alone can leave those objects
        // waiting, still held in memory and still found by findChildren.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (fine && t.elapsed() - ultimoSguardo >= ogniMs) {
            ultimoSguardo = t.elapsed();
            if (escludendo(fine))
                return t.elapsed();
        }
    }
    return -1;
}

// The manual clock of the set-up follows real time from here on.
void BancoPagina::seguiTempoReale() {
    // Each call of the probe moves the test clock by the real time since the previous one: calls
    // at 1200 ms and 1216 ms advance it by 16 ms the second time.
    m_sonda = std::make_unique<SondaStalli>([this](qint64) {
        const qint64 ora = m_orologio.elapsed();
        m_clock.advance(std::chrono::milliseconds(ora - m_avanzato));
        m_avanzato = ora;
    });
    // Drops the time that start-up and sign-in took, so the first advance does not throw the clock
    // forward by all of it.
    m_avanzato = m_orologio.elapsed();
}

// Two answers in a row must come in under 30 ms; a slower one starts the count again. Answers of
// 12, 45, 10 and 8 ms give 1, 0, 1, 2 and end the wait. Each round begins with a 500 ms pause, so
// the result is at least a second. The two-minute limit is looked at between rounds.
qint64 BancoPagina::attendiQuiete() {
    QElapsedTimer t;
    t.start();
    const db::Query piccola = db::Query(db::CollectionReference(QStringLiteral("liste")))
                                  .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal,
                                         db::Value(QStringLiteral("Acme")))
                                  .limit(1);
    int pronte = 0;
    while (pronte < 2 && t.elapsed() < 120000) {
        gira(500);
        QElapsedTimer giro;
        giro.start();
        auto lettura = m_db->get(piccola);
        // Looks every millisecond, because the default of 10 would be coarse against the 30 ms
        // limit.
        gira(
            120000, [&] { return lettura.isReady(); }, 1);
        pronte = giro.elapsed() < 30 ? pronte + 1 : 0;
    }
    return t.elapsed();
}

// A widget counts as a row when its class name equals `classeRiga` or its object name matches
// `nomeRiga`; either is enough. It must also be visible and touch the window's rectangle. The
// scroll area is not considered here: schermoPieno does that clipping itself.
QList<QWidget *> BancoPagina::righeVisibili(const PaginaBanco &p) const {
    QList<QWidget *> out;
    QWidget *finestra = m_app->window();
    const QRect area = finestra->rect();
    for (QWidget *w : finestra->findChildren<QWidget *>()) {
        // The length checks keep an unset field from taking part: an empty pattern would match
        // every object name and make every widget a row.
        const bool riga =
            (!p.classeRiga.isEmpty() &&
             QLatin1String(w->metaObject()->className()) == p.classeRiga) ||
            (p.nomeRiga.pattern().size() > 0 && p.nomeRiga.match(w->objectName()).hasMatch());
        if (!riga || !w->isVisible())
            continue;
        if (QRect(w->mapTo(finestra, QPoint()), w->size()).intersects(area))
            out << w;
    }
    // findChildren follows the object tree, not the screen. Sorting by height makes the first
    // entry the topmost row, which misura relies on to choose the document it changes.
    std::sort(out.begin(), out.end(), [finestra](QWidget *a, QWidget *b) {
        return a->mapTo(finestra, QPoint()).y() < b->mapTo(finestra, QPoint()).y();
    });
    return out;
}

// Rows cover at least 80 % of their list's visible height, or are enough.
bool BancoPagina::schermoPieno(const PaginaBanco &p) const {
    // Rows are looked at only once the wanted page is the one shown, so those of the page it was
    // pushed on cannot end the wait.
    if (paginaMostrata() != p.classe)
        return false;
    const QList<QWidget *> righe = righeVisibili(p);
    if (righe.isEmpty())
        return false;
    // Lets a page with few rows pass without filling its view, as the entries that set
    // `righeSchermo` to 2 need.
    if (righe.size() >= p.righeSchermo)
        return true;
    QWidget *finestra = m_app->window();
    QWidget *vista = finestra;
    // The nearest scroll area around the first row gives the height to fill; when there is none,
    // the whole window does.
    for (QWidget *w = righe.first()->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            vista = area->viewport();
            break;
        }
    }
    const QRect rettangoloVista =
        QRect(vista->mapTo(finestra, QPoint()), vista->size()) & finestra->rect();
    QList<std::pair<int, int>> tratti;
    for (QWidget *r : righe) {
        // Clips the row to the visible part of the view and stores it as a half-open span.
        // QRect::bottom() is the last pixel inside, hence the + 1.
        const QRect q = QRect(r->mapTo(finestra, QPoint()), r->size()) & rettangoloVista;
        if (!q.isEmpty())
            tratti.append({q.top(), q.bottom() + 1});
    }
    std::sort(tratti.begin(), tratti.end());
    int coperto = 0;
    int fino = INT_MIN;
    // Adds up the union of the sorted spans, so overlaps count once: 0-40 and 30-70 give 40, then
    // 70 - 40 = 30, together 70 and not 80.
    for (const auto &[da, a] : tratti) {
        const int inizio = std::max(da, fino);
        if (a > inizio)
            coperto += a - inizio;
        fino = std::max(fino, a);
    }
    // The 80 % in whole numbers: a view 500 pixels high needs 400 covered, since 400 * 5 = 500 *
    // 4. Only height counts, not the width of the rows.
    return coperto * 5 >= rettangoloVista.height() * 4;
}

bool BancoPagina::marcatoreVisibile(const QString &marcatore) const {
    for (QLabel *l : m_app->window()->findChildren<QLabel *>())
        if (l->isVisible() && l->text().contains(marcatore))
            return true;
    return false;
}

std::pair<double, qint64> BancoPagina::cambioLocale(const QString &documento, const QString &campo,
                                                    const QString &valore, qint64 finestraMs) {
    // The probe is cleared and the stopwatch started before the write is asked for, so work done
    // inside the call to set counts too.
    m_sonda->azzera();
    QElapsedTimer t;
    t.start();
    // A merge, so the document keeps its other fields and only `campo` changes.
    auto scrittura = m_db->set(db::DocumentReference(documento), mapToFirestore({{campo, valore}}),
                               db::SetOptions{true});
    const qint64 vista = gira(
        finestraMs, [&] { return marcatoreVisibile(valore); }, 2);
    // Runs out the rest of the window even when the change has shown, so later work still counts
    // as a stall: seen at 120 ms of 1500, it goes on for about 1380 more.
    if (t.elapsed() < finestraMs)
        gira(finestraMs - t.elapsed());
    return {m_sonda->stalloMassimoMs(), vista};
}

// Like cambioLocale, but the write comes from a second run of this executable. The stall covers
// everything from before that process starts, while the time to show the change counts from its
// end, so a slow start does not lengthen it. If the write fails, the marker does not appear and
// the second figure is -1.
std::pair<double, qint64> BancoPagina::cambioAltroProcesso(const QString &documento,
                                                           const QString &campo,
                                                           const QString &valore,
                                                           qint64 finestraMs) {
    QProcess scrittore;
    // The writer reports its errors on stderr; forwarding makes them appear in this process's own
    // output.
    scrittore.setProcessChannelMode(QProcess::ForwardedChannels);
    m_sonda->azzera();
    // Must name the copy made by preparaDati, which is the file the open page reads.
    scrittore.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--scrivi"), m_dir.filePath(QStringLiteral("orvanto.sqlite")),
                     documento, campo, valore});
    // start() leaves the process in the Starting state, so this does not hold at once. A process
    // that cannot start goes back to NotRunning and ends the wait too.
    gira(
        30000, [&] { return scrittore.state() == QProcess::NotRunning; }, 1);
    QElapsedTimer t;
    t.start();
    const qint64 vista = gira(
        finestraMs, [&] { return marcatoreVisibile(valore); }, 2);
    if (t.elapsed() < finestraMs)
        gira(finestraMs - t.elapsed());
    return {m_sonda->stalloMassimoMs(), vista};
}

// Gives {-1, -1} when the button is missing or hidden. The click is handled inside mouseClick,
// before gira starts its own stopwatch, so that part shows in the stall and not in the time to the
// first row.
std::pair<double, qint64> BancoPagina::apriFoglio(const PaginaBanco &p, qint64 finestraMs) {
    auto *bottone = m_app->window()->findChild<QWidget *>(p.apreFoglio);
    if (!bottone || !bottone->isVisible())
        return {-1, -1};
    const auto rigaVisibile = [this, &p] {
        // Searched anew at each look, because the rows may come into being only after the click.
        for (QWidget *w : m_app->window()->findChildren<QWidget *>(p.rigaFoglio))
            if (w->isVisible())
                return true;
        return false;
    };
    m_sonda->azzera();
    QTest::mouseClick(bottone, Qt::LeftButton);
    const qint64 vista = gira(30000, rigaVisibile, 2);
    if (vista >= 0)
        gira(finestraMs);
    return {m_sonda->stalloMassimoMs(), vista};
}

// Gives {-1, -1} when the field does not exist, which is the only way the stall figure becomes
// negative; misura uses that to tell a missing field from suggestions that did not show in time.
std::pair<double, qint64> BancoPagina::digita(const QString &campo, const QString &testo,
                                              qint64 finestraMs, std::function<bool()> visto) {
    auto *linea = m_app->window()->findChild<QLineEdit *>(campo);
    if (!linea)
        return {-1, -1};
    linea->setFocus();
    // Lets the effects of taking focus pass before the probe is cleared, so they are not put down
    // to the typing.
    gira(200);
    // Without a condition from the caller, typing counts as seen when the autocomplete list is
    // visible.
    const std::function<bool()> suggerimenti = visto ? visto : [this] {
        auto *elenco =
            m_app->window()->findChild<QWidget *>(QStringLiteral("autocomplete_options"));
        return elenco && elenco->isVisible();
    };
    m_sonda->azzera();
    QElapsedTimer t;
    t.start();
    // The key's own handling runs inside this call; the gap it leaves is a stall.
    QTest::keyClicks(linea, testo);
    // The answer may already be there when keyClicks returns, and then the time includes the
    // handling of the keys. Otherwise gira counts from this point.
    const qint64 vista = suggerimenti() ? t.elapsed() : gira(finestraMs, suggerimenti, 2);
    // The search that follows the keystroke (after its pause) counts as well.
    if (t.elapsed() < finestraMs)
        gira(finestraMs - t.elapsed());
    return {m_sonda->stalloMassimoMs(), vista};
}

// The end of the first frame a window paints once armed: its repaint runs
// here, inside the update request, so the time taken after it is the end of
// that frame (painted and flushed).
class FineFotogramma : public QObject {
public:
    // The filter sits on the window itself, since the update request that repaints its widgets is
    // sent there. The window is not owned and must outlive this object.
    explicit FineFotogramma(QWidget *finestra)
        : m_finestra(finestra) {
        finestra->installEventFilter(this);
    }
    // Call it right before the key: it forgets the last frame and sets the zero from which fineNs
    // counts.
    void arma() {
        m_fine = -1;
        m_orologio.start();
    }
    qint64 fineNs() const { return m_fine; }
    qint64 trascorsiNs() const { return m_orologio.nsecsElapsed(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // Only the first update request after arma is timed. Later ones, and those before the
        // first arma, go on to the window as usual.
        if (o != m_finestra || e->type() != QEvent::UpdateRequest || m_fine >= 0 ||
            !m_orologio.isValid())
            return false;
        // Delivers the event directly, past the filters, so this method is not entered again. The
        // call goes through QObject because QWidget's own event() is protected. Returning true
        // below keeps the window from handling the same request twice.
        o->event(e);
        m_fine = m_orologio.nsecsElapsed();
        return true;
    }

private:
    QWidget *m_finestra;
    QElapsedTimer m_orologio;
    // Nanoseconds from arma to the end of the frame; -1 while none has been painted.
    qint64 m_fine = -1;
};

// Takes its own copy to sort, so the caller's order stays. An even count averages the middle two:
// 4, 10, 6, 8 sorts to 4, 6, 8, 10 and gives 7. An empty list gives -1.
double mediana(QList<double> v) {
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// With no times both figures are -1 and "tasti" is 0; the check also keeps the end iterator from
// being dereferenced.
QJsonObject cifre(const QList<double> &tempi) {
    return {{"mediana", mediana(tempi)},
            {"peggiore", tempi.isEmpty() ? -1.0 : *std::max_element(tempi.cbegin(), tempi.cend())},
            {"tasti", int(tempi.size())}};
}

// A key's times, apart by whether it scrolled a view: a scroll repaints the
// whole view, and how often a kind of stop scrolls depends only on where the
// page lays it out.
struct TempiTasto {
    QList<double> fermi, scorsi;
    void aggiungi(double tempo, bool scorso) { (scorso ? scorsi : fermi) << tempo; }
    QJsonObject cifre() const {
        // The overall median is taken over all the keys together, not from the two partial
        // medians. The full name is needed because this member hides the free function.
        QJsonObject out = orv::bench::cifre(fermi + scorsi);
        out.insert("vistaFerma", orv::bench::cifre(fermi));
        out.insert("vistaScorsa", orv::bench::cifre(scorsi));
        return out;
    }
};

// A snapshot to compare before and after a key: the maps differ if a bar moved, and also if one
// appeared or went away. The pointers serve only as keys.
QMap<QScrollBar *, int> valoriBarre(QWidget *finestra) {
    QMap<QScrollBar *, int> out;
    for (QScrollBar *barra : finestra->findChildren<QScrollBar *>())
        out.insert(barra, barra->value());
    return out;
}

// Even rounds go forward with Tab and odd ones back with Shift+Tab, each ending on the page's
// first stop, where the next begins. On a failure "errore" is set; if that happens in the middle
// of the rounds, the figures gathered so far are still given.
QJsonObject BancoPagina::giroTab(const PaginaBanco &p, int giri) {
    QJsonObject out;
    QWidget *finestra = m_app->window();
    // Keyboard focus follows the active window; without one, focusWidget() gives null and no round
    // could start.
    QApplication::setActiveWindow(finestra);
    auto *comando = finestra->findChild<QAbstractButton *>(p.giroTab);
    if (!comando) {
        out.insert("errore", QStringLiteral("no %1").arg(p.giroTab));
        return out;
    }
    QTest::mouseClick(comando, Qt::LeftButton);
    // The stops are listed only after the click has had time to act, so the list is that of the
    // page in its new state.
    gira(2000);
    QWidget *pagina = m_app->router()->currentPage();
    const QList<QWidget *> fermate = ui::tabStopsInVisualOrder(pagina);
    if (fermate.isEmpty()) {
        out.insert("errore", QStringLiteral("no stop on the page"));
        return out;
    }
    QWidget *inizio = fermate.first();
    inizio->setFocus(Qt::TabFocusReason);
    gira(300);
    // This stop marks both the start and the end of a round, so the rounds mean nothing unless it
    // really holds the focus.
    if (QApplication::focusWidget() != inizio) {
        out.insert("errore", QStringLiteral("the page's first stop took no focus"));
        return out;
    }
    FineFotogramma fotogramma(finestra);
    TempiTasto interruttori, testi, altri;
    int senzaFotogramma = 0;
    int giro = 0;
    int fermateGiro = 0;
    for (; giro < giri; ++giro) {
        const bool indietro = giro % 2;
        int passi = 0;
        // Tested after the key, because focus is already on the first stop when a round starts.
        // The limit of 300 keys ends a round that never comes back to it.
        do {
            QWidget *da = QApplication::focusWidget();
            // With the focus lost there is no widget to send the key to; the check after the loop
            // then reports that the round did not close.
            if (!da)
                break;
            // Taken before arming, so walking through the scroll bars is not part of the key's
            // time.
            const QMap<QScrollBar *, int> barre = valoriBarre(finestra);
            fotogramma.arma();
            QTest::keyClick(da, indietro ? Qt::Key_Backtab : Qt::Key_Tab,
                            indietro ? Qt::ShiftModifier : Qt::NoModifier);
            // Waits for the frame for at most about a second. A key that brings none is counted in
            // "tabSenzaFotogramma" and left out of the times.
            while (fotogramma.fineNs() < 0 && fotogramma.trascorsiNs() < 1'000'000'000LL)
                QCoreApplication::processEvents(QEventLoop::AllEvents |
                                                QEventLoop::WaitForMoreEvents);
            QWidget *a = QApplication::focusWidget();
            const double tempo = double(fotogramma.fineNs()) / 1e6;
            const bool scorso = valoriBarre(finestra) != barre;
            // The missing frame comes first, since its -1 would otherwise enter the lists as a
            // time. Focus that went outside the page, to neither a switch nor a line edit, is in
            // no group.
            if (fotogramma.fineNs() < 0)
                ++senzaFotogramma;
            else if (qobject_cast<InterruttoreOnOff *>(a))
                interruttori.aggiungi(tempo, scorso);
            else if (qobject_cast<QLineEdit *>(a))
                testi.aggiungi(tempo, scorso);
            else if (a && pagina->isAncestorOf(a))
                altri.aggiungi(tempo, scorso);
            // What the key left for later (a scroll's end, a blink) is not the next key's.
            gira(40);
            ++passi;
        } while (QApplication::focusWidget() != inizio && passi < 300);
        fermateGiro = passi;
        if (QApplication::focusWidget() != inizio) {
            out.insert("errore", QStringLiteral("the keys did not come round in %1").arg(passi));
            break;
        }
    }
    // Leaving the loop early keeps `giro` at the index of the failed round, which is the number of
    // rounds completed: a failure at index 3 gives 3.
    out.insert("tabGiri", giro);
    out.insert("tabFermateGiro", fermateGiro);
    out.insert("tabSenzaFotogramma", senzaFotogramma);
    out.insert("tabInterruttore", interruttori.cifre());
    out.insert("tabTesto", testi.cifre());
    out.insert("tabAltre", altri.cifre());
    return out;
}

bool BancoPagina::preparaDati(const QString &fileDati, QJsonObject &out) {
    const QString file = m_dir.filePath(QStringLiteral("orvanto.sqlite"));
    // Copied before SetUp so that the set-up opens this data. QFile::copy does not overwrite, so a
    // file already there makes it fail as well.
    if (!QFile::copy(fileDati, file)) {
        out.insert("errore", "copia dei dati non riuscita");
        return false;
    }
    SetUp();
    // The end of January 2026: the month's days are all in the past.
    m_clock.setNow(QDateTime(QDate(2026, 1, 30), QTime(19, 0), Qt::UTC));
    m_orologio.start();
    return true;
}

QJsonObject BancoPagina::misura(const PaginaBanco &p, const ScalaDati &scala,
                                const QString &fileDati) {
    QJsonObject out{{"pagina", p.chiave}, {"scala", scala.nome}, {"righe", p.righe(scala)}};
    if (!preparaDati(fileDati, out))
        return out;
    // Put in place before the program starts, so its reads pass through the timed wrapper. The
    // benchmark's own query and writes use m_db directly.
    auto cronometro = std::make_shared<DatabaseCronometrata>(m_db, &m_orologio);
    setFirestore(cronometro);
    avvia();
    // Under a loaded machine a sign-in is now and then refused; it is not what is measured.
    for (int prova = 0; prova < 3 && !currentUserRecord(); ++prova)
        accedi(p.email);
    if (paginaMostrata() == QLatin1String("orv::UtenteLoginWidget")) {
        out.insert("errore", QStringLiteral("sign-in refused: %1").arg(messaggio()));
        return out;
    }
    seguiTempoReale();
    // Also keeps what the sign-in loads out of the memory baseline taken next.
    const qint64 quiete = attendiQuiete();
    out.insert("quieteDopoAccessoMs", double(quiete));
    const qint64 memoriaPrima = memoriaResidenteKiB();

    // Opening: to the first screenful, then two more seconds of loading.
    cronometro->azzera();
    m_sonda->azzera();
    const qint64 apertura = m_orologio.elapsed();
    m_app->router()->pushNamed(p.rotta);
    const qint64 primoSchermo = gira(
        60000, [&] { return schermoPieno(p); }, 5);
    gira(2000);
    const double stalloApertura = m_sonda->stalloMassimoMs();
    const qint64 arrivo = cronometro->arrivoDati(p.raccolta);
    out.insert("primoSchermoMs", double(primoSchermo));
    // Both times are on m_orologio: an opening at 5200 and data at 5950 give 750. The -1 is passed
    // on as it is, not subtracted from.
    out.insert("datiMs", arrivo < 0 ? -1.0 : double(arrivo - apertura));
    out.insert("stalloAperturaMs", stalloApertura);
    out.insert("righeVisibili", int(righeVisibili(p).size()));
    out.insert("memoriaPaginaKiB", double(memoriaResidenteKiB() - memoriaPrima));
    out.insert("memoriaKiB", double(memoriaResidenteKiB()));
    // Checked after the figures are stored, so a page that never filled still reports its stall,
    // data time and memory.
    if (primoSchermo < 0) {
        out.insert("errore",
                   QStringLiteral("no screenful within 60 s (page %1)").arg(paginaMostrata()));
        return out;
    }

    if (!p.giroTab.isEmpty()) {
        gira(1000);
        const QJsonObject tab = giroTab(p, 16);
        // Copies the Tab figures to the top level, "errore" included, so a failure there marks the
        // whole result.
        for (auto it = tab.begin(); it != tab.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
    // Must come before the test of `campoDigitato`: an entry with a sheet sets both fields, and
    // its search box exists only in the open sheet.
    if (!p.apreFoglio.isEmpty()) {
        gira(1000);
        const auto [stallo, vista] = apriFoglio(p, 2000);
        out.insert("stalloFoglioMs", stallo);
        out.insert("foglioVistoMs", double(vista));
        if (vista < 0) {
            out.insert("errore", QStringLiteral("sheet of %1 not shown").arg(p.apreFoglio));
            return out;
        }
        // The keys change what the sheet counts.
        auto *contatore = m_app->window()->findChild<QLabel *>(QStringLiteral("scelta_contatore"));
        const QString primo = contatore ? contatore->text() : QString();
        // The text from before the keys is the reference: the typing is seen when the counter
        // differs from it. The QPointer turns null if the label is destroyed, and a missing label
        // simply leaves the time at -1.
        const auto [stalloTasti, tastiVisti] = digita(
            p.campoDigitato, p.digitato, 1500, [contatore = QPointer<QLabel>(contatore), primo] {
                return contatore && contatore->text() != primo;
            });
        out.insert("stalloTastoMs", stalloTasti);
        out.insert("tastoVistoMs", double(tastiVisti));
        return out;
    }
    if (!p.campoDigitato.isEmpty()) {
        const auto [stallo, vista] = digita(p.campoDigitato, p.digitato, 1500);
        out.insert("stalloTastoMs", stallo);
        out.insert("tastoVistoMs", double(vista));
        if (stallo < 0)
            out.insert("errore", QStringLiteral("no field %1").arg(p.campoDigitato));
        return out;
    }
    const QList<QWidget *> righe = righeVisibili(p);
    // value(0) gives null on an empty list instead of failing; the functions in `documento` must
    // accept that.
    const QString documento = p.documento(righe.value(0), scala);
    out.insert("documento", documento);
    const auto [stalloLocale, vistaLocale] =
        cambioLocale(documento, p.campo, QStringLiteral("Marcato%1").arg(1), 1500);
    out.insert("stalloCambioMs", stalloLocale);
    out.insert("cambioVistoMs", double(vistaLocale));
    const auto [stalloAltro, vistaAltro] =
        cambioAltroProcesso(documento, p.campo, QStringLiteral("Marcato%1").arg(2), 1500);
    out.insert("stalloAltroProcessoMs", stalloAltro);
    out.insert("altroVistoMs", double(vistaAltro));
    return out;
}

// Every visit is a push and nothing is popped during the rounds, so the readings show how memory
// grows with the stack; the way back then shows what is given up.
QJsonObject BancoPagina::giri(const QString &fileDati, int quanti) {
    QJsonObject out{{"giri", quanti}};
    if (!preparaDati(fileDati, out))
        return out;
    avvia();
    for (int prova = 0; prova < 3 && !currentUserRecord(); ++prova)
        accedi(QString::fromLatin1(kEmailHR));
    if (!currentUserRecord()) {
        out.insert("errore", QStringLiteral("sign-in refused: %1").arg(messaggio()));
        return out;
    }
    // The HR officer also keeps the safety archive of the company.
    const auto scritto = QCoro::waitFor(
        m_db->set(currentUserRecord()->reference(),
                  mapToFirestore({{"isRspp", true},
                                  {"figureEsterne", QStringList{QStringLiteral("rspp")}},
                                  {"aziendeGestiteRspp", QStringList{QStringLiteral("Acme")}}}),
                  db::SetOptions{true}));
    if (!scritto.ok()) {
        out.insert("errore", scritto.error().message);
        return out;
    }
    seguiTempoReale();
    attendiQuiete();
    const qint64 prima = memoriaResidenteKiB();
    out.insert("memoriaPrimaKiB", double(prima));

    PaginaBanco archivio;
    PaginaBanco hr;
    // The keys must match those in pagineBanco; an entry not found would stay empty and have no
    // route to push.
    for (const PaginaBanco &p : pagineBanco()) {
        if (p.chiave == QLatin1String("archivio"))
            archivio = p;
        else if (p.chiave == QLatin1String("hr"))
            hr = p;
    }
    const auto home = [this] {
        m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
        return gira(
                   30000,
                   [this] { return paginaMostrata() == QLatin1String("orv::TimeHomeV2Widget"); },
                   5) >= 0;
    };
    // A long page: shown, then until its first screenful (at most 10 s).
    int senzaRighe = 0;
    // Fails only when the page itself is not shown within 30 s. A missing screenful is just
    // counted, so an empty list does not stop the rounds.
    const auto lunga = [this, &senzaRighe](const PaginaBanco &p) {
        m_app->router()->pushNamed(p.rotta);
        if (gira(
                30000, [&] { return paginaMostrata() == p.classe; }, 5) < 0)
            return false;
        if (gira(
                10000, [&] { return schermoPieno(p); }, 5) < 0)
            ++senzaRighe;
        return true;
    };
    QJsonArray perGiro;
    // The database's own share: its page caches are bounded, not the pages' data.
    QJsonArray sqlitePerGiro;
    for (int giro = 1; giro <= quanti; ++giro) {
        // Stops at the first step that fails, so the page named in the error is the one left
        // showing. A full round adds four pages to the stack.
        if (!lunga(archivio) || !home() || !lunga(hr) || !home()) {
            out.insert(
                "errore",
                QStringLiteral("round %1: page %2 not shown").arg(giro).arg(paginaMostrata()));
            return out;
        }
        gira(1500);
        const qint64 ora = memoriaResidenteKiB();
        perGiro.append(double(ora));
        // SQLite counts for the whole process, in bytes; the division gives KiB like the resident
        // figure beside it.
        sqlitePerGiro.append(double(sqlite3_memory_used()) / 1024.0);
        std::fprintf(stderr, "giro %d: %.1f MiB, %d pagine\n", giro, double(ora) / 1024.0,
                     int(m_app->router()->pages().size()));
    }
    out.insert("memoriaPerGiroKiB", perGiro);
    out.insert("sqlitePerGiroKiB", sqlitePerGiro);
    out.insert("pagineSenzaRighe", senzaRighe);
    // BACK through the whole stack: each page shown on top, then the next.
    QElapsedTimer indietro;
    indietro.start();
    int pop = 0;
    while (m_app->router()->canPop()) {
        m_app->router()->pop();
        ++pop;
        // These pauses are part of "indietroMs": 40 pages take at least 12 s, whatever the pages
        // themselves cost.
        gira(300);
    }
    out.insert("indietroMs", double(indietro.elapsed()));
    out.insert("indietroPagine", pop);
    // Time for the deferred deletions that gira carries out, before the last memory reading.
    gira(2000);
    out.insert("memoriaFineKiB", double(memoriaResidenteKiB()));
    out.insert("sqliteFineKiB", double(sqlite3_memory_used()) / 1024.0);
    return out;
}

} // namespace

QJsonObject misuraPagina(const PaginaBanco &pagina, const ScalaDati &scala,
                         const QString &fileDati) {
    // The set-up is left as it is at the end: the process ends with the measure.
    auto *banco = new BancoPagina();
    return banco->misura(pagina, scala, fileDati);
}

QJsonObject misuraGiri(const QString &fileDati, int giri) {
    auto *banco = new BancoPagina();
    return banco->giri(fileDati, giri);
}

// Returns only when the write has finished, so the end of the process tells cambioAltroProcesso
// that the data is in the file. Gives 0 on success and 1 when opening or writing fails, with the
// reason on stderr.
int scriviDaAltroProcesso(const QString &fileDati, const QString &documento, const QString &campo,
                          const QString &valore) {
    auto aperto = db::openEmbeddedDatabase(fileDati);
    if (!aperto.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(aperto.error().message));
        return 1;
    }
    const core::Status scritto = QCoro::waitFor(aperto.value()->set(
        db::DocumentReference(documento), mapToFirestore({{campo, valore}}), db::SetOptions{true}));
    if (!scritto.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(scritto.error().message));
        return 1;
    }
    return 0;
}

} // namespace orv::bench
