#pragma once

#include "backend/schema/doc_categorie_record.h"
#include "backend/schema/documenti_record.h"
#include "backend/schema/gruppi_aziende_rspp_record.h"
#include "backend/schema/liste_record.h"
#include "backend/schema/users_record.h"
#include "components/osservatore/osservatore.h"
#include "platform/core/stream.h"
#include "rspp/ambito_rspp.h"
#include "rspp/archivista/logica_archivista.h"
#include "rspp/documenti_archivio.h"
#include "rspp/stato_dipendente.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv {

// Where one read stands, so a list can tell waiting from empty from failed.
enum class StatoLettura { inAttesa, consegnata, fallita };

// The archive's most companies in one "in" filter.
inline constexpr int kMassimoAziendeQuery = 30;

// What the personal categories and the company lists configure, read once.
struct ConfigArchivio {
    ContestoRequisiti requisiti;
    MappaFamiglie famiglie;
    QSet<QString> incarichiPerTutte;
    QHash<QString, QSet<QString>> incarichiRichiestiAzienda;
    QHash<QString, QMap<QString, qint64>> minimiIncarichiAzienda;
    QSet<QString> aziendeCaricaIdentici;
    QList<DocCategorieRecord> categoriePersonali;

    ConfigIncarichi configIncarichi() const;
};

// From the personal categories, in read order.
void applicaCategorie(ConfigArchivio &config, const QList<DocCategorieRecord> &categorie);
// From the whole "liste" collection; a later record of a company wins.
void applicaListe(ConfigArchivio &config, const QList<ListeRecord> &liste);

// The same stored document read the same: an unchanged record of a live query
// shares its data with the answer before, so this costs next to nothing.
template <typename R> bool stessoRecord(const R &a, const R &b) {
    return a.reference() == b.reference() && a.snapshotData() == b.snapshotData();
}
bool stessiRecord(const QList<DocumentiRecord> &a, const QList<DocumentiRecord> &b);

// The page data of one build.
struct DatiPaginaArchivio {
    QStringList aziendeArchivio;
    QList<GruppiAziendeRsppRecord> cartelle;
    std::optional<GruppiAziendeRsppRecord> cartellaAmbito;
    QStringList aziendeSenzaCartella;
    QStringList aziendeOfferte;
    QStringList aziendeAmbito;
    // The scope has more companies than one query takes.
    bool oltre30 = false;

    QList<DocumentiRecord> documentiVisibili;
    QSet<QString> superati;
    QList<DocumentiRecord> documentiCorrenti;
    QList<DocumentiRecord> documentiAziendali;
    QHash<QString, QList<DocumentiRecord>> documentiPerDipendente;
    QList<DocumentiRecord> documentiScadenzario;
    QList<UsersRecord> dipendentiAttivi;
    QList<UsersRecord> dipendentiNonOperativi;
    QHash<QString, QString> nomiDipendenti;
    QHash<QString, QString> chiaviCognome;
    ConteggioScadenze conteggio;
    QList<UsersRecord> referentiHr;
    ArchivioNoto archivioNoto;
    // Each active employee's company and current documents, in their order:
    // several readers want it at every change, so a build makes it once.
    std::optional<QList<PersonaDocumenti>> persone;
    // The holders of valid roles today, from `persone`.
    std::optional<TitolariValidi> titolariOggi;
    // Grows at every change of the configuration: what a reader kept of the
    // data derived with it holds while this stays.
    quint64 versioneConfig = 0;

    QDateTime adesso;
    QDate oggi;

    bool soloMedico = false;
    bool soloDatore = false;
    bool puoAprireMenuQuadro = false;

    StatoLettura statoCategorie = StatoLettura::inAttesa;
    StatoLettura statoListe = StatoLettura::inAttesa;
    StatoLettura statoCartelle = StatoLettura::inAttesa;
    StatoLettura statoDocumenti = StatoLettura::inAttesa;
    StatoLettura statoUtenti = StatoLettura::inAttesa;
};

// What a build derives from the documents alone.
struct ParteDocumentiArchivio {
    QList<DocumentiRecord> visibili;
    QSet<QString> superati;
    QList<DocumentiRecord> correnti;
    QList<DocumentiRecord> aziendali;
    QHash<QString, QList<DocumentiRecord>> perDipendente;
    ArchivioNoto noto;
};

// Which documents a newer one supersedes never crosses from one person to
// another (nor to the company's own): each holder's group is worked out apart
// and kept while its documents stay the same, so a changed document costs its
// holder's group, not the thousands of others.
class MemoriaSuperati {
public:
    QSet<QString> superati(const QList<DocSuperabile> &documenti, const MappaFamiglie &famiglie,
                           quint64 versioneFamiglie);

private:
    struct Gruppo {
        QList<DocSuperabile> documenti;
        QSet<QString> superati;
    };
    QHash<QString, Gruppo> m_gruppi;
    quint64 m_versioneFamiglie = 0;
};

ParteDocumentiArchivio derivaParteDocumenti(const QList<DocumentiRecord> &documenti,
                                            const Osservatore &osservatore,
                                            const MappaFamiglie &famiglie,
                                            MemoriaSuperati *memoria = nullptr,
                                            quint64 versioneFamiglie = 0);

