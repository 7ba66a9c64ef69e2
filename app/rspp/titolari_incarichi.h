#pragma once

#include "rspp/scadenze_documenti.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

// A document of a person as the role and requirement rules see it.
struct DocPersona {
    QString categoria;
    QString sottocategoria;
    DataFacoltativa dataScadenza;
    // The type label, where a rule needs one.
    QString etichetta;
};

// One person's company and documents.
struct PersonaDocumenti {
    QString azienda;
    QList<DocPersona> documenti;
};

// A date-time reduced to its calendar date.
QDate _giorno(const QDateTime &data);

// No expiry, or an expiry day not before the day.
bool docValido(const DataFacoltativa &scadenza, const QDate &giorno);

// company + "|" + sub-category -> distinct persons holding a valid document of it.
using TitolariValidi = QHash<QString, int>;
TitolariValidi titolariValidi(const QList<PersonaDocumenti> &persone, const QDate &giorno);

struct IncaricoScoperto {
    QString azienda;
    QString etichetta;
    qint64 minimo = 0;
    int titolari = 0;
    bool operator==(const IncaricoScoperto &) const = default;
};

using EtichettaIncarico = std::function<QString(const QString &)>;

// What decides the roles: gathered from the categories and the company lists.
struct ConfigIncarichi {
    // Merged "minimiAzienda" of the categories.
    QMap<QString, qint64> minimiAzienda;
    // Roles required of every company.
    QSet<QString> incarichiPerTutte;
    // Per company: its own minimums; its required roles.
    QHash<QString, QMap<QString, qint64>> minimiIncarichiAzienda;
    QHash<QString, QSet<QString>> incarichiRichiestiAzienda;
};

QList<IncaricoScoperto> incarichiScoperti(const QStringList &aziende,
                                          const EtichettaIncarico &etichetta,
                                          const ConfigIncarichi &config,
                                          const TitolariValidi &titolari);

// The archive's uncovered roles on a day: none at all while no category sets a
// minimum; roles are labelled by their type label.
QList<IncaricoScoperto> _incarichiScoperti(const QStringList &aziende,
                                           const QList<PersonaDocumenti> &persone,
                                           const QDate &giorno, const ConfigIncarichi &config);

// The horizon of the roles going uncovered: today plus 30 calendar days.
QDate orizzonteIncarichi(const QDate &oggi);

// The records of the horizon that are not uncovered today.
QList<IncaricoScoperto> incarichiInScadenza(const QList<IncaricoScoperto> &oggi,
                                            const QList<IncaricoScoperto> &orizzonte);

// The role keys held by someone, without repeats, by label.
QStringList incarichiPresenti(const QList<QStringList> &sottocategoriePerPersona,
                              const QSet<QString> &chiaviIncarichi,
                              const EtichettaIncarico &etichetta);

QString pillIncarichiScoperti(int numero);
QString pillIncarichi(int oggi, int presto);

} // namespace orv
