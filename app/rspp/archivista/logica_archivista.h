#pragma once

#include "platform/db/value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The archive assistant's rules, without widgets: proposed documents, upload
// guards, duplicate search and the review row's field rules.
namespace orv {

// ---------------------------------------------------------------- proposals

// The fields of a proposal that a correction may replace. An absent member is
// "not passed" (kept); a member holding none clears the field.
struct CampiProposta {
    std::optional<std::optional<QString>> azienda;
    std::optional<std::optional<QString>> categoria;
    std::optional<std::optional<QString>> dataEmissione;
    std::optional<std::optional<QString>> dataScadenza;
    std::optional<std::optional<QString>> sottocategoria;
    std::optional<std::optional<QString>> titolo;
    std::optional<std::optional<QString>> userId;
};

// The assistant's proposal inside a proposed document.
struct PropostaSibe {
    std::optional<QString> categoria;
    std::optional<QString> sottocategoria;
    std::optional<QString> titolo;
    std::optional<QString> dataEmissione;
    std::optional<QString> dataScadenza;
    std::optional<QString> azienda;
    std::optional<QString> userId;
    double confidenza = 0.0;
    bool certificatoMalattia = false;
    bool moduloVuoto = false;
    QString note;

    // The default proposal when `mappa` is none.
    static PropostaSibe daMappa(const std::optional<db::Map> &mappa);
    // All eleven keys; a missing text as null.
    db::Map aMappa() const;
    PropostaSibe con(const CampiProposta &campi) const;
    bool completa() const;
    // The seven keys sent with a confirmation.
    db::Map sceltaPerConferma() const;

    bool operator==(const PropostaSibe &) const = default;
};

// One document of `documentiProposti` as read.
struct PropostaDocumento {
    QString id;
    QString stato = QStringLiteral("daRivedere");
    bool errore = false;
    QString nomeFile;
    QStringList aziende;
    PropostaSibe proposta;
    QString percorsoStorage;
    QString origine = QStringLiteral("app");
    std::optional<QString> mittenteNome;
    std::optional<QString> mittenteEmail;
    std::optional<QDateTime> creatoIl;
    QString hash;

    static PropostaDocumento daMappa(const QString &id, const db::Map &dati);
    bool nonArchiviabile() const;
    bool confermabile() const;
    QString etichettaOrigineEmail() const;

    bool operator==(const PropostaDocumento &) const = default;
};

// "yyyy-MM-dd" naming a real calendar day, else none.
std::optional<QDate> dataDaIso(const std::optional<QString> &testo);
QString isoDaData(const QDate &giorno);
// "dd/MM/yyyy", or "—".
QString dataItaliana(const std::optional<QString> &testo);

// The companies whose proposals a user reviews; none for the administrator.
std::optional<QStringList> aziendePerimetroRevisione(bool amministratore, const QString &azienda,
                                                     const QStringList &aziendeGestiteRspp,
                                                     const QStringList &aziendeSeguiteMedico,
                                                     bool isRspp, const QString &livelloGestione);
// Consecutive blocks of at most 10 (one `in` filter each).
QList<QStringList> blocchiDa(const QStringList &aziende);
bool propostaAperta(const QString &stato);
QList<PropostaDocumento> ordinaProposte(QList<PropostaDocumento> proposte);
// One per id (the later wins), open ones only, ordered.
QList<PropostaDocumento> unisciProposte(const QList<QList<PropostaDocumento>> &liste);
// The first list's entries in order, then the second's others sorted.
QStringList aziendeScelta(const QStringList &prima, const QStringList &seconda);
// Those "CONFERMA TUTTI" may confirm: confirmable and not a blank form.
QList<PropostaDocumento> daConfermareTutte(const QList<PropostaDocumento> &proposte);

// ------------------------------------------------------------------ guards

// A file handed to the upload. `dimensione` is the size the file system gave,
// or -1 when only the bytes are known; a file over the limit is not read.
struct FileDaLeggere {
    QString nome;
    QByteArray byte;
    qint64 dimensione = -1;
    // Set when already measured: a discarded twin of a drop keeps only this.
    QString hash;

    qint64 dimensioneEffettiva() const { return dimensione >= 0 ? dimensione : byte.size(); }
};

// A chosen file measured for the guards.
struct FileScelto {
    QString nome;
    qint64 dimensione = 0;
    std::optional<int> pagine;
    QString hash;
};

// What the archive of the chosen companies already holds.
struct ArchivioNoto {
    // Stored hash to that document's file name.
    QHash<QString, QString> perHash;
    // File names trimmed and in lower case.
    QSet<QString> nomi;
};

struct EsitoGuardia {
    QString nome;
    std::optional<QString> scarto;
    std::optional<QString> avviso;
};

struct EsitoFiltro {
    QList<FileDaLeggere> file;
    QList<EsitoGuardia> esiti;

    QList<FileDaLeggere> accettati() const;
    QList<EsitoGuardia> accettatiEsiti() const;
    QList<EsitoGuardia> scartati() const;
};

constexpr qint64 kMassimoByteArchivista = 20971520;
constexpr int kMassimoFilePerGiro = 20;
// The reason a file past the 20 accepted of a batch is discarded.
inline const QString kScartoOltreIlLimite =
    QStringLiteral("oltre il 20° file: ricaricalo al prossimo giro");
constexpr int kPagineLette = 30;

QString estensioneDi(const QString &nome);
bool isPdf(const QString &nome);
QString chiaveNomeFile(const QString &nome);
// "21.3"
QString _mb(qint64 byte);
std::optional<QString> motivoRifiuto(const FileScelto &file);
// `proposteNote`: hash to `nomeFile` of the open proposals.
QList<EsitoGuardia> guardieArchivista(const QList<FileScelto> &file, const ArchivioNoto &archivio,
                                      const QHash<QString, QString> &proposteNote,
                                      bool scartaIdentici);

// The SHA-256 digest of a file's bytes as 64 lower-case hex characters: what
// recognises two uploads of the same content.
QString hashFile(const QByteArray &bytes);

// --------------------------------------------------------------- duplicates

// An archive document reduced for the duplicate check.
struct DocArchivio {
    QString titolo;
    QString azienda;
    QString categoria;
    QString sottocategoria;
    QString userId;
    std::optional<QDate> dataEmissione;
    std::optional<QDate> dataScadenza;

    bool operator==(const DocArchivio &) const = default;
};

QString titoloConfronto(const QString &titolo);
bool stessoTitolo(const std::optional<QString> &primo, const QString &secondo);
std::optional<DocArchivio> doppioneInArchivio(const PropostaSibe &proposta,
                                              const QList<DocArchivio> &archivio);

// ---------------------------------------------------------- the review row

enum class LivelloConfidenza { alta, media, bassa };
LivelloConfidenza livelloConfidenza(double confidenza);

// The names of the fields still to fill: "azienda", "categoria",
// "sottocategoria", "titolo", "dataEmissione", "dipendente".
QStringList campiVuoti(const PropostaSibe &proposta, bool personale, bool conSottocategorie);
std::optional<QString> avvisoRiga(const PropostaDocumento &proposta);
QString avvisoDoppione(const DocArchivio &doppione);

} // namespace orv
