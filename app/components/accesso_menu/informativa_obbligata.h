#pragma once

#include <QObject>
#include <QString>

namespace orv {

// A sign-in that lands on the privacy notice holds the user there until the
// notice is accepted or the user signs out: meanwhile every other route leads
// back to the notice, and the navigation offers only the notice and signing
// out. A program started with a user already signed in is never held.
class InformativaObbligata : public QObject {
    Q_OBJECT
public:
    static InformativaObbligata &instance();

    bool attiva() const { return m_attiva; }
    // The sign-in of `uid` has landed on the notice.
    void obbliga(const QString &uid);
    // Accepted, signed out, or a new sign-in that needs no notice.
    void libera();

Q_SIGNALS:
    void cambiata();

private:
    InformativaObbligata() = default;

    bool m_attiva = false;
    QString m_uid;
};

inline constexpr char kRottaInformativa[] = "utentePrivacyV2";

// Whether the signed-in user is held on the notice right now.
bool informativaObbligata();

} // namespace orv
