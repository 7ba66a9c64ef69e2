#pragma once

#include "components/osservatore/osservatore.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// How far a figure reaches into a document category.
enum class LivelloAccesso { tutto, soloRiga, niente };

// One figure's access: only the first two lists decide.
struct AccessiFigura {
    QStringList tutto;
    QStringList soloRiga;
    QStringList niente;
};

// The fixed table, by figure: "rspp", "medico", "rls", "datore".
const QMap<QString, AccessiFigura> &tabellaAccessi();

LivelloAccesso livelloAccesso(const QString &figura, const QString &categoria);

// "rspp", "medico" or "datore" towards the company; none otherwise.
std::optional<QString> figuraOsservatore(const Osservatore &osservatore, const QString &azienda);
// The figure, or "rspp" when the viewer has none towards the company.
QString _figuraPerTenda(const Osservatore &osservatore, const QString &azienda);

bool ufficioPersonaleDi(const QString &azienda, const Osservatore &osservatore);
bool _proprietario(const QString &userId, const Osservatore &osservatore);

// The row is listed.
bool vedeRigaDocumento(const QString &azienda, const QString &categoria,
                       const Osservatore &osservatore, const QString &userId);
// The file may be opened, downloaded or shared.
bool apreFileDocumento(const QString &azienda, const QString &categoria,
                       const Osservatore &osservatore, const QString &userId);

} // namespace orv
