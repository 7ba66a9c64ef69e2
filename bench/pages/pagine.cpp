/*
 * Builds the benchmark's cases: who signs in, which route to push, how to recognise the page and
 * its rows, which collection's arrival to time and how many rows the data scale should give. By
 * default a case also names a document and a field to change while the page is open. Filling the
 * fields for a sheet, for typing or for Tab rounds selects that measurement instead. Variants of a
 * page are made by changing the same object after a copy has been added, so they inherit whatever
 * is not set again.
 */
#include "bench/pages/pagine.h"

#include <algorithm>

namespace orv::bench {

namespace {

// The document of a row named "<prefix>_<id>" in `raccolta`; `riserva` when none.
std::function<QString(QWidget *, const ScalaDati &)> dallaRiga(const QString &raccolta,
                                                               const QString &riserva) {
    // Takes everything after the first underscore, so ids may hold underscores but the prefix may
    // not: "Keyxdt_d1_30" gives "d1_30" and, in timeComputoGiornaliero, the path
    // "timeComputoGiornaliero/d1_30". A null row, or a name without an underscore, falls back to
    // `riserva`.
    return [raccolta, riserva](QWidget *riga, const ScalaDati &) {
        const QString id = riga ? riga->objectName().section(QLatin1Char('_'), 1) : QString();
        return id.isEmpty() ? raccolta + QLatin1Char('/') + riserva
                            : raccolta + QLatin1Char('/') + id;
    };
}

// For cases where the document to change does not depend on the first visible row; both arguments
// are ignored.
std::function<QString(QWidget *, const ScalaDati &)> fisso(const QString &percorso) {
    return [percorso](QWidget *, const ScalaDati &) { return percorso; };
}

// The approval pages differ only in these arguments: they share the head's account, the row
// pattern and the row count per type. `primo` is the id used when no row gives one.
PaginaBanco approvazione(const QString &chiave, const QString &titolo, const QString &rotta,
                         const QString &classe, const QString &raccolta, const QString &primo,
                         const QString &campo) {
    PaginaBanco p;
    p.chiave = chiave;
    p.titolo = titolo;
    p.email = QString::fromLatin1(kEmailCapo);
    p.rotta = rotta;
    p.classe = classe;
    // Anchored at the start and open in its letters, so one pattern fits the row names of all
    // these pages, whatever comes before "Nuovi_".
    p.nomeRiga = QRegularExpression(QStringLiteral("^[a-zA-Z]+Nuovi_"));
    p.raccolta = raccolta;
    p.righe = [](const ScalaDati &s) { return s.approvazioniPerTipo; };
    p.documento = dallaRiga(raccolta, primo);
    p.campo = campo;
    return p;
}

} // namespace

// Keys must be unique and stable: misuraGiri looks up "archivio" and "hr" here by name.
QList<PaginaBanco> pagineBanco() {
    QList<PaginaBanco> out;
    {
        PaginaBanco p;
        p.chiave = QStringLiteral("hr");
        p.titolo = QStringLiteral("HR clock-in page (company, January)");
        p.email = QString::fromLatin1(kEmailHR);
        p.rotta = QStringLiteral("timeHRTimbratureV2");
        p.classe = QStringLiteral("orv::TimeHRTimbratureV2Widget");
        p.nomeRiga = QRegularExpression(QStringLiteral("^Keyxdt_"));
        p.raccolta = QStringLiteral("timeComputoGiornaliero");
        // The page's query stops at 3,000 days.
        p.righe = [](const ScalaDati &s) { return std::min(3000, s.dipendentiConGiorni * 30); };
        p.documento = dallaRiga(p.raccolta, QStringLiteral("d1_30"));
        p.campo = QStringLiteral("nomeUtente");
        out << p;
        // Its employee picker: every person of the company who clocks in.
        p.chiave = QStringLiteral("scelta_dipendente");
        p.titolo = QStringLiteral("employee picker (HR clock-in page), \"S1\" typed in its search");
        p.righe = [](const ScalaDati &s) { return s.dipendenti; };
        // Setting this makes misura open the sheet and type there; the document and field
        // inherited from the page are then not used.
        p.apreFoglio = QStringLiteral("scegli_persona");
        p.rigaFoglio = QRegularExpression(QStringLiteral("^scelta_persona_"));
        p.campoDigitato = QStringLiteral("scelta_cerca");
        p.digitato = QStringLiteral("S1");
        out << p;
    }
    {
        PaginaBanco p;
        p.chiave = QStringLiteral("personale");
        p.titolo = QStringLiteral("staff list");
        p.email = QString::fromLatin1(kEmailHR);
        p.rotta = QStringLiteral("hRDipendentiSearchV2");
        p.classe = QStringLiteral("orv::HRDipendentiSearchV2Widget");
        // Compared for equality with the class name from the meta-object, so it has to carry the
        // namespace.
        p.classeRiga = QStringLiteral("orv::HRdipendenteV2Widget");
        p.raccolta = QStringLiteral("infoUtenti");
        p.righe = [](const ScalaDati &s) { return s.dipendenti; };
        // Not tied to the topmost row: the change shows only if this person's row is among the
        // labels on screen.
        p.documento = fisso(QStringLiteral("infoUtenti/u1"));
        p.campo = QStringLiteral("surname");
        out << p;
        // A letter in the search: every surname holds it, so every person is
        // a suggestion.
        p.chiave = QStringLiteral("personale_tasto");
        p.titolo = QStringLiteral("staff list, \"c\" typed in the search");
        // With a field to type in and no sheet, misura measures the typing and returns before any
        // document is changed.
        p.campoDigitato = QStringLiteral("cercaPersonale");
        p.digitato = QStringLiteral("c");
        out << p;
    }
    {
        PaginaBanco p;
        p.chiave = QStringLiteral("albero");
        p.titolo = QStringLiteral("organisation chart (first level)");
        p.email = QString::fromLatin1(kEmailHR);
        p.rotta = QStringLiteral("hRStaffTreeV2");
        p.classe = QStringLiteral("orv::HRStaffTreeV2Widget");
        p.classeRiga = QStringLiteral("orv::HRnomeGerarchiaWidget");
        // The chart's first level has just two rows, too few to count on covering 80 % of the
        // view; two are therefore taken as a full screen.
        p.righeSchermo = 2;
        p.raccolta = QStringLiteral("users");
        p.righe = [](const ScalaDati &) { return 2; };
        p.documento = fisso(QStringLiteral("users/u1"));
        p.campo = QStringLiteral("surname");
        out << p;
    }
    {
        PaginaBanco p;
        p.chiave = QStringLiteral("richieste");
        p.titolo = QStringLiteral("an employee's requests");
        p.email = QString::fromLatin1(kEmailDipendente);
        p.rotta = QStringLiteral("timeCalendarioV2");
        p.classe = QStringLiteral("orv::TimeCalendarioV2Widget");
        p.classeRiga = QStringLiteral("orv::TimeTutteLeRichiesteWidget");
        p.raccolta = QStringLiteral("tutteLeRichieste");
        p.righe = [](const ScalaDati &s) { return s.richiesteDipendente; };
        // Rows are found by class here, but the document still comes from the object name of the
        // topmost one, with r0 as the fallback.
        p.documento = dallaRiga(p.raccolta, QStringLiteral("r0"));
        p.campo = QStringLiteral("nomeUtente");
        out << p;
    }
    out << approvazione(QStringLiteral("ferie"), QStringLiteral("leave approvals (head)"),
                        QStringLiteral("timeQuadriFerieV2"),
                        QStringLiteral("orv::TimeQuadriFerieV2Widget"), QStringLiteral("Ferie"),
                        QStringLiteral("f0"), QStringLiteral("nomeUtente"));
    out << approvazione(
        QStringLiteral("permessi"), QStringLiteral("permit approvals (head)"),
        QStringLiteral("timeQuadriPermessiV2"), QStringLiteral("orv::TimeQuadriPermessiV2Widget"),
        QStringLiteral("Richieste"), QStringLiteral("p0"), QStringLiteral("nomeUtente"));
    out << approvazione(QStringLiteral("timbrature"), QStringLiteral("clock-in approvals (head)"),
                        QStringLiteral("timeQuadriTimbratureV2"),
                        QStringLiteral("orv::TimeQuadriTimbratureV2Widget"),
                        QStringLiteral("richiesteTimbrature"), QStringLiteral("t0"),
                        QStringLiteral("nomeUtente"));
    // Unlike the other approvals, the field changed here is "cognome".
    out << approvazione(
        QStringLiteral("trasferte"), QStringLiteral("travel approvals (head)"),
        QStringLiteral("timeQuadriTrasferteV2"), QStringLiteral("orv::TimeQuadriTrasferteV2Widget"),
        QStringLiteral("richiestaTrasferta"), QStringLiteral("v0"), QStringLiteral("cognome"));
    {
        PaginaBanco p;
        p.chiave = QStringLiteral("assenze");
        p.titolo = QStringLiteral("absences (company, January)");
        p.email = QString::fromLatin1(kEmailHR);
        p.rotta = QStringLiteral("TimeQuadriAssenzeV2");
        p.classe = QStringLiteral("orv::AssenzePage");
        p.nomeRiga = QRegularExpression(QStringLiteral("^riga_assenza_"));
        p.raccolta = QStringLiteral("tutteLeRichieste");
        // The page lists two kinds of row, so the expected count is the sum of both.
        p.righe = [](const ScalaDati &s) { return s.assenzeGiustificate + s.giorniScoperti; };
        // The absence that starts on 15 January: ongoing, so near the top.
        p.documento = [](QWidget *, const ScalaDati &s) {
            // Counted from zero, past the employee's own requests: with 20 of those, the document
            // is "tutteLeRichieste/r34".
            return QStringLiteral("tutteLeRichieste/r%1").arg(s.richiesteDipendente + 14);
        };
        p.campo = QStringLiteral("nomeUtente");
        out << p;
    }
    {
        PaginaBanco p;
        p.chiave = QStringLiteral("archivio");
        p.titolo = QStringLiteral("safety archive (employees)");
        p.email = QString::fromLatin1(kEmailRspp);
        p.rotta = QStringLiteral("RsppHome2");
        p.classe = QStringLiteral("orv::RsppHome2Widget");
        p.classeRiga = QStringLiteral("orv::RsppDipendenteRowWidget");
        // The data time follows the documents, although the rows are people and the first variant
        // changes a person's record.
        p.raccolta = QStringLiteral("documenti");
        p.righe = [](const ScalaDati &s) { return s.dipendenti; };
        p.documento = fisso(QStringLiteral("users/u1"));
        p.campo = QStringLiteral("surname");
        out << p;
        // The same page when one of its 3,000 documents changes (u1's first).
        p.chiave = QStringLiteral("archivio_documenti");
        p.titolo = QStringLiteral("safety archive (employees), a document changed");
        // Only the document and its field change, so comparing the two entries sets a changed
        // document against a changed person on the same page.
        p.documento = fisso(QStringLiteral("documenti/doc0"));
        p.campo = QStringLiteral("titolo");
        out << p;
    }
    {
        PaginaBanco p;
        p.chiave = QStringLiteral("parametri_tab");
        p.titolo = QStringLiteral("company settings being edited");
        p.email = QString::fromLatin1(kEmailHR);
        p.rotta = QStringLiteral("timeHRsettingV2");
        p.classe = QStringLiteral("orv::TimeHRsettingV2Widget");
        // The form's text fields: shown once the company's record is read.
        p.nomeRiga = QRegularExpression(QStringLiteral("^campo_"));
        // Two visible fields are enough to call the form shown; a form need not cover most of its
        // view as a list does.
        p.righeSchermo = 2;
        p.raccolta = QStringLiteral("liste");
        p.righe = [](const ScalaDati &) { return 1; };
        p.documento = fisso(QStringLiteral("liste/acme"));
        // Selects the Tab rounds: misura clicks this control, walks the stops and returns, so
        // `documento` is not asked for and `campo` can stay unset.
        p.giroTab = QStringLiteral("switchModifica");
        out << p;
    }
    return out;
}

} // namespace orv::bench
