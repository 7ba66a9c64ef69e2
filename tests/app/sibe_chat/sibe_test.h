#pragma once

#include "platform/core/clock.h"
#include "tests/app/support/pagina_test.h"

#include <QJsonObject>

#include <memory>
#include <vector>

namespace orv::test {

// The assistant's pages on the shared fixture, with a fake "chatSibe" that
// stores the user's message and its reply as the server does.
class SibeTest : public PaginaTest {
protected:
    static constexpr const char *kEmail = "anna@example.com";

    // An employee of Acme with the given fields, signed in on a window this wide.
    QString entra(QVariantMap campi, int larghezza = 1280);
    // The chat page, opened by name.
    void apriChat();

    // From now on "chatSibe" stores the user's message after `salvaDopo` and
    // answers `risposta` (stored too) after `ritardo`.
    void serverSibe(const QString &risposta,
                    std::chrono::milliseconds ritardo = std::chrono::milliseconds(2000),
                    std::chrono::milliseconds salvaDopo = std::chrono::milliseconds(500));
    // Moves the manual clock on and lets the program catch up.
    void avanza(std::chrono::milliseconds quanto);
    // A saved conversation of the signed-in user with its messages (user, assistant, ...).
    void conversazione(const QString &id, const QString &titolo, const QDateTime &ultimo,
                       const QStringList &testi);

    QString m_uid;

private:
    void salva(const QString &path, const QVariantMap &campi);
    std::vector<std::unique_ptr<core::TimerToken>> m_timer;
    int m_numero = 0;
};

} // namespace orv::test
