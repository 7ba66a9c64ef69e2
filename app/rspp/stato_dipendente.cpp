/*
 * Turns one employee's record and stored documents into a state and the row that shows it.
 * statoDipendente drives the rest: it converts the documents, picks the requirements that hold for
 * the person, looks for the missing ones, chooses the documents that colour the row and finally
 * fills the row. Documents are referred to by their index in the given list, so the order must be
 * kept along the way. Nothing is remembered between calls.
 */
#include "rspp/stato_dipendente.h"

#include "rspp/documenti_archivio.h"

namespace orv {

DocPersona docPersonaDi(const DocumentiRecord &documento) {
    return {documento.categoria(), documento.sottocategoria(),
            dataSe(documento.hasDataScadenza(), documento.dataScadenza()),
            etichettaTipo(documento.sottocategoria(), documento.categoria())};
}

// Gives one entry per record in the same order, so an index into the result is also an index into
// the records; documentiColore relies on it.
QList<DocPersona> docPersonaDi(const QList<DocumentiRecord> &documenti) {
    QList<DocPersona> out;
    out.reserve(documenti.size());
    for (const DocumentiRecord &d : documenti)
        out << docPersonaDi(d);
    return out;
}

QList<RequisitoDoc> requisitiDellaPersona(const ContestoRequisiti &contesto,
                                          const UsersRecord &utente) {
    const auto profilo = contesto.profili.constFind(utente.azienda());
    if (profilo == contesto.profili.cend())
        return contesto.obbligatori;
    const QStringList mansioni = profilo->mansioniConSorveglianza;
    return requisitiPerPersona(contesto.obbligatori, utente.mansioneOperativa(),
                               QSet<QString>(mansioni.begin(), mansioni.end()),
                               profilo->sorveglianzaSanitariaPerTutti);
}

namespace {

// Ranks critical above expiring above ok, and puts other strings, the empty one included, at 0. On
// a tie the first argument stays, so folding from an empty state ends on the worst one met.
QString peggiore(const QString &a, const QString &b) {
    auto peso = [](const QString &s) {
        if (s == kStatoCritico)
            return 3;
        if (s == kStatoInScadenza)
            return 2;
        return s == kStatoOk ? 1 : 0;
    };
    return peso(b) > peso(a) ? b : a;
}

} // namespace

StatoDipendente statoDipendente(const UsersRecord &utente, const QList<DocumentiRecord> &documenti,
                                const ContestoRequisiti &contesto, const TitolariValidi &titolari,
                                const QDate &oggi) {
    StatoDipendente s;
    const QList<DocPersona> docs = docPersonaDi(documenti);
    const PartizioneFascicolo fascicolo = partizioneFascicolo(contesto.fascicolo);
    const QList<RequisitoDoc> fondamentali =
        requisitiDellaPersona(contesto, utente) + fascicolo.contratto;
    QList<RequisitoDoc> applicabili;
    // Stays empty when the archive sets no requirements at all. Further down that means every
    // candidate document colours the row and the accessories are not evaluated.
    if (!contesto.obbligatori.isEmpty() || !contesto.fascicolo.isEmpty())
        applicabili = fondamentali + fascicolo.altri;

    s.mancantiFondamentali = requisitiMancanti(fondamentali, docs, oggi);
    // A person without documents is critical even when nothing is required of him.
    s.criticoPerRequisiti = docs.isEmpty() || !s.mancantiFondamentali.isEmpty();
    s.mancantiFascicolo = requisitiMancanti(fascicolo.altri, docs, oggi);
    s.fascicoloIncompleto = !s.mancantiFascicolo.isEmpty();

    QList<int> indici;
    for (int i = 0; i < docs.size(); ++i)
        indici << i;
    const QList<int> candidati =
        documentiPerColore<int>(indici, [&docs](const int &i) { return docs[i].categoria; });
    QList<DocPersona> docsCandidati;
    for (int i : candidati) {
        if (applicabili.isEmpty() ||
            docFondamentale(docs[i].categoria, docs[i].sottocategoria, applicabili))
            s.documentiColore << i;
        docsCandidati << docs[i];
    }
    if (!applicabili.isEmpty()) {
        s.accessori = accessoriValutati(utente.azienda(), docsCandidati, contesto.minimiAzienda,
                                        oggi, applicabili, titolari);
    }

    QString stato;
    // Missing requirements or uncovered accessories settle the state at once; expiry dates are
    // weighed only otherwise. With no colouring document the state remains an empty string.
    if (s.criticoPerRequisiti || !s.accessori.scoperti.isEmpty()) {
        stato = kStatoCritico;
    } else {
        for (int i : s.documentiColore)
            stato = peggiore(stato, statoDaScadenza(docs[i].dataScadenza, oggi));
    }

    QList<DocEtichettato> colore;
    for (int i : s.documentiColore)
        colore.append({etichettaTipo(QString(), docs[i].categoria), docs[i].dataScadenza});
    // The next expiry is sought among all the documents, not just those that colour the row.
    QList<DataFacoltativa> scadenze;
    for (const DocPersona &d : docs)
        scadenze << d.dataScadenza;

    RigaDip &r = s.riga;
    r.azienda = utente.azienda();
    r.numeroID = utente.numeroID();
    // Kept apart from the state: a row can be ok and still ask for attention.
    r.attenzione = s.fascicoloIncompleto || !s.accessori.coperti.isEmpty();
    r.chiaveCognome = NomeDipendenteRspp(utente).chiaveCognomeRspp();
    r.numeroDocumenti = int(docs.size());
    r.prossimaScadenza = prossimaScadenza(scadenze, oggi);
    r.stato = stato;
    // Filled last because it reads prossimaScadenza, set just above.
    r.pill = pillRigaDip(s.accessori.coperti, s.accessori.scoperti, colore,
                         s.mancantiFondamentali + s.mancantiFascicolo, oggi, r.prossimaScadenza,
                         s.criticoPerRequisiti, stato);
    return s;
}

} // namespace orv
