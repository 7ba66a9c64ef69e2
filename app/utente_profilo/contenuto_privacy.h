#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orv {

// One section of the privacy notice.
struct SezionePrivacy {
    QString titolo;
    QString testo;
    QStringList paragrafi;
    QStringList punti;

    bool operator==(const SezionePrivacy &) const = default;
};

// The date of the notice's last update, shown under its heading.
inline constexpr const char *kDataInformativa = "11.09.2026";

// The eleven sections of the notice, fixed in the application.
const QList<SezionePrivacy> &sezioniPrivacy();

// The sections for the user's company: the first names the company (trimmed)
// as data controller; an empty company gives the fixed sections unchanged.
QList<SezionePrivacy> sezioniPrivacyPer(const QString &azienda);

// The notice drawn: the heading and one card per section, in a column at most
// 720 wide at the top centre. Cards are "sezione_<i>".
class ContenutoPrivacy : public QWidget {
    Q_OBJECT
public:
    explicit ContenutoPrivacy(const QList<SezionePrivacy> &sezioni, QWidget *parent = nullptr);
};

} // namespace orv
