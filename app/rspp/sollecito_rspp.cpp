/*
 * Prepares and sends a written reminder about missing, expired and expiring documents.
 * dipendentiPerSollecito reduces each person to labels and expiry dates, and bozzaSollecito merges
 * those with company documents and roles into the message text. Sending is a separate step:
 * inviaSollecitoRspp takes the subject and text it is given, packs them with argomentiSollecito
 * and calls a cloud function. No state is kept between calls, and the current day is passed in by
 * the caller.
 */
#include "rspp/sollecito_rspp.h"

#include "custom_code/actions/call_cloud_function.h"

namespace orv {

// Returns one entry per person in the input order. That order matters, because perDipendente is
// matched to dipendenti by position.
QList<DipSollecito> dipendentiPerSollecito(const QList<DipendenteSollecito> &dipendenti,
                                           const QDate &oggi,
                                           const QList<RequisitoDoc> &obbligatori,
                                           const QList<RequisitoDoc> &fascicolo,
                                           const QList<QList<RequisitoDoc>> &perDipendente) {
    const PartizioneFascicolo parti = partizioneFascicolo(fascicolo);
    auto etichette = [](const QList<RequisitoDoc> &requisiti) {
        QStringList out;
        for (const RequisitoDoc &r : requisiti)
            out << r.label;
        return out;
    };
    QList<DipSollecito> out;
    for (int i = 0; i < dipendenti.size(); ++i) {
        const DipendenteSollecito &d = dipendenti[i];
        // A person's own list replaces the general one, and the contract requirements are added in
        // both cases. With three people and two lists, the third falls back to obbligatori; an
        // empty list in position counts as that person's own and leaves just the contract part.
        const QList<RequisitoDoc> requisiti =
            (i < perDipendente.size() ? perDipendente[i] : obbligatori) + parti.contratto;
        DipSollecito s;
        s.nome = d.nome;
        s.azienda = d.azienda;
        s.mancanti = etichette(requisitiMancanti(requisiti, d.documenti, oggi));
        s.fascicolo = etichette(requisitiMancanti(parti.altri, d.documenti, oggi));
        // All documents are carried over, even those without an expiry date, because
        // bozzaSollecito treats an empty list as a person with nothing in the archive.
        for (const DocPersona &doc : d.documenti)
            s.documenti.append({doc.etichetta, doc.dataScadenza});
        out << s;
    }
    return out;
}

// Words an expiry relative to oggi. A difference of -5 gives “scaduto il … (da 5 giorni)” with the
// sign turned, 0 gives “scade oggi” and 12 gives “scade il … (tra 12 giorni)”.
QString _quando(const QDateTime &scadenza, const QDate &oggi) {
    const int giorni = giorniAllaScadenza(scadenza, oggi);
    const QString data = testoGiorno(giornoArchivio(scadenza));
    if (giorni == 0)
        return QStringLiteral("scade oggi");
    if (giorni < 0)
        return QStringLiteral("scaduto il ") + data + QStringLiteral(" (da ") +
               QString::number(-giorni) + QStringLiteral(" giorni)");
    return QStringLiteral("scade il ") + data + QStringLiteral(" (tra ") + QString::number(giorni) +
           QStringLiteral(" giorni)");
}

QString oggettoSollecito(const QString &etichettaAmbito, const QDate &oggi) {
    return QStringLiteral("Sollecito documenti — ") + etichettaAmbito + QStringLiteral(" — ") +
           testoGiorno(oggi);
}

// Sorts every finding into one of eight lists of lines, then joins the lists that are not empty
// under their titles. One person can appear in several sections.
QString bozzaSollecito(const QString &etichettaAmbito, const QList<AttesoSollecito> &attesiAssenti,
                       const QList<DocAziendaleSollecito> &documentiAziendali,
                       const QList<DipSollecito> &dipendenti, const QString &mittente,
                       const QList<IncaricoScoperto> &incarichiInScadenza,
                       const QList<IncaricoScoperto> &incarichiScoperti, const QDate &oggi) {
    QStringList a, b, c, d, e, f, g, h;
    QStringList aziendeSenzaDoc;
    QHash<QString, int> senzaDoc;
    const QString trattino = QStringLiteral("- ");
    for (const DipSollecito &dip : dipendenti) {
        // People without documents are counted by company instead of being named, and the continue
        // keeps them out of the other sections. The separate list of companies preserves the order
        // of first appearance, which the hash does not.
        if (dip.documenti.isEmpty()) {
            if (!senzaDoc.contains(dip.azienda))
                aziendeSenzaDoc << dip.azienda;
            ++senzaDoc[dip.azienda];
            continue;
        }
        const QString chi = dip.nome + QStringLiteral(" (") + dip.azienda + QLatin1Char(')');
        if (!dip.mancanti.isEmpty())
            a << trattino + chi + QStringLiteral(": manca ") +
                     dip.mancanti.join(QStringLiteral(", "));
        for (const DocEtichettato &doc : dip.documenti) {
            if (!doc.dataScadenza)
                continue;
            const int giorni = giorniAllaScadenza(*doc.dataScadenza, oggi);
            // Day 30 is still reported and day 31 is not. Below that limit, -1 goes to the expired
            // lines, while 0 and 30 go to the expiring ones.
            if (giorni > 30)
                continue;
            (giorni < 0 ? b : c) << trattino + chi + QStringLiteral(": ") + doc.etichetta +
                                        QStringLiteral(", ") + _quando(*doc.dataScadenza, oggi);
        }
        if (!dip.fascicolo.isEmpty())
            d << trattino + chi + QStringLiteral(": ") + dip.fascicolo.join(QStringLiteral(", "));
    }
    for (const DocAziendaleSollecito &doc : documentiAziendali) {
        // Company documents use the same 30-day limit, but expired and expiring ones share a
        // section, so the wording from _quando tells them apart.
        if (doc.dataScadenza && giorniAllaScadenza(*doc.dataScadenza, oggi) <= 30)
            e << trattino + doc.azienda + QStringLiteral(": ") + doc.etichetta +
                     QStringLiteral(", ") + _quando(*doc.dataScadenza, oggi);
    }
    // These lines follow the named people in the first section: four people without documents in
    // one company give a single line ending in “4 dipendenti senza alcun documento in archivio”.
    for (const QString &azienda : aziendeSenzaDoc) {
        const int n = senzaDoc.value(azienda);
        a << trattino + azienda + QStringLiteral(": ") + QString::number(n) + QLatin1Char(' ') +
                 (n == 1 ? QStringLiteral("dipendente") : QStringLiteral("dipendenti")) +
                 QStringLiteral(" senza alcun documento in archivio");
    }
    if (!aziendeSenzaDoc.isEmpty())
        a << QStringLiteral("(i nomi sono nell'Archivio documenti, filtro «Critici»)");
    for (const IncaricoScoperto &i : incarichiScoperti) {
        QString riga = trattino + i.azienda + QStringLiteral(": ") + i.etichetta;
        // A partly covered role shows its numbers, such as “(1 su 2 richiesti)”; with no holder at
        // all the line stops at the role's label.
        if (i.titolari >= 1)
            riga += QStringLiteral(" (") + QString::number(i.titolari) + QStringLiteral(" su ") +
                    QString::number(i.minimo) + QStringLiteral(" richiesti)");
        f << riga;
    }
    for (const IncaricoScoperto &i : incarichiInScadenza)
        g << trattino + i.azienda + QStringLiteral(": ") + i.etichetta;
    for (const AttesoSollecito &atteso : attesiAssenti)
        h << trattino + atteso.first + QStringLiteral(": ") + atteso.second;

    // The order here is the order in the message. The entries point to the local lists instead of
    // copying them, so those lists must outlive the loop below.
    const QList<QPair<QString, const QStringList *>> sezioni = {
        {QStringLiteral("DIPENDENTI SCOPERTI (manca un documento obbligatorio: sicurezza, "
                        "contratto o UniLav)"),
         &a},
        {QStringLiteral("DOCUMENTI SCADUTI"), &b},
        {QStringLiteral("IN SCADENZA ENTRO 30 GIORNI"), &c},
        {QStringLiteral("FASCICOLO DA COMPLETARE"), &d},
        {QStringLiteral("DOCUMENTI AZIENDALI SCADUTI O IN SCADENZA"), &e},
        {QStringLiteral("INCARICHI SENZA TITOLARE (nessuno in azienda ha un attestato valido)"),
         &f},
        {QStringLiteral("INCARICHI CHE STANNO PER RESTARE SENZA TITOLARE (entro 30 giorni)"), &g},
        {QStringLiteral("DOCUMENTI AZIENDALI ATTESI E ASSENTI (dal profilo dell'azienda)"), &h},
    };
    QStringList parti;
    for (const auto &[titolo, righe] : sezioni) {
        if (!righe->isEmpty())
            parti << titolo + QLatin1Char('\n') + righe->join(QLatin1Char('\n'));
    }
    // With nothing to report the message still goes out complete, with one sentence in place of
    // the sections.
    const QString centro =
        parti.isEmpty() ? QStringLiteral("Non risultano documenti scaduti, in scadenza o mancanti.")
                        : parti.join(QStringLiteral("\n\n"));
    return QStringLiteral("Buongiorno,\ndi seguito la situazione dei documenti dell'ambito «") +
           etichettaAmbito + QStringLiteral("» al ") + testoGiorno(oggi) +
           QStringLiteral(", con le cose da sistemare.\n\n") + centro +
           QStringLiteral("\n\nVi chiedo di provvedere e di caricare i documenti mancanti "
                          "nell'Archivio documenti di Orvanto.\n\nGrazie,\n") +
           mittente;
}

// The key names form the contract with the cloud function, so renaming one here requires the same
// change on the receiving side.
ResultMap argomentiSollecito(const QStringList &aziende, const QStringList &destinatariUid,
                             bool includiCasellaHr, bool copiaAlMittente, const QString &oggetto,
                             const QString &testo) {
    return ResultMap{{QStringLiteral("aziende"), aziende},
                     {QStringLiteral("destinatariUid"), destinatariUid},
                     {QStringLiteral("includiCasellaHr"), includiCasellaHr},
                     {QStringLiteral("copiaAlMittente"), copiaAlMittente},
                     {QStringLiteral("oggetto"), oggetto},
                     {QStringLiteral("testo"), testo}};
}

// The parameters are taken by value because a coroutine can outlast the caller's variables while
// it waits for the reply.
QCoro::Task<core::Result<EsitoSollecito>>
inviaSollecitoRspp(QStringList aziende, QStringList destinatariUid, bool includiCasellaHr,
                   bool copiaAlMittente, QString oggetto, QString testo) {
    const ResultMap argomenti = argomentiSollecito(aziende, destinatariUid, includiCasellaHr,
                                                   copiaAlMittente, oggetto, testo);
    const ResultMap risposta =
        co_await callCloudFunction(QStringLiteral("inviaSollecitoRspp"), argomenti, 120, 0);
    if (risposta.isSuccess()) {
        // A reply whose data is absent or not a map becomes an empty map, and a missing inviate
        // then counts as 0 sent instead of turning a success into an error.
        const ResultMap dati =
            asResultMap(risposta.value(QStringLiteral("data"))).value_or(ResultMap());
        const QVariant inviate = dati.value(QStringLiteral("inviate"));
        co_return EsitoSollecito{isNullValue(inviate) ? 0 : inviate.toInt()};
    }
    const QVariant errore = risposta.value(QStringLiteral("error"));
    const QVariant codice = risposta.value(QStringLiteral("errorCode"));
    // A failure always carries a code and a readable message: “unknown” replaces a null code, and
    // “Invio fallito” replaces a null or empty error text.
    co_return core::Error{isNullValue(codice) ? QStringLiteral("unknown") : codice.toString(),
                          isNullValue(errore) || errore.toString().isEmpty()
                              ? QStringLiteral("Invio fallito")
                              : errore.toString()};
}

} // namespace orv
