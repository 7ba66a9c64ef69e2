// The page benchmark: the program's long pages opened on a company of 2,000
// employees, measured for time to the first screenful, UI-thread stalls and
// memory. Each page runs in a process of its own (a fresh copy of the data,
// memory not shared with the page before); see bench/README.md.
//
//   bench_pages [--pagine hr,personale,...] [--dati DIR] [--ripetizioni N]
//   bench_pages --giri N [--dati DIR]   rounds between the archive, Home and the HR page
#include "bench/pages/dati_azienda.h"
#include "bench/pages/misura_pagina.h"
#include "bench/pages/pagine.h"
#include "bench/pages/sonda.h"
#include "platform/core/freed_memory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace orv::bench;

namespace {

// Looks a page up by its key with a linear scan, and gives nullopt for a key that is not in
// `pagineBanco()`. `main` checks for that, while the tables dereference the answer directly, so
// the "pagina" of every result must be a key from that list.
std::optional<PaginaBanco> paginaDi(const QString &chiave) {
    for (const PaginaBanco &p : pagineBanco())
        if (p.chiave == chiave)
            return p;
    return std::nullopt;
}

// Turns the scale name from a child's command line back into the full `ScalaDati`, since only
// strings pass between the processes. Any name other than the small scale's selects the full
// company.
ScalaDati scalaDi(const QString &nome) {
    return nome == scalaDecimo().nome ? scalaDecimo() : scalaPiena();
}

// The data file of `scala` in `cartella`, written once.
QString datiPronti(const QString &cartella, const ScalaDati &scala) {
    // The scale's name is part of the file name, so both scales can sit in one folder. A file
    // found under this name is reused as it is: a change to what `seminaAzienda` writes reaches an
    // existing `--dati` folder only if the name changes too.
    const QString file =
        QDir(cartella).filePath(QStringLiteral("azienda_%1_v2.sqlite").arg(scala.nome));
    if (QFile::exists(file))
        return file;
    QElapsedTimer t;
    t.start();
    const orv::core::Status esito = seminaAzienda(file, scala);
    // A failed write may leave part of a file behind. It is removed because the next run tests
    // only for existence and would take it for finished data. The empty path returned tells `main`
    // to stop with 1.
    if (!esito.ok()) {
        std::fprintf(stderr, "dati non scritti: %s\n", qPrintable(esito.error().message));
        QFile::remove(file);
        return {};
    }
    // Progress goes to stderr, so that stdout holds only the Markdown tables and can be redirected
    // to a file.
    std::fprintf(stderr, "dati %s scritti in %.1f s\n", qPrintable(scala.nome),
                 double(t.elapsed()) / 1000.0);
    return file;
}

// One page at one scale, in a child process; its JSON line.
QJsonObject misuraInProcesso(const PaginaBanco &p, const ScalaDati &scala, const QString &file) {
    // The program starts itself again with `--misura`, the page key, the scale name and the data
    // file, waits for the child to end, then looks for the one stdout line that carries the
    // result.
    QProcess figlio;
    // With the channels apart, warnings on the child's stderr cannot mix with the stdout lines
    // parsed below.
    figlio.setProcessChannelMode(QProcess::SeparateChannels);
    figlio.setReadChannel(QProcess::StandardOutput);
    figlio.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--misura"), p.chiave, scala.nome, file});
    // -1 means no time limit: the call blocks until the child ends, so a child that hangs holds up
    // the whole run. QProcess collects both channels while it waits, so the child is not stopped
    // by a full pipe.
    figlio.waitForFinished(-1);
    const QByteArray errori = figlio.readAllStandardError();
    for (const QByteArray &riga : figlio.readAllStandardOutput().split('\n')) {
        // The prefix, with its space, is 10 characters long, which is what `mid(10)` cuts off
        // before the JSON is parsed. Other lines on stdout are passed over, and the first match
        // ends the search.
        if (riga.startsWith("RISULTATO "))
            return QJsonDocument::fromJson(riga.mid(10)).object();
    }
    // Reached when the child printed no result line, whether it crashed, left early or never
    // started. Only the last 2000 bytes of its stderr are shown, where the final messages are.
    std::fprintf(stderr, "%s: nessun risultato (uscita %d)\n%s\n", qPrintable(p.chiave),
                 figlio.exitCode(), errori.right(2000).constData());
    return QJsonObject{{"pagina", p.chiave}, {"scala", scala.nome}, {"errore", "crash"}};
}

// Formats a time for a table cell. A missing or non-numeric value becomes -1 and prints as a dash;
// below 100 one decimal is kept, so 42.34 gives "42.3 ms" and 250.4 gives "250 ms".
QString ms(const QJsonValue &v) {
    const double d = v.toDouble(-1);
    return d < 0 ? QStringLiteral("—")
                 : QString::number(d, 'f', d < 100 ? 1 : 0) + QStringLiteral(" ms");
}

QString si(bool ok) {
    return ok ? QStringLiteral("yes") : QStringLiteral("**no**");
}

// Each pair holds one page's result on the full data, then on the small data. The list is walked
// once per table, and the keys present in the full result decide which table a page belongs to.
// Each header is printed with its first row, so a kind of page that was not measured leaves no
// empty table.
void stampaTabella(const QList<std::pair<QJsonObject, QJsonObject>> &risultati) {
    bool pagine = false;
    for (const auto &[piena, decimo] : risultati) {
        // Sheets are skipped here too, because their results also carry "stalloTastoMs".
        if (piena.contains("stalloTastoMs") || piena.contains("tabGiri"))
            continue;
        if (!pagine) {
            std::printf("\n| page | rows | data arrived | first screenful | after the data | "
                        "longest stall loading | one change here: stall (shown) | one change by "
                        "another process: stall (shown) | page memory 3,000 / 300-row data | "
                        "targets met |\n");
            std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
            pagine = true;
        }
        const double schermo = piena.value("primoSchermoMs").toDouble(-1);
        const double dati = piena.value("datiMs").toDouble(-1);
        // The page's own share of the wait: data at 420 ms and the first screenful at 510 ms give
        // 90 ms. A screenful seen before the data counts as 0, and -1 marks that one of the two
        // times is missing.
        const double dopo = schermo >= 0 && dati >= 0 ? std::max(0.0, schermo - dati) : -1;
        const double stallo = piena.value("stalloAperturaMs").toDouble(-1);
        const double cambio = piena.value("stalloCambioMs").toDouble(-1);
        const double altro = piena.value("stalloAltroProcessoMs").toDouble(-1);
        const double memPiena = piena.value("memoriaPaginaKiB").toDouble(-1) / 1024.0;
        const double memDecimo = decimo.value("memoriaPaginaKiB").toDouble(-1) / 1024.0;
        // Page memory should not grow with the number of rows, so the full data may cost at most
        // 10% more than the small: 20 MiB there allows 22 MiB here. When the small data shows no
        // growth there is nothing to scale, and the full data must show none either.
        const bool memOk = memDecimo > 0 ? memPiena <= memDecimo * 1.10 : memPiena <= 0;
        QStringList mancati;
        // A time that was not measured is -1 and counts as missed, here and in the two stall
        // checks below. The change target needs both stalls within the limit, the one from this
        // process and the one from another.
        if (dopo < 0 || dopo > 300)
            mancati << QStringLiteral("screenful");
        if (stallo < 0 || stallo > 50)
            mancati << QStringLiteral("loading stall");
        if (cambio < 0 || cambio > 16 || altro < 0 || altro > 16)
            mancati << QStringLiteral("change stall");
        if (!memOk)
            mancati << QStringLiteral("memory");
        // Differs from `ms` in its wording: here a negative value means the change did not appear
        // on the page, which is an outcome rather than a gap in the figures.
        const auto visto = [](const QJsonValue &v) {
            const double d = v.toDouble(-1);
            return d < 0 ? QStringLiteral("not seen")
                         : QString::number(d, 'f', 0) + QStringLiteral(" ms");
        };
        const QString errore = piena.value("errore").toString();
        // `qPrintable` points into a temporary that lives until the end of the full expression, so
        // the strings are built inside the call and not kept in pointers beforehand. An error
        // takes the place of the list of missed targets.
        std::printf(
            "| %s | %d / %d | %s | %s | %s | %s | %s (%s) | %s (%s) | %.1f / %.1f MiB | %s |\n",
            qPrintable(paginaDi(piena.value("pagina").toString())->titolo),
            piena.value("righe").toInt(), decimo.value("righe").toInt(),
            qPrintable(ms(piena.value("datiMs"))), qPrintable(ms(piena.value("primoSchermoMs"))),
            qPrintable(ms(dopo)), qPrintable(ms(stallo)), qPrintable(ms(cambio)),
            qPrintable(visto(piena.value("cambioVistoMs"))), qPrintable(ms(altro)),
            qPrintable(visto(piena.value("altroVistoMs"))), memPiena, memDecimo,
            qPrintable(!errore.isEmpty() ? QStringLiteral("**no**: ") + errore
                       : mancati.isEmpty()
                           ? si(true)
                           : QStringLiteral("**no**: ") + mancati.join(QStringLiteral(", "))));
    }
    // Sheets: the longest stall from the press to 2 s after its first row
    // showed, then over the 1.5 s after the keys typed into its search.
    bool fogli = false;
    for (const auto &[piena, decimo] : risultati) {
        if (!piena.contains("stalloFoglioMs"))
            continue;
        if (!fogli) {
            std::printf("\n| sheet | rows | opening: longest stall (first row shown) | keys: "
                        "longest stall | with the 300-row data | target (100 ms) met |\n");
            std::printf("|---|---|---|---|---|---|\n");
            fogli = true;
        }
        // Only the two stalls on the full data are judged. The time of the first row and the
        // figures from the small data are printed for comparison.
        const double apertura = piena.value("stalloFoglioMs").toDouble(-1);
        const double tasti = piena.value("stalloTastoMs").toDouble(-1);
        std::printf("| %s | %d / %d | %s (%s) | %s | %s, %s | %s |\n",
                    qPrintable(paginaDi(piena.value("pagina").toString())->titolo),
                    piena.value("righe").toInt(), decimo.value("righe").toInt(),
                    qPrintable(ms(piena.value("stalloFoglioMs"))),
                    qPrintable(ms(piena.value("foglioVistoMs"))),
                    qPrintable(ms(piena.value("stalloTastoMs"))),
                    qPrintable(ms(decimo.value("stalloFoglioMs"))),
                    qPrintable(ms(decimo.value("stalloTastoMs"))),
                    qPrintable(si(apertura >= 0 && apertura <= 100 && tasti >= 0 && tasti <= 100)));
    }
    // Keystrokes: the longest stall over the 1.5 s after the key (the search
    // after its pause included), and when the suggestions showed.
    bool intestata = false;
    for (const auto &[piena, decimo] : risultati) {
        // Sheets have a keystroke stall as well, but were listed in the table above with their own
        // limit.
        if (!piena.contains("stalloTastoMs") || piena.contains("stalloFoglioMs"))
            continue;
        if (!intestata) {
            std::printf("\n| page | rows | keystroke: longest stall (suggestions shown) | "
                        "with the 300-row data | target (50 ms) met |\n");
            std::printf("|---|---|---|---|---|\n");
            intestata = true;
        }
        const double stallo = piena.value("stalloTastoMs").toDouble(-1);
        const auto visto = [](const QJsonValue &v) {
            const double d = v.toDouble(-1);
            return d < 0 ? QStringLiteral("not shown")
                         : QString::number(d, 'f', 0) + QStringLiteral(" ms");
        };
        std::printf("| %s | %d / %d | %s (%s) | %s (%s) | %s |\n",
                    qPrintable(paginaDi(piena.value("pagina").toString())->titolo),
                    piena.value("righe").toInt(), decimo.value("righe").toInt(),
                    qPrintable(ms(piena.value("stalloTastoMs"))),
                    qPrintable(visto(piena.value("tastoVistoMs"))),
                    qPrintable(ms(decimo.value("stalloTastoMs"))),
                    qPrintable(visto(decimo.value("tastoVistoMs"))),
                    qPrintable(si(stallo >= 0 && stallo <= 50)));
    }
    // Tab and Shift+Tab round a page: each key to the end of the frame that
    // shows the new focus, by the kind of stop reached (full data only). A
    // key that scrolls the view repaints all of it: the kinds are compared
    // among keys that left the view still and among keys that scrolled it.
    bool giriTab = false;
    for (const auto &[piena, decimo] : risultati) {
        if (!piena.contains("tabGiri"))
            continue;
        if (!giriTab) {
            std::printf("\n| page | rounds (keys a round) | view | key to frame onto a switch: "
                        "median (worst), keys | onto a text field | onto another stop of the "
                        "page | switch / text field | target (1.1x) met |\n");
            std::printf("|---|---|---|---|---|---|---|---|\n");
            giriTab = true;
        }
        const QString errore = piena.value("errore").toString();
        using Vista = std::pair<const char *, const char *>;
        // Three rows for each page. The empty name stands for the figures at the top level of each
        // kind of stop; the other two name the objects nested inside it.
        for (const auto &[vista, nomeVista] : {Vista{"", "all keys"}, Vista{"vistaFerma", "still"},
                                               Vista{"vistaScorsa", "scrolled"}}) {
            // With "vistaFerma", `dati("tabTesto")` reads tabTesto.vistaFerma; with the empty name
            // it returns tabTesto itself. A missing object comes back empty, and its figures then
            // print as dashes.
            const auto dati = [&](const char *chiave) {
                const QJsonObject c = piena.value(QLatin1String(chiave)).toObject();
                return *vista ? c.value(QLatin1String(vista)).toObject() : c;
            };
            // Builds "median (worst), keys". The first `arg` call fills %1 and %2 together, and
            // the number of keys then takes %3.
            const auto cifra = [&](const char *chiave) {
                const QJsonObject c = dati(chiave);
                return QStringLiteral("%1 (%2), %3")
                    .arg(ms(c.value("mediana")), ms(c.value("peggiore")))
                    .arg(c.value("tasti").toInt());
            };
            const double interruttore = dati("tabInterruttore").value("mediana").toDouble(-1);
            const double testo = dati("tabTesto").value("mediana").toDouble(-1);
            // A switch at 8.4 ms against a text field at 8.0 ms gives 1.05 and meets the target;
            // 12.0 against 8.0 gives 1.5 and misses it. Without both medians the ratio is -1,
            // which prints as -1.00x and fails the check for a positive value.
            const double rapporto = interruttore > 0 && testo > 0 ? interruttore / testo : -1;
            // The target is judged like for like; all keys together are shown.
            const QString esito = !errore.isEmpty() ? QStringLiteral("**no**: ") + errore
                                  : !*vista         ? QStringLiteral("-")
                                                    : si(rapporto > 0 && rapporto <= 1.1);
            std::printf("| %s | %d (%d) | %s | %s | %s | %s | %.2fx | %s |\n",
                        qPrintable(paginaDi(piena.value("pagina").toString())->titolo),
                        piena.value("tabGiri").toInt(), piena.value("tabFermateGiro").toInt(),
                        nomeVista, qPrintable(cifra("tabInterruttore")),
                        qPrintable(cifra("tabTesto")), qPrintable(cifra("tabAltre")), rapporto,
                        qPrintable(esito));
        }
    }
    std::fflush(stdout);
}

// The rounds in a child process on the full data; their memory in MiB.
int stampaGiri(int giri, const QString &file) {
    // The load is read before the child starts and again when the summary is printed, to show
    // whether the machine was busy with other work during the rounds.
    const double carico = caricoMedio();
    QProcess figlio;
    figlio.setProcessChannelMode(QProcess::SeparateChannels);
    figlio.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--misura-giri"), QString::number(giri), file});
    figlio.waitForFinished(-1);
    const QByteArray errori = figlio.readAllStandardError();
    QJsonObject r;
    // There is no early exit from this loop, so if several result lines were printed the last one
    // counts.
    for (const QByteArray &riga : figlio.readAllStandardOutput().split('\n')) {
        if (riga.startsWith("RISULTATO "))
            r = QJsonDocument::fromJson(riga.mid(10)).object();
    }
    std::fprintf(stderr, "%s\n", errori.right(4000).constData());
    // An empty object means that no result line arrived and is reported as "crash"; otherwise the
    // child's own error text is printed. Either way the program exits with 1.
    if (r.isEmpty() || r.contains("errore")) {
        std::printf("rounds: %s\n",
                    qPrintable(r.value("errore").toString(QStringLiteral("crash"))));
        return 1;
    }
    const auto mib = [](const QJsonValue &v) { return v.toDouble() / 1024.0; };
    const QJsonArray perGiro = r.value("memoriaPerGiroKiB").toArray();
    // `first()` and `last()` need a non-empty array, so the child has to report at least one
    // round. `main` comes here only when `giri` is above 0.
    const double primo = mib(perGiro.first());
    const double ultimo = mib(perGiro.last());
    std::printf("\n| resident memory | MiB |\n|---|---|\n");
    std::printf("| signed in, before the first round | %.1f |\n", mib(r.value("memoriaPrimaKiB")));
    std::printf("| after round 1 | %.1f |\n", primo);
    // Each round leaves four more pages on top of the first one: 5 rounds make 21.
    std::printf("| after round %d (%d pages in the stack) | %.1f |\n", giri, 1 + 4 * giri, ultimo);
    std::printf("| after BACK through the whole stack (%d pages, %.1f s) | %.1f |\n",
                r.value("indietroPagine").toInt(), r.value("indietroMs").toDouble() / 1000.0,
                mib(r.value("memoriaFineKiB")));
    const QJsonArray sqlite = r.value("sqlitePerGiroKiB").toArray();
    std::printf("\nof which SQLite's own (its page caches, at most 64 MiB a connection): %.1f MiB "
                "after round 1, %.1f after round %d, %.1f after BACK\n",
                mib(sqlite.first()), mib(sqlite.last()), giri, mib(r.value("sqliteFineKiB")));
    // Growth is counted from the end of round 1, so what the first visit to each page loads once
    // is left out. The target is only printed; the exit code does not depend on it.
    std::printf("\nlast round less the first: %.1f MiB (target: within 100 MiB); load average "
                "%.1f to %.1f\n",
                ultimo - primo, carico, caricoMedio());
    QStringList giriMiB;
    for (const QJsonValue &v : perGiro)
        giriMiB << QString::number(mib(v), 'f', 0);
    std::printf("each round: %s MiB\n", qPrintable(giriMiB.join(QStringLiteral(", "))));
    // Two long pages are counted in each round, so 5 rounds give a total of 10.
    std::printf("long pages without their first screenful within 10 s: %d of %d\n",
                r.value("pagineSenzaRighe").toInt(), 2 * giri);
    return 0;
}

} // namespace

