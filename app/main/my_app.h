#pragma once

#include "auth/root_hooks.h"
#include "platform/core/clock.h"
#include "platform/core/stream.h"
#include "tessel_flow/router/app_state_notifier.h"
#include "tessel_flow/router/nav.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace orv {

RootHooks &rootHooks();

// The page-width frame: the page at most 1000 wide, centred, on the page
// background.
class PageWidthFrame : public QWidget {
    Q_OBJECT
public:
    explicit PageWidthFrame(QWidget *page, QWidget *parent = nullptr);

    static constexpr int kMaxWidth = 1000;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_page;
};

// The root: the router's pages in the page-width frame and, on a wide window
// with a user signed in after the splash, the desktop side column left of it.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideColumnMinWindowWidth = 1180;
    static constexpr std::chrono::milliseconds kSplashDuration{1000};

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    AppStateNotifier *appStateNotifier() const { return m_appStateNotifier; }
    AppRouter *router() const { return m_router.get(); }

    // The path of the page on top, without query.
    QString getRoute() const;
    // Makes the route the current location with no parameters (go).
    void naviga(const QString &routeName);

    // The desktop side column; until one is set, an empty placeholder holds
    // its place. The root owns the widget.
    void setColonnaNavDesktop(QWidget *column);
    QWidget *colonnaNavDesktop() const { return m_sideColumn; }
    bool sideColumnShown() const;

Q_SIGNALS:
    // The page on top changed (for the side column's current path).
    void routeChanged(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateLayout();
    // Puts the keys on the page on top (or the page frame while none is
    // shown) when `has`, in the side column or a page, is to lose them; false
    // when it is in neither.
    bool holdKeysOnPage(QWidget *has);

    std::vector<core::Subscription> m_rootSubscriptions;
    QPointer<AppStateNotifier> m_appStateNotifier;
    std::unique_ptr<AppRouter> m_router;
    core::Subscription m_signInSubscription;
    std::vector<core::Subscription> m_afterSignIn;
    std::unique_ptr<core::TimerToken> m_splashTimer;
    QPointer<QWidget> m_sideColumn;
    QPointer<PageWidthFrame> m_pageFrame;
};

} // namespace orv
