/*
 * Reads stored proposals into typed values, decides which ones a user may confirm, screens files
 * before upload, and finds probable duplicates in the archive. A stored map goes through
 * `PropostaDocumento::daMappa`; `unisciProposte` then merges several lists, drops the closed ones
 * and sorts the rest, and `daConfermareTutte` picks from such a list. Corrections go through
 * `con`, which returns a changed copy. On the upload side `guardieArchivista` gives one outcome
 * per file, in input order, and `EsitoFiltro` relies on that order to pair files with outcomes. No
 * function keeps results between calls, so the caller passes in what is already known.
 */
#include "rspp/archivista/logica_archivista.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// The two states that count as open, compared exactly, case included. The default of
// `PropostaDocumento::stato` spells the first one out again in the header, so the two must stay
// equal.
const QString kDaRivedere = QStringLiteral("daRivedere");
const QString kNonArchiviabile = QStringLiteral("nonArchiviabile");

// A stored value as text: strings as they are, numbers and flags written
// out, anything else (null, maps, lists) as an empty text.
QString testoDi(const db::Value &v) {
    switch (v.kind()) {
    case db::Value::Kind::String:
        return v.toString();
    case db::Value::Kind::Integer:
        return QString::number(v.toInteger());
    case db::Value::Kind::Double:
        return QString::number(v.toDouble());
    case db::Value::Kind::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

// Trimmed text, none when blank or missing.
std::optional<QString> testoOpzionale(const db::Map &m, const QString &chiave) {
    // Trimming comes before the test, so "  " counts as missing and " DVR " is kept as "DVR".
    const QString t = testoDi(m.value(chiave)).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// Only a stored true is true: "yes", 1 and the like are not.
bool veroEsatto(const db::Map &m, const QString &chiave) {
    const db::Value v = m.value(chiave);
    return v.kind() == db::Value::Kind::Bool && v.toBool();
}

// Only a missing text becomes null; a present but empty one stays an empty text.
db::Value oNullo(const std::optional<QString> &t) {
    return t ? db::Value(*t) : db::Value();
}

// Does not trim: a text of spaces counts as filled. `testoOpzionale` never yields one, but a value
// set through `con` can be one, which is why titles get their own trimmed test.
bool vuoto(const std::optional<QString> &t) {
    return !t || t->isEmpty();
}

// A timestamp, or a text in ISO 8601 form; anything else gives none.
std::optional<QDateTime> dataOraDi(const db::Value &v) {
    if (v.kind() == db::Value::Kind::Timestamp)
        return v.toDateTime();
    if (v.kind() == db::Value::Kind::String) {
        // A text without an offset is read as local time, one ending in "Z" as UTC.
        const QDateTime d = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// The outer optional says whether the field was passed, the inner one is its new value. Assigning
// `std::nullopt` to a member of `CampiProposta` empties the outer one and so keeps the field;
// clearing it takes an empty `std::optional<QString>` as the value.
template <typename T>
void sostituisci(std::optional<QString> &campo, const std::optional<std::optional<T>> &nuovo) {
    if (nuovo)
        campo = *nuovo;
}

// Pads to two digits and never cuts: 7 gives "07", 12 stays "12".
QString due(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString giornoItaliano(const QDate &g) {
    return due(g.day()) + QLatin1Char('/') + due(g.month()) + QLatin1Char('/') +
           QString::number(g.year());
}

} // namespace

// ---------------------------------------------------------------- proposals

PropostaSibe PropostaSibe::daMappa(const std::optional<db::Map> &mappa) {
    // Each key is read on its own, so a missing or odd value leaves only its own field at the
    // default and never rejects the whole proposal.
    PropostaSibe p;
    if (!mappa)
        return p;
    const db::Map &m = *mappa;
    p.categoria = testoOpzionale(m, QStringLiteral("categoria"));
    p.sottocategoria = testoOpzionale(m, QStringLiteral("sottocategoria"));
    p.titolo = testoOpzionale(m, QStringLiteral("titolo"));
    p.dataEmissione = testoOpzionale(m, QStringLiteral("dataEmissione"));
    p.dataScadenza = testoOpzionale(m, QStringLiteral("dataScadenza"));
    p.azienda = testoOpzionale(m, QStringLiteral("azienda"));
    p.userId = testoOpzionale(m, QStringLiteral("userId"));
    const db::Value confidenza = m.value(QStringLiteral("confidenza"));
    // NaN is turned away first because `std::clamp` would let it through, and a proposal holding
    // NaN would not even equal itself under the defaulted `operator==`. Other numbers are forced
    // into 0 to 1, so 1.7 becomes 1.0.
    if (confidenza.isNumber() && !std::isnan(confidenza.toDouble()))
        p.confidenza = std::clamp(confidenza.toDouble(), 0.0, 1.0);
    // Both flags need a stored boolean true; the text "true" or the number 1 leaves them false.
    p.certificatoMalattia = veroEsatto(m, QStringLiteral("certificatoMalattia"));
    p.moduloVuoto = veroEsatto(m, QStringLiteral("moduloVuoto"));
    p.note = testoDi(m.value(QStringLiteral("note")));
    return p;
}

db::Map PropostaSibe::aMappa() const {
    // Uses the same keys as `daMappa`, which reads the nulls written here back as missing. A key
    // renamed on one side only would lose its field without an error.
    return db::Map{
        {QStringLiteral("categoria"), oNullo(categoria)},
        {QStringLiteral("sottocategoria"), oNullo(sottocategoria)},
        {QStringLiteral("titolo"), oNullo(titolo)},
        {QStringLiteral("dataEmissione"), oNullo(dataEmissione)},
        {QStringLiteral("dataScadenza"), oNullo(dataScadenza)},
        {QStringLiteral("azienda"), oNullo(azienda)},
        {QStringLiteral("userId"), oNullo(userId)},
        {QStringLiteral("confidenza"), confidenza},
        {QStringLiteral("certificatoMalattia"), certificatoMalattia},
        {QStringLiteral("moduloVuoto"), moduloVuoto},
        {QStringLiteral("note"), note},
    };
}

PropostaSibe PropostaSibe::con(const CampiProposta &campi) const {
    // Works on a copy, so the original stays as it was. Confidence, flags and note have no
    // counterpart in `CampiProposta` and carry over unchanged.
    PropostaSibe p = *this;
    sostituisci(p.azienda, campi.azienda);
    sostituisci(p.categoria, campi.categoria);
    sostituisci(p.dataEmissione, campi.dataEmissione);
    sostituisci(p.dataScadenza, campi.dataScadenza);
    sostituisci(p.sottocategoria, campi.sottocategoria);
    sostituisci(p.titolo, campi.titolo);
    sostituisci(p.userId, campi.userId);
    return p;
}

bool PropostaSibe::completa() const {
    // Company, category and a title that is not blank are enough. Dates, subcategory and employee
    // may be missing and do not hold back a confirmation.
    return !vuoto(azienda) && !vuoto(categoria) && titolo && !titolo->trimmed().isEmpty();
}

db::Map PropostaSibe::sceltaPerConferma() const {
    // Missing values are not all sent alike: a missing subcategory goes as an empty text, while a
    // missing or empty `userId` goes as null. The title is trimmed here because a typed one may
    // still carry spaces. Confidence, flags and note are left out.
    return db::Map{
        {QStringLiteral("azienda"), oNullo(azienda)},
        {QStringLiteral("categoria"), oNullo(categoria)},
        {QStringLiteral("sottocategoria"), sottocategoria.value_or(QString())},
        {QStringLiteral("titolo"), titolo ? db::Value(titolo->trimmed()) : db::Value()},
        {QStringLiteral("dataEmissione"), oNullo(dataEmissione)},
        {QStringLiteral("dataScadenza"), oNullo(dataScadenza)},
        {QStringLiteral("userId"), vuoto(userId) ? db::Value() : db::Value(*userId)},
    };
}

PropostaDocumento PropostaDocumento::daMappa(const QString &id, const db::Map &dati) {
    PropostaDocumento d;
    d.id = id;
    const db::Value stato = dati.value(QStringLiteral("stato"));
    // A missing state, or one that is not text, keeps the default "daRivedere", so such a document
    // shows up among the open ones.
    if (stato.kind() == db::Value::Kind::String)
        d.stato = stato.toString();
    d.errore = veroEsatto(dati, QStringLiteral("errore"));
    d.nomeFile = dati.value(QStringLiteral("nomeFile")).toString();
    // Entries are converted one for one: a null entry becomes an empty text and is not dropped, so
    // the list keeps its length.
    for (const db::Value &a : dati.value(QStringLiteral("aziende")).toArray())
        d.aziende.append(testoDi(a));
    const db::Value proposta = dati.value(QStringLiteral("proposta"));
    if (proposta.kind() == db::Value::Kind::Map)
        d.proposta = PropostaSibe::daMappa(proposta.toMap());
    d.percorsoStorage = dati.value(QStringLiteral("percorsoStorage")).toString();
    const QString origine = dati.value(QStringLiteral("origine")).toString();
    // An empty origin must not overwrite the default "app".
    if (!origine.isEmpty())
        d.origine = origine;
    d.mittenteNome = testoOpzionale(dati, QStringLiteral("mittenteNome"));
    d.mittenteEmail = testoOpzionale(dati, QStringLiteral("mittenteEmail"));
    // May end up none; `ordinaProposte` then puts the document after all the dated ones.
    d.creatoIl = dataOraDi(dati.value(QStringLiteral("creatoIl")));
    d.hash = dati.value(QStringLiteral("hash")).toString();
    return d;
}

bool PropostaDocumento::nonArchiviabile() const {
    return stato == kNonArchiviabile;
}

bool PropostaDocumento::confermabile() const {
    // The state is checked as well as the fields, so a "nonArchiviabile" document cannot be
    // confirmed even when fully filled in. `errore` and `moduloVuoto` do not block here: a
    // document filled in by hand after a failed reading can be confirmed.
    return stato == kDaRivedere && proposta.completa();
}

QString PropostaDocumento::etichettaOrigineEmail() const {
    // The name wins over the address when both are known. `daMappa` turns blank ones into none, so
    // the separator is not left with nothing after it.
    const QString base = QStringLiteral("da email");
    if (mittenteNome)
        return base + QStringLiteral(" · ") + *mittenteNome;
    if (mittenteEmail)
        return base + QStringLiteral(" · ") + *mittenteEmail;
    return base;
}

std::optional<QDate> dataDaIso(const std::optional<QString> &testo) {
    if (!testo)
        return std::nullopt;
    // The pattern checks only the shape, two digits for month and day included: "2025-3-5" is
    // refused. It is static so that it is built once.
    static const QRegularExpression forma(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch m = forma.match(testo->trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The calendar check comes after the shape: "2025-02-30" matches the pattern but is no real
    // day and gives none, while "2024-02-29" passes.
    const QDate g(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!g.isValid())
        return std::nullopt;
    return g;
}

QString isoDaData(const QDate &giorno) {
    // Expects a valid day with a four-digit year, so that `dataDaIso` reads the text back as the
    // same day.
    return QString::number(giorno.year()) + QLatin1Char('-') + due(giorno.month()) +
           QLatin1Char('-') + due(giorno.day());
}

QString dataItaliana(const std::optional<QString> &testo) {
    // A text that is present but unreadable shows the same dash as a missing one.
    const std::optional<QDate> g = dataDaIso(testo);
    return g ? giornoItaliano(*g) : QStringLiteral("—");
}

std::optional<QStringList> aziendePerimetroRevisione(bool amministratore, const QString &azienda,
                                                     const QStringList &aziendeGestiteRspp,
                                                     const QStringList &aziendeSeguiteMedico,
                                                     bool isRspp, const QString &livelloGestione) {
    // None means no limit by company, which differs from the empty list returned below for a user
    // who has no company at all. Callers must keep the two apart.
    if (amministratore)
        return std::nullopt;
    QStringList perimetro;
    // Trims, skips blanks and drops repeats, so a company reached by two routes is listed once, at
    // the place where it was first added.
    const auto aggiungi = [&perimetro](const QString &a) {
        const QString t = a.trimmed();
        if (!t.isEmpty() && !perimetro.contains(t))
            perimetro.append(t);
    };
    // The user's own company counts only at this management level, matched exactly apart from
    // outer spaces.
    if (livelloGestione.trimmed() == QStringLiteral("QuadroHR"))
        aggiungi(azienda);
    if (isRspp)
        for (const QString &a : aziendeGestiteRspp)
            aggiungi(a);
    // Added without looking at any role flag, unlike the list above, which needs `isRspp`.
    for (const QString &a : aziendeSeguiteMedico)
        aggiungi(a);
    return perimetro;
}

QList<QStringList> blocchiDa(const QStringList &aziende) {
    QList<QStringList> blocchi;
    // `mid` stops at the end of the list, so 23 companies give blocks of 10, 10 and 3. An empty
    // list gives no block, hence no query to run.
    for (qsizetype i = 0; i < aziende.size(); i += 10)
        blocchi.append(aziende.mid(i, 10));
    return blocchi;
}

bool propostaAperta(const QString &stato) {
    return stato == kDaRivedere || stato == kNonArchiviabile;
}

QList<PropostaDocumento> ordinaProposte(QList<PropostaDocumento> proposte) {
    // Newest first, undated last. The sort is stable, so proposals with equal times, or with none,
    // keep the order they came in and do not jump about between refreshes.
    std::stable_sort(proposte.begin(), proposte.end(),
                     [](const PropostaDocumento &a, const PropostaDocumento &b) {
                         if (a.creatoIl && b.creatoIl)
                             return *a.creatoIl > *b.creatoIl;
                         // Reached when at least one date is missing. With both missing it returns
                         // false in either direction, which makes the two equal, as the sort
                         // requires.
                         return a.creatoIl.has_value() && !b.creatoIl.has_value();
                     });
    return proposte;
}

QList<PropostaDocumento> unisciProposte(const QList<QList<PropostaDocumento>> &liste) {
    // An id keeps the place it was first seen at, with its latest version.
    QList<PropostaDocumento> tutte;
    // Maps an id to its index in `tutte`. The indexes stay right because entries are only replaced
    // or appended, never removed, during the merge.
    QHash<QString, qsizetype> posizione;
    for (const QList<PropostaDocumento> &lista : liste) {
        for (const PropostaDocumento &p : lista) {
            const auto it = posizione.constFind(p.id);
            if (it != posizione.cend()) {
                tutte[*it] = p;
            } else {
                posizione.insert(p.id, tutte.size());
                tutte.append(p);
            }
        }
    }
    // Closed ones are dropped only after the merge. If an id is open in the first list and closed
    // in a later one, the closed version has replaced the open one by now and the id goes away;
    // filtering earlier would bring the stale open version back.
    QList<PropostaDocumento> aperte;
    for (const PropostaDocumento &p : tutte)
        if (propostaAperta(p.stato))
            aperte.append(p);
    return ordinaProposte(std::move(aperte));
}

QStringList aziendeScelta(const QStringList &prima, const QStringList &seconda) {
    QStringList scelte;
    // The first list's order is kept, while `altre` is sorted apart: {"Beta", "Alfa"} and
    // {"Gamma", "Alfa", "Delta"} give Beta, Alfa, Delta, Gamma.
    for (const QString &a : prima)
        if (!a.isEmpty() && !scelte.contains(a))
            scelte.append(a);
    QStringList altre;
    for (const QString &a : seconda)
        if (!a.isEmpty() && !scelte.contains(a))
            altre.append(a);
    std::sort(altre.begin(), altre.end());
    return scelte + altre;
}

QList<PropostaDocumento> daConfermareTutte(const QList<PropostaDocumento> &proposte) {
    QList<PropostaDocumento> scelte;
    // Blank forms are left out only of the bulk confirmation; `confermabile` still lets one
    // through when it is confirmed on its own.
    for (const PropostaDocumento &p : proposte)
        if (p.confermabile() && !p.proposta.moduloVuoto)
            scelte.append(p);
    return scelte;
}

// ------------------------------------------------------------------ guards

QList<FileDaLeggere> EsitoFiltro::accettati() const {
    QList<FileDaLeggere> lista;
    // File and outcome are matched by index, so both lists must be in the same order. The shorter
    // length is the bound, so a file without an outcome is not accepted.
    for (qsizetype i = 0; i < std::min(file.size(), esiti.size()); ++i)
        if (!esiti[i].scarto)
            lista.append(file[i]);
    return lista;
}

QList<EsitoGuardia> EsitoFiltro::accettatiEsiti() const {
    QList<EsitoGuardia> lista;
    for (const EsitoGuardia &e : esiti)
        if (!e.scarto)
            lista.append(e);
    return lista;
}

QList<EsitoGuardia> EsitoFiltro::scartati() const {
    QList<EsitoGuardia> lista;
    for (const EsitoGuardia &e : esiti)
        if (e.scarto)
            lista.append(e);
    return lista;
}

QString estensioneDi(const QString &nome) {
    // Takes what follows the last dot: "verbale.v2.PDF" gives "pdf". A name with no dot, or ending
    // in one, gives an empty text, which `motivoRifiuto` then refuses.
    const qsizetype punto = nome.lastIndexOf(QLatin1Char('.'));
    if (punto < 0)
        return {};
    return nome.mid(punto + 1).toLower();
}

bool isPdf(const QString &nome) {
    return estensioneDi(nome) == QStringLiteral("pdf");
}

QString chiaveNomeFile(const QString &nome) {
    // Must stay the same form as the entries of `ArchivioNoto::nomi`, which are looked up with
    // this key.
    return nome.trimmed().toLower();
}

QString _mb(qint64 byte) {
    // Divides by 1024 × 1024: 22334669 bytes give "21.3".
    return QString::number(double(byte) / 1048576.0, 'f', 1);
}

std::optional<QString> motivoRifiuto(const FileScelto &file) {
    static const QStringList ammesse{QStringLiteral("pdf"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("png")};
    const QString estensione = estensioneDi(file.nome);
    // Tested before the general list, which would also refuse these but without telling the user
    // how to convert the photo.
    if (estensione == QStringLiteral("heic") || estensione == QStringLiteral("heif"))
        return QStringLiteral("formato HEIC: esporta la foto in JPG (o PDF) e ricaricala");
    if (!ammesse.contains(estensione))
        return QStringLiteral("formato non ammesso: solo PDF, JPG e PNG");
    // The limit itself is allowed: 20971520 bytes pass, one more is refused.
    if (file.dimensione > kMassimoByteArchivista) {
        QString limite = _mb(kMassimoByteArchivista);
        // Turns "20.0" into "20" for the message.
        limite.remove(QStringLiteral(".0"));
        return QStringLiteral("troppo grande (") + _mb(file.dimensione) +
               QStringLiteral(" MB): il massimo è ") + limite + QStringLiteral(" MB");
    }
    return std::nullopt;
}

QList<EsitoGuardia> guardieArchivista(const QList<FileScelto> &file, const ArchivioNoto &archivio,
                                      const QHash<QString, QString> &proposteNote,
                                      bool scartaIdentici) {
    const QString collettivo = QStringLiteral("se è un documento collettivo va bene");
    // The three places a known hash may come from, in the order they are asked.
    struct Luogo {
        // Points at the map instead of copying it. For `delGiro` this is essential: the map fills
        // up during the loop, and later files must see the entries added by earlier ones.
        const QHash<QString, QString> *nomi;
        QString nome;
        QString contenuto;
    };
    QHash<QString, QString> delGiro;
    // The order decides which message is given when a hash is known in several places: this batch
    // first, then the open proposals, then the archive.
    const QList<Luogo> luoghi{
        {&delGiro, QStringLiteral("scelto due volte in questo giro"),
         QStringLiteral(", scelto due volte in questo giro — caricati tutti e due: ")},
        {&proposteNote, QStringLiteral("già nella lista «da rivedere»"),
         QStringLiteral(", già nella lista «da rivedere» — caricato lo stesso: ")},
        {&archivio.perHash, QStringLiteral("già in archivio"),
         QStringLiteral(", già in archivio — caricato lo stesso: ")},
    };

    QList<EsitoGuardia> esiti;
    int accettati = 0;
    for (const FileScelto &f : file) {
        EsitoGuardia esito{f.nome, std::nullopt, std::nullopt};
        // Format and size come first, so a refused file neither takes one of the batch's places
        // nor enters `delGiro`.
        if (const std::optional<QString> rifiuto = motivoRifiuto(f)) {
            esito.scarto = rifiuto;
            esiti.append(esito);
            continue;
        }
        // An empty hash means the content was not measured; it is skipped here and below so that
        // two unmeasured files are not taken for twins.
        if (scartaIdentici && !f.hash.isEmpty()) {
            for (const Luogo &l : luoghi) {
                const auto it = l.nomi->constFind(f.hash);
                // Same content is not enough to discard: the name must match too, ignoring case
                // and outer spaces. A place that has the hash under another name does not end the
                // search, since the next one may hold the same name.
                if (it != l.nomi->cend() && chiaveNomeFile(*it) == chiaveNomeFile(f.nome)) {
                    esito.scarto = QStringLiteral("file identico a uno ") + l.nome +
                                   QStringLiteral(": stesso nome e stesso contenuto — scartato "
                                                  "senza caricarlo");
                    break;
                }
            }
            if (esito.scarto) {
                esiti.append(esito);
                continue;
            }
        }
        // Checked after the other discards, so only accepted files use up the limit. With 20
        // already accepted, a further good file gets this reason, while a .docx still gets the
        // format one.
        if (accettati >= kMassimoFilePerGiro) {
            esito.scarto = kScartoOltreIlLimite;
            esiti.append(esito);
            continue;
        }

        QStringList avvisi;
        // Only a PDF with a known page count can get this notice: 30 pages give none, 31 do. It
        // never discards the file.
        if (isPdf(f.nome) && f.pagine && *f.pagine > kPagineLette)
            avvisi.append(QStringLiteral("documento di ") + QString::number(*f.pagine) +
                          QStringLiteral(" pagine: Sibe legge le prime ") +
                          QString::number(kPagineLette) +
                          QStringLiteral(", il file si archivia intero"));
        bool stessoContenuto = false;
        if (!f.hash.isEmpty()) {
            // Stops at the first place that knows the content, so one file gets at most one such
            // notice. Files that match in name as well arrive here only when `scartaIdentici` is
            // off.
            for (const Luogo &l : luoghi) {
                const auto it = l.nomi->constFind(f.hash);
                if (it != l.nomi->cend()) {
                    avvisi.append(QStringLiteral("stesso contenuto di «") + *it +
                                  QStringLiteral("»") + l.contenuto + collettivo);
                    stessoContenuto = true;
                    break;
                }
            }
        }
        // The name is mentioned only when no content match was found, so the same archived
        // document is not reported twice.
        if (!stessoContenuto && archivio.nomi.contains(chiaveNomeFile(f.nome)))
            avvisi.append(
                QStringLiteral("in archivio c'è già un file con questo nome — caricato lo stesso"));
        if (!avvisi.isEmpty())
            esito.avviso = avvisi.join(QStringLiteral(" · "));
        // Recorded only on acceptance, and after the file's own lookup, so a file never matches
        // itself and a discarded one does not make a later file look chosen twice.
        if (!f.hash.isEmpty())
            delGiro.insert(f.hash, f.nome);
        ++accettati;
        esiti.append(esito);
    }
    return esiti;
}

QString hashFile(const QByteArray &bytes) {
    // The guards look hashes up as exact text, so another algorithm or letter case here would stop
    // new files from matching hashes already stored in this form.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// --------------------------------------------------------------- duplicates

QString titoloConfronto(const QString &titolo) {
    static const QList<std::pair<QString, QChar>> accenti{
        {QStringLiteral("àáâä"), QLatin1Char('a')}, {QStringLiteral("èéêë"), QLatin1Char('e')},
        {QStringLiteral("ìíîï"), QLatin1Char('i')}, {QStringLiteral("òóôö"), QLatin1Char('o')},
        {QStringLiteral("ùúûü"), QLatin1Char('u')}, {QStringLiteral("ç"), QLatin1Char('c')},
        {QStringLiteral("ñ"), QLatin1Char('n')},
    };
    QString uscita;
    // Lower case comes first because the accent table lists only small letters: "È" becomes "è"
    // and then "e".
    const QString minuscolo = titolo.toLower();
    uscita.reserve(minuscolo.size());
    for (QChar c : minuscolo) {
        for (const auto &[da, a] : accenti) {
            if (da.contains(c)) {
                c = a;
                break;
            }
        }
        // Anything but a-z and 0-9 becomes a space and `simplified` then joins the runs: "Città:
        // DVR (2024)" gives "citta dvr 2024". A title with no such characters comes out empty.
        const bool tenuto = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        uscita.append(tenuto ? c : QLatin1Char(' '));
    }
    return uscita.simplified();
}

bool stessoTitolo(const std::optional<QString> &primo, const QString &secondo) {
    const QString a = titoloConfronto(primo.value_or(QString()));
    const QString b = titoloConfronto(secondo);
    // Two empty results would both be padded to two spaces below and count as equal, so titles
    // without letters or digits are ruled out here.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString spazio = QStringLiteral(" ");
    // One title must hold the other as a run of whole words, in either direction. The added spaces
    // mark word edges: "dvr" matches "dvr 2024", but "corso" does not match "corsone".
    return (spazio + a + spazio).contains(spazio + b + spazio) ||
           (spazio + b + spazio).contains(spazio + a + spazio);
}

std::optional<DocArchivio> doppioneInArchivio(const PropostaSibe &proposta,
                                              const QList<DocArchivio> &archivio) {
    const std::optional<QDate> emissione = dataDaIso(proposta.dataEmissione);
    const std::optional<QDate> scadenza = dataDaIso(proposta.dataScadenza);
    // Without company, category and at least one readable date there is too little to compare. The
    // date check also guarantees that `scadenza` is set whenever `emissione` is not, which the day
    // comparison below depends on.
    if (vuoto(proposta.azienda) || vuoto(proposta.categoria) || (!emissione && !scadenza))
        return std::nullopt;
    // A missing employee is compared as an empty text, so a proposal without one matches only
    // archive documents without one.
    const QString userId = proposta.userId.value_or(QString());
    for (const DocArchivio &doc : archivio) {
        if (doc.azienda != *proposta.azienda || doc.categoria != *proposta.categoria ||
            doc.userId != userId)
            continue;
        // A subcategory missing from the proposal matches any; one that is filled in must be
        // equal.
        if (!vuoto(proposta.sottocategoria) && doc.sottocategoria != *proposta.sottocategoria)
            continue;
        if (!stessoTitolo(proposta.titolo, doc.titolo))
            continue;
        // The expiry date counts only when the proposal has no issue date. A proposal issued on
        // 2024-03-05 does not match a document that has just the same expiry. The date compared is
        // always set, so a document lacking it never matches.
        const bool stessoGiorno =
            emissione ? doc.dataEmissione == emissione : doc.dataScadenza == scadenza;
        if (stessoGiorno)
            return doc;
    }
    return std::nullopt;
}

// ---------------------------------------------------------- the review row

LivelloConfidenza livelloConfidenza(double confidenza) {
    // Both thresholds belong to the higher level: 0.8 is `alta`, 0.79 and 0.5 are `media`, 0.49 is
    // `bassa`.
    if (confidenza >= 0.8)
        return LivelloConfidenza::alta;
    if (confidenza >= 0.5)
        return LivelloConfidenza::media;
    return LivelloConfidenza::bassa;
}

QStringList campiVuoti(const PropostaSibe &proposta, bool personale, bool conSottocategorie) {
    QStringList campi;
    // Lists more than `completa` requires: subcategory, issue date and employee are reported as
    // empty but do not block confirmation. The expiry date is never reported.
    if (vuoto(proposta.azienda))
        campi.append(QStringLiteral("azienda"));
    if (vuoto(proposta.categoria))
        campi.append(QStringLiteral("categoria"));
    if (conSottocategorie && vuoto(proposta.sottocategoria))
        campi.append(QStringLiteral("sottocategoria"));
    if (!proposta.titolo || proposta.titolo->trimmed().isEmpty())
        campi.append(QStringLiteral("titolo"));
    if (!proposta.dataEmissione)
        campi.append(QStringLiteral("dataEmissione"));
    if (personale && vuoto(proposta.userId))
        campi.append(QStringLiteral("dipendente"));
    return campi;
}

std::optional<QString> avvisoRiga(const PropostaDocumento &proposta) {
    // Only the first matching notice is given, the most binding first: a document that cannot be
    // archived says so even if its reading failed too. The test looks at the state, not at the
    // `certificatoMalattia` flag.
    if (proposta.nonArchiviabile())
        return QStringLiteral(
            "Sembra un certificato di malattia: non si archivia qui, va allegato alla richiesta "
            "di assenza del dipendente. Si può solo scartare.");
    if (proposta.errore)
        return QStringLiteral("Sibe non ha letto il documento: compila a mano");
    if (proposta.proposta.moduloVuoto)
        return QStringLiteral(
            "Sibe dice che è un modulo in bianco (caselle vuote, senza firma né data): non ha "
            "senso archiviarlo, scartalo. Se invece è compilato, conferma pure.");
    return std::nullopt;
}

QString avvisoDoppione(const DocArchivio &doppione) {
    QString testo = QStringLiteral("Probabile doppione: in archivio c'è già «") + doppione.titolo +
                    QStringLiteral("»");
    // Prefers the issue date and falls back to the expiry. With neither, the " del ..." part is
    // left out and the sentence still reads whole.
    const std::optional<QDate> giorno =
        doppione.dataEmissione ? doppione.dataEmissione : doppione.dataScadenza;
    if (giorno)
        testo += QStringLiteral(" del ") + giornoItaliano(*giorno);
    return testo + QStringLiteral(". Se è lo stesso documento, scartalo.");
}

} // namespace orv