// The same executable serves as parent and child. The three child modes are recognised first, by
// their first argument and exact argument count; anything else falls through to the option loop of
// a normal run.
int main(int argc, char **argv) {
    orv::core::mergeFreedMemoryAtOnce(); // as the program does
    orv::core::reuseLargeBlocks();
    // Has to happen before QApplication is constructed, because that is when the platform plugin
    // is chosen. A value already set is respected, and the child processes inherit the variable.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt derives its default settings and data locations from these two names. Children pass
    // through here as well, so parent and children agree on them.
    QApplication::setOrganizationName(QStringLiteral("OrvantoBench"));
    QApplication::setApplicationName(QStringLiteral("orvanto-bench-pages"));
    const QStringList args = QCoreApplication::arguments();

    // The count includes the program's own name, so 6 means four values after the mode. `value(1)`
    // gives an empty string when there are no arguments, where `args[1]` would be out of range.
    if (args.value(1) == QLatin1String("--scrivi") && args.size() == 6)
        return scriviDaAltroProcesso(args[2], args[3], args[4], args[5]);
    if (args.value(1) == QLatin1String("--misura") && args.size() == 5) {
        const std::optional<PaginaBanco> p = paginaDi(args[2]);
        // No result line is printed in this case, so a parent would record the page as "crash".
        if (!p)
            return 2;
        const QJsonObject r = misuraPagina(*p, scalaDi(args[3]), args[4]);
        // Compact JSON contains no line breaks, which keeps the whole result on the single line
        // the parent searches for.
        std::printf("RISULTATO %s\n", QJsonDocument(r).toJson(QJsonDocument::Compact).constData());
        // `_Exit` does not flush stdio buffers, and stdout to a pipe is buffered in full: without
        // this call the result would be lost.
        std::fflush(stdout);
        // The page and its set-up are left as they are: nothing more to measure.
        std::_Exit(0);
    }

    // The command line gives the number of rounds before the file, while `misuraGiri` takes the
    // file first.
    if (args.value(1) == QLatin1String("--misura-giri") && args.size() == 4) {
        const QJsonObject r = misuraGiri(args[3], args[2].toInt());
        std::printf("RISULTATO %s\n", QJsonDocument(r).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        std::_Exit(0);
    }

    QStringList chiavi;
    for (const PaginaBanco &p : pagineBanco())
        chiavi << p.chiave;
    QString cartella;
    int giri = 0;
    // Options are read in pairs of name and value. A last option without a value is ignored, and
    // an unknown one is skipped along with its value. A `--giri` value that is not a number
    // becomes 0, which means a normal page run.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--pagine"))
            chiavi = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (args[i] == QLatin1String("--dati"))
            cartella = args[i + 1];
        else if (args[i] == QLatin1String("--giri"))
            giri = args[i + 1].toInt();
    }
    // The folder and the data in it are deleted when this object goes out of scope at the end of
    // `main`, after the last child has finished. With `--dati` the files stay and later runs skip
    // writing them.
    QTemporaryDir temporanea;
    if (cartella.isEmpty())
        cartella = temporanea.path();
    QDir().mkpath(cartella);
    const QString filePieno = datiPronti(cartella, scalaPiena());
    if (filePieno.isEmpty())
        return 1;
    // The rounds use only the full company, so this comes before the small one is written.
    if (giri > 0)
        return stampaGiri(giri, filePieno);
    const QString fileDecimo = datiPronti(cartella, scalaDecimo());
    if (fileDecimo.isEmpty())
        return 1;

    QList<std::pair<QJsonObject, QJsonObject>> risultati;
    // Starts with one reading so that the minimum and maximum below have a value even if every key
    // is unknown.
    QList<double> carichi{caricoMedio()};
    for (const QString &chiave : chiavi) {
        const std::optional<PaginaBanco> p = paginaDi(chiave);
        if (!p) {
            std::fprintf(stderr, "pagina sconosciuta: %s\n", qPrintable(chiave));
            continue;
        }
        // The two scales run one after the other, since each call waits for its child; side by
        // side they would compete for the processor and distort each other's times.
        const QJsonObject piena = misuraInProcesso(*p, scalaPiena(), filePieno);
        const QJsonObject decimo = misuraInProcesso(*p, scalaDecimo(), fileDecimo);
        // The raw results go to stderr as soon as each page is done, so they are still there if a
        // later page stops the run before the tables are printed.
        std::fprintf(stderr, "%s\n%s\n",
                     QJsonDocument(piena).toJson(QJsonDocument::Compact).constData(),
                     QJsonDocument(decimo).toJson(QJsonDocument::Compact).constData());
        risultati.append({piena, decimo});
        carichi << caricoMedio();
    }
    stampaTabella(risultati);
    std::printf("\nload average (1 min) during the run: %.1f to %.1f\n",
                *std::min_element(carichi.begin(), carichi.end()),
                *std::max_element(carichi.begin(), carichi.end()));
    // Missed targets and crashed pages appear in the tables only; a run that gets this far exits
    // with 0.
    return 0;
}
