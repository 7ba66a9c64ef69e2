/*
 * Holds the rules for copying a day's dishes to another day, the Italian texts for it, the check
 * on deleting a dish and the diet colours. Copying splits the dishes by name into missing and
 * already present, then turns them into field maps ready to write. These are plain functions that
 * share no state and write nothing themselves.
 */
#include "cucina_operatori/menu_giornata.h"

#include "cucina_operatori/chef_crea_piatto_v2/campi_prodotto.h"
#include "cucina_operatori/chef_crea_piatto_v2/valori_duplicazione.h"

namespace orv {

// Only the ends are trimmed: " Pasta al Forno " becomes "pasta al forno", while inner spaces still
// count.
QString normalizzaNomePiatto(const QString &nome) {
    return nome.trimmed().toLower();
}

// Returns the dishes to copy first and those already present second, each in the order given.
std::pair<QList<App2MenuRecord>, QList<App2MenuRecord>>
piattiDaCopiare(const QList<App2MenuRecord> &piatti, const QStringList &nomiGiornoScelto) {
    QSet<QString> presenti;
    for (const QString &n : nomiGiornoScelto)
        presenti.insert(normalizzaNomePiatto(n));
    QList<App2MenuRecord> daCopiare;
    QList<App2MenuRecord> giaPresenti;
    for (const App2MenuRecord &p : piatti)
        (presenti.contains(normalizzaNomePiatto(p.name())) ? giaPresenti : daCopiare) << p;
    return {daCopiare, giaPresenti};
}

QList<db::Map> campiCopiaGiornoMenu(const QList<App2MenuRecord> &piatti, const QDateTime &giorno) {
    QList<db::Map> campi;
    for (const App2MenuRecord &p : piatti) {
        const std::optional<ValoriDuplicazione> v = valoriDuplicazione(p);
        const std::optional<db::Map> mappa =
            campiProdotto(giorno, v->nome, v->descrizione, v->prezzo, v->categoria, v->dieta,
                          v->allergeni, p.cucina());
        // A dish that yields no fields is left out, so the result can be shorter than the input
        // and positions need not match.
        if (mappa)
            campi << *mappa;
    }
    return campi;
}

// Tries each dish alone through campiCopiaGiornoMenu, so the dishes kept here are exactly those
// the copy would produce.
QList<App2MenuRecord> piattiCopiabili(const QList<App2MenuRecord> &piatti,
                                      const QDateTime &giorno) {
    QList<App2MenuRecord> copiabili;
    for (const App2MenuRecord &p : piatti) {
        if (!campiCopiaGiornoMenu({p}, giorno).isEmpty())
            copiabili << p;
    }
    return copiabili;
}

// With 3 to copy and 1 present it says "verranno copiati 3 piatti mancanti, 1 è già presente e
// verrà saltato"; with none present the second part is omitted.
QString _messaggioConferma(const QString &giorno, int daCopiare, int presenti) {
    QString testo = QStringLiteral("Il ") + giorno + QStringLiteral(" ha già dei piatti: ");
    testo += daCopiare == 1 ? QStringLiteral("verrà copiato 1 piatto mancante")
                            : QStringLiteral("verranno copiati %1 piatti mancanti").arg(daCopiare);
    if (presenti == 1)
        testo += QStringLiteral(", 1 è già presente e verrà saltato");
    else if (presenti != 0)
        testo += QStringLiteral(", %1 sono già presenti e verranno saltati").arg(presenti);
    return testo + QStringLiteral(". Continuare?");
}

QString esitoCopiaGiornata(int copiati, const QString &giorno) {
    if (copiati == 1)
        return QStringLiteral("Copiato 1 piatto sul ") + giorno;
    return QStringLiteral("Copiati %1 piatti sul %2").arg(copiati).arg(giorno);
}

// True means the deletion is refused. Until the counters are loaded the ordered names cannot be
// relied on, so every dish is blocked.
bool eliminazioneBloccata(bool contatoriCaricati, const QDateTime &dataMenuPiatto,
                          const QDateTime &menuGiorno, const QSet<QString> &nomiOrdinati,
                          const QString &nome) {
    if (!contatoriCaricati)
        return true;
    if (dataMenuPiatto != menuGiorno)
        return true;
    // Names are compared exactly here, without normalizzaNomePiatto.
    return nomiOrdinati.contains(nome);
}

// Any other diet, the empty one included, gets the yellow.
QColor coloreDieta(const QString &dieta, const QColor &accent1) {
    if (dieta == QLatin1String("Vegetariano"))
        return QColor(0xA8, 0xD8, 0xA8);
    if (dieta == QLatin1String("Vegano"))
        return accent1;
    return QColor(0xFB, 0xE3, 0x8B);
}

} // namespace orv
