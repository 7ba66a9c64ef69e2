/*
 * Builds what the archive page draws: the employees list, the company documents list and one
 * person's documents. listaDipendenti searches and filters people, takes their states from
 * MemoriaDipendenti or computes them, sorts, and may leave some rows provisional, which completa
 * can prepare for in batches. Company documents pass first through documentiAziendaliFiltrati and
 * then through listaDocumentiAziendali, which splits current from archived rows. Sorting and
 * partitioning work on light parallel lists and return indexes, so those lists must stay aligned
 * with the full records.
 */
#include "rspp/vista_archivio.h"

#include "rspp/visibilita_documenti.h"

#include <algorithm>
#include <utility>

namespace orv {

QString etichettaFiltroStato(const std::optional<FiltroStato> &stato) {
    if (!stato)
        return QStringLiteral("Tutti");
    switch (*stato) {
    case FiltroStato::critico:
        return QStringLiteral("Critici");
    case FiltroStato::inScadenza:
        return QStringLiteral("In scadenza");
    case FiltroStato::inRegola:
        return QStringLiteral("In regola");
    case FiltroStato::daCompletare:
        return QStringLiteral("Da completare");
    case FiltroStato::senzaDocumenti:
        return QStringLiteral("Senza documenti");
    }
    // Reached only by a value that is none of the enumerators; each of them returns inside the
    // switch.
    return {};
}

QString etichettaOrdinamentoDip(OrdinamentoDip ordinamento) {
    switch (ordinamento) {
    case OrdinamentoDip::cognomeAZ:
        return QStringLiteral("Cognome A→Z");
    case OrdinamentoDip::cognomeZA:
        return QStringLiteral("Cognome Z→A");
    case OrdinamentoDip::scadenza:
        return QStringLiteral("Prossima scadenza");
    case OrdinamentoDip::stato:
        return QStringLiteral("Stato");
    case OrdinamentoDip::numeroDoc:
        return QStringLiteral("N° documenti");
    case OrdinamentoDip::numeroId:
        return QStringLiteral("Numero ID");
    }
    return {};
}

QString etichettaOrdinamentoDoc(OrdinamentoDoc ordinamento) {
    switch (ordinamento) {
    case OrdinamentoDoc::dataRecente:
        return QStringLiteral("Più recenti");
    case OrdinamentoDoc::scadenza:
        return QStringLiteral("Scadenza più vicina");
    case OrdinamentoDoc::titolo:
        return QStringLiteral("Titolo A→Z");
    case OrdinamentoDoc::dipendente:
        return QStringLiteral("Dipendente A→Z");
    }
    return {};
}

// A record that does not carry the flag counts as operating; the flag must be present and false.
bool nonOperativo(const UsersRecord &utente) {
    return utente.hasOnOff() && !utente.onOff();
}

QString etichettaCartellaArchivio(int numero) {
    return QStringLiteral("Scaduti e superati (") + QString::number(numero) + QLatin1Char(')');
}

namespace {

DataFacoltativa scadenzaDi(const DocumentiRecord &d) {
    return dataSe(d.hasDataScadenza(), d.dataScadenza());
}
DataFacoltativa emissioneDi(const DocumentiRecord &d) {
    return dataSe(d.hasDataEmissione(), d.dataEmissione());
}
DataFacoltativa caricamentoDi(const DocumentiRecord &d) {
    return dataSe(d.hasDataCaricamento(), d.dataCaricamento());
}
// The issue date, else the upload date.
DataFacoltativa dataRiferimento(const DocumentiRecord &d) {
    const DataFacoltativa emissione = emissioneDi(d);
    return emissione ? emissione : caricamentoDi(d);
}

QString pillDataDi(const DocumentiRecord &d) {
    return pillData(scadenzaDi(d), emissioneDi(d), caricamentoDi(d));
}

// Searches people as the list does: shown name, surname key and number.
QList<int> cerca(const QList<UsersRecord> &utenti, const QString &ricerca) {
    QStringList nomi;
    QStringList chiavi;
    QList<qint64> numeri;
    // The three lists grow together, one entry per person, so the indexes that come back are
    // positions in utenti.
    for (const UsersRecord &u : utenti) {
        const NomeDipendenteRspp nome(u);
        nomi << nome.nomeRspp();
        chiavi << nome.chiaveCognomeRspp();
        numeri << u.numeroID();
    }
    return indiciDipendenti(nomi, ricerca, chiavi, numeri);
}

// The active people's search: their names as the build made them.
QList<int> cercaAttivi(const DatiPaginaArchivio &dati, const QString &ricerca) {
    // The prepared names are trusted only if there is one for each active person. On a different
    // count they are worked out again from the records, since a missing uid would yield an empty
    // name and could not be found by the search.
    if (dati.nomiDipendenti.size() != dati.dipendentiAttivi.size())
        return cerca(dati.dipendentiAttivi, ricerca);
    QStringList nomi;
    QStringList chiavi;
    QList<qint64> numeri;
    nomi.reserve(dati.dipendentiAttivi.size());
    chiavi.reserve(dati.dipendentiAttivi.size());
    numeri.reserve(dati.dipendentiAttivi.size());
    for (const UsersRecord &u : dati.dipendentiAttivi) {
        const QString uid = u.reference().id();
        nomi << dati.nomiDipendenti.value(uid);
        chiavi << dati.chiaviCognome.value(uid);
        numeri << u.numeroID();
    }
    return indiciDipendenti(nomi, ricerca, chiavi, numeri);
}

// For each document, in order, the number of valid holders of its sub-category in the company, 0
// where nobody is counted. MemoriaDipendenti stores this list as the part of the holders' counts
// that concerns the person, so a change in other roles does not discard his state.
QList<int> titolariLetti(const QString &azienda, const QList<DocumentiRecord> &documenti,
                         const TitolariValidi &titolari) {
    QList<int> out;
    out.reserve(documenti.size());
    for (const DocumentiRecord &d : documenti)
        out << titolari.value(azienda + QLatin1Char('|') + d.sottocategoria(), 0);
    return out;
}

QString docCount(qsizetype n) {
    return QString::number(n) + QStringLiteral(" doc");
}

// The prefix becomes part of the row's key, so the same document can appear in different lists
// under different keys. Being superseded overrides the expiry: the label and the background then
// no longer depend on the date.
RigaDocVista rigaDocumento(const QString &prefisso, const DocumentiRecord &d, bool superato,
                           const QDate &oggi) {
    RigaDocVista r;
    r.chiave = prefisso + d.reference().id();
    r.titolo = d.titolo();
    const QString tipo = etichettaTipo(d.sottocategoria(), d.categoria());
    r.pill1 = superato ? etichettaTipoSuperato(tipo) : tipo;
    r.pill2 = pillDataDi(d);
    r.sfondo = superato ? coloreSuperato() : coloreStato(statoDaScadenza(scadenzaDi(d), oggi));
    r.documento = d;
    return r;
}

} // namespace

// Returns the stored state if nothing it was computed from has changed, otherwise computes and
// stores it. The context itself is not compared: versioneConfig stands for it, so a changed
// context must come with a new version or the old state is returned. The reference points into
// m_voci and does not survive the clearing done by inizia.
const StatoDipendente &MemoriaDipendenti::stato(const UsersRecord &utente,
                                                const QList<DocumentiRecord> &documenti,
                                                const ContestoRequisiti &contesto,
                                                const TitolariValidi &titolari, const QDate &oggi,
                                                quint64 versioneConfig) {
    QList<int> letti = titolariLetti(utente.azienda(), documenti, titolari);
    Voce &v = m_voci[utente.reference().id()];
    // An entry just created by the lookup above has no valid date, which keeps its blank state
    // from passing as a stored one. The date and version are compared first and the full document
    // records last.
    if (v.oggi.isValid() && v.oggi == oggi && v.versioneConfig == versioneConfig &&
        v.utente == utente.snapshotData() && v.titolari == letti &&
        stessiRecord(v.documenti, documenti))
        return v.stato;
    // The values follow the order of the fields of Voce. The holders' counts can be moved because
    // the comparison above is done with them.
    v = {utente.snapshotData(), documenti,
         std::move(letti),      oggi,
         versioneConfig,        statoDipendente(utente, documenti, contesto, titolari, oggi)};
    return v.stato;
}

// Keeps the two stores from growing without end as people leave the archive. With 100 people each
// is emptied once it holds more than 264 entries. Everything goes at once, so call this before
// taking any reference or pointer to a stored state.
void MemoriaDipendenti::inizia(qsizetype persone) {
    if (m_voci.size() > 2 * persone + 64)
        m_voci.clear();
    if (m_record.size() > 2 * persone + 64)
        m_record.clear();
}

// Hands out the same shared copy as long as the record is unchanged, so successive lists do not
// copy it again. When it changes a new copy takes its place, and rows already holding the old one
// keep it alive.
std::shared_ptr<const UsersRecord> MemoriaDipendenti::record(const UsersRecord &utente) {
    std::shared_ptr<const UsersRecord> &r = m_record[utente.reference().id()];
    if (!r || !stessoRecord(*r, utente))
        r = std::make_shared<const UsersRecord>(utente);
    return r;
}

// Looks without computing or inserting, and returns null when the stored state is absent or stale.
// Its conditions mirror those in stato and must change together with them: if they differed,
// completa could go on counting as missing a state that stato considers current.
const StatoDipendente *MemoriaDipendenti::trova(const UsersRecord &utente,
                                                const QList<DocumentiRecord> &documenti,
                                                const TitolariValidi &titolari, const QDate &oggi,
                                                quint64 versioneConfig) const {
    const auto v = m_voci.constFind(utente.reference().id());
    if (v == m_voci.cend() || !v->oggi.isValid() || v->oggi != oggi ||
        v->versioneConfig != versioneConfig || v->utente != utente.snapshotData() ||
        !stessiRecord(v->documenti, documenti) ||
        v->titolari != titolariLetti(utente.azienda(), documenti, titolari))
        return nullptr;
    return &v->stato;
}

const StatoDipendente &MemoriaDipendenti::statoIn(const UsersRecord &utente,
                                                  const DatiPaginaArchivio &dati,
                                                  const ContestoRequisiti &contesto) {
    return stato(utente, dati.documentiPerDipendente.value(utente.reference().id()), contesto,
                 titolariDi(dati), dati.oggi, dati.versioneConfig);
}

// Computes at most quanti of the missing states and returns how many are still missing. With 10
// missing and quanti at 4 it stores 4 and returns 6; with 0 it only counts. Repeated calls
// therefore work through the archive in small steps.
int MemoriaDipendenti::completa(const DatiPaginaArchivio &dati, const ContestoRequisiti &contesto,
                                int quanti) {
    // Taken once outside the loop, since without prepared counts titolariDi goes through
    // everyone's documents.
    const TitolariValidi titolari = titolariDi(dati);
    int mancanti = 0;
    for (const UsersRecord &u : dati.dipendentiAttivi) {
        const QList<DocumentiRecord> docs = dati.documentiPerDipendente.value(u.reference().id());
        if (trova(u, docs, titolari, dati.oggi, dati.versioneConfig))
            continue;
        if (quanti > 0) {
            --quanti;
            stato(u, docs, contesto, titolari, dati.oggi, dati.versioneConfig);
        } else {
            ++mancanti;
        }
    }
    return mancanti;
}

// Uses the counts prepared with the data if there are any, otherwise counts the holders for the
// data's own day.
TitolariValidi titolariDi(const DatiPaginaArchivio &dati) {
    return dati.titolariOggi ? *dati.titolariOggi
                             : titolariValidi(personeArchivio(dati), dati.oggi);
}

void completaRigaDipendente(RigaDipendenteVista &riga, const StatoDipendente &stato) {
    riga.pill1 = docCount(stato.riga.numeroDocumenti);
    riga.pill2 = stato.riga.pill;
    riga.sfondo = coloreStato(stato.riga.stato);
    // The tint marks a row that is ok but asks for attention; with any other state the background
    // already speaks and the pill stays white.
    riga.colorePill2 =
        stato.riga.stato == kStatoOk && stato.riga.attenzione ? kColoreAtteso : QColor(Qt::white);
    riga.provvisoria = false;
}

namespace {

// The order or a filter reads the people's states.
bool ordineDaiStati(const FiltriDipendenti &f) {
    // The document count is listed too because it comes from the computed row: a waiting row
    // carries only company, number and surname key, and would be sorted as if it had no documents.
    return f.stato || f.ordinamento == OrdinamentoDip::scadenza ||
           f.ordinamento == OrdinamentoDip::stato || f.ordinamento == OrdinamentoDip::numeroDoc;
}

} // namespace

// Works in two passes. The first filters people and prepares a view and a light sorting row for
// each; the second walks them in the sorted order, computes the states that cannot wait and moves
// the views out. Without memoria each state is computed on the spot and nothing is deferred, even
// if rinvio is given.
ListaDipendentiVista listaDipendenti(const DatiPaginaArchivio &dati,
                                     const ContestoRequisiti &contesto,
                                     const FiltriDipendenti &filtri, MemoriaDipendenti *memoria,
                                     const RinvioStati *rinvio) {
    ListaDipendentiVista out;
    const QDate oggi = dati.oggi;
    const TitolariValidi titolari = titolariDi(dati);
    // Must come before the loops, because it may empty the store that the pointers taken below
    // refer to.
    if (memoria)
        memoria->inizia(dati.dipendentiAttivi.size());
    const bool conNomi = dati.nomiDipendenti.size() == dati.dipendentiAttivi.size();
    // Without a category filter the rows show the states; when neither the
    // order nor a filter reads them, those off screen may wait.
    const bool rinviabile = memoria && rinvio && !filtri.categoria && !ordineDaiStati(filtri);

    // Reserved: a row is large and not relocatable, so each growth would copy
    // thousands of them.
    QList<RigaDip> righe;
    // righe, viste and persone are filled together, one entry per person kept. The second pass
    // uses one index for all three, so a person skipped by a filter must be skipped before any of
    // them grows.
    QList<RigaDipendenteVista> viste;
    QList<int> persone;
    righe.reserve(dati.dipendentiAttivi.size());
    viste.reserve(dati.dipendentiAttivi.size());
    persone.reserve(dati.dipendentiAttivi.size());
    // Holds the state when there is no memoria. It is overwritten on each turn, so what is needed
    // from it is copied into the row within the same turn.
    StatoDipendente calcolato;
    for (int i : cercaAttivi(dati, filtri.ricerca)) {
        const UsersRecord &u = dati.dipendentiAttivi[i];
        const QString uid = u.reference().id();
        const QList<DocumentiRecord> docs = dati.documentiPerDipendente.value(uid);
        // Any document of the role's sub-category is enough, expired or not.
        if (filtri.incarico &&
            std::none_of(docs.cbegin(), docs.cend(), [&](const DocumentiRecord &d) {
                return d.sottocategoria() == *filtri.incarico;
            }))
            continue;
        // Only a category filter reads them.
        QList<DocCategoriaScadenza> perFiltro;
        if (filtri.categoria) {
            perFiltro.reserve(docs.size());
            for (const DocumentiRecord &d : docs)
                perFiltro.append({d.categoria(), scadenzaDi(d)});
        }
        if (filtri.categoria &&
            !passaFiltroTipoDoc(perFiltro, *filtri.categoria, filtri.modalita, oggi))
            continue;
        // Remains null only when the state may wait and is not stored. In that case no state
        // filter is set, so skipping the filter for it loses nothing.
        const StatoDipendente *s = nullptr;
        if (rinviabile) {
            // Only looks: a missing state is not computed here but in the second pass, once the
            // row's place in the order is known.
            s = memoria->trova(u, docs, titolari, oggi, dati.versioneConfig);
        } else if (memoria) {
            s = &memoria->stato(u, docs, contesto, titolari, oggi, dati.versioneConfig);
        } else {
            calcolato = statoDipendente(u, docs, contesto, titolari, oggi);
            s = &calcolato;
        }
        if (s && !passaFiltroStato(s->riga.stato, s->riga.numeroDocumenti, filtri.stato,
                                   s->fascicoloIncompleto))
            continue;

        RigaDipendenteVista v{QStringLiteral("dip_") + uid,
                              memoria ? memoria->record(u)
                                      : std::make_shared<const UsersRecord>(u)};
        const QString nome =
            conNomi ? dati.nomiDipendenti.value(uid) : NomeDipendenteRspp(u).nomeRspp();
        // The number is shown only when it is the sorting key and is positive, as in "ID 12 · "
        // before the name.
        v.nome = filtri.ordinamento == OrdinamentoDip::numeroId && u.numeroID() > 0
                     ? QStringLiteral("ID ") + QString::number(u.numeroID()) +
                           QStringLiteral(" · ") + nome
                     : nome;
        if (!filtri.categoria) {
            if (s)
                completaRigaDipendente(v, *s);
            else
                v.provvisoria = true;
        } else if (filtri.modalita == ModalitaFiltroDoc::detentore) {
            // The index refers to perFiltro, which was filled in the order of docs, so it also
            // selects the full record. If no document is chosen the pills stay empty.
            const std::optional<int> scelto =
                indiceDocPerFiltro(perFiltro, *filtri.categoria, oggi);
            if (scelto && *scelto >= 0 && *scelto < docs.size()) {
                const DocumentiRecord &d = docs[*scelto];
                v.pill1 = etichettaTipo(d.sottocategoria(), d.categoria());
                v.pill2 = pillDataDi(d);
                v.sfondo = coloreStato(statoDaScadenza(scadenzaDi(d), oggi));
                v.documentoScelto = d;
            }
        } else {
            // The other mode lists those who lack the document, so there is none to describe.
            v.pill1 = QStringLiteral("MANCANTE");
            v.pill2 = QStringLiteral("—");
        }
        if (s) {
            righe << s->riga;
        } else {
            // What the order reads of a row that waits for its state.
            RigaDip r;
            r.azienda = u.azienda();
            r.numeroID = u.numeroID();
            r.chiaveCognome =
                conNomi ? dati.chiaviCognome.value(uid) : NomeDipendenteRspp(u).chiaveCognomeRspp();
            righe << r;
        }
        viste << std::move(v);
        // Remembers the position among the active people, since filtering has made it differ from
        // the position in viste.
        persone << i;
    }
    // Moved, not copied: a row carries the person's whole record.
    out.righe.reserve(viste.size());
    // Extra states that may be computed beyond the rows that never wait. It is spent only on
    // provisional rows that fail the other two tests. With primi at 20 and 5 here, provisional
    // rows among the first 20 are completed, then the next 5 off screen, and the rest stay
    // provisional.
    int calcolabili = rinvio ? rinvio->calcolabili : 0;
    for (int i : ordinaDipendenti(righe, filtri.ordinamento)) {
        // A provisional row exists only if both memoria and rinvio were given, which is why they
        // are used below without a null check.
        RigaDipendenteVista &v = viste[i];
        // The first screenful and the rows on screen never wait.
        if (v.provvisoria && (out.righe.size() < rinvio->primi ||
                              rinvio->inVista.contains(v.chiave) || calcolabili-- > 0)) {
            const UsersRecord &u = dati.dipendentiAttivi[persone[i]];
            completaRigaDipendente(
                v, memoria->stato(u, dati.documentiPerDipendente.value(u.reference().id()),
                                  contesto, titolari, oggi, dati.versioneConfig));
        }
        // One waiting row is enough to mark the whole list as incomplete.
        out.incompleta = out.incompleta || v.provvisoria;
        out.righe << std::move(v);
    }

    // These people have no computed state and are not matched against a category, so their folder
    // disappears under either filter. The search still applies to it.
    out.cartellaNonOperativi = !filtri.categoria && !filtri.stato;
    if (out.cartellaNonOperativi) {
        for (int i : cerca(dati.dipendentiNonOperativi, filtri.ricerca)) {
            const UsersRecord &u = dati.dipendentiNonOperativi[i];
            RigaDipendenteVista v{QStringLiteral("dip_") + u.reference().id(),
                                  std::make_shared<const UsersRecord>(u)};
            v.nome = nomeVisualizzato(u.displayName(), u.email(), u.name(), u.surname());
            // The plain number of documents; no state is computed for people who are not
            // operating.
            v.pill1 = docCount(dati.documentiPerDipendente.value(u.reference().id()).size());
            v.pill2 = QStringLiteral("non operativo");
            v.sfondo = coloreSuperato();
            out.nonOperativi << std::move(v);
        }
    }
    return out;
}

QStringList incarichiPresentiArchivio(const DatiPaginaArchivio &dati,
                                      const ContestoRequisiti &contesto,
                                      const QSet<QString> &incarichiPerTutte) {
    // The candidate roles are those required of every company plus those with a minimum in the
    // context. Sub-categories outside this set are ordinary documents and are dropped by
    // incarichiPresenti.
    QSet<QString> chiaviIncarichi = incarichiPerTutte;
    for (auto it = contesto.minimiAzienda.cbegin(); it != contesto.minimiAzienda.cend(); ++it)
        chiaviIncarichi.insert(it.key());
    QList<QStringList> sottocategorie;
    for (const UsersRecord &u : dati.dipendentiAttivi) {
        QStringList sotto;
        // Repeats do no harm here, because incarichiPresenti gathers the keys in a set.
        for (const DocumentiRecord &d : dati.documentiPerDipendente.value(u.reference().id()))
            sotto << d.sottocategoria();
        sottocategorie << sotto;
    }
    return incarichiPresenti(sottocategorie, chiaviIncarichi,
                             [](const QString &c) { return etichettaTipo(c, {}); });
}

QList<DocumentiRecord> documentiAziendaliFiltrati(const DatiPaginaArchivio &dati,
                                                  const FiltriDocumenti &filtri) {
    // passati and righe grow together, so the sorted indexes of the light rows pick the full
    // records.
    QList<DocumentiRecord> passati;
    QList<RigaDoc> righe;
    for (const DocumentiRecord &d : dati.documentiAziendali) {
        // The date range and the sorting use the issue date, or the upload date when there is
        // none; the state filter uses the expiry instead.
        const DataFacoltativa data = dataRiferimento(d);
        if (!passaFiltroEtichetta(d.categoria(), filtri.etichette) ||
            !passaFiltroArco(data, filtri.dal, filtri.al) ||
            !passaFiltroStato(statoDaScadenza(scadenzaDi(d), dati.oggi), 1, filtri.stato))
            continue;
        passati << d;
        // The surname key is empty when the document's person has none among the prepared keys.
        righe.append({d.titolo(), dati.chiaviCognome.value(d.userId()), data, scadenzaDi(d)});
    }
    QList<DocumentiRecord> ordinati;
    for (int i : ordinaDocumenti(righe, filtri.ordinamento))
        ordinati << passati[i];
    return ordinati;
}

// Takes documents already filtered and sorted by documentiAziendaliFiltrati and keeps their
// relative order when they are all current. The expected but absent ones are worked out from the
// complete company list instead.
ListaDocumentiVista listaDocumentiAziendali(const QList<DocumentiRecord> &filtrati,
                                            const DatiPaginaArchivio &dati,
                                            const QHash<QString, ProfiloAzienda> &profili,
                                            bool conFiltroStato) {
    ListaDocumentiVista out;
    // Whether a document is there does not depend on the filters: they only hide rows.
    for (const AttesoAssente &a : attesiAssenti(dati.documentiAziendali, dati.aziendeAmbito,
                                                dati.superati, profili, dati.oggi)) {
        RigaDocVista r;
        // An absent document has no id, so the key is made from company, category and sub-category
        // and stays the same from one build to the next.
        r.chiave = QStringLiteral("atteso_") + a.azienda + QLatin1Char('_') + a.categoria +
                   QLatin1Char('_') + a.sottocategoria;
        r.titolo = QStringLiteral("atteso dal profilo · ") + a.azienda;
        r.pill1 = etichettaTipo(a.sottocategoria, a.categoria);
        r.pill2 = QStringLiteral("assente");
        r.sfondo = kColoreAtteso;
        out.attesi << r;
    }
    const auto riga = [&](const DocumentiRecord &d) {
        return rigaDocumento(QStringLiteral("doc_"), d, dati.superati.contains(d.reference().id()),
                             dati.oggi);
    };
    // With a state filter the matches stay in one list and nothing goes to the archived folder.
    // Superseded documents are still marked as such, because riga checks each one.
    if (conFiltroStato) {
        for (const DocumentiRecord &d : filtrati)
            out.correnti << riga(d);
        return out;
    }
    // Carries just the id and the expiry, in the order of filtrati, so the partition's indexes
    // select from it.
    QList<RigaPartizione> perPartizione;
    for (const DocumentiRecord &d : filtrati)
        perPartizione.append({d.reference().id(), scadenzaDi(d)});
    const PartizioneArchivio parti = partizioneArchivio(perPartizione, dati.superati, dati.oggi);
    for (int i : parti.correnti)
        out.correnti << riga(filtrati[i]);
    for (int i : parti.archiviati)
        out.archiviati << riga(filtrati[i]);
    return out;
}

DocPersonaliVista docPersonali(const QList<DocumentiRecord> &documenti,
                               const Osservatore &osservatore, const MappaFamiglie &famiglie,
                               const QDate &oggi) {
    DocPersonaliVista out;
    QList<DocumentiRecord> visibili;
    for (const DocumentiRecord &d : documenti) {
        // Absences are left out before access is considered, so not even the owner or the
        // personnel office finds them here.
        if (d.categoria() != QLatin1String("assenza") &&
            vedeRigaDocumento(d.azienda(), d.categoria(), osservatore, d.userId()))
            visibili << d;
    }
    // Stable, so documents with equal dates keep the order in which they were given.
    std::stable_sort(visibili.begin(), visibili.end(),
                     [](const DocumentiRecord &a, const DocumentiRecord &b) {
                         return confrontaPerData(dataRiferimento(a), dataRiferimento(b)) < 0;
                     });
    // Tells that nothing can be shown to this viewer, which is also the case when documents exist
    // but he may not see any of them.
    out.vuota = visibili.isEmpty();
    QList<DocSuperabile> superabili;
    QList<RigaPartizione> perPartizione;
    for (const DocumentiRecord &d : std::as_const(visibili)) {
        superabili.append({d.reference().id(), d.azienda(), d.userId(), d.categoria(),
                           d.sottocategoria(), dataRiferimento(d), scadenzaDi(d)});
        perPartizione.append({d.reference().id(), scadenzaDi(d)});
    }
    // Superseding is worked out among the visible documents alone, with the reference date passed
    // for each. This must precede the partition, which needs the resulting ids.
    const QSet<QString> superati = idSuperati(superabili, famiglie);
    const PartizioneArchivio parti = partizioneArchivio(perPartizione, superati, oggi);
    for (int i : parti.correnti)
        out.correnti << rigaDocumento(QStringLiteral("dipdoc_"), visibili[i], false, oggi);
    for (int i : parti.archiviati) {
        // An archived document need not be superseded. One that is not keeps its plain type label
        // and the colour of its expiry.
        const bool superato = superati.contains(visibili[i].reference().id());
        out.archiviati << rigaDocumento(QStringLiteral("dipdoc_"), visibili[i], superato, oggi);
    }
    return out;
}

} // namespace orv
