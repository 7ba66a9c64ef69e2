#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QMessageBox>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QWidget;

namespace orv::host {

// What the update feed says: a small JSON document
//   {"latestVersion": "1.4.0", "downloadPage": "https://…/download"}
// The program never downloads or runs anything itself: a newer version is
// offered as a link to its download page.
struct UpdateFeed {
    QString latestVersion;
    QUrl downloadPage;
};

// The feed, or the reason it cannot be read.
std::optional<UpdateFeed> parseUpdateFeed(const QByteArray &json, QString *error);

// Negative, zero or positive as dotted version `a` is older than, equal to or
// newer than `b` ("1.2" equals "1.2.0"); nothing when either is not a version.
std::optional<int> compareVersions(const QString &a, const QString &b);

struct UpdateCheckResult {
    enum class Outcome { NotConfigured, Unreadable, UpToDate, NewerAvailable };
    Outcome outcome = Outcome::NotConfigured;
    QString latestVersion;
    QUrl downloadPage;
    QString problem; // why the feed could not be read
};

// The text shown for a check's result.
QString updateMessage(const UpdateCheckResult &result, const QString &currentVersion);

// Opens a web page in the browser (https only); false when refused.
bool openWebPage(const QUrl &url);

// Checks the feed for a newer version of the program and tells the user in a
// dialog that does not block the window.
class Updater : public QObject {
    Q_OBJECT
public:
    Updater(QUrl feedUrl, QString currentVersion, QWidget *dialogParent = nullptr,
            QObject *parent = nullptr);
    ~Updater() override;

    // Who opens the download page (the desktop layer's link opener).
    void setLinkOpener(std::function<bool(const QUrl &)> opener);

    // The most a check may take, however slowly the feed arrives (20 s).
    void setFeedDeadline(std::chrono::milliseconds deadline) { m_feedDeadline = deadline; }

    QCoro::Task<UpdateCheckResult> check();

    // The menu's check: always answers.
    void checkForUpdates();
    // The check at launch: silent unless a newer version exists.
    void checkAtLaunch();

    // The dialog last shown, while open.
    QMessageBox *currentDialog() const { return m_dialog.data(); }

Q_SIGNALS:
    // After each check started by the menu or at launch, once its dialog (if
    // any) is shown.
    void checkFinished(const orv::host::UpdateCheckResult &result);

private:
    QCoro::Task<> runCheck(bool interactive);
    void present(const UpdateCheckResult &result);

    QUrl m_feedUrl;
    QString m_currentVersion;
    QPointer<QWidget> m_dialogParent;
    QNetworkAccessManager *m_network;
    std::function<bool(const QUrl &)> m_opener;
    QPointer<QMessageBox> m_dialog;
    std::chrono::milliseconds m_feedDeadline{20000};
};

} // namespace orv::host
