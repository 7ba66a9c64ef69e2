#pragma once

#include "rspp/dati_archivio.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace orv {

// The colour of an expected document the scope lacks.
inline const QColor kColoreAtteso = QColor(0xFF, 0xD3, 0xA6);
// A chosen chip or an active filter.
inline const QColor kGialloScelta = QColor(0xFB, 0xE3, 0x8B);

QString etichettaFiltroStato(const std::optional<FiltroStato> &stato);
QString etichettaOrdinamentoDip(OrdinamentoDip ordinamento);
QString etichettaOrdinamentoDoc(OrdinamentoDoc ordinamento);
// A person who no longer works: "onOff" false (missing counts as working).
bool nonOperativo(const UsersRecord &utente);
// "Scaduti e superati (n)".
QString etichettaCartellaArchivio(int numero);

// The employees' filters, order and search of the page.
struct FiltriDipendenti {
    std::optional<QString> categoria;
    ModalitaFiltroDoc modalita = ModalitaFiltroDoc::detentore;
    std::optional<FiltroStato> stato;
    OrdinamentoDip ordinamento = OrdinamentoDip::cognomeAZ;
    std::optional<QString> incarico;
    QString ricerca;

    // The bar's "FILTRA" is highlighted: the mode and the role do not count.
    bool evidenziaBarra() const {
        return categoria || stato || ordinamento != OrdinamentoDip::cognomeAZ;
    }
};

// The company documents' filters and order of the page.
struct FiltriDocumenti {
    QSet<QString> etichette;
    DataFacoltativa dal;
    DataFacoltativa al;
    std::optional<FiltroStato> stato;
    OrdinamentoDoc ordinamento = OrdinamentoDoc::dataRecente;

    bool evidenziaBarra() const {
        return dal || al || stato || ordinamento != OrdinamentoDoc::dataRecente;
    }
};

// One employee row as drawn.
struct RigaDipendenteVista {
    // "dip_" + uid.
    QString chiave;
    // Shared, not copied: thousands of rows are built at every refill and a
    // person's record is large.
    std::shared_ptr<const UsersRecord> utente;
    QString nome;
    QString pill1;
    QString pill2;
    QColor sfondo = Qt::white;
    QColor colorePill2 = Qt::white;
    // In holder mode the document the eye opens instead of the person's list.
    std::optional<DocumentiRecord> documentoScelto;
    // The pills and colours wait for the person's state, worked out in a later
    // turn (or when the row comes on screen).
    bool provvisoria = false;
};

struct ListaDipendentiVista {
    QList<RigaDipendenteVista> righe;
    // The non-operative folder is offered (no category or state filter).
    bool cartellaNonOperativi = false;
    // The non-operative people the search keeps, for the folder.
    QList<RigaDipendenteVista> nonOperativi;
    // Some rows wait for their state.
    bool incompleta = false;
};

// What the employees' list worked out of each person, kept across listings:
// a live change works out again only the people whose record or documents it
// touched, not the thousands of others.
class MemoriaDipendenti {
public:
    // The person's state: from memory while his record, his documents, the
    // role holders' counts his documents read, the configuration and the day
    // stay the same. The reference holds until the next call.
    const StatoDipendente &stato(const UsersRecord &utente, const QList<DocumentiRecord> &documenti,
                                 const ContestoRequisiti &contesto, const TitolariValidi &titolari,
                                 const QDate &oggi, quint64 versioneConfig);
    // The same for an active employee of a build.
    const StatoDipendente &statoIn(const UsersRecord &utente, const DatiPaginaArchivio &dati,
                                   const ContestoRequisiti &contesto);
    // The state in memory and still valid, else null.
    const StatoDipendente *trova(const UsersRecord &utente, const QList<DocumentiRecord> &documenti,
                                 const TitolariValidi &titolari, const QDate &oggi,
                                 quint64 versioneConfig) const;
    // Works out up to `quanti` of the states of a build's active employees that
    // memory lacks; gives how many are still lacking.
    int completa(const DatiPaginaArchivio &dati, const ContestoRequisiti &contesto, int quanti);
    // The person's record to share among rows: the same object while it stays
    // the same.
    std::shared_ptr<const UsersRecord> record(const UsersRecord &utente);
    // Before a listing of `persone` people: forgets the people gone, once
    // they would outnumber those listed.
    void inizia(qsizetype persone);

private:
    struct Voce {
        QVariantMap utente;
        QList<DocumentiRecord> documenti;
        QList<int> titolari;
        QDate oggi;
        quint64 versioneConfig = 0;
        StatoDipendente stato;
    };
    QHash<QString, Voce> m_voci;
    QHash<QString, std::shared_ptr<const UsersRecord>> m_record;
};

// Which states a listing may leave to later turns (the first listing of
// thousands of people): only when neither the order nor a filter reads them.
struct RinvioStati {
    // The rows from the top that never wait (the first screenful).
    qsizetype primi = 0;
    // The keys of the rows on screen, which never wait either.
    QSet<QString> inVista;
    // How many more states missing from memory are worked out now.
    int calcolabili = 0;
};

ListaDipendentiVista listaDipendenti(const DatiPaginaArchivio &dati,
                                     const ContestoRequisiti &contesto,
                                     const FiltriDipendenti &filtri,
                                     MemoriaDipendenti *memoria = nullptr,
                                     const RinvioStati *rinvio = nullptr);

// The holders of valid roles of a build.
TitolariValidi titolariDi(const DatiPaginaArchivio &dati);
// A row's pills and colours from the person's state.
void completaRigaDipendente(RigaDipendenteVista &riga, const StatoDipendente &stato);

// The role codes held by the active employees, for the column's role filter.
QStringList incarichiPresentiArchivio(const DatiPaginaArchivio &dati,
                                      const ContestoRequisiti &contesto,
                                      const QSet<QString> &incarichiPerTutte);

// One document row as drawn (company, personal or expected).
struct RigaDocVista {
    QString chiave;
    QString titolo;
    QString pill1;
    QString pill2;
    QColor sfondo = Qt::white;
    // None for an expected-but-absent row: it has no view action.
    std::optional<DocumentiRecord> documento;
};

// The company documents that pass the filters, in the chosen order.
QList<DocumentiRecord> documentiAziendaliFiltrati(const DatiPaginaArchivio &dati,
                                                  const FiltriDocumenti &filtri);

struct ListaDocumentiVista {
    QList<RigaDocVista> attesi;
    QList<RigaDocVista> correnti;
    // Expired or superseded, behind the folder; empty with a state filter.
    QList<RigaDocVista> archiviati;
};

ListaDocumentiVista listaDocumentiAziendali(const QList<DocumentiRecord> &filtrati,
                                            const DatiPaginaArchivio &dati,
                                            const QHash<QString, ProfiloAzienda> &profili,
                                            bool conFiltroStato);

// A person's own documents, as the personal documents popup lists them.
struct DocPersonaliVista {
    // At least one document passed the category and visibility rules.
    bool vuota = true;
    QList<RigaDocVista> correnti;
    QList<RigaDocVista> archiviati;
};

DocPersonaliVista docPersonali(const QList<DocumentiRecord> &documenti,
                               const Osservatore &osservatore, const MappaFamiglie &famiglie,
                               const QDate &oggi);

} // namespace orv
