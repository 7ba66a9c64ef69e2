/*
 * Works out which required documents a person has, lacks or has let expire, and turns the result
 * into the pill texts, the ordering and the search of the employee list. Requirements read by
 * daVoce are narrowed to the person, then matched against the documents through copertoDa; what
 * stays uncovered reaches pillRigaDip as missing. The caller passes the day to judge against, so
 * the date checks of one row need the same day. The functions keep no state between calls, and
 * sorting and searching return indexes into the caller's lists instead of moving its rows.
 */
#include "rspp/requisiti_dipendenti.h"

#include "rspp/documenti_archivio.h"

#include <QRegularExpression>

#include <algorithm>

namespace orv {

namespace {

const QString kIdoneita = QStringLiteral("idoneita");

} // namespace

// The category must match in either case. The star counts only when it is the whole text: "*|a" is
// a list of two literal keys.
bool RequisitoDoc::copertoDa(const QString &categoriaDoc, const QString &sottocategoria) const {
    if (categoriaDoc != categoria)
        return false;
    return alternativeTesto == QLatin1String("*") || alternative().contains(sottocategoria);
}

// Reads "label: a|b" or plain "a|b". "Corso: x|y" gives the label "Corso" and the alternatives
// "x|y"; without a label, "x|y" is named after its first key and "*" takes the category's label.
// Only the first colon splits, and a leading one is not a separator. Spaces are trimmed at the
// ends of each half but not around the bars, where they stay part of a key.
RequisitoDoc RequisitoDoc::daVoce(const QString &voce, const QString &categoria,
                                  const QString &labelCategoria) {
    const QString t = voce.trimmed();
    const int duePunti = t.indexOf(QLatin1Char(':'));
    QString label;
    QString alternative = t;
    if (duePunti > 0) {
        label = t.left(duePunti).trimmed();
        alternative = t.mid(duePunti + 1).trimmed();
    }
    // Taking the first piece below needs no check: split returns at least one piece, even for an
    // empty text.
    if (label.isEmpty()) {
        label = alternative == QLatin1String("*")
                    ? labelCategoria
                    : etichettaTipo(alternative.split(QLatin1Char('|')).first(), categoria);
    }
    return {categoria, alternative, label};
}

// A role in the set, or the flag for everybody, keeps the list whole; otherwise the "idoneita"
// requirements drop out. An empty role never matches, even if the set holds an empty string, and
// apart from the trimmed ends the comparison is exact.
QList<RequisitoDoc> requisitiPerPersona(const QList<RequisitoDoc> &obbligatori,
                                        const QString &mansione,
                                        const QSet<QString> &mansioniConSorveglianza,
                                        bool sorveglianzaPerTutti) {
    if (sorveglianzaPerTutti)
        return obbligatori;
    const QString m = mansione.trimmed();
    if (!m.isEmpty() && mansioniConSorveglianza.contains(m))
        return obbligatori;
    QList<RequisitoDoc> out;
    for (const RequisitoDoc &r : obbligatori) {
        if (r.categoria != kIdoneita)
            out << r;
    }
    return out;
}

// One document must both match the requirement and still be valid: an expired match and a valid
// document of another kind do not add up. The result keeps the order of the requirements, which
// decides the labels pillMancanti shows first.
QList<RequisitoDoc> requisitiMancanti(const QList<RequisitoDoc> &requisiti,
                                      const QList<DocPersona> &documenti, const QDate &oggi) {
    QList<RequisitoDoc> mancanti;
    for (const RequisitoDoc &r : requisiti) {
        const bool coperto =
            std::any_of(documenti.cbegin(), documenti.cend(), [&](const DocPersona &d) {
                return r.copertoDa(d.categoria, d.sottocategoria) &&
                       docValido(d.dataScadenza, oggi);
            });
        if (!coperto)
            mancanti << r;
    }
    return mancanti;
}

PartizioneFascicolo partizioneFascicolo(const QList<RequisitoDoc> &fascicolo) {
    PartizioneFascicolo p;
    for (const RequisitoDoc &r : fascicolo)
        (r.categoria == QLatin1String("contratto") ? p.contratto : p.altri) << r;
    return p;
}

bool docFondamentale(const QString &categoria, const QString &sottocategoria,
                     const QList<RequisitoDoc> &requisiti) {
    return std::any_of(requisiti.cbegin(), requisiti.cend(), [&](const RequisitoDoc &r) {
        return r.copertoDa(categoria, sottocategoria);
    });
}

// Looks only at documents that have expired and cover no requirement. Each label goes to one of
// two lists by comparing the holders of its sub-category with the minimum: with a minimum of 2,
// one holder puts it in scoperti, two put it in coperti. Two such documents with the same label
// are listed twice.
AccessoriValutati accessoriValutati(const QString &azienda, const QList<DocPersona> &documenti,
                                    const QMap<QString, qint64> &minimi, const QDate &oggi,
                                    const QList<RequisitoDoc> &requisiti,
                                    const TitolariValidi &titolari) {
    AccessoriValutati esito;
    for (const DocPersona &d : documenti) {
        if (docFondamentale(d.categoria, d.sottocategoria, requisiti) || !d.dataScadenza ||
            docValido(d.dataScadenza, oggi))
            continue;
        // A sub-category without a minimum needs one holder, and a count not found in the map
        // reads as 0, so with neither entry the label is uncovered.
        const qint64 minimo = minimi.value(d.sottocategoria, 1);
        const int presenti = titolari.value(azienda + QLatin1Char('|') + d.sottocategoria, 0);
        (presenti < minimo ? esito.scoperti : esito.coperti) << d.etichetta;
    }
    return esito;
}

// Returns the nearest date still valid, or the most recent expired one when none is. With valid
// dates 5 and 30 days ahead the 5 wins, whatever has expired; with only dates 40 and 3 days past,
// the one of 3 days ago is returned. Empty entries are skipped, and a list without dates gives an
// empty result.
DataFacoltativa prossimaScadenza(const QList<DataFacoltativa> &scadenze, const QDate &oggi) {
    DataFacoltativa prossimaValida;
    DataFacoltativa ultimaPassata;
    for (const DataFacoltativa &s : scadenze) {
        if (!s)
            continue;
        if (docValido(s, oggi)) {
            if (!prossimaValida || *s < *prossimaValida)
                prossimaValida = s;
        } else if (!ultimaPassata || *s > *ultimaPassata) {
            ultimaPassata = s;
        }
    }
    return prossimaValida ? prossimaValida : ultimaPassata;
}

namespace {

// Labels a, b, c give "a, b +1"; with just a and b no count is added.
QString primiDueEResto(const QStringList &etichette) {
    QString testo = etichette.mid(0, 2).join(QStringLiteral(", "));
    if (etichette.size() >= 3)
        testo += QStringLiteral(" +") + QString::number(etichette.size() - 2);
    return testo;
}

} // namespace

QString pillMancanti(const QList<RequisitoDoc> &mancanti) {
    // Empty does not mean complete here: pillRigaDip also calls this when mancaOVuoto is set and
    // there is no requirement to name.
    if (mancanti.isEmpty())
        return QStringLiteral("nessun documento");
    QStringList etichette;
    for (const RequisitoDoc &r : mancanti)
        etichette << r.label;
    return QStringLiteral("manca: ") + primiDueEResto(etichette);
}

// Names only the first label: one gives "scaduto: a", three give "scaduti: a +2".
QString pillAccessoriScaduti(const QStringList &etichette) {
    if (etichette.isEmpty())
        return QString();
    QString testo =
        (etichette.size() == 1 ? QStringLiteral("scaduto") : QStringLiteral("scaduti")) +
        QStringLiteral(": ") + etichette.first();
    if (etichette.size() > 1)
        testo += QStringLiteral(" +") + QString::number(etichette.size() - 1);
    return testo;
}

// Expired documents win over upcoming ones. The earliest date is sought only when none has
// expired, so the day count below belongs to a document still valid. Undated documents are
// ignored, and if none has a date the caller gets nullopt and picks its own text.
std::optional<QString> pillMotivoStato(const QList<DocEtichettato> &fondamentali,
                                       const QDate &oggi) {
    QStringList scadute;
    for (const DocEtichettato &d : fondamentali) {
        if (d.dataScadenza && !docValido(d.dataScadenza, oggi))
            scadute << d.etichetta;
    }
    if (!scadute.isEmpty())
        return pillAccessoriScaduti(scadute);
    const DocEtichettato *prima = nullptr;
    for (const DocEtichettato &d : fondamentali) {
        if (d.dataScadenza && (!prima || *d.dataScadenza < *prima->dataScadenza))
            prima = &d;
    }
    if (!prima)
        return std::nullopt;
    const int giorni = giorniAllaScadenza(*prima->dataScadenza, oggi);
    if (giorni == 0)
        return QStringLiteral("scade oggi: ") + prima->etichetta;
    return QStringLiteral("scade tra ") + QString::number(giorni) + QStringLiteral("g: ") +
           prima->etichetta;
}

QString pillScadenza(const DataFacoltativa &prossima, const QDate &oggi) {
    if (!prossima)
        return QStringLiteral("—");
    return QString::number(giorniAllaScadenza(*prossima, oggi)) + QStringLiteral("g");
}

// The first reason that applies gives the text, so the order of the tests is the priority. An
// employee flagged by mancaOVuoto shows what is missing, whatever the state. In the ok state
// missing requirements come before covered expired accessories, and those before the next expiry.
// In the other states the text explains the state itself, with the next expiry as the last resort.
QString pillRigaDip(const QStringList &coperti, const QStringList &scoperti,
                    const QList<DocEtichettato> &fondamentali, const QList<RequisitoDoc> &mancanti,
                    const QDate &oggi, const DataFacoltativa &prossima, bool mancaOVuoto,
                    const QString &stato) {
    if (mancaOVuoto)
        return pillMancanti(mancanti);
    if (stato == kStatoOk) {
        if (!mancanti.isEmpty())
            return pillMancanti(mancanti);
        if (!coperti.isEmpty())
            return pillAccessoriScaduti(coperti);
        return pillScadenza(prossima, oggi);
    }
    // Uncovered accessories are named only when no fundamental document has expired; otherwise
    // pillMotivoStato names the fundamental one.
    const bool fondamentaleScaduto =
        std::any_of(fondamentali.cbegin(), fondamentali.cend(), [&](const DocEtichettato &d) {
            return d.dataScadenza && !docValido(d.dataScadenza, oggi);
        });
    if (!fondamentaleScaduto && !scoperti.isEmpty())
        return pillAccessoriScaduti(scoperti) + QStringLiteral(" · unico in azienda");
    if (std::optional<QString> motivo = pillMotivoStato(fondamentali, oggi))
        return *motivo;
    return pillScadenza(prossima, oggi);
}

// The state weighs twice the attention flag, so the flag orders rows within a state but never
// lifts one over a worse state: critical gives 4 or 5, expiring 2 or 3, ok 0 or 1, an unrecognised
// state -2 or -1.
int severitaRigaDip(const RigaDip &riga) {
    int peso = -1;
    if (riga.stato == kStatoCritico)
        peso = 2;
    else if (riga.stato == kStatoInScadenza)
        peso = 1;
    else if (riga.stato == kStatoOk)
        peso = 0;
    return 2 * peso + (riga.attenzione ? 1 : 0);
}

QList<int> ordinaDipendenti(const QList<RigaDip> &righe, OrdinamentoDip ordinamento) {
    auto primaria = [ordinamento](const RigaDip &a, const RigaDip &b) -> int {
        switch (ordinamento) {
        case OrdinamentoDip::cognomeAZ:
            return 0;
        case OrdinamentoDip::cognomeZA:
            return -a.chiaveCognome.compare(b.chiaveCognome);
        case OrdinamentoDip::scadenza:
            return _senzaNullInCoda(a.prossimaScadenza, b.prossimaScadenza);
        case OrdinamentoDip::stato:
            // The operands are swapped so that the most severe rows come first.
            return severitaRigaDip(b) - severitaRigaDip(a);
        case OrdinamentoDip::numeroDoc:
            return a.numeroDocumenti - b.numeroDocumenti;
        case OrdinamentoDip::numeroId: {
            // Names that differ only in case count as one company, so its employees are numbered
            // in a single run.
            if (const int c = a.azienda.toLower().compare(b.azienda.toLower()))
                return c;
            // Employees without a positive number follow the numbered ones of their company: 7,
            // 12, then 0.
            const bool aNumero = a.numeroID > 0;
            const bool bNumero = b.numeroID > 0;
            if (aNumero != bNumero)
                return aNumero ? -1 : 1;
            return a.numeroID < b.numeroID ? -1 : (a.numeroID > b.numeroID ? 1 : 0);
        }
        }
        return 0;
    };
    QList<int> indici;
    for (int i = 0; i < righe.size(); ++i)
        indici << i;
    // The surname key settles ties in ascending order under every ordering; for cognomeAZ, whose
    // primary comparison is 0, it is the whole ordering. Rows equal on both keep their input
    // order.
    std::stable_sort(indici.begin(), indici.end(), [&](int x, int y) {
        if (const int c = primaria(righe[x], righe[y]))
            return c < 0;
        return righe[x].chiaveCognome < righe[y].chiaveCognome;
    });
    return indici;
}

QList<int> indiciDipendenti(const QStringList &nomi, const QString &ricerca,
                            const QStringList &chiavi, const QList<qint64> &numeri) {
    const QString testo = ricerca.trimmed().toLower();
    bool eNumero = false;
    const qint64 numero = testo.toLongLong(&eNumero);
    // " 12 " looks for number 12, while "0", "-3" or digits too long for qint64 are searched as
    // text in the names.
    const bool perId = eNumero && numero >= 1;
    QList<int> indici;
    for (int i = 0; i < nomi.size(); ++i) {
        // An empty search lets every row pass. A number list shorter than the names reads as 0
        // past its end, which cannot equal a searched number.
        bool passa = true;
        if (perId)
            passa = numeri.value(i) == numero;
        else if (!testo.isEmpty())
            passa = nomi[i].toLower().contains(testo);
        if (passa)
            indici << i;
    }
    std::stable_sort(indici.begin(), indici.end(),
                     [&](int a, int b) { return chiavi.value(a) < chiavi.value(b); });
    return indici;
}

// Prefers the valid document that expires first and falls back to the first valid one without a
// date. On equal dates the strict comparison keeps the earlier position.
std::optional<int> indiceDocPerFiltro(const QList<DocCategoriaScadenza> &documenti,
                                      const QString &categoria, const QDate &oggi) {
    std::optional<int> conScadenza;
    std::optional<int> senzaScadenza;
    for (int i = 0; i < documenti.size(); ++i) {
        const DocCategoriaScadenza &d = documenti[i];
        if (d.categoria != categoria || !docValido(d.dataScadenza, oggi))
            continue;
        if (!d.dataScadenza) {
            if (!senzaScadenza)
                senzaScadenza = i;
        } else if (!conScadenza || *d.dataScadenza < *documenti[*conScadenza].dataScadenza) {
            conScadenza = i;
        }
    }
    return conScadenza ? conScadenza : senzaScadenza;
}

bool passaFiltroTipoDoc(const QList<DocCategoriaScadenza> &documenti, const QString &categoria,
                        ModalitaFiltroDoc modalita, const QDate &oggi) {
    // An expired document does not count as held, so a person with nothing else in the category
    // passes the missing filter.
    const bool detiene = indiceDocPerFiltro(documenti, categoria, oggi).has_value();
    return modalita == ModalitaFiltroDoc::detentore ? detiene : !detiene;
}

QString etichettaCartellaNonOperativi(int numero) {
    return QStringLiteral("Non più operativi (") + QString::number(numero) + QLatin1Char(')');
}

// Builds the surname-first sort key in lower case. The separate fields win as soon as one is
// filled; otherwise the last word of the display name is taken as the surname, so "A B C" gives "c
// a b". A surname of several words is therefore kept together only when it comes from its own
// field.
QString chiaveCognome(const QString &displayName, const QString &name, const QString &surname) {
    const QString s = surname.trimmed();
    const QString n = name.trimmed();
    if (!s.isEmpty() || !n.isEmpty())
        return (s + QLatin1Char(' ') + n).trimmed().toLower();
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    QStringList pezzi = displayName.trimmed().split(spazi, Qt::SkipEmptyParts);
    if (pezzi.isEmpty())
        return QString();
    if (pezzi.size() == 1)
        return pezzi.first().toLower();
    const QString ultimo = pezzi.takeLast();
    return (ultimo + QLatin1Char(' ') + pezzi.join(QLatin1Char(' '))).toLower();
}

// Falls back from name and surname to the display name, then to the email. The result is empty
// only when all four are blank.
QString nomeVisualizzato(const QString &displayName, const QString &email, const QString &name,
                         const QString &surname) {
    const QString completo = (name.trimmed() + QLatin1Char(' ') + surname.trimmed()).trimmed();
    if (!completo.isEmpty())
        return completo;
    const QString dn = displayName.trimmed();
    return dn.isEmpty() ? email.trimmed() : dn;
}

NomeDipendenteRspp::NomeDipendenteRspp(const UsersRecord &utente)
    : m_displayName(utente.displayName())
    , m_email(utente.email())
    , m_name(utente.name())
    , m_surname(utente.surname()) {}

QString NomeDipendenteRspp::nomeRspp() const {
    return nomeVisualizzato(m_displayName, m_email, m_name, m_surname);
}

QString NomeDipendenteRspp::chiaveCognomeRspp() const {
    return chiaveCognome(m_displayName, m_name, m_surname);
}

} // namespace orv
