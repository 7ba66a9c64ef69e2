#pragma once

#include "platform/core/stream.h"
#include "platform/ui/long_list.h"
#include "sibe_chat/logica_sessioni.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

namespace db {
class DocumentSnapshot;
}

using ApriSessione = std::function<void(const QString &id)>;
using NuovaSessione = std::function<void()>;

// The saved conversations: the header "Conversazioni" with the new
// conversation button ("sessione_nuova"), then the rows newest first, the
// current one highlighted ("sessione_titolo" per row), or the empty text.
// Rows exist only near the view; an update remakes only the rows it changed.
class ElencoSessioniSibe : public QWidget {
    Q_OBJECT
public:
    ElencoSessioniSibe(const QList<SessioneSibe> &sessioni, const QString &sessioneCorrente,
                       const QDateTime &adesso, ApriSessione onApri, NuovaSessione onNuova,
                       QWidget *parent = nullptr);

    void aggiorna(const QList<SessioneSibe> &sessioni, const QString &sessioneCorrente,
                  const QDateTime &adesso);
    ui::LongListView *vista() const { return m_vista; }

private:
    // One row as drawn: the conversation, highlighted or not, its date label.
    struct RigaElencoSessioni {
        SessioneSibe sessione;
        bool corrente = false;
        QString data;
        bool operator==(const RigaElencoSessioni &) const = default;
    };

    ui::KeyedListModel<RigaElencoSessioni> *m_righe = nullptr;
    ui::LongListView *m_vista = nullptr;
    QWidget *m_vuoto = nullptr;
};

// Loads the signed-in user's saved conversations live (the 200 with the
// latest message) and shows them in an ElencoSessioniSibe; "Cronologia non
// disponibile." when the query fails, a small spinner before its first answer.
class SessioniSibe : public QWidget {
    Q_OBJECT
public:
    SessioniSibe(const QString &uid, const QString &sessioneCorrente, ApriSessione onApri,
                 NuovaSessione onNuova, QWidget *parent = nullptr);
    ~SessioniSibe() override;

    // Only the highlighted row changes.
    void impostaSessioneCorrente(const QString &id);
    QString sessioneCorrente() const { return m_corrente; }
    const std::optional<QList<SessioneSibe>> &sessioni() const { return m_sessioni; }

    // A conversation document read as a row.
    static SessioneSibe daDocumento(const db::DocumentSnapshot &documento);

private:
    void ridisegna();

    QString m_corrente;
    ApriSessione m_onApri;
    NuovaSessione m_onNuova;
    std::optional<QList<SessioneSibe>> m_sessioni;
    bool m_errore = false;
    core::Subscription m_sub;
    QPointer<QWidget> m_figlio;
    // The list while it is shown (it lives across updates).
    QPointer<ElencoSessioniSibe> m_elenco;
};

} // namespace orv
