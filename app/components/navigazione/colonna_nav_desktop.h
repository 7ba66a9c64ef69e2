#pragma once

#include "components/accesso_menu/menu_voci.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

class QScrollArea;

namespace orv {

// One entry of the column: icon badge, label, warning dot and pending count.
// Keys: "nav_" + id, "avviso_" + id on the dot, "badge_" + id on the count.
// A Tab stop, pressed by Space or Enter as by a tap.
class PillVoceNav : public QWidget {
    Q_OBJECT
public:
    PillVoceNav(VoceNav voce, bool corrente, std::optional<int> conteggio,
                std::function<void()> onTap, QWidget *parent = nullptr);

    const VoceNav &voce() const { return m_voce; }
    bool corrente() const { return m_corrente; }
    QLabel *etichetta() const { return m_etichetta; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void vai();

    VoceNav m_voce;
    bool m_corrente;
    std::function<void()> m_onTap;
    QLabel *m_etichetta = nullptr;
    QWidget *m_punto = nullptr;
    core::Subscription m_avviso;
    bool m_premuta = false;
};

// The fixed navigation column of wide windows, 264 wide: the product title,
// who is signed in, the sections of the signed-in user with their pending
// counts and warning dot, and the profile entry at the bottom.
class ColonnaNavDesktop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLarghezza = 264;
    static inline const QStringList kTipiPending = {
        QStringLiteral("timbratura"), QStringLiteral("permesso"), QStringLiteral("ferie"),
        QStringLiteral("trasferta")};

    ColonnaNavDesktop(QString percorsoCorrente, std::function<void(const QString &)> onNaviga,
                      QWidget *parent = nullptr);

    QString percorsoCorrente() const { return m_percorso; }
    // A new path from the root: the column follows it and, when it differs
    // from the previous one, refreshes the counts.
    void setPercorsoCorrente(const QString &percorso);

    const QMap<QString, int> &pending() const { return m_pending; }
    int pendingTotale() const;
    bool aggiornamentoInCorso() const { return m_inCorso; }
    int aggiornamentiAvviati() const { return m_avviati; }

    // The entries shown, in order, the profile entry last.
    QList<PillVoceNav *> pillMostrate() const;

    // Builds the sections again from the current user and counts.
    void ricostruisci();

Q_SIGNALS:
    // A refresh of the counts has ended (stored or dropped).
    void pendingAggiornati();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> aggiornaPending();
    void avviaAggiornamento();
    QWidget *pill(const VoceNav &voce, bool conConteggio, QWidget *parent);
    void costruisciVoci();

    QString m_percorso;
    std::function<void(const QString &)> m_onNaviga;
    QMap<QString, int> m_pending;
    bool m_inCorso = false;
    bool m_giaMostrata = false;
    int m_avviati = 0;
    QLabel *m_sottotitolo = nullptr;
    QScrollArea *m_area = nullptr;
    QWidget *m_contenuto = nullptr;
    QVBoxLayout *m_sezioni = nullptr;
    QWidget *m_piede = nullptr;
    core::Subscription m_record;
    core::Subscription m_cucine;
};

// The place of the column in the root: a new column each time the root shows
// it, none while it is hidden (narrow window, nobody signed in), so that each
// sign-in starts with fresh counts.
class PostoColonnaNav : public QWidget {
    Q_OBJECT
public:
    PostoColonnaNav(std::function<QString()> percorso,
                    std::function<void(const QString &)> onNaviga, QWidget *parent = nullptr);

    ColonnaNavDesktop *colonna() const { return m_colonna; }
    void setPercorsoCorrente(const QString &percorso);
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void crea();

    std::function<QString()> m_percorso;
    std::function<void(const QString &)> m_onNaviga;
    QPointer<ColonnaNavDesktop> m_colonna;
};

// Plugs the column into the root: the root's current path, its route changes
// and its go-to-route.
template <typename Root> PostoColonnaNav *installaColonnaNavDesktop(Root *root) {
    auto *posto = new PostoColonnaNav([root] { return root->getRoute(); },
                                      [root](const QString &rotta) { root->naviga(rotta); });
    QObject::connect(root, &Root::routeChanged, posto, &PostoColonnaNav::setPercorsoCorrente);
    root->setColonnaNavDesktop(posto);
    return posto;
}

// The page at most 1000 wide, centred on the page background. Pages read the
// width they are told through larghezzaVista.
class LarghezzaMassima : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMassimo = 1000;

    explicit LarghezzaMassima(QWidget *figlio, QWidget *parent = nullptr);

    QWidget *figlio() const { return m_figlio; }
    // The smaller of the window's width and 1000.
    int larghezzaDichiarata() const;
    // The window width a page inside `context` is told: capped by the
    // nearest LarghezzaMassima, else the window's own.
    static int larghezzaVista(const QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<QWidget> m_figlio;
};

} // namespace orv
