/*
 * Holds the Italian help texts of the company's time parameters as one list of key and text pairs,
 * and looks a text up by its key. The list is built on the first call of testiParametri and shared
 * by reference from then on. testoParametro walks it from the front and returns the text of the
 * first equal key. A list keeps the written order, which a QMap would replace with the order of
 * the keys; the price is a linear search, small at this size. A key without an entry is not
 * reported as an error, so a misspelt one shows up simply as missing help.
 */
#include "amministrazione/time_h_rsetting_v2/testi_parametri.h"

namespace orv {

// The static local is initialised once, and C++ guarantees this even when two threads make the
// first call together. The reference stays valid until the program's statics are destroyed at
// exit, so a caller may keep it without copying the list.
const QList<QPair<QString, QString>> &testiParametri() {
    // The first member of a pair must match, letter for letter, the key that the settings form
    // passes for its row; a key renamed here alone leaves that row without its text. Several texts
    // restate rules that are computed elsewhere, such as the end of the day being start plus
    // standard hours plus the maximum break, so a change to such a rule needs its sentence changed
    // too. The list accepts a repeated key, but testoParametro would return the earlier text and
    // the later one would stay unreachable.
    static const QList<QPair<QString, QString>> testi = {
        {QStringLiteral("emailHR"),
         QStringLiteral("L'indirizzo a cui arrivano gli avvisi dell'ufficio del personale per "
                        "questa azienda: riepiloghi, alert e segnalazioni.")},
        {QStringLiteral("clusterM"),
         QStringLiteral(
             "Tutti i conteggi si arrotondano a blocchi di questi minuti: ore lavorate, permessi, "
             "ferie e straordinario. Con 30, chi lavora 7 ore e 40 si vede contare 7 ore e 30.")},
        {QStringLiteral("snapM"),
         QStringLiteral("Quanto si può sbagliare l'orario prima che l'arrotondamento tagli. Con 5, "
                        "chi timbra alle 07:57 per un turno che inizia alle 08:00 risulta in "
                        "orario; chi timbra alle 07:50 no.")},
        {QStringLiteral("permStraord"),
         QStringLiteral("Le ore di permesso concorrono al totale della giornata, quindi possono "
                        "far scattare lo straordinario. Da spento, il permesso copre la giornata "
                        "ma non genera ore in più.")},
        {QStringLiteral("tagliaPerm"),
         QStringLiteral(
             "Se una persona timbra dentro un permesso già approvato, il permesso viene ridotto "
             "delle ore che ha davvero lavorato. Se è spento, permesso e lavoro si sommano.")},
        {QStringLiteral("cWorked"),
         QStringLiteral("Impedisce agli arrotondamenti di creare ore che non ci sono state: il "
                        "totale del giorno non può superare quello che la presenza reale sostiene. "
                        "Da tenere acceso dove i minuti contano davvero.")},
        {QStringLiteral("clusterFerie"),
         QStringLiteral("«Giornata intera» conta una ferie come un giorno pieno; «A ore» le conta "
                        "a ore, per chi prende mezze giornate.")},
        {QStringLiteral("ferieStraord"),
         QStringLiteral("Come per i permessi: le ore di ferie entrano nel totale della giornata e "
                        "possono far scattare lo straordinario. Da spento coprono la giornata "
                        "senza generare ore in più.")},
        {QStringLiteral("tagliaFerie"),
         QStringLiteral("Come il taglio dei permessi, ma per le ferie: chi timbra in un giorno di "
                        "ferie se le vede ridotte delle ore lavorate.")},
        {QStringLiteral("orarioInizio"),
         QStringLiteral("L'ora in cui apre l'azienda. Il lavoro fatto prima conta come fuori "
                        "orario, ed è il primo a diventare straordinario.")},
        {QStringLiteral("orarioFine"),
         QStringLiteral("L'ora in cui chiude l'azienda: si calcola da sola, inizio + ore standard "
                        "+ pausa massima (se attiva). Quello che viene dopo è fuori orario.")},
        {QStringLiteral("giornoStandardOre"),
         QStringLiteral("Le ore di una giornata piena. È la soglia: quello che supera questo "
                        "totale — lavoro, permessi e ferie sommati — diventa straordinario.")},
        {QStringLiteral("pausaMax"),
         QStringLiteral("Mette un tetto alla pausa. Oltre il tetto i minuti in più non si contano "
                        "come lavoro, e con il permesso automatico acceso diventano un permesso.")},
        {QStringLiteral("pausaMaxM"),
         QStringLiteral(
             "Il tetto della pausa, in minuti. Vale solo con l'opzione qui sopra accesa.")},
        {QStringLiteral("permAuto"),
         QStringLiteral("Quando la giornata resta sotto le ore previste, la parte mancante diventa "
                        "un permesso automatico invece di restare un ammanco. Serve alle aziende "
                        "che preferiscono vedere il giorno chiuso a saldo.")},
        {QStringLiteral("sabatoStraordinario"),
         QStringLiteral(
             "Il sabato l'azienda non aspetta nessuno: la giornata prevista vale zero ore, quindi "
             "chi timbra fa tutto straordinario e chi non timbra non risulta assente.")},
        {QStringLiteral("domenicaStraordinario"),
         QStringLiteral("Come il sabato, ma vale per le domeniche E per le festività nazionali.")},
        {QStringLiteral("approvatore"),
         QStringLiteral("Chi riceve e approva le richieste di trasferta.")},
        {QStringLiteral("trasfForfaFest"),
         QStringLiteral(
             "Se una trasferta cade in un giorno di riposo o in un festivo, quel giorno viene "
             "azzerato nei conteggi: è coperto dal forfait della trasferta, non pagato a ore.")},
        {QStringLiteral("pausaPranzo"),
         QStringLiteral("L'azienda ha una pausa pranzo a orario fisso. Acceso: l'inizio e la fine "
                        "qui sotto definiscono la pausa, e chi timbra intorno a quegli orari ha la "
                        "tolleranza della pausa. Spento: non c'è pausa pranzo, la giornata è un "
                        "blocco unico e vale solo la tolleranza della giornata.")},
        {QStringLiteral("snapPausaP"),
         QStringLiteral("La tolleranza sugli orari della pausa, come il comporto della giornata: "
                        "chi rientra con qualche minuto di ritardo risulta puntuale.")},
        {QStringLiteral("inizioPausaP"),
         QStringLiteral("L'inizio della pausa pranzo dell'azienda.")},
        {QStringLiteral("finePausaP"), QStringLiteral("La fine della pausa pranzo dell'azienda.")},
        {QStringLiteral("chiusureAziendali"),
         QStringLiteral("I giorni in cui l'azienda è chiusa si comportano come un festivo: nessuno "
                        "è atteso, non risultano assenze e chi timbra fa straordinario. Valgono "
                        "sui giorni già calcolati solo dopo un ricalcolo del periodo.")},
    };
    return testi;
}

// The comparison is case-sensitive: "snapM" finds its text, "snapm" finds none. The result is
// returned by value, which stays cheap because QString shares its character data until one of the
// copies is changed.
QString testoParametro(const QString &chiave) {
    // The pairs are bound by reference, so the walk copies none of them. For "clusterM", the
    // second entry, it compares twice and stops.
    for (const auto &[chiaveTesto, testo] : testiParametri()) {
        if (chiaveTesto == chiave)
            return testo;
    }
    // The default QString is null and therefore also empty, so a caller can test the result with
    // isEmpty().
    return QString();
}

} // namespace orv