// What a build derives from the users alone.
struct ParteUtentiArchivio {
    QList<UsersRecord> attivi;
    QList<UsersRecord> nonOperativi;
    QSet<QString> idNonOperativi;
    QHash<QString, QString> nomi;
    QHash<QString, QString> chiaviCognome;
    QList<UsersRecord> referentiHr;
};
ParteUtentiArchivio derivaParteUtenti(const QList<UsersRecord> &utenti);

// A person's documents as the role rules see them, kept while his company and
// documents stay the same.
class MemoriaPersone {
public:
    QList<PersonaDocumenti> persone(const QList<UsersRecord> &attivi,
                                    const QHash<QString, QList<DocumentiRecord>> &perDipendente);

private:
    struct Voce {
        QString azienda;
        QList<DocumentiRecord> documenti;
        PersonaDocumenti persona;
    };
    QHash<QString, Voce> m_voci;
};

// The page data of the two parts: the lists of both and what needs both.
void unisciParti(DatiPaginaArchivio &dati, const ParteDocumentiArchivio &documenti,
                 const ParteUtentiArchivio &utenti, MemoriaPersone *memoria = nullptr);

// The derived lists of a build from the documents and users read.
void derivaDocumentiEUtenti(DatiPaginaArchivio &dati, const QList<DocumentiRecord> &documenti,
                            const QList<UsersRecord> &utenti, const Osservatore &osservatore,
                            const MappaFamiglie &famiglie);

// Each person of the active employees with his current documents.
QList<PersonaDocumenti> personeArchivio(const DatiPaginaArchivio &dati);

// The company documents a company's profile expects and the scope lacks:
// present are the current, still valid documents of the list given.
struct AttesoAssente {
    QString azienda;
    QString categoria;
    QString sottocategoria;
};
QList<AttesoAssente> attesiAssenti(const QList<DocumentiRecord> &documenti,
                                   const QStringList &aziendeAmbito, const QSet<QString> &superati,
                                   const QHash<QString, ProfiloAzienda> &profili,
                                   const QDate &oggi);

// The archive home's data: reads the categories and the company lists once,
// follows folders, documents and users of its scope live, and derives the page
// data at every change. Lives as long as the page that owns it.
class DatiArchivio : public QObject {
    Q_OBJECT
public:
    // The live reads; tests give their own.
    struct Sorgenti {
        std::function<core::Stream<QList<GruppiAziendeRsppRecord>>(const QString &uid)> cartelle;
        std::function<core::Stream<QList<DocumentiRecord>>(const QStringList &aziende)> documenti;
        std::function<core::Stream<QList<UsersRecord>>(const QStringList &aziende)> utenti;
    };
    static Sorgenti sorgentiDatabase();

    explicit DatiArchivio(QObject *parent = nullptr, Sorgenti sorgenti = sorgentiDatabase());
    ~DatiArchivio() override;

    // Starts the reads.
    void avvia();

    const ScopeRspp &ambito() const { return m_ambito; }
    void impostaAmbito(const ScopeRspp &ambito);

    const ConfigArchivio &config() const { return m_config; }
    const DatiPaginaArchivio &dati() const { return m_dati; }

    // Builds the page data again (the observer and the role flags too).
    void ricostruisci();

    // The scope's uncovered roles on a day.
    QList<IncaricoScoperto> incarichiScopertiAl(const QDate &giorno) const;

Q_SIGNALS:
    void cambiato();

private:
    QCoro::Task<void> leggiCategorie();
    QCoro::Task<void> leggiListe();
    void costruisci();
    void risolviAmbito();
    void seguiCartelle();
    void seguiAziende();

    template <typename R> struct Lettura {
        QString chiave;
        core::Subscription abbonamento;
        QList<R> valori;
        StatoLettura stato = StatoLettura::inAttesa;
        bool avviata = false;
        // Grows at every new list of values.
        quint64 versione = 0;
    };
    template <typename R>
    void segui(Lettura<R> &lettura, const QString &chiave,
               const std::function<core::Stream<QList<R>>()> &sorgente);

    Sorgenti m_sorgenti;
    ScopeRspp m_ambito;
    ConfigArchivio m_config;
    DatiPaginaArchivio m_dati;
    StatoLettura m_statoCategorie = StatoLettura::inAttesa;
    StatoLettura m_statoListe = StatoLettura::inAttesa;
    Lettura<GruppiAziendeRsppRecord> m_cartelle;
    Lettura<DocumentiRecord> m_documenti;
    Lettura<UsersRecord> m_utenti;
    core::Subscription m_utenteCorrente;
    quint64 m_versioneConfig = 0;
    // The parts of the last build and what they came from: a change of the
    // users keeps the documents' part, and the other way round.
    struct ChiaveParteDocumenti {
        quint64 versione = 0;
        quint64 versioneConfig = 0;
        Osservatore osservatore;
        bool operator==(const ChiaveParteDocumenti &) const = default;
    };
    std::optional<ChiaveParteDocumenti> m_chiaveDocumenti;
    ParteDocumentiArchivio m_parteDocumenti;
    std::optional<quint64> m_versioneUtenti;
    ParteUtentiArchivio m_parteUtenti;
    MemoriaSuperati m_memoriaSuperati;
    MemoriaPersone m_memoriaPersone;
    bool m_inCostruzione = false;
    bool m_daRifare = false;
};

} // namespace orv
