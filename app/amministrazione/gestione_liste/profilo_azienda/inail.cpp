/*
 * Holds the INAIL tariff groups with their accident index and turns an index plus a head count
 * into a one-line first-aid text. A code leads through rigaInail to its row, and that row's index
 * is what rigaPrimoSoccorso needs to choose the first-aid group and to print it by way of
 * indiceIt. The functions share nothing but the constant table, so they can be called in any
 * order. Unknown input travels as an empty optional and gives a different sentence, not an error.
 */
#include "amministrazione/gestione_liste/profilo_azienda/inail.h"

namespace orv {

// The table is built at the first call and lives until the program ends, so the returned reference
// and the rows in it stay valid. Codes are kept as text because their leading zeros count.
const QList<RigaInail> &tabellaInail() {
    static const QList<RigaInail> tabella = {
        {QStringLiteral("0100"), QStringLiteral("Attività commerciali"), 2.36},
        {QStringLiteral("0200"), QStringLiteral("Turismo e ristorazione"), 2.54},
        {QStringLiteral("0300"), QStringLiteral("Sanità e servizi sociali"), 1.28},
        {QStringLiteral("0400"), QStringLiteral("Pulizie e nettezza urbana"), 5.57},
        {QStringLiteral("0500"), QStringLiteral("Cinema e spettacoli"), 2.94},
        {QStringLiteral("0600"), QStringLiteral("Istruzione e ricerca"), 1.11},
        {QStringLiteral("0700"), QStringLiteral("Uffici e altre attività"), 0.72},
        {QStringLiteral("1100"), QStringLiteral("Lavorazioni meccanico-agricole"), 10.84},
        {QStringLiteral("1200"), QStringLiteral("Mattazione e macellazione, pesca"), 6.41},
        {QStringLiteral("1400"), QStringLiteral("Produzione di alimenti"), 3.57},
        {QStringLiteral("2100"), QStringLiteral("Chimica, plastica e gomma"), 2.76},
        {QStringLiteral("2200"), QStringLiteral("Carta e poligrafia"), 2.73},
        {QStringLiteral("2300"), QStringLiteral("Pelli e cuoi"), 2.97},
        {QStringLiteral("3100"), QStringLiteral("Costruzioni edili"), 8.6},
        {QStringLiteral("3200"), QStringLiteral("Costruzioni idrauliche"), 9.12},
        {QStringLiteral("3300"), QStringLiteral("Strade e ferrovie"), 7.55},
        {QStringLiteral("3400"), QStringLiteral("Linee e condotte urbane"), 9.67},
        {QStringLiteral("3500"), QStringLiteral("Fondazioni speciali"), 12.39},
        {QStringLiteral("3600"), QStringLiteral("Impianti"), 5.43},
        {QStringLiteral("4100"), QStringLiteral("Energia elettrica"), 2.2},
        {QStringLiteral("4200"), QStringLiteral("Comunicazioni"), 2.07},
        {QStringLiteral("4300"), QStringLiteral("Gasdotti e oleodotti"), 2.16},
        {QStringLiteral("4400"), QStringLiteral("Impianti acqua e vapore"), 4.11},
        {QStringLiteral("5100"), QStringLiteral("Prima lavorazione del legname"), 7.95},
        {QStringLiteral("5200"), QStringLiteral("Falegnameria e restauro"), 7.18},
        {QStringLiteral("5300"), QStringLiteral("Materiali affini al legno"), 5.02},
        {QStringLiteral("6100"), QStringLiteral("Metallurgia"), 5.74},
        {QStringLiteral("6200"), QStringLiteral("Metalmeccanica"), 4.48},
        {QStringLiteral("6300"), QStringLiteral("Macchine"), 3.32},
        {QStringLiteral("6400"), QStringLiteral("Mezzi di trasporto"), 3.91},
        {QStringLiteral("6500"), QStringLiteral("Strumenti e apparecchi"), 1.57},
        {QStringLiteral("7100"), QStringLiteral("Geologia e mineraria"), 8.4},
        {QStringLiteral("7200"), QStringLiteral("Lavorazione delle rocce"), 6.55},
        {QStringLiteral("7300"), QStringLiteral("Lavorazione del vetro"), 4.65},
        {QStringLiteral("8100"), QStringLiteral("Lavorazioni tessili"), 2.4},
        {QStringLiteral("8200"), QStringLiteral("Confezioni"), 1.4},
        {QStringLiteral("9100"), QStringLiteral("Trasporti"), 4.93},
        {QStringLiteral("9200"), QStringLiteral("Facchinaggio"), 15.99},
        {QStringLiteral("9300"), QStringLiteral("Magazzini"), 3.32},
    };
    return tabella;
}

// Scans the table and returns a copy of the row. The comparison is on text: " 0700 " finds the row
// with 2 decimals 0,72, while "700" or an empty code finds none.
std::optional<RigaInail> rigaInail(const QString &codice) {
    const QString c = codice.trimmed();
    for (const RigaInail &r : tabellaInail()) {
        if (r.codice == c)
            return r;
    }
    return std::nullopt;
}

// QString::number ignores the locale and writes a dot, so swapping that one character is enough:
// 8.6 becomes "8.60" and then "8,60".
QString indiceIt(double indice) {
    return QString::number(indice, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The head count decides first and the index matters only above five workers. With index 12.39, 2
// workers give C, 4 give B and 6 give A; 6 workers with index 3.32 give B.
QString rigaPrimoSoccorso(std::optional<double> indice, std::optional<int> lavoratori) {
    if (!lavoratori)
        return QStringLiteral("Primo soccorso: conto i lavoratori…");
    const int n = *lavoratori;
    // Stays empty in one case only, more than five workers without an index; the test further down
    // relies on that.
    QString gruppo;
    // The order of the tests matters, as each branch assumes the ones before it failed. The limit
    // on the index is strict: exactly 4 gives B, 4.11 gives A.
    if (n < 3)
        gruppo = QStringLiteral("C");
    else if (n <= 5)
        gruppo = QStringLiteral("B");
    else if (indice)
        gruppo = *indice > 4 ? QStringLiteral("A") : QStringLiteral("B");
    const QString persone = QString::number(n) + (n == 1 ? QStringLiteral(" lavoratore")
                                                         : QStringLiteral(" lavoratori"));
    // Must return before the requirement is chosen, because the last branch there takes whatever
    // is neither A nor B as C.
    if (gruppo.isEmpty())
        return QStringLiteral("Primo soccorso: ") + persone +
               QStringLiteral(", gruppo da decidere — serve il gruppo di tariffa INAIL (gruppo A "
                              "oltre i cinque lavoratori se l'indice supera 4)");
    // Up to five workers the group is known even without an index, so the line is still complete
    // and just says that the index is not given.
    const QString testoIndice = indice ? QStringLiteral("indice ") + indiceIt(*indice)
                                       : QStringLiteral("indice non indicato");
    // B and C ask for the same course hours and differ only in the kit.
    QString requisito;
    if (gruppo == QLatin1String("A"))
        requisito = QStringLiteral(
            "corso addetti 16 h, aggiornamento triennale 6 h, cassetta di pronto soccorso");
    else if (gruppo == QLatin1String("B"))
        requisito = QStringLiteral(
            "corso addetti 12 h, aggiornamento triennale 4 h, cassetta di pronto soccorso");
    else
        requisito = QStringLiteral(
            "corso addetti 12 h, aggiornamento triennale 4 h, pacchetto di medicazione");
    return QStringLiteral("Primo soccorso: gruppo ") + gruppo + QStringLiteral(" · ") + persone +
           QStringLiteral(" · ") + testoIndice + QStringLiteral(" — ") + requisito;
}

} // namespace orv
