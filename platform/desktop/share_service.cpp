/*
 * Both implementations finish without suspending; the fake moves each request into its list before
 * answering with the outcome set at that moment.
 */
#include "platform/desktop/share_service.h"

namespace orv::desktop {

ShareService::~ShareService() = default;

QCoro::Task<ShareOutcome> DesktopShareService::shareFile(ShareRequest request) {
    Q_UNUSED(request);
    co_return ShareOutcome::Unavailable;
}

QCoro::Task<ShareOutcome> FakeShareService::shareFile(ShareRequest request) {
    m_requests.append(std::move(request));
    co_return m_outcome;
}

} // namespace orv::desktop
