#pragma once

#include "rspp/scadenze_documenti.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orv {

// The readable type of a document.
QString etichettaTipo(const QString &sottocategoria, const QString &categoria);
QString etichettaTipoSuperato(const QString &etichetta);

// The first present of expiry, issue and upload date as dd/MM/yyyy; "—" without any.
QString pillData(const DataFacoltativa &scadenza, const DataFacoltativa &emissione,
                 const DataFacoltativa &caricamento);

// Where an archive file is stored: "rspp/" + company + "/" + millis + "_" + file name,
// with the company and the file name made safe as path segments.
QString percorsoStorageDocumento(const QString &azienda, const QString &nomeFile,
                                 qint64 millisecondi);
// A company name as its one folder segment: never empty, "." or "..".
QString segmentoAzienda(const QString &azienda);

// Expired before today's calendar date (a document expiring today is not).
bool scaduto(const DataFacoltativa &scadenza, const QDate &oggi);

// Three-way orders: negative when a comes first. Missing dates always last.
// Most recent first.
int confrontaPerData(const DataFacoltativa &a, const DataFacoltativa &b);
// Earliest first.
int _senzaNullInCoda(const DataFacoltativa &a, const DataFacoltativa &b);

// From "category|sub-category" (or "category|*") to the family name.
using MappaFamiglie = QHash<QString, QString>;

struct VociCategoria {
    QString categoria;
    QStringList voci;
};
MappaFamiglie famiglieDaVoci(const QList<VociCategoria> &categorie);
QString chiaveFamiglia(const QString &categoria, const QString &sottocategoria,
                       const MappaFamiglie &famiglie);

struct DocSuperabile {
    QString id;
    QString azienda;
    QString userId;
    QString categoria;
    QString sottocategoria;
    DataFacoltativa data;
    DataFacoltativa dataScadenza;
};
// Ids of the documents that a newer one of the same family replaces.
QSet<QString> idSuperati(const QList<DocSuperabile> &documenti, const MappaFamiglie &famiglie);

struct RigaPartizione {
    QString id;
    DataFacoltativa dataScadenza;
};
struct PartizioneArchivio {
    QList<int> archiviati;
    QList<int> correnti;
};
PartizioneArchivio partizioneArchivio(const QList<RigaPartizione> &righe,
                                      const QSet<QString> &superati, const QDate &oggi);

struct RigaDoc {
    QString titolo;
    // The owner's surname key; "" for a company document.
    QString dipendente;
    DataFacoltativa data;
    DataFacoltativa dataScadenza;
};
enum class OrdinamentoDoc { dataRecente, scadenza, titolo, dipendente };
// Row indexes in display order; equal keys keep input order.
QList<int> ordinaDocumenti(const QList<RigaDoc> &righe, OrdinamentoDoc ordinamento);

// Both bounds inclusive, compared by calendar date; without bounds anything passes.
bool passaFiltroArco(const DataFacoltativa &data, const DataFacoltativa &dal,
                     const DataFacoltativa &al);
bool passaFiltroEtichetta(const QString &categoria, const QSet<QString> &scelte);

} // namespace orv
